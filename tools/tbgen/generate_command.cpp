// `korvane tb generate <name>... | --men 3|4|5 [--out DIR] [--compress
// [--drop-uncompressed]] [--threads N] [--memory GB]`: makes the named tables,
// or all tables of that many men, with every smaller table they need, in DIR.
// Tables whose files are whole are skipped, so running it again finishes an
// interrupted run.
#include "tbgen/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "tbgen/run_plan.h"

namespace {

constexpr int SmallestMen = 3;
constexpr int LargestMen = 5;
constexpr double Megabyte = 1 << 20, Gigabyte = 1 << 30;
// Tables beyond the first three are shown as "..." in the progress line.
constexpr int RunningShown = 3;

// The command-line parser writes into these fields, and RunTbGenerate reads them after parsing.
struct GenerateOptions {
  std::vector<std::string> names;
  std::vector<int> men; // every table of so many men
  std::string out;      // empty: the current directory
  bool compress = false;
  bool dropUncompressed = false;
  int threads = 1;
  // 0 means --memory was not given: the validator refuses 0, so RunTbGenerate can take it as the
  // sign to use TbGenDefaultMemory().
  double gigabytes = 0;
};

// "" when a file can be made in `dir`, else the reason it cannot.
std::string CannotWriteIn(const std::string& dir) {
  const std::filesystem::path probe =
      std::filesystem::path(dir.empty() ? "." : dir) / ".korvane-write-test";
  std::error_code ignored;
  // Asked before the open, because the open creates the file. Append mode leaves the bytes of an
  // existing file alone, and a file that was there before is not removed below.
  const bool existed = std::filesystem::exists(probe, ignored);
  std::FILE* file = std::fopen(probe.string().c_str(), "ab");
  if (file == nullptr) return std::strerror(errno);
  std::fclose(file);
  if (!existed) std::filesystem::remove(probe, ignored);
  return "";
}

// The unit changes at two minutes and at two hours: 119 gives "119 s", 120 gives "2 min", 7199
// rounds to "120 min" and 7200 gives "2.0 h".
std::string Duration(double seconds) {
  char text[32];
  if (seconds < 120)
    std::snprintf(text, sizeof text, "%.0f s", seconds);
  else if (seconds < 7200)
    std::snprintf(text, sizeof text, "%.0f min", seconds / 60);
  else
    std::snprintf(text, sizeof text, "%.1f h", seconds / 3600);
  return text;
}

// One line on the terminal: the tables being made with their share done, and
// the time the whole run still needs.
void DrawProgress(const TbGenRunProgress& status) {
  std::string line;
  // The share is cut, not rounded: 0.997 shows as 99%, and 100% needs a fraction of 1.
  for (size_t k = 0; k < status.running.size() && k < RunningShown; k++) {
    line +=
        status.running[k].first + " " + std::to_string(int(status.running[k].second * 100)) + "%  ";
  }
  if (status.running.size() > RunningShown) line += "...  ";
  line += "| " + std::to_string(status.tablesDone) + "/" + std::to_string(status.tablesTotal) +
          " tables";
  // A negative value stands for no estimate, as in the first seconds of a run.
  if (status.secondsLeft >= 0) line += ", about " + Duration(status.secondsLeft) + " left";
  // The carriage return goes back to the start of the line and the escape sequence erases what a
  // longer earlier line left there. Without a newline the text may stay in the buffer, hence the
  // flush.
  std::printf("\r%s\x1b[K", line.c_str());
  std::fflush(stdout);
}

// On a terminal the progress line is erased first, so that the summary takes its place.
void PrintSummary(const TbGenTableReport& report, bool terminal) {
  if (terminal) std::printf("\r\x1b[K");
  const TbGenSummary& t = report.summary;
  if (report.skipped) {
    std::printf("%s: complete, skipped\n", report.name.c_str());
  } else {
    std::printf("%s: %llu positions, %llu wins, %llu draws, %llu losses, longest mate %d, "
                "%.2f s, peak %.0f MB\n",
                report.name.c_str(), static_cast<unsigned long long>(t.positions),
                static_cast<unsigned long long>(t.wins), static_cast<unsigned long long>(t.draws),
                static_cast<unsigned long long>(t.losses), t.longestMate, t.seconds,
                double(t.peakBytes) / Megabyte);
  }
  // Output sent to a file or pipe is buffered in larger pieces; the flush makes each table's line
  // appear when the table is finished.
  std::fflush(stdout);
}

// Returns the exit code: 2 when the names or the directory stop the run before it starts, 1 when
// the run fails, 0 when it succeeds.
int RunTbGenerate(const GenerateOptions& o) {
  TbGenRunOptions options;
  options.names = TablesNamed(o.names, o.men, "tb generate");
  if (options.names.empty()) return 2;
  // Found out before the tables are computed, not after.
  if (const std::string reason = CannotWriteIn(o.out); !reason.empty()) {
    std::fprintf(stderr, "korvane tb generate: cannot write in \"%s\": %s\n",
                 o.out.empty() ? "." : o.out.c_str(), reason.c_str());
    return 2;
  }
  options.out = o.out;
  options.threads = o.threads;
  // A gigabyte is 2^30 bytes here, so --memory 1.5 allows 1610612736 bytes.
  options.memoryBytes = o.gigabytes > 0 ? uint64_t(o.gigabytes * Gigabyte) : TbGenDefaultMemory();
  options.compress = o.compress;
  options.dropUncompressed = o.dropUncompressed;
  const bool terminal = isatty(STDOUT_FILENO);
  if (terminal) options.progress = DrawProgress;
  // Holding `terminal` by reference works because TbGenRun calls this before it returns.
  options.finished = [&](const TbGenTableReport& report) { PrintSummary(report, terminal); };
  const std::string error = TbGenRun(options);
  if (terminal) std::printf("\r\x1b[K");
  if (!error.empty()) {
    std::fprintf(stderr, "korvane tb generate: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// An empty result accepts the text and any other is the error message. The number must use up the
// whole text: "6" and "1.5" pass, "6GB", "0" and "-2" do not.
CLI::Validator Gigabytes() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (!text.empty() && *end == '\0' && value > 0) return "";
        return "takes gigabytes above 0, not \"" + text + "\"";
      },
      "");
}

} // namespace

void AddTbGenerateCommand(CLI::App& tb) {
  // Shared with the callback below, which keeps the options alive after this function returns; the
  // parser fills them later through references.
  auto o = std::make_shared<GenerateOptions>();
  // The same function supplies the run's default, so the figure in the help text is the one a run
  // without --memory uses.
  const double memory = double(TbGenDefaultMemory()) / Gigabyte;
  Command& command =
      AddCommand(tb, "generate",
                 "<name>... | --men 3|4|5 [--out DIR] [--compress [--drop-uncompressed]] "
                 "[--threads N] [--memory GB]",
                 "compute tables by retrograde analysis", [o] { return RunTbGenerate(*o); });
  AddTableArguments(command, o->names, o->men, SmallestMen, LargestMen);
  command.add_option("--out", o->out, "the directory of the files (default: the current one)")
      ->type_name("DIR");
  // Kept so that --drop-uncompressed can require it; the parser refuses that flag alone.
  CLI::Option* compress =
      command.add_flag("--compress", o->compress, "also write and check each half's .emd form");
  command
      .add_flag("--drop-uncompressed", o->dropUncompressed,
                "then remove the plain halves that no later table of the run reads")
      ->needs(compress);
  AddThreadsOption(command, o->threads);
  char defaultMemory[32];
  std::snprintf(defaultMemory, sizeof defaultMemory, "%.1f", memory);
  command
      .add_option("--memory", o->gigabytes,
                  std::string("the most memory the tables being made may hold at once (default: "
                              "the machine's less a margin, ") +
                      defaultMemory + " GB here)")
      ->type_name("GB")
      ->check(Gigabytes());
}
