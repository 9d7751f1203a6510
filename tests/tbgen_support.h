// Shared set-up for the generator tests: tables generated and written into a
// directory of the build tree, engine positions built from a table's men, and
// every result brought to the stored byte's form (127 - n for a mate in n,
// -126 + m when mated after m moves, 0 a draw, 127 no result).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"
#include "tbgen/generator.h"
#include "tbgen/writer.h"

inline void TbGenTestInitBoard() {
  static const bool done = [] {
    InitGeometry();
    InitHashKeys();
    return true;
  }();
  (void)done;
}

// The directories the tests of this process wrote, removed when it ends.
struct TbGenTestDirectories {
  std::vector<std::string> paths;
  ~TbGenTestDirectories() {
    for (const std::string& path : paths) std::filesystem::remove_all(path);
  }
};

// Generates `names` with what they need and writes every table into
// <build>/tbgen-tables/<tag>-<process id>: tests run side by side each have
// their own.
inline std::string TbGenTestWrite(TbGenContext& ctx, const std::vector<std::string>& names,
                                  const std::string& tag) {
  static TbGenTestDirectories written;
  std::string dir =
      std::string(KORVANE_BUILD_DIR) + "/tbgen-tables/" + tag + "-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  written.paths.push_back(dir);
  std::filesystem::create_directories(dir);
  ctx.threads = 4;
  for (const std::string& name : names) EXPECT_NE(TbGenerate(ctx, name), nullptr) << name;
  for (const std::string& name : ctx.order) {
    std::string error;
    EXPECT_TRUE(TbGenWriteTable(*ctx.tables[name], dir, ctx.threads, error)) << error;
  }
  return dir;
}

// The engine's position of a table's men (slots as in TbGenTable). The first
// side plays White; with `turned` it plays Black on the board turned upside
// down. epSquare -1 for none.
inline Position TbGenTestPosition(const TbGenTable& t, const int* squares, int s, int epSquare,
                                  bool turned) {
  TbGenTestInitBoard();
  Position pos{};
  for (BoardSquare& b : pos.board) b = {EMPTY, NO_SIDE};
  int flip = turned ? 56 : 0;
  for (int i = 0; i < t.men; i++) {
    int side = (t.owners[i] == 0) != turned ? WHITE : BLACK;
    pos.board[squares[i] ^ flip] = {static_cast<int8_t>(t.kinds[i]), static_cast<int8_t>(side)};
  }
  pos.sideToMove = (s == 0) != turned ? WHITE : BLACK;
  pos.epSquare = epSquare < 0 ? 0 : epSquare ^ flip;
  pos.key = ComputeHashKey(pos);
  pos.inCheck = InCheck(pos, pos.sideToMove);
  return pos;
}

// The stored-byte form of a TbProbePosition score at ply 0.
inline int TbGenTestByte(int score) {
  if (score == -1) return 127;
  if (score == 0) return 0;
  if (score > 0) return 127 - (MateScore - score) / 2;
  return -126 + (MateScore + score) / 2;
}

// What one ply of search over the stored values of the successors gives.
inline int TbGenTestOnePly(const Position& pos) {
  MoveList list;
  int n = LegalMoves(pos, list);
  if (n == 0) return pos.inCheck ? -126 : 0;
  int quickestWin = 1000, slowestLoss = -1;
  bool draw = false;
  for (int k = 0; k < n; k++) {
    Position child = pos;
    MakeMove(child, list.entries[k].move);
    int men = child.pieceCount[0] + child.pieceCount[1] + child.pieceLists[0][PAWN].count +
              child.pieceLists[1][PAWN].count;
    int c = men == 2 ? 0 : TbGenTestByte(TbProbePosition(child, 0));
    if (c == 127) return 1000; // a successor without a value
    if (c == 0) {
      draw = true;
    } else if (c < 0) {
      quickestWin = std::min(quickestWin, c + 126 + 1);
    } else {
      slowestLoss = std::max(slowestLoss, 127 - c);
    }
  }
  if (quickestWin < 1000) return 127 - quickestWin;
  if (draw) return 0;
  return -126 + slowestLoss;
}

// A random legal position of the table with side s to move, in a random one
// of the board's symmetric frames.
inline bool TbGenTestRandomPosition(const TbGenTable& t, std::mt19937& rng, int s, int* squares) {
  for (int attempt = 0; attempt < 1000; attempt++) {
    TbGenPosition pos{};
    for (int i = 0; i < t.men; i++) pos.squares[i] = static_cast<int>(rng() % 64);
    pos.side = s;
    pos.epSquare = -1;
    if (TbGenLevel(t, pos) == TbGenBroken) continue;
    int g = static_cast<int>(rng() % TbGenSymmetryCount(t));
    for (int i = 0; i < t.men; i++) squares[i] = TbGenMapSquare(g, pos.squares[i]);
    return true;
  }
  return false;
}
