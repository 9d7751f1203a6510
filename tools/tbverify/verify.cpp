#include "tbverify/verify.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "egtb/block_cache.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/material_tree.h"
#include "egtb/tables.h"
#include "egtb/tb_adapter.h"

namespace {

constexpr int8_t NoPosition = 127;  // the byte of an index no legal position reaches
constexpr int SaturatedWin = 32640; // a win of 127 moves or more
constexpr int SaturatedLoss = -32640;
constexpr int SampleTries = 1000; // random placements tried per legal one

// A result in plies from the side to move's view, as an interval where the
// stored byte only bounds the distance.
struct Outcome {
  int kind = 0; // 1 win, 0 draw, -1 loss
  int lo = 0, hi = 0;
};

Outcome OfScore(int g) {
  if (g == 0) return {};
  if (g > 0) { // mates in 32767 - g moves
    int plies = 2 * (32767 - g) - 1;
    return {1, plies, g == SaturatedWin ? INT_MAX : plies};
  }
  int plies = 2 * (32767 + g - 1); // mated after 32767 + g - 1 moves
  return {-1, plies, g == SaturatedLoss ? INT_MAX : plies};
}

std::string Describe(const Outcome& o) {
  if (o.kind == 0) return "draw";
  int moves = o.kind > 0 ? (o.lo + 1) / 2 : o.lo / 2;
  std::string text = o.kind > 0 ? "mate in " : "mated in ";
  return text + (o.hi == INT_MAX ? "at least " : "") + std::to_string(moves) + " moves";
}

bool Agree(const Outcome& a, const Outcome& b) {
  return a.kind == b.kind && (a.kind == 0 || (a.lo <= b.hi && b.lo <= a.hi));
}

// The men of a table, its first side playing White unless the engine reads
// the material with the sides exchanged (as it does when both sides have the
// same men): slot 0 the first side's king, 1 the second's, then the first
// side's men and the second's in name order.
struct Material {
  int t = 0, men = 0;
  int kinds[5] = {}, sides[5] = {};
  bool pawns = false, pawnsBothSides = false;
  int first = WHITE; // the colour of the first side
};

Material MaterialOf(int t) {
  Material m;
  m.t = t;
  m.kinds[0] = m.kinds[1] = KING;
  m.men = 2;
  int owner = 0, pawnSides = 0, owners[5] = {0, 1};
  int signature[TbSignatureSize] = {};
  for (const char* c = TbCatalogue[t].name + 1; *c; c++) {
    if (*c == 'k') {
      owner = 1;
      continue;
    }
    const char* letters = " pnbrq";
    m.kinds[m.men] = int(std::strchr(letters, *c) - letters);
    owners[m.men++] = owner;
    signature[owner * 5 + m.kinds[m.men - 1] - 1]++;
    if (*c == 'p') pawnSides |= 1 << owner;
  }
  m.first = TbFindTable(signature) < 0 ? BLACK : WHITE;
  for (int i = 0; i < m.men; i++) m.sides[i] = owners[i] == 0 ? m.first : m.first ^ 1;
  m.pawns = pawnSides != 0;
  m.pawnsBothSides = pawnSides == 3;
  return m;
}

// The stored bytes of every half the check reads, each read once through
// the engine's block cache, which cannot serve several threads.
struct Halves {
  std::mutex lock;
  std::vector<int8_t> bytes[TbTableCount + 1][2];
  std::atomic<bool> ready[TbTableCount + 1][2] = {};
  std::string error;

  std::string Error() {
    std::lock_guard<std::mutex> held(lock);
    return error;
  }
  const std::vector<int8_t>* Get(int t, int s) {
    if (ready[t][s].load(std::memory_order_acquire)) return &bytes[t][s];
    std::lock_guard<std::mutex> held(lock);
    if (ready[t][s]) return &bytes[t][s];
    const TbDescriptor& d = TbCatalogue[t];
    std::string half = std::string(d.name) + (s ? ".nbb" : ".nbw");
    if (!TbHalfRegistered(t, s)) {
      error = half + " is not on the path";
      return nullptr;
    }
    std::vector<int8_t>& out = bytes[t][s];
    out.resize(d.expectedSize[s]);
    for (uint32_t i = 0; i < out.size(); i++) out[i] = int8_t(TbProbe(t, s, i));
    if (!TbHalfRegistered(t, s)) { // the cache gave the half up
      error = half + " cannot be read";
      std::vector<int8_t>().swap(out);
      return nullptr;
    }
    ready[t][s].store(true, std::memory_order_release);
    return &out;
  }
  void Release(int keep) {
    for (int t = 1; t <= TbTableCount; t++) {
      for (int s = 0; s < 2; s++) {
        if (t == keep) continue;
        ready[t][s] = false;
        std::vector<int8_t>().swap(bytes[t][s]);
      }
    }
  }
};

// The random numbers of one sample, drawn from a seed of the half and the
// sample's number alone, so that any number of threads checks the same
// positions (SplitMix64).
struct SampleRandom {
  uint64_t state;
  uint64_t operator()() {
    uint64_t z = state += 0x9e3779b97f4a7c15;
    z = (z ^ z >> 30) * 0xbf58476d1ce4e5b9;
    z = (z ^ z >> 27) * 0x94d049bb133111eb;
    return z ^ z >> 31;
  }
};

struct Failure {
  uint64_t order = UINT64_MAX; // where the enumeration met it: the first one is reported
  std::string text;
};

struct HalfCheck {
  const Material& m;
  int s;
  Halves& halves;
  const std::vector<int8_t>& own;
  std::vector<std::atomic<uint64_t>> reached;
  std::vector<int> pairs; // mover's king * 64 + other king
  std::mutex lock;
  Failure first;
  std::atomic<bool> failed{false};

  HalfCheck(const Material& material, int side, Halves& h, const std::vector<int8_t>& bytes,
            bool whole)
      : m(material), s(side), halves(h), own(bytes), reached(whole ? (bytes.size() + 63) / 64 : 0) {
    const auto& numbered = m.pawns ? KingPairPawn : KingPairPawnless;
    for (int k = 0; k < 4096; k++) {
      if (numbered[k] != TbNoKingPair) pairs.push_back(k);
    }
  }
  std::string HalfName() const {
    return std::string(TbCatalogue[m.t].name) + (s ? ".nbb" : ".nbw");
  }

  void Fail(uint64_t order, const std::string& text) {
    std::lock_guard<std::mutex> held(lock);
    failed = true;
    if (order < first.order) first = {order, text};
  }
  bool Expected(const Position& pos, Outcome& best, uint64_t order);
  // Each worker counts the positions it checks on its own: a shared counter
  // or an unconditional update of the shared bitmap costs a contended cache
  // line per position.
  void Check(const Position& pos, uint64_t order, uint64_t& checked);
  bool Visit(Position& pos, const int* squares, uint64_t order, uint64_t& checked);
  void Pair(int pair, uint64_t order, uint64_t& checked);
  void Sample(uint64_t order, uint64_t& checked);
  void Unreached();
};

// The best over the legal moves of pos, from the tables and the rules.
bool HalfCheck::Expected(const Position& pos, Outcome& best, uint64_t order) {
  MoveList list;
  GenerateMoves(pos, list);
  bool any = false, win = false, draw = false;
  Outcome quickest{1, INT_MAX, INT_MAX}, slowest{-1, -1, -1};
  for (int i = 0; i < list.count; i++) {
    Position child;
    CopyPosition(child, pos);
    if (!MakeMove(child, list.entries[i].move)) continue;
    any = true;
    Outcome c;
    int men = child.pieceCount[0] + child.pieceCount[1] + child.pieceLists[0][PAWN].count +
              child.pieceLists[1][PAWN].count;
    if (men > 2) {
      int t, cs;
      uint32_t index;
      const std::vector<int8_t>* half = TbLocate(child, t, cs, index) ? halves.Get(t, cs) : nullptr;
      if (!half) {
        Fail(order, "cannot read the table of " + PositionToFen(child) + ": " + halves.Error());
        return false;
      }
      int g = TbScoreOfByte(t, cs, index, index < half->size() ? (*half)[index] : NoPosition);
      if (g == TbNoScore) {
        Fail(order, "the successor " + PositionToFen(child) + " of " + PositionToFen(pos) +
                        " has no value");
        return false;
      }
      c = OfScore(g);
    }
    if (c.kind < 0) {
      win = true;
      quickest.lo = std::min(quickest.lo, c.lo + 1);
      quickest.hi = std::min(quickest.hi, c.hi == INT_MAX ? INT_MAX : c.hi + 1);
    } else if (c.kind == 0) {
      draw = true;
    } else {
      slowest.lo = std::max(slowest.lo, c.lo + 1);
      slowest.hi = std::max(slowest.hi, c.hi == INT_MAX ? INT_MAX : c.hi + 1);
    }
  }
  if (!any)
    best = pos.inCheck ? Outcome{-1, 0, 0} : Outcome{};
  else
    best = win ? quickest : draw ? Outcome{} : slowest;
  return true;
}

void HalfCheck::Check(const Position& pos, uint64_t order, uint64_t& checked) {
  int t, ts;
  uint32_t index;
  if (!TbLocate(pos, t, ts, index) || t != m.t || ts != s || index >= own.size()) {
    Fail(order, PositionToFen(pos) + " is numbered outside " + HalfName());
    return;
  }
  checked++;
  if (!reached.empty()) {
    const uint64_t bit = uint64_t(1) << (index % 64);
    std::atomic<uint64_t>& word = reached[index / 64];
    if (!(word.load(std::memory_order_relaxed) & bit))
      word.fetch_or(bit, std::memory_order_relaxed);
  }
  int g = TbScoreOfByte(t, s, index, own[index]);
  Outcome best;
  if (!Expected(pos, best, order)) return;
  Outcome stored = OfScore(g);
  if (g == TbNoScore || !Agree(stored, best)) {
    Fail(order, HalfName() + ": " + PositionToFen(pos) + " holds " +
                    (g == TbNoScore ? "no value" : Describe(stored)) + ", its moves give " +
                    Describe(best));
  }
}

// A placement of the men: checked when legal, and again with each en-passant
// right it can carry; false when it is no legal position.
bool HalfCheck::Visit(Position& pos, const int* squares, uint64_t order, uint64_t& checked) {
  for (BoardSquare& b : pos.board) b = {EMPTY, NO_SIDE};
  for (int i = 0; i < m.men; i++) pos.board[squares[i]] = {int8_t(m.kinds[i]), int8_t(m.sides[i])};
  int mover = s == 0 ? m.first : m.first ^ 1;
  pos.sideToMove = int8_t(mover);
  pos.castling = 0;
  pos.epSquare = 0;
  pos.halfmoveClock = 0;
  pos.key = ComputeHashKey(pos);
  if (InCheck(pos, mover ^ 1)) return false;
  pos.inCheck = int8_t(InCheck(pos, mover));
  Check(pos, order, checked);
  if (!m.pawnsBothSides) return true;
  // The other side's pawn has just advanced two squares, passing e, beside a
  // pawn of ours, from a position in which we were not in check.
  int back = mover == WHITE ? 8 : -8; // from e towards the pushed pawn
  for (int i = 2; i < m.men; i++) {
    int d = squares[i], e = d + back, origin = e + back;
    if (m.sides[i] == mover || m.kinds[i] != PAWN || RankOf(d) != (mover == WHITE ? 4 : 3) ||
        pos.board[e].kind != EMPTY || pos.board[origin].kind != EMPTY)
      continue;
    bool beside = false;
    for (int j = 2; j < m.men; j++) {
      beside |= m.sides[j] == mover && m.kinds[j] == PAWN && RankOf(squares[j]) == RankOf(d) &&
                std::abs(squares[j] - d) == 1;
    }
    if (!beside) continue;
    Position before;
    CopyPosition(before, pos);
    before.board[d] = {EMPTY, NO_SIDE};
    before.board[origin] = {PAWN, int8_t(mover ^ 1)};
    before.key = ComputeHashKey(before);
    if (InCheck(before, mover)) continue;
    Position right;
    CopyPosition(right, pos);
    right.epSquare = int8_t(e);
    Check(right, order, checked);
  }
  return true;
}

// Every placement with the kings on one pair: equal men of a side on
// increasing squares, pawns on ranks 2 to 7.
void HalfCheck::Pair(int pair, uint64_t order, uint64_t& checked) {
  int squares[5];
  int moverKing = s == 0 ? 0 : 1;
  squares[moverKing] = pair / 64;
  squares[moverKing ^ 1] = pair % 64;
  Position pos{};
  auto run = [&](int k) {
    return k > 2 && m.kinds[k] == m.kinds[k - 1] && m.sides[k] == m.sides[k - 1];
  };
  auto first = [&](int k) { return run(k) ? squares[k - 1] + 1 : m.kinds[k] == PAWN ? 8 : 0; };
  auto free = [&](int k) {
    for (int j = 0; j < k; j++) {
      if (squares[j] == squares[k]) return false;
    }
    return true;
  };
  // An odometer over the men's squares, the last man turning fastest.
  int k = 2;
  squares[k] = first(k) - 1;
  while (k >= 2) {
    int last = m.kinds[k] == PAWN ? 55 : 63;
    do {
      squares[k]++;
    } while (squares[k] <= last && !free(k));
    if (squares[k] > last) {
      k--;
    } else if (k + 1 == m.men) {
      Visit(pos, squares, order, checked);
    } else {
      k++;
      squares[k] = first(k) - 1;
    }
  }
}

// Sample number `order` of the half.
void HalfCheck::Sample(uint64_t order, uint64_t& checked) {
  SampleRandom rng{(uint64_t(m.t) * 2 + uint64_t(s)) << 40 ^ order};
  Position pos{};
  for (int attempt = 0; attempt < SampleTries; attempt++) {
    int pair = pairs[rng() % pairs.size()], squares[5];
    int moverKing = s == 0 ? 0 : 1;
    squares[moverKing] = pair / 64;
    squares[moverKing ^ 1] = pair % 64;
    uint64_t occupied = (uint64_t(1) << squares[0]) | (uint64_t(1) << squares[1]);
    bool placed = true;
    for (int k = 2; k < m.men && placed; k++) {
      squares[k] = m.kinds[k] == PAWN ? 8 + int(rng() % 48) : int(rng() % 64);
      placed = !(occupied & (uint64_t(1) << squares[k]));
      occupied |= uint64_t(1) << squares[k];
    }
    if (placed && Visit(pos, squares, order, checked)) return;
  }
}

void HalfCheck::Unreached() {
  for (uint64_t index = 0; index < own.size(); index++) {
    if (reached[index / 64].load(std::memory_order_relaxed) >> (index % 64) & 1) continue;
    if (own[index] == NoPosition) continue;
    Fail(UINT64_MAX - 1, HalfName() + ": index " + std::to_string(index) + " holds " +
                             std::to_string(own[index]) + ", which no legal position reaches");
    return;
  }
}

template <class Body> void OnThreads(int threads, Body body) {
  std::vector<std::thread> pool;
  for (int w = 1; w < threads; w++) pool.emplace_back(body, w);
  body(0);
  for (std::thread& th : pool) th.join();
}

TbVerifyResult VerifyTable(int t, Halves& halves, const TbVerifyOptions& options) {
  TbVerifyResult result;
  result.name = TbCatalogue[t].name;
  auto start = std::chrono::steady_clock::now();
  Material m = MaterialOf(t);
  for (int s = 0; s < 2 && result.failure.empty(); s++) {
    const std::vector<int8_t>* own = halves.Get(t, s);
    if (!own || !halves.Get(t, s ^ 1)) {
      result.failure = halves.Error();
      break;
    }
    HalfCheck check(m, s, halves, *own, options.sample == 0);
    std::atomic<uint64_t> next{0}, checked{0};
    uint64_t total = options.sample ? options.sample : check.pairs.size();
    OnThreads(std::max(1, options.threads), [&](int) {
      uint64_t mine = 0;
      for (uint64_t k; !check.failed && (k = next++) < total;) {
        if (options.sample)
          check.Sample(k, mine);
        else
          check.Pair(check.pairs[k], k, mine);
        if (options.progress && k % 16 == 0) options.progress(check.HalfName(), double(k) / total);
      }
      checked += mine;
    });
    if (!check.failed && options.sample == 0) check.Unreached();
    result.positions += checked;
    result.failure = check.first.text;
    halves.Release(t);
  }
  halves.Release(0);
  result.passed = result.failure.empty();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

} // namespace

std::vector<TbVerifyResult> TbVerify(const TbVerifyOptions& options) {
  if (options.path)
    TbConfigureFrom(options.path->c_str(), "");
  else
    TbConfigure();
  auto halves = std::make_unique<Halves>();
  std::vector<TbVerifyResult> results;
  for (const std::string& name : options.names) {
    int t = 1;
    while (t <= TbTableCount && name != TbCatalogue[t].name) t++;
    if (t > TbTableCount) {
      results.push_back({name, false, 0, 0, "no such table in the catalogue"});
    } else {
      results.push_back(VerifyTable(t, *halves, options));
    }
    if (options.finished) options.finished(results.back());
  }
  TbShutdown();
  return results;
}
