// Static exchange evaluation and the quiescence search's capture list.
#include "board/captures.h"
#include "board_fixture.h"
#include "search/static_exchange.h"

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

struct Entry {
  const char* uci;
  int flags;
  int score;
};

void ExpectCaptures(const char* fen, int threshold, const std::vector<Entry>& expected) {
  const Position pos = FromFen(fen);
  CaptureThreshold = threshold;
  MoveList list;
  GenerateCaptures(pos, list);
  ASSERT_EQ(list.count, static_cast<int>(expected.size())) << fen;
  for (int i = 0; i < list.count; ++i) {
    const Move m = list.entries[i].move;
    EXPECT_EQ(MoveToUci(m), expected[i].uci) << fen;
    EXPECT_EQ(MoveFlags(m), expected[i].flags) << fen << " " << expected[i].uci;
    EXPECT_EQ(list.entries[i].score, expected[i].score) << fen << " " << expected[i].uci;
  }
  CaptureThreshold = 0;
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

TEST_F(ExchangeAndCaptures, ARejectedCaptureStaysJustPastTheList) {
  const Position pos = FromFen("4k3/2p5/3n4/8/8/8/8/3QK3 w - -");
  CaptureThreshold = 0;
  MoveList list;
  GenerateCaptures(pos, list);
  EXPECT_EQ(list.count, 0);
  EXPECT_EQ(list.entries[0].move, MakeMoveWord(Sq("d1"), Sq("d6"), MOVE_CAPTURE));
  EXPECT_EQ(list.entries[0].score, -670);
}

} // namespace
