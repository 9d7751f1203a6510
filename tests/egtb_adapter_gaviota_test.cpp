// The adapter end to end against an independent oracle: tables generated and
// written by our generator, registered and probed through TbProbePosition,
// must give the Gaviota tables' distance to mate for positions of either
// colour and either side to move.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "board/fen.h"
#include "egtb/tb_adapter.h"
#include "support/tb_files.h"
#include "tbgen/run_plan.h"

#ifdef KORVANE_HAVE_GAVIOTA
#include <gtb-probe.h>

namespace {

constexpr int MateScore = 10000000;

struct Man {
  int kind, white, square;
};

std::string Fen(const std::vector<Man>& men, bool whiteToMove) {
  char board[64];
  for (char& c : board) c = 0;
  for (const Man& m : men) board[m.square] = " pnbrqk"[m.kind] - (m.white ? 32 : 0);
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      char c = board[rank * 8 + file];
      if (!c) {
        ++empty;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (rank) fen += '/';
  }
  return fen + (whiteToMove ? " w - - 0 1" : " b - - 0 1");
}

// Plies to mate from the side to move's view (negative when mated, 0 mated
// now), 1000 for a draw, -1000 when Gaviota has no answer.
int GaviotaPlies(const std::vector<Man>& men, bool whiteToMove) {
  unsigned white[6], black[6];
  unsigned char whiteKinds[6], blackKinds[6];
  int nw = 0, nb = 0;
  for (const Man& m : men) {
    if (m.white) {
      white[nw] = unsigned(m.square);
      whiteKinds[nw++] = static_cast<unsigned char>(m.kind);
    } else {
      black[nb] = unsigned(m.square);
      blackKinds[nb++] = static_cast<unsigned char>(m.kind);
    }
  }
  white[nw] = black[nb] = tb_NOSQUARE;
  whiteKinds[nw] = blackKinds[nb] = tb_NOPIECE;
  unsigned info = 0, plies = 0;
  unsigned stm = whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
  if (!tb_probe_hard(stm, tb_NOSQUARE, tb_NOCASTLE, white, black, whiteKinds, blackKinds, &info,
                     &plies))
    return -1000;
  if (info == tb_DRAW) return 1000;
  bool moverWins = (info == tb_WMATE) == whiteToMove;
  return moverWins ? int(plies) : -int(plies);
}

// The same from the engine's score at ply 0: a mate p plies away scores
// MateScore - p, being mated p plies away -(MateScore - p).
int EnginePlies(int score) {
  if (score == 0) return 1000;
  if (score > 0) return MateScore - score;
  return -(MateScore + score);
}

TEST(AdapterGaviota, GeneratedTablesProbeLikeGaviota) {
  const char** paths = tbpaths_add(tbpaths_init(), "/usr/share/gaviotatb/gtb1");
  tb_init(0, tb_CP1, paths);
  tbcache_init(8 << 20, 0);

  TbTempDirectory dir;
  const char* tables[] = {"kpk", "krk", "kbk"};
  TbGenRunOptions options;
  options.names = {tables, tables + 3};
  options.out = dir.path();
  options.memoryBytes = TbGenDefaultMemory();
  ASSERT_EQ(TbGenRun(options), "");
  ::testing::internal::CaptureStdout();
  TbConfigureFrom(dir.path().c_str(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(TbMaxMen, 3);

  std::mt19937 random(314);
  for (const char* name : tables) {
    int kind = name[1] == 'p' ? PAWN : name[1] == 'r' ? ROOK : BISHOP;
    int compared = 0, mismatches = 0;
    while (compared < 20000) {
      bool strongWhite = random() & 1, whiteToMove = random() & 1;
      std::vector<Man> men = {{KING, 1, int(random() % 64)},
                              {KING, 0, int(random() % 64)},
                              {kind, strongWhite, int(random() % 64)}};
      if (men[0].square == men[1].square || men[2].square == men[0].square ||
          men[2].square == men[1].square)
        continue;
      Position pos;
      std::string fen = Fen(men, whiteToMove);
      if (!ParseFen(fen, pos).empty()) continue; // no legal position
      ++compared;
      int expected = GaviotaPlies(men, whiteToMove);
      int ours = EnginePlies(TbProbePosition(pos, 0));
      if (expected != ours && mismatches++ < 5)
        ADD_FAILURE() << fen << ": engine " << ours << " plies, Gaviota " << expected;
    }
    EXPECT_EQ(mismatches, 0) << name;
  }
  TbShutdown();
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
}

} // namespace

#else

TEST(AdapterGaviota, GeneratedTablesProbeLikeGaviota) {
  GTEST_SKIP() << "libgaviotatb not found";
}

#endif
