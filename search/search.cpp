#include "search/search.h"

#include <algorithm>

#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "egtb/tb_adapter.h"
#include "eval/game_stage.h"
#include "host/import_position.h"
#include "host/reports.h"
#include "host/session.h"
#include "search/quiesce.h"
#include "search/scores.h"
#include "search/search_state.h"
#include "search/time_control.h"
#include "search/transposition.h"

namespace {

constexpr int CheckExtension = 48;
constexpr int SingleReplyExtension = 48;
constexpr int RecaptureExtension = 48;
constexpr int ThreatExtension = 48;
constexpr int PawnPushExtension = 48;
constexpr int NullMoveReduction = 128;
constexpr int FutilityDepthLimit = 192;
constexpr int OnePly = 64;
constexpr int DeepNullDepth = 384; // from here the null move reduces by 192
constexpr int DeepNullMoveReduction = 192;
constexpr int NullMaterialMargin = 100;
constexpr int NullPlyLimit = 57;
constexpr int ExtensionPlyLimit = 57;
constexpr int ShallowFutilityDepth = 128;
constexpr int ShallowFutilityMargin = 50;
constexpr int DeepFutilityMargin = 1000 + 50; // a queen more
constexpr int IidReduction = 128;
constexpr int RootFailLowDepth = 3; // iterations above this end the root on a first-move fail low
constexpr int CurrentMoveReportDepth = 4; // root moves are announced above this iteration

// What a node returns once it sees the stop: 0, which its parent takes as a
// score; at the root the iteration is abandoned as after a timeout, so that a
// root move whose search was cut short never becomes the best move.
inline int StoppedScore(int ply) {
  return ply == 0 ? TimeoutScore : 0;
}

inline int StoredDepth(int depth) {
  return (depth >> 5) + 1;
}

inline int MenOnBoard(const Position& pos) {
  return pos.pieceCount[WHITE] + pos.pieceCount[BLACK] + pos.pieceLists[WHITE][PAWN].count +
         pos.pieceLists[BLACK][PAWN].count;
}

// Swaps the highest-scored entry of i..count-1 into place i (earlier wins
// ties).
inline void PickNext(MoveList& list, int i) {
  int best = i;
  for (int j = i + 1; j < list.count; ++j)
    if (list.entries[j].score > list.entries[best].score) best = j;
  if (best != i) std::swap(list.entries[i], list.entries[best]);
}

// A node is full-window when its window holds the root's (seen from its side).
inline bool IsFullWindow(int alpha, int beta, int ply) {
  if (ply == 0) return true;
  if ((ply & 1) == 0)
    return alpha <= std::max(RootAlpha, -DecisiveScore) &&
           beta >= std::min(RootBeta, DecisiveScore);
  return alpha <= std::max(-RootBeta, -DecisiveScore) &&
         beta >= std::min(-RootAlpha, DecisiveScore);
}

inline bool IsRepetition(HashKey key, int ply, int halfmoveClock) {
  for (int d = 2; d <= halfmoveClock; d += 2) {
    const int index = GameLength + ply - d;
    if (index < 1) break;
    if (GameKeys[index] == key) return true;
  }
  return false;
}

inline void MakeNullMove(const Position& pos, Position& child) {
  child = pos;
  child.sideToMove = pos.sideToMove ^ 1;
  child.key ^= WhiteToMoveKey;
  child.key ^= BlackToMoveKey;
  child.key ^= EpKeys[pos.epSquare];
  child.key ^= EpKeys[0];
  child.epSquare = 0;
  child.lastMove = 0;
  child.material = -pos.material;
  child.halfmoveClock = 0;
}

inline void RewardCutoff(const Position& pos, Move move, int n) {
  HistoryTable[MoveFrom(move)][MoveTo(move)] += n + 1;
  Move* killers = KillerSlots[pos.sideToMove];
  killers[2] = killers[1];
  killers[1] = killers[0];
  killers[0] = move;
}

// The depth of the child after this node's extensions, in 1/64 ply; each
// extension stops the checks once it reaches a new whole ply.
inline int ExtendedDepth(const Position& pos, const Position& child, Move move, int depth, int ply,
                         const MoveList& list, int threat) {
  int n = depth;
  if ((depth >> 6) + ply >= ExtensionPlyLimit) return n;
  const int wholePlies = depth >> 6;
  const int flags = MoveFlags(move);
  const int to = MoveTo(move);
  if (child.inCheck) n += CheckExtension;
  if ((n >> 6) > wholePlies) return n;
  if (pos.inCheck && list.count == 1) n += SingleReplyExtension;
  if ((n >> 6) > wholePlies) return n;
  if ((flags & MOVE_CAPTURE) && (MoveFlags(pos.lastMove) & MOVE_CAPTURE) && ply > 0 &&
      PlyStack[ply - 1].material == child.material && pos.board[to].kind > PAWN)
    n += RecaptureExtension;
  if ((n >> 6) > wholePlies) return n;
  if (threat) n += ThreatExtension;
  if ((n >> 6) > wholePlies) return n;
  if ((flags & MOVE_PAWN) && (to > 48 || to < 17)) n += PawnPushExtension;
  if ((n >> 6) > wholePlies) return n;
  if (n < OnePly && child.inCheck) n = OnePly;
  return n;
}

} // namespace

int Search(int alpha, int beta, int depth, int ply) {
  const Position& pos = PlyStack[ply];
  alpha = std::max(alpha, ply - MateScore);
  const int entryAlpha = alpha;
  int best = ply - MateScore;
  Move bestMove = 0;
  int threat = 0;
  int nullAdvice = 1;
  int hashMove = 0;
  bool noLegalMove = true;

  if (ply == 0) {
    hashMove = TtHashMove(pos.key);
  } else {
    // Every early return below leaves no variation behind, never a stale one
    // that PlantPv would play on the next iteration's root.
    PvTable[ply][ply] = 0;
    if (TimeIsUp()) return TimeoutScore;
    const HashKey recorded = pos.key ^ StageKeys[GameStage];
    GameKeys[GameLength + ply] = recorded;
    if (pos.halfmoveClock >= 100) return 0;
    if (IsRepetition(recorded, ply, pos.halfmoveClock)) return 0;

    const int stored =
        TtProbe(pos.key, alpha, beta, StoredDepth(depth), &threat, &nullAdvice, &hashMove);
    if (stored != TtMiss) {
      PvTable[ply][ply] = 0;
      return stored;
    }
    if (GameStage > 1) {
      const int men = MenOnBoard(pos);
      if (men == 2) return 0;
      if (men <= TbMaxMen) {
        const int tb = TbProbePosition(pos, ply);
        if (tb != -1) {
          if (ply == 1) Ply1TbHit = 1;
          return tb;
        }
      }
    }

    const int R = depth >= DeepNullDepth ? DeepNullMoveReduction : NullMoveReduction;
    if (!pos.inCheck && nullAdvice && ply < NullPlyLimit && pos.pieceCount[pos.sideToMove] > 1 &&
        pos.lastMove != 0 && pos.material > beta - NullMaterialMargin) {
      NodeCount += 1;
      Position& child = PlyStack[ply + 1];
      MakeNullMove(pos, child);
      const bool deep = depth >= R + OnePly;
      int v = deep ? -Search(-beta, -beta + 1, depth - R - OnePly, ply + 1)
                   : -Quiesce(ply + 1, -beta, -beta + 1);
      if (v == -TimeoutScore) return TimeoutScore;
      if (v >= beta) {
        if (deep) {
          // Verify with the same side to move and no null move at its root.
          NodeCount += 1;
          child = pos;
          child.lastMove = 0;
          v = Search(beta - 1, beta, depth - R - OnePly, ply + 1);
          if (v == TimeoutScore) return TimeoutScore;
        }
        if (v >= beta) {
          TtStore(pos.key, v, beta - 1, beta, StoredDepth(depth), 0, threat);
          PvTable[ply][ply] = 0;
          return beta;
        }
      } else if (v <= -DecisiveScore && deep) {
        threat = 1;
      }
    }
  }

  if (StopRequested()) return StoppedScore(ply);
  const bool fullWindow = IsFullWindow(alpha, beta, ply);
  CurrentHashMove = hashMove;

  if (fullWindow && hashMove == 0 && depth > IidReduction) {
    PlyStack[ply + 1] = pos;
    int r = Search(alpha, beta, depth - IidReduction, ply + 1);
    if (r == TimeoutScore) return TimeoutScore;
    if (r <= alpha) {
      r = Search(-MateScore, beta, depth - IidReduction, ply + 1);
      if (r == TimeoutScore) return TimeoutScore;
    }
    CurrentHashMove = PvTable[ply + 1][ply + 1];
  }

  MoveList& list = PlyMoveLists[ply];
  GenerateMoves(pos, list);

  bool futility = false;
  int margin = 0;
  if (fullWindow) {
    // Order by the evaluation after each move.
    for (int i = 0; i < list.count; ++i) {
      MoveEntry& entry = list.entries[i];
      if (entry.move == CurrentHashMove) continue;
      PlyStack[ply + 1] = pos;
      if (MakeMove(PlyStack[ply + 1], entry.move))
        entry.score = -Quiesce(ply + 1, MateScore, -MateScore);
    }
  } else {
    futility = depth < FutilityDepthLimit && !pos.inCheck && !pos.extended && IterationDepth > 2 &&
               depth >= OnePly;
    margin = depth < ShallowFutilityDepth ? ShallowFutilityMargin : DeepFutilityMargin;
  }

  int legalMoves = 0;
  for (int i = 0; i < list.count; ++i) {
    PickNext(list, i);
    const Move move = list.entries[i].move;
    if (best >= beta) break;
    NodeCount += 1;
    PollCounter += 1;
    Position& child = PlyStack[ply + 1];
    child = pos;
    if (!MakeMove(child, move)) continue;
    TtPrefetch(child.key);
    if (ply == 0 && IterationDepth > CurrentMoveReportDepth) {
      legalMoves += 1;
      ReportCurrentMove(move, legalMoves, NodeCount);
    }

    int n = ExtendedDepth(pos, child, move, depth, ply, list, threat);
    child.extended = (n >> 6) > (depth >> 6) ? 1 : 0;
    if (futility && n == depth && margin - child.material <= alpha) n -= OnePly;
    if (ply == 0) Ply1TbHit = 0;

    int r;
    if (n < OnePly) {
      // A leaf answered by the table has no variation of its own.
      PvTable[ply + 1][ply + 1] = 0;
      int v = TtProbe(child.key, -beta, -alpha, 0, &threat, &nullAdvice, &hashMove);
      if (v == TtMiss) {
        v = Quiesce(ply + 1, -beta, -alpha);
        TtStore(child.key, v, -beta, -alpha, 0, 0, 0);
      }
      r = -v;
    } else {
      const bool first = noLegalMove;
      r = first ? -Search(-beta, -alpha, n - OnePly, ply + 1)
                : -Search(-alpha - 1, -alpha, n - OnePly, ply + 1);
      if (r == -TimeoutScore) return TimeoutScore;
      // A winning tablebase move counts only if it keeps the root's own
      // result: one that mates later than the tables prove is no gain.
      if (ply == 0 && Ply1TbHit && r > DecisiveScore && r < RootTbScore) r = alpha;
      if (!first && alpha < r && r < beta) {
        r = -Search(-beta, -alpha, n - OnePly, ply + 1);
        if (r == -TimeoutScore) return TimeoutScore;
      }
    }

    // The flag never clears during a search: unset now, it was unset
    // throughout, and the move's score is whole.
    if (ply == 0 && StopRequested()) return TimeoutScore;

    if (ply == 0 && noLegalMove && IterationDepth > RootFailLowDepth) {
      ExtendTimeOnRootFailLow(r);
      if (r <= alpha) {
        // Let the driver widen the window without searching the other moves.
        ReportPv(PvTable[0], r, NodeCount);
        return r;
      }
    }

    noLegalMove = false;
    best = std::max(best, r);
    if (r > alpha) {
      alpha = r;
      bestMove = move;
      UpdatePv(ply, move);
      if (ply == 0) ReportPv(PvTable[0], r, NodeCount);
      if (r >= beta) RewardCutoff(pos, move, n);
    }
    if (StopRequested()) return StoppedScore(ply);
  }

  if (noLegalMove && ply > 0 && !pos.inCheck) best = 0; // stalemate
  TtStore(pos.key, best, entryAlpha, beta, StoredDepth(depth), bestMove, threat);
  if (bestMove == 0) PvTable[ply][ply] = 0;
  return best;
}
