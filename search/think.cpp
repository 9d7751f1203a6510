#include "search/think.h"

#include <cstring>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "egtb/tb_adapter.h"
#include "eval/game_stage.h"
#include "host/import_position.h"
#include "host/reports.h"
#include "host/session.h"
#include "search/scores.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int MaxIterationDepth = 58;
constexpr int AspirationWindow = 25;
constexpr int RootDepthOffset = 48;
constexpr int MaxGeneration = 100;
constexpr int ReSearches = 2;

inline int MenOnBoard(const Position& pos) {
  return pos.pieceCount[WHITE] + pos.pieceCount[BLACK] + pos.pieceLists[WHITE][PAWN].count +
         pos.pieceLists[BLACK][PAWN].count;
}

// Resumes shallower when the game went the way the last variation predicted.
int ChooseStartDepth(Move lastMove) {
  int depth = 1;
  if (PvTable[0][0] != 0 && PvTable[0][0] == lastMove)
    depth = LastCompletedDepth - 1;
  else if (PvTable[0][1] != 0 && PvTable[0][1] == lastMove)
    depth = LastCompletedDepth - 2;
  return depth < 1 ? 1 : depth;
}

// Plants the variation in the table so that the next iteration tries it first.
void PlantPv(const Position& root) {
  Position scratch = root;
  for (int i = 0; i <= MaxPly && PvTable[0][i] != 0; ++i) {
    TtStorePvMove(scratch.key, static_cast<int>(PvTable[0][i]));
    if (!MakeMove(scratch, PvTable[0][i])) break;
  }
}

// One iteration: the root search inside an aspiration window that widens at
// most twice; a third failure is accepted as the iteration's score.
int SearchIteration() {
  if (IterationDepth == StartDepth) {
    RootAlpha = -MateScore;
    RootBeta = MateScore;
  } else {
    RootAlpha = PrevIterationScore - AspirationWindow;
    RootBeta = PrevIterationScore + AspirationWindow;
  }
  int allowance = ReSearches;
  for (;;) {
    const int score = Search(RootAlpha, RootBeta, IterationDepth * 64 + RootDepthOffset - 64, 0);
    if (score == TimeoutScore || allowance == 0) return score;
    if (score <= RootAlpha) {
      RootBeta = allowance == ReSearches ? RootAlpha + 1 : MateScore;
      RootAlpha = -MateScore;
    } else if (score >= RootBeta) {
      RootAlpha = allowance == ReSearches ? RootBeta - 1 : -MateScore;
      RootBeta = MateScore;
    } else {
      return score;
    }
    allowance -= 1;
  }
}

} // namespace

int Think(Position root, int budget, int gameLength) {
  GameLength = gameLength;
  StartDepth = ChooseStartDepth(root.lastMove);
  if (SearchGeneration > MaxGeneration || SearchGeneration < 0) SearchGeneration = 1;
  SearchGeneration += 1;
  NodeCount = 0;
  PollCounter = 0;
  SetGameStage(root);
  RootTbScore = MenOnBoard(root) <= TbMaxMen ? TbProbePosition(root, 0) : -1;
  PvTable[0][0] = 0;
  if (SetTimeLimits(budget)) StartDepth = 1;
  StartSearchClock();
  root.key ^= StageKeys[GameStage];
  LastCompletedDepth = 1;
  std::memset(HistoryTable, 0, sizeof HistoryTable);

  // A root search that fails low on every move clears the root's entry; should
  // the re-search be cut off before its first move returns, the move of the
  // last accepted iteration stands instead of no move at all.
  Move accepted = 0;
  auto bestMove = [&] { return static_cast<int>(PvTable[0][0] ? PvTable[0][0] : accepted); };
  for (IterationDepth = StartDepth; IterationDepth <= MaxIterationDepth; ++IterationDepth) {
    ReportDepth(IterationDepth);
    if (StopRequested()) return bestMove();
    PlyStack[0] = root;
    NodeCount += 1;
    const int score = SearchIteration();
    PlantPv(root);
    if (score == TimeoutScore) break;
    ReportPv(PvTable[0], score, NodeCount);
    accepted = PvTable[0][0];
    PrevIterationScore = score;
    LastCompletedDepth = IterationDepth;
    // A forced mate or tablebase result is not deepened further.
    if ((score > DecisiveScore || score < -DecisiveScore) && IterationDepth > 2) break;
  }
  return bestMove();
}
