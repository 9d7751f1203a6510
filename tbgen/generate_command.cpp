// `korvane tb generate <name>... | --men 3 | --men 4 [--out DIR] [--compress]
// [--threads N]`: computes the named tables (or all tables of that many men)
// by retrograde analysis and writes both halves of each. The smaller tables a
// capture or promotion leads to are read from DIR when their files are there
// and whole, else generated on the way and written too.
#include "tbgen/commands.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "tbgen/compressor.h"
#include "tbgen/generator.h"
#include "tbgen/writer.h"

namespace {

constexpr int SmallestMen = 3;
constexpr int LargestMen = 4;
constexpr int MaxThreads = 1024;

struct GenerateOptions {
  std::vector<std::string> names;
  std::vector<int> men; // every table of so many men
  std::string out;      // empty: the current directory
  bool compress = false;
  int threads = 1;
};

// "" when a file can be made in `dir`, else the reason it cannot.
std::string CannotWriteIn(const std::string& dir) {
  // Opens a real file, since permission bits alone would not show a read-only file system or a
  // missing directory. Append mode leaves the contents of a file that already has this name
  // untouched.
  const std::filesystem::path probe =
      std::filesystem::path(dir.empty() ? "." : dir) / ".korvane-write-test";
  std::error_code ignored;
  // Must be asked before the open, which creates the file; only a file made here is removed again.
  const bool existed = std::filesystem::exists(probe, ignored);
  std::FILE* file = std::fopen(probe.string().c_str(), "ab");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  if (!existed) std::filesystem::remove(probe, ignored);
  return "";
}

std::mutex ProgressLock;

// Redraws one line on a terminal: the table and a bar of its progress.
void DrawProgress(const std::string& name, double fraction) {
  std::lock_guard<std::mutex> held(ProgressLock);
  static std::string lastName;
  static int lastPercent = -1;
  int percent = static_cast<int>(fraction * 100 + 0.5);
  if (name == lastName && percent == lastPercent) return;
  lastName = name;
  lastPercent = percent;
  constexpr int Width = 40;
  int filled = static_cast<int>(fraction * Width + 0.5);
  if (filled > Width) filled = Width;
  std::printf("\r%-6s [%.*s%*s] %3d%%", name.c_str(), filled,
              "########################################", Width - filled, "", percent);
  std::fflush(stdout);
}

void PrintSummary(const TbGenTable& t, bool terminal) {
  std::lock_guard<std::mutex> held(ProgressLock);
  if (terminal) std::printf("\r%*s\r", 60, "");
  std::printf("%s: %llu positions, %llu wins, %llu draws, %llu losses, longest mate %d, %.2f s\n",
              t.name.c_str(), static_cast<unsigned long long>(t.positions),
              static_cast<unsigned long long>(t.wins), static_cast<unsigned long long>(t.draws),
              static_cast<unsigned long long>(t.losses), t.longestMate, t.seconds);
}

int RunTbGenerate(const GenerateOptions& o) {
  std::vector<std::string> names = o.names;
  for (int men : o.men)
    for (int t = 1; t <= TbTableCount; t++)
      if (TbTableMen(t) == men) names.push_back(TbCatalogue[t].name);
  if (names.empty()) {
    std::fputs("korvane tb generate: name a table or give --men (korvane tb generate --help)\n",
               stderr);
    return 2;
  }
  // Found out before the tables are computed, not after.
  if (const std::string reason = CannotWriteIn(o.out); !reason.empty()) {
    std::fprintf(stderr, "korvane tb generate: cannot write in \"%s\": %s\n",
                 o.out.empty() ? "." : o.out.c_str(), reason.c_str());
    return 2;
  }
  const std::string& out = o.out;
  const bool compress = o.compress;
  const int threads = o.threads;

  bool terminal = isatty(STDOUT_FILENO);
  TbGenContext ctx;
  ctx.threads = threads;
  if (terminal) ctx.progress = DrawProgress;
  bool failed = false;
  ctx.finished = [&](const TbGenTable& table) {
    PrintSummary(table, terminal);
    if (table.overflow) {
      std::fprintf(stderr, "korvane tb generate: %s has distances beyond %d plies\n",
                   table.name.c_str(), TbGenMaxPlies);
      failed = true;
    }
  };
  // A table that is needed but not named is read from its files in the
  // directory when they are there and whole.
  ctx.load = [&](const std::string& name) {
    std::unique_ptr<TbGenTable> table = TbGenReadTable(out, name);
    if (table) {
      std::lock_guard<std::mutex> held(ProgressLock);
      std::printf("%s: read from %s\n", name.c_str(), TbGenHalfPath(out, name, 0).c_str());
    }
    return table;
  };
  if (!TbGenerateAll(ctx, names)) {
    std::fprintf(stderr, "korvane tb generate: cannot generate the tables\n");
    return 1;
  }
  if (failed) return 1;
  // Everything generated is written: the named tables and the smaller ones
  // that could not be read.
  const std::vector<std::string>& writes = ctx.order;
  // Tables are written side by side; the index tables are built first, once.
  if (!TbBuildIndexTables()) {
    std::fprintf(stderr, "korvane tb generate: cannot build the index tables\n");
    return 1;
  }
  std::atomic<size_t> next{0};
  std::mutex errorLock;
  std::string firstError;
  auto writer = [&] {
    for (size_t k; (k = next++) < writes.size();) {
      const TbGenTable& table = *ctx.tables[writes[k]];
      std::string error;
      bool ok = TbGenWriteTable(table, out, 1, error);
      for (int s = 0; s < 2 && ok && compress; s++) {
        std::string half = TbGenHalfPath(out, table.name, s);
        ok = CompressTableFile(half, half + ".emd", error);
      }
      if (!ok) {
        std::lock_guard<std::mutex> held(errorLock);
        if (firstError.empty()) firstError = error;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < threads; w++) pool.emplace_back(writer);
  writer();
  for (std::thread& th : pool) th.join();
  if (!firstError.empty()) {
    std::fprintf(stderr, "korvane tb generate: %s\n", firstError.c_str());
    return 1;
  }
  return 0;
}

// A table of the catalogue in its catalogue name.
CLI::Validator TableName() {
  return CLI::Validator(
      [](std::string& name) -> std::string {
        if (TbGenValidName(name) && TbGenTableNumber(name) != 0) return "";
        return "\"" + name + "\" is not a table of the catalogue (such as kqkr)";
      },
      "");
}

} // namespace

void AddTbGenerateCommand(CLI::App& tb) {
  auto o = std::make_shared<GenerateOptions>();
  const unsigned hardware = std::thread::hardware_concurrency();
  o->threads = hardware ? static_cast<int>(hardware) : 1;
  Command& command = AddCommand(
      tb, "generate", "<name>... | --men 3 | --men 4 [--out DIR] [--compress] [--threads N]",
      "compute tables by retrograde analysis", [o] { return RunTbGenerate(*o); });
  command.add_option("name", o->names, "a table of the catalogue, such as kqkr")
      ->check(TableName());
  command.add_option("--men", o->men, "every table of that many men (3 or 4)")
      ->type_name("N")
      ->allow_extra_args(false)
      ->check(WholeNumber(SmallestMen, LargestMen));
  command.add_option("--out", o->out, "the directory of the files (default: the current one)")
      ->type_name("DIR");
  command.add_flag("--compress", o->compress, "also write each half's .emd form");
  command
      .add_option("--threads", o->threads,
                  "threads to use (default: the number of processors, " +
                      std::to_string(o->threads) + " here)")
      ->type_name("N")
      ->check(WholeNumber(1, MaxThreads));
}
