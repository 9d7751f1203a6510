// Stockfish as an oracle: perft 3 with its per-move counts on positions drawn
// from random legal games, chosen for en passant, promotions, castling rights
// and checks.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "support/engine_process.h"

namespace {

constexpr const char* StockfishPath = "/usr/games/stockfish";
constexpr int OracleDepth = 3;
constexpr int WantedPositions = 600;

int CheckerCount(const Position& pos) {
  return pos.inCheck ? Attacks(KingSquare(pos, pos.sideToMove), pos, pos.sideToMove ^ 1, 0) : 0;
}

// Positions with an e.p. square or in check are always kept, those with other
// features often, plain ones only sometimes.
int Weight(const Position& pos, const MoveList& legal) {
  if (pos.epSquare != 0 || CheckerCount(pos) > 1) return 1;
  if (pos.inCheck) return 3;
  for (int i = 0; i < legal.count; ++i)
    if (MoveFlags(legal.entries[i].move) & (MOVE_PROMOTION | MOVE_CASTLE)) return 3;
  return pos.castling != 0 ? 6 : 25;
}

// Games start from the initial position or from two crowded middlegames.
constexpr const char* GameStarts[] = {
    StartFen,
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
};

// Random legal games from a fixed seed. Half of the moves are drawn from
// those that give check, promote, capture or leave an e.p. square (and a
// double check whenever one is found), so that
// games reach the positions the rules are hardest in.
std::vector<std::string> DrawPositions() {
  std::mt19937 random(20240611);
  std::vector<std::string> fens;
  for (int game = 0; static_cast<int>(fens.size()) < WantedPositions; ++game) {
    Position pos;
    ParseFen(GameStarts[game % std::size(GameStarts)], pos);
    for (int ply = 0; ply < 300 && static_cast<int>(fens.size()) < WantedPositions; ++ply) {
      MoveList legal;
      if (LegalMoves(pos, legal) == 0 || pos.halfmoveClock >= 100) break;
      if (random() % Weight(pos, legal) == 0) fens.push_back(PositionToFen(pos));
      Move preferred[MaxMoves];
      int count = 0;
      Move doubleCheck = 0;
      for (int i = 0; i < legal.count; ++i) {
        const Move m = legal.entries[i].move;
        Position next = pos;
        MakeMove(next, m);
        if (CheckerCount(next) > 1) doubleCheck = m;
        if (next.inCheck || next.epSquare || (MoveFlags(m) & (MOVE_PROMOTION | MOVE_CAPTURE)))
          preferred[count++] = m;
      }
      Move chosen = count > 0 && random() % 2 == 0 ? preferred[random() % count]
                                                   : legal.entries[random() % legal.count].move;
      if (doubleCheck && random() % 2 == 0) chosen = doubleCheck;
      MakeMove(pos, chosen);
    }
  }
  return fens;
}

std::map<std::string, uint64_t> OurDivide(const Position& pos, int depth) {
  std::map<std::string, uint64_t> divide;
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    Position next = pos;
    MakeMove(next, legal.entries[i].move);
    divide[MoveToUci(legal.entries[i].move)] = Perft(next, depth - 1);
  }
  return divide;
}

// Reads Stockfish's "move: count" lines up to "Nodes searched: N".
bool StockfishDivide(EngineProcess& engine, const std::string& fen, int depth,
                     std::map<std::string, uint64_t>& divide, uint64_t& total) {
  engine.Send("position fen " + fen);
  engine.Send("go perft " + std::to_string(depth));
  for (std::string line; engine.ReadLine(line);) {
    if (line.rfind("Nodes searched: ", 0) == 0) {
      total = std::stoull(line.substr(16));
      return true;
    }
    const size_t colon = line.find(": ");
    if (colon != std::string::npos && colon >= 4 && colon <= 5 && line.find(' ') == colon + 1)
      divide[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
  }
  return false;
}

std::string DivideDifference(const std::map<std::string, uint64_t>& ours,
                             const std::map<std::string, uint64_t>& theirs) {
  std::string text;
  for (const auto& [move, count] : ours) {
    auto it = theirs.find(move);
    if (it == theirs.end())
      text += " " + move + " only ours (" + std::to_string(count) + ")";
    else if (it->second != count)
      text += " " + move + " ours " + std::to_string(count) + " stockfish " +
              std::to_string(it->second);
  }
  for (const auto& [move, count] : theirs)
    if (!ours.count(move)) text += " " + move + " only stockfish (" + std::to_string(count) + ")";
  return text;
}

TEST(BoardOracle, PerftAgreesWithStockfishOnRandomGamePositions) {
  EngineProcess stockfish;
  ASSERT_TRUE(stockfish.Start(StockfishPath))
      << StockfishPath << " cannot be run (Debian package stockfish)";
  stockfish.Send("uci");
  for (std::string line; stockfish.ReadLine(line) && line != "uciok";) {}

  const std::vector<std::string> fens = DrawPositions();
  ASSERT_GE(fens.size(), 300u);
  int withEp = 0, withPromotion = 0, inCheck = 0, doubleCheck = 0, withCastling = 0;
  for (const std::string& fen : fens) {
    Position pos;
    ASSERT_EQ(ParseFen(fen, pos), "") << fen;
    MoveList legal;
    LegalMoves(pos, legal);
    withEp += pos.epSquare != 0;
    withCastling += pos.castling != 0;
    inCheck += pos.inCheck;
    doubleCheck +=
        pos.inCheck && Attacks(KingSquare(pos, pos.sideToMove), pos, pos.sideToMove ^ 1, 0) > 1;
    for (int i = 0; i < legal.count; ++i)
      if (MoveFlags(legal.entries[i].move) & MOVE_PROMOTION) {
        ++withPromotion;
        break;
      }

    std::map<std::string, uint64_t> theirs;
    uint64_t theirTotal = 0;
    ASSERT_TRUE(StockfishDivide(stockfish, fen, OracleDepth, theirs, theirTotal)) << fen;
    const uint64_t ourTotal = Perft(pos, OracleDepth);
    if (ourTotal != theirTotal) {
      ADD_FAILURE() << fen << ": ours " << ourTotal << ", stockfish " << theirTotal << ";"
                    << DivideDifference(OurDivide(pos, OracleDepth), theirs);
    }
  }
  // The sample must exercise the rules it is drawn for.
  EXPECT_GT(withEp, 5);
  EXPECT_GT(withPromotion, 5);
  EXPECT_GT(inCheck, 20);
  EXPECT_GT(withCastling, 20);
  EXPECT_GT(doubleCheck, 0);
  std::printf(
      "oracle sample: %zu positions, %d e.p., %d promotion, %d check (%d double), %d castling\n",
      fens.size(), withEp, withPromotion, inCheck, doubleCheck, withCastling);
}

} // namespace
