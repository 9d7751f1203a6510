// FEN reading and writing, and the UCI and SAN notation of moves.
#include <string>

#include "board/notation.h"
#include "board_fixture.h"

namespace {

using FenAndNotation = BoardTest;

// Each row pairs a FEN with a fragment of the refusal ParseFen must return. The test looks for a
// fragment, not the whole text, so the wording around it may change as long as the named problem
// stays. An empty fragment marks a FEN that must be accepted.
TEST_F(FenAndNotation, RefusedFensNameTheirProblem) {
  struct Case {
    const char* fen;
    const char* message; // a part of the one-line refusal
  };
  // Ranks are named as on the board while the text runs from rank 8 down, so in
  // "rnbqkbnr/pppppppp/8/8/7/8/..." the fifth group is rank 4, and its 7 squares are refused under
  // that name. The limits sit one man past what is allowed: 8 + 2 knights exceed 9, and 8 + 1
  // pawns exceed 8. An en-passant square must also suit the side to move: e6 for White, e3 for
  // Black.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", "4 or 6 fields"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", "4 or 6 fields"},
      {"", "4 or 6 fields"},
      {"rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "7 ranks"},
      {"rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "9 ranks"},
      {"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank 7 has 9 squares"},
      {"rnbqkbnr/pppppppp/8/8/7/8/PPPPPPPP/RNBQKBNR w KQkq -", "rank 4 has 7 squares"},
      {"rnbqkbnr/pppppppp/8/8/44/8/PPPPPPPP/RNBQKBNR w KQkq -", ""}, // 4 + 4 is a full rank
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq -", "unknown piece letter 'X'"},
      {"rnbqkbnr/pppppppp/8/8/0/8/PPPPPPPP/RNBQKBNR w KQkq -", "unknown piece letter '0'"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -", "unknown side to move 'x'"},
      {"rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", "Black has no king"},
      {"4k3/8/8/8/8/8/8/4Q3 w - -", "White has no king"},
      {"k6k/8/8/8/8/8/8/4K3 w - -", "Black has more than one king"},
      {"P3k3/8/8/8/8/8/8/4K3 w - -", "pawn on a8"},
      {"4k3/8/8/8/8/8/8/p3K3 w - -", "pawn on a1"},
      {"4k3/8/8/8/8/8/NNNNNNNN/NN2K3 w - -", "more than 9 men 'N'"},
      {"4k3/8/8/8/8/8/nnnnnnnn/nn2K3 b - -", "more than 9 men 'n'"},
      {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", "White has more than 8 pawns"},
      {"4k3/pppppppp/7p/8/8/8/8/4K3 w - -", "Black has more than 8 pawns"},
      // 218 legal moves, but men whose moves could overflow a move list.
      {"R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "more men than a move list"},
      {"4k3/4R3/8/8/8/8/8/4K3 w - -", "the side not to move is in check"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx -", "malformed castling field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK -", "malformed castling field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - e9", "malformed en-passant field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - e3", "malformed en-passant field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b - e6", "malformed en-passant field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - e", "malformed en-passant field"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1", "malformed half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1", "malformed half-move clock"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0", "malformed move number"},
  };
  for (const Case& c : cases) {
    // The record starts as a real position, not a blank one, so that a parser writing fields
    // before it finds the error is caught by the comparison below.
    Position pos = FromFen(StartFen);
    const Position before = pos;
    const std::string error = ParseFen(c.fen, pos);
    // This case has to leave the loop early: find("") succeeds at index 0 of any string, so the
    // check below would pass even if the FEN were refused.
    if (*c.message == '\0') {
      EXPECT_EQ(error, "") << c.fen;
      continue;
    }
    EXPECT_NE(error.find(c.message), std::string::npos) << c.fen << " gave '" << error << "'";
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_TRUE(SamePosition(pos, before)) << c.fen << ": a refusal leaves the position alone";
  }
}

// ParseFen accepts all of these FENs but corrects them. A castling right goes when its king or
// rook is not at home. An en-passant square is kept if an enemy pawn can take there, dropped
// silently if none stands beside the pawn, and dropped with a note if no pawn can have just made
// the double step.
TEST_F(FenAndNotation, RightsAndEnPassantAreKeptOnlyWhereThePositionAllowsThem) {
  struct Case {
    const char* fen;
    // A mask of CASTLE_ bits, with 15 for all four rights.
    int castling;
    // 0 stands for no square. It is also the index of a1, which can never be an en-passant square;
    // e3 is 2 * 8 + 4 = 20.
    int epSquare;
    const char* ignored = ""; // an e.p. square no pawn can have just passed: noted
  };
  const Case cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15, 0},
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq -", CASTLE_WK | CASTLE_BQ, 0},   // rooks missing
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq -", CASTLE_BK | CASTLE_BQ, 0}, // king off e1
      {"r3k2r/8/8/8/8/8/8/r3K2R w KQkq -", CASTLE_WK | CASTLE_BK | CASTLE_BQ,
       0}, // a black rook on a1
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", 0, Sq("e3")},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", 0, Sq("e3")},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 0, 0},          // nobody can take
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3", 0, 0, "e3"},    // no pawn passed e3
      {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3", 0, 0, "e3"}, // e3 itself occupied
      {"4k3/8/8/8/3pP3/8/4N3/4K3 b - e3", 0, 0, "e3"}, // e2, where the pawn came from
      {"4k3/8/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0, Sq("e6")},
      {"4k3/8/8/3pp3/8/8/8/4K3 w - e6 0 1", 0, 0},         // only black pawns beside it
      {"4k3/4p3/8/3Pp3/8/8/8/4K3 w - e6 0 1", 0, 0, "e6"}, // e7 occupied
  };
  for (const Case& c : cases) {
    Position pos;
    // The old text shows that ParseFen clears the note when it has nothing to report, so a caller
    // may reuse one string.
    std::string note = "stale";
    ASSERT_EQ(ParseFen(c.fen, pos, &note), "") << c.fen;
    EXPECT_EQ(pos.castling, c.castling) << c.fen;
    EXPECT_EQ(pos.epSquare, c.epSquare) << c.fen;
    EXPECT_EQ(note, *c.ignored ? "en-passant square " + std::string(c.ignored) +
                                     " ignored: no pawn can have just passed it"
                               : "")
        << c.fen;
  }
}

// A FEN says nothing about whether a side has castled, the last move or extensions, so these
// fields must come out as zero and not keep older values.
TEST_F(FenAndNotation, FieldsAfterImportAndTheWayBack) {
  Position pos = FromFen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 17 40");
  EXPECT_EQ(pos.halfmoveClock, 17);
  EXPECT_EQ(pos.hasCastled[WHITE], 0);
  EXPECT_EQ(pos.hasCastled[BLACK], 0);
  EXPECT_EQ(pos.lastMove, 0u);
  EXPECT_EQ(pos.extended, 0);
  // With four fields there is no clock to read, and it starts at 0.
  EXPECT_EQ(FromFen("4k3/8/8/8/8/8/8/4K3 w - -").halfmoveClock, 0);
  // The check flag is worked out on import: the rook on e2 stands next to the king on e1.
  EXPECT_EQ(FromFen("4k3/8/8/8/8/8/4r3/4K3 w - -").inCheck, 1);

  // Each of these must come back character for character, so they hold only what import keeps. The
  // e6 square survives because the white pawn on d5 stands beside the one on e5.
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "4k3/8/8/3Pp3/8/8/8/4K3 w - e6 3 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 12 1",
  };
  for (const char* fen : fens) EXPECT_EQ(PositionToFen(FromFen(fen)), fen);
}

// ParseUciMove returns the full move word with its flags, or 0 for text that is malformed or not a
// legal move. Callers can therefore test for 0 without checking legality themselves.
TEST_F(FenAndNotation, UciMovesAreParsedOnlyWhenLegal) {
  const Position start = FromFen(StartFen);
  const Move e4 = ParseUciMove(start, "e2e4");
  EXPECT_EQ(e4, MakeMoveWord(Sq("e2"), Sq("e4"), MOVE_PAWN | MOVE_DOUBLE_PUSH));
  EXPECT_EQ(MoveToUci(e4), "e2e4");
  EXPECT_EQ(MoveToUci(0), "0000");
  // The refusals cover a step too long, castling through the men on f1 and g1, a move of Black's
  // pawn, text too short or too long, a file off the board, and a promotion letter on a move that
  // does not promote.
  for (const char* text : {"e2e5", "e1g1", "e7e5", "", "e2", "e2e4e", "i2i4", "e2e4q"})
    EXPECT_EQ(ParseUciMove(start, text), 0u) << text;

  // A promotion needs its letter, in either case: e7e8 alone is refused because it does not say
  // which man the pawn becomes. Taking the rook on d8 adds the capture flag to the pawn and
  // promotion flags.
  const Position promotion = FromFen("3r3k/4P3/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(ParseUciMove(promotion, "e7d8n"),
            MakeMoveWord(Sq("e7"), Sq("d8"), MOVE_PAWN | MOVE_CAPTURE | MOVE_PROMOTION, KNIGHT));
  EXPECT_EQ(ParseUciMove(promotion, "e7e8Q"), ParseUciMove(promotion, "e7e8q"));
  EXPECT_EQ(ParseUciMove(promotion, "e7e8"), 0u);
  EXPECT_EQ(MoveToUci(ParseUciMove(promotion, "e7e8r")), "e7e8r");

  const Position castling = FromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
  // Castling is written as the king's own two-square step; the rook's move is implied by the flag.
  EXPECT_EQ(ParseUciMove(castling, "e1g1"), MakeMoveWord(Sq("e1"), Sq("g1"), MOVE_CASTLE));
  EXPECT_EQ(ParseUciMove(FromFen("4r1k1/8/8/8/8/8/4B3/4K3 w - -"), "e2d3"), 0u); // pinned
}

TEST_F(FenAndNotation, StandardAlgebraicNotation) {
  struct Case {
    const char* fen;
    const char* uci;
    const char* san;
  };
  // The origin is spelled out only as far as needed. Knights on b1 and f1 differ by file, giving
  // Nbd2; rooks on a1 and a3 share the file, giving R1a2. The queen on a1 shares its file with a3
  // and its rank with c1, and all three reach b2, so it needs both: Qa1b2. A man that may not
  // legally make the move does not count as a rival.
  const Case cases[] = {
      {StartFen, "g1f3", "Nf3"},
      {StartFen, "e2e4", "e4"},
      {"r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/8/PPP2PPP/RNBQKBNR w KQkq -", "d4e5", "dxe5"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "O-O-O"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e8=Q+"},
      {"2k5/4P3/8/8/8/8/8/4K3 w - -", "e7e8n", "e8=N"},
      {"4k3/8/8/8/8/8/8/1N2KN2 w - -", "b1d2", "Nbd2"},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "a1a2", "R1a2"},
      {"4k3/8/8/8/8/Q7/8/Q1Q4K w - -", "a1b2", "Qa1b2"},
      {"4k3/8/8/8/8/8/8/1N2KN1r w - -", "b1d2", "Nd2"}, // the f1 knight is pinned
      {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", "h5f7", "Qxf7#"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
      {"4k3/8/8/8/8/8/8/4K2R w K -", "h1h8", "Rh8+"},
  };
  for (const Case& c : cases) {
    const Position pos = FromFen(c.fen);
    const Move move = ParseUciMove(pos, c.uci);
    // Stops before MoveToSan is handed the empty move 0.
    ASSERT_NE(move, 0u) << c.fen << " " << c.uci;
    EXPECT_EQ(MoveToSan(pos, move), c.san) << c.fen << " " << c.uci;
  }
}

} // namespace
