/*
 * Turns a position and the moves played from it into the byte record that the engine's think
 * export reads. For a FEN game, each UCI move is checked against the position it is played in, the
 * list is cut to what a record holds, and the rest goes to the builder. The builder writes the
 * start, replays the moves on a copy of the position so that each is encoded with the right side
 * to move, and adds the clock fields.
 */
#include "common/game_record.h"

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "host/byte_order.h"
#include "host/import_position.h"
#include "host/records.h"

namespace {

bool IsInitialPosition(const Position& pos) {
  // An epSquare of 0 stands for no en passant square, here and in BuildGameRecord.
  if (pos.sideToMove != WHITE || pos.epSquare != 0 ||
      pos.castling != (CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ))
    return false;
  for (int square = 0; square < 64; ++square) {
    int rank = RankOf(square);
    int kind = EMPTY, side = NO_SIDE;
    if (rank == 0 || rank == 7) kind = BackRankTable[FileOf(square)];
    if (rank == 1 || rank == 6) kind = PAWN;
    if (kind != EMPTY) side = rank < 4 ? WHITE : BLACK;
    if (pos.board[square].kind != kind || pos.board[square].side != side) return false;
  }
  return true;
}

int HostCastlingBits(int castling) {
  // White's rights take the low two bits and Black's the next two, queen side first: all four
  // rights give 15, White's king side alone 2.
  return ((castling & CASTLE_WQ) ? 1 : 0) | ((castling & CASTLE_WK) ? 2 : 0) |
         ((castling & CASTLE_BQ) ? 4 : 0) | ((castling & CASTLE_BK) ? 8 : 0);
}

} // namespace

int HostPieceCode(int kind, int side) {
  // Indexed by kind, so its order must follow the numbering of the piece kinds; a black queen
  // gives 2 | 8 = 10.
  constexpr int HostCodeOfKind[7] = {0, 6, 3, 4, 5, 2, 1};
  if (kind == EMPTY) return 0;
  return HostCodeOfKind[kind] | (side == BLACK ? 8 : 0);
}

void WriteHostMove(const Position& pos, Move move, uint8_t* out) {
  int from = MoveFrom(move), to = MoveTo(move), flags = MoveFlags(move);
  int hostFlags = (flags & MOVE_CAPTURE) ? HostMoveCapture : 0;
  if (flags & MOVE_CASTLE) {
    // The king's direction tells the side castled to; the value is then the bit HostCastlingBits
    // gives that right, so Black castling queen side is 4.
    bool kingSide = FileOf(to) > FileOf(from);
    hostFlags |= pos.sideToMove == WHITE ? (kingSide ? 2 : 1) : (kingSide ? 8 : 4);
  } else if (flags & MOVE_EP) {
    hostFlags |= HostMoveEp;
  } else if (flags & MOVE_DOUBLE_PUSH) {
    hostFlags |= HostMoveDoublePush;
  } else if (flags & MOVE_PROMOTION) {
    hostFlags |= HostMovePromotion;
  }
  out[0] = static_cast<uint8_t>(HostSquare(from));
  out[1] = static_cast<uint8_t>(HostSquare(to));
  out[2] = static_cast<uint8_t>(hostFlags);
  out[3] = static_cast<uint8_t>(
      (flags & MOVE_PROMOTION) ? HostPieceCode(MovePromotion(move), pos.sideToMove) : 0);
}

std::vector<uint8_t> BuildGameRecord(const Position& start, const std::vector<Move>& moves,
                                     const HostClock& clock) {
  std::vector<uint8_t> record(HostGameRecordSize, 0);
  uint8_t* r = record.data();
  if (IsInitialPosition(start)) {
    r[GameStartFlagOffset] = 1;
  } else {
    for (int square = 0; square < 64; ++square)
      r[GameBoardOffset + HostSquare(square)] =
          static_cast<uint8_t>(HostPieceCode(start.board[square].kind, start.board[square].side));
    r[GameSideOffset] = start.sideToMove == WHITE ? 0 : 1;
    // One more than the file, leaving 0 for no en passant square: a square on the e-file gives 5.
    r[GameEpFileOffset] = static_cast<uint8_t>(start.epSquare ? FileOf(start.epSquare) + 1 : 0);
    r[GameCastlingOffset] = static_cast<uint8_t>(HostCastlingBits(start.castling));
  }
  int count = 0;
  Position pos = start;
  for (Move move : moves) {
    if (count == MaxGameMoves) break;
    // Encoded before MakeMove, because the castling value and the promoted piece depend on the
    // side about to move.
    WriteHostMove(pos, move, r + GameMovesOffset + 4 * count++);
    MakeMove(pos, move);
  }
  WriteI16(r, GameMoveCountOffset, static_cast<int16_t>(count));
  WriteI16(r, ClockModeOffset, clock.mode);
  WriteI32(r, ClockTimeLeftOffset, clock.timeLeft);
  WriteI32(r, ClockIncrementOffset, clock.increment);
  WriteI16(r, ClockMovesToGoOffset, clock.movesToGo);
  WriteI16(r, ClockFixedDepthOffset, clock.fixedDepth);
  WriteI16(r, ClockAnalysisOffset, clock.analysis);
  return record;
}

std::string BuildGameRecordFromFen(const std::string& fen, const std::vector<std::string>& uciMoves,
                                   const HostClock& clock, std::vector<uint8_t>& record,
                                   std::string* note) {
  Position start;
  std::string problem = ParseFen(fen == "startpos" ? StartFen : fen, start, note);
  if (!problem.empty()) return problem;
  std::vector<Move> moves;
  Position pos = start;
  for (const std::string& text : uciMoves) {
    Move move = ParseUciMove(pos, text);
    if (move == 0) return "illegal move " + text;
    moves.push_back(move);
    MakeMove(pos, move);
  }
  // With 520 moves the excess is 8: start advances over the first 8 and the other 512 are
  // recorded.
  size_t excess = moves.size() > MaxGameMoves ? moves.size() - MaxGameMoves : 0;
  for (size_t i = 0; i < excess; ++i) MakeMove(start, moves[i]);
  moves.erase(moves.begin(), moves.begin() + static_cast<std::ptrdiff_t>(excess));
  record = BuildGameRecord(start, moves, clock);
  return "";
}
