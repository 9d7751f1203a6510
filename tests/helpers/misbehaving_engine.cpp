// An engine module with the twelve exports that misbehaves on purpose, for
// the UCI front end's tests. With KORVANE_MISBEHAVE=none Eng9 finds no move;
// with "illegal" it announces an illegal root move, reports a mate whose
// variation turns illegal on its third move, and returns an illegal move;
// with "garbage" it returns a word that is no move at all.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "board/move.h"
#include "host/byte_order.h"
#include "host/records.h"
#include "platform/host_callback.h"

namespace {

uint8_t* PvRecord = nullptr;
uint8_t* MoveRecord = nullptr;
uint8_t* DepthRecord = nullptr;
uint8_t* NodeRecord = nullptr;

// Host squares count file by file: e2 = 33, e4 = 35, e5 = 36, e7 = 38.
void WriteHostMove(uint8_t* at, int from, int to) {
  at[0] = static_cast<uint8_t>(from);
  at[1] = static_cast<uint8_t>(to);
  at[2] = 0;
  at[3] = 0;
}

void Report(int code, uint8_t* record) {
  Func3(code, static_cast<int>(ReadU32(record, RecordWord16)),
        static_cast<int>(ReadU32(record, RecordWord8)), record);
}

} // namespace

extern "C" {

int Eng1(uint8_t* pv, uint8_t* move, uint8_t* depth, uint8_t* node, uint8_t*, int32_t) {
  PvRecord = pv;
  MoveRecord = move;
  DepthRecord = depth;
  NodeRecord = node;
  return 0;
}
int Eng2() {
  return 1;
}
void Eng3() {}
int Eng4() {
  return 0;
}
int Eng5() {
  return PvRecord != nullptr;
}
const char* Eng6() {
  return "Nobody";
}
const char* Eng7() {
  return "Misbehaving";
}
int Eng8() {
  return 2200;
}
void Eng10() {}
void Eng11() {}
int Eng12() {
  return 8240;
}

int Eng9(const uint8_t*) {
  const char* mode = std::getenv("KORVANE_MISBEHAVE");
  if (mode != nullptr && std::strcmp(mode, "garbage") == 0) return -1;
  if (mode == nullptr || std::strcmp(mode, "illegal") != 0) return 0;
  WriteI16(DepthRecord, DepthValueOffset, 1);
  Report(MsgDepth, DepthRecord);
  WriteI16(MoveRecord, MoveNumberOffset, 1);
  WriteHostMove(MoveRecord + MoveWordOffset, 33, 36); // e2e5
  Report(MsgCurrentMove, MoveRecord);
  WriteU32(NodeRecord, NodeCountOffset, 1234);
  Report(MsgNodes, NodeRecord);
  WriteI16(PvRecord, PvLengthOffset, 3);
  WriteHostMove(PvRecord + PvMovesOffset, 33, 35);     // e2e4
  WriteHostMove(PvRecord + PvMovesOffset + 4, 38, 36); // e7e5
  WriteHostMove(PvRecord + PvMovesOffset + 8, 32, 34); // e1e3
  WriteI16(PvRecord, PvScoreValueOffset, 3);           // mate: three more moves of the mated side
  WriteI16(PvRecord, PvScoreKindOffset, HostScoreMate);
  Report(MsgPv, PvRecord);
  return static_cast<int>(MakeMoveWord(12, 36, 0)); // e2e5
}
}
