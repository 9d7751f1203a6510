#include "host/import_position.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "host/byte_order.h"
#include "host/records.h"

namespace {

// The import builds here and commits only a record it accepts, so a refused
// record leaves the previous game in place.
Game Scratch;

void SetSquare(Position& pos, int square, int kind, int side) {
  pos.board[square].kind = static_cast<int8_t>(kind);
  pos.board[square].side = static_cast<int8_t>(side);
}

void SetInitialPosition(Position& pos) {
  for (int file = 0; file < 8; ++file) {
    SetSquare(pos, file, BackRankTable[file], WHITE);
    SetSquare(pos, 8 + file, PAWN, WHITE);
    SetSquare(pos, 48 + file, PAWN, BLACK);
    SetSquare(pos, 56 + file, BackRankTable[file], BLACK);
  }
  pos.castling = CASTLE_WK | CASTLE_WQ | CASTLE_BK | CASTLE_BQ;
}

bool IsHostPieceCode(int code) {
  return (code & ~15) == 0 && HostKindTable[code & 7] != EMPTY;
}

bool HostManOn(const uint8_t* record, int engineSquare, int code) {
  return record[GameBoardOffset + HostSquare(engineSquare)] == code;
}

void ImportCastling(Position& pos, const uint8_t* record) {
  int bits = record[GameCastlingOffset];
  if (HostManOn(record, 4, 1)) {
    if ((bits & 2) && HostManOn(record, 7, 5)) pos.castling |= CASTLE_WK;
    if ((bits & 1) && HostManOn(record, 0, 5)) pos.castling |= CASTLE_WQ;
  }
  if (HostManOn(record, 60, 9)) {
    if ((bits & 8) && HostManOn(record, 63, 13)) pos.castling |= CASTLE_BK;
    if ((bits & 4) && HostManOn(record, 56, 13)) pos.castling |= CASTLE_BQ;
  }
}

bool PawnOf(const Position& pos, int square, int side) {
  return pos.board[square].kind == PAWN && pos.board[square].side == side;
}

// The e.p. square of the starting position, or 0. Besides a capturing pawn
// beside the double-stepped one, the double-stepped pawn itself and empty
// squares it passed and left are required: without them no pawn can have
// just made the double step, and an e.p. capture would remove a man that is
// not there.
int ImportEpSquare(const Position& pos, const uint8_t* record, int side) {
  int file = record[GameEpFileOffset];
  if (file < 1 || file > 8) return 0;
  int candidate = side == WHITE ? file + 39 : file + 15;
  int pawnSquare = side == WHITE ? candidate - 8 : candidate + 8;
  int origin = side == WHITE ? candidate + 8 : candidate - 8;
  if (!PawnOf(pos, pawnSquare, side ^ 1) || pos.board[candidate].kind != EMPTY ||
      pos.board[origin].kind != EMPTY)
    return 0;
  bool beside = (file > 1 && PawnOf(pos, pawnSquare - 1, side)) ||
                (file < 8 && PawnOf(pos, pawnSquare + 1, side));
  return beside ? candidate : 0;
}

// Checks what the board code relies on before the lists are built: one king a
// side, at most nine men of a kind, no pawn on a first or last rank, and few
// enough men that no position of theirs can overflow a move list.
const char* BoardProblem(const Position& pos) {
  int men[2][7] = {};
  for (int square = 0; square < 64; ++square) {
    const BoardSquare& s = pos.board[square];
    if (s.kind == EMPTY) continue;
    ++men[s.side][s.kind];
    if (s.kind == PAWN && (RankOf(square) == 0 || RankOf(square) == 7))
      return "a pawn stands on the first or last rank";
  }
  for (int side = BLACK; side <= WHITE; ++side) {
    if (men[side][KING] != 1) return "a side does not have exactly one king";
    for (int kind = PAWN; kind <= KING; ++kind)
      if (men[side][kind] > MaxMenOfKind) return "a side has more than nine men of one kind";
    if (!MenFitMoveList(men[side]))
      return "a side has more men than a move list can hold the moves of";
  }
  return nullptr;
}

Move HostMoveToEngine(const Position& pos, const uint8_t* hostMove) {
  int from = EngineSquare(hostMove[0] & 63);
  int to = EngineSquare(hostMove[1] & 63);
  int hostFlags = hostMove[2];
  int flags = (hostFlags & HostMoveCapture) ? MOVE_CAPTURE : 0;
  if (hostFlags & HostMoveCastleMask)
    flags |= MOVE_CASTLE;
  else if (hostFlags & HostMoveEp)
    flags |= MOVE_CAPTURE | MOVE_EP;
  else if (hostFlags & HostMoveDoublePush)
    flags |= MOVE_DOUBLE_PUSH;
  else if (hostFlags & HostMovePromotion)
    flags |= MOVE_PROMOTION;
  if (pos.board[from].kind == PAWN) flags |= MOVE_PAWN;
  int promotion = 0;
  if (flags & MOVE_PROMOTION) {
    switch (hostMove[3] & 7) {
    case 3:
      promotion = KNIGHT;
      break;
    case 4:
      promotion = BISHOP;
      break;
    case 5:
      promotion = ROOK;
      break;
    default:
      promotion = QUEEN;
      break;
    }
  }
  return MakeMoveWord(from, to, flags, promotion);
}

bool IsGeneratedMove(const Position& pos, Move move) {
  MoveList list;
  GenerateMoves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (list.entries[i].move == move) return true;
  return false;
}

const char* BuildGame(const uint8_t* record, Game& game) {
  int moveCount = ReadI16(record, GameMoveCountOffset);
  if (moveCount > MaxGameMoves) return "the game has more than 512 moves";

  Position& pos = game.rootPosition;
  pos = Position{};
  for (auto& square : pos.board) square = {EMPTY, NO_SIDE};
  pos.sideToMove = WHITE;
  game.gameLength = 1;

  if (record[GameStartFlagOffset] != 0) {
    SetInitialPosition(pos);
  } else {
    for (int h = 0; h < 64; ++h) {
      int code = record[GameBoardOffset + h];
      if (code == 0) continue;
      if (!IsHostPieceCode(code)) return "the board holds an unknown piece code";
      SetSquare(pos, EngineSquare(h), HostKindTable[code & 7], (code & 8) ? BLACK : WHITE);
    }
    if (const char* problem = BoardProblem(pos)) return problem;
    if (record[GameCastlingOffset] != 0) ImportCastling(pos, record);
    int side = record[GameSideOffset] != 0 ? BLACK : WHITE;
    pos.epSquare = ImportEpSquare(pos, record, side);
    pos.sideToMove = side;
    game.gameLength = side == BLACK ? 2 : 1;
  }

  pos.key = ComputeHashKey(pos);
  if (InCheck(pos, pos.sideToMove ^ 1)) return "the side not to move is in check";
  pos.inCheck = InCheck(pos, pos.sideToMove);
  game.gameKeys[1] = game.gameKeys[2] = pos.key;

  for (int i = 0; i < moveCount; ++i) {
    const uint8_t* hostMove = record + GameMovesOffset + 4 * i;
    Move move = HostMoveToEngine(pos, hostMove);
    if (!IsGeneratedMove(pos, move)) return "a game move is not legal where it is played";
    int promotion = MovePromotion(move);
    if (promotion && pos.pieceLists[pos.sideToMove][promotion].count >= MaxMenOfKind)
      return "a promotion makes more than nine men of one kind";
    Position next = pos;
    if (!MakeMove(next, move)) return "a game move is not legal where it is played";
    pos = next;
    if (const char* problem = BoardProblem(pos)) return problem;
    game.gameKeys[++game.gameLength] = pos.key;
  }
  return nullptr;
}

} // namespace

int ImportPosition(const uint8_t* record, Game& game, const char** problem) {
  const char* refusal = BuildGame(record, Scratch);
  if (problem) *problem = refusal;
  if (refusal) return 0;
  game.rootPosition = Scratch.rootPosition;
  // Entry 2 holds the start key even when the game starts with White to move.
  std::copy(Scratch.gameKeys + 1, Scratch.gameKeys + std::max(Scratch.gameLength, 2) + 1,
            game.gameKeys + 1);
  game.gameLength = Scratch.gameLength;
  return 1;
}
