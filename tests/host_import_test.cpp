// Import of the host's game record: the starting position, castling and e.p.
// rights, the replayed moves and their keys, and the records the engine
// refuses without losing the game it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "common/game_record.h"
#include "host/byte_order.h"
#include "host/exports.h"
#include "host/import_position.h"
#include "host/records.h"
#include "host/session.h"
#include "support/func3_recorder.h"

namespace {

// The game every import of this suite writes; a refused record leaves it as it was.
Game Imported;

// The fixture is empty: it groups the tests under one suite name and resets nothing. Imported
// therefore carries over from test to test, and a test must import successfully before it reads
// it.
class HostImport : public ::testing::Test {};

// Numbers squares rank by rank from a1 = 0, so e2 is 1 * 8 + 4 = 12. It reads two characters and
// checks neither; given "e2e4" it yields the origin, and given the same pointer plus 2, the
// destination.
int SquareOf(const char* name) {
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

// A record whose board is set from a FEN placement with host codes, bypassing
// ParseFen so that boards it would refuse can be built too. Fixed depth 1, so
// that a search on it ends at once.
std::vector<uint8_t> BoardRecord(const std::string& placement, bool blackToMove = false,
                                 int epFile = 0, int castlingBits = 0) {
  // Zero filling leaves the start flag clear and the move count at 0, so the board bytes are used
  // and AddHostMove begins at the first slot.
  std::vector<uint8_t> record(HostGameRecordSize, 0);
  // A FEN placement begins with the eighth rank, so the rank counts down from 7.
  int rank = 7, file = 0;
  for (char c : placement) {
    if (c == '/') {
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      // The code is the letter's place in this string plus one, from K = 1 to P = 6, and black
      // pieces add 8: 'n' becomes 3 | 8 = 11. A letter outside the string would make strchr return
      // null, so placements must hold valid piece letters.
      const char* letters = "KQNBRP";
      int code = static_cast<int>(std::strchr(letters, std::toupper(c)) - letters) + 1;
      if (std::islower(c)) code |= 8;
      record[GameBoardOffset + HostSquare(rank * 8 + file++)] = static_cast<uint8_t>(code);
    }
  }
  record[GameSideOffset] = blackToMove ? 1 : 0;
  // The file counts from 1, so 4 is the d-file and 0 means no e.p. right. It is stored unchecked,
  // which lets a test pass 9.
  record[GameEpFileOffset] = static_cast<uint8_t>(epFile);
  record[GameCastlingOffset] = static_cast<uint8_t>(castlingBits);
  WriteI16(record.data(), ClockModeOffset, 2);
  WriteI16(record.data(), ClockFixedDepthOffset, 1);
  return record;
}

std::vector<uint8_t> StartRecord() {
  // The empty board does no harm because the start flag overrides it; BoardRecord is called for
  // its zeroed record and depth 1 clock.
  std::vector<uint8_t> record = BoardRecord("8/8/8/8/8/8/8/8");
  record[GameStartFlagOffset] = 1;
  return record;
}

// Appends one four-byte move (origin, destination, flags, promotion piece) and then raises the
// count, so calls must follow game order. The count is not checked against the record's capacity
// of 512. "e2e4" is stored as host squares 33 and 35.
void AddHostMove(std::vector<uint8_t>& record, const char* uci, int flags, int promotion = 0) {
  int n = ReadI16(record.data(), GameMoveCountOffset);
  uint8_t* move = record.data() + GameMovesOffset + 4 * n;
  move[0] = static_cast<uint8_t>(HostSquare(SquareOf(uci)));
  move[1] = static_cast<uint8_t>(HostSquare(SquareOf(uci + 2)));
  move[2] = static_cast<uint8_t>(flags);
  move[3] = static_cast<uint8_t>(promotion);
  WriteI16(record.data(), GameMoveCountOffset, static_cast<int16_t>(n + 1));
}

Position FromFen(const std::string& fen) {
  Position pos;
  // ParseFen returns the reason for a refusal, or an empty string. The expectation does not stop
  // the test, so a bad FEN also shows up in later comparisons.
  EXPECT_EQ(ParseFen(fen, pos), "") << fen;
  return pos;
}

// Compares the pieces and the state derived from them. The last move and the halfmove clock are
// left out, because a position made from a FEN has no move behind it; tests that care about them
// check them separately.
void ExpectSameBoard(const Position& a, const Position& b) {
  for (int s = 0; s < 64; ++s) {
    EXPECT_EQ(a.board[s].kind, b.board[s].kind) << "square " << s;
    EXPECT_EQ(a.board[s].side, b.board[s].side) << "square " << s;
  }
  EXPECT_EQ(a.sideToMove, b.sideToMove);
  EXPECT_EQ(a.castling, b.castling);
  EXPECT_EQ(a.epSquare, b.epSquare);
  EXPECT_EQ(a.inCheck, b.inCheck);
  EXPECT_EQ(a.material, b.material);
  EXPECT_EQ(a.key, b.key);
}

TEST_F(HostImport, StartFlagSetsUpTheInitialPosition) {
  std::vector<uint8_t> record = StartRecord();
  // Code 9 would be a black king on a1, and the next line says Black is to move. Reading either
  // byte would break the comparison with StartFen.
  record[GameBoardOffset] = 9; // board and side bytes are not read
  record[GameSideOffset] = 1;
  ASSERT_EQ(ImportPosition(record.data(), Imported), 1);
  ExpectSameBoard(Imported.rootPosition, FromFen(StartFen));
  EXPECT_EQ(Imported.rootPosition.castling, 15);
  EXPECT_EQ(Imported.rootPosition.lastMove, 0u);
  EXPECT_EQ(Imported.rootPosition.halfmoveClock, 0);
  EXPECT_EQ(Imported.gameLength, 1);
  // The start key sits in slot 1 and again in slot 2, although gameLength is 1.
  EXPECT_EQ(Imported.gameKeys[1], Imported.rootPosition.key);
  EXPECT_EQ(Imported.gameKeys[2], Imported.rootPosition.key);
}

TEST_F(HostImport, DoubleStepsReplayWithPawnFlags) {
  std::vector<uint8_t> record = StartRecord();
  AddHostMove(record, "e2e4", HostMoveDoublePush);
  AddHostMove(record, "e7e5", HostMoveDoublePush);
  ASSERT_EQ(ImportPosition(record.data(), Imported), 1);
  EXPECT_EQ(Imported.rootPosition.epSquare, 0); // no white pawn on d5 or f5
  EXPECT_EQ(Imported.rootPosition.lastMove,
            MakeMoveWord(SquareOf("e7"), SquareOf("e5"), MOVE_DOUBLE_PUSH | MOVE_PAWN));
  // Pins the numeric value of the two flags together, which the symbolic comparison above would
  // not notice changing.
  EXPECT_EQ(MoveFlags(Imported.rootPosition.lastMove), 0x18);
  // The start position takes slot 1 and each of the two moves adds one, so the key after e2e4 is
  // in slot 2 and the final key in slot 3.
  EXPECT_EQ(Imported.gameLength, 3);
  ExpectSameBoard(Imported.rootPosition,
                  FromFen("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"));
  EXPECT_EQ(Imported.gameKeys[2],
            FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -").key);
  EXPECT_EQ(Imported.gameKeys[3], Imported.rootPosition.key);
}

TEST_F(HostImport, EnPassantFileNeedsACapturingPawnBeside) {
  struct Case {
    const char* placement;
    bool blackToMove;
    int epFile;
    int epSquare;
  };
  // The e.p. square is the one the pawn passed over. File 4 with White to move gives d6, 5 * 8 + 3
  // = 43; with Black to move it gives d3, 2 * 8 + 3 = 19. Zero means none, which is unambiguous
  // because a1 can never be an e.p. square. The a-file and h-file rows cover pawns with a
  // neighbour on one side only.
  constexpr Case Cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3", false, 4, 43},  // white pawn e5 beside d5
      {"4k3/8/8/2Pp4/8/8/8/4K3", false, 4, 43},  // white pawn c5
      {"4k3/8/8/3p4/4P3/8/8/4K3", false, 4, 0},  // none beside
      {"4k3/8/8/4P3/8/8/8/4K3", false, 4, 0},    // no pawn made the double step
      {"4k3/3p4/8/3pP3/8/8/8/4K3", false, 4, 0}, // d7 occupied: no pawn left it
      {"4k3/8/3n4/3pP3/8/8/8/4K3", false, 4, 0}, // d6 occupied: no pawn passed it
      {"4k3/8/8/pP6/8/8/8/4K3", false, 1, 40},   // a-file, capturer on b5
      {"4k3/8/8/6Pp/8/8/8/4K3", false, 8, 47},   // h-file, capturer on g5
      {"4k3/8/8/8/3Pp3/8/8/4K3", true, 4, 19},   // Black to move: d3
      {"4k3/8/8/8/3Pp3/8/8/4K3", true, 9, 0},    // not a file
  };
  for (const Case& c : Cases) {
    // The import must succeed in every row: an e.p. file that cannot be used is dropped, and the
    // record is still accepted.
    ASSERT_EQ(ImportPosition(BoardRecord(c.placement, c.blackToMove, c.epFile).data(), Imported), 1)
        << c.placement;
    EXPECT_EQ(Imported.rootPosition.epSquare, c.epSquare) << c.placement << " file " << c.epFile;
  }
}

TEST_F(HostImport, CastlingRightsNeedKingAndRookAtHome) {
  struct Case {
    const char* placement;
    int hostBits;
    int castling;
  };
  // The host's bits are laid out differently from the engine's flags, so the rows with two bits
  // check the mapping: 2 | 4 must give White's king side and Black's queen side. A king away from
  // home loses both rights of its side; a missing rook costs just the right on its own wing.
  constexpr Case Cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R", 15, CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R4K1R", 15, CASTLE_BK | CASTLE_BQ}, // white king on f1
      {"1r2k2r/8/8/8/8/8/8/4K2R", 15, CASTLE_WK | CASTLE_BK},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 2 | 4, CASTLE_WK | CASTLE_BQ},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 1 | 8, CASTLE_WQ | CASTLE_BK},
      {"r3k2r/8/8/8/8/8/8/R3K2R", 0, 0},
  };
  for (const Case& c : Cases) {
    // Rights that the board contradicts are removed without refusing the record.
    ASSERT_EQ(ImportPosition(BoardRecord(c.placement, false, 0, c.hostBits).data(), Imported), 1);
    EXPECT_EQ(Imported.rootPosition.castling, c.castling) << c.placement << " bits " << c.hostBits;
  }
}

TEST_F(HostImport, BlackToMoveCountsFromTwo) {
  std::vector<uint8_t> record = BoardRecord("4k3/8/8/8/8/8/8/4K2R", true);
  AddHostMove(record, "e8d7", 0);
  ASSERT_EQ(ImportPosition(record.data(), Imported), 1);
  Position start = FromFen("4k3/8/8/8/8/8/8/4K2R b - -");
  // With Black to move the start position counts as slot 2, so one move ends at slot 3. Odd slots
  // thus have White to move and even slots Black, and slot 1 merely repeats the start key.
  EXPECT_EQ(Imported.gameLength, 3);
  EXPECT_EQ(Imported.gameKeys[1], start.key);
  EXPECT_EQ(Imported.gameKeys[2], start.key);
  EXPECT_EQ(Imported.gameKeys[3], Imported.rootPosition.key);
  EXPECT_EQ(Imported.rootPosition.sideToMove, WHITE);
  // The white king and rook are at home, but the record's castling bits are 0, so the expected FEN
  // has no rights.
  EXPECT_EQ(Imported.rootPosition.key, FromFen("8/3k4/8/8/8/8/8/4K2R w - -").key);
}

// Random games, biased to castling, e.p., promotions and checks, written as
// host records and imported: every game key and the final position must be
// what playing the moves directly gives.
TEST_F(HostImport, RandomGamesReplayExactly) {
  constexpr const char* Starts[] = {
      StartFen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
  };
  // The fixed seed makes the games repeatable, which the coverage checks at the end depend on.
  std::mt19937 random(31415);
  int seenFlags = 0;
  int seenPromotions = 0;
  for (int game = 0; game < 60; ++game) {
    Position start = FromFen(Starts[game % std::size(Starts)]);
    Position pos = start;
    std::vector<Move> moves;
    // Holds one key more than there are moves: keys[0] is the start and keys[i] the position after
    // move i.
    std::vector<HashKey> keys{pos.key};
    for (int ply = 0; ply < 120; ++ply) {
      MoveList legal;
      // No legal move means mate or stalemate. The game stops there and may be shorter than 120
      // plies.
      if (LegalMoves(pos, legal) == 0) break;
      std::vector<Move> special;
      for (int i = 0; i < legal.count; ++i)
        if (MoveFlags(legal.entries[i].move) & (MOVE_CASTLE | MOVE_EP | MOVE_PROMOTION))
          special.push_back(legal.entries[i].move);
      // When castling, e.p. or promotion moves exist, about half the picks come from them alone;
      // otherwise the choice is among all legal moves. Purely random play would reach these moves
      // far less often.
      Move move = !special.empty() && random() % 2 ? special[random() % special.size()]
                                                   : legal.entries[random() % legal.count].move;
      seenFlags |= MoveFlags(move);
      // Sets one bit for each piece kind promoted to, so that the last check can require all four.
      if (MoveFlags(move) & MOVE_PROMOTION) seenPromotions |= 1 << MovePromotion(move);
      ASSERT_EQ(MakeMove(pos, move), 1);
      moves.push_back(move);
      keys.push_back(pos.key);
    }
    // At most 120 moves are passed, well under the 512 a record holds, so none is trimmed and the
    // start position stays the game's own.
    std::vector<uint8_t> record = BuildGameRecord(start, moves);
    ASSERT_EQ(ImportPosition(record.data(), Imported), 1) << Starts[game % std::size(Starts)];
    int first = start.sideToMove == WHITE ? 1 : 2;
    ASSERT_EQ(Imported.gameLength, first + static_cast<int>(moves.size()));
    // keys[i] belongs in slot first + i. For a start with Black to move, keys[0] is in slot 2 and
    // the key after the first move in slot 3.
    for (size_t i = 0; i < keys.size(); ++i)
      ASSERT_EQ(Imported.gameKeys[first + i], keys[i]) << "game " << game << " ply " << i;
    ExpectSameBoard(Imported.rootPosition, pos);
    EXPECT_EQ(Imported.rootPosition.lastMove, moves.empty() ? 0 : moves.back());
  }
  // Guards the test itself: if the random games never produced one of these move types, the
  // comparisons above would pass without having tested it.
  EXPECT_EQ(seenFlags & (MOVE_CASTLE | MOVE_EP | MOVE_DOUBLE_PUSH | MOVE_PROMOTION | MOVE_CAPTURE),
            MOVE_CASTLE | MOVE_EP | MOVE_DOUBLE_PUSH | MOVE_PROMOTION | MOVE_CAPTURE);
  EXPECT_EQ(seenPromotions, (1 << KNIGHT) | (1 << BISHOP) | (1 << ROOK) | (1 << QUEEN));
}

// A game longer than the record holds keeps its last 512 moves: the record
// starts later, and the import still ends at the game's position.
TEST_F(HostImport, LongGameKeepsItsLastMoves) {
  std::vector<std::string> moves;
  // Each round of four knight moves returns to the starting position, so 130 rounds give 520 moves
  // whose outcome is known without replaying them.
  for (int i = 0; i < 130; ++i)
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8"}) moves.push_back(m);
  moves.push_back("e2e4"); // 521 moves
  std::vector<uint8_t> record;
  ASSERT_EQ(BuildGameRecordFromFen("startpos", moves, HostClock{}, record), "");
  EXPECT_EQ(ReadI16(record.data(), GameMoveCountOffset), MaxGameMoves);
  // Of 521 moves the first 9 are dropped: two whole rounds and one more g1f3. The stored board
  // therefore has the knight on f3 and Black to move.
  EXPECT_EQ(record[GameStartFlagOffset], 0); // starts after 1. Nf3
  ASSERT_EQ(ImportPosition(record.data(), Imported), 1);
  // Black moves first in the stored game, so counting starts at 2 and the 512 moves end at slot
  // 514.
  EXPECT_EQ(Imported.gameLength, 2 + MaxGameMoves);
  ExpectSameBoard(Imported.rootPosition,
                  FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"));
}

// A copy of the root and the keys in use, so a later import into Engine.game cannot alter what was
// captured.
struct GameState {
  Position root;
  std::vector<HashKey> keys;
};

// The engine's game, which Eng9 imports into.
GameState CurrentGame() {
  const Game& game = Engine.game;
  // Slots run from 1 to gameLength inclusive, hence the + 1 at both ends.
  return {game.rootPosition,
          std::vector<HashKey>(game.gameKeys + 1, game.gameKeys + game.gameLength + 1)};
}

// Records a correct host never sends: Eng9 returns 0 and the engine keeps the
// game it had; the next good request is imported as usual.
TEST_F(HostImport, RefusedRecordsLeaveTheGameInPlace) {
  struct Case {
    const char* name;
    std::function<std::vector<uint8_t>()> build;
    const char* problem; // a word of ImportPosition's reason
  };
  // Puts the code on a3, which is empty in the starting array, so nothing else on the board gives
  // cause for refusal. Codes 7 and 8 fall between the white pawn's 6 and the black king's 9. Code
  // 22 is 16 + 6: looking at its low four bits alone would make it a white pawn.
  auto withCode = [](int code) {
    std::vector<uint8_t> r = BoardRecord("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    r[GameBoardOffset + HostSquare(SquareOf("a3"))] = static_cast<uint8_t>(code);
    return r;
  };
  // Leaves the promotion byte at 0, which is why the promotion case calls AddHostMove itself.
  auto withMoves = [](std::vector<uint8_t> r, std::vector<std::pair<const char*, int>> moves) {
    for (auto [uci, flags] : moves) AddHostMove(r, uci, flags);
    return r;
  };
  // Each record is meant to break one rule, and its expected word shows that this rule caused the
  // refusal. Nine queens and a rook, for instance, stay within nine of a kind, so they must fail
  // on the move list limit instead.
  const Case Cases[] = {
      {"513 moves",
       [] {
         std::vector<uint8_t> r = StartRecord();
         // One more than the record can hold, with no moves written. The count has to be refused
         // before it is used to walk the moves, or reading would run past the last slot.
         WriteI16(r.data(), GameMoveCountOffset, 513);
         return r;
       },
       "512"},
      {"piece code 7", [&] { return withCode(7); }, "piece code"},
      {"piece code 8", [&] { return withCode(8); }, "piece code"},
      {"piece code 22", [&] { return withCode(22); }, "piece code"},
      {"no white king", [] { return BoardRecord("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR"); },
       "king"},
      {"two black kings",
       [] { return BoardRecord("rnbqkbnr/pppppppp/8/8/8/k7/PPPPPPPP/RNBQKBNR"); }, "king"},
      {"ten knights", [] { return BoardRecord("4k3/8/8/8/8/NNNNNNNN/NN6/4K3"); }, "nine"},
      {"nine queens and a rook", [] { return BoardRecord("QQQQQQQQ/8/8/8/8/8/3k4/QRK5"); },
       "move list"},
      {"pawn on the first rank", [] { return BoardRecord("4k3/8/8/8/8/8/8/P3K3"); }, "rank"},
      {"side not to move in check", [] { return BoardRecord("4k3/8/8/8/8/8/8/4R1K1"); },
       "in check"},
      {"move to an unreachable square",
       [&] {
         return withMoves(StartRecord(), {{"e2e5", 0}});
       },
       "not legal"},
      {"double step without its flag",
       [&] {
         // The squares are those of a legal move; the missing flag alone makes it fail. The good
         // request below sends the same move with its flag and is accepted.
         return withMoves(StartRecord(), {{"e2e4", 0}});
       },
       "not legal"},
      {"move from an empty square",
       [&] {
         return withMoves(StartRecord(), {{"e3e4", 0}});
       },
       "not legal"},
      {"illegal move late in the game",
       [&] {
         // Two legal moves come first, so the replay is already under way when e1e3 is refused,
         // and the engine's game must still show no trace of them.
         return withMoves(
             StartRecord(),
             {{"e2e4", HostMoveDoublePush}, {"e7e5", HostMoveDoublePush}, {"e1e3", 0}});
       },
       "not legal"},
      {"pinned bishop moves",
       [&] {
         // The bishop moves as bishops do, but it stands between its king on e1 and the rook on
         // e7, so leaving the file exposes the king.
         return withMoves(BoardRecord("4k3/4r3/8/8/8/8/4B3/4K3"), {{"e2d3", 0}});
       },
       "not legal"},
      {"castling through an attacked square",
       [&] {
         // Castling bit 2 grants White the king-side right, and king and rook are at home with f1
         // and g1 empty. The rook on f2 attacks f1, the square the king crosses, and that alone
         // rules the move out.
         return withMoves(BoardRecord("4k3/8/8/8/8/8/5r2/4K2R", false, 0, 2), {{"e1g1", 2}});
       },
       "not legal"},
      {"promotion to a tenth knight",
       [] {
         // White starts with 4 + 5 = 9 knights, which is allowed. Promoting to host code 3, a
         // knight, makes ten, so the limit has to hold during the replay as well as on the initial
         // board.
         std::vector<uint8_t> r = BoardRecord("4k3/P7/8/8/8/NNNN4/NNNNN3/4K3");
         AddHostMove(r, "a7a8", HostMovePromotion, 3);
         return r;
       },
       "nine"},
  };

  HostRecords records;
  ResetFunc3Recorder();
  // Initialisation has to come first: an uninitialised Eng9 also returns 0 and imports nothing, so
  // every refusal below would pass for the wrong reason.
  ASSERT_EQ(Eng1(records.pv.data(), records.move.data(), records.depth.data(), records.node.data(),
                 records.settings.data(), 1024),
            0);
  std::vector<uint8_t> good = withMoves(StartRecord(), {{"e2e4", HostMoveDoublePush}});
  Eng9(good.data());
  const GameState held = CurrentGame();
  // Confirms that the baseline really is the game after e2e4, since the result of the preceding
  // Eng9 call is not checked.
  ASSERT_EQ(held.root.key, FromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -").key);

  for (const Case& c : Cases) {
    std::vector<uint8_t> record = c.build();
    EXPECT_EQ(Eng9(record.data()), 0) << c.name;
    GameState after = CurrentGame();
    EXPECT_EQ(after.keys, held.keys) << c.name;
    ExpectSameBoard(after.root, held.root);
    const char* problem = nullptr;
    // Eng9 reports no reason, so the same record is imported directly to obtain one. This runs
    // after the state checks, which therefore judge Eng9 by itself.
    EXPECT_EQ(ImportPosition(record.data(), Engine.game, &problem), 0) << c.name;
    // Stops before a null reason could reach the std::string constructor.
    ASSERT_NE(problem, nullptr) << c.name;
    EXPECT_NE(std::string(problem).find(c.problem), std::string::npos) << c.name << ": " << problem;
  }

  std::vector<uint8_t> next = BoardRecord("4k3/8/8/8/8/8/8/4K2R", false, 0, 2);
  Eng9(next.data());
  // The key and a gameLength of 1 show that the new record replaced the held game completely, with
  // no slots left over from the earlier one.
  EXPECT_EQ(Engine.game.rootPosition.key, FromFen("4k3/8/8/8/8/8/8/4K2R w K -").key);
  EXPECT_EQ(Engine.game.gameLength, 1);
  EXPECT_EQ(Eng2(), 1);
}

} // namespace
