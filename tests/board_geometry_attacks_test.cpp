// Geometry tables and attack detection on small hand-made boards.
#include <string>

#include "board/attacks.h"
#include "board/geometry.h"
#include "board_fixture.h"

namespace {

using GeometryAttacks = BoardTest;

// The pairs include squares whose index difference looks right but which lie across the board's
// edge. From h3 (23) to b5 (33) is 10, a knight's step, and from h1 (7) to a3 (16) is 9, a
// diagonal step; both must hold 0.
TEST_F(GeometryAttacks, TablesHoldTheirSquarePairs) {
  struct Case {
    const char* table;
    // A pointer to rows of 64, so that one list of cases can address any of the tables by
    // [from][to].
    const int8_t (*values)[64];
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"SameLine", SameLine, "e1", "e1", 1},
      {"SameDiagonal", SameDiagonal, "e1", "e1", 0},
      {"SameRankOrFile", SameRankOrFile, "e1", "e1", 1},
      {"SameDiagonal", SameDiagonal, "h1", "a8", 1},
      {"SameDiagonal", SameDiagonal, "h1", "a3", 0},
      {"SameDiagonal", SameDiagonal, "a5", "h4", 0},
      {"SameLine", SameLine, "c1", "h6", 1},
      {"SameLine", SameLine, "c1", "d3", 0},
      {"SameRankOrFile", SameRankOrFile, "a1", "a8", 1},
      {"SameRankOrFile", SameRankOrFile, "a1", "b2", 0},
      {"KnightMove", KnightMove, "h1", "a3", 0},
      {"KnightMove", KnightMove, "g1", "e2", 1},
      {"KnightMove", KnightMove, "h3", "b5", 0},
      {"KnightMove", KnightMove, "a8", "b6", 1},
      {"Distance", Distance, "a1", "h8", 7},
      {"Distance", Distance, "e4", "f6", 2},
      {"Distance", Distance, "e4", "e4", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.values[Sq(c.a)][Sq(c.b)], c.expected)
        << c.table << "[" << c.a << "][" << c.b << "]";
}

// The tables hold 0 or 1 per pair, Distance apart, so summing all 64 * 64 entries counts the
// moves. A wrong entry that keeps the symmetry would still shift a total.
TEST_F(GeometryAttacks, TablesAreSymmetricAndHaveTheEmptyBoardTotals) {
  int diagonal = 0, knight = 0, rankOrFile = 0;
  for (int a = 0; a < 64; ++a) {
    for (int b = 0; b < 64; ++b) {
      ASSERT_EQ(SameDiagonal[a][b], SameDiagonal[b][a]);
      ASSERT_EQ(KnightMove[a][b], KnightMove[b][a]);
      ASSERT_EQ(Distance[a][b], Distance[b][a]);
      // This also holds for a square paired with itself, which counts as sharing its rank and file
      // but not its diagonal: 1 | 0 = 1.
      ASSERT_EQ(SameLine[a][b], SameRankOrFile[a][b] | SameDiagonal[a][b]);
      diagonal += SameDiagonal[a][b];
      knight += KnightMove[a][b];
      rankOrFile += SameRankOrFile[a][b];
    }
  }
  // Bishop and knight moves summed over an empty board; 15 squares share a
  // rank or file with each square, itself included.
  EXPECT_EQ(diagonal, 560);
  EXPECT_EQ(knight, 336);
  EXPECT_EQ(rankOrFile, 64 * 15);
}

enum Function { ALL, DIAGONAL, ORTHOGONAL, KNIGHTS };

// The four attack functions take the same arguments, so one table of cases can drive them all. ALL
// has no case of its own and reaches Attacks through the default branch.
int Call(Function f, int sq, const Position& pos, int side, int stop) {
  switch (f) {
  case DIAGONAL:
    return AttacksDiagonal(sq, pos, side, stop);
  case ORTHOGONAL:
    return AttacksOrthogonal(sq, pos, side, stop);
  case KNIGHTS:
    return AttacksKnight(sq, pos, side, stop);
  default:
    return Attacks(sq, pos, side, stop);
  }
}

// A ray ends at the first man it meets, whichever side he belongs to, so a second attacker lined
// up behind him adds nothing. This matters to anyone using the count as a number of attackers.
TEST_F(GeometryAttacks, AttackersAreFoundAndCountedOnePerRay) {
  struct Case {
    const char* fen;
    Function function;
    const char* square;
    int side;
    // Nonzero ends the search at the first attacker and gives 1; zero counts on through all of
    // them.
    int stop;
    int expected;
    const char* why;
  };
  // On d2 the count for Black is 4: the pawn on e3 takes downwards, the bishop on a5 sees through
  // b4 and c3, the rook on d8 comes down the open file, and the knight jumps from f3. On d5 the
  // queen on d8 is not counted, because only White's men are asked for.
  const Case cases[] = {
      {"4k3/8/8/8/8/2Q5/1B6/4K3 w - -", ALL, "e5", WHITE, 0, 1,
       "bishop behind the queen is not counted"},
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", DIAGONAL, "e5", WHITE, 1, 1, "white pawn attacks up"},
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", DIAGONAL, "c5", WHITE, 1, 1, "white pawn attacks up"},
      {"4k3/8/8/8/3P4/8/8/4K3 w - -", DIAGONAL, "e3", WHITE, 1, 0, "pawns do not attack backwards"},
      {"4k3/8/8/3p4/8/8/8/4K3 w - -", DIAGONAL, "e4", BLACK, 1, 1, "black pawn attacks down"},
      {"4k3/8/8/3p4/8/8/8/4K3 w - -", DIAGONAL, "e6", BLACK, 1, 0, "black pawn does not attack up"},
      {"8/8/8/8/3K4/5N2/8/7k w - -", ALL, "e5", WHITE, 0, 2, "king next to it and a knight"},
      {"8/8/8/8/3K4/5N2/8/7k w - -", ALL, "e5", WHITE, 1, 1, "stop at the first"},
      {"8/8/8/8/8/2K5/8/7k w - -", ALL, "e5", WHITE, 0, 0, "a king two squares away"},
      {"k7/8/8/4Q3/8/8/8/4K3 w - -", ALL, "e5", WHITE, 0, 0, "the man on the square itself"},
      {"4k3/8/8/R1n1P3/8/8/8/4K3 w - -", ORTHOGONAL, "e5", WHITE, 0, 0,
       "rook blocked by an enemy knight"},
      {"4k3/8/8/8/8/7N/8/4K3 w - -", KNIGHTS, "b5", WHITE, 0, 0, "no wrap from the h-file"},
      {"4k3/8/8/8/8/7B/8/4K3 w - -", DIAGONAL, "a5", WHITE, 0, 0, "no wrap along a diagonal"},
      {"3rk3/8/8/b7/8/4pn2/8/K7 w - -", ALL, "d2", BLACK, 0, 4, "pawn, bishop, rook and knight"},
      {"3qk3/8/1N6/R7/4KN2/8/8/8 w - -", ALL, "d5", WHITE, 0, 4, "two knights, rook and king"},
      {"4k3/8/8/2Q5/3B4/8/8/K7 w - -", DIAGONAL, "f2", WHITE, 0, 1, "one per ray: the bishop only"},
  };
  for (const Case& c : cases) {
    const Position pos = FromFen(c.fen);
    EXPECT_EQ(Call(c.function, Sq(c.square), pos, c.side, c.stop), c.expected)
        << c.fen << ": " << c.why;
  }
}

// InCheck is asked about the side to move in each row. It could not be otherwise for the rows with
// a check, since FromFen refuses a position in which the other side's king is attacked.
TEST_F(GeometryAttacks, InCheckLooksThroughBlockersOfEitherSide) {
  struct Case {
    const char* fen;
    int side;
    int expected;
  };
  const Case cases[] = {
      {"8/8/8/4k3/8/4P3/8/K3R3 b - -", BLACK, 0}, // own-side pawn of the attacker blocks the rook
      {"8/8/8/4k3/8/8/8/K3R3 b - -", BLACK, 1},
      {"8/8/8/4k3/8/8/2b5/K7 w - -", WHITE, 0}, // c2 is off the king's diagonals
      {"8/8/8/4k3/8/8/1p6/K7 w - -", WHITE, 1}, // black pawn b2 takes on a1
      {"4k3/8/8/8/8/8/8/KN5r w - -", WHITE, 0}, // own knight blocks the rook
      {"4k3/8/8/8/8/8/8/K6r w - -", WHITE, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(InCheck(FromFen(c.fen), c.side), c.expected) << c.fen;
}

} // namespace
