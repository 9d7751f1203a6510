// Layouts of the records exchanged with the host: byte offsets, all fields
// little-endian. The sizes are how much a host must allocate for the engine to
// read or write every field it uses.
#pragma once

#include <cstddef>
#include <cstdint>

// HostGameRecord, read by Eng9.
constexpr size_t HostGameRecordSize = 2168;
constexpr size_t GameBoardOffset = 24;         // 64 bytes, host square order (file * 8 + rank)
constexpr size_t GameStartFlagOffset = 88;     // nonzero: the standard initial position
constexpr size_t GameSideOffset = 89;          // 0 White to move, else Black
constexpr size_t GameEpFileOffset = 90;        // 0 none, 1..8 files a..h
constexpr size_t GameCastlingOffset = 91;      // bit 0 WQ, 1 WK, 2 BQ, 3 BK
constexpr size_t GameMovesOffset = 92;         // 512 moves of 4 bytes
constexpr size_t GameMoveCountOffset = 2140;   // int16
constexpr size_t ClockModeOffset = 2146;       // int16: 1 clock, 2 fixed depth
constexpr size_t ClockTimeLeftOffset = 2148;   // int32 seconds
constexpr size_t ClockIncrementOffset = 2152;  // int32 seconds
constexpr size_t ClockMovesToGoOffset = 2160;  // int16, 32767 = rest of the game
constexpr size_t ClockFixedDepthOffset = 2164; // int16 plies
constexpr size_t ClockAnalysisOffset = 2166;   // int16, 2 = analysis
constexpr int MaxGameMoves = 512;

// Report records, filled by the engine and sent through Func3 with one of
// these message codes.
constexpr int MsgPv = 340;
constexpr int MsgSearchStart = 341;
constexpr int MsgCurrentMove = 342;
constexpr int MsgNodes = 343;
constexpr int MsgDepth = 344;
constexpr int MaxReportedPv = 32;
constexpr uint32_t PvRecordTag = 65553;
constexpr int HostScoreCentipawns = 1;
constexpr int HostScoreMate = 2;
constexpr size_t PvRecordSize = 10092;
constexpr size_t MoveRecordSize = 28;
constexpr size_t DepthRecordSize = 24;
constexpr size_t NodeRecordSize = 32;
constexpr size_t SettingsRecordSize = 24;
constexpr size_t SettingsAllowanceOffset = 20;
// Fields of the report records: the words at 8 and 16 go with every message.
constexpr size_t RecordWord8 = 8;
constexpr size_t RecordWord16 = 16;
constexpr size_t DepthValueOffset = 20;
constexpr size_t DepthPadOffset = 22;
constexpr size_t NodeCountOffset = 20;
constexpr size_t NodePadOffset1 = 24;
constexpr size_t NodePadOffset2 = 28;
constexpr size_t MoveNumberOffset = 20;
constexpr size_t MovePadOffset = 22;
constexpr size_t MoveWordOffset = 24;
constexpr size_t PvTagOffset = 20;
constexpr size_t PvLengthOffset = 90;
constexpr size_t PvMovesOffset = 92;
constexpr size_t PvElapsedOffset = 220;
constexpr size_t PvScoreValueOffset = 10088;
constexpr size_t PvScoreKindOffset = 10090;

// Host move form: from, to (host numbering), flags, promotion code.
constexpr int HostMoveCapture = 0x80;
constexpr int HostMoveCastleMask = 0x0F;
constexpr int HostMoveEp = 0x10;
constexpr int HostMoveDoublePush = 0x20;
constexpr int HostMovePromotion = 0x40;

// Host and engine square numbers swap the file and rank fields.
constexpr int HostSquare(int engineSquare) {
  return ((engineSquare & 7) << 3) | ((engineSquare >> 3) & 7);
}
constexpr int EngineSquare(int hostSquare) {
  return ((hostSquare & 7) << 3) | ((hostSquare >> 3) & 7);
}
