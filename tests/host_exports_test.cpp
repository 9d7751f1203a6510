// The engine's entry points: the module's export table, loading by a host with
// and without Func3, and the lifecycle of Eng1/Eng2 and the flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/engine_loader.h"
#include "common/game_record.h"
#include "host/byte_order.h"
#include "host/exports.h"
#include "host/import_position.h"
#include "host/records.h"
#include "host/session.h"
#include "support/func3_recorder.h"
#include "support/run_command.h"

namespace {

// Drives the engine's entry points by two routes: through the pointers LoadEngine fills from the
// built module, and by direct calls to the copy linked into this test, where Engine.session and
// Engine.game can be inspected. Requests are built as host records, handed to the engine as raw
// bytes, and judged by return values, the bytes written back and the recorded Func3 calls. The
// linked copy is one global engine, so a lifecycle test that initialises it finishes with Eng2;
// the next one counts on finding it shut down.
const std::string ModulePath = std::string(KORVANE_BUILD_DIR) + "/" + EngineModuleName;

// A request that any search finishes at once: fixed depth 1.
std::vector<uint8_t> QuickRequest(const std::string& fen) {
  std::vector<uint8_t> record;
  HostClock clock;
  clock.mode = 2;
  clock.fixedDepth = 1;
  // BuildGameRecordFromFen returns its error text, empty on success. A failure is reported here,
  // but the record is still returned.
  EXPECT_EQ(BuildGameRecordFromFen(fen, {}, clock, record), "");
  return record;
}

// Returns Eng1's result: 0 when it initialised, 1 when the engine was already running. The session
// keeps these raw pointers, so the records must stay alive until Eng2.
int Initialise(HostRecords& records, int32_t allowanceKb) {
  return Eng1(records.pv.data(), records.move.data(), records.depth.data(), records.node.data(),
              records.settings.data(), allowanceKb);
}

TEST(HostExports, ModuleExportsExactlyTheTwelveEntryPoints) {
  // With --defined-only the listing leaves out symbols the module merely needs, such as Func3.
  CommandResult nm = RunCommand("nm -D --defined-only " + ShellQuote(ModulePath));
  ASSERT_EQ(nm.status, 0) << nm.output;
  std::set<std::string> names;
  std::istringstream lines(nm.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    // The symbol name is the last field of an nm line, after the address and type letter.
    // Comparing whole sets catches a missing export as well as a surplus one.
    if (!words.empty()) names.insert(words.back());
  }
  std::set<std::string> expected;
  for (int i = 1; i <= 12; ++i) expected.insert("Eng" + std::to_string(i));
  EXPECT_EQ(names, expected);
}

TEST(HostExports, HostWithoutFunc3FailsToLoadWithClearError) {
  // The helper opens the module with RTLD_NOW, so an unresolved Func3 fails inside dlopen and not
  // at its first call. Status 1 tells that apart from the usage error's 2.
  CommandResult load = RunCommand(std::string(KORVANE_BUILD_DIR) + "/load_without_func3 " +
                                  ShellQuote(ModulePath) + " 2>&1");
  EXPECT_EQ(load.status, 1) << load.output;
  EXPECT_NE(load.output.find("Func3"), std::string::npos) << load.output;
}

TEST(HostExports, LoaderNamesPathAndReasonOfFailure) {
  EngineApi api;
  std::string error = LoadEngine(api, "/nonexistent/korvane 3-14.eng");
  EXPECT_NE(error.find("/nonexistent/korvane 3-14.eng"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  EXPECT_EQ(api.handle, nullptr);
}

// The module as a host sees it: loaded by name, driven only through dlsym'd
// entry points (its state is its own, apart from this test's linked copy).
TEST(HostExports, LoadedModuleRunsALifecycle) {
  EngineApi api;
  ASSERT_EQ(LoadEngine(api, ModulePath), "");
  EXPECT_STREQ(api.name(), "Korvane 3.14");
  EXPECT_GT(std::string(api.author()).size(), 0u);
  EXPECT_EQ(api.rating(), 2200);
  EXPECT_EQ(api.tag(), 8240);
  EXPECT_EQ(api.initialized(), 0);
  HostRecords records;
  ResetFunc3Recorder();
  EXPECT_EQ(api.initialize(records.pv.data(), records.move.data(), records.depth.data(),
                           records.node.data(), records.settings.data(), 2048),
            0);
  EXPECT_EQ(api.initialized(), 1);
  // 2048 KB is exactly two megabytes, so the allowance comes back unrounded.
  EXPECT_EQ(ReadI32(records.settings.data(), SettingsAllowanceOffset), 2048);
  std::vector<uint8_t> request = QuickRequest("startpos");
  api.think(request.data());
  EXPECT_EQ(api.searching(), 0);
  EXPECT_EQ(api.shutdown(), 1);
  EXPECT_EQ(api.initialized(), 0);
  UnloadEngine(api);
}

TEST(HostLifecycle, InitialiseOnceShutDownAndInitialiseAgain) {
  HostRecords first, second;
  EXPECT_EQ(Eng5(), 0);
  EXPECT_EQ(Eng2(), 0); // not initialised: nothing to shut down
  EXPECT_EQ(Initialise(first, 1024), 0);
  EXPECT_EQ(Eng5(), 1);

  // A second Eng1 changes nothing: not the records held, not the new ones.
  std::fill(second.settings.begin(), second.settings.end(), 0xAB);
  EXPECT_EQ(Initialise(second, 4096), 1);
  EXPECT_EQ(Engine.session.pvRecord, first.pv.data());
  EXPECT_EQ(Engine.session.settingsRecord, first.settings.data());
  EXPECT_EQ(second.settings, std::vector<uint8_t>(SettingsRecordSize, 0xAB));
  EXPECT_EQ(ReadI32(first.settings.data(), SettingsAllowanceOffset), 1024);

  EXPECT_EQ(Eng2(), 1);
  EXPECT_EQ(Eng5(), 0);
  EXPECT_EQ(Engine.session.pvRecord, nullptr);
  EXPECT_EQ(Eng2(), 0);

  EXPECT_EQ(Initialise(second, 2048), 0);
  EXPECT_EQ(Eng5(), 1);
  EXPECT_EQ(Engine.session.pvRecord, second.pv.data());
  EXPECT_EQ(Eng2(), 1);
}

TEST(HostLifecycle, SettingsRecordReceivesWholeMegabytesOnly) {
  struct Case {
    int32_t allowanceKb;
    int32_t written;
  };
  // The allowance is rounded down to a multiple of 1024: 100000 / 1024 is 97 and a remainder, and
  // 97 * 1024 = 99328.
  constexpr Case Cases[] = {{100000, 99328}, {1024, 1024}, {2047, 1024}, {3072, 3072}};
  for (const Case& c : Cases) {
    HostRecords records;
    std::fill(records.settings.begin(), records.settings.end(), 0x5A);
    ASSERT_EQ(Initialise(records, c.allowanceKb), 0);
    EXPECT_EQ(ReadI32(records.settings.data(), SettingsAllowanceOffset), c.written)
        << c.allowanceKb;
    for (size_t i = 0; i < SettingsAllowanceOffset; ++i)
      EXPECT_EQ(records.settings[i], 0x5A) << "byte " << i << " of the settings record";
    // Without this shutdown the next round's Eng1 would return 1 and write nothing.
    EXPECT_EQ(Eng2(), 1);
  }
}

// A stop requested between searches belongs to no search: Eng9 clears it.
TEST(HostLifecycle, StopBeforeEng9DoesNotCutTheSearchShort) {
  HostRecords records;
  ResetFunc3Recorder();
  ASSERT_EQ(Initialise(records, 1024), 0);
  std::vector<uint8_t> request = QuickRequest("startpos");
  // Depth 3 replaces the request's depth 1, so a search cut short would report a smaller maximum.
  WriteI16(request.data(), ClockFixedDepthOffset, 3);
  Eng3();
  EXPECT_NE(Eng9(request.data()), 0);
  int deepest = 0;
  for (const Func3Call& call : RecordedCalls)
    if (call.code == MsgDepth)
      deepest = std::max<int>(deepest, ReadI16(call.bytes.data(), DepthValueOffset));
  EXPECT_EQ(deepest, 3);
  EXPECT_EQ(Eng2(), 1);
}

TEST(HostLifecycle, UninitialisedEngineRefusesToThink) {
  ASSERT_EQ(Eng5(), 0);
  // The request below holds a middlegame unlike the position already in the engine, so an import
  // made before the refusal would change this key.
  HashKey before = Engine.game.rootPosition.key;
  std::vector<uint8_t> request =
      QuickRequest("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  EXPECT_EQ(Eng9(request.data()), 0);
  EXPECT_EQ(Engine.game.rootPosition.key, before);
  EXPECT_EQ(Eng4(), 0);
}

} // namespace
