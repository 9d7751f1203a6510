// The module as a Windows host finds it: the twelve entry points by name and
// by ordinal, the notice's dialog template, and the lifecycle around them.
#include "win/engine_host.h"

#include "host/byte_order.h"
#include "host/records.h"

namespace {

struct Export {
  const char* name;
  WORD ordinal;
};

// Ordinals follow the alphabetical order of the names.
constexpr Export Exports[] = {{"Eng1", 1}, {"Eng10", 2}, {"Eng11", 3}, {"Eng12", 4},
                              {"Eng2", 5}, {"Eng3", 6},  {"Eng4", 7},  {"Eng5", 8},
                              {"Eng6", 9}, {"Eng7", 10}, {"Eng8", 11}, {"Eng9", 12}};

TEST_F(EngineHost, EveryExportIsFoundByNameAndByItsOrdinal) {
  for (const Export& e : Exports) {
    const FARPROC byName = GetProcAddress(module, e.name);
    EXPECT_NE(byName, nullptr) << e.name;
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)), byName) << e.name;
  }
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(13)), nullptr);
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(101), RT_DIALOG), nullptr);
  EXPECT_STREQ(api.name(), "Korvane 3.14");
}

TEST_F(EngineHost, SecondEng1ReturnsOneUntilEng2) {
  EXPECT_EQ(api.initialized(), 0);
  EXPECT_EQ(Initialise(100000), 0);
  EXPECT_EQ(ReadI32(records.settings.data(), SettingsAllowanceOffset), 99328);
  records.settings.assign(records.settings.size(), 0);
  EXPECT_EQ(Initialise(200000), 1);
  EXPECT_EQ(ReadI32(records.settings.data(), SettingsAllowanceOffset), 0);
  EXPECT_EQ(api.initialized(), 1);
  EXPECT_EQ(api.shutdown(), 1);
  EXPECT_EQ(api.shutdown(), 0);
  EXPECT_EQ(Initialise(), 0);
  EXPECT_EQ(api.initialized(), 1);
}

} // namespace
