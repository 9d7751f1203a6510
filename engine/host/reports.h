// Reports to the host: the session's records are filled and sent through
// Func3 on the searching thread. Nothing is sent while a stop is pending.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "host/records.h"
#include "search/limits.h"

struct HostScore {
  int16_t value;
  int16_t kind;
};

void ReportSearchStart();
void ReportDepth(int depth);
void ReportCurrentMove(Move move, int number, int nodes);
// pv: move words ended by 0.
void ReportPv(const Move* pv, int score, int nodes);
// The three search reports above as the search's callback table.
SearchReports HostReports();

// Host move form as a little-endian word: from, to (host numbering), 0, promotion code.
uint32_t ToHostMove(Move move);
HostScore ToHostScore(int score);
