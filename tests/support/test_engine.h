// An initialised engine for tests that drive Eng9 in-process: the recorder's
// report records, a 16 MB allowance, and Eng2 at the end.
#pragma once

#include <vector>

#include "host/byte_order.h"
#include "host/exports.h"
#include "host/records.h"
#include "support/func3_recorder.h"

// Words a host keeps at offsets 16 and 8 of every record; Func3 gets them back.
constexpr uint32_t TestWord16 = 0x16161616;
constexpr uint32_t TestWord8 = 0x08080808;

struct TestEngine {
  HostRecords records;
  TestEngine() {
    ResetFunc3Recorder();
    for (std::vector<uint8_t>* r : {&records.pv, &records.move, &records.depth, &records.node}) {
      WriteU32(r->data(), RecordWord16, TestWord16);
      WriteU32(r->data(), RecordWord8, TestWord8);
    }
    Eng1(records.pv.data(), records.move.data(), records.depth.data(), records.node.data(),
         records.settings.data(), 16 * 1024);
  }
  ~TestEngine() {
    Eng2();
    ResetFunc3Recorder();
  }
  TestEngine(const TestEngine&) = delete;
  TestEngine& operator=(const TestEngine&) = delete;
};
