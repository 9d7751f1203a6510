/*
 * Builds the info lines of a search and writes every GUI line through one locked stream. A
 * variation passes from EmitVariation, which compares it with the caller's `shown`, to
 * EmitSearchInfo, which drops an exact repeat, and then to Emit. Notes from InfoString go straight
 * to Emit and leave the repeat check untouched. The lock covers the stream alone: InfoShown has no
 * guard here, so its callers must stay on the search thread.
 */
#include "uci/info_output.h"

#include <algorithm>
#include <mutex>

#include "host/linked_engine.h"
#include "host/reports.h"

namespace {

// The GUI's channel: our original standard output, once the process's own
// carries the engine's diagnostics (front_end.cpp). Lines come from the main
// thread, the search thread and the diagnostics thread.
struct GuiChannel {
  std::mutex lock;
  std::FILE* out = stdout;
};

GuiChannel Gui;

} // namespace

void SetGuiOutput(std::FILE* out) {
  std::lock_guard<std::mutex> guard(Gui.lock);
  Gui.out = out;
}

// Text, newline and flush share one hold of the lock, so lines of two threads cannot mix. Without
// the flush a piped GUI could wait on a buffered line.
void Emit(const std::string& line) {
  std::lock_guard<std::mutex> guard(Gui.lock);
  std::fwrite(line.data(), 1, line.size(), Gui.out);
  std::fputc('\n', Gui.out);
  std::fflush(Gui.out);
}

// What we echo of the GUI's input stays printable and short. A long line
// loses its middle, not its end, which says what became of the command.
void InfoString(const std::string& text) {
  // A text of 301 characters becomes its first 200, "..." and its last 100.
  constexpr size_t MaxEcho = 300, KeptEnd = 100;
  const std::string shown = text.size() <= MaxEcho ? text
                                                   : text.substr(0, MaxEcho - KeptEnd) + "..." +
                                                         text.substr(text.size() - KeptEnd);
  std::string clean;
  // Bytes of UTF-8 letters fail this test whether char is signed or not, and a line break becomes
  // '?' too, so the note stays one line.
  for (char c : shown) clean += c >= ' ' && c < 127 ? c : '?';
  Emit("info string " + clean);
}

void EmitSearchInfo(InfoShown& shown, const std::string& line) {
  if (line == shown.lastLine) return;
  shown.lastLine = line;
  Emit(line);
}

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

int64_t MicrosecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

Figures ReadFigures(const UciState& s) {
  Figures f;
  f.nodes = s.progress.reportedNodes;
  f.linked = s.session.engine.linked;
  if (f.linked) {
    f.statistics = ReadSearchStatistics();
    f.nodes = f.statistics.nodes;
  }
  return f;
}

std::string CountsText(const Figures& f, int64_t ms) {
  // The divisor is at least 1, as a report may come within the first millisecond: 5000 nodes at 0
  // ms give nps 5000000.
  std::string counts =
      " time " + std::to_string(ms) + " nodes " + std::to_string(f.nodes) + " nps " +
      std::to_string(f.nodes * 1000ull / static_cast<uint64_t>(std::max<int64_t>(ms, 1)));
  if (f.linked)
    counts += " hashfull " + std::to_string(f.statistics.hashFull) + " tbhits " +
              std::to_string(f.statistics.tbHits);
  return counts;
}

void EmitVariation(UciState& s, int lineNumber, const std::string& score,
                   const std::vector<std::string>& pv, std::string& shown,
                   bool countsWhenRepeated) {
  const Figures f = ReadFigures(s);
  const int64_t ms = MillisecondsSince(s.plan.goStart);
  std::string variation;
  if (lineNumber > 0) variation += " multipv " + std::to_string(lineNumber);
  if (!score.empty()) variation += " score " + score;
  std::string moves;
  for (const std::string& move : pv) moves += " " + move;
  if (!moves.empty()) moves = " pv" + moves;
  const std::string counts = CountsText(f, ms);
  const std::string depth = "depth " + std::to_string(s.progress.reportedDepth);
  // Counts and seldepth stay out of the comparison, since passing time alone would make each
  // repeat look new.
  if (depth + variation + moves == shown) {
    if (countsWhenRepeated) {
      EmitSearchInfo(s.shown, "info" + counts);
      s.shown.nodes = f.nodes;
    }
    return;
  }
  shown = depth + variation + moves;
  const std::string selDepth =
      f.linked ? " seldepth " + std::to_string(f.statistics.selDepth) : std::string();
  EmitSearchInfo(s.shown, "info " + depth + selDepth + variation + counts + moves);
  // SearchThread compares this count with the final one to decide whether closing counts are still
  // due.
  s.shown.nodes = f.nodes;
}

std::string EngineScore(int score) {
  const HostScore host = ToHostScore(score);
  return UciScore(host.value, host.kind);
}
