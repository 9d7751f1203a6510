// What `korvane uci` knows between commands, in one record per concern: the
// engine it drives, the options the GUI set, the position, and the search in
// progress (where the threads meet, what the go asked, what the reports told
// and what the info lines showed).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "common/engine_loader.h"
#include "egtb/tb_adapter.h"
#include "eval/network.h"
#include "search/search_options.h"
#include "uci/strength.h"
#include "uci/time_manager.h"
#include "uci/translation.h"

using Clock = std::chrono::steady_clock;

constexpr int DefaultHashMb = 32;
constexpr int DefaultMoveOverheadMs = 50;
constexpr int MaxMoveOverheadMs = 5000;

// The engine and the records it was initialised with.
struct EngineSession {
  EngineApi engine;
  bool initialized = false;
  std::vector<uint8_t> pvRecord, moveRecord, depthRecord, nodeRecord, settingsRecord;
  std::string iniDir; // the directory of our configuration file for it
  std::optional<std::string> describedTbPath;
  int searchThreads = 1; // Threads, or fewer when memory is short
};

// The options as the GUI set them.
struct UciSettings {
  int hashMb = DefaultHashMb;
  int moveOverheadMs = DefaultMoveOverheadMs;
  bool engineClock = false; // clock games under the engine's own rule
  std::string tbPath;
  // The GUI or a configuration file named tbPath: the tables it holds are
  // worth a word even when there are none.
  bool tbPathNamed = false;
  int cacheKb = TbDefaultCacheKb;
  // The linked engine's options (host/linked_engine.h), handed over at each
  // go. A UCI user gets our stronger search unless asking for Classic.
  SearchOptions searchOptions{.style = SearchStyle::Modern};
  bool analyseMode = false;
  bool limitStrength = false;
  int strengthElo = DefaultStrengthElo;
};

// The network the Modern search evaluates with: EvalFile's, loaded at
// setoption (between searches) and kept while a file is refused, unless
// Evaluation asks for the terms.
struct UciNetwork {
  Network network;  // hidden 0: none could be loaded, the terms
  std::string name; // the EvalFile value it came from
  bool terms = false;
};

// The position of the last position command.
struct GamePosition {
  std::string startFen = StartFen;
  std::vector<std::string> moves;
  Position current;
};

// Where the main thread, the search thread and the monitor meet; guarded by
// `lock` unless atomic.
struct SearchControl {
  std::mutex lock;
  std::condition_variable changed;
  bool searching = false;  // from go until bestmove is written
  bool engineDone = false; // Eng9 has returned
  bool stopRequested = false;
  std::thread searchThread, monitorThread;
  std::atomic<bool> pondering{false};
  // Set on the search thread when go nodes or go mate is satisfied; the
  // monitor then stops the search like a stop from the GUI.
  std::atomic<bool> limitReached{false};
  // Set by the search thread once the first iteration is over; the monitor
  // holds every stop until then, so that the move comes from a search.
  std::atomic<bool> firstIterationDone{false};
  // The node reports, shared with the monitor, which estimates the count
  // between them.
  std::mutex nodesLock;
  NodeReports nodeReports;
};

// What the go asked for. Written before the search thread starts, then read
// by it alone; the clock plan (timeManaged, moveTimes, clockStart,
// deadlineMs) is written again by ponderhit, before `pondering` falls, and
// only read once it has.
struct SearchPlan {
  Position searchRoot;
  GoRequest go;
  bool onlyMove = false; // one legal move, or one move to search
  Clock::time_point goStart;
  Clock::time_point clockStart; // the go, or the ponderhit
  bool timeManaged = false;     // a clock game under our own time management
  MoveTimes moveTimes{};
  int64_t deadlineMs = -1; // from clockStart; the monitor reads it under `lock`
  int64_t nodeLimit = -1, mateLimit = -1;
  // The module's node limit is the front end's to watch, the count
  // estimated between the engine's reports. The linked engine's search is
  // handed the limit and stops at it itself; its reports only end a search
  // that has passed it anyway.
  bool watchNodes = false;
  // A search of several lines: each shown (MultiPV), or only kept for the
  // strength limit to choose from.
  bool showLines = false;
  bool strength = false;
};

// One line of a search of several, as the line report gave it.
struct RootLine {
  int score = 0; // engine units, from the side to move's view
  std::vector<std::string> pv;
};

// What the engine's reports have told of the search, on the search thread.
struct SearchProgress {
  int firstDepth = 0;
  // The first move of the last variation, the one of the last completed
  // iteration, and how many iterations in a row kept it.
  std::string bestMove, iterationBestMove;
  int steadyIterations = 0;
  int reportedDepth = 0;
  uint64_t reportedNodes = 0;
  std::vector<RootLine> pendingLines, completedLines; // the iteration's, the last complete one's
  // The reply of the last variation of this search that had one, by its
  // first move: bestmove's ponder move, also when the engine's last
  // variation ends after its first move (cut short by the table).
  std::map<std::string, std::string> replies;
};

// What the info lines of the search have shown, so that none repeats.
struct InfoShown {
  std::string variation;          // depth, score and pv of the last variation line
  uint64_t nodes = 0;             // the node count of the last info line with counts
  std::vector<std::string> lines; // the same as `variation`, per line of several
  std::string currentMove;        // the last currmove line's move and number
  std::string lastLine;           // the last info line of the search
};

struct UciState {
  EngineSession session;
  UciSettings settings;
  UciNetwork network;
  GamePosition game;
  SearchControl control;
  SearchPlan plan;
  SearchProgress progress;
  InfoShown shown;
  uint64_t random = 0; // the strength limit's choices, seeded once per process
};
