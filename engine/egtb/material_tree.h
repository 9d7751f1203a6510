// The material lookup tree: from the counts of both sides' pawns, knights,
// bishops, rooks and queens (White's five, then Black's) to the signed number
// of the table holding that material.
#pragma once

constexpr int TbSignatureSize = 10;

// Allocates the tree, all leaves 0, unless it is built already; false when
// memory runs out.
bool TbBuildMaterialTree();
bool TbMaterialTreeBuilt();
void TbFreeMaterialTree();
// Stores +t under the material with table t's first side as White and -t with
// the sides exchanged; false when the tree is not built or has no place for it.
bool TbRegisterMaterial(int t);
// The signed table number of `signature`, 0 when there is none.
int TbFindTable(const int signature[TbSignatureSize]);
