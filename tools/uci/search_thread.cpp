#include "uci/search_thread.h"

#include <algorithm>

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/game_record.h"
#include "host/linked_engine.h"
#include "uci/engine_session.h"
#include "uci/info_output.h"
#include "uci/search_monitor.h"

namespace {

// A root without a legal move is scored as the game's end, mated or drawn,
// at depth 0, and its bestmove is "(none)": the forms GUIs know from other
// engines.
std::string NoMoveInfo(const Position& root) {
  return InCheck(root, root.sideToMove) ? "info depth 0 score mate 0" : "info depth 0 score cp 0";
}

// The engine's move word is checked against the legal moves before it is
// written out, so that a broken word cannot become a broken bestmove.
std::string ChooseBestMove(const Position& root, Move move) {
  MoveList legal;
  if (LegalMoves(root, legal) == 0) return "(none)";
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
  const std::vector<RootLine>& lines = s.progress.completedLines;
  const int count = static_cast<int>(lines.size());
  if (count < 2) return best;
  std::vector<int> scores;
  for (const RootLine& line : lines) scores.push_back(line.score);
  const int chosen =
      std::clamp(ChooseLine(s.settings.strengthElo, scores.data(), count, s.random), 0, count - 1);
  return lines[chosen].pv[0];
}

// Runs Eng9 on the search thread; with `hold` the bestmove waits for stop,
// as UCI requires of go infinite, and a ponder search's for ponderhit too.
void SearchThread(UciState& s, std::vector<uint8_t> record, bool hold) {
  SearchControl& c = s.control;
  const Position& root = s.plan.searchRoot;
  MoveList legal;
  Move move = 0;
  if (LegalMoves(root, legal) == 0) {
    EmitSearchInfo(s.shown, NoMoveInfo(root));
  } else {
    move = static_cast<Move>(s.session.engine.think(record.data()));
    // The whole search's counts, unless the last line showed them: those
    // after each iteration leave out the nodes of an iteration the stop cut
    // short, often the largest part. Only the linked engine knows its count
    // once it has returned.
    const Figures f = ReadFigures(s);
    if (s.session.engine.linked && f.nodes != s.shown.nodes)
      EmitSearchInfo(s.shown, "info" + CountsText(f, MillisecondsSince(s.plan.goStart)));
  }
  std::unique_lock<std::mutex> guard(c.lock);
  c.engineDone = true;
  c.changed.notify_all();
  c.changed.wait(guard, [&] { return c.stopRequested || (!hold && !c.pondering); });
  guard.unlock();
  std::string best = ChooseBestMove(root, move);
  if (s.plan.strength) best = StrengthMove(s, best);
  const auto reply = s.progress.replies.find(best);
  const std::string ponder =
      reply == s.progress.replies.end() ? "" : PonderMove(root, best, {best, reply->second});
  if (!ponder.empty()) best += " ponder " + ponder;
  // bestmove and the end of the search are one step: a go read right after
  // the bestmove finds the front end idle.
  std::lock_guard<std::mutex> again(c.lock);
  Emit("bestmove " + best);
  c.searching = false;
  c.changed.notify_all();
}

// The clock plan of the go searched, counted from clockStart: our own time
// management when it plays on a clock and `ownRule`, else the deadline of
// the engine's rule (movetime, or the net under the engine's clock).
void PlanClock(SearchPlan& plan, int moveOverheadMs, bool ownRule) {
  const bool whiteToMove = plan.searchRoot.sideToMove == WHITE;
  MoveClock clock;
  plan.timeManaged = ownRule && ClockOfGo(plan.go, whiteToMove, clock);
  plan.deadlineMs = StopDeadlineMs(plan.go, whiteToMove);
  if (!plan.timeManaged) return;
  clock.overheadMs = moveOverheadMs;
  clock.onlyMove = plan.onlyMove;
  plan.moveTimes = PlanMoveTimes(clock);
  plan.deadlineMs = plan.moveTimes.hardLimitMs;
}

// The linked engine's options for this go: the settings, the network, the
// root moves named (with a note for each word left out) and the strength
// limit's lines.
SearchOptions OptionsForGo(UciState& s, const GoRequest& go, std::vector<std::string>& notes) {
  SearchOptions options = s.settings.searchOptions;
  options.threads = s.session.searchThreads;
  const UciNetwork& net = s.network;
  options.network = net.terms || net.network.hidden == 0 ? nullptr : &net.network;
  if (!go.searchMoves.empty() && !s.session.engine.linked) {
    notes.push_back("searchmoves needs the engine linked into korvane; searching every move");
  } else if (!go.searchMoves.empty()) {
    const std::vector<Move> moves = RootSearchMoves(s.game.current, go.searchMoves, notes);
    options.searchMoveCount = static_cast<int>(moves.size());
    std::copy(moves.begin(), moves.end(), options.searchMoves);
  }
  return options;
}

// What the go asks of the front end itself: its limits, the lines it shows,
// the clock it plays on; and the clock fields the engine is given.
HostClock PlanSearch(UciState& s, const GoRequest& go, SearchOptions& options) {
  SearchPlan& plan = s.plan;
  const UciSettings& settings = s.settings;
  // The strength limit plays games, neither analyses nor ponder searches.
  plan.strength = s.session.engine.linked && settings.limitStrength && !settings.analyseMode &&
                  !go.infinite && !go.ponder;
  plan.nodeLimit = go.nodes;
  if (plan.strength) {
    const StrengthPlan strength = PlanStrength(settings.strengthElo);
    options.style = strength.style;
    // The levels were calibrated on Modern with the terms: the network would
    // play each of them far above its rating.
    options.network = nullptr;
    options.multiPv = std::clamp(strength.lines, 1, MaxMultiPv);
    if (strength.nodes > 0 && (plan.nodeLimit <= 0 || strength.nodes < plan.nodeLimit))
      plan.nodeLimit = strength.nodes;
  }
  plan.watchNodes = plan.nodeLimit > 0 && !s.session.engine.linked;
  plan.showLines = options.multiPv > 1 && !plan.strength;
  plan.mateLimit = go.mate;

  MoveList legal;
  plan.go = go;
  plan.searchRoot = s.game.current;
  plan.onlyMove = LegalMoves(s.game.current, legal) == 1 || options.searchMoveCount == 1;
  const bool whiteToMove = s.game.current.sideToMove == WHITE;
  if (go.ponder) {
    // Until ponderhit the search has no clock; a depth stays the engine's.
    plan.timeManaged = false;
    plan.deadlineMs = -1;
    return go.depth > 0 ? ClockFieldsForGo(go, whiteToMove) : FrontEndStoppedClock();
  }
  PlanClock(plan, settings.moveOverheadMs, !settings.engineClock);
  return plan.timeManaged ? FrontEndStoppedClock() : ClockFieldsForGo(go, whiteToMove);
}

// A new search starts with nothing reported and nothing shown.
void ResetProgress(UciState& s, bool ponder) {
  SearchControl& c = s.control;
  s.plan.goStart = s.plan.clockStart = Clock::now();
  s.progress = SearchProgress{};
  s.shown = InfoShown{};
  c.pondering = ponder;
  c.firstIterationDone = false;
  c.nodeReports = NodeReports{};
  c.limitReached = false;
  c.searching = true;
  c.engineDone = false;
  c.stopRequested = false;
}

} // namespace

void CommandGo(UciState& s, const std::vector<std::string>& words) {
  if (!WaitUntilIdle(s.control, "go")) return;
  GoRequest go;
  std::vector<std::string> notes;
  std::string error = ParseGo(std::vector<std::string>(words.begin() + 1, words.end()), go, notes);
  if (!error.empty()) {
    InfoString(error + "; go ignored");
    return;
  }
  EnsureInitialized(s.session, s.settings);
  SearchOptions options = OptionsForGo(s, go, notes);
  for (const std::string& note : notes) InfoString(note);
  const HostClock clock = PlanSearch(s, go, options);
  std::vector<uint8_t> record;
  error = BuildGameRecordFromFen(s.game.startFen, s.game.moves, clock, record);
  if (!error.empty()) {
    InfoString("cannot hand the position to the engine: " + error + "; go ignored");
    return;
  }
  if (s.session.engine.linked) {
    // A GUI's mate line leads to the mate.
    options.completeMateLines = true;
    SetSearchOptions(options);
    SetNodeLimit(s.plan.nodeLimit > 0 ? static_cast<uint64_t>(s.plan.nodeLimit) : 0);
  }
  ResetProgress(s, go.ponder);
  // Only a search that nothing but stop ends holds its bestmove for the stop.
  const bool hold = WaitsForStop(go);
  s.control.searchThread = std::thread(SearchThread, std::ref(s), std::move(record), hold);
  s.control.monitorThread = std::thread(MonitorThread, std::ref(s));
}

void CommandPonderHit(UciState& s) {
  SearchControl& c = s.control;
  std::lock_guard<std::mutex> guard(c.lock);
  if (!c.searching || !c.pondering) return;
  s.plan.clockStart = Clock::now();
  PlanClock(s.plan, s.settings.moveOverheadMs, true);
  c.pondering = false;
  c.changed.notify_all();
}

bool Searching(SearchControl& control) {
  std::lock_guard<std::mutex> guard(control.lock);
  return control.searching;
}

void JoinSearch(SearchControl& control) {
  if (control.searchThread.joinable()) control.searchThread.join();
  if (control.monitorThread.joinable()) control.monitorThread.join();
}

bool WaitUntilIdle(SearchControl& control, const std::string& command) {
  std::unique_lock<std::mutex> guard(control.lock);
  if (control.searching && !control.stopRequested) {
    guard.unlock();
    InfoString(command + " ignored: a search is running");
    return false;
  }
  control.changed.wait(guard, [&] { return !control.searching; });
  guard.unlock();
  JoinSearch(control);
  return true;
}
