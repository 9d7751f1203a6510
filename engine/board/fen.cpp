/*
 * Converts between FEN text and a Position, refusing text that does not give a usable one.
 * ParseFen splits the fields and builds a local position in a fixed order: placement, side to
 * move, men, castling, en passant, counters, then hash key and check state. The later steps read
 * what the earlier ones stored, and the caller's position is written only after the last test.
 * PositionToFen goes the other way, reading the finished record.
 */
#include "board/fen.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "board/attacks.h"
#include "board/hash_keys.h"
#include "board/movegen.h"

namespace {

// Indexed by piece kind, so the order of the letters must follow the numbers of the kinds.
constexpr const char* PieceLetters = " pnbrqk";
// A side starts with eight pawns and never gains one.
constexpr int MaxPawnsOfSide = 8;

int KindOfLetter(char c) {
  // Case is ignored here; ParsePlacement takes the side from it. The cast is needed because
  // tolower is undefined for a negative char.
  switch (std::tolower(static_cast<unsigned char>(c))) {
  case 'p':
    return PAWN;
  case 'n':
    return KNIGHT;
  case 'b':
    return BISHOP;
  case 'r':
    return ROOK;
  case 'q':
    return QUEEN;
  case 'k':
    return KING;
  default:
    return EMPTY;
  }
}

std::string SquareName(int sq) {
  return {static_cast<char>('a' + FileOf(sq)), static_cast<char>('1' + RankOf(sq))};
}

bool ParseCount(const std::string& text, int minimum, int& value) {
  // Six digits at most keep the value within 999999, far from overflowing an int. Signs are
  // refused by the digit test, and value may already be changed when false is returned.
  if (text.empty() || text.size() > 6) return false;
  value = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = value * 10 + (c - '0');
  }
  return value >= minimum;
}

std::string ParsePlacement(const std::string& field, Position& pos) {
  std::vector<std::string> ranks;
  std::string current;
  for (char c : field) {
    if (c == '/') {
      ranks.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  // The last rank has no slash after it, so it is added here; a trailing slash therefore gives a
  // ninth, empty rank and an error.
  ranks.push_back(current);
  if (ranks.size() != 8) return "the board has " + std::to_string(ranks.size()) + " ranks, not 8";
  for (int i = 0; i < 8; ++i) {
    // FEN starts with the eighth rank, so the first piece of text fills squares 56 to 63.
    const int rank = 7 - i;
    int file = 0;
    for (char c : ranks[i]) {
      if (c >= '1' && c <= '8') {
        // In "4P3" the digit moves file to 4, the pawn lands there and makes it 5, and the 3
        // completes 8.
        file += c - '0';
        continue;
      }
      const int kind = KindOfLetter(c);
      if (kind == EMPTY) return std::string("unknown piece letter '") + c + "'";
      // An overlong rank must not spill into the next one, yet file goes on counting so that the
      // message gives the true width.
      if (file < 8) {
        pos.board[rank * 8 + file] = {
            static_cast<int8_t>(kind),
            static_cast<int8_t>(std::isupper(static_cast<unsigned char>(c)) ? WHITE : BLACK)};
      }
      ++file;
    }
    if (file != 8)
      return "rank " + std::to_string(rank + 1) + " has " + std::to_string(file) +
             " squares, not 8";
  }
  return "";
}

std::string CheckMen(const Position& pos) {
  int count[2][7] = {};
  for (int sq = 0; sq < 64; ++sq) {
    const BoardSquare b = pos.board[sq];
    if (b.kind == EMPTY) continue;
    ++count[b.side][b.kind];
    if (b.kind == PAWN && (RankOf(sq) == 0 || RankOf(sq) == 7))
      return "pawn on " + SquareName(sq) + ", a first or last rank";
  }
  for (int side : {WHITE, BLACK}) {
    const char* name = side == WHITE ? "White" : "Black";
    // Exactly one king a side is required before ParseFen asks InCheck about either king.
    if (count[side][KING] == 0) return std::string(name) + " has no king";
    if (count[side][KING] > 1) return std::string(name) + " has more than one king";
    if (count[side][PAWN] > MaxPawnsOfSide)
      return std::string(name) + " has more than " + std::to_string(MaxPawnsOfSide) + " pawns";
    for (int kind = KNIGHT; kind <= QUEEN; ++kind) {
      if (count[side][kind] > MaxMenOfKind) {
        char letter = PieceLetters[kind];
        if (side == WHITE) letter = static_cast<char>(std::toupper(letter));
        return std::string(name) + " has more than " + std::to_string(MaxMenOfKind) + " men '" +
               letter + "'";
      }
    }
    if (!MenFitMoveList(count[side]))
      return std::string(name) + " has more men than a move list can hold the moves of";
  }
  return "";
}

std::string ParseCastling(const std::string& field, Position& pos) {
  pos.castling = 0;
  if (field == "-") return "";
  for (char c : field) {
    int right = 0;
    switch (c) {
    case 'K':
      right = CASTLE_WK;
      break;
    case 'Q':
      right = CASTLE_WQ;
      break;
    case 'k':
      right = CASTLE_BK;
      break;
    case 'q':
      right = CASTLE_BQ;
      break;
    default:
      return "malformed castling field '" + field + "'";
    }
    // A repeated letter, as in "KK", makes the field malformed.
    if (pos.castling & right) return "malformed castling field '" + field + "'";
    pos.castling |= right;
  }
  // A right survives only where king and rook still stand on their squares.
  auto holds = [&](int sq, int kind, int side) {
    return pos.board[sq].kind == kind && pos.board[sq].side == side;
  };
  // Squares 4, 0 and 7 are e1, a1 and h1; 60, 56 and 63 are e8, a8 and h8. A right that fails the
  // test is dropped without an error, so the placement must already be parsed.
  if (!holds(4, KING, WHITE) || !holds(7, ROOK, WHITE)) pos.castling &= ~CASTLE_WK;
  if (!holds(4, KING, WHITE) || !holds(0, ROOK, WHITE)) pos.castling &= ~CASTLE_WQ;
  if (!holds(60, KING, BLACK) || !holds(63, ROOK, BLACK)) pos.castling &= ~CASTLE_BK;
  if (!holds(60, KING, BLACK) || !holds(56, ROOK, BLACK)) pos.castling &= ~CASTLE_BQ;
  return "";
}

// A square no pawn can have just passed is ignored, as other engines do, and
// `note` says so; a real one is kept only where it can be taken.
std::string ParseEnPassant(const std::string& field, Position& pos, std::string& note) {
  pos.epSquare = 0;
  if (field == "-") return "";
  // Ranks count from 0: with White to move the square lies on the sixth rank, with Black to move
  // on the third.
  const int wantedRank = pos.sideToMove == WHITE ? 5 : 2;
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h' || field[1] - '1' != wantedRank)
    return "malformed en-passant field '" + field + "'";
  const int sq = wantedRank * 8 + (field[0] - 'a');
  const int s = pos.sideToMove;
  const int o = s ^ 1;
  // For "e6" with White to move, sq is 44, the pushed pawn stands on 36 (e5) and came from 52
  // (e7).
  const int pushed = s == WHITE ? sq - 8 : sq + 8; // the pawn that made the double step
  const int origin = s == WHITE ? sq + 8 : sq - 8; // the square it left
  auto is = [&](int square, int kind, int side) {
    return pos.board[square].kind == kind && pos.board[square].side == side;
  };
  if (!is(pushed, PAWN, o) || pos.board[sq].kind != EMPTY || pos.board[origin].kind != EMPTY) {
    note = "en-passant square " + field + " ignored: no pawn can have just passed it";
    return "";
  }
  // The file tests stop a wrap round the edge: one past h5 (39) is a6 (40), which is no neighbour.
  // Only a pawn beside the pushed one can take it, and whether that capture would expose its king
  // is not examined.
  const bool beside = (FileOf(pushed) < 7 && is(pushed + 1, PAWN, s)) ||
                      (FileOf(pushed) > 0 && is(pushed - 1, PAWN, s));
  if (beside) pos.epSquare = sq;
  return "";
}

} // namespace

std::string ParseFen(const std::string& fen, Position& pos, std::string* note) {
  std::istringstream in(fen);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() != 4 && fields.size() != 6)
    return "a FEN has 4 or 6 fields, this one " + std::to_string(fields.size());

  Position p{};
  // Zeroed memory would not do: side 0 is Black, and the ray walk in attacks.cpp takes any square
  // whose side is not NO_SIDE as occupied.
  for (BoardSquare& b : p.board) b = {EMPTY, NO_SIDE};
  if (std::string error = ParsePlacement(fields[0], p); !error.empty()) return error;
  // The side must be known before ParseEnPassant, which derives the wanted rank and the pushed
  // pawn from it.
  if (fields[1] == "w")
    p.sideToMove = WHITE;
  else if (fields[1] == "b")
    p.sideToMove = BLACK;
  else
    return "unknown side to move '" + fields[1] + "'";
  if (std::string error = CheckMen(p); !error.empty()) return error;
  if (std::string error = ParseCastling(fields[2], p); !error.empty()) return error;
  std::string epNote;
  if (std::string error = ParseEnPassant(fields[3], p, epNote); !error.empty()) return error;
  if (fields.size() == 6) {
    int fullmove = 0;
    // With four fields the clock keeps the 0 it was initialised with. The move number is checked
    // but not stored.
    if (!ParseCount(fields[4], 0, p.halfmoveClock))
      return "malformed half-move clock '" + fields[4] + "'";
    if (!ParseCount(fields[5], 1, fullmove)) return "malformed move number '" + fields[5] + "'";
  }

  p.key = ComputeHashKey(p);
  // The side to move could otherwise capture the king at once.
  if (InCheck(p, p.sideToMove ^ 1)) return "the side not to move is in check";
  p.inCheck = InCheck(p, p.sideToMove);
  // Every error has returned by now, so a failed parse leaves both pos and note as the caller had
  // them.
  pos = p;
  if (note) *note = epNote;
  return "";
}

std::string PositionToFen(const Position& pos) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const BoardSquare b = pos.board[rank * 8 + file];
      if (b.kind == EMPTY) {
        ++empty;
        continue;
      }
      // A run of empty squares is written when a man ends it, or after the loop when it reaches
      // the h-file.
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = PieceLetters[b.kind];
      fen += b.side == WHITE ? static_cast<char>(std::toupper(letter)) : letter;
    }
    if (empty) fen += static_cast<char>('0' + empty);
    // Rank 0 is written last and takes no slash.
    if (rank) fen += '/';
  }
  fen += pos.sideToMove == WHITE ? " w " : " b ";
  std::string castling;
  if (pos.castling & CASTLE_WK) castling += 'K';
  if (pos.castling & CASTLE_WQ) castling += 'Q';
  if (pos.castling & CASTLE_BK) castling += 'k';
  if (pos.castling & CASTLE_BQ) castling += 'q';
  fen += castling.empty() ? "-" : castling;
  fen += ' ';
  // Zero can mean "none" because square 0 is a1, which is never an en-passant square.
  fen += pos.epSquare ? SquareName(pos.epSquare) : "-";
  // The move number is always written as 1, so a FEN with another number does not come back
  // unchanged.
  fen += ' ' + std::to_string(pos.halfmoveClock) + " 1";
  return fen;
}
