/*
 * Works out the result of a self-play game, returning nothing while the game goes on.
 * PlaySelfPlayGame asks ResultByRules and then ResultByTables before it searches a position, and
 * Adjudicate once a search has given a score. The first two judge by the positions alone, while
 * Adjudicate keeps its counts in the game's ScoreRun and so must get the plies in order.
 */
#include "datagen/game_end.h"

#include "board/notation.h"
#include "datagen/training_data.h"
#include "egtb/tb_adapter.h"

namespace {

uint8_t WinFor(int side) {
  return side == WHITE ? WhiteWon : BlackWon;
}

// The third time the position stands with the same side to move, since the
// last capture or pawn move.
bool ThirdRepetition(const std::vector<Position>& line) {
  const Position& pos = line.back();
  const int last = static_cast<int>(line.size()) - 1;
  int seen = 1;
  // Steps of 2 keep to the same side to move. The line may be shorter than the clock, as an
  // opening can come with its clock running, hence the second bound. Matches 4 and 8 plies back
  // make `seen` 3.
  for (int d = 2; d <= pos.halfmoveClock && d <= last; d += 2)
    if (line[last - d].key == pos.key && ++seen == 3) return true;
  return false;
}

// No sequence of moves mates: kings alone, a king and one minor piece
// against a bare king, or bishops of one square colour on either side.
bool DeadPosition(const Position& pos) {
  const PieceList(&men)[2][7] = pos.pieceLists;
  for (int side : {WHITE, BLACK})
    if (men[side][PAWN].count + men[side][ROOK].count + men[side][QUEEN].count > 0) return false;
  const int knights = men[WHITE][KNIGHT].count + men[BLACK][KNIGHT].count;
  const int bishops = men[WHITE][BISHOP].count + men[BLACK][BISHOP].count;
  if (knights + bishops <= 1) return true;
  if (knights > 0) return false;
  const auto colour = [](int square) { return (FileOf(square) + RankOf(square)) & 1; };
  int light = 0;
  // The squares of a piece list start at index 1.
  for (int side : {WHITE, BLACK})
    for (int i = 1; i <= men[side][BISHOP].count; ++i)
      light += colour(men[side][BISHOP].squares[i]);
  return light == 0 || light == bishops;
}

} // namespace

std::optional<uint8_t> ResultByRules(const std::vector<Position>& line) {
  const Position& pos = line.back();
  MoveList legal;
  // Tested before the draws below, so a mate given on the hundredth half-move still wins.
  if (LegalMoves(pos, legal) == 0) return pos.inCheck ? WinFor(pos.sideToMove ^ 1) : Drawn;
  if (pos.halfmoveClock >= 100 || ThirdRepetition(line) || DeadPosition(pos)) return Drawn;
  return std::nullopt;
}

std::optional<uint8_t> ResultByTables(const Position& pos) {
  // The tables know nothing of castling.
  if (TbMaxMen == 0 || MenOnBoard(pos) > TbMaxMen || pos.castling != 0) return std::nullopt;
  const int score = TbProbePosition(pos, 0);
  if (score == TbNoResult) return std::nullopt;
  if (score == 0) return Drawn;
  return WinFor(score > 0 ? pos.sideToMove : pos.sideToMove ^ 1);
}

std::optional<uint8_t> Adjudicate(const AdjudicationSettings& settings, const Position& pos,
                                  int score, int ply, ScoreRun& run) {
  // The score is the mover's: -1000 with Black to move is +1000 for White, so a run goes on
  // through both sides' plies.
  const int white = pos.sideToMove == WHITE ? score : -score;
  run.whiteWinning = white >= settings.winScore ? run.whiteWinning + 1 : 0;
  run.blackWinning = -white >= settings.winScore ? run.blackWinning + 1 : 0;
  const bool late = ply >= 2 * settings.drawFromMove;
  run.drawish =
      late && white <= settings.drawScore && -white <= settings.drawScore ? run.drawish + 1 : 0;
  if (settings.winPlies > 0 && run.whiteWinning >= settings.winPlies) return WhiteWon;
  if (settings.winPlies > 0 && run.blackWinning >= settings.winPlies) return BlackWon;
  if (settings.drawPlies > 0 && run.drawish >= settings.drawPlies) return Drawn;
  return std::nullopt;
}
