/*
 * Turns an uncompressed table half into the block-compressed file format and checks the result by
 * decoding it again. The data is cut into blocks that are parsed and coded on their own, while one
 * set of back-reference distances and one Huffman code serve the whole file. Both are derived from
 * the data first: distances from a sample, then symbol prices from that sample, then the final
 * code from a parse of every block. Only then are the blocks encoded, in parallel, and joined
 * behind a header with their sizes and checksums.
 */
#include "tbgen/compressor.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <queue>

#include "egtb/canonical_code.h"
#include "egtb/decoder.h"
#include "tbgen/half_files.h"
#include "tbgen/worker_pool.h"

namespace {

// A power of two, so size and distance fields can be masked with BlockEntries - 1. Back-references
// never leave their block.
constexpr uint32_t BlockEntries = uint32_t(1) << TbSupportedBlockShift;

// Most significant bit first, as the reader takes it.
class BitWriter {
public:
  // A width of 0 writes nothing, which lets callers pass tokens without extra bits unchecked.
  // Put(5, 3) writes 1, 0, 1.
  void Put(uint32_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      current_ = uint8_t(current_ << 1 | ((value >> i) & 1));
      if (++filled_ == 8) Flush();
    }
  }
  // Pads the last byte with zero bits on the right. The bytes are moved out, so the writer is
  // finished after this call.
  std::vector<uint8_t> Finish() {
    if (filled_ > 0) {
      current_ = uint8_t(current_ << (8 - filled_));
      Flush();
    }
    return std::move(bytes_);
  }
  size_t BitCount() const { return bytes_.size() * 8 + filled_; }

private:
  void Flush() {
    bytes_.push_back(current_);
    current_ = 0;
    filled_ = 0;
  }
  std::vector<uint8_t> bytes_;
  uint8_t current_ = 0;
  int filled_ = 0;
};

// Huffman code lengths of at most 31 bits for the given frequencies. A set
// that comes out deeper is flattened by halving the frequencies and rebuilt.
std::vector<uint8_t> HuffmanLengths(std::vector<uint64_t> freq) {
  std::vector<uint8_t> lengths(freq.size(), 0);
  for (;;) {
    std::vector<int> used;
    for (size_t s = 0; s < freq.size(); ++s)
      if (freq[s] != 0) used.push_back(int(s));
    if (used.empty()) return lengths;
    if (used.size() == 1) {
      lengths[used[0]] = 1; // a lone symbol has length 1 and costs no bits
      return lengths;
    }
    using Node = std::pair<uint64_t, int>;
    // Smallest weight first, and among equal weights the lowest node number, so the same
    // frequencies give the same lengths on each run.
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> queue;
    std::vector<int> parent(2 * used.size(), -1);
    for (size_t i = 0; i < used.size(); ++i) queue.push({freq[used[i]], int(i)});
    int next = int(used.size());
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    std::vector<int> depth(next, 0);
    int deepest = 0;
    // A parent is created after its children and has a higher number, so going down from just
    // below the root finds each parent's depth already set.
    for (int i = next - 2; i >= 0; --i) {
      depth[i] = depth[parent[i]] + 1;
      deepest = std::max(deepest, depth[i]);
    }
    if (deepest <= TbMaxCodeLength) {
      for (size_t i = 0; i < used.size(); ++i) lengths[used[i]] = uint8_t(depth[i]);
      return lengths;
    }
    // Setting the low bit keeps a used symbol from dropping to 0 and losing its code: 5 becomes 3
    // and 1 stays 1.
    for (int s : used) freq[s] = (freq[s] >> 1) | 1;
  }
}

// A set of code lengths with the canonical codes that follow from them. `lengths` must stay
// declared before `codes`, because members are initialised in that order and the size of `codes`
// is read from `lengths`.
struct Code {
  std::vector<uint8_t> lengths;
  std::vector<uint32_t> codes;
  bool single = false; // one used symbol: decoding it reads no bits

  explicit Code(std::vector<uint8_t> l) : lengths(std::move(l)), codes(lengths.size()) {
    TbAssignCanonicalCodes(lengths.data(), int(lengths.size()), codes.data());
    single = std::count_if(lengths.begin(), lengths.end(), [](uint8_t v) { return v != 0; }) == 1;
  }
  void Put(BitWriter& out, int symbol) const {
    if (!single) out.Put(codes[symbol], lengths[symbol]);
  }
};

// Writes a 5-bit width, then each length in that many bits; a zero is followed by a 4-bit count of
// up to 15 further zeros. Lengths 3, 0, 0, 0, 1 need width 2 and take 5 + 2 + 2 + 4 + 2 = 15 bits.
void WriteDirectLengths(BitWriter& out, const uint8_t* lengths, int count) {
  int width = 1;
  for (int i = 0; i < count; ++i)
    while ((lengths[i] >> width) != 0) ++width;
  out.Put(uint32_t(width), 5);
  for (int i = 0; i < count;) {
    out.Put(lengths[i], width);
    if (lengths[i++] != 0) continue;
    int run = 0;
    while (run < 15 && i + run < count && lengths[i + run] == 0) ++run;
    out.Put(uint32_t(run), 4);
    i += run;
  }
}

// Repeat counts of the run form: b + 2 for b <= 31, else 2^x + e + 33 with
// x = b - 32.
struct RepeatCount {
  int symbol;
  int extraBits;
  uint32_t extra;
};
// The count must be at least 2. For 40, count - 33 is 7, so x = 2, the symbol is 34 and the extra
// value 3: 4 + 3 + 33 = 40.
RepeatCount EncodeRepeat(uint32_t count) {
  if (count <= 33) return {int(count) - 2, 0, 0};
  const int x = 31 - __builtin_clz(count - 33);
  return {32 + x, x, count - 33 - (uint32_t(1) << x)};
}

// Length codes of back-references: 0 to 14 for lengths 1 to 15, then
// 14 + x with x extra bits for 14 + 2^x + e.
struct LengthCode {
  int code;
  int extraBits;
  uint32_t extra;
};
// The length must be at least 1. For 20, length - 14 is 6, so x = 2, the code is 16 and the extra
// value 2: 14 + 4 + 2 = 20.
inline LengthCode EncodeLength(uint32_t length) {
  if (length <= 15) return {int(length) - 1, 0, 0};
  const int x = 31 - __builtin_clz(length - 14);
  return {14 + x, x, length - 14 - (uint32_t(1) << x)};
}

// The two ranges may overlap, so a run of equal bytes matches at distance 1. `limit` must not
// reach past the block's end, as the eight-byte reads rely on it.
inline uint32_t MatchLength(const uint8_t* data, uint32_t pos, uint32_t distance, uint32_t limit) {
  const uint8_t* a = data + pos;
  const uint8_t* b = a - distance;
  uint32_t n = 0;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    // On a little-endian machine the lowest differing bit lies in the first differing byte: bit 17
    // means two more bytes matched.
    if (x != y) return n + uint32_t(__builtin_ctzll(x ^ y) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Bits per symbol that the parser assumes.
struct CostModel {
  uint32_t symbolBits[TbMainSymbols];
};

// Starting prices for the first parse, before any frequencies are known: a literal costs 8 bits
// and a back-reference 12, plus its extra bits.
CostModel FlatCosts() {
  CostModel m;
  for (int s = 0; s < TbMainSymbols; ++s) m.symbolBits[s] = s < TbLiteralSymbols ? 8 : 12;
  return m;
}

// A symbol the sample never used can still turn up in the full parse, so it gets a high but finite
// price instead of 0, which would make it look free.
CostModel CostsOf(const std::vector<uint8_t>& lengths) {
  CostModel m;
  for (int s = 0; s < TbMainSymbols; ++s)
    m.symbolBits[s] = lengths[s] ? std::max<uint32_t>(lengths[s], 1) : TbMaxCodeLength + 2;
  return m;
}

struct Token {
  int symbol;
  int extraBits;
  uint32_t extra;
};

// Greedy parse with one step of lookahead: at each position the
// back-reference saving the most bits over literals, unless the next
// position offers a better one.
template <typename Emit>
void ParseBlock(const uint8_t* block, uint32_t size, const uint32_t* distances,
                const CostModel& costs, Emit&& emit) {
  // Prefix sums give the literal cost of any stretch by one subtraction, whatever the match
  // length.
  std::array<uint32_t, BlockEntries + 1> prefix; // literal bits before each position
  prefix[0] = 0;
  for (uint32_t i = 0; i < size; ++i) prefix[i + 1] = prefix[i] + costs.symbolBits[block[i]];

  struct Choice {
    int64_t gain = 0;
    uint32_t length = 0;
    int slot = -1;
  };
  auto best = [&](uint32_t pos) {
    Choice c;
    for (int j = 0; j < TbDistanceCount; ++j) {
      const uint32_t d = distances[j];
      // A distance beyond `pos` would reach before the block. Comparing the first byte here also
      // ensures a length of at least 1, which EncodeLength needs.
      if (d == 0 || d > pos || block[pos] != block[pos - d]) continue;
      const uint32_t length = MatchLength(block, pos, d, size - pos);
      const LengthCode lc = EncodeLength(length);
      const int64_t gain =
          int64_t(prefix[pos + length] - prefix[pos]) -
          int64_t(costs.symbolBits[TbLiteralSymbols + j * TbLengthCodes + lc.code] + lc.extraBits);
      // The gain has to be positive, and on a tie the earlier slot stays. At flat prices a match
      // of length 3 gains 24 - 12 = 12 bits.
      if (gain > c.gain) c = {gain, length, j};
    }
    return c;
  };

  uint32_t pos = 0;
  Choice here = size > 0 ? best(0) : Choice{};
  while (pos < size) {
    if (here.slot >= 0 && pos + 1 < size) {
      const Choice next = best(pos + 1);
      // The byte goes out as a literal and the better match becomes the current one, which may in
      // turn give way to the position after it.
      if (next.gain > here.gain) {
        emit(Token{block[pos], 0, 0});
        ++pos;
        here = next;
        continue;
      }
    }
    if (here.slot < 0) {
      emit(Token{block[pos], 0, 0});
      ++pos;
    } else {
      const LengthCode lc = EncodeLength(here.length);
      // Each distance slot has its own group of TbLengthCodes symbols after the literals, so one
      // symbol names both the distance and the length class.
      emit(Token{TbLiteralSymbols + here.slot * TbLengthCodes + lc.code, lc.extraBits, lc.extra});
      pos += here.length;
    }
    if (pos < size) here = best(pos);
  }
}

// Distances for the whole file: the ones that the longest matches of a
// sample of blocks use most, weighted by the bytes they cover.
std::array<uint32_t, TbDistanceCount> ChooseDistances(const uint8_t* data, size_t size,
                                                      const std::vector<size_t>& sample) {
  // Indexed by distance; matches inside a block cannot be farther apart than BlockEntries - 1.
  std::vector<uint64_t> weight(BlockEntries, 0);
  constexpr int HashBits = 12;
  constexpr int ChainDepth = 32;
  std::vector<int> head(1 << HashBits), prev(BlockEntries);
  for (size_t b : sample) {
    const uint8_t* block = data + b * BlockEntries;
    const uint32_t length = uint32_t(std::min<size_t>(BlockEntries, size - b * BlockEntries));
    // Emptying `head` for each block keeps matches inside it. `prev` needs no reset, since its
    // entries are reached only through positions inserted for this block.
    std::fill(head.begin(), head.end(), -1);
    auto hash = [&](uint32_t p) {
      return ((block[p] << 8 ^ block[p + 1] << 4 ^ block[p + 2]) * 2654435761u) >> (32 - HashBits);
    };
    auto insert = [&](uint32_t p) {
      const uint32_t h = hash(p);
      prev[p] = head[h];
      head[h] = int(p);
    };
    uint32_t p = 0;
    while (p + 3 <= length) {
      uint32_t bestLength = 0, bestDistance = 0;
      int depth = 0;
      // Candidates come newest first and only a longer match replaces the best, so the nearest
      // distance wins ties. A hash collision does no harm because the real bytes are compared;
      // ChainDepth limits the work on repetitive data.
      for (int c = head[hash(p)]; c >= 0 && depth < ChainDepth; c = prev[c], ++depth) {
        const uint32_t m = MatchLength(block, p, p - uint32_t(c), length - p);
        if (m > bestLength) bestLength = m, bestDistance = p - uint32_t(c);
      }
      if (bestLength < 3) {
        insert(p++);
        continue;
      }
      // A match of length 10 adds 8, so a few long matches can outweigh many short ones.
      weight[bestDistance] += bestLength - 2;
      // Covered positions are inserted too, so later matches can start inside this one. The hash
      // reads three bytes, which is why the last two positions are left out.
      for (uint32_t end = p + bestLength; p < end; ++p)
        if (p + 3 <= length) insert(p);
    }
  }
  std::vector<uint32_t> order(BlockEntries - 1);
  for (uint32_t d = 1; d < BlockEntries; ++d) order[d - 1] = d;
  // The stable sort leaves equal weights in rising order of distance, so the choice does not vary
  // between runs.
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return weight[a] > weight[b]; });
  std::array<uint32_t, TbDistanceCount> chosen{};
  int n = 0;
  for (uint32_t d : order) {
    if (n == TbDistanceCount || weight[d] == 0) break;
    chosen[n++] = d;
  }
  // With too few useful distances, the free slots take the smallest ones not yet chosen, so the
  // slots are distinct and none is 0.
  for (uint32_t d = 1; n < TbDistanceCount; ++d)
    if (std::find(chosen.begin(), chosen.begin() + n, d) == chosen.begin() + n) chosen[n++] = d;
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

} // namespace

// A first bit of 1 stands for all lengths zero and ends the stream. After a 0, a short list
// follows directly; a longer one has a second bit, 0, and then the run form. Which form applies
// depends on `count`, so a reader has to know it.
std::vector<uint8_t> TbEncodeCodeLengths(const uint8_t* lengths, int count) {
  BitWriter out;
  if (std::all_of(lengths, lengths + count, [](uint8_t v) { return v == 0; })) {
    out.Put(1, 1);
    return out.Finish();
  }
  out.Put(0, 1);
  if (count <= TbMaxDirectLengths) {
    WriteDirectLengths(out, lengths, count);
    return out.Finish();
  }

  // Run form: code A carries single lengths (0..31) and repeated values
  // (32 + value), code B the repeat counts.
  struct Item {
    int a;
    RepeatCount repeat;
  };
  std::vector<Item> items;
  std::vector<uint64_t> freqA(TbAuxCodeSymbols, 0), freqB(TbAuxCodeSymbols, 0);
  for (int i = 0; i < count;) {
    int run = 1;
    while (i + run < count && lengths[i + run] == lengths[i]) ++run;
    // Runs of three or more become one item: forty lengths of 5 give symbol 37 in code A and
    // repeat symbol 34 with extra value 3 in code B. Shorter runs are written singly, marked by
    // repeat symbol -1.
    if (run >= 3) {
      const RepeatCount r = EncodeRepeat(uint32_t(run));
      items.push_back({32 + lengths[i], r});
      ++freqA[32 + lengths[i]];
      ++freqB[r.symbol];
    } else {
      for (int k = 0; k < run; ++k) items.push_back({lengths[i], {-1, 0, 0}});
      freqA[lengths[i]] += run;
    }
    i += run;
  }
  const Code codeA(HuffmanLengths(freqA)), codeB(HuffmanLengths(freqB));
  // Both helper codes go out as one list of lengths ahead of the items, since the items cannot be
  // read without them.
  uint8_t aux[TbAuxSymbols];
  std::copy(codeA.lengths.begin(), codeA.lengths.end(), aux);
  std::copy(codeB.lengths.begin(), codeB.lengths.end(), aux + TbAuxCodeSymbols);
  out.Put(0, 1);
  WriteDirectLengths(out, aux, TbAuxSymbols);
  for (const Item& item : items) {
    codeA.Put(out, item.a);
    if (item.repeat.symbol < 0) continue;
    codeB.Put(out, item.repeat.symbol);
    out.Put(item.repeat.extra, item.repeat.extraBits);
  }
  return out.Finish();
}

// Lays the file out as fixed header, two checksums per block, packed size and distance fields,
// code-length stream, header checksum and finally the blocks. The blocks must already be coded,
// and none may be empty.
std::vector<uint8_t> TbAssembleCompressedFile(const TbCompressedLayout& layout) {
  const uint32_t n = uint32_t(layout.blocks.size());
  const int k = TbSupportedBlockShift;
  BitWriter fields;
  for (const auto& block : layout.blocks)
    fields.Put(uint32_t(block.size()) & (BlockEntries - 1), k);
  fields.Put(layout.lastBlockSize & (BlockEntries - 1), k);
  for (uint32_t d : layout.distances) fields.Put(d & (BlockEntries - 1), k);
  const std::vector<uint8_t> fieldBytes = fields.Finish();
  // A caller may supply its own code-length stream; otherwise it is made from the main code's
  // lengths.
  const std::vector<uint8_t> stream = layout.lengthStream.empty()
                                          ? TbEncodeCodeLengths(layout.mainLengths, TbMainSymbols)
                                          : layout.lengthStream;

  const size_t sectionSize =
      TbFixedHeaderSize + 8 * size_t(n) + fieldBytes.size() + stream.size() + 4;
  std::vector<uint8_t> file(sectionSize, 0);
  std::memcpy(file.data(), TbIdentification, sizeof TbIdentification);
  TbWriteBigEndian32(&file[64], uint32_t(sectionSize));
  file[70] = uint8_t(k);
  file[71] = TbDistanceCount;
  TbWriteBigEndian32(&file[72], n);
  std::memcpy(&file[76], TbFormatTag, sizeof TbFormatTag);
  for (uint32_t i = 0; i < n; ++i) {
    // The first checksum covers the uncompressed block and is 0 if the layout has none; the second
    // covers the coded bytes.
    const uint32_t plain = i < layout.blockChecksums.size() ? layout.blockChecksums[i] : 0;
    TbWriteBigEndian32(&file[80 + 8 * i], plain);
    TbWriteBigEndian32(&file[84 + 8 * i],
                       TbChecksum(layout.blocks[i].data(), layout.blocks[i].size()));
  }
  size_t at = TbFixedHeaderSize + 8 * size_t(n);
  std::copy(fieldBytes.begin(), fieldBytes.end(), file.begin() + at);
  at += fieldBytes.size();
  std::copy(stream.begin(), stream.end(), file.begin() + at);
  // Covers every header byte before it, so it has to be computed after all other fields are filled
  // in.
  TbWriteBigEndian32(&file[sectionSize - 4], TbChecksum(file.data(), sectionSize - 4));
  for (const auto& block : layout.blocks) file.insert(file.end(), block.begin(), block.end());
  return file;
}

// Without a pool the same steps run on a pool of one. On failure `error` is set and the result is
// false.
bool CompressTableData(const uint8_t* data, size_t size, std::vector<uint8_t>& file,
                       std::string& error, TbGenWorkerPool* pool) {
  TbGenWorkerPool serial(1);
  TbGenWorkerPool& workers = pool ? *pool : serial;
  constexpr uint64_t BlocksPerTask = 64;
  if (size == 0) {
    error = "empty table";
    return false;
  }
  const size_t blockCount = (size + BlockEntries - 1) / BlockEntries;
  // Keeps 8 bytes per block plus 4096 within 32 bits, because the header stores its section size
  // in a 32-bit field.
  if (blockCount > (UINT32_MAX - 4096) / 8) {
    error = "table too large";
    return false;
  }
  auto blockSize = [&](size_t b) {
    return uint32_t(std::min<size_t>(BlockEntries, size - b * BlockEntries));
  };

  std::vector<size_t> sample;
  // Takes every block below 1024 blocks and an even spread above: 5000 blocks give step 9 and 556
  // sampled blocks.
  const size_t step = std::max<size_t>(1, blockCount / 512);
  for (size_t b = 0; b < blockCount; b += step) sample.push_back(b);

  TbCompressedLayout layout;
  const auto distances = ChooseDistances(data, size, sample);
  std::copy(distances.begin(), distances.end(), layout.distances);

  // A first code from a flat cost model over the sample, then the final code
  // from a parse of every block that prices symbols by the first code. The
  // encoding parses again with the same prices, so it meets the same tokens.
  auto frequencies = [&](const CostModel& costs, const std::vector<size_t>& blocks) {
    std::vector<uint64_t> freq(TbMainSymbols, 0);
    std::mutex lock;
    workers.ForEach(blocks.size(), BlocksPerTask, [&](uint64_t begin, uint64_t end) {
      // Each task counts on its own and takes the lock only to add its totals; sums do not depend
      // on the order in which tasks finish.
      std::vector<uint64_t> local(TbMainSymbols, 0);
      for (uint64_t k = begin; k < end; ++k)
        ParseBlock(data + blocks[k] * BlockEntries, blockSize(blocks[k]), layout.distances, costs,
                   [&](const Token& t) { ++local[t.symbol]; });
      std::lock_guard<std::mutex> held(lock);
      for (int symbol = 0; symbol < TbMainSymbols; ++symbol) freq[symbol] += local[symbol];
    });
    return freq;
  };
  std::vector<size_t> all(blockCount);
  for (size_t b = 0; b < blockCount; ++b) all[b] = b;
  const CostModel prices = CostsOf(HuffmanLengths(frequencies(FlatCosts(), sample)));
  // Every symbol the encoding will meet is counted here and so has a code. Encoding with other
  // prices could produce a symbol of length 0, which would write nothing.
  const Code code(HuffmanLengths(frequencies(prices, all)));
  std::copy(code.lengths.begin(), code.lengths.end(), layout.mainLengths);

  // Sized before the tasks start, so each task writes only the entries of its own blocks and needs
  // no lock.
  layout.blocks.resize(blockCount);
  layout.blockChecksums.resize(blockCount);
  workers.ForEach(blockCount, BlocksPerTask, [&](uint64_t begin, uint64_t end) {
    for (size_t b = begin; b < end; ++b) {
      const uint8_t* block = data + b * BlockEntries;
      const uint32_t length = blockSize(b);
      BitWriter out;
      ParseBlock(block, length, layout.distances, prices, [&](const Token& t) {
        code.Put(out, t.symbol);
        out.Put(t.extra, t.extraBits);
      });
      std::vector<uint8_t> coded = out.Finish();
      if (coded.empty()) coded.push_back(0); // a size field cannot say 0 bytes
      // A block whose coded size would equal or pass its length is stored as is.
      if (coded.size() >= length) coded.assign(block, block + length);
      layout.blocks[b] = std::move(coded);
      layout.blockChecksums[b] = TbChecksum(block, length);
    }
  });
  layout.lastBlockSize = blockSize(blockCount - 1);
  file = TbAssembleCompressedFile(layout);
  // Checked on the finished file, since the coded size is not known earlier; `file` is already
  // filled when this fails.
  if (file.size() > UINT32_MAX) {
    error = "compressed file too large";
    return false;
  }
  return true;
}

bool CompressTableHalf(const uint8_t* data, size_t size, const std::string& out, std::string& error,
                       TbGenWorkerPool* pool) {
  std::vector<uint8_t> compressed;
  if (!CompressTableData(data, size, compressed, error, pool)) return false;
  if (!TbGenWriteWhole(out, compressed.data(), compressed.size(), error)) return false;
  // Swapping with an empty vector frees the memory before the decoded copy is allocated; clear()
  // would keep it.
  std::vector<uint8_t>().swap(compressed);
  // The written file must decode, block by block, to the data.
  TbGenWorkerPool serial(1);
  std::vector<int8_t> decoded;
  if (!TbGenDecodeFile(out, size, decoded, pool ? *pool : serial, error) ||
      std::memcmp(decoded.data(), data, size) != 0) {
    // The message is still empty only when decoding worked but the bytes differ.
    if (error.empty()) error = out + " does not decode to its data";
    // A file that fails the check is removed, so it cannot be mistaken for a finished one.
    std::remove(out.c_str());
    return false;
  }
  return true;
}

// Reads the whole input into memory, and the inner scope closes it before the output is written.
// An empty input ends in the "empty table" error, and no file is created.
bool CompressTableFile(const std::string& in, const std::string& out, std::string& error,
                       TbGenWorkerPool* pool) {
  std::vector<uint8_t> data;
  {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(in.c_str(), "rb"), std::fclose);
    if (!file) {
      error = "cannot open " + in;
      return false;
    }
    uint8_t chunk[1 << 16];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0)
      data.insert(data.end(), chunk, chunk + got);
    // fread returns 0 both at the end of the file and on an error; without this test a partly read
    // table would be compressed as if complete.
    if (std::ferror(file.get())) {
      error = "cannot read " + in;
      return false;
    }
  }
  if (!CompressTableHalf(data.data(), data.size(), out, error, pool)) {
    error = in + ": " + error;
    return false;
  }
  return true;
}
