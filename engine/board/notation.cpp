/*
 * Filters generated moves down to the legal ones by playing each on a copy of the position, and
 * writes moves as UCI and SAN text. UCI text is read by writing out the legal moves until one
 * matches, so reading and writing share one spelling. SAN uses the legal list twice: before the
 * move to disambiguate it, and after it to tell mate from check.
 */
#include "board/notation.h"

#include <cctype>

#include "board/make_move.h"
#include "board/movegen.h"

namespace {

std::string SquareName(int sq) {
  return {static_cast<char>('a' + FileOf(sq)), static_cast<char>('1' + RankOf(sq))};
}

// Indexed by piece kind, with the space in EMPTY's place: QUEEN is 5, which gives 'Q'.
constexpr char UpperLetters[] = " PNBRQK";
constexpr char LowerLetters[] = " pnbrqk";

} // namespace

int LegalMoves(const Position& pos, MoveList& list) {
  MoveList pseudo;
  GenerateMoves(pos, pseudo);
  list.count = 0;
  for (int i = 0; i < pseudo.count; ++i) {
    Position next = pos;
    if (MakeMove(next, pseudo.entries[i].move)) list.entries[list.count++] = pseudo.entries[i];
  }
  return list.count;
}

std::string MoveToUci(Move move) {
  if (move == 0) return "0000";
  std::string text = SquareName(MoveFrom(move)) + SquareName(MoveTo(move));
  if (MoveFlags(move) & MOVE_PROMOTION) text += LowerLetters[MovePromotion(move)];
  return text;
}

Move ParseUciMove(const Position& pos, const std::string& text) {
  std::string wanted = text;
  // Only a promotion letter is lowered: "e7e8Q" can match "e7e8q", while "E2E4" matches nothing
  // and gives 0.
  if (wanted.size() == 5)
    wanted[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(wanted[4])));
  MoveList list;
  LegalMoves(pos, list);
  for (int i = 0; i < list.count; ++i)
    if (MoveToUci(list.entries[i].move) == wanted) return list.entries[i].move;
  return 0;
}

std::string MoveToSan(const Position& pos, Move move) {
  const int from = MoveFrom(move);
  const int to = MoveTo(move);
  const int flags = MoveFlags(move);
  const int kind = pos.board[from].kind;
  std::string san;
  if (flags & MOVE_CASTLE) {
    san = FileOf(to) == 6 ? "O-O" : "O-O-O";
  } else if (kind == PAWN) {
    // En passant carries MOVE_CAPTURE too, so it is also written with the file and x, as in
    // "exd6".
    if (flags & MOVE_CAPTURE) san = std::string(1, static_cast<char>('a' + FileOf(from))) + 'x';
    san += SquareName(to);
    if (flags & MOVE_PROMOTION) san += std::string("=") + UpperLetters[MovePromotion(move)];
  } else {
    san = UpperLetters[kind];
    // Disambiguate against other legal moves of the same kind to the same square.
    MoveList list;
    LegalMoves(pos, list);
    bool ambiguous = false, sameFile = false, sameRank = false;
    for (int i = 0; i < list.count; ++i) {
      const Move other = list.entries[i].move;
      const int otherFrom = MoveFrom(other);
      if (other == move || MoveTo(other) != to || otherFrom == from ||
          pos.board[otherFrom].kind != kind)
        continue;
      ambiguous = true;
      sameFile |= FileOf(otherFrom) == FileOf(from);
      sameRank |= RankOf(otherFrom) == RankOf(from);
    }
    // The file is preferred: knights on b1 and f3 give "Nbd2". Rooks on d1 and d5 share it, so the
    // rank serves: "R1d3".
    if (ambiguous) {
      if (!sameFile)
        san += static_cast<char>('a' + FileOf(from));
      else if (!sameRank)
        san += static_cast<char>('1' + RankOf(from));
      else
        san += SquareName(from);
    }
    if (flags & MOVE_CAPTURE) san += 'x';
    san += SquareName(to);
  }
  Position next = pos;
  // Stalemate gets no suffix, as inCheck is then 0, and neither does a move that MakeMove refuses.
  if (MakeMove(next, move) && next.inCheck) {
    MoveList replies;
    san += LegalMoves(next, replies) == 0 ? '#' : '+';
  }
  return san;
}
