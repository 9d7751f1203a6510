// Makes a set of tables as `korvane tb generate` does and reports, per table
// and per class (three and four men; five men without pawns, with one, with
// two or more), the time, the peak memory and the sizes plain and compressed;
// then the wall-clock time and the process's peak memory. With --verify it
// checks every five-man table made, whole or on a sample, and reports that
// time too.
//
// Usage: tbgen_bench [--threads N] [--memory GB] [--out DIR] [--compress
// [--drop-uncompressed]] [--verify | --verify-sample N] <name>... | --men N
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "egtb/catalogue.h"
#include "tbgen/material.h"
#include "tbgen/run_plan.h"
#include "tbverify/verify.h"

namespace {

// Binary units held as doubles, so that dividing a byte count keeps its fraction and "--memory
// 1.5" becomes 1610612736 bytes.
constexpr double Megabyte = 1 << 20, Gigabyte = 1 << 30;

// Seconds and sizes are sums over the class, but peak is the largest single table's, since peaks
// of separate tables do not add up.
struct ClassTotals {
  int tables = 0;
  double seconds = 0;
  uint64_t peak = 0, plain = 0, compressed = 0;
};

// The returned text is both the key of the totals map and the printed label, so a change of
// wording here changes the grouping and the order of the summary. The pawn count matters only from
// five men up.
std::string ClassOf(const std::string& name) {
  TbGenTable t;
  TbGenParseTable(name, t);
  if (t.men < 5) return "3-4 men";
  int pawns = 0;
  for (int i = 0; i < t.men; i++) pawns += t.kinds[i] == 1;
  return pawns == 0 ? "5 men, no pawn" : pawns == 1 ? "5 men, one pawn" : "5 men, 2+ pawns";
}

// Status 2 marks a bad command line, apart from the 1 given for a failed run or a failed check.
int Usage() {
  std::fputs("usage: tbgen_bench [--threads N] [--memory GB] [--out DIR] [--compress"
             " [--drop-uncompressed]] [--verify | --verify-sample N] <name>... | --men N\n",
             stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  TbGenRunOptions options;
  options.threads = 2;
  options.memoryBytes = TbGenDefaultMemory();
  options.out = "tbgen-bench";
  bool verify = false;
  uint64_t sample = 0;
  for (int i = 1; i < argc; i++) {
    std::string arg = argv[i];
    // Options that take a value also test this, so a trailing "--threads" matches no option, is
    // refused as a name for its leading dash, and ends in Usage.
    bool value = i + 1 < argc;
    if (arg == "--threads" && value)
      options.threads = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--memory" && value)
      options.memoryBytes = uint64_t(std::atof(argv[++i]) * Gigabyte);
    else if (arg == "--out" && value)
      options.out = argv[++i];
    else if (arg == "--compress")
      options.compress = true;
    else if (arg == "--drop-uncompressed")
      options.dropUncompressed = true;
    else if (arg == "--verify")
      verify = true;
    else if (arg == "--verify-sample" && value)
      verify = true, sample = std::strtoull(argv[++i], nullptr, 10);
    else if (arg == "--men" && value)
      for (const std::string& name : TbGenTablesOfMen(std::atoi(argv[++i])))
        options.names.push_back(name);
    else if (!arg.empty() && arg[0] != '-')
      options.names.push_back(arg);
    else
      return Usage();
  }
  // Also reached when --men names a count for which no tables are listed.
  if (options.names.empty()) return Usage();
  std::filesystem::create_directories(options.out);
  std::map<std::string, ClassTotals> classes;
  std::vector<std::string> made;
  // Holds classes and made by reference, so both must outlive the TbGenRun call. A skipped table
  // returns before either is touched: it is missing from the totals and is not verified later.
  options.finished = [&](const TbGenTableReport& r) {
    if (r.skipped) {
      std::printf("%-6s already made\n", r.name.c_str());
      return;
    }
    const TbGenSummary& s = r.summary;
    std::printf("%-6s %-16s %8.1f s  peak %6.0f MB  plain %7.0f MB  compressed %6.0f MB"
                "  longest mate %3d\n",
                r.name.c_str(), ClassOf(r.name).c_str(), s.seconds, s.peakBytes / Megabyte,
                r.plainBytes / Megabyte, r.compressedBytes / Megabyte, s.longestMate);
    // Shows each table's line at once even when the output goes to a pipe or file, where it would
    // otherwise sit in the buffer during a long run.
    std::fflush(stdout);
    ClassTotals& c = classes[ClassOf(r.name)];
    c.tables++;
    c.seconds += s.seconds;
    c.peak = std::max(c.peak, s.peakBytes);
    c.plain += r.plainBytes;
    c.compressed += r.compressedBytes;
    made.push_back(r.name);
  };
  auto start = std::chrono::steady_clock::now();
  // An empty string means success. On failure the lines of finished tables are already out, but
  // the summary and the verification are left out.
  const std::string error = TbGenRun(options);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("\n%-16s %6s %12s %10s %12s %12s\n", "class", "tables", "table time", "peak", "plain",
              "compressed");
  // The map iterates in text order, so "5 men, 2+ pawns" comes before "5 men, no pawn" and "5 men,
  // one pawn".
  for (const auto& [name, c] : classes) {
    std::printf("%-16s %6d %10.0f s %7.0f MB %9.2f GB %9.2f GB\n", name.c_str(), c.tables,
                c.seconds, c.peak / Megabyte, c.plain / Gigabyte, c.compressed / Gigabyte);
  }
  // Read before verification starts, because ru_maxrss is the peak of the whole process so far and
  // would otherwise include the checker's memory. Linux gives it in kilobytes, hence the division
  // by 1024 for MB.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("\n%zu tables made with %d threads in %.0f s (%.2f h); process peak %.0f MB\n",
              made.size(), options.threads, wall, wall / 3600, usage.ru_maxrss / 1024.0);
  if (!verify) return 0;
  TbVerifyOptions check;
  check.path = options.out;
  check.sample = sample;
  check.threads = options.threads;
  // Only tables made in this run are considered, and of those only the five-man ones: kqk or kqkr
  // is dropped here without a message.
  for (const std::string& name : made) {
    TbGenTable t;
    if (TbGenParseTable(name, t) && t.men == 5) check.names.push_back(name);
  }
  int failed = 0;
  for (const TbVerifyResult& r : TbVerify(check)) {
    std::printf("verify %-6s %s %llu positions in %.0f s%s%s\n", r.name.c_str(),
                r.passed ? "passed:" : "FAILED:", static_cast<unsigned long long>(r.positions),
                r.seconds, r.passed ? "" : ": ", r.failure.c_str());
    // Adds one for each failed table; the loop goes on, so every result is printed before the exit
    // status turns to 1.
    failed += !r.passed;
  }
  return failed ? 1 : 0;
}
