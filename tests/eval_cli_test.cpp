// `korvane eval` as built: its trace adds up, its last line is the value of
// Evaluate for the side to move (with --search modern, Modern's terms and the
// network's value), game moves reach the root as they would for the search,
// and a position it cannot accept is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/default_network.h"
#include "eval/evaluate.h"
#include "eval/network.h"
#include "eval/network_accumulator.h"
#include "eval_support.h"
#include "support/random_network.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

TEST(EvalCli, TraceAndValue) {
  PrepareEvaluation();
  const char* fens[] = {
      "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 9",
      "6k1/5ppp/8/3P4/8/8/1B3PPP/6K1 b - - 0 1",
      "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1",
  };
  for (const char* fen : fens) {
    const CommandResult result = RunCommand(Korvane + " eval " + ShellQuote(fen));
    ASSERT_EQ(result.status, 0) << result.output;
    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_GE(lines.size(), 16u) << result.output;
    Position pos = FromFen(fen);
    SetGameStage(TestEval, pos);
    const int value = Evaluate(TestEval, pos, -100000000, 100000000);
    EXPECT_EQ(lines.back(), std::to_string(value)) << result.output;
    EXPECT_EQ(lines.front().rfind("Game stage " + std::to_string(TestEval.gameStage), 0), 0u);
    // The "Sum" row, White's view, in centipawns then pawns.
    bool found = false;
    for (const std::string& line : lines) {
      if (line.rfind("Sum ", 0) != 0) continue;
      std::istringstream row(line.substr(4));
      int cp = 0;
      double pawns = 0;
      row >> cp >> pawns;
      EXPECT_EQ(cp, pos.sideToMove == WHITE ? value : -value) << line;
      EXPECT_NEAR(pawns, cp / 100.0, 0.005);
      found = true;
    }
    EXPECT_TRUE(found) << result.output;
  }
  EXPECT_EQ(Lines(RunCommand(Korvane + " eval startpos").output).back(), "0");
  // Given as moves, the root knows that White has castled: no longer charged
  // 10 for it and 20 for the lost rights, nor for its (whole) queenside: 30
  // better for White, Black to move.
  const auto last = [](const std::string& args) {
    return std::stoi(Lines(RunCommand(Korvane + " eval " + args).output).back());
  };
  EXPECT_EQ(last("startpos e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1"),
            last("'r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQ1RK1 b kq - 5 4'") - 30);
}

// With --search modern: the terms' value is EvaluateModern's, the last line
// the network's value of the position (the built-in network, or the file
// named) as a refreshed accumulator gives it.
TEST(EvalCli, ModernShowsTheNetworkBesideTheTerms) {
  PrepareEvaluation();
  const fs::path file = fs::path(KORVANE_BUILD_DIR) / "eval-cli-random.nnue";
  const std::vector<uint8_t> bytes = RandomNetworkFile(64, ClippedRelu, 11);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  Network builtIn, random;
  ASSERT_TRUE(LoadNetwork(builtIn, DefaultNetworkFile()).loaded);
  ASSERT_TRUE(LoadNetwork(random, bytes).loaded);
  NetworkStack stack;
  for (const char* fen : {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R b KQ - 3 9",
                          "4k3/8/8/8/8/8/8/2B1K3 w - - 0 1"}) {
    SCOPED_TRACE(fen);
    Position pos = FromFen(fen);
    SetGameStage(TestEval, pos);
    const std::string terms = std::to_string(EvaluateModern(TestEval, pos, -100000000, 100000000));
    for (const Network* network : {&builtIn, &random}) {
      const std::string option = network == &random ? " --evalfile " + file.string() : "";
      const CommandResult result =
          RunCommand(Korvane + " eval --search modern " + ShellQuote(fen) + option);
      ASSERT_EQ(result.status, 0) << result.output;
      const std::vector<std::string> lines = Lines(result.output);
      ASSERT_GE(lines.size(), 4u);
      ASSERT_TRUE(PrepareNetworkStack(stack, *network));
      RefreshAccumulator(*network, stack, 0, pos);
      EXPECT_EQ(lines.back(), std::to_string(EvaluateNetwork(*network, stack, 0, pos.sideToMove)));
      EXPECT_EQ(lines[lines.size() - 2].rfind("Network ", 0), 0u) << lines[lines.size() - 2];
      EXPECT_NE(lines[lines.size() - 2].find(std::to_string(network->hidden) + " hidden"),
                std::string::npos);
      EXPECT_EQ(lines[lines.size() - 3], terms);
    }
  }
  fs::remove(file);
}

TEST(EvalCli, RefusesWhatItCannotRead) {
  for (const char* args : {"", "'8/8/8 w - -'", "startpos e2e5"}) {
    const CommandResult result = RunCommand(Korvane + " eval " + args + " 2>&1");
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_EQ(Lines(result.output).size(), 1u) << result.output;
  }
}

} // namespace
