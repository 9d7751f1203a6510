// `cmake --install` of this build into a prefix of its own: the installed
// `korvane` finds its engine there with nothing else to help it (an empty
// environment, another working directory), benches as the build does and
// plays through UCI.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "match/engine_process.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

// Each wait gets this full minute to itself, so the three waits below can add up to three minutes.
constexpr int AnswerMs = 60000;

TEST(Install, InstalledKorvaneFindsItsEngineAndPlays) {
  const fs::path root = fs::path(KORVANE_BUILD_DIR) / "install-test";
  const fs::path prefix = root / "prefix", elsewhere = root / "elsewhere";
  // A failed ASSERT returns before the cleanup at the end, and files left by such a run could
  // satisfy the existence checks below.
  fs::remove_all(root);
  fs::create_directories(elsewhere);
  const CommandResult install =
      RunCommand(std::string(KORVANE_CMAKE) + " --install " + ShellQuote(KORVANE_BUILD_DIR) +
                 " --prefix " + ShellQuote(prefix.string()) + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.output;
  const fs::path korvane = prefix / "bin" / "korvane";
  ASSERT_TRUE(fs::exists(korvane));
  EXPECT_TRUE(fs::exists(prefix / "lib" / "korvane" / "korvane 3-14.eng"));

  // The cd happens in the command's own shell, so the test process keeps its working directory;
  // env -i also drops any KORVANE_ENGINE set by the caller.
  const std::string alone =
      "cd " + ShellQuote(elsewhere.string()) + " && env -i " + ShellQuote(korvane.string());
  const CommandResult installed = RunCommand(alone + " bench 4 2>&1");
  const CommandResult built = RunCommand(Korvane + " bench 4");
  ASSERT_EQ(installed.status, 0) << installed.output;
  ASSERT_EQ(built.status, 0);
  // std::stoll reads only the leading number of the last line, so text after it may differ between
  // the two runs; a last line that starts with no number throws.
  EXPECT_EQ(std::stoll(Lines(installed.output).back()), std::stoll(Lines(built.output).back()));

  EngineChild engine;
  ASSERT_TRUE(StartEngineChild(engine, "env -i " + ShellQuote(korvane.string()) + " uci",
                               elsewhere.string()));
  std::string line, skipped;
  SendLine(engine, "uci");
  // The id lines come before uciok, so they are collected in skipped.
  ASSERT_EQ(WaitForLine(engine, "uciok", line, AnswerMs, &skipped), ReadStatus::Line);
  EXPECT_NE(skipped.find("id name Korvane 3.14"), std::string::npos) << skipped;
  SendLine(engine, "isready");
  ASSERT_EQ(WaitForLine(engine, "readyok", line, AnswerMs), ReadStatus::Line);
  SendLine(engine, "position startpos moves e2e4 e7e5");
  SendLine(engine, "go depth 5");
  ASSERT_EQ(WaitForLine(engine, "bestmove ", line, AnswerMs), ReadStatus::Line);
  // After e2e4 e7e5 no white pawn can promote at once, so the best move is exactly four
  // characters; the ponder part may be absent.
  EXPECT_TRUE(ContainsPattern(
      line, "^bestmove [a-h][1-8][a-h][1-8]( ponder [a-h][1-8][a-h][1-8][qrbn]?)?$"))
      << line;
  // The child's working directory lies inside root, so it is stopped before the tree is removed.
  StopEngineChild(engine);
  fs::remove_all(root);
}

// A korvane without its engine names every place it looked and how to name
// another.
TEST(Install, MissingEngineNamesEveryPlaceLookedAt) {
  const fs::path root = fs::path(KORVANE_BUILD_DIR) / "missing-engine-test";
  fs::remove_all(root);
  fs::create_directories(root / "bin");
  // Only the executable is copied, which leaves both searched places empty.
  fs::copy_file(fs::path(KORVANE_BUILD_DIR) / "korvane", root / "bin" / "korvane");
  const CommandResult result =
      RunCommand("env -i " + ShellQuote((root / "bin" / "korvane").string()) + " bench 1 2>&1");
  EXPECT_EQ(result.status, 1);
  // Beside the executable, and in the lib directory next to bin where the install puts the engine.
  for (const fs::path& place :
       {root / "bin" / "korvane 3-14.eng", root / "lib" / "korvane" / "korvane 3-14.eng"})
    EXPECT_NE(result.output.find(place.string()), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("KORVANE_ENGINE"), std::string::npos) << result.output;
  fs::remove_all(root);
}

} // namespace
