// Layout of a compressed table half: the constants shared by the reader in
// egtb/ and the compressor in tbgen/, the error codes the reader returns, and
// the checksum both sides compute.
#pragma once

#include <cstddef>
#include <cstdint>

// The first 64 bytes of every compressed file: a 60-byte text ending in
// CR LF, then four zero bytes. The reader refuses any other start.
constexpr char TbIdentification[64] =
    "Korvane 3.14 endgame tablebase compressor, data format 1.0\r\n\0\0\0";
static_assert(TbIdentification[58] == '\r' && TbIdentification[59] == '\n' &&
                  TbIdentification[60] == 0 && TbIdentification[63] == 0,
              "60 bytes of text ending in CR LF, then four zero bytes");

constexpr uint32_t TbFixedHeaderSize = 80; // bytes before the per-block checksums
constexpr uint32_t TbMinHeaderSize = 84;
constexpr int TbMaxBlockShift = 16;
constexpr int TbSupportedBlockShift = 13; // 8192-byte blocks, the only size probed
constexpr int TbDistanceCount = 24;
constexpr uint8_t TbFormatTag[4] = {0x00, 0x40, 0x01, 0xF5}; // bytes 76 to 79

constexpr int TbMainSymbols = 1024; // 256 literals, then 24 distances x 32 length codes
constexpr int TbLiteralSymbols = 256;
constexpr int TbLengthCodes = 32;
constexpr int TbAuxSymbols = 128; // codes A (0..63) and B (64..127) of the run form
constexpr int TbAuxCodeSymbols = 64;
constexpr int TbMaxCodeLength = 31;
constexpr int TbMainPrimaryBits = 13;
constexpr int TbAuxPrimaryBits = 8;
constexpr int TbMaxDirectLengths = 128; // lists up to this long use the direct form

// Length codes 0 to 14 mean lengths 1 to 15; code L >= 15 means
// 14 + 2^(L - 14) + e with e the next L - 14 bits.
constexpr int TbShortLengthCodes = 15;
constexpr uint32_t TbMaxReferenceLength = 14 + (2u << 17) - 1;

// Error codes: the low eight bits are the class (TbErrorClass).
constexpr int TbClassRead = 2;
constexpr int TbClassMemory = 5;
constexpr int TbClassDamaged = 6;
constexpr int TbClassMisuse = 7;

constexpr int TbErrShortHeader = 173314;     // fewer than 80 header bytes
constexpr int TbErrIdentification = 174082;  // the first 64 bytes differ
constexpr int TbErrHeaderGeometry = 176390;  // k > 16 or S < 84
constexpr int TbErrDistanceCount = 177158;   // byte 71 is not 24
constexpr int TbErrFormatTag = 177926;       // bytes 76 to 79 wrong
constexpr int TbErrHeaderMemory = 178693;    // no memory for the header section
constexpr int TbErrHeaderTruncated = 179202; // header section shorter than S
constexpr int TbErrBlockTable = 179974;      // no blocks, or block fields past the section
constexpr int TbErrHeaderChecksum = 181766;  // header checksum differs
constexpr int TbErrIndexMemory = 183813;     // no memory for the block index
constexpr int TbErrBlockOffsets = 184582;    // block offsets beyond 32 bits
constexpr int TbErrCodeLengths = 196358;     // main code lengths unreadable
constexpr int TbErrMainCode = 198150;        // main code lengths not a valid code
constexpr int TbErrDecoderMemory = 210949;   // no memory for the decode state
constexpr int TbErrBlockNumber = 216071;     // block number beyond the last block
constexpr int TbErrBlockTooLarge = 216327;   // block larger than the decode buffers
constexpr int TbErrDecoderUnbound = 216583;  // state not bound to an output buffer
constexpr int TbErrBlockSeek = 218370;       // seek to a block fails
constexpr int TbErrBlockRead = 218882;       // a block cannot be read whole
constexpr int TbErrBlockNotLoaded = 219655;  // decode without a matching load
constexpr int TbErrReferenceRange = 221958;  // back-reference before the block start
constexpr int TbErrStreamExhausted = 222214; // codes run past the block's bytes
constexpr int TbErrPackedChecksum = 222470;  // a block's compressed bytes fail their checksum
constexpr int TbErrDataChecksum = 222726;    // a block's decoded bytes fail their checksum

constexpr int TbErrorClass(int code) {
  return code & 255;
}

// Bytes an output buffer needs behind the block it receives: the decoder
// moves 8 and 16 bytes at a time and may write up to 15 bytes past the end.
constexpr int TbOutputSlack = 36;

// The checksum of the format: CRC-32 (reflected, polynomial 0xEDB88320)
// started at 0, not inverted at the end, over the complements of the bytes.
uint32_t TbChecksum(const uint8_t* bytes, size_t count);

inline uint32_t TbReadBigEndian32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline void TbWriteBigEndian32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
