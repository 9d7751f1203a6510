#include "uci/engine_reports.h"

#include <algorithm>

#include "board/notation.h"
#include "common/host_callback.h"
#include "host/byte_order.h"
#include "host/linked_engine.h"
#include "host/records.h"
#include "uci/info_output.h"
#include "uci/search_monitor.h"

namespace {

// Func3 carries no context of ours: the state the reports go to.
UciState* Listener = nullptr;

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

// Each line of a search of several, after every iteration, best first, on
// the search thread. A complete set is kept for the strength limit.
void OnLine(void* context, int index, int count, const Move* pv, int score, int) {
  UciState& s = *static_cast<UciState*>(context);
  SearchProgress& p = s.progress;
  if (index < 0 || index >= count || pv == nullptr) return;
  RootLine line;
  line.score = score;
  int length = 0;
  while (length < MaxReportedPv && pv[length] != 0) ++length;
  line.pv = LegalVariation(s.plan.searchRoot, length, [&](int i) { return MoveToUci(pv[i]); });
  if (index == 0) p.pendingLines.clear();
  if (line.pv.empty() || static_cast<int>(p.pendingLines.size()) != index) {
    p.pendingLines.clear(); // a broken set is no choice to offer
    return;
  }
  if (line.pv.size() >= 2) p.replies[line.pv[0]] = line.pv[1];
  p.pendingLines.push_back(line);
  if (index == count - 1) p.completedLines = p.pendingLines;
  if (!s.plan.showLines) return;
  if (static_cast<int>(s.shown.lines.size()) < count) s.shown.lines.resize(count);
  EmitVariation(s, index + 1, EngineScore(score), line.pv, s.shown.lines[index], false);
}

// A new iteration: the time management may end the search here, else the
// depth is shown.
void OnDepth(UciState& s, int depth) {
  SearchProgress& p = s.progress;
  SearchControl& c = s.control;
  if (p.firstDepth == 0)
    p.firstDepth = depth;
  else
    c.firstIterationDone = true;
  p.steadyIterations = p.bestMove == p.iterationBestMove ? p.steadyIterations + 1 : 0;
  p.iterationBestMove = p.bestMove;
  // Rather than start an iteration it cannot finish, the search ends here:
  // Eng3 from inside this report makes the engine return the move of the
  // iteration just completed at once. A ponder search has no clock yet.
  if (!c.pondering && s.plan.timeManaged && c.firstIterationDone &&
      TooLateForAnotherIteration(s.plan.moveTimes, MillisecondsSince(s.plan.clockStart), depth - 1,
                                 p.steadyIterations)) {
    s.session.engine.stop();
    return;
  }
  if (c.limitReached) {
    s.session.engine.stop();
    return;
  }
  p.reportedDepth = depth;
  EmitSearchInfo(s.shown, "info depth " + std::to_string(p.reportedDepth));
}

void OnNodes(UciState& s, const uint8_t* record) {
  SearchProgress& p = s.progress;
  p.reportedNodes = s.session.engine.linked
                        ? ReadSearchStatistics().nodes
                        : static_cast<uint64_t>(ReadU32(record, NodeCountOffset));
  if (s.plan.nodeLimit <= 0) return;
  if (s.plan.watchNodes) {
    std::lock_guard<std::mutex> guard(s.control.nodesLock);
    AddNodeReport(s.control.nodeReports, p.reportedNodes, MicrosecondsSince(s.plan.goStart));
  }
  if (p.reportedNodes >= static_cast<uint64_t>(s.plan.nodeLimit)) LimitReached(s);
}

// The root move being searched, when it or its number changes: a re-search
// of the same move says nothing new.
void OnCurrentMove(UciState& s, const uint8_t* record) {
  std::string move = HostMoveToUci(record + MoveWordOffset);
  Position pos = s.plan.searchRoot;
  if (move.empty() || !PlayUci(pos, move)) return;
  const std::string current =
      "currmove " + move + " currmovenumber " + std::to_string(ReadI16(record, MoveNumberOffset));
  if (current == s.shown.currentMove) return;
  s.shown.currentMove = current;
  EmitSearchInfo(s.shown, "info " + current);
}

void OnVariation(UciState& s, const uint8_t* record) {
  SearchProgress& p = s.progress;
  const int value = ReadI16(record, PvScoreValueOffset), kind = ReadI16(record, PvScoreKindOffset);
  const int length = std::clamp<int>(ReadI16(record, PvLengthOffset), 0, MaxReportedPv);
  std::vector<std::string> pv = LegalVariation(s.plan.searchRoot, length, [&](int i) {
    return HostMoveToUci(record + PvMovesOffset + 4 * i);
  });
  if (pv.size() >= 2) p.replies[pv[0]] = pv[1];
  if (!pv.empty()) p.bestMove = pv[0];
  // The engine reports an iteration's variation again when the iteration
  // ends; unchanged, it only brings the counts up to date. With several
  // lines the line report shows the best one among them.
  if (!s.plan.showLines) EmitVariation(s, 0, UciScore(value, kind), pv, s.shown.variation, true);
  if (MateFound(s.plan.mateLimit, value, kind)) LimitReached(s);
}

// Reports from the engine, on the search thread, become info lines. Moves
// are replayed on our own board so that nothing illegal reaches the GUI.
void OnReport(int code, int, int, void* recordPointer) {
  UciState& s = *Listener;
  const uint8_t* record = static_cast<const uint8_t*>(recordPointer);
  if (code == MsgDepth)
    OnDepth(s, ReadI16(record, DepthValueOffset));
  else if (code == MsgNodes)
    OnNodes(s, record);
  else if (code == MsgCurrentMove)
    OnCurrentMove(s, record);
  else if (code == MsgPv)
    OnVariation(s, record);
}

} // namespace

void ListenToEngine(UciState& s) {
  Listener = &s;
  SetFunc3Handler(OnReport);
  if (s.session.engine.linked) SetLineReport(OnLine, &s);
}

void StopListening(UciState& s) {
  if (s.session.engine.linked) SetLineReport(nullptr, nullptr);
  SetFunc3Handler(nullptr);
  Listener = nullptr;
}
