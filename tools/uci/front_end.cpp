// korvane uci: the UCI front end. The main thread reads commands; a search
// runs Eng9 on a thread of its own, with a monitor thread that ends it with
// Eng3 on stop or at its deadline, so stop, isready and quit are read while
// the engine thinks. Clock games run under the front end's time management
// (uci/time_manager): the deadline is its hard limit, and the engine's depth
// reports tell when no further iteration should start. go nodes and go mate
// are limits of the front end's too, read from the engine's reports. A ponder
// search runs like go infinite until ponderhit starts its clock.
#include "uci/uci_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/command_line.h"
#include "common/engine_loader.h"
#include "common/game_record.h"
#include "common/host_callback.h"
#include "common/tablebase_settings.h"
#include "egtb/tb_adapter.h"
#include "host/byte_order.h"
#include "host/linked_engine.h"
#include "host/records.h"
#include "host/reports.h"
#include "tools_platform/pipe.h"
#include "uci/strength.h"
#include "uci/translation.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int DefaultHashMb = 32;
constexpr int StopRepeatMs = 5;
// A node limit is watched more closely: a millisecond is a few thousand nodes.
constexpr int NodeLimitPollMs = 1;
constexpr int DefaultMoveOverheadMs = 50;
constexpr int MaxMoveOverheadMs = 5000;

// One line of a search of several, as the line report gave it.
struct RootLine {
  int score = 0; // engine units, from the side to move's view
  std::vector<std::string> pv;
};

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// Everything the front end knows between commands. The search thread reads
// the search fields, which the main thread writes only while no search runs.
struct UciState {
  EngineApi engine;
  bool initialized = false;
  std::vector<uint8_t> pvRecord, moveRecord, depthRecord, nodeRecord, settingsRecord;

  int hashMb = DefaultHashMb;
  int moveOverheadMs = DefaultMoveOverheadMs;
  bool engineClock = false; // clock games under the engine's own rule
  std::string tbPath;
  int cacheKb = TbDefaultCacheKb;
  std::string iniDir;
  std::optional<std::string> describedTbPath;
  // The linked engine's options (host/linked_engine.h), handed over at each go.
  SearchOptions searchOptions;
  bool analyseMode = false;
  bool limitStrength = false;
  int strengthElo = DefaultStrengthElo;
  uint64_t random = 0; // the strength limit's choices, seeded once per process

  std::string startFen = StartFen;
  std::vector<std::string> moves;
  Position current;

  // The search in progress; guarded by `lock` where both threads meet.
  std::mutex lock;
  std::condition_variable changed;
  bool searching = false;  // from go until bestmove is written
  bool engineDone = false; // Eng9 has returned
  bool stopRequested = false;
  std::thread searchThread, monitorThread;

  // Written before the search thread starts, then read by it alone; the
  // clock plan (timeManaged, moveTimes, clockStart, deadlineMs) is written
  // again by ponderhit, before `pondering` falls, and only read once it has.
  Position searchRoot;
  GoRequest go;
  bool onlyMove = false; // one legal move, or one move to search
  Clock::time_point goStart;
  std::atomic<bool> pondering{false};
  Clock::time_point clockStart; // the go, or the ponderhit
  bool timeManaged = false;     // a clock game under our own time management
  MoveTimes moveTimes{};
  int64_t deadlineMs = -1; // from clockStart; the monitor reads it under `lock`
  int firstDepth = 0;
  // The first move of the last variation, the one of the last completed
  // iteration, and how many iterations in a row kept it.
  std::string bestMove, iterationBestMove;
  int steadyIterations = 0;
  int reportedDepth = 0;
  uint64_t reportedNodes = 0;
  std::string shownVariation; // depth, score and pv of the last variation line
  uint64_t shownNodes = 0;    // the node count of the last info line with counts
  int64_t nodeLimit = -1, mateLimit = -1;
  // A search of several lines: each shown (MultiPV), or only kept for the
  // strength limit to choose from.
  bool showLines = false;
  bool strength = false;
  std::vector<std::string> shownLines;
  std::vector<RootLine> pendingLines, completedLines; // the iteration's, the last complete one's
  // The reply of the last variation of this search that had one, by its
  // first move: bestmove's ponder move, also when the engine's last
  // variation ends after its first move (cut short by the table).
  std::map<std::string, std::string> replies;
  // The node reports, shared with the monitor, which estimates the count
  // between them.
  std::mutex nodesLock;
  NodeReports nodeReports;
  // Set on the search thread when go nodes or go mate is satisfied; the
  // monitor then stops the search like a stop from the GUI.
  std::atomic<bool> limitReached{false};
  // Set by the search thread once the first iteration is over; the monitor
  // holds every stop until then, so that the move comes from a search.
  std::atomic<bool> firstIterationDone{false};
};

UciState* State = nullptr;
std::mutex OutputLock;

// The GUI's channel: our original standard output. The process's standard
// output is where the engine prints its diagnostics (see DiagnosticsThread).
std::FILE* GuiOut = stdout;

void Emit(const std::string& line) {
  std::lock_guard<std::mutex> guard(OutputLock);
  std::fwrite(line.data(), 1, line.size(), GuiOut);
  std::fputc('\n', GuiOut);
  std::fflush(GuiOut);
}

// What we echo of the GUI's input stays printable and short. A long line
// loses its middle, not its end, which says what became of the command.
void InfoString(const std::string& text) {
  constexpr size_t MaxEcho = 300, KeptEnd = 100;
  const std::string shown = text.size() <= MaxEcho ? text
                                                   : text.substr(0, MaxEcho - KeptEnd) + "..." +
                                                         text.substr(text.size() - KeptEnd);
  std::string clean;
  for (char c : shown) clean += c >= ' ' && c < 127 ? c : '?';
  Emit("info string " + clean);
}

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int64_t MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

// go nodes or go mate is satisfied: the search ends now if its first
// iteration is over, else as soon as it is (the monitor sees the flag).
void LimitReached(UciState& s) {
  s.limitReached = true;
  if (s.firstIterationDone) s.engine.stop();
  // Under the lock: the monitor, between its checks and its wait, would
  // miss a bare notification.
  std::lock_guard<std::mutex> guard(s.lock);
  s.changed.notify_all();
}

// Plays the move `text` on pos when it is legal there; else pos stays.
bool PlayUci(Position& pos, const std::string& text) {
  Move move = ParseUciMove(pos, text);
  if (move == 0) return false;
  Position next = pos;
  if (!MakeMove(next, move)) return false;
  pos = next;
  return true;
}

// The moves of a variation that are legal one after the other from root,
// as UCI text; nothing illegal reaches the GUI.
template <typename MoveText>
std::vector<std::string> LegalVariation(const Position& root, int length, MoveText moveText) {
  Position pos = root;
  std::vector<std::string> pv;
  for (int i = 0; i < length; ++i) {
    std::string move = moveText(i);
    if (move.empty() || !PlayUci(pos, move)) break;
    pv.push_back(move);
  }
  return pv;
}

// The figures of an info line; those of the linked engine count every
// thread's nodes, the others are known to it alone.
struct Figures {
  uint64_t nodes = 0;
  bool linked = false;
  SearchStatistics statistics;
};

Figures ReadFigures(const UciState& s) {
  Figures f;
  f.nodes = s.reportedNodes;
  f.linked = s.engine.linked;
  if (f.linked) {
    f.statistics = ReadSearchStatistics();
    f.nodes = f.statistics.nodes;
  }
  return f;
}

// The counts of an info line: time, nodes and speed, and the linked
// engine's table figures.
std::string CountsText(const Figures& f, int64_t ms) {
  std::string counts =
      " time " + std::to_string(ms) + " nodes " + std::to_string(f.nodes) + " nps " +
      std::to_string(f.nodes * 1000ull / static_cast<uint64_t>(std::max<int64_t>(ms, 1)));
  if (f.linked)
    counts += " hashfull " + std::to_string(f.statistics.hashFull) + " tbhits " +
              std::to_string(f.statistics.tbHits);
  return counts;
}

// A variation's info line, unless depth, line number, score and moves are
// those of `shown`, the last line shown in its place: then only the counts,
// with `countsWhenRepeated`, or nothing.
void EmitVariation(UciState& s, int lineNumber, const std::string& score,
                   const std::vector<std::string>& pv, std::string& shown,
                   bool countsWhenRepeated) {
  const Figures f = ReadFigures(s);
  const int64_t ms = MillisecondsSince(s.goStart);
  std::string variation;
  if (lineNumber > 0) variation += " multipv " + std::to_string(lineNumber);
  if (!score.empty()) variation += " score " + score;
  std::string moves;
  for (const std::string& move : pv) moves += " " + move;
  if (!moves.empty()) moves = " pv" + moves;
  const std::string counts = CountsText(f, ms);
  const std::string depth = "depth " + std::to_string(s.reportedDepth);
  if (depth + variation + moves == shown) {
    if (countsWhenRepeated) {
      Emit("info" + counts);
      s.shownNodes = f.nodes;
    }
    return;
  }
  shown = depth + variation + moves;
  const std::string selDepth =
      f.linked ? " seldepth " + std::to_string(f.statistics.selDepth) : std::string();
  Emit("info " + depth + selDepth + variation + counts + moves);
  s.shownNodes = f.nodes;
}

std::string EngineScore(int score) {
  const HostScore host = ToHostScore(score);
  return UciScore(host.value, host.kind);
}

// Each line of a search of several, after every iteration, best first, on
// the search thread. A complete set is kept for the strength limit.
void OnLine(void* context, int index, int count, const Move* pv, int score, int) {
  UciState& s = *static_cast<UciState*>(context);
  if (index < 0 || index >= count || pv == nullptr) return;
  RootLine line;
  line.score = score;
  int length = 0;
  while (length < MaxReportedPv && pv[length] != 0) ++length;
  line.pv = LegalVariation(s.searchRoot, length, [&](int i) { return MoveToUci(pv[i]); });
  if (index == 0) s.pendingLines.clear();
  if (line.pv.empty() || static_cast<int>(s.pendingLines.size()) != index) {
    s.pendingLines.clear(); // a broken set is no choice to offer
    return;
  }
  if (line.pv.size() >= 2) s.replies[line.pv[0]] = line.pv[1];
  s.pendingLines.push_back(line);
  if (index == count - 1) s.completedLines = s.pendingLines;
  if (!s.showLines) return;
  if (static_cast<int>(s.shownLines.size()) < count) s.shownLines.resize(count);
  EmitVariation(s, index + 1, EngineScore(score), line.pv, s.shownLines[index], false);
}

// Reports from the engine, on the search thread, become info lines. Moves
// are replayed on our own board so that nothing illegal reaches the GUI.
void OnReport(int code, int, int, void* recordPointer) {
  UciState& s = *State;
  const uint8_t* record = static_cast<const uint8_t*>(recordPointer);
  if (code == MsgDepth) {
    const int depth = ReadI16(record, DepthValueOffset);
    if (s.firstDepth == 0)
      s.firstDepth = depth;
    else
      s.firstIterationDone = true;
    s.steadyIterations = s.bestMove == s.iterationBestMove ? s.steadyIterations + 1 : 0;
    s.iterationBestMove = s.bestMove;
    // Rather than start an iteration it cannot finish, the search ends here:
    // Eng3 from inside this report makes the engine return the move of the
    // iteration just completed at once. A ponder search has no clock yet.
    if (!s.pondering && s.timeManaged && s.firstIterationDone &&
        TooLateForAnotherIteration(s.moveTimes, MillisecondsSince(s.clockStart), depth - 1,
                                   s.steadyIterations)) {
      s.engine.stop();
      return;
    }
    if (s.limitReached) {
      s.engine.stop();
      return;
    }
    s.reportedDepth = depth;
    Emit("info depth " + std::to_string(s.reportedDepth));
  } else if (code == MsgNodes) {
    s.reportedNodes = s.engine.linked ? ReadSearchStatistics().nodes
                                      : static_cast<uint64_t>(ReadU32(record, NodeCountOffset));
    if (s.nodeLimit > 0) {
      std::lock_guard<std::mutex> guard(s.nodesLock);
      AddNodeReport(s.nodeReports, s.reportedNodes, MicrosecondsSince(s.goStart));
    }
    if (s.nodeLimit > 0 && s.reportedNodes >= static_cast<uint64_t>(s.nodeLimit)) LimitReached(s);
  } else if (code == MsgCurrentMove) {
    std::string move = HostMoveToUci(record + MoveWordOffset);
    Position pos = s.searchRoot;
    if (move.empty() || !PlayUci(pos, move)) return;
    Emit("info currmove " + move + " currmovenumber " +
         std::to_string(ReadI16(record, MoveNumberOffset)));
  } else if (code == MsgPv) {
    const int value = ReadI16(record, PvScoreValueOffset),
              kind = ReadI16(record, PvScoreKindOffset);
    const int length = std::clamp<int>(ReadI16(record, PvLengthOffset), 0, MaxReportedPv);
    std::vector<std::string> pv = LegalVariation(
        s.searchRoot, length, [&](int i) { return HostMoveToUci(record + PvMovesOffset + 4 * i); });
    if (pv.size() >= 2) s.replies[pv[0]] = pv[1];
    if (!pv.empty()) s.bestMove = pv[0];
    // The engine reports an iteration's variation again when the iteration
    // ends; unchanged, it only brings the counts up to date. With several
    // lines the line report shows the best one among them.
    if (!s.showLines) EmitVariation(s, 0, UciScore(value, kind), pv, s.shownVariation, true);
    if (MateFound(s.mateLimit, value, kind)) LimitReached(s);
  }
}

// Until the GUI sets them, the tablebase options keep what the engine would
// read on its own (the settings of an existing configuration file), with the
// default table directory when that file names no path.
void ReadConfigurationDefaults(UciState& s) {
  const TablebaseSettings settings = ReadTablebaseSettings();
  s.tbPath = settings.path;
  if (settings.cacheKb.empty()) return;
  int64_t kb = 0;
  for (const char* p = settings.cacheKb.c_str(); *p >= '0' && *p <= '9' && kb <= TbMaxCacheKb; ++p)
    kb = kb * 10 + (*p - '0');
  s.cacheKb = static_cast<int>(std::clamp<int64_t>(kb, TbDefaultCacheKb, TbMaxCacheKb));
}

void EnsureInitialized(UciState& s) {
  if (s.initialized) return;
  // The engine's configuration file, in a directory of our own, named to the
  // engine through the environment before it initialises.
  const std::string problem =
      WriteEngineConfiguration(s.iniDir, s.tbPath, std::to_string(s.cacheKb));
  if (!problem.empty()) InfoString(problem);
  s.pvRecord.assign(PvRecordSize, 0);
  s.moveRecord.assign(MoveRecordSize, 0);
  s.depthRecord.assign(DepthRecordSize, 0);
  s.nodeRecord.assign(NodeRecordSize, 0);
  s.settingsRecord.assign(SettingsRecordSize, 0);
  s.engine.initialize(s.pvRecord.data(), s.moveRecord.data(), s.depthRecord.data(),
                      s.nodeRecord.data(), s.settingsRecord.data(), s.hashMb * 1024);
  s.initialized = true;
  // Which tables the engine was given, once per path.
  if (s.describedTbPath && *s.describedTbPath == s.tbPath) return;
  const std::string description = DescribeTablebases(s.tbPath);
  for (size_t start = 0, end; start <= description.size(); start = end + 1) {
    end = std::min(description.find('\n', start), description.size());
    InfoString(description.substr(start, end - start));
  }
  s.describedTbPath = s.tbPath;
}

// Settings take effect at the next initialisation.
void Shutdown(UciState& s) {
  if (s.initialized) s.engine.shutdown();
  s.initialized = false;
}

void JoinSearch(UciState& s) {
  if (s.searchThread.joinable()) s.searchThread.join();
  if (s.monitorThread.joinable()) s.monitorThread.join();
}

// A command that needs the engine idle waits for a search that stop is
// ending (a GUI may send it right after stop), but not for one still running.
bool WaitUntilIdle(UciState& s, const std::string& command) {
  std::unique_lock<std::mutex> guard(s.lock);
  if (s.searching && !s.stopRequested) {
    guard.unlock();
    InfoString(command + " ignored: a search is running");
    return false;
  }
  s.changed.wait(guard, [&] { return !s.searching; });
  guard.unlock();
  JoinSearch(s);
  return true;
}

bool Searching(UciState& s) {
  std::lock_guard<std::mutex> guard(s.lock);
  return s.searching;
}

void RequestStop(UciState& s) {
  std::lock_guard<std::mutex> guard(s.lock);
  s.stopRequested = true;
  s.changed.notify_all();
}

std::string NoMoveText(const Position& root) {
  return InCheck(root, root.sideToMove) ? "no legal move: checkmate" : "no legal move: stalemate";
}

// The engine's move word is checked against the legal moves before it is
// written out, so that a broken word cannot become a broken bestmove.
std::string ChooseBestMove(const Position& root, Move move) {
  MoveList legal;
  if (LegalMoves(root, legal) == 0) return "0000";
  if (move != 0) {
    for (int i = 0; i < legal.count; ++i) {
      Move m = legal.entries[i].move;
      bool promotes = MoveFlags(m) & MOVE_PROMOTION;
      if (MoveFrom(m) == MoveFrom(move) && MoveTo(m) == MoveTo(move) &&
          (!promotes || MovePromotion(m) == MovePromotion(move)))
        return MoveToUci(m);
    }
    bool onBoard = MoveFrom(move) < 64 && MoveTo(move) < 64;
    char word[16];
    std::snprintf(word, sizeof word, "%08x", move);
    InfoString("the engine returned the illegal move " +
               (onBoard ? MoveToUci(move & 0xFFFF) : std::string("word ") + word) +
               "; playing the first legal move");
  } else {
    InfoString("the engine returned no move; playing the first legal move");
  }
  return MoveToUci(legal.entries[0].move);
}

// The move the strength limit plays: the first of one of the last complete
// iteration's lines, the best when there is only one.
std::string StrengthMove(UciState& s, const std::string& best) {
  const int count = static_cast<int>(s.completedLines.size());
  if (count < 2) return best;
  std::vector<int> scores;
  for (const RootLine& line : s.completedLines) scores.push_back(line.score);
  const int chosen =
      std::clamp(ChooseLine(s.strengthElo, scores.data(), count, s.random), 0, count - 1);
  return s.completedLines[chosen].pv[0];
}

// Runs Eng9 on the search thread; with `hold` the bestmove waits for stop,
// as UCI requires of go infinite, and a ponder search's for ponderhit too.
void SearchThread(UciState& s, std::vector<uint8_t> record, bool hold) {
  MoveList legal;
  Move move = 0;
  if (LegalMoves(s.searchRoot, legal) == 0) {
    InfoString(NoMoveText(s.searchRoot));
  } else {
    move = static_cast<Move>(s.engine.think(record.data()));
    // The whole search's counts, unless the last line showed them: those
    // after each iteration leave out the nodes of an iteration the stop cut
    // short, often the largest part. Only the linked engine knows its count
    // once it has returned.
    const Figures f = ReadFigures(s);
    if (s.engine.linked && f.nodes != s.shownNodes)
      Emit("info" + CountsText(f, MillisecondsSince(s.goStart)));
  }
  std::unique_lock<std::mutex> guard(s.lock);
  s.engineDone = true;
  s.changed.notify_all();
  s.changed.wait(guard, [&] { return s.stopRequested || (!hold && !s.pondering); });
  guard.unlock();
  std::string best = ChooseBestMove(s.searchRoot, move);
  if (s.strength) best = StrengthMove(s, best);
  const auto reply = s.replies.find(best);
  const std::string ponder =
      reply == s.replies.end() ? "" : PonderMove(s.searchRoot, best, {best, reply->second});
  if (!ponder.empty()) best += " ponder " + ponder;
  // bestmove and the end of the search are one step: a go read right after
  // the bestmove finds the front end idle.
  std::lock_guard<std::mutex> again(s.lock);
  Emit("bestmove " + best);
  s.searching = false;
  s.changed.notify_all();
}

// True once the node count, as estimated between the engine's reports, has
// reached go nodes.
bool NodeLimitPassed(UciState& s) {
  if (s.nodeLimit <= 0) return false;
  std::lock_guard<std::mutex> guard(s.nodesLock);
  return EstimatedNodes(s.nodeReports, MicrosecondsSince(s.goStart)) >= s.nodeLimit;
}

// Ends the search with Eng3 on stop, at the deadline or a limit of go nodes
// or go mate, once the first iteration is over (it starts at depth 1 and
// takes microseconds), so that the move always comes from a completed
// iteration; keeps sending it until Eng9 returns. Until then it sleeps to
// the deadline, woken by stop, ponderhit and the limits: the search often
// shares its core with this thread, and a wake-up every few milliseconds
// would take turns from it.
void MonitorThread(UciState& s) {
  std::unique_lock<std::mutex> guard(s.lock);
  bool stopping = false;
  // The flags are read before each wait: a stop may have come before this
  // thread first took the lock.
  while (!s.engineDone) {
    if (s.stopRequested || s.limitReached || NodeLimitPassed(s) ||
        (!s.pondering && s.deadlineMs >= 0 && MillisecondsSince(s.clockStart) >= s.deadlineMs))
      stopping = true;
    if (stopping && s.firstIterationDone) {
      guard.unlock();
      s.engine.stop();
      guard.lock();
      if (s.engineDone) break;
    }
    if (stopping || s.nodeLimit > 0)
      s.changed.wait_for(guard,
                         std::chrono::milliseconds(stopping ? StopRepeatMs : NodeLimitPollMs));
    else if (!s.pondering && s.deadlineMs >= 0)
      s.changed.wait_until(guard, s.clockStart + std::chrono::milliseconds(s.deadlineMs));
    else
      s.changed.wait(guard);
  }
}

void CommandUci(UciState& s) {
  Emit(std::string("id name ") + s.engine.name());
  Emit(std::string("id author ") + s.engine.author());
  Emit("option name Hash type spin default " + std::to_string(DefaultHashMb) + " min 1 max " +
       std::to_string(MaxHashMb));
  Emit("option name Clear Hash type button");
  Emit("option name TablebasePath type string default " +
       (s.tbPath.empty() ? std::string("<empty>") : s.tbPath));
  Emit("option name TablebaseCacheSizeKB type spin default " + std::to_string(s.cacheKb) + " min " +
       std::to_string(TbDefaultCacheKb) + " max " + std::to_string(TbMaxCacheKb));
  Emit("option name Move Overhead type spin default " + std::to_string(DefaultMoveOverheadMs) +
       " min 0 max " + std::to_string(MaxMoveOverheadMs));
  Emit("option name Engine Clock type check default false");
  Emit("option name Ponder type check default false");
  Emit("option name UCI_AnalyseMode type check default false");
  if (s.engine.linked) {
    Emit("option name Threads type spin default 1 min 1 max " + std::to_string(MaxSearchThreads));
    Emit("option name MultiPV type spin default 1 min 1 max " + std::to_string(MaxMultiPv));
    Emit("option name Search type combo default Classic var Classic var Modern");
    Emit("option name UCI_LimitStrength type check default false");
    Emit("option name UCI_Elo type spin default " + std::to_string(DefaultStrengthElo) + " min " +
         std::to_string(MinStrengthElo) + " max " + std::to_string(MaxStrengthElo));
  }
  Emit("uciok");
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

void CommandSetOption(UciState& s, const std::vector<std::string>& words) {
  // setoption name <name words> [value <value words>]
  std::string name, value;
  bool inValue = false, hasValue = false;
  for (size_t i = 1; i < words.size(); ++i) {
    if (!inValue && words[i] == "value") {
      inValue = hasValue = true;
      continue;
    }
    std::string& target = inValue ? value : name;
    if (!target.empty()) target += ' ';
    target += words[i];
  }
  if (words.size() < 2 || words[0] != "name" || name.empty()) {
    InfoString("setoption needs: setoption name <name> value <value>");
    return;
  }
  if (!WaitUntilIdle(s, "setoption " + name)) return;
  std::string key = Lower(name);
  int64_t number = 0;
  // The front end's own settings: nothing for the engine to re-read.
  if (key == "move overhead") {
    if (!hasValue || !ParseWholeNumber(value, number) || number < 0 || number > MaxMoveOverheadMs)
      InfoString("Move Overhead must be a whole number of milliseconds from 0 to " +
                 std::to_string(MaxMoveOverheadMs) + "; ignored");
    else
      s.moveOverheadMs = static_cast<int>(number);
    return;
  }
  if (s.engine.linked && (key == "threads" || key == "multipv")) {
    const int max = key == "threads" ? MaxSearchThreads : MaxMultiPv;
    if (!hasValue || !ParseWholeNumber(value, number) || number < 1 || number > max)
      InfoString(name + " must be a whole number from 1 to " + std::to_string(max) + "; ignored");
    else if (key == "threads")
      s.searchOptions.threads = static_cast<int>(number);
    else
      s.searchOptions.multiPv = static_cast<int>(number);
    return;
  }
  if (s.engine.linked && key == "search") {
    if (Lower(value) == "classic")
      s.searchOptions.style = SearchStyle::Classic;
    else if (Lower(value) == "modern")
      s.searchOptions.style = SearchStyle::Modern;
    else
      InfoString("Search must be Classic or Modern; ignored");
    return;
  }
  if (key == "engine clock" || key == "ponder" || key == "uci_analysemode" ||
      (s.engine.linked && key == "uci_limitstrength")) {
    if (Lower(value) != "true" && Lower(value) != "false") {
      InfoString(name + " must be true or false; ignored");
      return;
    }
    // Ponder only says that the GUI may send go ponder; we always can.
    const bool on = Lower(value) == "true";
    if (key == "engine clock") s.engineClock = on;
    if (key == "uci_analysemode") s.analyseMode = on;
    if (key == "uci_limitstrength") s.limitStrength = on;
    return;
  }
  if (s.engine.linked && key == "uci_elo") {
    if (!hasValue || !ParseWholeNumber(value, number) || number < MinStrengthElo ||
        number > MaxStrengthElo)
      InfoString("UCI_Elo must be a whole number from " + std::to_string(MinStrengthElo) + " to " +
                 std::to_string(MaxStrengthElo) + "; ignored");
    else
      s.strengthElo = static_cast<int>(number);
    return;
  }
  if (key == "hash") {
    if (!hasValue || !ParseWholeNumber(value, number) || number < 1 || number > MaxHashMb) {
      InfoString("Hash must be a whole number of megabytes from 1 to " + std::to_string(MaxHashMb) +
                 "; ignored");
      return;
    }
    s.hashMb = static_cast<int>(number);
  } else if (key == "clear hash") {
    // The engine empties its tables only when it starts afresh.
  } else if (key == "tablebasepath") {
    s.tbPath = value == "<empty>" ? "" : value;
    if (s.tbPath.size() > TablebasePathLength)
      InfoString("TablebasePath is longer than " + std::to_string(TablebasePathLength) +
                 " characters; the engine reads only that many");
  } else if (key == "tablebasecachesizekb") {
    if (!hasValue || !ParseWholeNumber(value, number) || number < TbDefaultCacheKb ||
        number > TbMaxCacheKb) {
      InfoString("TablebaseCacheSizeKB must be a whole number from " +
                 std::to_string(TbDefaultCacheKb) + " to " + std::to_string(TbMaxCacheKb) +
                 "; ignored");
      return;
    }
    s.cacheKb = static_cast<int>(number);
  } else {
    InfoString("unknown option '" + name + "'");
    return;
  }
  Shutdown(s);
}

void CommandPosition(UciState& s, const std::vector<std::string>& words) {
  size_t i = 1;
  std::string fen;
  if (words.size() >= 2 && words[1] == "startpos") {
    fen = StartFen;
    i = 2;
  } else if (words.size() >= 2 && words[1] == "fen") {
    for (i = 2; i < words.size() && words[i] != "moves"; ++i)
      fen += (fen.empty() ? "" : " ") + words[i];
  } else {
    InfoString("position needs startpos or fen <FEN>; position unchanged");
    return;
  }
  Position pos;
  std::string note;
  std::string error = ParseFen(fen, pos, &note);
  if (!error.empty()) {
    InfoString("bad FEN '" + fen + "': " + error + "; position unchanged");
    return;
  }
  if (!note.empty()) InfoString(note);
  std::vector<std::string> moves;
  if (i < words.size()) {
    if (words[i] != "moves") {
      InfoString("position: expected moves, not '" + words[i] + "'; position unchanged");
      return;
    }
    for (++i; i < words.size(); ++i) {
      const Position before = pos;
      if (!PlayUci(pos, words[i])) {
        InfoString("illegal move '" + words[i] + "' in " + PositionToFen(pos) +
                   "; the moves from there on are ignored");
        break;
      }
      // The engine refuses a game whose promotions give a side more men than
      // a move list can hold the moves of.
      if (!SideFitsMoveList(pos, before.sideToMove)) {
        InfoString("move '" + words[i] + "' gives a side more men than a move list can hold " +
                   "the moves of; the moves from there on are ignored");
        pos = before;
        break;
      }
      moves.push_back(words[i]);
    }
  }
  s.startFen = fen;
  s.moves = std::move(moves);
  s.current = pos;
}

// The clock plan of the go searched, counted from clockStart: our own time
// management when it plays on a clock and `ownRule`, else the deadline of
// the engine's rule (movetime, or the net under the engine's clock).
void PlanClock(UciState& s, bool ownRule) {
  const bool whiteToMove = s.searchRoot.sideToMove == WHITE;
  MoveClock clock;
  s.timeManaged = ownRule && ClockOfGo(s.go, whiteToMove, clock);
  s.deadlineMs = StopDeadlineMs(s.go, whiteToMove);
  if (!s.timeManaged) return;
  clock.overheadMs = s.moveOverheadMs;
  clock.onlyMove = s.onlyMove;
  s.moveTimes = PlanMoveTimes(clock);
  s.deadlineMs = s.moveTimes.hardLimitMs;
}

void CommandGo(UciState& s, const std::vector<std::string>& words) {
  if (!WaitUntilIdle(s, "go")) return;
  GoRequest go;
  std::vector<std::string> notes;
  std::string error = ParseGo(std::vector<std::string>(words.begin() + 1, words.end()), go, notes);
  if (!error.empty()) {
    InfoString(error + "; go ignored");
    return;
  }
  SearchOptions options = s.searchOptions;
  if (!go.searchMoves.empty() && !s.engine.linked) {
    notes.push_back("searchmoves needs the engine linked into korvane; searching every move");
  } else if (!go.searchMoves.empty()) {
    const std::vector<Move> moves = RootSearchMoves(s.current, go.searchMoves, notes);
    options.searchMoveCount = static_cast<int>(moves.size());
    std::copy(moves.begin(), moves.end(), options.searchMoves);
  }
  for (const std::string& note : notes) InfoString(note);
  EnsureInitialized(s);

  // The strength limit plays games, neither analyses nor ponder searches.
  s.strength = s.engine.linked && s.limitStrength && !s.analyseMode && !go.infinite && !go.ponder;
  s.nodeLimit = go.nodes;
  if (s.strength) {
    const StrengthPlan plan = PlanStrength(s.strengthElo);
    options.multiPv = std::clamp(plan.lines, 1, MaxMultiPv);
    if (plan.nodes > 0 && (s.nodeLimit <= 0 || plan.nodes < s.nodeLimit)) s.nodeLimit = plan.nodes;
  }
  s.showLines = options.multiPv > 1 && !s.strength;

  MoveList legal;
  s.go = go;
  s.searchRoot = s.current;
  s.onlyMove = LegalMoves(s.current, legal) == 1 || options.searchMoveCount == 1;
  HostClock clock;
  if (go.ponder) {
    // Until ponderhit the search has no clock; a depth stays the engine's.
    s.timeManaged = false;
    s.deadlineMs = -1;
    clock =
        go.depth > 0 ? ClockFieldsForGo(go, s.current.sideToMove == WHITE) : FrontEndStoppedClock();
  } else {
    PlanClock(s, !s.engineClock);
    clock = s.timeManaged ? FrontEndStoppedClock()
                          : ClockFieldsForGo(go, s.current.sideToMove == WHITE);
  }
  std::vector<uint8_t> record;
  error = BuildGameRecordFromFen(s.startFen, s.moves, clock, record);
  if (!error.empty()) {
    InfoString("cannot hand the position to the engine: " + error + "; go ignored");
    return;
  }

  if (s.engine.linked) SetSearchOptions(options);
  s.goStart = s.clockStart = Clock::now();
  s.pondering = go.ponder;
  s.firstDepth = 0;
  s.firstIterationDone = false;
  s.bestMove.clear();
  s.iterationBestMove.clear();
  s.steadyIterations = 0;
  s.reportedDepth = 0;
  s.reportedNodes = 0;
  s.shownVariation.clear();
  s.shownNodes = 0;
  s.shownLines.clear();
  s.pendingLines.clear();
  s.completedLines.clear();
  s.replies.clear();
  s.mateLimit = go.mate;
  s.nodeReports = NodeReports{};
  s.limitReached = false;
  s.searching = true;
  s.engineDone = false;
  s.stopRequested = false;
  // Only a search that nothing but stop ends holds its bestmove for the stop.
  const bool hold = WaitsForStop(go);
  s.searchThread = std::thread(SearchThread, std::ref(s), std::move(record), hold);
  s.monitorThread = std::thread(MonitorThread, std::ref(s));
}

// The opponent played the move pondered on: the search goes on as the go
// asked, its clock starting now.
void CommandPonderHit(UciState& s) {
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.searching || !s.pondering) return;
  s.clockStart = Clock::now();
  PlanClock(s, true);
  s.pondering = false;
  s.changed.notify_all();
}

// Runs one line; false on quit.
bool Execute(UciState& s, const std::string& line) {
  static const char* const commands[] = {"uci",      "debug",      "isready",  "setoption",
                                         "register", "ucinewgame", "position", "go",
                                         "stop",     "ponderhit",  "quit"};
  std::vector<std::string> words = SplitWords(line);
  // Unknown words before a command are skipped, as the protocol asks.
  size_t first = 0;
  while (first < words.size() && std::none_of(std::begin(commands), std::end(commands),
                                              [&](const char* c) { return words[first] == c; }))
    ++first;
  if (first == words.size()) {
    if (!words.empty()) InfoString("unknown command '" + line + "'");
    return true;
  }
  words.erase(words.begin(), words.begin() + static_cast<long>(first));
  const std::string& command = words[0];
  if (command == "uci") {
    CommandUci(s);
  } else if (command == "isready") {
    if (!Searching(s)) {
      JoinSearch(s);
      EnsureInitialized(s);
    }
    Emit("readyok");
  } else if (command == "setoption") {
    CommandSetOption(s, std::vector<std::string>(words.begin() + 1, words.end()));
  } else if (command == "ucinewgame") {
    if (WaitUntilIdle(s, "ucinewgame")) {
      // A new game starts from a fresh engine: empty hash tables.
      Shutdown(s);
      CommandPosition(s, {"position", "startpos"});
    }
  } else if (command == "position") {
    CommandPosition(s, words);
  } else if (command == "go") {
    CommandGo(s, words);
  } else if (command == "stop") {
    RequestStop(s);
  } else if (command == "ponderhit") {
    CommandPonderHit(s);
  } else if (command == "quit") {
    return false;
  }
  // debug and register need nothing from us.
  return true;
}

// The engine prints tablebase diagnostics on the standard output; here they
// arrive through a pipe and go to the GUI as info strings, so that nothing
// outside the protocol reaches it.
void DiagnosticsThread(int fd) {
  std::string pending;
  char buffer[1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      InfoString(pending.substr(0, end));
  }
  if (!pending.empty()) InfoString(pending);
  close(fd);
}

// Points the process's standard output at a pipe read by DiagnosticsThread
// and keeps the original for the GUI; false when that cannot be done.
bool DivertStandardOutput(int& readEnd) {
  std::fflush(stdout);
  int gui = dup(STDOUT_FILENO);
  int fds[2];
  if (gui < 0 || !OpenPipe(fds)) return false;
  std::FILE* out = fdopen(gui, "w");
  if (!out || dup2(fds[1], STDOUT_FILENO) < 0) return false;
  close(fds[1]);
  GuiOut = out;
  readEnd = fds[0];
  return true;
}

// What the command line sets before the GUI speaks.
struct UciOptions {
  int hashMb = DefaultHashMb;
};

int RunUci(const UciOptions& options) {
  UciState s;
  s.hashMb = options.hashMb;
  std::string error = OpenEngine(s.engine);
  if (!error.empty()) {
    std::fprintf(stderr, "korvane uci: %s\n", error.c_str());
    return 1;
  }
  ParseFen(StartFen, s.current);
  ReadConfigurationDefaults(s);
  State = &s;
  SetFunc3Handler(OnReport);
  if (s.engine.linked) SetLineReport(OnLine, &s);
  s.random = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  int diagnostics = -1;
  std::thread diagnosticsThread;
  if (DivertStandardOutput(diagnostics))
    diagnosticsThread = std::thread(DiagnosticsThread, diagnostics);

  std::string line;
  bool running = true;
  while (running && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    running = Execute(s, line);
  }
  // quit, or the GUI went away: end any search and release the engine.
  RequestStop(s);
  JoinSearch(s);
  Shutdown(s);
  if (s.engine.linked) SetLineReport(nullptr, nullptr);
  SetFunc3Handler(nullptr);
  UnloadEngine(s.engine);
  if (diagnosticsThread.joinable()) {
    // Closing the pipe's only write end ends the thread.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    diagnosticsThread.join();
  }
  State = nullptr;
  RemoveEngineConfiguration(s.iniDir);
  return 0;
}

} // namespace

void AddUciCommand(CLI::App& app) {
  auto o = std::make_shared<UciOptions>();
  Command& command = AddCommand(app, "uci", "[--hash MB]",
                                "speak UCI on standard input and output, for a chess GUI",
                                [o] { return RunUci(*o); });
  AddHashOption(command, o->hashMb, "the Hash option's value at the start");
}
