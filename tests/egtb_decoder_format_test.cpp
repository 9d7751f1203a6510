// The block decoder and header reader on small hand-made files: the code
// assignment, back-references, length codes and every error class.
#include <gtest/gtest.h>

#include <cstring>

#include "egtb_decoder_support.h"

namespace {

// Main-code symbols below 256 are literal bytes; after them each distance slot owns 32 symbols,
// one per length code. Ref(1, 9) is 256 + 32 + 9 = 297. A length code above 31 would land in the
// next slot.
constexpr int Ref(int slot, int lengthCode) {
  return 256 + 32 * slot + lengthCode;
}

// One block of `size` bytes, coded by `bits` under the given main code.
struct OneBlock {
  std::vector<std::pair<int, int>> lengths; // symbol, code length
  std::string bits;
  uint32_t size;
  uint32_t distances[TbDistanceCount] = {2, 1}; // slot 2 and beyond: 0

  // The only block is also the last one, so its decoded size goes into lastBlockSize.
  std::vector<uint8_t> File() const {
    TbCompressedLayout layout;
    for (const auto& [symbol, length] : lengths) layout.mainLengths[symbol] = uint8_t(length);
    std::memcpy(layout.distances, distances, sizeof distances);
    layout.blocks.push_back(Bits(bits));
    layout.lastBlockSize = size;
    return TbAssembleCompressedFile(layout);
  }
};

// 'A' + k has length k + 1 for k up to 29; '_' and '`' have length 31.
std::vector<std::pair<int, int>> DeepCode() {
  // The code is complete: lengths 1 to 30 fill all but 2^-30 of the code space, and the two codes
  // of length 31 fill exactly that. The literals end at 'A' + 29 = '^', so '_' and '`' follow
  // without a clash.
  std::vector<std::pair<int, int>> lengths;
  for (int k = 0; k < 30; ++k) lengths.push_back({'A' + k, k + 1});
  lengths.push_back({'_', 31});
  lengths.push_back({'`', 31});
  return lengths;
}

// The result code comes back through `code`; the returned text is whatever DecodeWholeFile left in
// the vector, also when it reports an error.
std::string Decode(const OneBlock& block, int& code) {
  std::vector<uint8_t> data;
  code = DecodeWholeFile(block.File(), data);
  return std::string(data.begin(), data.end());
}

TEST(EgtbDecoder, ChecksumExamples) {
  EXPECT_EQ(TbChecksum(nullptr, 0), 0u);
  EXPECT_EQ(TbChecksum(reinterpret_cast<const uint8_t*>("abc"), 3), 0xCADBBEC2u);
  // Long runs take the folding path: every length and alignment agrees with
  // the register stepped a byte at a time.
  std::vector<uint8_t> bytes(TbBlockSize + 3);
  // The three extra bytes leave room to start a whole block at offsets 0, 1 and 2.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 2654435761u >> 13);
  // Reference version: each inverted byte is XORed into the low end of the register, which then
  // shifts right eight times, XORing in the polynomial whenever a 1 drops out. The cast confines
  // the inversion to eight bits; without it the promoted value would flip the upper bits of the
  // register too. No bytes give 0, as in the first check.
  auto bytewise = [](const uint8_t* p, size_t n) {
    uint32_t c = 0;
    for (size_t i = 0; i < n; ++i) {
      c ^= uint8_t(~p[i]);
      for (int step = 0; step < 8; ++step) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return c;
  };
  std::vector<size_t> lengths = {TbBlockSize};
  for (size_t n = 0; n < 300; ++n) lengths.push_back(n);
  for (size_t n : lengths)
    for (size_t at = 0; at < 3; ++at)
      ASSERT_EQ(TbChecksum(&bytes[at], n), bytewise(&bytes[at], n)) << n << " at " << at;
}

TEST(EgtbDecoder, DecodesHandMadeBlocks) {
  struct Case {
    const char* what;
    OneBlock block;
    std::string expected;
  };
  // Each block lists its code lengths, its bits and its decoded size. In the length code 14 and 15
  // case, a and b are followed by copies of 15 and 17 bytes from distance 2, which makes 34, and
  // the final 01 adds one more b for 35. In the first back-reference case the distance is shorter
  // than the length, so the copy must read bytes it has just written.
  const Case cases[] = {
      {"lengths 1, 2, 3, 3 give the codes 0, 10, 110, 111 by length, then symbol",
       {{{'d', 1}, {'c', 2}, {'a', 3}, {'b', 3}}, "110 111 10 0 0", 5},
       "abcdd"},
      {"a single symbol of length 1 reads no bits", {{{'x', 1}}, "1111 1111", 5}, "xxxxx"},
      {"distance 1, length 10 after x writes x ten more times",
       {{{'x', 1}, {Ref(1, 9), 1}}, "0 1", 11},
       "xxxxxxxxxxx"},
      {"length code 14 is 15 bytes, length code 15 with extra bit 1 is 17",
       {{{'a', 2}, {'b', 2}, {Ref(0, 14), 2}, {Ref(0, 15), 2}}, "00 01 10 11 1 01", 35},
       "ababababababababababababababababab"
       "b"},
      {"a back-reference running past the block end is cut there",
       {{{'z', 1}, {Ref(1, 31), 1}}, "0 1 00000000000000000", 100},
       std::string(100, 'z')},
      {"a code longer than the primary table walks the tree",
       {{{'a', 1},
         {'b', 2},
         {'c', 3},
         {'d', 4},
         {'e', 5},
         {'f', 6},
         {'g', 7},
         {'h', 8},
         {'i', 9},
         {'j', 10},
         {'k', 11},
         {'l', 12},
         {'m', 13},
         {'n', 14},
         {'o', 15},
         {'p', 16},
         {'q', 16}},
        "1111111111111111 1111111111111110 0",
        3},
       "qpa"},
      {"codes of the longest length, 31 bits",
       {DeepCode(), std::string(31, '1') + std::string(30, '1') + "0 0", 3},
       "`_A"},
  };
  for (const Case& c : cases) {
    int code = -1;
    EXPECT_EQ(Decode(c.block, code), c.expected) << c.what;
    EXPECT_EQ(code, 0) << c.what;
  }
}

TEST(EgtbDecoder, RefusesDamagedBlocks) {
  struct Case {
    const char* what;
    OneBlock block;
    int expected;
  };
  // In the first case one byte has been written when distance 2 is asked for, which points one
  // byte before the block. In the second, slot 2 holds the default distance 0. In the third, 20
  // symbols of 2 bits need 40 bits but only 8 are given.
  const Case cases[] = {
      {"a back-reference before the block start",
       {{{'a', 1}, {Ref(0, 3), 1}}, "0 1", 8},
       TbErrReferenceRange},
      {"a distance of 0", {{{'a', 1}, {Ref(2, 0), 1}}, "0 1", 8}, TbErrReferenceRange},
      {"codes running past the block's bytes",
       {{{'a', 2}, {'b', 2}, {'c', 2}, {'d', 2}}, "00011011", 20},
       TbErrStreamExhausted},
  };
  for (const Case& c : cases) {
    int code = 0;
    Decode(c.block, code);
    EXPECT_EQ(code, c.expected) << c.what;
    EXPECT_EQ(TbErrorClass(code), TbClassDamaged) << c.what;
  }
}

TEST(EgtbDecoder, RefusesInvalidMainCodes) {
  // A complete code has the sum of 2^-length equal to 1. The second list sums to 1/2 + 3/4 = 5/4
  // and the third to 1/2 + 1/4 = 3/4.
  const std::vector<std::vector<std::pair<int, int>>> refused = {
      {{'x', 2}},                               // a single symbol must have length 1
      {{'a', 1}, {'b', 2}, {'c', 2}, {'d', 2}}, // over-subscribed
      {{'a', 1}, {'b', 2}},                     // incomplete
  };
  for (const auto& lengths : refused) {
    OneBlock block{lengths, "0", 4};
    MemoryFile file(block.File());
    // The pointer starts out non-null, aimed at an unrelated object, so the null check below
    // proves that a failed TbReadHeader overwrites it. It must not be dereferenced or freed.
    TbBlockIndex* index = reinterpret_cast<TbBlockIndex*>(&block);
    EXPECT_EQ(TbReadHeader(file.get(), &index), TbErrMainCode);
    EXPECT_EQ(index, nullptr);
  }
}

// A valid file of three blocks (coded, plain, short) for the header errors.
std::vector<uint8_t> SmallFile() {
  std::vector<uint8_t> data(2 * TbBlockSize + 100);
  // Runs of 64 equal bytes, values 0 to 127, make the first block worth coding.
  for (size_t i = 0; i < TbBlockSize; ++i) data[i] = uint8_t(i / 64);
  uint32_t x = 12345;
  // The rest is pseudo-random, which leaves little to compress. The top byte is taken because the
  // low bits of such a generator repeat after short periods.
  for (size_t i = TbBlockSize; i < data.size(); ++i)
    data[i] = uint8_t((x = x * 1103515245 + 12345) >> 24);
  std::vector<uint8_t> file;
  std::string error;
  // The ASSERT macros return without a value, so a function that returns the file has to use
  // EXPECT.
  EXPECT_TRUE(CompressTableData(data.data(), data.size(), file, error)) << error;
  return file;
}

// A list in the direct form, as text: the not-all-zero bit, the width, each
// length, and after each 0 the count of further zeros (none here).
std::string DirectForm(const std::vector<int>& lengths, int width) {
  // Writes the highest bit first: field(5, 4) gives "0101 ". Bits above the given width are
  // dropped, so every length must fit in it.
  auto field = [](int value, int bits) {
    std::string text;
    for (int b = bits - 1; b >= 0; --b) text += char('0' + ((value >> b) & 1));
    return text + " ";
  };
  std::string text = "0 " + field(width, 5);
  // With width 1, a length of 1 becomes "1 " and a length of 0 becomes "0 0000 ", five bits in
  // all.
  for (int length : lengths) text += field(length, width) + (length == 0 ? "0000 " : "");
  return text;
}

TEST(EgtbDecoder, RefusesDamagedHeaders) {
  const std::vector<uint8_t> valid = SmallFile();
  const uint32_t section = TbReadBigEndian32(&valid[64]);
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    int expected;
  };
  const std::string direct128 = "0 00001"; // not all zero, width 1
  // The expected codes also pin the order of the checks: the geometry, distance count and format
  // tag cases leave the checksum stale and must still report their own error.
  const Case cases[] = {
      {"fewer than 80 bytes", [](auto& f) { f.resize(79); }, TbErrShortHeader},
      {"identification differs in one byte", [](auto& f) { f[17] ^= 1; }, TbErrIdentification},
      {"block size exponent above 16", [](auto& f) { f[70] = 17; }, TbErrHeaderGeometry},
      {"section size below 84", [](auto& f) { TbWriteBigEndian32(&f[64], 83); },
       TbErrHeaderGeometry},
      {"distance count not 24", [](auto& f) { f[71] = 23; }, TbErrDistanceCount},
      {"format tag wrong", [](auto& f) { f[79] ^= 0x10; }, TbErrFormatTag},
      {"section longer than the file", [section](auto& f) { f.resize(section - 1); },
       TbErrHeaderTruncated},
      {"header checksum differs", [section](auto& f) { f[section - 1] ^= 0x80; },
       TbErrHeaderChecksum},
      {"no blocks",
       [](auto& f) {
         // The block count is covered by the header checksum, so the checksum is renewed here;
         // otherwise its mismatch would be reported instead.
         TbWriteBigEndian32(&f[72], 0);
         RefreshHeaderChecksum(f);
       },
       TbErrBlockTable},
      {"block fields beyond the section",
       [](auto& f) {
         // The size fields start at byte 80 + 8 * count, so a count of 1000 puts them at byte
         // 8080, past the section of this three-block file.
         TbWriteBigEndian32(&f[72], 1000);
         RefreshHeaderChecksum(f);
       },
       TbErrBlockTable},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh copy, so the changes do not add up.
    std::vector<uint8_t> file = valid;
    c.damage(file);
    MemoryFile memory(file);
    TbBlockIndex* index = nullptr;
    const int code = TbReadHeader(memory.get(), &index);
    EXPECT_EQ(code, c.expected) << c.what;
    EXPECT_EQ(index, nullptr) << c.what;
    if (index != nullptr) TbFreeBlockIndex(index);
  }
  std::vector<uint8_t> data;
  // The undamaged file decodes, so the errors above come from the damage and not from the sample.
  EXPECT_EQ(DecodeWholeFile(valid, data), 0);
  EXPECT_EQ(TbErrorClass(TbErrIdentification), TbClassRead);
  EXPECT_EQ(TbErrorClass(TbErrHeaderTruncated), TbClassRead);
  EXPECT_EQ(TbErrorClass(TbErrHeaderMemory), TbClassMemory);
  EXPECT_EQ(TbErrorClass(TbErrCodeLengths), TbClassDamaged);
}

TEST(EgtbDecoder, ReadsAndRefusesCodeLengthLists) {
  // Auxiliary lists: code A with only symbol 42 (the length 10 repeated),
  // code B with one symbol; lone symbols read no bits.
  auto repeatTen = [](int symbolB) {
    std::vector<int> aux(128, 0);
    aux[42] = aux[64 + symbolB] = 1;
    return "0 " + DirectForm(aux, 1);
  };
  // Lengths 1 and 2 alone fill only 3/4 of the code space.
  std::vector<int> incomplete(128, 0);
  incomplete[3] = 1;
  incomplete[5] = 2;
  // Each "0 1111" is a zero plus 15 more, so the list would reach 1 + 8 * 16 = 129 entries, one
  // more than its 128.
  std::string zeroRunOverflow = "0 0 00001 1"; // 1, then eight runs of 16 zeros
  for (int i = 0; i < 8; ++i) zeroRunOverflow += " 0 1111";
  struct Case {
    const char* what;
    std::string bits;
    int expected;
    bool cutLastByte = false;
  };
  const Case cases[] = {
      {"all 1024 lengths 10 by one repeat of 2^9 + 479 + 33", repeatTen(41) + " 111011111", 0},
      {"the same list without its last byte", repeatTen(41) + " 111011111", TbErrCodeLengths, true},
      {"a repeat of 2^10 + e + 33 overflows the main list", repeatTen(42) + " 0000000000",
       TbErrCodeLengths},
      {"a zero run overflows the auxiliary list", zeroRunOverflow, TbErrCodeLengths},
      {"an incomplete auxiliary code", "0 " + DirectForm(incomplete, 2), TbErrCodeLengths},
      {"all main lengths zero: symbol 0 without bits", "1", 0},
  };
  for (const Case& c : cases) {
    TbCompressedLayout layout;
    layout.lengthStream = Bits(c.bits);
    // The list is 639 bits and the repeat's extra bits bring it to 648, or 81 bytes, so the
    // dropped byte takes eight of those nine extra bits.
    if (c.cutLastByte) layout.lengthStream.pop_back();
    // Only the header is read in this test, so the block's contents do not matter.
    layout.blocks.push_back(std::vector<uint8_t>(10, 7));
    layout.lastBlockSize = 10;
    MemoryFile file(TbAssembleCompressedFile(layout));
    TbBlockIndex* index = nullptr;
    EXPECT_EQ(TbReadHeader(file.get(), &index), c.expected) << c.what;
    TbFreeBlockIndex(index);
  }
}

TEST(EgtbDecoder, BlockLoadErrorsAndMisuse) {
  std::vector<uint8_t> bytes = SmallFile();
  MemoryFile full(bytes);
  TbBlockIndex* index = nullptr;
  ASSERT_EQ(TbReadHeader(full.get(), &index), 0);
  EXPECT_EQ(TbBlockSizeOf(index), 8192u);
  EXPECT_EQ(TbDataSizeOf(index), 2u * 8192 + 100);
  TbDecodeState* state = nullptr;
  ASSERT_EQ(TbAllocDecoder(TbBlockSize, &state), 0);
  // TbDecoderInit receives only a pointer, so the caller must provide the block size plus
  // TbOutputSlack.
  std::vector<uint8_t> buffer(TbBlockSize + TbOutputSlack);

  // This has to come before TbDecoderInit, since it checks the state without an output buffer.
  EXPECT_EQ(TbLoadBlock(state, index, full.get(), 0), TbErrDecoderUnbound) << "not bound";
  TbDecoderInit(state, buffer.data());
  EXPECT_EQ(TbDecodeBlock(state, index), TbErrBlockNotLoaded) << "decode before load";
  // The file has blocks 0 to 2, so 3 is the first invalid number.
  EXPECT_EQ(TbLoadBlock(state, index, full.get(), 3), TbErrBlockNumber);
  EXPECT_EQ(TbErrorClass(TbErrBlockNumber), TbClassMisuse);

  bytes.resize(bytes.size() - 1); // the last block loses a byte
  MemoryFile cut(bytes);
  // The index still describes the full file, so the last block comes up one byte short, while
  // block 1 lies before the cut and loads normally with the same state.
  EXPECT_EQ(TbLoadBlock(state, index, cut.get(), 2), TbErrBlockRead);
  EXPECT_EQ(TbErrorClass(TbErrBlockRead), TbClassRead);
  ASSERT_EQ(TbLoadBlock(state, index, cut.get(), 1), 0);
  EXPECT_EQ(TbDecodeBlock(state, index), 0);
  // Decoding uses up the loaded block; another decode needs a new TbLoadBlock.
  EXPECT_EQ(TbDecodeBlock(state, index), TbErrBlockNotLoaded) << "a block is decoded once";

  TbFreeDecoder(state);
  TbFreeBlockIndex(index);
}

} // namespace
