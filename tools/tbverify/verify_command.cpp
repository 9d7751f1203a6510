// `korvane tb verify <name>... | --men 3|4|5 [--path DIRS] [--sample N]
// [--threads N]`: checks tables as the engine reads them. Prints a line per
// table; exit status 1, with the first disagreement of each failing table,
// when any fails.
#include "tbverify/verify_command.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/tablebase_settings.h"
#include "tbverify/verify.h"

namespace {

// Bounds handed to AddTableArguments for the men that --men may name.
constexpr int SmallestMen = 3;
constexpr int LargestMen = 5;
// 2^40, about 1.1e12. The option's range starts at 1, so a sample of 0 can only mean that --sample
// was not given.
constexpr long long MaxSample = 1LL << 40;

struct VerifyOptions {
  std::vector<std::string> names;
  std::vector<int> men;
  std::string path;
  // Set when --path is read, so the choice of directories does not hang on whether the text in
  // path is empty.
  bool pathGiven = false;
  long long sample = 0;
  int threads = 1;
};

int RunTbVerify(const VerifyOptions& o) {
  TbVerifyOptions options;
  options.names = TablesNamed(o.names, o.men, "tb verify");
  // Status 2 keeps a command that names no table apart from the 1 of a table that failed.
  if (options.names.empty()) return 2;
  // The tables every command reads unless told otherwise.
  options.path = o.pathGiven ? o.path : ReadTablebaseSettings().path;
  options.sample = static_cast<uint64_t>(o.sample);
  options.threads = o.threads;
  // The progress line redraws itself with control sequences, which would only clutter a file or a
  // pipe.
  const bool terminal = isatty(STDOUT_FILENO);
  // Both callbacks take this lock, so their output does not mix and status has one writer at a
  // time, whichever thread calls them.
  std::mutex lock;
  if (terminal) {
    options.progress = [&](const std::string& half, double fraction) {
      std::lock_guard<std::mutex> held(lock);
      // The escape sequence erases what a longer earlier text left behind. The fraction is cut,
      // not rounded: 0.999 shows as 99%.
      std::printf("\r%s %d%%\x1b[K", half.c_str(), int(fraction * 100));
      std::fflush(stdout);
    };
  }
  int status = 0;
  options.finished = [&](const TbVerifyResult& r) {
    std::lock_guard<std::mutex> held(lock);
    if (terminal) std::printf("\r\x1b[K");
    if (r.passed) {
      std::printf("%s: %llu positions agree with their moves, %.1f s\n", r.name.c_str(),
                  static_cast<unsigned long long>(r.positions), r.seconds);
    } else {
      std::printf("%s: FAILED: %s\n", r.name.c_str(), r.failure.c_str());
      // Never set back to 0, so a later table that passes does not hide this failure.
      status = 1;
    }
    std::fflush(stdout);
  };
  TbVerify(options);
  return status;
}

} // namespace

void AddTbVerifyCommand(CLI::App& tb) {
  // The options and the callback are used after this function returns, so the lambdas share
  // ownership of what the option references point into.
  auto o = std::make_shared<VerifyOptions>();
  Command& command =
      AddCommand(tb, "verify", "<name>... | --men 3|4|5 [--path DIRS] [--sample N] [--threads N]",
                 "check tables against their moves, as the engine reads them",
                 [o] { return RunTbVerify(*o); });
  AddTableArguments(command, o->names, o->men, SmallestMen, LargestMen);
  command
      .add_option("--path", o->path,
                  "the table directories, separated by \",\" or \";\" (default: the Path of "
                  "Velmoral.ini, else the default table directory)")
      ->type_name("DIRS")
      ->each([o](const std::string&) { o->pathGiven = true; });
  command
      .add_option("--sample", o->sample,
                  "this many random positions of each half instead of every position")
      ->type_name("N")
      ->check(WholeNumber(1, MaxSample));
  AddThreadsOption(command, o->threads);
}
