// The UCI front end: speaks UCI on standard input and output and drives the
// engine library only through its exported functions, as a chess GUI's host
// would. The pieces below are the translations between the two worlds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/position.h"
#include "common/game_record.h"
#include "uci/time_manager.h"

// A decimal integer with an optional sign and nothing else around it, of any
// length: beyond the range of int64_t it takes the nearer end.
bool ParseWholeNumber(const std::string& text, int64_t& value);

// The largest values a go takes; larger ones are read as these, so that no
// arithmetic on them can overflow. A time of a million seconds (eleven days)
// is as good as none, and no search reaches the others.
constexpr int64_t MaxGoMs = 1000000000;
constexpr int64_t MaxGoMovesToGo = 10000;
constexpr int64_t MaxGoDepth = 100;
constexpr int64_t MaxGoNodes = 1000000000000000;
constexpr int64_t MaxGoMate = 1000;

// Plays the move `text` on pos when it is legal there; else pos stays.
bool PlayUci(Position& pos, const std::string& text);

// The limits of one "go" command; -1 where the GUI gave none.
struct GoRequest {
  int64_t wtime = -1, btime = -1;
  int64_t winc = -1, binc = -1;
  int64_t movestogo = -1;
  int64_t depth = -1;
  int64_t movetime = -1;
  int64_t nodes = -1;
  int64_t mate = -1; // moves
  bool infinite = false;
  // Searched like go infinite until ponderhit, then under the limits above.
  bool ponder = false;
  std::vector<std::string> searchMoves; // as given, not yet checked on a board
};

// Parses the words after "go", each value clamped to its largest above.
// Returns "" or the problem that makes the command unusable; `notes` receives
// remarks about accepted words that have no effect (limits the engine does
// not support).
std::string ParseGo(const std::vector<std::string>& words, GoRequest& go,
                    std::vector<std::string>& notes);

// True for a go whose bestmove waits for stop, as UCI asks of go infinite: go
// infinite, and a bare go that names no limit at all (ponder and searchmoves
// are no limits).
bool WaitsForStop(const GoRequest& go);

// The legal moves of root among go searchmoves, each once; `notes` receives
// one remark per word dropped, and one when none is left (every move is then
// searched).
std::vector<Move> RootSearchMoves(const Position& root, const std::vector<std::string>& words,
                                  std::vector<std::string>& notes);

// The ponder move of `bestMove`: the second move of `pv` when its first is
// bestMove and the second is legal after it, else "".
std::string PonderMove(const Position& root, const std::string& bestMove,
                       const std::vector<std::string>& pv);

// The clock fields of a search that the front end ends itself: analysis mode
// (the engine never times out) on an empty clock, on which the engine always
// starts at depth 1, so that its first iteration is over within microseconds.
HostClock FrontEndStoppedClock();

// A go may give only the other side's clock (a GUI that times one player, or
// one that sends the clock of the side that just moved): we then play on that
// clock and increment as if they were ours, so that the search still ends in
// about the time the game is played at. Everything below reads our clock so.

// The clock fields for the engine's own time management: our side's clock in
// whole seconds, rounded down so that the engine never believes it has more
// time than it has. movetime, infinite, and nodes or mate alone run as
// FrontEndStoppedClock.
HostClock ClockFieldsForGo(const GoRequest& go, bool whiteToMove);

// True for a go that plays on the clock (a side's time given, and neither
// movetime, depth nor infinite), with our clock in `clock`; the overhead and
// the only-move flag are left to the caller.
bool ClockOfGo(const GoRequest& go, bool whiteToMove, MoveClock& clock);

// The time after which the front end stops a search under the engine's own
// clock rule, in ms from the go, or -1 for none: movetime, and for a clock a
// safety net well inside the remaining time.
int64_t StopDeadlineMs(const GoRequest& go, bool whiteToMove);

// go mate N: a reported score of kind 2 (a mate distance) is a mate in at
// most `mateMoves` moves for the side to move.
bool MateFound(int64_t mateMoves, int value, int kind);

// go nodes N: the engine's node count arrives only with some reports (each
// root move from iteration 6 on, each variation), seconds apart in a deep
// search. Between two reports the count is estimated from the rate between
// the last two.
struct NodeReports {
  uint32_t nodes = 0, previousNodes = 0;
  int64_t atUs = 0, previousAtUs = 0; // when they arrived, from the go
};
void AddNodeReport(NodeReports& reports, uint32_t nodes, int64_t atUs);
int64_t EstimatedNodes(const NodeReports& reports, int64_t nowUs);

// "cp 35", "mate 3", "mate -2" from the engine's report: kind 1 is a value in
// centipawns, kind 2 a mate distance counting the further moves of the mated
// side (0: mates with its next move; -1: is mated after its next move).
std::string UciScore(int value, int kind);

// Threads for a search whose helpers each take `helperBytes`: `threads`, or
// as many as keep the helpers within `roomBytes` (0: no bound), one at least.
int ThreadsWithinMemory(int threads, uint64_t helperBytes, uint64_t roomBytes);

// A four-byte host move as UCI text, or "" when it names no squares.
std::string HostMoveToUci(const uint8_t* hostMove);

// korvane uci [--hash MB]
int CmdUci(int argc, char** argv);
