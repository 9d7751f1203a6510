// Ordering inputs of the full move generator, written by the search.
#include "board/movegen.h"

Move KillerSlots[2][3];
int HistoryTable[64][64];
Move CurrentHashMove;
