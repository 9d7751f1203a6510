// Every position of a side has a state byte B and a distance byte A.
//
//   B = Resolved: solved, A holds the distance in plies (odd: the side to move
//       mates, even: it is mated).
//   B = NeverLoses: a capture or promotion draws or wins (A: the plies of the
//       quickest winning one, 0 for a draw); the position cannot be lost.
//   B = 0..MaxCount: the moves within the table not yet known to lose; A holds
//       the plies of the slowest losing capture or promotion, 0 for none.
//   B = Broken: no legal position of the table.
//
// Level d of the analysis looks at the positions whose A is d: those solved
// at d pass their result back along un-moves (a loss at d makes each
// predecessor a win at d + 1, a win at d takes one move from each, which is
// lost at d + 1 once none is left, or later when a capture loses more
// slowly); those whose capture or promotion takes effect at d are solved
// first. Nothing keeps lists: each level reads the A bytes once. Whatever
// never resolves is a draw.
//
// A position after a double push beside a pawn of the side to move has the
// moves of the same position without that right, plus the en-passant
// captures: such positions are nodes of their own, solved from the plain
// position's result and their captures.
#include "tbgen/solver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "board/position.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "tbgen/compact_board.h"
#include "tbgen/material.h"
#include "tbgen/worker_pool.h"

using namespace tbgen;

namespace {

constexpr uint8_t Resolved = 0xFF, Broken = 0xFE, NeverLoses = 0x80, MaxCount = 0x7D;
// States of a position with en-passant rights, beside Resolved.
enum EpState : uint8_t { EpWin = 1, EpDraw, EpLoss, EpDeferred, EpNone };
constexpr int MaxPlies = 255; // what A can hold: a mate in 128 moves
constexpr uint64_t Chunk = 1 << 16;
constexpr uint8_t NoValue = 127;
constexpr const char* NoExitValue =
    ": a capture or promotion leads to a position that its table holds no exact value for";

// A capture or promotion: the smaller table, whether its first side is our
// second side (the board then reads turned), and where each of our slots goes
// in its side records (-1 captured) with the man's kind there.
struct Exit {
  bool used = false;
  bool kingsOnly = false;
  std::string name;
  int number = 0;
  bool swapped = false;
  int8_t recordSide[TbGenMaxMen] = {};
  int8_t kind[TbGenMaxMen] = {};
  TbGenHalf half; // loaded for the pass of the side that makes it
};
// [captured slot + 1][promoted slot + 1][promotion kind]
struct Exits {
  Exit at[TbGenMaxMen + 1][TbGenMaxMen + 1][6];
};

// The outcome of a capture or promotion from the view of the side that makes
// it, from the stored byte of the position it leads to: 0 a draw, odd the
// plies of a win, even (2 or more) the plies of a loss, the move included;
// -1 for no value.
int OutcomeOfByte(int8_t v) {
  if (v == 0) return 0;
  if (v >= 1 && v <= 126) return 2 * (127 - v);       // the child's mover mates in 127 - v
  if (v >= -126 && v <= -1) return 2 * (v + 126) + 1; // the child's mover is mated after v + 126
  return -1;                                          // none, or beyond the byte's range
}

int8_t StoredByte(uint8_t state, uint8_t plies) {
  if (state != Resolved) return 0;
  if (plies % 2 == 1) {
    int n = (plies + 1) / 2;
    return static_cast<int8_t>(n <= 126 ? 127 - n : -128);
  }
  int m = plies / 2;
  return static_cast<int8_t>(m <= 125 ? -126 + m : -127);
}

// The best of a position's captures and promotions.
struct ExitFold {
  int win = 0, loss = 0;
  bool draw = false, broken = false;
  void Add(int outcome) {
    if (outcome < 0) {
      broken = true;
    } else if (outcome == 0) {
      draw = true;
    } else if (outcome % 2 == 1) {
      if (win == 0 || outcome < win) win = outcome;
    } else {
      loss = std::max(loss, outcome);
    }
  }
};

// Whether two moves from (or two un-moves to) a position of a pawnless table
// can reach one canonical position. They would have to be images of each
// other under a symmetry that fixes a king which stays put: with the first
// king in the triangle, that takes the first king on the long diagonal, or
// next to it while the second king stands on it. With pawns never: the file
// mirror fixes no square.
bool MayRepeat(const TbGenTable& t, const int8_t* sq) {
  if (t.pawns) return false;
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

// Fills the exits of every capture and promotion of the table.
void MakeExits(const TbGenTable& t, Exits& exits) {
  for (int c = 0; c <= t.men; c++) {
    for (int p = 0; p <= t.men; p++) {
      for (int kind = 0; kind < 6; kind++) {
        int captured = c - 1, promoted = p - 1;
        if (captured < 2 && captured != -1) continue;
        if (promoted >= 0 && (promoted < 2 || t.kinds[promoted] != PAWN || kind < KNIGHT)) continue;
        if (promoted < 0 && kind != 0) continue;
        if (captured < 0 && promoted < 0) continue;
        if (captured >= 0 && promoted >= 0 && t.owners[captured] == t.owners[promoted]) continue;
        Exit& exit = exits.at[c][p][kind];
        exit.used = true;
        std::string men[2];
        int kinds[TbGenMaxMen];
        for (int i = 0; i < t.men; i++) {
          kinds[i] = i == promoted ? kind : t.kinds[i];
          if (i >= 2 && i != captured) men[t.owners[i]] += " pnbrq"[kinds[i]];
        }
        exit.name = TbGenMaterialName(men[0], men[1]);
        exit.kingsOnly = exit.name.empty();
        if (exit.kingsOnly) continue;
        TbGenTable sub;
        TbGenParseTable(exit.name, sub);
        exit.number = sub.number;
        // The smaller table's first side is ours unless its name starts with
        // our second side's men.
        std::string firstMen = exit.name.substr(1, exit.name.find('k', 1) - 1);
        std::sort(men[0].begin(), men[0].end());
        std::sort(firstMen.begin(), firstMen.end());
        exit.swapped = firstMen != men[0];
        for (int i = 0; i < t.men; i++) {
          exit.recordSide[i] = static_cast<int8_t>(i == captured ? -1 : t.owners[i] ^ exit.swapped);
          exit.kind[i] = static_cast<int8_t>(kinds[i]);
        }
      }
    }
  }
}

// Whether side s makes the capture or promotion of exits.at[c][p].
bool MoverExit(const TbGenTable& t, int c, int p, int s) {
  return (c == 0 || t.owners[c - 1] == (s ^ 1)) && (p == 0 || t.owners[p - 1] == s);
}

void RaiseTo(std::atomic<int>& most, int value) {
  for (int now = most; value > now && !most.compare_exchange_weak(now, value);) {}
}

template <class T> T Load(T& x) {
  return std::atomic_ref<T>(x).load(std::memory_order_relaxed);
}
template <class T> void Store(T& x, T v) {
  std::atomic_ref<T>(x).store(v, std::memory_order_relaxed);
}

struct Solver {
  TbGenTable& t;
  TbGenWorkerPool& pool;
  const TbGenSolveHooks& hooks;
  Exits exits;
  std::vector<uint8_t> state[2], plies[2];
  // Positions with en-passant rights: plain id * 64 + the square passed over,
  // sorted, with their states and distances.
  std::vector<uint64_t> epKeys[2];
  std::vector<uint8_t> epState[2], epPlies[2];
  std::atomic<uint64_t> legal{0}, resolved{0}, frontier{0};
  std::atomic<int> lastExit{0};
  std::atomic<bool> overflow{false};
  std::mutex errorLock;
  std::string error;
  double progressBase = 0, progressSpan = 0;
  std::atomic<uint64_t> progressDone{0};
  uint64_t progressTotal = 1;

  Solver(TbGenTable& table, TbGenWorkerPool& workers, const TbGenSolveHooks& solveHooks)
      : t(table), pool(workers), hooks(solveHooks) {}

  void Fail(const std::string& message) {
    std::lock_guard<std::mutex> held(errorLock);
    if (error.empty()) error = message;
  }
  bool Failed() {
    std::lock_guard<std::mutex> held(errorLock);
    return !error.empty();
  }
  void Memory(int64_t bytes) {
    if (hooks.memory) hooks.memory(bytes);
  }
  void Stage(double base, double span, uint64_t total) {
    progressBase = base;
    progressSpan = span;
    progressTotal = std::max<uint64_t>(1, total);
    progressDone = 0;
    if (hooks.progress) hooks.progress(base);
  }
  void Advance(uint64_t done) {
    uint64_t now = progressDone += done;
    if (hooks.progress)
      hooks.progress(progressBase + progressSpan * std::min(1.0, double(now) / progressTotal));
  }

  bool LoadExits(int s);
  void ReleaseExits();
  int ExitOutcome(const Exit& exit, const int8_t* child, int s) const;
  void Initialise(int s);
  void InitialiseEpNodes(int s);
  void Update(int u, uint32_t id, int d);
  void Propagate(int s, uint32_t id, int d);
  void Level(int s, int d);
  void EpLevel(int s, int d);
  uint32_t PrePush(int s, size_t node) const;
  bool WriteHalf(int s);
  bool Run();
};

// The halves side s's moves lead to: the child has our side s ^ 1 to move.
bool Solver::LoadExits(int s) {
  std::vector<std::pair<std::string, TbGenHalf>> loaded;
  for (int c = 0; c <= t.men; c++) {
    for (int p = 0; p <= t.men; p++) {
      for (Exit& exit : exits.at[c][p]) {
        if (!exit.used || exit.kingsOnly || !MoverExit(t, c, p, s)) continue;
        std::string key = exit.name + char('0' + ((s ^ 1) ^ exit.swapped));
        for (const auto& [name, half] : loaded) {
          if (name == key) exit.half = half;
        }
        if (exit.half) continue;
        std::string message;
        exit.half = hooks.subHalf(exit.name, (s ^ 1) ^ exit.swapped, message);
        if (!exit.half) {
          Fail(message);
          return false;
        }
        loaded.push_back({key, exit.half});
        Memory(int64_t(exit.half->size()));
      }
    }
  }
  return true;
}

void Solver::ReleaseExits() {
  std::vector<const std::vector<int8_t>*> seen;
  for (auto& byCapture : exits.at) {
    for (auto& byPromotion : byCapture) {
      for (Exit& exit : byPromotion) {
        if (!exit.half) continue;
        if (std::find(seen.begin(), seen.end(), exit.half.get()) == seen.end()) {
          seen.push_back(exit.half.get());
          Memory(-int64_t(exit.half->size()));
        }
        exit.half.reset();
      }
    }
  }
}

int Solver::ExitOutcome(const Exit& exit, const int8_t* child, int s) const {
  if (exit.kingsOnly) return 0;
  TbSideRecord records[2] = {};
  int filled[2] = {1, 1};
  for (int i = 0; i < t.men; i++) {
    int r = exit.recordSide[i];
    if (r < 0) continue;
    int slot = i < 2 ? 0 : filled[r]++;
    records[r].kinds[slot] = exit.kind[i];
    records[r].squares[slot] = child[i];
  }
  int subSide = (s ^ 1) ^ exit.swapped;
  uint32_t index = TbComputeIndex(TbHalfSchemes[exit.number][subSide], records[0], records[1],
                                  TbNoEpSquare, exit.swapped);
  const std::vector<int8_t>& bytes = *exit.half;
  return index < bytes.size() ? OutcomeOfByte(bytes[index]) : -1;
}

void Solver::Initialise(int s) {
  std::vector<std::vector<uint64_t>> keys;
  std::mutex keyLock;
  int pusher = s ^ 1, push = pusher == 0 ? 8 : -8;
  pool.ForEach(t.denseCount, Chunk, [&](uint64_t begin, uint64_t end) {
    int8_t sq[TbGenMaxMen] = {}, canon[TbGenMaxMen] = {};
    TbGenChild children[TbGenMaxChildren];
    uint32_t successors[TbGenMaxChildren];
    uint8_t turned[TbGenMaxChildren];
    std::vector<uint64_t> found;
    uint64_t count = 0, mates = 0;
    int latest = 0;
    for (uint32_t id = uint32_t(begin); id < end; id++) {
      Decode(t, id, sq);
      CopySquares(canon, sq);
      if (!Placeable(t, sq) || Canonical(t, canon, nullptr) != id || InCheck(t, sq, s ^ 1)) {
        state[s][id] = Broken;
        plies[s][id] = 0;
        continue;
      }
      count++;
      int n = GenerateChildren(t, sq, s, -1, children);
      bool repeats = MayRepeat(t, sq);
      int distinct = 0;
      ExitFold fold;
      for (int k = 0; k < n; k++) {
        TbGenChild& c = children[k];
        if (c.captured >= 0 || c.promoted >= 0) {
          fold.Add(
              ExitOutcome(exits.at[c.captured + 1][c.promoted + 1][c.promoKind], c.squares, s));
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
      if (repeats) distinct = DropRepeats(successors, turned, distinct);
      if (fold.broken) Fail(t.name + NoExitValue);
      if (distinct > MaxCount) Fail(t.name + ": more moves than a state byte counts");
      uint8_t a = 0, b;
      if (n == 0) {
        b = InCheck(t, sq, s) ? Resolved : NeverLoses; // mated now, or stalemate
        mates += b == Resolved;
      } else if (fold.win || fold.draw) {
        a = static_cast<uint8_t>(fold.win);
        b = NeverLoses;
      } else {
        a = static_cast<uint8_t>(std::min(fold.loss, MaxPlies));
        b = static_cast<uint8_t>(distinct);
      }
      if (fold.win > MaxPlies || fold.loss > MaxPlies) overflow = true;
      latest = std::max({latest, fold.win, fold.loss});
      state[s][id] = b;
      plies[s][id] = a;
      if (!t.pawnsBothSides) continue;
      for (int i = 2; i < t.men; i++) {
        if (t.owners[i] == pusher && t.kinds[i] == PAWN && EpCapturable(t, sq, s, sq[i] - push))
          found.push_back(uint64_t{id} * 64 + uint64_t(sq[i] - push));
      }
    }
    legal += count;
    resolved += mates;
    RaiseTo(lastExit, latest);
    if (!found.empty()) {
      std::lock_guard<std::mutex> held(keyLock);
      keys.push_back(std::move(found));
    }
    Advance(end - begin);
  });
  size_t total = 0;
  for (const auto& part : keys) total += part.size();
  epKeys[s].reserve(total);
  for (auto& part : keys) {
    epKeys[s].insert(epKeys[s].end(), part.begin(), part.end());
    std::vector<uint64_t>().swap(part);
  }
  std::sort(epKeys[s].begin(), epKeys[s].end());
  InitialiseEpNodes(s);
}

void Solver::InitialiseEpNodes(int s) {
  size_t n = epKeys[s].size();
  epState[s].assign(n, EpNone);
  epPlies[s].assign(n, 0);
  Memory(int64_t(n * (sizeof(uint64_t) + 2)));
  pool.ForEach(n, Chunk, [&](uint64_t begin, uint64_t end) {
    int8_t sq[TbGenMaxMen] = {};
    TbGenChild children[TbGenMaxChildren];
    int latest = 0;
    for (uint64_t e = begin; e < end; e++) {
      Decode(t, uint32_t(epKeys[s][e] >> 6), sq);
      int count = GenerateChildren(t, sq, s, int(epKeys[s][e] & 63), children);
      ExitFold fold;
      for (int k = 0; k < count; k++) {
        TbGenChild& c = children[k];
        fold.Add(ExitOutcome(exits.at[c.captured + 1][0][0], c.squares, s));
      }
      if (fold.broken) Fail(t.name + NoExitValue);
      uint8_t st = fold.win ? EpWin : fold.draw ? EpDraw : fold.loss ? EpLoss : EpNone;
      epState[s][e] = st;
      epPlies[s][e] = static_cast<uint8_t>(std::min(std::max(fold.win, fold.loss), MaxPlies));
      latest = std::max({latest, fold.win, fold.loss});
    }
    RaiseTo(lastExit, latest);
  });
}

// A successor of (u, id) was solved at d.
void Solver::Update(int u, uint32_t id, int d) {
  std::atomic_ref<uint8_t> b(state[u][id]);
  uint8_t now = b.load(std::memory_order_relaxed);
  if (now > NeverLoses) return;
  if (d % 2 == 0) { // the successor's mover is mated: a win at d + 1
    while (now <= NeverLoses) {
      if (b.compare_exchange_weak(now, Resolved, std::memory_order_relaxed)) {
        Store(plies[u][id], static_cast<uint8_t>(d + 1));
        resolved++;
        return;
      }
    }
    return;
  }
  // The successor's mover wins: one move fewer that does not lose.
  while (now >= 1 && now < NeverLoses) {
    uint8_t next = static_cast<uint8_t>(now - 1);
    bool last = now == 1;
    if (last && Load(plies[u][id]) <= d + 1) { // else a capture loses later
      if (d == MaxPlies) {
        overflow = true; // a loss beyond what A holds
        return;
      }
      next = Resolved;
    }
    if (b.compare_exchange_weak(now, next, std::memory_order_relaxed)) {
      if (next == Resolved) {
        Store(plies[u][id], static_cast<uint8_t>(d + 1));
        resolved++;
      }
      return;
    }
  }
}

void Solver::Propagate(int s, uint32_t id, int d) {
  int8_t sq[TbGenMaxMen] = {};
  int8_t preds[TbGenMaxChildren * TbGenMaxMen];
  uint32_t ids[TbGenMaxChildren];
  uint8_t turned[TbGenMaxChildren];
  Decode(t, id, sq);
  int n = GenerateUnmoves(t, sq, s, preds);
  for (int k = 0; k < n; k++) {
    int applied;
    ids[k] = Canonical(t, preds + k * TbGenMaxMen, &applied);
    turned[k] = static_cast<uint8_t>(applied != 0);
  }
  if (MayRepeat(t, sq)) n = DropRepeats(ids, turned, n);
  for (int k = 0; k < n; k++) Update(s ^ 1, ids[k], d);
}

// Solves at d what takes effect there and passes the positions solved at d
// back to their predecessors.
void Solver::Level(int s, int d) {
  const uint64_t pattern = 0x0101010101010101ull * uint8_t(d);
  const uint8_t* a = plies[s].data();
  pool.ForEach(t.denseCount, Chunk, [&](uint64_t begin, uint64_t end) {
    uint64_t found = 0;
    auto visit = [&](uint32_t id) {
      uint8_t b = state[s][id];
      if (b != Resolved) {
        bool exitTakes = d >= 1 && (d % 2 == 1 ? b == NeverLoses : b == 0);
        if (!exitTakes) return;
        state[s][id] = Resolved;
        resolved++;
      }
      found++;
      Propagate(s, id, d);
    };
    uint64_t id = begin;
    for (; id + 8 <= end; id += 8) {
      uint64_t word;
      std::memcpy(&word, a + id, 8);
      uint64_t x = word ^ pattern;
      if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) == 0) continue;
      for (int k = 0; k < 8; k++) {
        if (a[id + k] == d) visit(uint32_t(id + k));
      }
    }
    for (; id < end; id++) {
      if (a[id] == d) visit(uint32_t(id));
    }
    frontier += found;
  });
}

uint32_t Solver::PrePush(int s, size_t node) const {
  int8_t sq[TbGenMaxMen] = {};
  Decode(t, uint32_t(epKeys[s][node] >> 6), sq);
  int e = int(epKeys[s][node] & 63), push = s == 1 ? 8 : -8; // the pusher's direction
  for (int i = 2; i < t.men; i++) {
    if (t.owners[i] != s && t.kinds[i] == PAWN && sq[i] == e + push) sq[i] = int8_t(e - push);
  }
  return Canonical(t, sq, nullptr);
}

// A position with en-passant rights is the better of the plain position and
// its captures: it follows the plain position once that is solved.
void Solver::EpLevel(int s, int d) {
  pool.ForEach(epKeys[s].size(), Chunk, [&](uint64_t begin, uint64_t end) {
    uint64_t found = 0;
    for (uint64_t e = begin; e < end; e++) {
      uint8_t& st = epState[s][e];
      uint8_t& at = epPlies[s][e];
      if (st == Resolved) continue;
      uint32_t plain = uint32_t(epKeys[s][e] >> 6);
      bool plainNow = state[s][plain] == Resolved && plies[s][plain] == d;
      bool solve = (st == EpWin || st == EpDeferred) && at == d;
      if (!solve && plainNow) {
        if (d % 2 == 1 || st == EpNone || (st == EpLoss && at <= d)) {
          solve = true;
        } else if (st == EpLoss) {
          st = EpDeferred;
        }
      }
      if (!solve) continue;
      st = Resolved;
      at = static_cast<uint8_t>(d);
      resolved++;
      found++;
      Update(s ^ 1, PrePush(s, e), d);
    }
    frontier += found;
  });
}

bool Solver::WriteHalf(int s) {
  const TbDescriptor& d = TbCatalogue[t.number];
  std::vector<int8_t> bytes(d.expectedSize[s], int8_t(NoValue));
  Memory(int64_t(bytes.size()));
  std::atomic<uint64_t> collisions{0}, outside{0}, wins{0}, losses{0}, draws{0};
  std::atomic<int> longest{0};
  // Every image of a position under the board's symmetries is a position of
  // its own. The index function first turns the board so that the king of the
  // side to move stands on files a-d (with pawns) or in a1-d4 (without), which
  // no square survives unmoved: images that differ only by those turns are
  // numbered alike. What remains is the image itself and, without pawns, its
  // reflection in the a1-h8 diagonal.
  const int images = t.pawns ? 1 : 2;
  auto put = [&](const TbGenPosition& pos, int8_t code) {
    for (int image = 0; image < images; image++) {
      uint32_t index = TbGenIndexOf(t, pos, image == 1);
      if (index >= bytes.size()) {
        outside++;
        continue;
      }
      std::atomic_ref<int8_t> slot(bytes[index]);
      int8_t empty = int8_t(NoValue);
      if (!slot.compare_exchange_strong(empty, code, std::memory_order_relaxed) && empty != code)
        collisions++;
    }
  };
  auto square = [&](TbGenPosition& pos, uint32_t id) {
    int8_t sq[TbGenMaxMen] = {};
    Decode(t, id, sq);
    for (int i = 0; i < TbGenMaxMen; i++) pos.squares[i] = sq[i];
  };
  pool.ForEach(t.denseCount, Chunk, [&](uint64_t begin, uint64_t end) {
    TbGenPosition pos{{}, s, -1};
    uint64_t w = 0, l = 0, dr = 0;
    int most = 0;
    for (uint32_t id = uint32_t(begin); id < end; id++) {
      uint8_t b = state[s][id];
      if (b == Broken) continue;
      int8_t code = StoredByte(b, plies[s][id]);
      if (code == 0) {
        dr++;
      } else if (plies[s][id] % 2 == 1) {
        w++;
        most = std::max(most, (plies[s][id] + 1) / 2);
      } else {
        l++;
      }
      square(pos, id);
      put(pos, code);
    }
    wins += w;
    losses += l;
    draws += dr;
    RaiseTo(longest, most);
    Advance(end - begin);
  });
  pool.ForEach(epKeys[s].size(), Chunk, [&](uint64_t begin, uint64_t end) {
    TbGenPosition pos{{}, s, -1};
    for (uint64_t e = begin; e < end; e++) {
      square(pos, uint32_t(epKeys[s][e] >> 6));
      pos.epSquare = int(epKeys[s][e] & 63);
      put(pos, StoredByte(epState[s][e], epPlies[s][e]));
    }
  });
  t.summary.wins += wins;
  t.summary.losses += losses;
  t.summary.draws += draws;
  t.summary.positions += wins + losses + draws;
  t.summary.longestMate = std::max(t.summary.longestMate, longest.load());
  if (collisions || outside) {
    Fail(t.name + (s ? ".nbb" : ".nbw") + ": " + std::to_string(collisions) +
         " index values claimed by positions of different values, " + std::to_string(outside) +
         " positions beyond the half");
    return false;
  }
  std::string message;
  bool written = hooks.half(s, bytes, message);
  Memory(-int64_t(d.expectedSize[s]));
  if (!written) Fail(message);
  return written;
}

bool Solver::Run() {
  // Built once before any table starts: the building is not for threads.
  if (!TbIndexTablesBuilt()) {
    Fail("the index tables are not built");
    return false;
  }
  MakeExits(t, exits);
  for (int s = 0; s < 2; s++) {
    state[s].resize(t.denseCount);
    plies[s].resize(t.denseCount);
  }
  Memory(int64_t(4) * t.denseCount);
  for (int s = 0; s < 2 && !Failed(); s++) {
    Stage(0.3 * s, 0.3, t.denseCount);
    if (LoadExits(s)) Initialise(s);
    ReleaseExits();
  }
  if (Failed()) return false;
  Stage(0.6, 0.3, legal);
  for (int d = 0; d <= MaxPlies; d++) {
    frontier = 0;
    uint64_t before = resolved;
    for (int s = 0; s < 2; s++) {
      Level(s, d);
      if (t.pawnsBothSides) EpLevel(s, d);
    }
    Advance(resolved - before);
    if (frontier == 0 && d >= lastExit) break;
  }
  if (overflow) {
    Fail(t.name + ": distances beyond " + std::to_string(MaxPlies) + " plies");
    return false;
  }
  for (int s = 0; s < 2; s++) {
    Stage(0.9 + 0.05 * s, 0.05, t.denseCount);
    if (!WriteHalf(s)) return false;
    std::vector<uint8_t>().swap(state[s]);
    std::vector<uint8_t>().swap(plies[s]);
    Memory(-int64_t(2) * t.denseCount - int64_t(epKeys[s].size() * (sizeof(uint64_t) + 2)));
    std::vector<uint64_t>().swap(epKeys[s]);
    std::vector<uint8_t>().swap(epState[s]);
    std::vector<uint8_t>().swap(epPlies[s]);
  }
  return true;
}

} // namespace

bool TbGenSolve(TbGenTable& table, TbGenWorkerPool& pool, const TbGenSolveHooks& hooks,
                std::string& error) {
  auto start = std::chrono::steady_clock::now();
  table.summary = TbGenSummary{};
  auto solver = std::make_unique<Solver>(table, pool, hooks);
  bool ok = solver->Run();
  error = solver->error;
  table.summary.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return ok && error.empty();
}

std::vector<std::pair<std::string, int>> TbGenExitHalves(const TbGenTable& table, int s) {
  auto exits = std::make_unique<Exits>();
  MakeExits(table, *exits);
  std::vector<std::pair<std::string, int>> halves;
  for (int c = 0; c <= table.men; c++) {
    for (int p = 0; p <= table.men; p++) {
      for (const Exit& exit : exits->at[c][p]) {
        if (!exit.used || exit.kingsOnly || !MoverExit(table, c, p, s)) continue;
        std::pair<std::string, int> half{exit.name, (s ^ 1) ^ exit.swapped};
        if (std::find(halves.begin(), halves.end(), half) == halves.end()) halves.push_back(half);
      }
    }
  }
  return halves;
}

uint64_t TbGenWorkBytes(const TbGenTable& table) {
  // Positions with en-passant rights are a small share of a table whose both
  // sides have pawns; each costs a key and two bytes.
  uint64_t ep = table.pawnsBothSides ? table.denseCount / 16 * (sizeof(uint64_t) + 2) : 0;
  return uint64_t(4) * table.denseCount + ep;
}
