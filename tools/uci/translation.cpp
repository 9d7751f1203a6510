#include "uci/translation.h"

#include <algorithm>
#include <cstdint>

#include "board/make_move.h"
#include "board/notation.h"
#include "board/position.h"
#include "host/records.h"

namespace {

constexpr int MovetimeOverheadMs = 10;
// The node rate between reports is measured over at least this long: two
// reports a few microseconds apart say little about it.
constexpr int64_t RateWindowUs = 2000;

std::string SquareName(int square) {
  return std::string(1, static_cast<char>('a' + FileOf(square))) +
         static_cast<char>('1' + RankOf(square));
}

// Long algebraic notation: e2e4, e7e8q.
bool LooksLikeMove(const std::string& w) {
  auto file = [](char c) { return c >= 'a' && c <= 'h'; };
  auto rank = [](char c) { return c >= '1' && c <= '8'; };
  bool promotion = w.size() == 5 && std::string("qrbn").find(w[4]) != std::string::npos;
  return (w.size() == 4 || promotion) && file(w[0]) && rank(w[1]) && file(w[2]) && rank(w[3]);
}

// True when we play on White's clock: ours, or White's when only that is given.
bool OnWhiteClock(const GoRequest& go, bool whiteToMove) {
  return (whiteToMove ? go.wtime : go.btime) >= 0 ? whiteToMove : !whiteToMove;
}
int64_t OwnTime(const GoRequest& go, bool whiteToMove) {
  return OnWhiteClock(go, whiteToMove) ? go.wtime : go.btime;
}
int64_t OwnIncrement(const GoRequest& go, bool whiteToMove) {
  return OnWhiteClock(go, whiteToMove) ? go.winc : go.binc;
}

} // namespace

bool ParseWholeNumber(const std::string& text, int64_t& value) {
  const bool negative = !text.empty() && text[0] == '-';
  size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  if (i == text.size()) return false;
  // Accumulated towards the sign, so that INT64_MIN itself fits.
  int64_t number = 0;
  bool saturated = false;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    const int digit = text[i] - '0';
    if (negative ? number < (INT64_MIN + digit) / 10 : number > (INT64_MAX - digit) / 10)
      saturated = true;
    if (!saturated) number = number * 10 + (negative ? -digit : digit);
  }
  value = saturated ? (negative ? INT64_MIN : INT64_MAX) : number;
  return true;
}

bool PlayUci(Position& pos, const std::string& text) {
  Move move = ParseUciMove(pos, text);
  if (move == 0) return false;
  Position next = pos;
  if (!MakeMove(next, move)) return false;
  pos = next;
  return true;
}

std::string ParseGo(const std::vector<std::string>& words, GoRequest& go,
                    std::vector<std::string>& notes) {
  go = GoRequest{};
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (w == "infinite") {
      go.infinite = true;
      continue;
    }
    if (w == "ponder") {
      go.ponder = true;
      continue;
    }
    if (w == "searchmoves") {
      while (i + 1 < words.size() && LooksLikeMove(words[i + 1]))
        go.searchMoves.push_back(words[++i]);
      continue;
    }
    int64_t* target = nullptr;
    int64_t low = 0, high = MaxGoMs;
    if (w == "wtime")
      target = &go.wtime, low = INT64_MIN;
    else if (w == "btime")
      target = &go.btime, low = INT64_MIN;
    else if (w == "winc")
      target = &go.winc;
    else if (w == "binc")
      target = &go.binc;
    else if (w == "movestogo")
      target = &go.movestogo, low = 1, high = MaxGoMovesToGo;
    else if (w == "depth")
      target = &go.depth, low = 1, high = MaxGoDepth;
    else if (w == "movetime")
      target = &go.movetime, low = 1;
    else if (w == "nodes")
      target = &go.nodes, low = 1, high = MaxGoNodes;
    else if (w == "mate")
      target = &go.mate, low = 1, high = MaxGoMate;
    if (!target) return "unknown go parameter '" + w + "'";
    int64_t value = 0;
    if (i + 1 >= words.size() || !ParseWholeNumber(words[i + 1], value))
      return "go " + w + " needs a whole number" +
             (i + 1 < words.size() ? ", not '" + words[i + 1] + "'" : "");
    ++i;
    if (value < low)
      return "go " + w + " " + words[i] + " is out of range (at least " + std::to_string(low) + ")";
    if (value < 0) {
      // A clock already run out is what a GUI may send when we are late.
      notes.push_back(w + " " + words[i] + " is negative; taken as 0");
      value = 0;
    }
    *target = std::min(value, high);
  }
  return "";
}

bool WaitsForStop(const GoRequest& go) {
  return go.infinite || (go.wtime < 0 && go.btime < 0 && go.depth < 0 && go.movetime < 0 &&
                         go.nodes < 0 && go.mate < 0);
}

std::vector<Move> RootSearchMoves(const Position& root, const std::vector<std::string>& words,
                                  std::vector<std::string>& notes) {
  std::vector<Move> moves;
  for (const std::string& word : words) {
    const Move move = ParseUciMove(root, word);
    if (move == 0)
      notes.push_back("searchmoves: " + word + " is not legal here; left out");
    else if (std::find(moves.begin(), moves.end(), move) != moves.end())
      notes.push_back("searchmoves: " + word + " is named twice");
    else
      moves.push_back(move);
  }
  if (moves.empty() && !words.empty())
    notes.push_back("searchmoves: no legal move left; searching every move");
  return moves;
}

std::string PonderMove(const Position& root, const std::string& bestMove,
                       const std::vector<std::string>& pv) {
  if (pv.size() < 2 || pv[0] != bestMove) return "";
  Position next = root;
  const Move first = ParseUciMove(next, bestMove);
  if (first == 0 || !MakeMove(next, first)) return "";
  return ParseUciMove(next, pv[1]) != 0 ? pv[1] : "";
}

HostClock FrontEndStoppedClock() {
  HostClock f;
  f.mode = 1;
  f.timeLeft = 0;
  f.analysis = 2;
  return f;
}

HostClock ClockFieldsForGo(const GoRequest& go, bool whiteToMove) {
  HostClock f;
  const int64_t own = OwnTime(go, whiteToMove);
  const int64_t inc = OwnIncrement(go, whiteToMove);
  if (go.infinite) return FrontEndStoppedClock();
  if (go.depth > 0) {
    f.mode = 2;
    f.fixedDepth = static_cast<int16_t>(go.depth);
    if (go.movetime > 0) f.analysis = 2;
    return f;
  }
  // Nothing but the front end limits the search without a clock: it runs
  // until stop, like go infinite.
  if (go.movetime > 0 || own < 0) return FrontEndStoppedClock();
  f.mode = 1;
  f.timeLeft = static_cast<int32_t>(own / 1000);
  f.increment = static_cast<int32_t>(std::max<int64_t>(inc, 0) / 1000);
  if (go.movestogo > 0) f.movesToGo = static_cast<int16_t>(go.movestogo);
  return f;
}

bool ClockOfGo(const GoRequest& go, bool whiteToMove, MoveClock& clock) {
  const int64_t own = OwnTime(go, whiteToMove);
  if (go.infinite || go.depth > 0 || go.movetime > 0 || own < 0) return false;
  clock.remainingMs = own;
  clock.incrementMs = std::max<int64_t>(0, OwnIncrement(go, whiteToMove));
  clock.movesToGo = std::max<int64_t>(0, go.movestogo);
  return true;
}

int64_t StopDeadlineMs(const GoRequest& go, bool whiteToMove) {
  if (go.infinite) return -1;
  if (go.movetime > 0) return std::max<int64_t>(1, go.movetime - MovetimeOverheadMs);
  const int64_t own = OwnTime(go, whiteToMove);
  if (own < 0) return -1;
  // The engine plans far less than this; the net only catches a search
  // that would otherwise lose on time.
  return std::max<int64_t>(1, own / 2);
}

bool MateFound(int64_t mateMoves, int value, int kind) {
  return kind == HostScoreMate && value >= 0 && value + 1 <= mateMoves;
}

void AddNodeReport(NodeReports& reports, uint32_t nodes, int64_t atUs) {
  // The older report stays the rate's base until the window is long enough,
  // and moves on before it grows stale.
  if (atUs - reports.atUs >= RateWindowUs || atUs - reports.previousAtUs >= 4 * RateWindowUs) {
    reports.previousNodes = reports.nodes;
    reports.previousAtUs = reports.atUs;
  }
  reports.nodes = nodes;
  reports.atUs = atUs;
}

int64_t EstimatedNodes(const NodeReports& reports, int64_t nowUs) {
  const int64_t span = reports.atUs - reports.previousAtUs;
  const int64_t since = nowUs - reports.atUs;
  if (span <= 0 || since <= 0) return reports.nodes;
  const int64_t gained = static_cast<int64_t>(reports.nodes) - reports.previousNodes;
  return reports.nodes + static_cast<int64_t>(static_cast<double>(gained) * since / span);
}

std::string UciScore(int value, int kind) {
  if (kind == 1) return "cp " + std::to_string(value);
  if (kind == 2) return "mate " + std::to_string(value >= 0 ? value + 1 : value);
  return "";
}

int ThreadsWithinMemory(int threads, uint64_t helperBytes, uint64_t roomBytes) {
  if (roomBytes == 0 || helperBytes == 0 || threads <= 1) return std::max(threads, 1);
  return static_cast<int>(std::min<uint64_t>(roomBytes / helperBytes + 1, threads));
}

std::string HostMoveToUci(const uint8_t* hostMove) {
  int from = hostMove[0], to = hostMove[1];
  if (from > 63 || to > 63 || from == to) return "";
  std::string text = SquareName(EngineSquare(from)) + SquareName(EngineSquare(to));
  switch (hostMove[3]) {
  case 2:
    text += 'q';
    break;
  case 3:
    text += 'n';
    break;
  case 4:
    text += 'b';
    break;
  case 5:
    text += 'r';
    break;
  default:
    break;
  }
  return text;
}
