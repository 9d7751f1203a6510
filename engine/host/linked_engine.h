// What the tools can ask of the engine linked into them, beyond the twelve
// exports. None of it is exported from the module, so the host's engine
// always searches with the host's options: the defaults, in the style that
// its configuration file names.
#pragma once

#include <cstdint>

#include "board/move.h"
#include "search/search_options.h"

// Takes effect at the next Eng9 and from then on replaces the host's
// options, whatever the configuration file says; not to be called while a
// search runs.
void SetSearchOptions(const SearchOptions& options);
// The searches of the next Eng9 calls end at `nodes` nodes; 0 for no limit.
void SetNodeLimit(uint64_t nodes);

// Between searches of an initialised engine, so that a search starts with
// everything in place: the hash tables sized anew for `megabytes` (Eng1
// sizes them on its own thread) and emptied, both on `threads` threads; and
// the helper workers made ready for a search on `searchThreads` threads.
void ResizeHashTables(int megabytes, int threads);
void EmptyHashTables(int threads);
void PrepareSearchThreads(int searchThreads, SearchStyle style);
// A new game: the searches forget what the earlier ones taught them.
void ForgetSearches();
// Each line of a search of more than one line, on the searching thread (see
// SearchReports::line); a null `line` drops them.
void SetLineReport(void (*line)(void* context, int index, int count, const Move* pv, int score,
                                int nodes),
                   void* context);
// The figures of the search in progress, from a report on the searching
// thread, or of the last search once Eng9 has returned.
SearchStatistics ReadSearchStatistics();
