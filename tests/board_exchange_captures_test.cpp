// Static exchange evaluation and the quiescence search's capture list.
#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "board/captures.h"
#include "board/make_move.h"
#include "board/rays.h"
#include "board/static_exchange.h"
#include "board_fixture.h"

namespace {

using ExchangeAndCaptures = BoardTest;

TEST_F(ExchangeAndCaptures, StaticExchangeOfOneCapture) {
  struct Case {
    const char* fen;
    const char* from;
    const char* to;
    int expected;
    const char* why;
  };
  const Case cases[] = {
      {"4k3/8/8/3n4/4P3/8/8/4K3 w - -", "e4", "d5", 330, "pawn takes an undefended knight"},
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1", "d5", -900, "queen takes a pawn guarded by a pawn"},
      {"3r2k1/8/8/3r4/8/8/3R4/3R2K1 w - -", "d2", "d5", 550, "second rook found behind the first"},
      {"3r2k1/3q4/8/3p4/4P3/8/3Q4/3RK3 w - -", "e4", "d5", 550, "x-rays behind both queens"},
      {"3r2k1/3q4/8/3p4/4P3/8/3Q4/4K3 w - -", "e4", "d5", 0, "without the last rook"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", 0, "en passant gains nothing on the square"},
      {"4k3/4p3/8/3pP3/8/8/8/4K3 w - d6", "e5", "d6", -100, "en passant onto a guarded square"},
      {"7k/6p1/8/8/8/8/6R1/6RK w - -", "g2", "g7", 9550, "the king recaptures and is taken"},
      {"4k3/8/8/3p4/4N3/5P2/8/4K3 b - -", "d5", "e4", 230, "Black takes, a white pawn recaptures"},
      {"4k3/b7/1n6/3p4/4P3/8/8/3RK3 w - -", "e4", "d5", 330, "no x-ray behind a knight"},
      {"4k3/8/8/3r4/8/8/8/3QK3 w - -", "d1", "d5", 550, "undefended rook"},
      {"4k3/8/5n2/3r4/8/8/8/3QK3 w - -", "d1", "d5", -450, "knight-guarded rook"},
  };
  for (const Case& c : cases) {
    const Position pos = FromFen(c.fen);
    const Position before = pos;
    EXPECT_EQ(StaticExchange(Sq(c.to), pos, pos.sideToMove, Sq(c.from)), c.expected)
        << c.fen << ": " << c.why;
    EXPECT_TRUE(SamePosition(pos, before));
  }
}

// The exchange written plainly on a copy of the board, as a reference for
// the engine's version. Each side's attackers are listed as they are found:
// the diagonal rays (up-right, up-left, down-left, down-right), the knights,
// the orthogonal rays (east, west, south, north); a man that is used may
// uncover a slider behind it, which joins the end of its side's list. A side
// always uses its cheapest man left, the first listed among equals, and swaps
// it with the man at the head of its unused part.
int ReferenceExchange(int to, const Position& pos, int side, int from) {
  struct Attacker {
    int value;
    int square;
  };
  BoardSquare board[64];
  std::copy(std::begin(pos.board), std::end(pos.board), board);
  board[from] = {EMPTY, NO_SIDE};
  std::vector<Attacker> lists[2];
  auto append = [&](int sq) { lists[board[sq].side].push_back({PieceValue[board[sq].kind], sq}); };
  // The first man from `start` along (df, dr), or -1; `steps` its distance.
  auto firstOnRay = [&](int start, int df, int dr, int& steps) {
    int f = FileOf(start) + df, r = RankOf(start) + dr;
    for (steps = 1; f >= 0 && f < 8 && r >= 0 && r < 8; ++steps, f += df, r += dr)
      if (board[r * 8 + f].kind != EMPTY) return r * 8 + f;
    return -1;
  };
  struct Ray {
    int df, dr;
  };
  constexpr Ray diagonals[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  constexpr Ray orthogonals[4] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}};
  constexpr Ray knightJumps[8] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                  {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};

  lists[side].push_back({PieceValue[pos.board[from].kind], from});
  for (const Ray& ray : diagonals) {
    int steps = 0;
    const int sq = firstOnRay(to, ray.df, ray.dr, steps);
    if (sq < 0) continue;
    const BoardSquare b = board[sq];
    const bool pawnAttacks = b.kind == PAWN && b.side == (ray.dr > 0 ? BLACK : WHITE);
    if (b.kind == BISHOP || b.kind == QUEEN || (steps == 1 && (b.kind == KING || pawnAttacks)))
      append(sq);
  }
  for (const Ray& jump : knightJumps) {
    const int f = FileOf(to) + jump.df, r = RankOf(to) + jump.dr;
    if (f >= 0 && f < 8 && r >= 0 && r < 8 && board[r * 8 + f].kind == KNIGHT) append(r * 8 + f);
  }
  for (const Ray& ray : orthogonals) {
    int steps = 0;
    const int sq = firstOnRay(to, ray.df, ray.dr, steps);
    if (sq < 0) continue;
    const int kind = board[sq].kind;
    if (kind == ROOK || kind == QUEEN || (steps == 1 && kind == KING)) append(sq);
  }

  const int o = side ^ 1;
  int gain = PieceValue[pos.board[to].kind];
  if (lists[o].empty()) return gain;
  int result = gain - lists[side][0].value;
  size_t next[2];
  next[side] = 1;
  next[o] = 0;
  for (int c = o; next[c] < lists[c].size(); c ^= 1) {
    std::vector<Attacker>& list = lists[c];
    size_t best = next[c];
    for (size_t i = next[c] + 1; i < list.size(); ++i)
      if (list[i].value < list[best].value) best = i;
    std::swap(list[best], list[next[c]]);
    const Attacker used = list[next[c]];
    if (c == side) {
      gain += lists[o][next[o] - 1].value;
      if (next[o] == lists[o].size()) result = std::max(result, gain);
    } else {
      gain -= lists[side][next[side] - 1].value;
      result = std::max(result, gain);
    }
    next[c] += 1;
    if (board[used.square].kind == KNIGHT) continue;
    // The slider behind the used man, on the line from `to` through it.
    const int df = (FileOf(used.square) > FileOf(to)) - (FileOf(used.square) < FileOf(to));
    const int dr = (RankOf(used.square) > RankOf(to)) - (RankOf(used.square) < RankOf(to));
    int steps = 0;
    const int sq = firstOnRay(used.square, df, dr, steps);
    if (sq < 0) continue;
    const int slider = df != 0 && dr != 0 ? BISHOP : ROOK;
    if (board[sq].kind == slider || board[sq].kind == QUEEN) append(sq);
  }
  return result;
}

// Starts crowded with batteries, pinned men and extra queens, so that the
// games reach exchanges with long lists and ties between equal men.
constexpr const char* ExchangeGameStarts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - -",
    "1q1r1rk1/1b1qbppp/pn1ppn2/1p6/3NP3/1BN1QP2/PPPQ2PP/2KR3R w - -",
    "r2qr1k1/1b2bppp/pn1ppn2/1p3Q2/1P1NP3/PBN1B3/2P1QPPP/R4RK1 b - -",
};

// Every capture and promotion of a few thousand positions from random games
// of a fixed seed, a third of the moves captures.
std::vector<Position> ExchangePositions() {
  std::mt19937 random(2718);
  std::vector<Position> positions;
  for (int game = 0; positions.size() < 12000; ++game) {
    Position pos = FromFen(ExchangeGameStarts[game % std::size(ExchangeGameStarts)]);
    for (int ply = 0; ply < 60; ++ply) {
      MoveList legal;
      if (LegalMoves(pos, legal) == 0) break;
      positions.push_back(pos);
      Move chosen = legal.entries[random() % legal.count].move;
      if (random() % 3 == 0) {
        const int start = static_cast<int>(random() % legal.count);
        for (int i = 0; i < legal.count; ++i) {
          const Move m = legal.entries[(start + i) % legal.count].move;
          if (MoveFlags(m) & (MOVE_CAPTURE | MOVE_PROMOTION)) {
            chosen = m;
            break;
          }
        }
      }
      MakeMove(pos, chosen);
    }
  }
  return positions;
}

TEST_F(ExchangeAndCaptures, StaticExchangeMatchesThePlainOneOnGamePositions) {
  int compared = 0;
  for (const Position& pos : ExchangePositions()) {
    MoveList list;
    GenerateMoves(pos, list);
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      if (!(MoveFlags(m) & (MOVE_CAPTURE | MOVE_PROMOTION))) continue;
      const int from = MoveFrom(m), to = MoveTo(m), side = pos.sideToMove;
      const int expected = ReferenceExchange(to, pos, side, from);
      ASSERT_EQ(StaticExchange(to, pos, side, from), expected)
          << PositionToFen(pos) << " " << MoveToUci(m);
      ASSERT_EQ(StaticExchangeNonNegative(to, pos, side, from), expected >= 0)
          << PositionToFen(pos) << " " << MoveToUci(m);
      ++compared;
    }
  }
  EXPECT_GT(compared, 20000); // the games really reached exchanges
}

struct Entry {
  const char* uci;
  int flags;
  int score;
};

void ExpectCaptures(const char* fen, int threshold, const std::vector<Entry>& expected) {
  const Position pos = FromFen(fen);
  MoveList list;
  GenerateCaptures(pos, list, threshold);
  ASSERT_EQ(list.count, static_cast<int>(expected.size())) << fen;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    EXPECT_EQ(MoveToUci(m), expected[i].uci) << fen;
    EXPECT_EQ(MoveFlags(m), expected[i].flags) << fen << " " << expected[i].uci;
    EXPECT_EQ(list.entries[i].score, expected[i].score) << fen << " " << expected[i].uci;
  }
}

TEST_F(ExchangeAndCaptures, CapturesEnterTheListOnlyAboveTheThreshold) {
  ExpectCaptures("4k3/8/2p5/3n4/8/4N3/8/4K3 w - -", 0, {}); // an even exchange
  ExpectCaptures("4k3/8/8/3n4/4P3/8/8/4K3 w - -", 0, {{"e4d5", 0x11, 330}});
  ExpectCaptures("4k3/8/8/3n4/4P3/8/8/4K3 w - -", 330, {});
  ExpectCaptures("4k3/8/8/3pP3/8/8/8/4K3 w - d6", 0, {}); // no en passant
  // Promotions: a capture scores its exchange plus 1000, a step likewise, or
  // 900 when the empty square's value is below the threshold.
  ExpectCaptures("3r3k/4P3/8/8/8/8/8/4K3 w - -", 0, {{"e7d8q", 0x31, 1550}, {"e7e8q", 0x30, 900}});
  ExpectCaptures("7k/4P3/8/8/8/8/8/4K3 w - -", 0, {{"e7e8q", 0x30, 1000}});
  ExpectCaptures("7k/4P3/8/8/8/8/8/4K3 w - -", 50, {{"e7e8q", 0x30, 900}});
  ExpectCaptures("4k3/8/8/8/8/8/4p3/K7 b - -", 0, {{"e2e1q", 0x30, 1000}});
  // Kinds in order, the queen's diagonal before its line.
  ExpectCaptures("4k3/8/8/2r1r3/3P4/8/1n6/Q3K3 w - -", 0,
                 {{"d4c5", 0x11, 450}, {"d4e5", 0x11, 450}, {"a1b2", 0x01, 330}});
}

// Every capture and last-rank push in the generator's order, found by walking
// the board: each kind's men in list order; a pawn's captures towards the
// a-file first, then its push; the step tables' order for knights and kings;
// the rays in their order for the sliders, a queen's diagonals first. The
// search takes equal scores in this order.
std::vector<MoveEntry> WalkedCaptures(const Position& pos) {
  std::vector<MoveEntry> out;
  const int s = pos.sideToMove;
  const auto add = [&](int from, int to, int flags) {
    int score = StaticExchange(to, pos, s, from);
    Move m = MakeMoveWord(from, to, flags);
    if ((to > 55 || to < 8) && pos.board[from].kind == PAWN) {
      m = MakeMoveWord(from, to, flags | MOVE_PROMOTION, QUEEN);
      score += 1000;
    }
    out.push_back({m, score});
  };
  const auto enemy = [&](int t) { return pos.board[t].kind != EMPTY && pos.board[t].side != s; };
  const auto jumps = [&](int from, const int8_t* targets) {
    for (int i = 1; i <= targets[0]; ++i)
      if (enemy(targets[i])) add(from, targets[i], MOVE_CAPTURE);
  };
  const auto rays = [&](int from, int first) {
    for (int d = first; d < first + 4; ++d) {
      int t = from;
      for (int k = 0; k < Steps.rayLength[from][d]; ++k) {
        t += RayDelta[d];
        if (pos.board[t].kind == EMPTY) continue;
        if (enemy(t)) add(from, t, MOVE_CAPTURE);
        break;
      }
    }
  };
  const PieceList* lists = pos.pieceLists[s];
  const int forward = s == WHITE ? 8 : -8;
  for (int i = 1; i <= lists[PAWN].count; ++i) {
    const int sq = lists[PAWN].squares[i];
    if (FileOf(sq) > 0 && enemy(sq + forward - 1))
      add(sq, sq + forward - 1, MOVE_PAWN | MOVE_CAPTURE);
    if (FileOf(sq) < 7 && enemy(sq + forward + 1))
      add(sq, sq + forward + 1, MOVE_PAWN | MOVE_CAPTURE);
    const int ahead = sq + forward;
    if ((ahead > 55 || ahead < 8) && pos.board[ahead].kind == EMPTY)
      add(sq, ahead, MOVE_PAWN | MOVE_PROMOTION);
  }
  for (int i = 1; i <= lists[KNIGHT].count; ++i)
    jumps(lists[KNIGHT].squares[i], Steps.knightTargets[lists[KNIGHT].squares[i]]);
  for (int i = 1; i <= lists[BISHOP].count; ++i) rays(lists[BISHOP].squares[i], RAY_UP_RIGHT);
  for (int i = 1; i <= lists[ROOK].count; ++i) rays(lists[ROOK].squares[i], RAY_EAST);
  for (int i = 1; i <= lists[QUEEN].count; ++i) {
    rays(lists[QUEEN].squares[i], RAY_UP_RIGHT);
    rays(lists[QUEEN].squares[i], RAY_EAST);
  }
  jumps(KingSquare(pos, s), Steps.kingTargets[KingSquare(pos, s)]);
  return out;
}

TEST_F(ExchangeAndCaptures, CapturesComeInTheBoardWalksOrderOnGamePositions) {
  constexpr int KeepAll = -100000;
  for (const Position& pos : ExchangePositions()) {
    MoveList list;
    GenerateCaptures(pos, list, KeepAll);
    const std::vector<MoveEntry> walked = WalkedCaptures(pos);
    ASSERT_EQ(list.count, static_cast<int>(walked.size())) << PositionToFen(pos);
    for (int i = 0; i < list.count; ++i) {
      ASSERT_EQ(list.entries[i].move, walked[i].move) << PositionToFen(pos) << " entry " << i;
      ASSERT_EQ(list.entries[i].score, walked[i].score) << PositionToFen(pos) << " entry " << i;
    }
  }
}

TEST_F(ExchangeAndCaptures, ARejectedCaptureStaysJustPastTheList) {
  const Position pos = FromFen("4k3/2p5/3n4/8/8/8/8/3QK3 w - -");
  MoveList list;
  GenerateCaptures(pos, list, 0);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.entries[0].move, MakeMoveWord(Sq("d1"), Sq("d6"), MOVE_CAPTURE));
  EXPECT_EQ(list.entries[0].score, -670);
}

} // namespace
