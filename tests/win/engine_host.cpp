/*
 * Loads the engine module afresh for each test and reads back what it reported. Tests call
 * Initialise, pass a Request to api.think, then take the newest score or node count from
 * RecordedCalls, which loading and unloading both reset.
 */
#include "win/engine_host.h"

#include <fstream>

#include "host/byte_order.h"
#include "host/records.h"
#include "host/reports.h"
#include "tools_platform/shared_module.h"

void WriteTextFile(const std::string& path, const std::string& text) {
  // Binary mode keeps "\r\n" from becoming "\r\r\n"; the temporary stream closes the file at the
  // end of the statement.
  std::ofstream(path, std::ios::binary) << text;
}

void EngineHost::SetUp() {
  ResetFunc3Recorder();
  SetEnvironmentVariableA("KORVANE_INI_DIR", noConfiguration.path().c_str());
  const std::string error = LoadEngine(api, ExecutableDirectory() + "\\" + EngineModuleName);
  ASSERT_EQ(error, "");
  module = static_cast<HMODULE>(api.handle);
}

void EngineHost::TearDown() {
  // Still null when the load assertion ended SetUp early.
  if (module == nullptr) return;
  // Harmless after a test's own shutdown: the repeat returns 0.
  api.shutdown();
  UnloadEngine(api);
  ResetFunc3Recorder();
  SetEnvironmentVariableA("KORVANE_INI_DIR", nullptr);
}

int EngineHost::Initialise(int32_t allowanceKb) {
  return api.initialize(records.pv.data(), records.move.data(), records.depth.data(),
                        records.node.data(), records.settings.data(), allowanceKb);
}

std::vector<uint8_t> EngineHost::Request(const std::string& fen, const TestClock& clock) {
  return TestGameRecord(fen, {}, clock);
}

std::pair<int, int> EngineHost::LastScore() const {
  for (auto call = RecordedCalls.rbegin(); call != RecordedCalls.rend(); ++call)
    if (call->code == MsgPv)
      return {ReadI16(call->bytes.data(), PvScoreValueOffset),
              ReadI16(call->bytes.data(), PvScoreKindOffset)};
  return {0, 0};
}

int EngineHost::LastNodes() const {
  // Searching backwards gives the latest count, so tests summing several searches clear
  // RecordedCalls before each.
  for (auto call = RecordedCalls.rbegin(); call != RecordedCalls.rend(); ++call)
    if (call->code == MsgNodes) return ReadI32(call->bytes.data(), NodeCountOffset);
  return 0;
}
