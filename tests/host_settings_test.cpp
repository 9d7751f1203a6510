// The host's choice of search in "Velmoral.ini", section "Korvane", key
// "Search": the module, loaded and driven as a host drives it, plays Modern
// for "Modern" and Classic for anything else, and the host sees the same
// messages and records as from the linked engine searching in that style.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "common/engine_loader.h"
#include "common/game_record.h"
#include "host/byte_order.h"
#include "host/linked_engine.h"
#include "host/records.h"
#include "support/func3_recorder.h"
#include "support/tb_files.h"
#include "tools_platform/environment.h"

namespace {

// Every message of one search with its record's bytes, the elapsed seconds
// (which depend on the machine) left out; then the move returned.
struct Trace {
  std::vector<int> codes;
  std::vector<std::vector<uint8_t>> records;
  int move = 0;
  bool operator==(const Trace&) const = default;
};

std::vector<uint8_t> FixedDepthRequest() {
  HostClock clock;
  clock.mode = 2;
  clock.fixedDepth = 7;
  std::vector<uint8_t> record;
  EXPECT_EQ(
      BuildGameRecordFromFen("r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 7",
                             {}, clock, record),
      "");
  return record;
}

// A fresh Eng1 reads the configuration in `iniDir`, searches and shuts down.
Trace Search(const EngineApi& api, const std::string& iniDir) {
  SetEnvironmentValue("KORVANE_INI_DIR", iniDir);
  HostRecords records;
  ResetFunc3Recorder();
  EXPECT_EQ(api.initialize(records.pv.data(), records.move.data(), records.depth.data(),
                           records.node.data(), records.settings.data(), 16 * 1024),
            0);
  const std::vector<uint8_t> request = FixedDepthRequest();
  Trace trace;
  trace.move = api.think(request.data());
  EXPECT_EQ(api.shutdown(), 1);
  for (Func3Call& call : RecordedCalls) {
    if (call.code == MsgPv) WriteU32(call.bytes.data(), PvElapsedOffset, 0);
    trace.codes.push_back(call.code);
    trace.records.push_back(call.bytes);
  }
  ResetFunc3Recorder();
  return trace;
}

void WriteIni(const TbTempDirectory& dir, const std::string& text) {
  std::ofstream(dir / "Velmoral.ini") << text;
}

struct StyleCase {
  const char* ini; // nullptr: no file at all
  SearchStyle expected;
};

constexpr StyleCase StyleCases[] = {
    {nullptr, SearchStyle::Classic},
    {"[Korvane]\nSearch=Modern\n", SearchStyle::Modern},
    {"[korvane]\nsearch = MODERN\n", SearchStyle::Modern},
    {"[Tablebase]\nPath=\n\n[Korvane]\nSearch=\"Modern\"\n", SearchStyle::Modern},
    {"[Korvane]\nSearch=Classic\n", SearchStyle::Classic},
    {"[Korvane]\nSearch=Modernish\n", SearchStyle::Classic},
    {"[Korvane]\nSearch=\n", SearchStyle::Classic},
    {"[Tablebase]\nSearch=Modern\n", SearchStyle::Classic},
};

// Modern keeps some of its state from one search to the next, even over
// Eng2 and Eng1, so the linked engine searches each case in its expected
// style beside the module: both see the same styles in the same order.
TEST(HostSettings, ConfigurationFileChoosesTheModuleSearch) {
  TbTempDirectory dir;
  const char* before = std::getenv("KORVANE_INI_DIR");
  const std::string saved = before ? before : "";
  EngineApi linked, module;
  LinkEngine(linked);
  ASSERT_EQ(LoadEngine(module, std::string(KORVANE_BUILD_DIR) + "/" + EngineModuleName), "");
  std::vector<Trace> first(2);
  for (const StyleCase& c : StyleCases) {
    SCOPED_TRACE(c.ini ? c.ini : "no Velmoral.ini");
    // The tool's options hold whatever the file says.
    const bool modern = c.expected == SearchStyle::Modern;
    WriteIni(dir, modern ? "[Korvane]\nSearch=Classic\n" : "[Korvane]\nSearch=Modern\n");
    SearchOptions options;
    options.style = c.expected;
    SetSearchOptions(options);
    const Trace expected = Search(linked, dir.path());
    ASSERT_NE(expected.move, 0);
    if (first[modern].codes.empty()) first[modern] = expected;

    std::remove((dir / "Velmoral.ini").c_str());
    if (c.ini) WriteIni(dir, c.ini);
    EXPECT_TRUE(Search(module, dir.path()) == expected);
  }
  EXPECT_NE(first[0].records, first[1].records) << "the two styles searched alike";
  UnloadEngine(module);
  SetEnvironmentValue("KORVANE_INI_DIR", saved);
}

} // namespace
