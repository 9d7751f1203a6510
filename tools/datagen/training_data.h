// The training data that `korvane datagen` writes and the trainer reads: a
// 16-byte header (magic "KORVDATA", version, record size), then one 32-byte
// record per position: the men, the search score, the side to move, the
// game's result and the ply. Every field little-endian at a fixed offset
// (docs/datagen.md gives the layout).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "board/position.h"

constexpr size_t TrainingHeaderSize = 16;
constexpr size_t TrainingRecordSize = 32;

// The most men a record holds: two per byte of its 16 bytes of men.
constexpr int TrainingMaxMen = 32;

// The game's result from White's point of view.
constexpr uint8_t BlackWon = 0;
constexpr uint8_t Drawn = 1;
constexpr uint8_t WhiteWon = 2;

void WriteTrainingHeader(uint8_t* header);
// "" when the header is one this version writes, else what is wrong with it.
std::string CheckTrainingHeader(const uint8_t* header);

// The record of pos (at most TrainingMaxMen men) with its search score from
// the side to move's view and its ply in the game; the result is set once
// the game has ended.
void EncodeTrainingRecord(const Position& pos, int score, int ply, uint8_t* record);
void SetTrainingResult(uint8_t* record, uint8_t result);
