// Full move generation: what is generated, in which order, how it is
// scored, and which moves survive when in check.
#include <string>
#include <vector>

#include "board/notation.h"
#include "board_fixture.h"

namespace {

using MoveGeneration = BoardTest;

// The caller keeps the filled list, while the returned strings stand in list order, so comparing
// them with an expected vector checks the order of generation as well as the set of moves.
std::vector<std::string> Generated(const Position& pos, MoveList& list) {
  GenerateMoves(pos, list);
  std::vector<std::string> moves;
  for (int i = 0; i < list.count; ++i) moves.push_back(MoveToUci(list.entries[i].move));
  return moves;
}

// The whole move word is compared, flags and promotion kind included, so an entry with the same
// squares but other flags does not match. The result points into the list, or is null when the
// move is absent.
const MoveEntry* Find(const MoveList& list, Move move) {
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].move == move) return &list.entries[i];
  return nullptr;
}

// The 22 are the 20 legal moves (8 single pushes, 8 double pushes, 4 knight moves) plus both
// castlings, which are generated from the rights alone although f1, g1 and b1 to d1 are occupied.
TEST_F(MoveGeneration, InitialPositionHasTwentyTwoEntriesCastlingIncluded) {
  MoveList list;
  GenerateMoves(FromFen(StartFen), list);
  ASSERT_EQ(list.count, 22);
  // Indexed by the exact flag combination, so a double push is not also counted under MOVE_PAWN
  // alone.
  int byFlags[256] = {};
  for (int i = 0; i < list.count; ++i) {
    ++byFlags[MoveFlags(list.entries[i].move)];
    EXPECT_EQ(list.entries[i].score, 0);
  }
  EXPECT_EQ(byFlags[MOVE_PAWN], 8);
  EXPECT_EQ(byFlags[MOVE_PAWN | MOVE_DOUBLE_PUSH], 8);
  EXPECT_EQ(byFlags[0], 4);
  EXPECT_EQ(byFlags[MOVE_CASTLE], 2);
  // Castling closes the list, king side before queen side.
  EXPECT_EQ(list.entries[20].move, MakeMoveWord(Sq("e1"), Sq("g1"), MOVE_CASTLE));
  EXPECT_EQ(list.entries[21].move, MakeMoveWord(Sq("e1"), Sq("c1"), MOVE_CASTLE));
}

TEST_F(MoveGeneration, OrderFollowsKindsThenRays) {
  MoveList list;
  // Pawns, knight (+10 -6 +6 -10 +17 +15 -15 -17), rook (east, west, south,
  // north), queen (diagonals, then lines), king (+7 +8 +9 -1 +1 ...).
  const std::vector<std::string> expected = {
      "a2a3", "b3b4", "b3a4", "b3c4",                                         //
      "c3e4", "c3e2", "c3a4", "c3d5", "c3b5", "c3d1", "c3b1",                 //
      "h1g1", "h1f1", "h1h2", "h1h3", "h1h4", "h1h5", "h1h6", "h1h7", "h1h8", //
      "a1b2", "a1b1", "a1c1", "a1d1",                                         //
      "e1d2", "e1e2", "e1f2", "e1d1", "e1f1",
  };
  // The gaps in the expected list come from occupied squares: c3a2 (-10) is missing because of the
  // own pawn, a2a4 because a black pawn stands there, and the rook stops at f1 before its king.
  EXPECT_EQ(Generated(FromFen("4k3/8/8/8/p1p5/1PN5/P7/Q3K2R w - -"), list), expected);
}

TEST_F(MoveGeneration, PromotionsBecomeFourScoredEntriesEach) {
  MoveList list;
  const Position pos = FromFen("3r3k/4P3/8/8/8/8/8/4K3 w - -");
  // The hash move is given as a plain pawn move without the promotion flag, so it matches the push
  // before that is split into four entries.
  GenerateMoves(pos, list, ordering, MakeMoveWord(Sq("e7"), Sq("e8"), MOVE_PAWN));
  ASSERT_GE(list.count, 8);
  const int kinds[4] = {QUEEN, ROOK, BISHOP, KNIGHT};
  // The push to e8 and the capture on d8 share these scores: the rook taken adds nothing.
  const int scores[4] = {20000000, 10000050, 10000040, 10000030};
  for (int i = 0; i < 8; ++i) {
    const Move m = list.entries[i].move;
    const int flags =
        i < 4 ? (MOVE_PAWN | MOVE_PROMOTION) : (MOVE_PAWN | MOVE_PROMOTION | MOVE_CAPTURE);
    EXPECT_EQ(m, MakeMoveWord(Sq("e7"), Sq(i < 4 ? "e8" : "d8"), flags, kinds[i % 4])) << i;
    EXPECT_EQ(list.entries[i].score, scores[i % 4]) << i; // the hash-move bonus is replaced too
  }
}

TEST_F(MoveGeneration, CaptureKillerHistoryAndHashScores) {
  struct Case {
    const char* fen;
    const char* uci;
    int score;
    const char* why;
  };
  // Captures that pass the exchange score 10000000 plus the gain less a deduction for the
  // capturing man: 41 for a knight, 125 for a queen (330 - 125 = 205), 12 for a pawn.
  const Case cases[] = {
      {"4k3/8/8/3q4/8/4N3/8/4K3 w - -", "e3d5", 10000959, "knight takes queen: 1000 - 41"},
      {"4k3/8/8/3n4/8/4N3/8/4K3 w - -", "e3d5", 10000289, "equal values need no exchange"},
      {"4k3/8/3n4/8/8/8/8/3QK3 w - -", "d1d6", 10000205, "undefended: exchange 330"},
      {"4k3/2p5/3n4/8/8/8/8/3QK3 w - -", "d1d6", 77, "defended: a losing capture takes history"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 9999988, "en passant: 0 - 12"},
      {"4k3/4p3/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 77, "en passant into a pawn's guard"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1d2", 6000000, "first killer"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1d3", 4000000, "second killer"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1d4", 2000000, "third killer"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1a4", 50000077, "hash move on top of history"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1h5", 77, "history"},
      {"4k3/8/8/3q4/8/4N3/8/4K3 w - -", "e3c4", 77, "quiet knight move"},
  };
  for (const Case& c : cases) {
    // GoogleTest runs SetUp once per test, not once per case of this loop, so it is called by
    // hand.
    SetUp();
    const Position pos = FromFen(c.fen);
    const Move move = PseudoMove(pos, c.uci);
    ASSERT_NE(move, 0u) << c.fen << " " << c.uci;
    // The move under test itself gets 77, so the expected score tells whether history was used:
    // 50000077 is the hash bonus added to it, while 6000000 for d1d2 shows a killer score
    // replacing it.
    ordering.historyTable[MoveFrom(move)][MoveTo(move)] = 77;
    ordering.killerSlots[WHITE][0] = PseudoMove(pos, "d1d2");
    ordering.killerSlots[WHITE][1] = PseudoMove(pos, "d1d3");
    ordering.killerSlots[WHITE][2] = PseudoMove(pos, "d1d4");
    ordering.killerSlots[BLACK][0] =
        PseudoMove(pos, "d1h5"); // the other side's killers do not count
    MoveList list;
    GenerateMoves(pos, list, ordering, PseudoMove(pos, "d1a4"));
    const MoveEntry* entry = Find(list, move);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->score, c.score) << c.fen << " " << c.uci << ": " << c.why;
  }
}

TEST_F(MoveGeneration, InCheckOnlyEvasionsAreKept) {
  struct Case {
    const char* fen;
    std::vector<std::string> pieceMoves; // the entries not made by the king
    const char* why;
  };
  // En passant lands on d6 while the checking pawn stands on d5, so a filter that looks only at
  // target squares would lose it. In the last row d2e3 would also block the e-file, but it opens
  // the diagonal from a5 to e1.
  const Case cases[] = {
      {"4k3/8/8/8/8/R2n4/8/4KB2 w - -", {"f1d3", "a3d3"}, "a checking knight can only be taken"},
      {"7k/8/8/8/8/8/2B5/r3K3 w - -", {"c2d1", "c2b1"}, "a rook on the rank can be blocked"},
      {"7k/8/8/8/8/1N6/8/r3K3 w - -", {"b3c1", "b3a1"}, "a knight blocks or takes"},
      {"4k3/8/8/3pP3/4K3/8/8/8 w - d6", {"e5d6"}, "en passant removes the checking pawn"},
      {"4k3/8/8/4r3/1b6/8/8/R3K2R w KQ -", {}, "double check: king moves only"},
      {"4r2k/8/8/b7/8/8/3B2N1/4K3 w - -", {"g2e3"}, "a pinned man may not block, another may"},
  };
  for (const Case& c : cases) {
    MoveList list;
    const Position pos = FromFen(c.fen);
    // A flag and not a number of checkers: the double check expects 1 too.
    EXPECT_EQ(pos.inCheck, 1) << c.fen;
    GenerateMoves(pos, list);
    std::vector<std::string> pieceMoves;
    for (int i = 0; i < list.count; ++i) {
      const Move m = list.entries[i].move;
      if (pos.board[MoveFrom(m)].kind != KING) pieceMoves.push_back(MoveToUci(m));
    }
    EXPECT_EQ(pieceMoves, c.pieceMoves) << c.fen << ": " << c.why;
    MoveList legal;
    LegalMoves(pos, legal);
    // Every kept king step is safe: only castling is left for MakeMove to refuse.
    int castles = 0;
    for (int i = 0; i < list.count; ++i)
      castles += (MoveFlags(list.entries[i].move) & MOVE_CASTLE) != 0;
    // Castling out of check is illegal, so exactly the castling entries must be missing from the
    // legal list; any other difference means that a kept evasion leaves the king attacked.
    EXPECT_EQ(legal.count, list.count - castles) << c.fen;
  }
}

// The FEN reader and the import refuse a side by these per-man bounds, so
// each man must stay within its kind's; a lone slider or knight in the
// centre meets it.
TEST_F(MoveGeneration, EveryManStaysWithinItsKindsBound) {
  struct Case {
    const char* fen;
    const char* square;
    int entries;
  };
  // The queen's 27 is the rook's 14 plus the bishop's 13. The pawn on d7 has one push and two
  // captures, each promoting four ways: 3 * 4 = 12. The king on e1 has five steps and two
  // castlings.
  const Case cases[] = {
      {"8/7k/8/8/3Q4/8/7K/8 w - -", "d4", 27},     {"8/7k/8/8/3R4/8/7K/8 w - -", "d4", 14},
      {"8/7k/8/8/3B4/8/7K/8 w - -", "d4", 13},     {"8/7k/8/8/3N4/8/7K/8 w - -", "d4", 8},
      {"2n1n3/3P4/8/8/8/8/7K/k7 w - -", "d7", 12}, {"3k4/8/8/8/8/8/8/R3K2R w KQ -", "e1", 7},
  };
  for (const Case& c : cases) {
    const Position pos = FromFen(c.fen);
    MoveList list;
    GenerateMoves(pos, list);
    int entries = 0;
    for (int i = 0; i < list.count; ++i) entries += MoveFrom(list.entries[i].move) == Sq(c.square);
    EXPECT_EQ(entries, c.entries) << c.fen;
    // An upper bound, not an equality: the king shows 7 entries here, but has 8 steps in the
    // centre.
    EXPECT_LE(entries, MaxMovesOfKind[pos.board[Sq(c.square)].kind]) << c.fen;
  }
}

} // namespace
