// The catalogue of the 145 tables (entry 0 is a placeholder): each table's
// number, name, index functions and sizes. The state of the halves is in the
// tables record (egtb/tables.h).
#pragma once

#include <cstdint>

#include "egtb/indexing.h"

struct TbDescriptor {
  int32_t number;
  TbIndexFunction indexFunctions[2]; // [s]: s = 0 the first-named side to move
  char name[8];
  uint32_t expectedSize[2];
};

extern const TbDescriptor TbCatalogue[TbTableCount + 1];
