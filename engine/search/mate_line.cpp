#include "search/mate_line.h"

#include <utility>

#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/scores.h"

namespace {

bool IsLegal(const Position& pos, Move move) {
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i)
    if (legal.entries[i].move == move) return true;
  return false;
}

bool IsMated(const Position& pos) {
  MoveList legal;
  return pos.inCheck && LegalMoves(pos, legal) == 0;
}

// The move that keeps the tablebases' score of pos at `ply`, 0 when they do
// not know it.
Move TablebaseMove(const Position& pos, int ply) {
  if (MenOnBoard(pos) > TbMaxMen) return 0;
  const int score = TbProbePosition(pos, ply);
  if (score == TbNoResult) return 0;
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    Position child = pos;
    MakeMove(child, legal.entries[i].move);
    const int reply = TbProbePosition(child, ply + 1);
    if (reply != TbNoResult && -reply == score) return legal.entries[i].move;
  }
  return 0;
}

// The table's move for pos when it is legal there, else 0.
Move LegalHashMove(const TranspositionTable& tt, const Position& pos) {
  const Move move = static_cast<Move>(TtHashMove(tt, pos.key));
  return move != 0 && IsLegal(pos, move) ? move : 0;
}

// The exact mate search: n counts the mating side's moves still to come. It
// only answers from what it has searched in full; once the budget is spent
// every answer is "no", and its caller drops the whole completion.
struct MateSearch {
  const TranspositionTable* tt;
  int nodesLeft;
  bool spent = false;
};

// Makes `move` on child, a copy of pos; false for an illegal move and once
// the budget is spent.
bool TryMove(MateSearch& s, const Position& pos, Move move, Position& child) {
  if (s.nodesLeft == 0) s.spent = true;
  if (s.spent) return false;
  --s.nodesLeft;
  CopyPosition(child, pos);
  return MakeMove(child, move) != 0;
}

bool HasLegalMove(MateSearch& s, const Position& pos) {
  MoveList list;
  GenerateMoves(pos, list);
  Position child;
  for (int i = 0; i < list.count; ++i)
    if (TryMove(s, pos, list.entries[i].move, child)) return true;
  return false;
}

// Moves the table's move for pos, when the list holds it, to the front.
void TableMoveFirst(const MateSearch& s, const Position& pos, MoveList& list) {
  const Move hashMove = static_cast<Move>(TtHashMove(*s.tt, pos.key));
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].move != hashMove) continue;
    std::swap(list.entries[0], list.entries[i]);
    return;
  }
}

Move MatingMove(MateSearch& s, const Position& pos, int n);

// True when the defender to move in pos is mated within n moves of the
// mating side, whatever it plays.
bool EveryReplyMated(MateSearch& s, const Position& pos, int n) {
  MoveList list;
  GenerateMoves(pos, list);
  TableMoveFirst(s, pos, list);
  Position child;
  bool anyReply = false;
  for (int i = 0; i < list.count; ++i) {
    if (!TryMove(s, pos, list.entries[i].move, child)) continue;
    anyReply = true;
    if (MatingMove(s, child, n) == 0) return false;
  }
  return !s.spent && (anyReply || pos.inCheck);
}

// Ordering tiers of the mating side's moves: the table's move, then checks,
// then the rest, each tier in the generator's order (captures first).
// The generator's scores stay below 1 << 26.
constexpr int TableMoveTier = 1 << 28;
constexpr int CheckTier = 1 << 27;

// A move of the side to move in pos that mates within n moves, 0 when there
// is none (or the budget ran out before one was found).
Move MatingMove(MateSearch& s, const Position& pos, int n) {
  MoveList list;
  GenerateMoves(pos, list);
  const Move hashMove = static_cast<Move>(TtHashMove(*s.tt, pos.key));
  // Every move made once: a check that leaves no reply mates at once; the
  // moves kept are ranked for the deeper search. With one move left only a
  // check can mate.
  Position child;
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    MoveEntry entry = list.entries[i];
    if (!TryMove(s, pos, entry.move, child)) continue;
    if (child.inCheck && !HasLegalMove(s, child)) return s.spent ? 0 : entry.move;
    if (n == 1) continue;
    if (child.inCheck) entry.score += CheckTier;
    if (entry.move == hashMove) entry.score += TableMoveTier;
    list.entries[kept++] = entry;
  }
  list.count = kept;
  for (int i = 0; i < list.count; ++i) {
    PickNext(list, i);
    const Move move = list.entries[i].move;
    // Every move kept is legal: a refusal here is the budget's.
    if (!TryMove(s, pos, move, child)) return 0;
    if (EveryReplyMated(s, child, n - 1)) return move;
    if (s.spent) return 0;
  }
  return 0;
}

// The reply of the defender to move in pos that puts off longest a mate the
// mating side gives within n moves, and that side's answer to it: the first
// reply (the table's first) not mated sooner. False when every reply is
// mated sooner, when one escapes the mate, or when the budget runs out.
bool LongestDefence(MateSearch& s, const Position& pos, int n, Move& reply, Move& answer) {
  MoveList list;
  GenerateMoves(pos, list);
  TableMoveFirst(s, pos, list);
  Position child;
  for (int i = 0; i < list.count; ++i) {
    if (!TryMove(s, pos, list.entries[i].move, child)) continue;
    if (n > 1 && MatingMove(s, child, n - 1) != 0) continue;
    answer = s.spent ? 0 : MatingMove(s, child, n);
    if (answer == 0 || s.spent) return false;
    reply = list.entries[i].move;
    return true;
  }
  return false;
}

// Leads the line on from its first `from` moves to ply `plies`: the
// tablebases' moves, the table's when `tableMoves`, else the mate search's.
// True when it ends in the mate there.
bool LeadToMate(MateSearch& s, const Position& root, int from, int plies, bool tableMoves,
                Move* line) {
  Position pos = root;
  for (int i = 0; i < from; ++i) MakeMove(pos, line[i]);
  int length = from;
  while (length < plies) {
    Move next = TablebaseMove(pos, length);
    if (next == 0 && tableMoves) next = LegalHashMove(*s.tt, pos);
    if (next != 0) {
      line[length++] = next;
      MakeMove(pos, next);
      continue;
    }
    const int remaining = plies - length;
    if (remaining % 2 == 1) {
      next = MatingMove(s, pos, (remaining + 1) / 2);
      if (next == 0) return false;
      line[length++] = next;
      MakeMove(pos, next);
      continue;
    }
    Move reply = 0, answer = 0;
    if (!LongestDefence(s, pos, remaining / 2, reply, answer)) return false;
    line[length++] = reply;
    MakeMove(pos, reply);
    line[length++] = answer;
    MakeMove(pos, answer);
  }
  return IsMated(pos);
}

} // namespace

int CompleteMateLine(const TranspositionTable& tt, const Position& root, const Move* pv, int score,
                     Move* line, int nodeBudget) {
  Position pos = root;
  int length = 0;
  for (; length < MaxPly && pv[length] != 0 && IsLegal(pos, pv[length]); ++length) {
    line[length] = pv[length];
    MakeMove(pos, pv[length]);
  }
  line[length] = 0;
  const bool decisive = score > DecisiveScore || score < -DecisiveScore;
  const int plies = MateScore - (score > 0 ? score : -score);
  if (!decisive || plies > MaxPly || length >= plies) return length;

  // The table's moves first, as the search left them; when they lead
  // elsewhere, the mate search alone from where the variation stops; last
  // from its first move alone, the one the score is for, since a variation
  // of a pruned tree may go on with a slower mate than the score's.
  struct Attempt {
    int from;
    bool tableMoves;
  };
  const Attempt attempts[] = {{length, true}, {length, false}, {1, false}};
  const int attemptCount = length > 1 ? 3 : 2;
  MateSearch search{&tt, nodeBudget};
  for (int i = 0; i < attemptCount && !search.spent; ++i) {
    if (!LeadToMate(search, root, attempts[i].from, plies, attempts[i].tableMoves, line)) continue;
    line[plies] = 0;
    return plies;
  }
  for (int i = 0; i < length; ++i) line[i] = pv[i];
  line[length] = 0;
  return length;
}
