// `korvane perft` and `korvane divide` as built: positions given as FEN plus
// UCI moves go through the host record and the engine's import, and their
// counts per root move must equal Stockfish's; FENs the engine cannot accept
// are refused with one line and exit status 2.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/run_command.h"

namespace {

constexpr const char* StockfishPath = "/usr/games/stockfish";
// "move: count" lines into a map.
std::map<std::string, long long> MoveCounts(const std::vector<std::string>& lines) {
  std::map<std::string, long long> counts;
  for (const std::string& line : lines) {
    size_t colon = line.find(": ");
    if (colon != std::string::npos && colon >= 4 && colon <= 5)
      counts[line.substr(0, colon)] = std::stoll(line.substr(colon + 2));
  }
  return counts;
}

struct DivideCase {
  const char* fen;
  const char* moves;
  int depth;
};

// Each game line passes through moves the record must carry exactly: castling
// both ways, double steps leaving an e.p. capture, the capture itself,
// under-promotions with and without capture.
constexpr DivideCase DivideCases[] = {
    {"startpos", "", 3},
    {"startpos", "e2e4 d7d5 e4e5 f7f5", 3},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e1g1 e8c8", 2},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "a2a4 b4a3", 2},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", "g2h1n b7a8r", 3},
    {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", "g2h1b b7c8q", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "b4b1 h5h6 e2e4 f4e3", 3},
};

TEST(HostCli, DivideMatchesStockfishAfterGameMoves) {
  for (const DivideCase& c : DivideCases) {
    std::string command = Korvane + " divide " + ShellQuote(c.fen) + " " + std::to_string(c.depth) +
                          " " + c.moves + " 2>&1";
    CommandResult ours = RunCommand(command);
    ASSERT_EQ(ours.status, 0) << command << "\n" << ours.output;
    std::vector<std::string> lines = Lines(ours.output);
    ASSERT_FALSE(lines.empty());

    EngineProcess stockfish;
    ASSERT_TRUE(stockfish.Start(StockfishPath)) << StockfishPath;
    std::string position =
        std::string(c.fen) == "startpos" ? "startpos" : "fen " + std::string(c.fen);
    stockfish.Send("position " + position + " moves " + c.moves);
    stockfish.Send("go perft " + std::to_string(c.depth));
    std::vector<std::string> theirs;
    long long theirTotal = -1;
    for (std::string line; stockfish.ReadLine(line);) {
      if (line.rfind("Nodes searched: ", 0) == 0) {
        theirTotal = std::stoll(line.substr(16));
        break;
      }
      theirs.push_back(line);
    }
    EXPECT_EQ(MoveCounts(lines), MoveCounts(theirs)) << command;
    EXPECT_EQ(lines.back(), std::to_string(theirTotal)) << command;

    CommandResult perft = RunCommand(Korvane + " perft " + ShellQuote(c.fen) + " " +
                                     std::to_string(c.depth) + " " + c.moves);
    ASSERT_EQ(perft.status, 0);
    EXPECT_EQ(Lines(perft.output).back(), std::to_string(theirTotal)) << c.fen << " " << c.moves;
  }
}

TEST(HostCli, RefusesWhatItCannotAcceptWithOneLine) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem; // a word the message must contain
  };
  const Case Cases[] = {
      {{"8/8/8/8/8/8/8/4K2k w", "1"}, "fields"},
      {{"4k3/8/8/8/8/8/4K3 w - -", "1"}, "ranks"},
      {{"4k3/8/8/8/8/8/8/4K4 w - -", "1"}, "squares"},
      {{"4k3/8/8/8/8/8/8/3K1x2 w - -", "1"}, "piece letter"},
      {{"4k3/8/8/8/8/8/8/4K3 x - -", "1"}, "side"},
      {{"8/8/8/8/8/8/8/4K3 w - -", "1"}, "no king"},
      {{"3kk3/8/8/8/8/8/8/4K3 w - -", "1"}, "more than one king"},
      {{"4k3/8/8/8/8/8/8/P3K3 w - -", "1"}, "first or last rank"},
      {{"4k1p1/8/8/8/8/8/8/4K3 w - -", "1"}, "first or last rank"},
      {{"4k3/8/8/8/8/NNNNNNNN/NN6/4K3 w - -", "1"}, "more than 9"},
      {{"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "1"}, "more than 8 pawns"},
      {{"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "1"}, "move list"},
      {{"4k3/8/8/8/8/8/8/4R1K1 w - -", "1"}, "not to move is in check"},
      {{"r3k2r/8/8/8/8/8/8/R3K2R w KX -", "1"}, "castling"},
      {{"r3k2r/8/8/8/8/8/8/R3K2R w KK -", "1"}, "castling"},
      {{"4k3/8/8/3pP3/8/8/8/4K3 w - d5", "1"}, "en-passant"},
      {{"4k3/8/8/3pP3/8/8/8/4K3 w - z6", "1"}, "en-passant"},
      {{"startpos", "2", "e2e5"}, "illegal move"},
      {{"startpos", "-1"}, "depth"},
      {{"startpos", "two"}, "depth"},
      {{"startpos"}, "usage"},
  };
  for (const char* command : {"perft", "divide"}) {
    for (const Case& c : Cases) {
      std::string line = Korvane + " " + command;
      for (const std::string& argument : c.arguments) {
        line += ' ';
        line += ShellQuote(argument);
      }
      CommandResult result = RunCommand(line + " 2>&1");
      EXPECT_EQ(result.status, 2) << line;
      std::vector<std::string> lines = Lines(result.output);
      ASSERT_EQ(lines.size(), 1u) << line << "\n" << result.output;
      EXPECT_NE(lines[0].find(c.problem), std::string::npos) << line << "\n" << lines[0];
    }
  }
  CommandResult unknown = RunCommand(Korvane + " frobnicate 2>&1");
  EXPECT_EQ(unknown.status, 2);
}

// An e.p. square that no pawn can have just passed (here d7 is occupied) is
// ignored with a note on standard error; the count is the position's without it.
TEST(HostCli, ImpossibleEnPassantSquareIsIgnoredWithANote) {
  CommandResult noted = RunCommand(Korvane + " perft '4k3/3p4/8/3pP3/8/8/8/4K3 w - d6' 3 2>&1");
  CommandResult plain = RunCommand(Korvane + " perft '4k3/3p4/8/3pP3/8/8/8/4K3 w - -' 3");
  ASSERT_EQ(noted.status, 0);
  EXPECT_EQ(noted.output,
            "korvane perft: note: en-passant square d6 ignored: no pawn can have just passed it\n" +
                plain.output);
}

} // namespace
