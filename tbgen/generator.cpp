// Retrograde analysis by distance levels. Every legal position starts with the
// number of its distinct successors in the same table and a summary of its
// exits (captures and promotions, read from the smaller tables). Positions
// resolved at ply d hand their result back along un-moves: a loss at d makes
// each predecessor a win at d + 1, a win at d takes one successor from each
// predecessor, which is lost at d + 1 once none is left (or later, when an exit
// loses more slowly). Whatever never resolves is a draw.
#include "tbgen/generator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "board/position.h"
#include "tbgen/compact_board.h"

using namespace tbgen;

namespace {

// Indexing by kind turns a man back into the letter KindOfLetter reads. The blank fills index 0,
// the value KindOfLetter gives for a letter that is no man, so both directions have to change
// together.
constexpr char MenLetters[] = " pnbrq"; // by kind

// Besides naming the kind, the result serves as the strength order in SortMen and
// TbGenMaterialName, and 0 doubles as "not a man". A 'k' also gives 0, which is how ParseName
// turns down a third king.
int KindOfLetter(char c) {
  switch (c) {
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
  default:
    return 0;
  }
}

// Strongest man first, so "pqr" becomes "qrp". Equal men end up next to each other, which the runs
// test in ParseName relies on.
std::string SortMen(std::string men) {
  std::sort(men.begin(), men.end(),
            [](char a, char b) { return KindOfLetter(a) > KindOfLetter(b); });
  return men;
}

// Exit summary of a position, from its mover's view: the quickest winning
// exit, else a drawing one, else the slowest losing one.
constexpr uint16_t ExitNone = 0, ExitWin = 1 << 14, ExitDraw = 2 << 14, ExitLoss = 3 << 14;
// The kind sits in the top two bits and the plies in the lower fourteen, so one 16-bit word holds
// both: a win in 5 plies is ExitWin | 5.
constexpr uint16_t ExitKindMask = 3 << 14, ExitPliesMask = (1 << 14) - 1;

// Folds one more exit into the summary, in any order of calls. Starting from ExitNone, child
// levels 4, 6, 0, 3 give loss in 4, loss in 6, draw, and finally win in 3.
uint16_t FoldExit(uint16_t info, uint8_t childLevel) {
  if (childLevel == 0) return (info & ExitKindMask) == ExitWin ? info : ExitDraw;
  // A level is plies + 1 and the exit move itself costs one ply, so the child's level is already
  // our own distance: a child mated on the spot has level 1 and makes this a win in 1.
  int plies = childLevel;    // the child's plies + 1
  if (childLevel % 2 == 1) { // the child's mover is mated: we win
    if ((info & ExitKindMask) != ExitWin || plies < (info & ExitPliesMask))
      return static_cast<uint16_t>(ExitWin | plies);
    return info;
  }
  uint16_t kind = info & ExitKindMask;
  if (kind == ExitWin || kind == ExitDraw) return info;
  // The losing side picks the exit that holds out longest, so a shorter loss does not replace a
  // longer one.
  if (kind == ExitLoss && (info & ExitPliesMask) >= plies) return info;
  return static_cast<uint16_t>(ExitLoss | plies);
}

// Looks up the position after a capture or promotion in its smaller table. The squares are
// rearranged into that table's slot order through exit.slots. When the sides trade places there,
// the ranks are flipped (x ^ 56) and the side to move is flipped with them; doing only one of the
// two would read another position. Bare kings count as a draw without a table.
uint8_t ExitLevel(const TbGenExit& exit, const int8_t* child, int childSide) {
  if (exit.kingsOnly) return 0;
  const TbGenTable& sub = *exit.table;
  int8_t sq[TbGenMaxMen] = {};
  for (int i = 0; i < sub.men && i < TbGenMaxMen; i++) {
    int x = child[exit.slots[i]];
    sq[i] = static_cast<int8_t>(exit.swapped ? x ^ 56 : x);
  }
  uint32_t index = Canonical(sub, sq, nullptr);
  return sub.level[exit.swapped ? childSide ^ 1 : childSide][index];
}

// Fills in the table's material layout and returns 1, or returns 0 for a name not in catalogue
// form. It expects a fresh table, since runs is only ever set to true here. Slots 0 and 1 are the
// kings, then come the first side's men, then the second's: "kqrkp" puts q and r in slots 2 and 3
// and p in slot 4.
int ParseName(const std::string& name, TbGenTable& t) {
  if (name.size() < 3 || name[0] != 'k') return 0;
  size_t second = name.find('k', 1);
  if (second == std::string::npos) return 0;
  std::string a = name.substr(1, second - 1), b = name.substr(second + 1);
  if (a.empty() || a.size() + b.size() > TbGenMaxMen - 2) return 0;
  for (char c : a + b) {
    if (!KindOfLetter(c)) return 0;
  }
  // Building the name again from its parts rejects any other spelling of the same material: "kpkq"
  // comes back as "kqkp" and is refused, so one material cannot end up under two keys.
  if (TbGenMaterialName(a, b) != name) return 0;
  t.name = name;
  t.men = 2;
  t.kinds[0] = t.kinds[1] = KING;
  t.owners[0] = 0;
  t.owners[1] = 1;
  for (int owner = 0; owner < 2; owner++) {
    for (char c : owner == 0 ? a : b) {
      t.kinds[t.men] = KindOfLetter(c);
      t.owners[t.men++] = owner;
    }
  }
  // Starts at 3 because slot 2 follows a king. Equal men of one side are neighbours after the
  // sorted-name check, so comparing with the previous slot finds them all.
  for (int i = 3; i < t.men; i++) {
    if (t.kinds[i] == t.kinds[i - 1] && t.owners[i] == t.owners[i - 1]) t.runs = true;
  }
  int pawnSides = (a.find('p') != std::string::npos) + (b.find('p') != std::string::npos);
  t.pawns = pawnSides > 0;
  t.pawnsBothSides = pawnSides == 2;
  // The first king has 32 squares with pawns (file mirror only) or 10 without, and the other men
  // have 64 each: "kqk" gives 10 << 12 = 40960 ids. Five men with pawns give 32 << 24, which fits
  // in 32 bits; a sixth man would not.
  t.normalCount = (t.pawns ? 32u : 10u) << (6 * (t.men - 1));
  return 1;
}

// The smaller table after a capture of slot `captured` and/or the promotion of
// slot `promoted` to `kind`, with the slots mapped.
TbGenExit MakeExit(const std::map<std::string, const TbGenTable*>& done, const TbGenTable& t,
                   int captured, int promoted, int kind) {
  // Slots keep the parent's numbering, with -1 for no capture or no promotion. The remaining men
  // are named, the table is found under that name, and its slots are then matched back to the
  // parent's.
  TbGenExit exit;
  std::string men[2];
  int kinds[TbGenMaxMen];
  for (int i = 2; i < t.men; i++) {
    kinds[i] = i == promoted ? kind : t.kinds[i];
    if (i != captured) men[t.owners[i]] += MenLetters[kinds[i]];
  }
  std::string name = TbGenMaterialName(men[0], men[1]);
  if (name.empty()) {
    exit.kingsOnly = true;
    return exit;
  }
  auto found = done.find(name);
  // BuildTable also asks for a promotion together with the loss of a man of the same side, which
  // no move produces and TbGenDependencies leaves out, so its table may be absent. For the exits
  // that moves do reach, done must hold the table, because ExitLevel dereferences it unchecked.
  if (found == done.end()) return exit;
  const TbGenTable& sub = *found->second;
  exit.table = &sub;
  // The catalogue puts the stronger side first, which need not be our side 0. If "kqkr" loses its
  // queen, the men are "" and "r", the name is "krk", and the first part "r" differs from "", so
  // the sides are swapped.
  exit.swapped = name.substr(1, name.find('k', 1) - 1) != SortMen(men[0]);
  int used = 0;
  for (int j = 0; j < sub.men; j++) {
    int owner = sub.owners[j] ^ (exit.swapped ? 1 : 0);
    for (int i = 0; i < t.men; i++) {
      int k = i < 2 ? KING : kinds[i];
      // The used mask keeps two equal men, such as a pair of rooks, from both being matched to the
      // same parent slot.
      if (i == captured || (used & (1 << i)) || t.owners[i] != owner || k != sub.kinds[j]) continue;
      exit.slots[j] = static_cast<int8_t>(i);
      used |= 1 << i;
      break;
    }
  }
  return exit;
}

// Runs body(worker, begin, end) over [0, count) in chunks and returns when all are done. A worker
// index belongs to one thread during the call, so the body may write to that worker's lists
// without locking. Small ranges run on the calling thread as worker 0, since starting threads
// would cost more than it gains.
template <class Body> void ParallelFor(int threads, uint32_t count, Body body) {
  constexpr uint32_t Chunk = 1 << 12;
  if (threads <= 1 || count < 2 * Chunk) {
    body(0, 0u, count);
    return;
  }
  std::vector<std::thread> pool;
  std::atomic<uint32_t> nextChunk{0};
  for (int w = 0; w < threads; w++) {
    pool.emplace_back([&, w] {
      for (;;) {
        // The counter may run past count by one chunk for each thread that finds nothing left, so
        // count has to stay well below the 32-bit limit.
        uint32_t begin = nextChunk.fetch_add(Chunk);
        if (begin >= count) return;
        body(w, begin, std::min(count, begin + Chunk));
      }
    });
  }
  for (auto& th : pool) th.join();
}

// Whether two moves from (or two un-moves to) a position of a pawnless table
// can reach one canonical position. They would have to be images of each
// other under a symmetry that fixes a king which stays put: with the first
// king in the triangle, that takes the first king on the long diagonal, or
// next to it while the second king stands on it. With pawns never: the file
// mirror fixes no square.
bool MayRepeat(const TbGenTable& t, const int8_t* sq) {
  if (t.pawns) return false;
  // File minus rank is 0 on the long diagonal and 1 or -1 on the squares next to it: a king on d3
  // gives 3 - 2 = 1, and then the second king must stand on the diagonal too.
  int a = FileOf(sq[0]) - RankOf(sq[0]);
  return a == 0 || ((a == 1 || a == -1) && FileOf(sq[1]) == RankOf(sq[1]));
}

// Drops the entries of ids that repeat another one. Two moves can only reach
// one canonical position when the frame of one of them had to be turned, so
// only those entries (flagged in turned) are compared.
int DropRepeats(uint32_t* ids, const uint8_t* turned, int n) {
  int any = 0;
  for (int k = 0; k < n; k++) any |= turned[k];
  if (!any) return n;
  uint8_t dropped[TbGenMaxChildren] = {};
  for (int k = 0; k < n; k++) {
    if (!turned[k]) continue;
    for (int j = 0; j < n; j++) {
      // Entries already dropped are passed over, so one of a group of equals survives even if all
      // were turned: for ids 7, 9, 7 with both 7s turned, the first goes and the last stays,
      // leaving 9, 7.
      if (j != k && !dropped[j] && ids[j] == ids[k]) {
        dropped[k] = 1;
        break;
      }
    }
  }
  int out = 0;
  for (int k = 0; k < n; k++) {
    if (!dropped[k]) ids[out++] = ids[k];
  }
  return out;
}

// What one worker collects during a parallel step, merged afterwards.
struct WorkerLists {
  // Ids resolved for the coming ply, by side to move.
  std::vector<uint32_t> next[2];
  std::vector<std::pair<int, uint32_t>> deferred[2]; // (plies, id)
  // Nodes resolved at the ply now running, whose side is the one Run is working on. They must be
  // passed back in that same ply, so they are kept out of next.
  std::vector<uint32_t> epResolved;
  uint64_t resolved = 0;
};

// State for solving one table. MarkLegal, MakeEpNodes and CountMoves must run in this order, as
// each sizes or reads what the one before left in t.level; Run then goes ply by ply, with
// Propagate and Update writing to the workers' lists and Merge collecting them. The struct is
// filled by position in an initializer list, so the order of the fields matters.
struct Solver {
  const TbGenContext& ctx;
  TbGenTable& t;
  std::vector<uint8_t> remaining[2]; // distinct same-table successors not yet lost for us
  // Covers the en-passant nodes as well, unlike remaining, because those nodes take the result of
  // their plain moves from their parent.
  std::vector<uint16_t> exitInfo[2];
  std::vector<std::vector<uint32_t>> pending[2]; // by plies
  // Ids resolved at exactly the ply being run, waiting to be passed back to their predecessors.
  std::vector<uint32_t> current[2];
  std::vector<WorkerLists> workers;
  uint64_t legal = 0, resolved = 0;
  bool overflow = false;

  int threads;

  int Workers() const { return std::max(1, threads); }

  void MarkLegal();
  void MakeEpNodes();
  void CountMoves();
  void CountEpNodes();
  void Propagate(int s, uint32_t id, int plies, WorkerLists& out);
  void Update(int s, uint32_t id, int plies, WorkerLists& out);
  void Merge(int plies);
  void Run();
};

// Ids start as TbGenBroken and become 0, meaning unresolved, only when they are legal for that
// side to move. Any position still 0 at the end of the run is a draw.
void Solver::MarkLegal() {
  t.level[0].assign(t.normalCount, TbGenBroken);
  t.level[1].assign(t.normalCount, TbGenBroken);
  std::vector<uint64_t> counts(Workers(), 0);
  ParallelFor(threads, t.normalCount, [&](int w, uint32_t begin, uint32_t end) {
    int8_t sq[TbGenMaxMen] = {}, canon[TbGenMaxMen] = {};
    for (uint32_t id = begin; id < end; id++) {
      Decode(t, id, sq);
      if (!Placeable(t, sq)) continue;
      // Canonical gets a copy, so sq stays as decoded for the check tests below whatever happens
      // to the argument.
      CopySquares(canon, sq);
      // Symmetric images of one position decode from several ids; only the id that Canonical maps
      // to itself is kept, and the others stay broken so that a position is solved and counted
      // once.
      if (Canonical(t, canon, nullptr) != id) continue;
      for (int s = 0; s < 2; s++) {
        // The side that has just moved may not have left its king in check. The same placement can
        // therefore be legal for one side to move and broken for the other.
        if (!InCheck(t, sq, s ^ 1)) {
          t.level[s][id] = 0;
          counts[w]++;
        }
      }
    }
  });
  for (uint64_t c : counts) legal += c;
}

// Positions right after a double push beside an enemy pawn carry the right to
// capture en passant; they are nodes of their own, appended after the plain ones.
void Solver::MakeEpNodes() {
  // Here s is the side that may capture and the pusher is the other one. The loop is serial
  // because a node's id is its place in epNodes, and Propagate finds the node again by subtracting
  // normalCount.
  if (!t.pawnsBothSides) return;
  int8_t sq[TbGenMaxMen] = {};
  for (int s = 0; s < 2; s++) {
    int pusher = s ^ 1;
    int dir = pusher == 0 ? 8 : -8;
    int pushedRank = pusher == 0 ? 3 : 4;
    for (uint32_t id = 0; id < t.normalCount; id++) {
      if (t.level[s][id] == TbGenBroken) continue;
      Decode(t, id, sq);
      for (int i = 2; i < t.men; i++) {
        if (t.owners[i] != pusher || t.kinds[i] != PAWN || RankOf(sq[i]) != pushedRank) continue;
        // For a pawn of side 0 on e4 (28) the passed square is e3 (20) and the origin e2 (12).
        // Both must be empty, otherwise the double push cannot have been the last move.
        int passed = sq[i] - dir, origin = sq[i] - 2 * dir;
        int free = 1, beside = 0;
        for (int j = 0; j < t.men; j++) {
          if (sq[j] == passed || sq[j] == origin) free = 0;
          // The rank test is needed next to the distance of one: h4 (31) and a5 (32) also differ
          // by one but are not neighbours.
          if (t.owners[j] == s && t.kinds[j] == PAWN && RankOf(sq[j]) == pushedRank &&
              std::abs(sq[j] - sq[i]) == 1)
            beside = 1;
        }
        if (!free || !beside) continue;
        uint32_t node = t.normalCount + static_cast<uint32_t>(t.epNodes[s].size());
        t.epNodes[s].push_back({id, static_cast<int8_t>(passed)});
        // The passed square is below 64, so id * 64 + passed is a different key for each pair.
        // Propagate and TbGenLevel must build it the same way.
        t.epIds[s][uint64_t{id} * 64 + static_cast<uint64_t>(passed)] = node;
      }
    }
    // Grown only after the scan, with 0 for unresolved: the parent is legal, and the node has the
    // same placement and side to move.
    t.level[s].resize(t.normalCount + t.epNodes[s].size(), 0);
  }
}

// Sets up the counts and exit summaries that Update later reads, and finds the first results:
// mates at ply 0 and positions decided by exits alone. exitInfo takes its size from t.level, so
// the en-passant nodes must exist by now.
void Solver::CountMoves() {
  for (int s = 0; s < 2; s++) {
    remaining[s].assign(t.normalCount, 0);
    exitInfo[s].assign(t.level[s].size(), ExitNone);
    pending[s].assign(TbGenMaxPlies + 2, {});
  }
  std::atomic<uint32_t> done{0};
  ParallelFor(threads, t.normalCount, [&](int w, uint32_t begin, uint32_t end) {
    WorkerLists& out = workers[w];
    int8_t sq[TbGenMaxMen] = {};
    TbGenChild children[TbGenMaxChildren];
    uint32_t successors[TbGenMaxChildren];
    uint8_t turned[TbGenMaxChildren];
    for (uint32_t id = begin; id < end; id++) {
      for (int s = 0; s < 2; s++) {
        if (t.level[s][id] != 0) continue;
        Decode(t, id, sq);
        int n = GenerateChildren(t, sq, s, -1, children);
        bool repeats = MayRepeat(t, sq);
        int distinct = 0;
        uint16_t info = ExitNone;
        for (int k = 0; k < n; k++) {
          TbGenChild& c = children[k];
          if (c.captured >= 0 || c.promoted >= 0) {
            // The slots are shifted by one so that -1, for no capture or no promotion, becomes
            // index 0.
            const TbGenExit& exit = t.exits[c.captured + 1][c.promoted + 1][c.promoKind];
            info = FoldExit(info, ExitLevel(exit, c.squares, s ^ 1));
            continue;
          }
          // Unless two moves may reach one canonical position, the moves
          // need only be counted.
          if (!repeats) {
            distinct++;
            continue;
          }
          int applied;
          successors[distinct] = Canonical(t, c.squares, &applied);
          turned[distinct++] = static_cast<uint8_t>(applied != 0);
        }
        // The count must match the number of times Propagate will call Update for this position. A
        // successor counted twice would leave the count above zero and turn a loss into a draw.
        if (repeats) distinct = DropRepeats(successors, turned, distinct);
        if (n == 0) {
          if (InCheck(t, sq, s)) {
            // Level 1 is a loss in 0 plies. Merge(-1) moves these ids into the list that ply 0
            // starts from.
            t.level[s][id] = 1; // mated now
            out.next[s].push_back(id);
            out.resolved++;
          } else {
            exitInfo[s][id] = ExitDraw; // stalemate
          }
          continue;
        }
        remaining[s][id] = static_cast<uint8_t>(distinct);
        exitInfo[s][id] = info;
        uint16_t kind = info & ExitKindMask;
        // A winning exit is queued at its own ply, where Run drops it if a quicker win came first.
        // A losing exit settles the result only when there is no move within the table; otherwise
        // Update looks at it once the count is empty.
        if (kind == ExitWin || (kind == ExitLoss && distinct == 0))
          out.deferred[s].push_back({info & ExitPliesMask, id});
      }
    }
    // fetch_add returns the old value, so this chunk is added once more. Only worker 0 reports,
    // which keeps the calls for this table on one thread.
    uint32_t total = done.fetch_add(end - begin) + (end - begin);
    if (ctx.progress && w == 0) ctx.progress(t.name, 0.1 + 0.6 * total / t.normalCount);
  });
  CountEpNodes();
}

// The children folded here are read as captures without promotion, and the plain moves enter later
// through the parent in Propagate. Only a winning capture is queued now, as it decides the node
// whatever the parent turns out to be.
void Solver::CountEpNodes() {
  for (int s = 0; s < 2; s++) {
    int8_t sq[TbGenMaxMen] = {};
    TbGenChild children[TbGenMaxChildren];
    for (size_t e = 0; e < t.epNodes[s].size(); e++) {
      Decode(t, t.epNodes[s][e].parent, sq);
      int n = GenerateChildren(t, sq, s, t.epNodes[s][e].epSquare, children);
      uint16_t info = ExitNone;
      for (int k = 0; k < n; k++) {
        TbGenChild& c = children[k];
        info = FoldExit(info, ExitLevel(t.exits[c.captured + 1][0][0], c.squares, s ^ 1));
      }
      uint32_t node = t.normalCount + static_cast<uint32_t>(e);
      exitInfo[s][node] = info;
      if ((info & ExitKindMask) == ExitWin) pending[s][info & ExitPliesMask].push_back(node);
    }
  }
}

// A successor of (s, id) was resolved at `plies`. Within one level every
// update has the same parity, so a win is claimed by compare-and-swap and a
// loss by the one worker whose decrement empties the count.
void Solver::Update(int s, uint32_t id, int plies, WorkerLists& out) {
  // Here plies is the successor's distance, so this position resolves at plies + 1 and its level
  // is plies + 2: next to a mate (plies 0) it gets level 2, mate in 1. Relaxed ordering is enough
  // because the lists are read only after the threads have joined.
  std::atomic_ref<uint8_t> level(t.level[s][id]);
  // Broken ids are nonzero too, so un-moves that lead to an illegal position stop here along with
  // those already resolved.
  if (level.load(std::memory_order_relaxed) != 0) return;
  if (plies % 2 == 0) {
    uint8_t expected = 0;
    if (level.compare_exchange_strong(expected, static_cast<uint8_t>(plies + 2),
                                      std::memory_order_relaxed)) {
      out.next[s].push_back(id);
      out.resolved++;
    }
    return;
  }
  std::atomic_ref<uint8_t> left(remaining[s][id]);
  if (left.fetch_sub(1, std::memory_order_relaxed) != 1) return;
  uint16_t info = exitInfo[s][id];
  uint16_t kind = info & ExitKindMask;
  // A drawing exit leaves the level at 0 for good, and a winning one is already waiting in
  // pending.
  if (kind == ExitWin || kind == ExitDraw) return;
  // The mover prefers the slower loss. With the last successor won at ply 3 the table moves lose
  // in 4; an exit losing in 8 is longer, so the id waits in pending[8] and gets level 9 there.
  if (kind == ExitLoss && (info & ExitPliesMask) > plies + 1) {
    out.deferred[s].push_back({info & ExitPliesMask, id});
    return;
  }
  level.store(static_cast<uint8_t>(plies + 2), std::memory_order_relaxed);
  out.next[s].push_back(id);
  out.resolved++;
}

void Solver::Propagate(int s, uint32_t id, int plies, WorkerLists& out) {
  int8_t sq[TbGenMaxMen] = {};
  int8_t preds[TbGenMaxChildren * TbGenMaxMen];
  uint32_t ids[TbGenMaxChildren];
  uint8_t turned[TbGenMaxChildren];
  // The side that moved last, whose positions are the predecessors.
  int u = s ^ 1;
  if (id >= t.normalCount) { // undo the double push
    const TbGenEpNode& node = t.epNodes[s][id - t.normalCount];
    Decode(t, node.parent, sq);
    int dir = u == 0 ? 8 : -8;
    for (int i = 2; i < t.men; i++) {
      // epSquare is the square passed over, so the pushed pawn stands one step ahead and goes back
      // one step behind it: with e3 (20) the pawn returns from 28 to 12.
      if (t.owners[i] == u && t.kinds[i] == PAWN && sq[i] == node.epSquare + dir) {
        sq[i] = static_cast<int8_t>(node.epSquare - dir);
        break;
      }
    }
    Update(u, Canonical(t, sq, nullptr), plies, out);
    return;
  }
  Decode(t, id, sq);
  int n = GenerateUnmoves(t, sq, s, preds);
  for (int k = 0; k < n; k++) {
    int applied;
    ids[k] = Canonical(t, preds + k * TbGenMaxMen, &applied);
    turned[k] = static_cast<uint8_t>(applied != 0);
  }
  // Mirrors the duplicate removal in CountMoves. If one predecessor were updated twice for the
  // same successor, its count would run out early and it would be called lost while a move was
  // still open.
  if (MayRepeat(t, sq)) n = DropRepeats(ids, turned, n);
  for (int k = 0; k < n; k++) Update(u, ids[k], plies, out);
  if (!t.pawnsBothSides) return;
  // The same position with en-passant rights has every move of this one and
  // the en-passant captures besides.
  int pushedRank = u == 0 ? 3 : 4;
  int dir = u == 0 ? 8 : -8;
  for (int i = 2; i < t.men; i++) {
    if (t.owners[i] != u || t.kinds[i] != PAWN || RankOf(sq[i]) != pushedRank) continue;
    auto found = t.epIds[s].find(uint64_t{id} * 64 + static_cast<uint64_t>(sq[i] - dir));
    if (found == t.epIds[s].end()) continue;
    uint32_t node = found->second;
    // A winning capture no slower than this result has already set the level. A slower one is
    // still in pending and will be skipped there once the level is set below.
    if (t.level[s][node] != 0) continue;
    uint16_t info = exitInfo[s][node];
    uint16_t kind = info & ExitKindMask;
    // A won parent makes the node won. A lost parent makes it lost only if there is no such
    // capture or the captures lose no later; if they lose later the node is deferred to their ply.
    // A winning or drawing capture keeps the node from being lost here.
    if (plies % 2 == 1 || kind == ExitNone ||
        (kind == ExitLoss && (info & ExitPliesMask) <= plies)) {
      // The node has the same placement and mover as its parent, so it resolves at the same ply
      // and gets plies + 1, not plies + 2. No atomics are needed, as only its one parent reaches
      // it.
      t.level[s][node] = static_cast<uint8_t>(plies + 1);
      out.epResolved.push_back(node);
      out.resolved++;
    } else if (kind == ExitLoss) {
      out.deferred[s].push_back({info & ExitPliesMask, node});
    }
  }
}

// Gathers what the workers found: the next level's lists and deferred results.
void Solver::Merge(int plies) {
  // The lists of the finished ply are dropped and refilled from the workers, so after Merge(plies)
  // current holds the positions resolved at plies + 1.
  for (int s = 0; s < 2; s++) current[s].clear();
  for (WorkerLists& w : workers) {
    for (int s = 0; s < 2; s++) {
      current[s].insert(current[s].end(), w.next[s].begin(), w.next[s].end());
      w.next[s].clear();
      for (auto [p, id] : w.deferred[s]) {
        if (p <= plies) {
          overflow = true; // cannot happen: a deferred result lies ahead
        } else if (p > TbGenMaxPlies) {
          overflow = true;
        } else {
          pending[s][p].push_back(id);
        }
      }
      w.deferred[s].clear();
    }
    resolved += w.resolved;
    w.resolved = 0;
  }
}

// Ply d has to be finished before d + 1 begins: a level is set once and not corrected later, so it
// is the right distance only if nothing shorter is still to come.
void Solver::Run() {
  workers.assign(Workers(), {});
  MarkLegal();
  if (ctx.progress) ctx.progress(t.name, 0.1);
  MakeEpNodes();
  CountMoves();
  // With -1 the mates become the list for ply 0, and exits from ply 0 on are accepted as lying
  // ahead.
  Merge(-1);
  for (int plies = 0; plies <= TbGenMaxPlies; plies++) {
    for (int s = 0; s < 2; s++) {
      for (uint32_t id : pending[s][plies]) {
        // An id queued for an exit at ply 7 may have been won at ply 3 by a move within the table;
        // its level then stands.
        if (t.level[s][id] == 0) {
          t.level[s][id] = static_cast<uint8_t>(plies + 1);
          current[s].push_back(id);
          resolved++;
        }
      }
      // Swapping with an empty vector gives the memory back, which clear would not do.
      std::vector<uint32_t>().swap(pending[s][plies]);
    }
    if (plies == TbGenMaxPlies && (!current[0].empty() || !current[1].empty())) {
      overflow = true; // their predecessors would lie beyond the level byte
      break;
    }
    for (int s = 0; s < 2; s++) {
      const std::vector<uint32_t>& list = current[s];
      ParallelFor(threads, static_cast<uint32_t>(list.size()),
                  [&](int w, uint32_t begin, uint32_t end) {
                    for (uint32_t k = begin; k < end; k++) Propagate(s, list[k], plies, workers[w]);
                  });
      // Positions with en-passant rights resolved on the way pass their
      // result back along the double push.
      for (WorkerLists& w : workers) {
        std::vector<uint32_t> nodes;
        nodes.swap(w.epResolved);
        for (uint32_t node : nodes) Propagate(s, node, plies, w);
      }
    }
    Merge(plies);
    bool more = false;
    for (int s = 0; s < 2; s++) {
      more = more || !current[s].empty();
      // An empty current list does not end the run: a slow exit may wait many plies ahead with
      // nothing resolving in between.
      for (int p = plies + 1; p <= TbGenMaxPlies && !more; p++) more = !pending[s][p].empty();
    }
    if (ctx.progress) ctx.progress(t.name, 0.7 + 0.3 * resolved / std::max<uint64_t>(1, legal));
    if (!more) break;
  }
}

} // namespace

// The number of men decides first, then the first differing man from the strongest down: "pp"
// against "q" gives "kppkq", and "p" against "q" gives "kqkp". With equal material the order given
// is kept.
std::string TbGenMaterialName(std::string first, std::string second) {
  first = SortMen(first);
  second = SortMen(second);
  if (first.empty() && second.empty()) return "";
  auto stronger = [](const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() > b.size();
    for (size_t i = 0; i < a.size(); i++) {
      if (a[i] != b[i]) return KindOfLetter(a[i]) > KindOfLetter(b[i]);
    }
    return true;
  };
  if (!stronger(first, second)) first.swap(second);
  return "k" + first + "k" + second;
}

int TbGenValidName(const std::string& name) {
  TbGenTable t;
  return ParseName(name, t);
}

// Index 1 in both loops stands for "none", so captures and promotions alone and together share one
// pass. For "kqkp" the captures give kpk and kqk, the promotions kqkn, kqkb, kqkr and kqkq, and
// promotions that take the queen add knk, kbk and krk.
std::vector<std::string> TbGenDependencies(const std::string& name) {
  TbGenTable t;
  std::vector<std::string> out;
  if (!ParseName(name, t)) return out;
  auto add = [&](int captured, int promoted, int kind) {
    std::string men[2];
    for (int i = 2; i < t.men; i++) {
      if (i != captured) men[t.owners[i]] += MenLetters[i == promoted ? kind : t.kinds[i]];
    }
    std::string sub = TbGenMaterialName(men[0], men[1]);
    if (!sub.empty() && std::find(out.begin(), out.end(), sub) == out.end()) out.push_back(sub);
  };
  for (int p = 1; p < t.men; p++) {
    int promoted = p >= 2 && t.kinds[p] == PAWN ? p : -1;
    if (p >= 2 && promoted < 0) continue;
    for (int c = 1; c < t.men; c++) {
      int captured = c >= 2 ? c : -1;
      if (captured == promoted && captured >= 0) continue;
      // A pawn that captures while promoting takes a man of the other side, so pairs with the same
      // owner are left out.
      if (captured >= 0 && promoted >= 0 && t.owners[captured] == t.owners[promoted]) continue;
      if (captured < 0 && promoted < 0) continue;
      for (int kind = promoted >= 0 ? KNIGHT : 0; kind <= (promoted >= 0 ? QUEEN : 0); kind++)
        add(captured, promoted, kind);
    }
  }
  return out;
}

namespace {

// Counts the plain positions only, not the en-passant nodes, and adds to the counters, so it
// should run once on a fresh table. A win at level 4 is 3 plies away, which is mate in 2.
void Tally(TbGenTable& t) {
  for (int s = 0; s < 2; s++) {
    for (uint32_t id = 0; id < t.normalCount; id++) {
      uint8_t level = t.level[s][id];
      if (level == TbGenBroken) continue;
      t.positions++;
      if (level == 0) {
        t.draws++;
      } else if (level % 2 == 0) {
        t.wins++;
        t.longestMate = std::max(t.longestMate, level / 2);
      } else {
        t.losses++;
      }
    }
  }
}

// Solves one table whose smaller tables are all in `done`.
std::unique_ptr<TbGenTable> BuildTable(const std::string& name,
                                       const std::map<std::string, const TbGenTable*>& done,
                                       int threads, const TbGenContext& ctx) {
  // The name must already be valid, as the result of ParseName is not looked at. The exits have to
  // be filled before the solver runs, because CountMoves reads the smaller tables through them.
  auto table = std::make_unique<TbGenTable>();
  ParseName(name, *table);
  auto start = std::chrono::steady_clock::now();
  TbGenTable& t = *table;
  for (int c = 0; c <= t.men; c++) {
    for (int p = 0; p <= t.men; p++) {
      for (int kind = 0; kind < 6; kind++) {
        int captured = c - 1, promoted = p - 1;
        if (captured < 2 && captured != -1) continue;
        if (promoted >= 0 && (promoted < 2 || t.kinds[promoted] != PAWN || kind < KNIGHT)) continue;
        if (promoted < 0 && kind != 0) continue;
        if (captured < 0 && promoted < 0) continue;
        if (captured >= 0 && captured == promoted) continue;
        t.exits[c][p][kind] = MakeExit(done, t, captured, promoted, kind);
      }
    }
  }
  Solver solver{ctx, t, {}, {}, {}, {}, {}, 0, 0, false, threads};
  solver.Run();
  // Running out of plies is reported only through this flag; TbGenerateAll still returns true.
  t.overflow = solver.overflow;
  Tally(t);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (ctx.progress) ctx.progress(t.name, 1.0);
  return table;
}

// The tables `name` needs that ctx lacks, smaller ones first, then itself;
// tables not among `named` are first offered to ctx.load.
bool Closure(TbGenContext& ctx, const std::string& name, const std::vector<std::string>& named,
             std::vector<std::string>& out) {
  // Depth first: a name is appended after everything it depends on, and a name already present
  // ends the walk. The recursion ends because a capture removes a man and a promotion removes a
  // pawn.
  if (ctx.tables.count(name) || std::find(out.begin(), out.end(), name) != out.end()) return true;
  if (!TbGenValidName(name)) return false;
  if (ctx.load && std::find(named.begin(), named.end(), name) == named.end()) {
    // A loaded table is complete in itself, so its own smaller tables are not looked for.
    if (std::unique_ptr<TbGenTable> table = ctx.load(name)) {
      ctx.tables[name] = std::move(table);
      return true;
    }
  }
  for (const std::string& dep : TbGenDependencies(name)) {
    if (!Closure(ctx, dep, named, out)) return false;
  }
  out.push_back(name);
  return true;
}

} // namespace

bool TbGenerateAll(TbGenContext& ctx, const std::vector<std::string>& names) {
  std::vector<std::string> todo;
  // Names are checked before any Closure call, since Closure may already load tables into ctx.
  for (const std::string& name : names) {
    if (!TbGenValidName(name)) return false;
  }
  for (const std::string& name : names) {
    if (!Closure(ctx, name, names, todo)) return false;
  }
  std::map<std::string, const TbGenTable*> done;
  for (const auto& [name, table] : ctx.tables) done[name] = table.get();
  int workers = std::max(1, std::min<int>(ctx.threads, static_cast<int>(todo.size())));
  // Tables whose smaller tables are ready run side by side, each on an equal
  // share of the threads; the tables' own steps run in parallel within it.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<bool> started(todo.size(), false);
  int running = 0;
  // Reads done, so the lock must be held by the caller.
  auto ready = [&](size_t k) {
    for (const std::string& dep : TbGenDependencies(todo[k])) {
      if (!done.count(dep)) return false;
    }
    return true;
  };
  auto work = [&] {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      size_t next = todo.size();
      bool left = false;
      for (size_t k = 0; k < todo.size(); k++) {
        if (started[k]) continue;
        left = true;
        if (ready(k)) {
          next = k;
          break;
        }
      }
      if (!left) return;
      if (next == todo.size()) {
        changed.wait(held);
        continue;
      }
      started[next] = true;
      running++;
      // The share is fixed when the table starts: with 8 threads, a table started alone gets 8 and
      // one started beside it gets 4.
      int share = std::max(1, ctx.threads / std::max(1, std::min(running, workers)));
      // A copy taken under the lock lets BuildTable read its inputs while other threads add to
      // done.
      std::map<std::string, const TbGenTable*> inputs = done;
      held.unlock();
      std::unique_ptr<TbGenTable> table = BuildTable(todo[next], inputs, share, ctx);
      held.lock();
      running--;
      // The pointer stays valid after the move below, because moving a unique_ptr does not move
      // the table it owns.
      done[todo[next]] = table.get();
      // Called with the lock held, which is what keeps these calls one at a time; a slow callback
      // holds up the other tables.
      if (ctx.finished) ctx.finished(*table);
      ctx.order.push_back(todo[next]);
      ctx.tables[todo[next]] = std::move(table);
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < workers; w++) pool.emplace_back(work);
  work();
  for (std::thread& th : pool) th.join();
  return true;
}

const TbGenTable* TbGenerate(TbGenContext& ctx, const std::string& name) {
  if (!TbGenerateAll(ctx, {name})) return nullptr;
  return ctx.tables[name].get();
}

uint8_t TbGenLevel(const TbGenTable& t, const TbGenPosition& pos) {
  int8_t sq[TbGenMaxMen];
  for (int i = 0; i < t.men; i++) {
    if (pos.squares[i] < 0 || pos.squares[i] > 63) return TbGenBroken;
    sq[i] = static_cast<int8_t>(pos.squares[i]);
  }
  if (!Placeable(t, sq) || (pos.side != 0 && pos.side != 1)) return TbGenBroken;
  int applied;
  uint32_t id = Canonical(t, sq, &applied);
  if (pos.epSquare < 0) return t.level[pos.side][id];
  if (!t.pawnsBothSides || pos.epSquare > 63) return TbGenBroken;
  // With pawns on both sides the only turn is the file mirror, so the en-passant square follows it
  // by x ^ 7: e3 (20) becomes d3 (19).
  int e = applied ? pos.epSquare ^ 7 : pos.epSquare;
  auto found = t.epIds[pos.side].find(uint64_t{id} * 64 + static_cast<uint64_t>(e));
  return found == t.epIds[pos.side].end() ? TbGenBroken : t.level[pos.side][found->second];
}

// Level 2 (win in 1 ply) gives n = 1 and byte 126; level 1 (mated) gives m = 0 and byte -126. The
// limits on n and m keep wins within 1 to 126 and losses within -126 to -1, clear of the draw byte
// 0 and the out-of-range marks.
int8_t TbGenStoredByte(uint8_t level) {
  if (level == 0) return 0;
  if (level == TbGenBroken) return 127;
  int plies = level - 1;
  if (plies % 2 == 1) {
    int n = (plies + 1) / 2;
    return static_cast<int8_t>(n <= 126 ? 127 - n : -128);
  }
  int m = plies / 2;
  return static_cast<int8_t>(m <= 125 ? -126 + m : -127);
}

void TbGenForEachPosition(const TbGenTable& t, int s,
                          const std::function<void(const TbGenPosition&, uint8_t)>& visit) {
  int8_t sq[TbGenMaxMen];
  // One object is reused for all calls, so a visitor that wants to keep a position must copy it.
  TbGenPosition pos{};
  pos.side = s;
  for (uint32_t id = 0; id < t.level[s].size(); id++) {
    uint8_t level = t.level[s][id];
    if (level == TbGenBroken) continue;
    uint32_t plain = id < t.normalCount ? id : t.epNodes[s][id - t.normalCount].parent;
    pos.epSquare = id < t.normalCount ? -1 : t.epNodes[s][id - t.normalCount].epSquare;
    Decode(t, plain, sq);
    for (int i = 0; i < t.men; i++) pos.squares[i] = sq[i];
    visit(pos, level);
  }
}

int TbGenSymmetryCount(const TbGenTable& t) {
  return t.pawns ? 2 : 8;
}

// g must be below TbGenSymmetryCount of the table in question, since the squares of a pawn table
// may not be turned by the other symmetries.
int TbGenMapSquare(int g, int square) {
  return Geo().symmetry[g][square];
}

// Borrows only MarkLegal and MakeEpNodes from the solver, so ids and en-passant nodes are laid out
// just as in a generated table, and then asks levelOf for the levels. The exits are not filled in.
std::unique_ptr<TbGenTable>
TbGenFromLevels(const std::string& name,
                const std::function<uint8_t(const TbGenTable&, const TbGenPosition&)>& levelOf) {
  auto table = std::make_unique<TbGenTable>();
  if (!ParseName(name, *table)) return nullptr;
  TbGenContext ctx;
  Solver solver{ctx, *table, {}, {}, {}, {}, {}, 0, 0, false, 1};
  solver.workers.assign(1, {});
  solver.MarkLegal();
  solver.MakeEpNodes();
  TbGenTable& t = *table;
  int8_t sq[TbGenMaxMen] = {};
  TbGenPosition pos{};
  for (int s = 0; s < 2; s++) {
    pos.side = s;
    for (uint32_t id = 0; id < t.level[s].size(); id++) {
      if (t.level[s][id] == TbGenBroken) continue;
      bool ep = id >= t.normalCount;
      Decode(t, ep ? t.epNodes[s][id - t.normalCount].parent : id, sq);
      pos.epSquare = ep ? t.epNodes[s][id - t.normalCount].epSquare : -1;
      for (int i = 0; i < t.men; i++) pos.squares[i] = sq[i];
      // levelOf receives the table while it is being filled: positions not yet asked for still
      // read 0 there.
      uint8_t level = levelOf(t, pos);
      if (level == TbGenBroken) return nullptr;
      t.level[s][id] = level;
    }
  }
  Tally(t);
  return table;
}
