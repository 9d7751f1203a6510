#include "host/reports.h"

#include "host/byte_order.h"
#include "host/records.h"
#include "host/session.h"
#include "platform/host_callback.h"
#include "platform/ticks.h"

namespace {

constexpr int LastSilentDepth = 5; // current moves are reported from iteration 6 on

void Send(int code, uint8_t* record) {
  Func3(code, ReadI32(record, RecordWord16), ReadI32(record, RecordWord8), record);
}

void SendNodes(int nodes) {
  uint8_t* record = Engine.session.nodeRecord;
  WriteI32(record, NodeCountOffset, nodes);
  WriteU32(record, NodePadOffset1, 0);
  WriteU32(record, NodePadOffset2, 0);
  Send(MsgNodes, record);
}

// Reports need the host's records; an engine without a session stays silent.
inline bool Silent() {
  return StopRequested() || Engine.session.pvRecord == nullptr;
}

} // namespace

uint32_t ToHostMove(Move move) {
  uint32_t code = 0;
  if (MoveFlags(move) & MOVE_PROMOTION) {
    switch (MovePromotion(move)) {
    case QUEEN:
      code = 2;
      break;
    case KNIGHT:
      code = 3;
      break;
    case BISHOP:
      code = 4;
      break;
    case ROOK:
      code = 5;
      break;
    default:
      break;
    }
  }
  return static_cast<uint32_t>(HostSquare(MoveFrom(move))) |
         (static_cast<uint32_t>(HostSquare(MoveTo(move))) << 8) | (code << 24);
}

HostScore ToHostScore(int score) {
  constexpr int Mate = 10000000;
  constexpr int Decisive = 5000000;
  if (score > Decisive) return {static_cast<int16_t>((Mate - score) >> 1), HostScoreMate};
  if (score < -Decisive) return {static_cast<int16_t>((-Mate - score) >> 1), HostScoreMate};
  return {static_cast<int16_t>(score), HostScoreCentipawns};
}

void ReportSearchStart() {
  if (Engine.session.pvRecord == nullptr) return;
  Send(MsgSearchStart, Engine.session.pvRecord);
}

void ReportDepth(int depth) {
  if (Silent()) return;
  uint8_t* record = Engine.session.depthRecord;
  WriteI16(record, DepthValueOffset, static_cast<int16_t>(depth));
  WriteU16(record, DepthPadOffset, 0);
  Send(MsgDepth, record);
}

void ReportCurrentMove(Move move, int number, int nodes) {
  if (Silent() || ReadI16(Engine.session.depthRecord, DepthValueOffset) <= LastSilentDepth) return;
  SendNodes(nodes);
  uint8_t* record = Engine.session.moveRecord;
  WriteU32(record, MoveWordOffset, ToHostMove(move));
  WriteI16(record, MoveNumberOffset, static_cast<int16_t>(number));
  WriteU16(record, MovePadOffset, 0);
  Send(MsgCurrentMove, record);
}

void ReportPv(const Move* pv, int score, int nodes) {
  if (Silent()) return;
  SendNodes(nodes);
  uint8_t* record = Engine.session.pvRecord;
  int length = MaxReportedPv;
  for (int i = 0; i < MaxReportedPv; ++i) {
    if (pv[i] == 0) {
      length = i;
      break;
    }
    WriteU32(record, PvMovesOffset + 4 * i, ToHostMove(pv[i]));
  }
  WriteI16(record, PvLengthOffset, static_cast<int16_t>(length));
  const HostScore hostScore = ToHostScore(score);
  WriteI16(record, PvScoreValueOffset, hostScore.value);
  WriteI16(record, PvScoreKindOffset, hostScore.kind);
  const uint32_t elapsed = (MillisecondTicks() + 500u - Engine.searchStartTicks) / 1000u;
  WriteU32(record, PvElapsedOffset, elapsed);
  WriteU32(record, PvTagOffset, PvRecordTag);
  Send(MsgPv, record);
}

SearchReports HostReports() {
  return {nullptr, [](void*, int depth) { ReportDepth(depth); },
          [](void*, Move move, int number, int nodes) { ReportCurrentMove(move, number, nodes); },
          [](void*, const Move* pv, int score, int nodes) { ReportPv(pv, score, nodes); }};
}
