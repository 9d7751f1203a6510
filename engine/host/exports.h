// The twelve functions through which a chess host drives the engine, all with
// the C calling convention (the caller removes the arguments). Records cross
// the library boundary as byte arrays; host/records.h gives their layouts.
//
// The host calls Eng1 once, then Eng9 for each move it wants, and Eng2 at the
// end; Eng1 and Eng2 never while Eng9 runs, nor Eng9 twice at once. The other
// exports may come at any time, Eng3 and Eng4 also from another thread or
// from inside the host's Func3 callback during Eng9.
#pragma once

#include <cstdint>

extern "C" {
// Initialises the engine: hash keys, the transposition and pawn tables sized
// from `allowanceKb` (whole megabytes of it), the geometry tables, the style
// of search that "Velmoral.ini" asks for (section "Korvane", key "Search":
// "Modern", else Classic) and the tablebases of its section "Tablebase",
// with a notice on the screen while they load. Keeps the four report records
// (host/reports.h fills them) and writes the allowance, rounded down to whole
// megabytes but still in kilobytes, at offset 20 of `settingsRecord`. The
// records must stay valid until Eng2. A host may pass more arguments; they
// are ignored. Returns 0, or 1 without changing anything when the engine is
// initialised already.
int Eng1(uint8_t* pvRecord, uint8_t* moveRecord, uint8_t* depthRecord, uint8_t* nodeRecord,
         uint8_t* settingsRecord, int32_t allowanceKb);
// Shuts the engine down: frees the hash tables, the helper workers and
// everything of the tablebases, and forgets the host's records. Returns 1, or
// 0 when the engine was not initialised. Eng1 may start it again afterwards.
int Eng2();
// Asks the search in progress to stop at its next poll; the move it has is
// still returned by Eng9. No effect on a later search: Eng9 clears it.
void Eng3();
// 1 while Eng9 is searching, else 0.
int Eng4();
// 1 from a successful Eng1 until Eng2, else 0.
int Eng5();
// The author text, static and NUL-terminated.
const char* Eng6();
// The engine's name, "Korvane 3.14", static and NUL-terminated.
const char* Eng7();
// The rating the host is told, always 2200; what it does with it is the
// host's affair.
int Eng8();
// Thinks about the game in `gameRecord` (a HostGameRecord: start position,
// moves played, clock fields; it must not change during the call) and
// returns the best move as an engine move word (board/move.h). Reports
// progress through Func3 on the calling thread while it searches. Returns 0
// for a position without legal moves, for a record that cannot be played (the
// engine keeps its previous game) and when the engine is not initialised.
int Eng9(const uint8_t* gameRecord);
// Leaves analysis mode: a search in progress keeps to its time limit from
// its next poll on, where in analysis it would have gone on until Eng3.
void Eng10();
// Does nothing; the host may call it.
void Eng11();
// A fixed word the host reads back, always 8240; its meaning is the host's.
int Eng12();
}
