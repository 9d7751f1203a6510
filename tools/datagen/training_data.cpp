/*
 * Packs chess positions into fixed 32-byte records and writes and checks the header that stands
 * before them. A record is made in two steps: encoding clears it and fills in all but the result,
 * and the result byte is set later, once the game's outcome is known. Callers supply buffers of
 * the full header or record size.
 */
#include "datagen/training_data.h"

#include <algorithm>
#include <cstring>

#include "host/byte_order.h"

namespace {

constexpr uint32_t TrainingVersion = 1;
constexpr char TrainingMagic[8] = {'K', 'O', 'R', 'V', 'D', 'A', 'T', 'A'};
// Scores beyond this are written as this (mate scores are never written).
constexpr int TrainingScoreLimit = 10000;

constexpr size_t MagicOffset = 0;
constexpr size_t VersionOffset = 8;
constexpr size_t RecordSizeOffset = 12;

constexpr size_t OccupancyOffset = 0;
constexpr size_t MenOffset = 8;
constexpr size_t ScoreOffset = 24;
constexpr size_t SideOffset = 26;
constexpr size_t ResultOffset = 27;
constexpr size_t PlyOffset = 28;
constexpr size_t ReservedOffset = 30;

// A man's nibble: colour * 8 + kind, White 0 and Black 1, pawn 0 to king 5.
uint8_t ManNibble(const BoardSquare& man) {
  // A white pawn gives 0 and a black king 8 + 5 = 13. Since 0 is also an unused nibble, the
  // occupancy bits tell how many nibbles count.
  return static_cast<uint8_t>((man.side == WHITE ? 0 : 8) + man.kind - PAWN);
}

} // namespace

void WriteTrainingHeader(uint8_t* header) {
  std::memcpy(header + MagicOffset, TrainingMagic, sizeof TrainingMagic);
  WriteU32(header, VersionOffset, TrainingVersion);
  WriteU32(header, RecordSizeOffset, static_cast<uint32_t>(TrainingRecordSize));
}

std::string CheckTrainingHeader(const uint8_t* header) {
  if (std::memcmp(header + MagicOffset, TrainingMagic, sizeof TrainingMagic) != 0)
    return "not training data (it does not begin with \"KORVDATA\")";
  if (const uint32_t version = ReadU32(header, VersionOffset); version != TrainingVersion)
    return "training data of version " + std::to_string(version) + ", not " +
           std::to_string(TrainingVersion);
  if (const uint32_t size = ReadU32(header, RecordSizeOffset); size != TrainingRecordSize)
    return "training data with records of " + std::to_string(size) + " bytes, not " +
           std::to_string(TrainingRecordSize);
  return "";
}

void EncodeTrainingRecord(const Position& pos, int score, int ply, uint8_t* record) {
  // The nibbles are OR-ed in below, so old bytes must go first. This also leaves the result at 0,
  // which reads as a win for Black until it is set.
  std::memset(record, 0, TrainingRecordSize);
  WriteU32(record, OccupancyOffset, static_cast<uint32_t>(pos.men));
  WriteU32(record, OccupancyOffset + 4, static_cast<uint32_t>(pos.men >> 32));
  int index = 0;
  // Clearing the lowest set bit takes the men from the lowest square up. Man 0 fills the low half
  // of byte 8, man 1 its high half, and man 31 the high half of byte 23, the last one before the
  // score.
  for (uint64_t men = pos.men; men != 0; men &= men - 1, ++index) {
    const uint8_t nibble = ManNibble(pos.board[__builtin_ctzll(men)]);
    record[MenOffset + index / 2] |= static_cast<uint8_t>(index % 2 == 0 ? nibble : nibble << 4);
  }
  WriteI16(record, ScoreOffset,
           static_cast<int16_t>(std::clamp(score, -TrainingScoreLimit, TrainingScoreLimit)));
  record[SideOffset] = pos.sideToMove == WHITE ? 0 : 1;
  WriteU16(record, PlyOffset, static_cast<uint16_t>(ply));
  WriteU16(record, ReservedOffset, 0);
}

void SetTrainingResult(uint8_t* record, uint8_t result) {
  record[ResultOffset] = result;
}
