// What the Modern search keeps per worker beside the shared records: its
// history tables and per-ply values. Filled in with the Modern search.
#pragma once

struct ModernTables {};
