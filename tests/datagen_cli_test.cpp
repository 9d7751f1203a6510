// korvane datagen on the command line: its arguments and exit status (0 a
// run, also one ended by SIGINT or SIGTERM; 1 a file it refuses; 2 wrong
// arguments), and a stop by a signal leaves the file whole records of whole
// games, as many as its progress file counts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

std::string TestDirectory(const std::string& name) {
  const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "datagen-cli-test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

uint64_t ProgressRecords(const std::string& data) {
  std::ifstream in(data + ".progress");
  std::string key;
  uint64_t value = 0;
  while (in >> key)
    if (key == "records" && in >> value) return value;
  return 0;
}

} // namespace

TEST(DatagenCli, ArgumentsAndExitStatus) {
  const std::string dir = TestDirectory("arguments");
  const std::string data = dir + "/data.bin";
  std::ofstream(dir + "/foreign.bin") << "not training data, but long enough for a header\n";
  const std::string quick = " --depth 2 --threads 1 --tables " + ShellQuote(dir) + " --games ";
  const struct {
    std::string arguments;
    int status;
    std::string output;
  } cases[] = {
      {quick + "2", 2, "--output is required"},
      {"--output " + data + quick + "2 --depth 0", 2, "--depth"},
      {"--output " + data + quick + "2 --openings " + dir + "/none.epd", 2, "cannot read"},
      {"--output " + dir + "/foreign.bin" + quick + "2", 1, "foreign.bin is not training data"},
      {"--output " + data + quick + "2 --seed 5", 0, "^2 games from game 0 \\(seed 5\\)"},
      // Resumed with the progress file's seed.
      {"--output " + data + quick + "3", 0, "^1 game from game 2 \\(seed 5\\)"},
  };
  for (const auto& c : cases) {
    const CommandResult r = RunCommand(ShellQuote(Korvane) + " datagen " + c.arguments + " 2>&1");
    EXPECT_EQ(r.status, c.status) << c.arguments << "\n" << r.output;
    EXPECT_TRUE(ContainsPattern(r.output, c.output)) << c.arguments << "\n" << r.output;
  }
}

TEST(DatagenCli, SignalsStopWithWholeGames) {
  for (const char* signal : {"INT", "TERM"}) {
    SCOPED_TRACE(signal);
    const std::string dir = TestDirectory(signal);
    const std::string data = dir + "/data.bin";
    const CommandResult r =
        RunCommand(ShellQuote(Korvane) + " datagen --output " + ShellQuote(data) +
                   " --depth 6 --threads 2 --tables " + ShellQuote(dir) +
                   " 2>&1 & pid=$!; sleep 1; kill -" + signal + " $pid; wait $pid");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(ContainsPattern(r.output, "^stopped: [0-9]+ games? from game 0")) << r.output;
    EXPECT_EQ(fs::file_size(data), 16 + 32 * ProgressRecords(data));
  }
}
