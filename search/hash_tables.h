// Sizing of the transposition table and the pawn table from the host's
// allowance, and their release.
#pragma once

void SizeHashTables(int megabytes);
void FreeHashTables();
