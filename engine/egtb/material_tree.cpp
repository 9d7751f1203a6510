#include "egtb/material_tree.h"

#include <cstdlib>

#include "egtb/catalogue.h"
#include "egtb/tables.h"
#include "egtb/tb_memory.h"

namespace {

// The tree lives in one array of ints. A node is its budget b (the men still
// allowed) followed by b + 1 slots for the counts 0 to b; on the first nine
// levels a slot holds the position of the child node, on the tenth the leaf:
// a signed table number, 0 for none.
constexpr int RootBudget = 3;

int NodeInts(int level, int budget) {
  int size = budget + 2;
  if (level < TbSignatureSize - 1)
    for (int i = 0; i <= budget; ++i) size += NodeInts(level + 1, budget - i);
  return size;
}

int Fill(int level, int budget, int at) {
  TheTables.materialTree[at] = budget;
  int next = at + budget + 2;
  for (int i = 0; i <= budget; ++i) {
    if (level < TbSignatureSize - 1) {
      TheTables.materialTree[at + 1 + i] = next;
      next = Fill(level + 1, budget - i, next);
    } else {
      TheTables.materialTree[at + 1 + i] = 0;
    }
  }
  return next;
}

// The leaf of `counts`, or null when the material has no place in the tree.
int* Leaf(const int* counts) {
  if (!TheTables.materialTree) return nullptr;
  int node = 0;
  for (int level = 0; level < TbSignatureSize; ++level) {
    int count = counts[level];
    if (count < 0 || count > TheTables.materialTree[node]) return nullptr;
    if (level == TbSignatureSize - 1) return &TheTables.materialTree[node + 1 + count];
    node = TheTables.materialTree[node + 1 + count];
  }
  return nullptr;
}

// Pawns, knights, bishops, rooks and queens of one side of a table name,
// read up to its end or the next "k"; returns where it stopped.
const char* ParseSide(const char* text, int* counts) {
  for (int i = 0; i < 5; ++i) counts[i] = 0;
  for (; *text && *text != 'k'; ++text) {
    switch (*text) {
    case 'n':
      ++counts[1];
      break;
    case 'b':
      ++counts[2];
      break;
    case 'r':
      ++counts[3];
      break;
    case 'q':
      ++counts[4];
      break;
    default:
      ++counts[0];
      break;
    }
  }
  return text;
}

} // namespace

bool TbMaterialTreeBuilt() {
  return TheTables.materialTree != nullptr;
}

bool TbBuildMaterialTree() {
  if (TheTables.materialTree) return true;
  int ints = NodeInts(0, RootBudget);
  TheTables.materialTree = static_cast<int*>(TbAllocReported(size_t(ints) * sizeof(int)));
  if (!TheTables.materialTree) return false;
  Fill(0, RootBudget, 0);
  return true;
}

void TbFreeMaterialTree() {
  std::free(TheTables.materialTree);
  TheTables.materialTree = nullptr;
}

bool TbRegisterMaterial(int t) {
  int counts[TbSignatureSize];
  const char* second = ParseSide(TbCatalogue[t].name + 1, counts);
  ParseSide(*second ? second + 1 : second, counts + 5);
  int* leaf = Leaf(counts);
  if (!leaf) return false;
  *leaf = t;
  int exchanged[TbSignatureSize];
  for (int i = 0; i < 5; ++i) {
    exchanged[i] = counts[i + 5];
    exchanged[i + 5] = counts[i];
  }
  // For equal sides this overwrites the first store: such material holds -t.
  leaf = Leaf(exchanged);
  if (!leaf) return false;
  *leaf = -t;
  return true;
}

int TbFindTable(const int signature[TbSignatureSize]) {
  const int* leaf = Leaf(signature);
  return leaf ? *leaf : 0;
}
