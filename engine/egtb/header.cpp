// Reading the header section of a compressed half into its block index.
#include <cstdlib>
#include <cstring>

#include "egtb/decoder.h"
#include "egtb/decoder_state.h"
#include "platform/files.h"

namespace {

// The file's length when it can be learnt without disturbing the reading
// position, else -1.
int64_t FileLength(FILE* file) {
  const int64_t here = TellFile(file);
  if (here < 0 || SeekFile(file, 0, SEEK_END) != 0) return -1;
  const int64_t end = TellFile(file);
  if (SeekFile(file, here, SEEK_SET) != 0) return -1;
  return end;
}

// Derives the fast table from the main code's primary table: a literal
// whose code leaves room for a second literal's code in the same 13 bits
// takes both, as codes are prefixes and the bits after the first code pick
// the second entry whatever the bits beyond them are.
void BuildFastTable(TbBlockIndex* index) {
  constexpr uint32_t mask = (1u << TbMainPrimaryBits) - 1;
  for (uint32_t i = 0; i <= mask; ++i) {
    const int e = index->mainTable[i];
    const int symbol = e >> 5;
    const uint32_t length = uint32_t(e & 31);
    uint32_t entry = uint32_t(uint16_t(e)) << 16;
    if (e >= 0 && symbol < TbLiteralSymbols) {
      entry = TbFastLiterals | 1u << 5 | length | uint32_t(symbol) << 16;
      const int next = index->mainTable[(i << length) & mask];
      const uint32_t nextLength = uint32_t(next & 31);
      if (next >= 0 && (next >> 5) < TbLiteralSymbols && length + nextLength <= TbMainPrimaryBits)
        entry = TbFastLiterals | 2u << 5 | (length + nextLength) | uint32_t(symbol) << 16 |
                uint32_t(next >> 5) << 24;
    } else if (e >= 0) {
      const uint32_t distance = index->groupDistance[symbol / TbLengthCodes];
      const int lengthCode = symbol & (TbLengthCodes - 1);
      if (lengthCode < TbShortLengthCodes && distance <= UINT16_MAX)
        entry = TbFastReference | uint32_t(lengthCode + 1) << 5 | length | distance << 16;
    }
    index->fastTable[i] = entry;
  }
}

int ReadSection(FILE* file, const uint8_t* fixed, uint32_t sectionSize, TbBlockIndex** result) {
  const int shift = fixed[70];
  const uint32_t count = TbReadBigEndian32(fixed + 72);
  const uint64_t fieldsStart = TbFixedHeaderSize + 8 * uint64_t(count);
  const uint64_t fieldBytes = (uint64_t(shift) * (uint64_t(count) + 25) + 7) / 8;
  if (count == 0 || fieldsStart + fieldBytes > sectionSize - 4) return TbErrBlockTable;

  uint8_t* section = static_cast<uint8_t*>(std::malloc(sectionSize));
  if (section == nullptr) return TbErrHeaderMemory;
  std::memcpy(section, fixed, TbFixedHeaderSize);
  const size_t rest = sectionSize - TbFixedHeaderSize;
  if (std::fread(section + TbFixedHeaderSize, 1, rest, file) != rest) {
    std::free(section);
    return TbErrHeaderTruncated;
  }
  if (TbChecksum(section, sectionSize - 4) != TbReadBigEndian32(section + sectionSize - 4)) {
    std::free(section);
    return TbErrHeaderChecksum;
  }

  void* memory = std::malloc(sizeof(TbBlockIndex) + (3 * size_t(count) + 1) * sizeof(uint32_t));
  if (memory == nullptr) {
    std::free(section);
    return TbErrIndexMemory;
  }
  TbBlockIndex* index = static_cast<TbBlockIndex*>(memory);
  index->offsets = reinterpret_cast<uint32_t*>(index + 1);
  index->checksums = index->offsets + count + 1;
  for (uint32_t i = 0; i < 2 * count; ++i)
    index->checksums[i] = TbReadBigEndian32(section + TbFixedHeaderSize + 4 * size_t(i));
  index->checksumsChecked = false;
  index->blockCount = count;
  index->blockShift = shift;
  index->blockSize = uint32_t(1) << shift;

  // n compressed sizes, the last block's uncompressed size, 24 distances;
  // a size field of 0 stands for a whole block.
  TbBitReader fields{section + fieldsStart, size_t(fieldBytes), 0, false};
  uint64_t offset = sectionSize;
  index->offsets[0] = sectionSize;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t size = fields.Read(shift);
    offset += size ? size : index->blockSize;
    index->offsets[i + 1] = uint32_t(offset);
  }
  const uint32_t last = fields.Read(shift);
  index->lastBlockSize = last ? last : index->blockSize;
  constexpr int LiteralGroups = TbLiteralSymbols / TbLengthCodes;
  for (int g = 0; g < LiteralGroups; ++g) index->groupDistance[g] = 0;
  for (int j = 0; j < TbDistanceCount; ++j) {
    const uint32_t distance = fields.Read(shift);
    index->groupDistance[LiteralGroups + j] = distance ? distance : UINT32_MAX;
  }

  int error = 0;
  uint8_t lengths[TbMainSymbols];
  const uint64_t codeStart = fieldsStart + fieldBytes;
  TbBitReader code{section + codeStart, size_t(sectionSize - 4 - codeStart), 0, false};
  if (offset > UINT32_MAX)
    error = TbErrBlockOffsets;
  else if (!TbReadCodeLengths(code, TbMainSymbols, lengths))
    error = TbErrCodeLengths;
  else if (!TbBuildDecodeTable(lengths, TbMainSymbols, TbMainPrimaryBits, index->mainTable))
    error = TbErrMainCode;
  else
    BuildFastTable(index);
  std::free(section);
  if (error != 0) {
    std::free(index);
    return error;
  }
  *result = index;
  return 0;
}

} // namespace

int TbReadHeader(FILE* file, TbBlockIndex** index) {
  *index = nullptr;
  uint8_t fixed[TbFixedHeaderSize];
  if (std::fread(fixed, 1, sizeof fixed, file) != sizeof fixed) return TbErrShortHeader;
  if (std::memcmp(fixed, TbIdentification, sizeof TbIdentification) != 0)
    return TbErrIdentification;
  const uint32_t sectionSize = TbReadBigEndian32(fixed + 64);
  if (fixed[70] > TbMaxBlockShift || sectionSize < TbMinHeaderSize) return TbErrHeaderGeometry;
  if (fixed[71] != TbDistanceCount) return TbErrDistanceCount;
  if (std::memcmp(fixed + 76, TbFormatTag, sizeof TbFormatTag) != 0) return TbErrFormatTag;
  // A section longer than the file cannot be read whole: refuse it before
  // allocating for a size that a damaged file may make huge.
  const int64_t length = FileLength(file);
  if (length >= 0 && uint64_t(length) < sectionSize) return TbErrHeaderTruncated;
  return ReadSection(file, fixed, sectionSize, index);
}

void TbFreeBlockIndex(TbBlockIndex* index) {
  std::free(index);
}

uint32_t TbBlockSizeOf(const TbBlockIndex* index) {
  return index->blockSize;
}

uint64_t TbDataSizeOf(const TbBlockIndex* index) {
  return uint64_t(index->blockCount - 1) * index->blockSize + index->lastBlockSize;
}

uint32_t TbFileEndOf(const TbBlockIndex* index) {
  return index->offsets[index->blockCount];
}
