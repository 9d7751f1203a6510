/*
 * Turns each callback into a Func3Call, copying as many record bytes as its message code calls
 * for, appends it to a global list and then runs the hook if one is set. List and hook outlive a
 * test, so ResetFunc3Recorder has to run before the next one.
 */
#include "support/func3_recorder.h"

#include <cstring>

#include "host/records.h"

std::vector<Func3Call> RecordedCalls;
std::function<void(const Func3Call&)> Func3Hook;

static size_t RecordSizeFor(int code) {
  switch (code) {
  case MsgPv:
  case MsgSearchStart:
    return PvRecordSize;
  case MsgCurrentMove:
    return MoveRecordSize;
  case MsgNodes:
    return NodeRecordSize;
  case MsgDepth:
    return DepthRecordSize;
  default:
    // Zero makes Func3 keep the call with empty bytes, even when it was given a record.
    return 0;
  }
}

HostRecords::HostRecords()
    : pv(PvRecordSize), move(MoveRecordSize), depth(DepthRecordSize), node(NodeRecordSize),
      settings(SettingsRecordSize) {}

void ResetFunc3Recorder() {
  RecordedCalls.clear();
  Func3Hook = nullptr;
}

extern "C" void Func3(int code, int word16, int word8, void* record) {
  Func3Call call{code, word16, word8, record, {}};
  size_t size = RecordSizeFor(code);
  if (record && size) {
    call.bytes.resize(size);
    std::memcpy(call.bytes.data(), record, size);
  }
  RecordedCalls.push_back(call);
  if (Func3Hook) Func3Hook(RecordedCalls.back());
}
