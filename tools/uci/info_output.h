// What `korvane uci` writes to the GUI: whole lines, one thread at a time,
// and the info lines of a search with their figures.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "search/search_options.h"
#include "uci/front_end_state.h"

// Where the GUI's lines go from now on (standard output until then).
void SetGuiOutput(std::FILE* out);

void Emit(const std::string& line);
// "info string" with `text`, kept printable and short.
void InfoString(const std::string& text);

// An info line of the search in progress, unless it is the last one shown:
// a GUI learns nothing from a line twice. On the search thread.
void EmitSearchInfo(InfoShown& shown, const std::string& line);

int64_t MillisecondsSince(Clock::time_point start);
int64_t MicrosecondsSince(Clock::time_point start);

// The figures of an info line; those of the linked engine count every
// thread's nodes, the others are known to it alone.
struct Figures {
  uint64_t nodes = 0;
  bool linked = false;
  SearchStatistics statistics;
};
Figures ReadFigures(const UciState& s);

// The counts of an info line: time, nodes and speed, and the linked
// engine's table figures.
std::string CountsText(const Figures& f, int64_t ms);

// A variation's info line, unless depth, line number, score and moves are
// those of `shown`, the last line shown in its place: then only the counts,
// with `countsWhenRepeated`, or nothing. `lineNumber` 0 for a search of one
// line.
void EmitVariation(UciState& s, int lineNumber, const std::string& score,
                   const std::vector<std::string>& pv, std::string& shown, bool countsWhenRepeated);

// An engine score in UCI terms: "cp 35", "mate -2".
std::string EngineScore(int score);
