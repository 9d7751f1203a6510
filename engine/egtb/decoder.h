// Compressed table halves: the header section read at registration and the
// decoding of one block on demand.
#pragma once

#include <cstdint>
#include <cstdio>

struct TbBlockIndex;  // per compressed half, owned by its catalogue entry
struct TbDecodeState; // the one work area shared by all compressed halves

constexpr int TbBlockSize = 8192;

// Error codes: 0 success; otherwise the low eight bits give the class:
// 2 read error, 5 out of memory, 6 damaged data, 7 misuse.
int TbReadHeader(FILE* file, TbBlockIndex** index);
int TbAllocDecoder(int blockSize, TbDecodeState** state);
void TbFreeBlockIndex(TbBlockIndex* index);
void TbFreeDecoder(TbDecodeState* state);

// Binds the state to the buffer that receives the next block; it needs room
// for the block size plus TbOutputSlack bytes (egtb/compressed_format.h).
void TbDecoderInit(TbDecodeState* state, uint8_t* output);
int TbLoadBlock(TbDecodeState* state, const TbBlockIndex* index, FILE* file, uint32_t block);
int TbDecodeBlock(TbDecodeState* state, const TbBlockIndex* index);

// What registration checks of a compressed half: its block size, the
// length of its uncompressed data and where its last block ends in the file.
uint32_t TbBlockSizeOf(const TbBlockIndex* index);
uint64_t TbDataSizeOf(const TbBlockIndex* index);
uint32_t TbFileEndOf(const TbBlockIndex* index);

// Decodes blocks spread over the half's file (all of them in a file of up
// to 64 blocks) to learn whether its block checksums are those TbChecksum
// gives, as our compressor writes them. When one block's do, TbDecodeBlock
// checks both checksums of every block from then on (a mismatch is damaged
// data); a file in which no sampled block's do is read unchecked. Returns
// whether they are checked.
bool TbAdoptBlockChecksums(TbBlockIndex* index, FILE* file);
bool TbBlockChecksumsChecked(const TbBlockIndex* index);
