/*
 * Turns a FEN and a list of UCI moves into the byte layout of a host's game record. The start
 * position goes in first; each move is then parsed against the current position, stored as four
 * bytes and played, because the next move can only be read after it. The move count and clock
 * fields come last. A bad FEN or move yields an empty vector.
 */
#include "support/game_record_builder.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "host/byte_order.h"
#include "host/records.h"

namespace {

int HostCode(int kind, int side) {
  // The kind indexes the table and black adds 8: kind 1 gives 6 for white and 14 for black.
  static constexpr int Codes[7] = {0, 6, 3, 4, 5, 2, 1};
  return Codes[kind] + (side == BLACK ? 8 : 0);
}

} // namespace

std::vector<uint8_t> TestGameRecord(const std::string& fen, const std::vector<std::string>& moves,
                                    const TestClock& clock) {
  std::vector<uint8_t> record(HostGameRecordSize, 0);
  Position pos{};
  const std::string problem = ParseFen(fen, pos);
  EXPECT_EQ(problem, "") << fen;
  if (!problem.empty()) return {};
  uint8_t* r = record.data();
  // These fields describe the start position, so they must be written before the move loop
  // advances pos. Empty squares keep the zero the record was filled with.
  for (int sq = 0; sq < 64; ++sq)
    if (pos.board[sq].kind != EMPTY)
      r[GameBoardOffset + HostSquare(sq)] =
          static_cast<uint8_t>(HostCode(pos.board[sq].kind, pos.board[sq].side));
  r[GameSideOffset] = pos.sideToMove == WHITE ? 0 : 1;
  // Stored as file plus one so that 0 can mean no en passant square: file 4 is written as 5.
  r[GameEpFileOffset] = pos.epSquare ? static_cast<uint8_t>(FileOf(pos.epSquare) + 1) : 0;
  r[GameCastlingOffset] = static_cast<uint8_t>(
      ((pos.castling & CASTLE_WQ) ? 1 : 0) | ((pos.castling & CASTLE_WK) ? 2 : 0) |
      ((pos.castling & CASTLE_BQ) ? 4 : 0) | ((pos.castling & CASTLE_BK) ? 8 : 0));
  for (size_t i = 0; i < moves.size(); ++i) {
    const Move move = ParseUciMove(pos, moves[i]);
    EXPECT_NE(move, 0u) << moves[i];
    if (move == 0) return {};
    const int flags = MoveFlags(move);
    uint8_t* m = r + GameMovesOffset + 4 * i;
    m[0] = static_cast<uint8_t>(HostSquare(MoveFrom(move)));
    m[1] = static_cast<uint8_t>(HostSquare(MoveTo(move)));
    m[2] = static_cast<uint8_t>(((flags & MOVE_CAPTURE) ? HostMoveCapture : 0) |
                                ((flags & MOVE_CASTLE) ? 1 : 0) |
                                ((flags & MOVE_EP) ? HostMoveEp : 0) |
                                ((flags & MOVE_DOUBLE_PUSH) ? HostMoveDoublePush : 0) |
                                ((flags & MOVE_PROMOTION) ? HostMovePromotion : 0));
    // The promotion piece carries white's code whichever side moves.
    m[3] =
        (flags & MOVE_PROMOTION) ? static_cast<uint8_t>(HostCode(MovePromotion(move), WHITE)) : 0;
    MakeMove(pos, move);
  }
  WriteI16(r, GameMoveCountOffset, static_cast<int16_t>(moves.size()));
  WriteI16(r, ClockModeOffset, static_cast<int16_t>(clock.mode));
  WriteI32(r, ClockTimeLeftOffset, clock.timeLeft);
  WriteI32(r, ClockIncrementOffset, clock.increment);
  WriteI16(r, ClockMovesToGoOffset, static_cast<int16_t>(clock.movesToGo));
  WriteI16(r, ClockFixedDepthOffset, static_cast<int16_t>(clock.fixedDepth));
  WriteI16(r, ClockAnalysisOffset, static_cast<int16_t>(clock.analysis));
  return record;
}
