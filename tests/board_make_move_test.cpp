// MakeMove on small positions: castling, rights, en passant, pins,
// promotions, the half-move clock, the check flag of the new side and the
// pawn key predicted for a prefetch.
#include <string>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/invariants.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board_fixture.h"

namespace {

using MakeMoveTest = BoardTest;

// What MakeMove returned, and whether the record is still byte for byte the one it was given. Both
// are needed because a refusal does not promise an untouched position.
struct Outcome {
  int result;
  bool unchanged;
};

// Looks the move up in the generated list, legal or not, and not through ParseUciMove, which would
// give 0 for the illegal moves that MakeMove is meant to refuse here.
Outcome Make(const std::string& fen, const std::string& uci, Position* after = nullptr) {
  const Position before = FromFen(fen);
  const Move move = PseudoMove(before, uci);
  EXPECT_NE(move, 0u) << fen << " " << uci << " is not generated";
  Position pos = before;
  const int result = MakeMove(pos, move);
  // The invariants are checked only for a move that was made; a refused one may leave the position
  // half changed.
  if (result) {
    EXPECT_EQ(CheckInvariants(pos), "") << fen << " " << uci;
  }
  if (after) *after = pos;
  return {result, SamePosition(pos, before)};
}

// A refusal can come at two moments. Being in check, a blocked path or an attacked square next to
// the king is found before anything moves. An attack on the king's target square is found after
// the men have moved, and the record then stays changed, so a caller must throw it away or work on
// a copy.
TEST_F(MakeMoveTest, CastlingIsRefusedWhereTheRulesForbidIt) {
  struct Case {
    const char* fen;
    const char* uci;
    int result;
    bool unchanged; // for a refusal: before anything was moved
    const char* why;
  };
  // Which squares count depends on the wing. King-side the king crosses f1 and lands on g1;
  // queen-side he crosses d1 and lands on c1. The rook alone passes b1, so that square must be
  // empty but may be attacked.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ -", "e1g1", 0, true, "in check"},
      {"4k3/8/8/8/8/8/4r3/R3K2R w KQ -", "e1c1", 0, true, "in check"},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1g1", 0, true, "f1 attacked"},
      {"4k3/8/8/8/8/8/5r2/R3K2R w KQ -", "e1c1", 1, false, "f1 does not matter queen-side"},
      {"4k3/8/8/8/8/8/6r1/R3K2R w KQ -", "e1g1", 0, false, "g1 attacked: refused after moving"},
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ -", "e1c1", 0, true, "d1 attacked"},
      {"4k3/8/8/8/8/8/2r5/R3K2R w KQ -", "e1c1", 0, false, "c1 attacked: refused after moving"},
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ -", "e1c1", 1, false, "b1 may be attacked"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e1g1", 0, true,
       "f1 and g1 occupied"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R3KBNR w KQkq -", "e1c1", 1, false, "queen-side free"},
      {"r3k2r/8/8/8/8/8/8/1N2K3 b kq -", "e8g8", 1, false, "black king-side"},
      {"rn2k2r/8/8/8/8/8/8/4K3 b kq -", "e8c8", 0, true, "b8 occupied"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = Make(c.fen, c.uci);
    EXPECT_EQ(outcome.result, c.result) << c.fen << " " << c.uci << ": " << c.why;
    // After a successful move the record has of course changed, so the flag is compared only for
    // refusals.
    if (c.result == 0) {
      EXPECT_EQ(outcome.unchanged, c.unchanged) << c.fen << " " << c.uci << ": " << c.why;
    }
  }
}

// Castling moves two men with one move word, so the board, the rook's piece list, the rights and
// the check flag all have to follow the rook as well as the king.
TEST_F(MakeMoveTest, CastlingMovesTheRookAndMayCheckWithIt) {
  Position pos;
  ASSERT_EQ(Make("5k2/8/8/8/8/8/8/4K2R w K - 3 1", "e1g1", &pos).result, 1);
  EXPECT_EQ(pos.board[Sq("g1")].kind, KING);
  EXPECT_EQ(pos.board[Sq("f1")].kind, ROOK);
  EXPECT_EQ(pos.board[Sq("h1")].kind, EMPTY);
  EXPECT_EQ(pos.board[Sq("e1")].side, NO_SIDE);
  // Piece lists start at index 1, so this is White's only rook.
  EXPECT_EQ(pos.pieceLists[WHITE][ROOK].squares[1], Sq("f1"));
  EXPECT_EQ(pos.hasCastled[WHITE], 1);
  EXPECT_EQ(pos.hasCastled[BLACK], 0);
  EXPECT_EQ(pos.castling, 0);
  EXPECT_EQ(pos.inCheck, 1); // the f1 rook on Black's king
  // Castling is neither a capture nor a pawn move, so the clock runs on from 3 to 4.
  EXPECT_EQ(pos.halfmoveClock, 4);

  ASSERT_EQ(Make("r3k3/8/8/8/8/8/8/4K3 b q -", "e8c8", &pos).result, 1);
  EXPECT_EQ(pos.board[Sq("d8")].kind, ROOK);
  EXPECT_EQ(pos.board[Sq("c8")].kind, KING);
  EXPECT_EQ(pos.hasCastled[BLACK], 1);
  EXPECT_EQ(pos.inCheck, 0);
}

// Rights depend on the squares a move touches, both its origin and its target. Looking only at the
// man that moves would leave Black a right to castle with a captured rook.
TEST_F(MakeMoveTest, MovesFromOrToCornersAndKingSquaresRemoveRights) {
  struct Case {
    const char* uci;
    int castling;
  };
  // From 15, h1h8 takes away CASTLE_WK because the rook leaves h1 and CASTLE_BK because h8 is hit,
  // which leaves the two queen-side bits. A king move removes both of its side's rights at once.
  const Case cases[] = {
      {"h1h8", CASTLE_WQ | CASTLE_BQ}, // the black rook captured on h8 takes Black's king-side too
      {"a1a2", CASTLE_WK | CASTLE_BK | CASTLE_BQ},
      {"e1e2", CASTLE_BK | CASTLE_BQ},
      {"e1f1", CASTLE_BK | CASTLE_BQ},
      {"b1c2", 15},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(Make("r3k2r/8/8/8/8/8/8/RB2K2R w KQkq -", c.uci, &pos).result, 1) << c.uci;
    EXPECT_EQ(pos.castling, c.castling) << c.uci;
  }
}

// The square is part of the hash key, so setting it when no enemy pawn stands beside the target
// would give different keys to positions that are otherwise the same.
TEST_F(MakeMoveTest, DoubleStepSetsTheEnPassantSquareOnlyBesideAnEnemyPawn) {
  struct Case {
    const char* fen;
    const char* uci;
    int epSquare;
  };
  // The pair h4 and a5 has neighbouring indices, 31 and 32, but lies on opposite edges, so a test
  // by index alone would wrongly find a pawn beside h4.
  const Case cases[] = {
      {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", Sq("e3")},
      {"4k3/8/8/8/5p2/8/4P3/4K3 w - -", "e2e4", Sq("e3")},
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4", 0},
      {"4k3/8/8/8/3P4/8/4P3/4K3 w - -", "e2e4", 0}, // an own pawn beside
      {"4k3/8/8/p7/8/8/7P/4K3 w - -", "h2h4", 0},   // a5 is not beside h4
      {"4k3/3p4/8/4P3/8/8/8/4K3 b - -", "d7d5", Sq("d6")},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(Make(c.fen, c.uci, &pos).result, 1) << c.fen;
    EXPECT_EQ(pos.epSquare, c.epSquare) << c.fen;
    // ComputeHashKey rebuilds fields of the record it is given, so it gets a copy and pos keeps
    // what MakeMove wrote.
    Position copy = pos;
    EXPECT_EQ(ComputeHashKey(copy), pos.key) << c.fen;
  }
}

// The generator lists these moves without regard to the king's safety, and MakeMove is where the
// illegal ones are refused. A pinned man may still move along the line of the pin or take the
// pinning man.
TEST_F(MakeMoveTest, LegalityOfPinnedMenAndEnPassant) {
  struct Case {
    const char* fen;
    const char* uci;
    int result;
  };
  // En passant needs its own care because it clears two squares of one rank. With the king on a5
  // and a rook on h5, e5d6 removes the pawns on e5 and d5 together and opens the rank. After e5e6
  // the pawn on d5 still blocks it.
  const Case cases[] = {
      {"4r1k1/8/8/8/8/8/4B3/4K3 w - -", "e2d3", 0}, // pinned bishop leaves the file
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - -", "e2e5", 1}, // pinned rook along the pin
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - -", "e2e8", 1}, // and takes the pinner
      {"4r1k1/8/8/8/8/8/4R3/4K3 w - -", "e2d2", 0},
      {"6k1/8/8/8/7b/8/5B2/4K3 w - -", "f2g3", 1}, // along a diagonal pin
      {"6k1/8/8/8/7b/8/5B2/4K3 w - -", "f2e3", 0},
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", 0}, // both pawns leave the king's rank
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5e6", 1},
      {"8/8/8/8/k2Pp2R/8/8/7K b - d3 0 1", "e4d3", 0},
      {"4k3/8/8/8/8/8/2q5/4K3 w - -", "e1d1", 0}, // king steps onto an attacked square
      {"4k3/8/8/8/8/8/2q5/4K3 w - -", "e1f1", 1},
      {"4k3/8/8/8/8/8/r7/4K3 w - -", "e1e2", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Make(c.fen, c.uci).result, c.result) << c.fen << " " << c.uci;
}

// The flag must be right for checks by the man that moved, by a man behind him, by a promoted man
// and by one uncovered when a pawn is taken en passant. A missed case would let the next side
// ignore a check.
TEST_F(MakeMoveTest, NewSideToMoveGetsItsCheckFlag) {
  struct Case {
    const char* fen;
    const char* uci;
    int inCheck;
    const char* why;
  };
  // In the en-passant row the captured pawn on d5 was the last man between the bishop on a2 and
  // the king on g8. In the h5h6 row, h6 (47) and a8 (56) differ by 9, like a pawn's capture, yet
  // lie across the edge.
  const Case cases[] = {
      {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4d6", 1, "knight"},
      {"4k3/8/8/8/4N3/8/8/4K3 w - -", "e4c5", 0, "knight elsewhere"},
      {"4k3/8/3P4/8/8/8/8/4K3 w - -", "d6d7", 1, "pawn"},
      {"4k3/8/8/8/8/5p2/8/4K3 b - -", "f3f2", 1, "black pawn"},
      {"k7/8/8/7P/8/8/8/4K3 w - -", "h5h6", 0, "no pawn check across the edge"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1a4", 1, "queen diagonal"},
      {"4k3/8/8/8/8/8/8/3QK3 w - -", "d1d7", 1, "queen file to rank"},
      {"4k3/8/8/8/4N3/8/8/4R1K1 w - -", "e4c5", 1, "discovered by a knight"},
      {"4k3/8/8/8/8/8/4K3/4R3 w - -", "e2d3", 1, "discovered by the king"},
      {"6k1/8/8/3pP3/8/8/B7/4K3 w - d6 0 1", "e5d6", 1, "diagonal opened by en passant"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", 1, "promoted queen"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8r", 1, "promoted rook"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", 0, "promoted knight"},
      {"8/4P3/3k4/8/8/8/8/4K3 w - -", "e7e8n", 1, "promoted knight"},
  };
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(Make(c.fen, c.uci, &pos).result, 1) << c.fen << " " << c.uci;
    EXPECT_EQ(pos.inCheck, c.inCheck) << c.fen << " " << c.uci << ": " << c.why;
    // The flag must also agree with a separate look at the board, so a wrong expectation in the
    // table cannot hide an error.
    EXPECT_EQ(pos.inCheck, InCheck(pos, pos.sideToMove)) << c.fen << " " << c.uci;
  }
}

// A capturing promotion touches most of the record at once: the pawn leaves its list, the rook
// leaves Black's, and a knight enters White's.
TEST_F(MakeMoveTest, PromotionToACheckingKnightUpdatesMaterialAndCounts) {
  Position pos;
  ASSERT_EQ(Make("3r4/4Pk2/8/8/8/8/8/4K3 w - - 7 1", "e7d8n", &pos).result, 1);
  EXPECT_EQ(pos.board[Sq("d8")].kind, KNIGHT);
  EXPECT_EQ(pos.board[Sq("d8")].side, WHITE);
  EXPECT_EQ(pos.inCheck, 1);
  // Before, from White's view: 100 - 550. After, from Black's: -(330).
  EXPECT_EQ(pos.material, -330);
  // Pawns are not part of pieceCount: White has the king and the new knight, Black the king alone.
  EXPECT_EQ(pos.pieceCount[WHITE], 2);
  EXPECT_EQ(pos.pieceCount[BLACK], 1);
  EXPECT_EQ(pos.pieceLists[WHITE][PAWN].count, 0);
  EXPECT_EQ(pos.pieceLists[WHITE][KNIGHT].count, 1);
  EXPECT_EQ(pos.halfmoveClock, 0);
  EXPECT_EQ(pos.lastMove,
            MakeMoveWord(Sq("e7"), Sq("d8"), MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION, KNIGHT));
}

TEST_F(MakeMoveTest, PromotionToATenthManOfOneKindIsRefused) {
  // Nine knights: the pawn may become any man but a tenth knight, which
  // its piece list cannot hold.
  const char* nineKnights = "4k3/P7/8/8/8/NNNN4/NNNNN3/4K3 w - -";
  for (const char* uci : {"a7a8q", "a7a8r", "a7a8b"}) EXPECT_EQ(Make(nineKnights, uci).result, 1);
  // The move is generated all the same, so the refusal has to come from MakeMove; ParseUciMove
  // then turns it down as well.
  EXPECT_EQ(Make(nineKnights, "a7a8n").result, 0);
  EXPECT_EQ(ParseUciMove(FromFen(nineKnights), "a7a8n"), 0u);
}

// The clock starts at 5. A quiet knight or king move makes it 6, while a pawn move or a capture,
// here of the pawn on e2 by king or knight, sets it to 0.
TEST_F(MakeMoveTest, HalfMoveClockCountsOnlyQuietPieceMoves) {
  struct Case {
    const char* uci;
    int clock;
  };
  const Case cases[] = {{"g1f3", 6}, {"e1f2", 6}, {"e1e2", 0},
                        {"b2b3", 0}, {"b2b4", 0}, {"g1e2", 0}};
  for (const Case& c : cases) {
    Position pos;
    ASSERT_EQ(Make("4k3/8/8/8/8/8/1P2p3/4K1N1 w - - 5 9", c.uci, &pos).result, 1) << c.uci;
    EXPECT_EQ(pos.halfmoveClock, c.clock) << c.uci;
  }
}

// The pawn key the search fetches ahead with is the one make-move leaves, for
// pawn steps, captures of and by pawns, promotions and en passant alike.
TEST_F(MakeMoveTest, PawnKeyAfterMoveIsTheSuccessorsPawnKey) {
  // In the first position White can promote on b8, take the knight with b2c3 and take en passant
  // with e5d6. In the second Black can promote on g1, or on h1 by taking the rook, and take en
  // passant with e4d3.
  const char* fens[] = {
      "4k3/1P3p2/8/3pP3/8/2n5/1P6/4K3 w - d6 0 1",
      "4k3/8/8/8/3Pp3/8/6p1/4K2R b K d3 0 1",
  };
  for (const char* fen : fens) {
    const Position pos = FromFen(fen);
    MoveList list;
    GenerateMoves(pos, list);
    for (int i = 0; i < list.count; ++i) {
      // Each move gets a fresh copy, since MakeMove changes its argument even for some moves it
      // refuses.
      Position child = pos;
      if (!MakeMove(child, list.entries[i].move)) continue;
      // The prediction reads the position before the move, while child holds the key that making
      // the move really left.
      EXPECT_EQ(PawnKeyAfterMove(pos, list.entries[i].move), child.pawnKey)
          << fen << " move " << list.entries[i].move;
    }
  }
}

} // namespace
