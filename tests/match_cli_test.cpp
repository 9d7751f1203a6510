// korvane match on the command line: its arguments, its exit status (0 no
// forfeit, 1 a forfeit, 2 no match) and the PGN it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The status from std::system is a wait status, not an exit code, so it must be unpacked. A run
// ended by a signal, or one that could not be started, gives -1, which no case expects. All output
// is discarded, which leaves the exit status and the PGN file to check.
int RunMatchCli(const std::string& arguments) {
  std::string command =
      std::string("'") + KORVANE_BUILD_DIR + "/korvane' match " + arguments + " >/dev/null 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The escaped double quotes keep the script and its moves together as one argument of the outer
// shell.
std::string Scripted(const std::string& moves) {
  return std::string("\"bash ") + KORVANE_SOURCE_DIR + "/tests/support/scripted_engine.sh " +
         moves + "\"";
}

TEST(MatchCli, ArgumentsExitStatusAndPgn) {
  std::string pgn = std::string(KORVANE_BUILD_DIR) + "/match_cli_test.pgn";
  std::string openings = std::string(KORVANE_BUILD_DIR) + "/match_cli_test.fen";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first run reads it.
  std::ofstream(openings) << "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\n";
  // Fool's mate: 1. f3 e5 2. g4 Qh4#. The cases append their options after these, so a second
  // --games or --openings follows the first.
  std::string fools = " --engine1 " + Scripted("f2f3 g2g4") + " --engine2 " +
                      Scripted("e7e5 d8h4") + " --openings " + openings + " --games 1 --quiet";
  struct {
    std::string arguments;
    int status;
  } cases[] = {
      {"", 2},
      {"--engine1 /usr/games/stockfish", 2},
      {fools + " --tc fast", 2},
      {fools + " --tc -1+0", 2},
      {fools + " --games 0", 2},
      {fools + " --option1 novalue", 2},
      {fools + " --bogus 1", 2},
      {fools + " --openings /nonexistent.fen", 2},
      {"--engine1 /nonexistent/engine --engine2 /usr/games/stockfish --games 1", 2},
      {fools + " --tc 1+0.01 --pgn " + pgn, 0},
      {"--engine1 " + Scripted("e2e5") + " --engine2 " + Scripted("") + " --openings " + openings +
           " --games 1 --quiet",
       1},
  };
  for (const auto& c : cases) EXPECT_EQ(RunMatchCli(c.arguments), c.status) << c.arguments;
  // One case alone passes --pgn, so the later forfeit case leaves this file as it was.
  std::ifstream in(pgn);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("[TimeControl \"1+0.01\"]"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("Qh4#"), std::string::npos) << text.str();
}

} // namespace
