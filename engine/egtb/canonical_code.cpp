/*
 * Turns lists of code lengths into canonical prefix codes and decodes symbols with them.
 * TbReadCodeLengths reads a list from the bit stream; a list over 128 entries is itself coded with
 * two auxiliary codes, whose lengths come from a recursive call. TbBuildDecodeTable checks such a
 * list and lays out the table that TbDecodeSymbol walks, so a table must have been accepted before
 * it is used.
 */
#include "egtb/canonical_code.h"

#include <cstring>

#include "egtb/compressed_format.h"

namespace {

// Cannot be mistaken for a link: node positions stay far below 32768.
constexpr int16_t Unset = INT16_MIN;

void FillPrimary(int16_t* table, int primaryBits, int16_t entry) {
  for (int i = 0; i < (1 << primaryBits); ++i) table[i] = entry;
}

} // namespace

void TbAssignCanonicalCodes(const uint8_t* lengths, int count, uint32_t* codes) {
  uint32_t perLength[TbMaxCodeLength + 1] = {};
  for (int s = 0; s < count; ++s) ++perLength[lengths[s]];
  // Unused symbols must not shift the first code of length 1.
  perLength[0] = 0;
  uint32_t next[TbMaxCodeLength + 1] = {};
  uint32_t code = 0;
  for (int l = 1; l <= TbMaxCodeLength; ++l) {
    code = (code + perLength[l - 1]) << 1;
    // Lengths 2, 1, 0, 2 give next[1] = 0 and next[2] = 2, hence the codes 10, 0, none and 11.
    next[l] = code;
  }
  for (int s = 0; s < count; ++s) codes[s] = lengths[s] ? next[lengths[s]]++ : 0;
}

bool TbBuildDecodeTable(const uint8_t* lengths, int count, int primaryBits, int16_t* table) {
  int used = 0;
  int single = 0;
  uint64_t kraft = 0; // sum of 2^-length, scaled by 2^31
  for (int s = 0; s < count; ++s) {
    if (lengths[s] > TbMaxCodeLength) return false;
    if (lengths[s] == 0) continue;
    ++used;
    single = s;
    // Lengths 1, 2, 2 add 2^30 + 2^29 + 2^29 = 2^31, a complete code.
    kraft += uint64_t(1) << (TbMaxCodeLength - lengths[s]);
  }
  if (used == 0) {
    FillPrimary(table, primaryBits, 0);
    return true;
  }
  if (used == 1) {
    if (lengths[single] != 1) return false;
    // The length bits stay 0, so decoding skips nothing: symbol 3 is stored as 96.
    FillPrimary(table, primaryBits, int16_t(single << 5));
    return true;
  }
  if (kraft != uint64_t(1) << TbMaxCodeLength) return false;

  uint32_t codes[TbMainSymbols];
  TbAssignCanonicalCodes(lengths, count, codes);
  FillPrimary(table, primaryBits, Unset);
  const int capacity = TbDecodeTableSize(primaryBits, count);
  int next = 1 << primaryBits;
  for (int s = 0; s < count; ++s) {
    const int l = lengths[s];
    if (l == 0) continue;
    const uint32_t c = codes[s];
    if (l <= primaryBits) {
      // A short code owns every index it begins: with 8 primary bits, code 10 fills entries 128 to
      // 191.
      const uint32_t first = c << (primaryBits - l);
      for (uint32_t i = 0; i < (uint32_t(1) << (primaryBits - l)); ++i)
        table[first + i] = int16_t(s << 5 | l);
      continue;
    }
    int16_t* slot = &table[c >> (l - primaryBits)];
    // The bits beyond the primary ones pick a branch each, highest first; nodes are added on
    // demand.
    for (int b = l - primaryBits - 1; b >= 0; --b) {
      if (*slot == Unset) {
        if (next + 2 > capacity) return false;
        table[next] = table[next + 1] = Unset;
        *slot = int16_t(-next);
        next += 2;
      } else if (*slot >= 0) {
        // A shorter code already ends here, so it would be a prefix of this one.
        return false;
      }
      slot = &table[-*slot + ((c >> b) & 1)];
    }
    if (*slot != Unset) return false;
    *slot = int16_t(s);
  }
  // A complete prefix code leaves no entry unset; checking keeps the
  // decoder's tree walk safe whatever the lengths were.
  for (int i = 0; i < next; ++i)
    if (table[i] == Unset) return false;
  return true;
}

uint32_t TbBitReader::Peek(int width) const {
  if (width == 0) return 0;
  const size_t byte = bitPos >> 3;
  uint64_t v = 0;
  // Five bytes suffice: an offset of up to 7 bits plus a width of 32 makes 39 of 40.
  for (size_t i = 0; i < 5; ++i) v = v << 8 | (byte + i < size ? data[byte + i] : 0);
  const int offset = int(bitPos & 7);
  return uint32_t((v >> (40 - offset - width)) & ((uint64_t(1) << width) - 1));
}

int TbDecodeSymbol(TbBitReader& reader, const int16_t* table, int primaryBits) {
  int e = table[reader.Peek(primaryBits)];
  if (e >= 0) {
    reader.Skip(e & 31);
    return e >> 5;
  }
  reader.Skip(primaryBits);
  do e = table[-e + int(reader.Read(1))];
  while (e < 0);
  return e;
}

bool TbReadCodeLengths(TbBitReader& reader, int count, uint8_t* lengths) {
  if (reader.Read(1) == 1) {
    std::memset(lengths, 0, count);
    return !reader.overrun;
  }
  if (count <= TbMaxDirectLengths) {
    const int width = int(reader.Read(5));
    int i = 0;
    while (i < count && !reader.overrun) {
      const uint32_t v = reader.Read(width);
      if (v > TbMaxCodeLength) return false;
      lengths[i++] = uint8_t(v);
      if (v != 0) continue;
      // A zero length carries a count of 0 to 15 further zeros.
      const uint32_t run = reader.Read(4);
      if (run > uint32_t(count - i)) return false;
      std::memset(lengths + i, 0, run);
      i += int(run);
    }
    return !reader.overrun;
  }

  uint8_t aux[TbAuxSymbols];
  // 128 entries take the direct form, so the recursion goes one level deep.
  if (!TbReadCodeLengths(reader, TbAuxSymbols, aux)) return false;
  constexpr int AuxTable = TbDecodeTableSize(TbAuxPrimaryBits, TbAuxCodeSymbols);
  int16_t codeA[AuxTable], codeB[AuxTable];
  if (!TbBuildDecodeTable(aux, TbAuxCodeSymbols, TbAuxPrimaryBits, codeA) ||
      !TbBuildDecodeTable(aux + TbAuxCodeSymbols, TbAuxCodeSymbols, TbAuxPrimaryBits, codeB))
    return false;
  int i = 0;
  while (i < count && !reader.overrun) {
    const int a = TbDecodeSymbol(reader, codeA, TbAuxPrimaryBits);
    if (a <= TbMaxCodeLength) {
      lengths[i++] = uint8_t(a);
      continue;
    }
    const int b = TbDecodeSymbol(reader, codeB, TbAuxPrimaryBits);
    // b = 31 repeats 33 times, b = 32 34 times, and b = 34 reads two bits for 37 to 40.
    const uint64_t repeat =
        b <= 31 ? uint64_t(b) + 2 : (uint64_t(1) << (b - 32)) + reader.Read(b - 32) + 33;
    if (repeat > uint64_t(count - i)) return false;
    // Symbols 32 to 63 of code A stand for a repeated length of a - 32.
    std::memset(lengths + i, a - 32, size_t(repeat));
    i += int(repeat);
  }
  return !reader.overrun;
}
