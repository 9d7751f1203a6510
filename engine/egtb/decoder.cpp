// Loading and decoding one block of a compressed half. Blocks are decoded
// one at a time into a cache block, so a single state serves every file.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "egtb/decoder.h"
#include "egtb/decoder_state.h"
#include "platform/files.h"

namespace {

constexpr uint32_t BoundTag = 0x6B627364; // set by TbDecoderInit, cleared when a block is done

// Zero bytes kept behind the compressed block in the input buffer, so that
// the bit window always loads 8 bytes inside the buffer.
constexpr uint32_t InputPadding = 8;

// Blocks decoded at registration, spread over the file, to learn how its
// block checksums are made: enough that damage cannot hit them all but in a
// file of a few blocks, which then is read whole.
constexpr uint32_t SampledBlocks = 64;

static_assert(std::endian::native == std::endian::little,
              "a literal entry's bytes are the low bytes of a word");

// Byte i is i: the source of a literal on the shared copy path, with room
// for the 16 bytes that path moves.
constexpr auto LiteralTable = [] {
  std::array<uint8_t, TbLiteralSymbols + 16> bytes{};
  for (int i = 0; i < TbLiteralSymbols; ++i) bytes[i] = uint8_t(i);
  return bytes;
}();
const uint8_t* const LiteralBytes = LiteralTable.data();

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Copies a back-reference forward, byte order preserved, so that a distance
// shorter than the length repeats what was just written. Copies move 8 bytes
// at a time and may write up to 7 bytes past `length`.
inline void CopyReference(uint8_t* dst, uint32_t distance, uint32_t length) {
  const uint8_t* src = dst - distance;
  if (distance >= 8) {
    std::memcpy(dst, src, 8);
    for (uint32_t i = 8; i < length; i += 8) std::memcpy(dst + i, src + i, 8);
  } else if (distance == 1) {
    const uint64_t run = src[0] * 0x0101010101010101ull;
    for (uint32_t i = 0; i < length; i += 8) std::memcpy(dst + i, &run, 8);
  } else {
    // Each step moves 8 bytes of which the first `distance` are final;
    // the next step, `distance` further on, writes over the rest.
    for (uint32_t i = 0; i < length; i += distance) {
      uint64_t word;
      std::memcpy(&word, src + i, 8);
      std::memcpy(dst + i, &word, 8);
    }
  }
}

} // namespace

int TbAllocDecoder(int blockSize, TbDecodeState** state) {
  *state = nullptr;
  if (blockSize <= 0 || blockSize > (1 << TbMaxBlockShift)) return TbErrBlockTooLarge;
  TbDecodeState* s = static_cast<TbDecodeState*>(std::calloc(1, sizeof(TbDecodeState)));
  uint8_t* input = static_cast<uint8_t*>(std::malloc(size_t(blockSize) + InputPadding));
  if (s == nullptr || input == nullptr) {
    std::free(s);
    std::free(input);
    return TbErrDecoderMemory;
  }
  s->input = input;
  s->capacity = uint32_t(blockSize);
  *state = s;
  return 0;
}

void TbFreeDecoder(TbDecodeState* state) {
  if (state == nullptr) return;
  std::free(state->input);
  std::free(state);
}

void TbDecoderInit(TbDecodeState* state, uint8_t* output) {
  state->output = output;
  state->outputPos = 0;
  state->loaded = nullptr;
  state->validTag = BoundTag;
}

int TbLoadBlock(TbDecodeState* state, const TbBlockIndex* index, FILE* file, uint32_t block) {
  if (state == nullptr || state->validTag != BoundTag) return TbErrDecoderUnbound;
  state->loaded = nullptr;
  if (block >= index->blockCount) return TbErrBlockNumber;
  const uint32_t uncompressed =
      block == index->blockCount - 1 ? index->lastBlockSize : index->blockSize;
  const uint32_t compressed = index->offsets[block + 1] - index->offsets[block];
  if (uncompressed > state->capacity || compressed > state->capacity) return TbErrBlockTooLarge;
  if (SeekFile(file, index->offsets[block], SEEK_SET) != 0) return TbErrBlockSeek;
  if (std::fread(state->input, 1, compressed, file) != compressed) return TbErrBlockRead;
  std::memset(state->input + compressed, 0, InputPadding);
  state->loaded = index;
  state->block = block;
  state->uncompressedSize = uncompressed;
  state->compressedSize = compressed;
  state->outputPos = 0;
  state->plain = compressed == uncompressed;
  if (state->plain) std::memcpy(state->output, state->input, compressed);
  return 0;
}

int TbDecodeBlock(TbDecodeState* state, const TbBlockIndex* index) {
  if (state == nullptr || state->validTag != BoundTag || state->loaded != index || index == nullptr)
    return TbErrBlockNotLoaded;
  state->loaded = nullptr;
  state->validTag = 0;

  // Checksums: the compressed bytes' before decoding; a plain block is done.
  const uint32_t* checksums =
      index->checksumsChecked ? index->checksums + 2 * state->block : nullptr;
  if (checksums && TbChecksum(state->input, state->compressedSize) != checksums[1])
    return TbErrPackedChecksum;
  // A plain block's bytes are its data: both checksums are of the same bytes.
  if (state->plain) return checksums && checksums[0] != checksums[1] ? TbErrDataChecksum : 0;

  // The bit window and symbol decoding.
  const uint8_t* in = state->input;
  const uint32_t inSize = state->compressedSize;
  uint8_t* out = state->output;
  const uint32_t outSize = state->uncompressedSize;
  const int16_t* table = index->mainTable;

  // The window holds the next bits at its top; `pos` may run past the input,
  // which then reads as zero bits (the padding) and is caught once the block
  // is done.
  uint64_t window = 0;
  int bits = 0;
  uint32_t pos = 0;
  auto refill = [&] {
    window |= LoadBigEndian64(in + std::min(pos, inSize)) >> bits;
    pos += (63 - bits) >> 3;
    bits |= 56;
  };
  // A code found in the primary table and its extra bits take at most
  // 13 + 17 bits, so one refill serves several symbols; longer codes refill
  // again before walking the tree.
  constexpr int PrimaryNeed = TbMainPrimaryBits + 17;
  auto decodeSymbol = [&](int e) {
    if (e >= 0) {
      const int length = e & 31;
      window <<= length;
      bits -= length;
      return e >> 5;
    }
    window <<= TbMainPrimaryBits;
    bits -= TbMainPrimaryBits;
    refill();
    do {
      e = table[-e + int(window >> 63)];
      window <<= 1;
      --bits;
    } while (e < 0);
    return e;
  };

  // Writing a symbol: a literal or a back-reference.
  uint32_t o = 0;
  // Writes what `symbol` stands for; false for a reference reaching back
  // before the block.
  auto emitSymbol = [&](int symbol) {
    // Literals and short back-references over 8 bytes or more share one
    // path: 16 bytes moved, the position advanced by the length. A
    // literal's bytes come from LiteralBytes.
    const uint32_t distance = index->groupDistance[symbol / TbLengthCodes];
    const int lengthCode = symbol & (TbLengthCodes - 1);
    if (distance > o) return false;
    if (distance == 0 || (lengthCode < TbShortLengthCodes && distance >= 8)) {
      const uint8_t* src = distance ? out + (o - distance) : LiteralBytes + symbol;
      const uint32_t length = distance ? uint32_t(lengthCode) + 1 : 1;
      std::memcpy(out + o, src, 8);
      std::memcpy(out + o + 8, src + 8, 8);
      o += std::min(length, outSize - o);
      return true;
    }
    uint32_t length;
    if (lengthCode < TbShortLengthCodes) {
      length = uint32_t(lengthCode) + 1;
    } else {
      const int extraBits = lengthCode - 14;
      length = 14 + (uint32_t(1) << extraBits) + uint32_t(window >> (64 - extraBits));
      window <<= extraBits;
      bits -= extraBits;
    }
    if (length > outSize - o) length = outSize - o;
    CopyReference(out + o, distance, length);
    o += length;
    return true;
  };

  // While 16 bytes of the block remain, the fast table decodes pairs of
  // literals and short references without cutting them at the end. A fast
  // entry takes at most 13 bits; the general path refills for its own need.
  // Which of literals and reference comes next is hard to predict, so both
  // take one path without branches: a literal entry counts as distance 0
  // and its bytes replace the first word moved.
  const uint32_t* fast = index->fastTable;
  while (outSize - o >= 16) {
    if (bits < TbMainPrimaryBits) refill();
    const uint32_t f = fast[window >> (64 - TbMainPrimaryBits)];
    if (!(f & (TbFastLiterals | TbFastReference))) {
      if (bits < PrimaryNeed) refill();
      if (!emitSymbol(decodeSymbol(int16_t(f >> 16)))) return TbErrReferenceRange;
      continue;
    }
    const uint32_t reference = (f & TbFastReference) != 0;
    const uint32_t distance = (f >> 16) & (0u - reference);
    if (distance > o) return TbErrReferenceRange;
    const int consumed = int(f & 31);
    const uint32_t written = (f >> 5) & 31;
    window <<= consumed;
    bits -= consumed;
    if (distance - 1 < 7) {
      CopyReference(out + o, distance, written);
    } else {
      const uint64_t keep = 0 - uint64_t(reference);
      uint64_t word;
      std::memcpy(&word, out + o - distance, 8);
      word = (word & keep) | ((f >> 16) & ~keep);
      std::memcpy(out + o, &word, 8);
      std::memcpy(&word, out + o - distance + 8, 8);
      std::memcpy(out + o + 8, &word, 8);
    }
    o += written;
  }
  // The block's last bytes, on the general path, cut at the end.
  while (o < outSize) {
    if (bits < PrimaryNeed) refill();
    if (!emitSymbol(decodeSymbol(table[window >> (64 - TbMainPrimaryBits)])))
      return TbErrReferenceRange;
  }
  // The codes must end within the block's bytes; then the decoded bytes'
  // checksum.
  if (uint64_t(pos) * 8 - uint64_t(bits) > uint64_t(inSize) * 8) return TbErrStreamExhausted;
  state->outputPos = o;
  if (checksums && TbChecksum(out, outSize) != checksums[0]) return TbErrDataChecksum;
  return 0;
}

bool TbAdoptBlockChecksums(TbBlockIndex* index, FILE* file) {
  index->checksumsChecked = false;
  TbDecodeState* state = nullptr;
  uint8_t* output = static_cast<uint8_t*>(std::malloc(size_t(index->blockSize) + TbOutputSlack));
  if (output == nullptr || TbAllocDecoder(int(index->blockSize), &state) != 0) {
    std::free(output);
    return false;
  }
  // A checksum of another kind matches by chance once in 2^32 blocks, so one
  // block whose two checksums both match settles it; a damaged block among
  // those sampled does not, and is found when it is probed. Only when no
  // sampled block matches are the checksums taken to be of another kind.
  bool follows = false;
  const uint32_t n = index->blockCount;
  const uint32_t sampled = std::min(n, SampledBlocks);
  for (uint32_t i = 0; i < sampled && !follows; ++i) {
    const uint32_t b = sampled == n ? i : uint32_t(uint64_t(i) * (n - 1) / (sampled - 1));
    TbDecoderInit(state, output);
    if (TbLoadBlock(state, index, file, b) != 0) continue;
    const bool packed =
        TbChecksum(state->input, state->compressedSize) == index->checksums[2 * b + 1];
    if (TbDecodeBlock(state, index) != 0) continue;
    follows = packed && TbChecksum(output, state->uncompressedSize) == index->checksums[2 * b];
  }
  TbFreeDecoder(state);
  std::free(output);
  index->checksumsChecked = follows;
  return follows;
}

bool TbBlockChecksumsChecked(const TbBlockIndex* index) {
  return index->checksumsChecked;
}
