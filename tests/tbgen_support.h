// Shared set-up for the generator tests: tables generated and written into a
// directory of the build tree, engine positions built from a table's men, and
// every result brought to the stored byte's form (127 - n for a mate in n,
// -126 + m when mated after m moves, 0 a draw, 127 no result).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "match/engine_process.h"
#include "search/scores.h"
#include "tbgen/half_files.h"
#include "tbgen/material.h"
#include "tbgen/run_plan.h"
#include "tbgen/worker_pool.h"

// The directories the tests of this process wrote, removed when it ends.
struct TbGenTestDirectories {
  std::vector<std::string> paths;
  ~TbGenTestDirectories() {
    for (const std::string& path : paths) std::filesystem::remove_all(path);
  }
};

// A fresh directory <build>/tbgen-tables/<tag>-<process id>, removed when the
// process ends: tests run side by side each have their own.
inline std::string TbGenTestDirectory(const std::string& tag) {
  static TbGenTestDirectories made;
  std::string dir =
      std::string(KORVANE_BUILD_DIR) + "/tbgen-tables/" + tag + "-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  made.paths.push_back(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Tables made by a generation run, read back from their files.
struct TbGenTestTables {
  std::string dir;
  std::map<std::string, TbGenTable> tables;
  const TbGenTable& operator[](const std::string& name) const { return tables.at(name); }
};

// Makes `names` with what they need into a fresh directory and reads every
// table of the run back.
inline TbGenTestTables TbGenTestMake(const std::vector<std::string>& names, const std::string& tag,
                                     int threads = 4) {
  TbGenTestTables made;
  made.dir = TbGenTestDirectory(tag);
  TbGenRunOptions options;
  options.names = names;
  options.out = made.dir;
  options.threads = threads;
  options.memoryBytes = TbGenDefaultMemory();
  EXPECT_EQ(TbGenRun(options), "");
  TbGenWorkerPool pool(threads);
  for (const std::string& name : TbGenRunOrder(names)) {
    std::string error;
    EXPECT_TRUE(TbGenReadTable(made.dir, name, made.tables[name], pool, error)) << error;
  }
  return made;
}

// The longest mate of a made table, in moves, from its stored bytes.
inline int TbGenLongestMate(const TbGenTable& t) {
  int longest = 0;
  for (const std::vector<int8_t>& half : t.halves) {
    for (int8_t v : half) {
      if (v >= 1 && v <= 126) longest = std::max(longest, 127 - v);
    }
  }
  return longest;
}

// The engine's position of a table's men (slots as in TbGenTable). The first
// side plays White; with `turned` it plays Black on the board turned upside
// down. epSquare -1 for none.
inline Position TbGenTestPosition(const TbGenTable& t, const int* squares, int s, int epSquare,
                                  bool turned) {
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
  if (score > 0) return 127 - (MateScore - score + 1) / 2;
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

// The image of square x under symmetry g of the board: bit 0 turns the files,
// bit 1 the ranks, bit 2 reflects in the a1-h8 diagonal.
inline int TbGenTestImage(int g, int x) {
  if (g & 1) x ^= 7;
  if (g & 2) x ^= 56;
  if (g & 4) x = (x & 7) * 8 + (x >> 3);
  return x;
}

// A random legal position of the table with side s to move, in a random one
// of the board's symmetric frames (only the file mirror with pawns).
inline bool TbGenTestRandomPosition(const TbGenTable& t, std::mt19937& rng, int s, int* squares) {
  for (int attempt = 0; attempt < 1000; attempt++) {
    TbGenPosition pos{};
    for (int i = 0; i < t.men; i++) pos.squares[i] = static_cast<int>(rng() % 64);
    pos.side = s;
    pos.epSquare = -1;
    if (TbGenStoredValue(t, pos) == 127) continue;
    int g = static_cast<int>(rng() % (t.pawns ? 2 : 8));
    for (int i = 0; i < t.men; i++) squares[i] = TbGenTestImage(g, pos.squares[i]);
    return true;
  }
  return false;
}

inline bool TbGenTestStartStockfish(EngineChild& sf) {
  std::string line;
  return StartEngineChild(sf, "/usr/games/stockfish", "", true) && SendLine(sf, "uci") &&
         WaitForLine(sf, "uciok", line, 10000) == ReadStatus::Line;
}

// Stockfish's mate distance for fen after `go` (positive: the side to move
// mates), or 0 when it reports none.
inline int TbGenTestStockfishMate(EngineChild& sf, const std::string& fen, const std::string& go) {
  SendLine(sf, "ucinewgame");
  SendLine(sf, "position fen " + fen);
  SendLine(sf, go);
  std::string line, skipped;
  if (WaitForLine(sf, "bestmove", line, 60000, &skipped) != ReadStatus::Line) return 0;
  int mate = 0;
  size_t at = 0;
  while ((at = skipped.find("score mate ", at)) != std::string::npos) {
    at += 11;
    mate = std::stoi(skipped.substr(at));
  }
  return mate;
}
