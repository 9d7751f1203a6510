// The engine module as a Windows chess host loads it: from the directory of
// this program through our loader (LoadLibrary, then the twelve entry points
// by name), with the recorder's report records. The "Darvo32.dll" beside it hands every report
// to this program's Func3, the recorder of tests/support.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/engine_loader.h"
#include "support/func3_recorder.h"
#include "support/game_record_builder.h"
#include "support/tb_files.h"

void WriteTextFile(const std::string& path, const std::string& text);

// Each test starts with KORVANE_INI_DIR naming an empty directory, so that
// no "Velmoral.ini" of the Windows directory reaches it.
class EngineHost : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Eng1 with the recorder's records and `allowanceKb`.
  int Initialise(int32_t allowanceKb = 16 * 1024);
  // The record of `fen` with `clock` (board tables built first).
  std::vector<uint8_t> Request(const std::string& fen, const TestClock& clock);
  // The last principal-variation report: {score value, score kind}.
  std::pair<int, int> LastScore() const;
  // The node count of the last MsgNodes report.
  int LastNodes() const;

  HMODULE module = nullptr;
  EngineApi api;
  HostRecords records;
  TbTempDirectory noConfiguration;
};
