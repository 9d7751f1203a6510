// Shared set-up of the evaluation tests: keys, geometry, a pawn table,
// positions from FEN in a chosen game stage, and their colour-mirrored twins.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/game_stage.h"
#include "eval/pawns.h"
#include "search/hash_tables.h"

// The evaluation tests' own tables and stage, apart from the engine's.
inline HashTables TestTables;
inline EvalContext TestEval{};

inline void PrepareEvaluation() {
  if (TestTables.pawnTable.entries == nullptr) SizeHashTables(TestTables, 1);
  TestEval.pawnTable = &TestTables.pawnTable;
}

inline Position FromFen(const std::string& fen) {
  Position pos{};
  const std::string problem = ParseFen(fen, pos);
  EXPECT_EQ(problem, "") << fen;
  return pos;
}

// Loads the tables of `stage` (0..3) through SetGameStage on a position of that
// stage; a negative stage takes it from `pos` as the search would.
inline void LoadStage(int stage, const Position& pos) {
  constexpr const char* StageFens[4] = {
      StartFen,
      "rnbqkbnr/pppppppp/8/8/8/8/P7/RNBQKBNR w KQkq - 0 1", // 9 pawns, 16 men
      "rnbqkbnr/pppppppp/8/8/8/8/8/RNBQKBNR w KQkq - 0 1",  // 8 pawns, 16 men
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1",
  };
  if (stage < 0) {
    SetGameStage(TestEval, pos);
  } else {
    SetGameStage(TestEval, FromFen(StageFens[stage]));
    ASSERT_EQ(TestEval.gameStage, stage);
  }
}

// Ranks reversed, colours exchanged, side to move, castling rights and the
// e.p. square mirrored.
inline std::string MirrorFen(const std::string& fen) {
  std::istringstream in(fen);
  std::string placement, side, castling, ep, halfmove, fullmove;
  in >> placement >> side >> castling >> ep >> halfmove >> fullmove;
  std::vector<std::string> ranks;
  std::stringstream rankStream(placement);
  for (std::string rank; std::getline(rankStream, rank, '/');) ranks.push_back(rank);
  std::string mirrored;
  for (auto it = ranks.rbegin(); it != ranks.rend(); ++it) {
    if (!mirrored.empty()) mirrored += '/';
    for (char c : *it)
      mirrored += std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
  }
  std::string rights;
  for (char c : std::string("KQkq")) {
    const char original =
        std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c);
    if (castling.find(original) != std::string::npos) rights += c;
  }
  if (ep != "-") ep[1] = static_cast<char>('1' + '8' - ep[1]);
  return mirrored + (side == "w" ? " b " : " w ") + (rights.empty() ? std::string("-") : rights) +
         " " + ep + " " + halfmove + " " + fullmove;
}
