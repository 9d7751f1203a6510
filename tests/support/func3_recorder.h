// A host callback for tests: records every Func3 call with a copy of the
// record's bytes, and can run a hook inside the call (to call Eng3 or Eng4
// from within a report, as a host may).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

struct Func3Call {
  int code;
  int word16;
  int word8;
  const void* record;
  std::vector<uint8_t> bytes; // the record as it was during the call
};

// The recorder's own report records, handed to Eng1 by HostRecords below.
struct HostRecords {
  std::vector<uint8_t> pv, move, depth, node, settings;
  HostRecords();
};

extern std::vector<Func3Call> RecordedCalls;
extern std::function<void(const Func3Call&)> Func3Hook;

// Clears the recorded calls and the hook.
void ResetFunc3Recorder();
