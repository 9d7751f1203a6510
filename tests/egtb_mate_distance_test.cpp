// Mates read from the tables must score as the search scores the same mates,
// for the winner and for the loser, in every place a score is shown: the
// host's variation record (Func3), `korvane think` and `korvane uci`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "egtb/tb_adapter.h"
#include "host/exports.h"
#include "host/records.h"
#include "host/reports.h"
#include "search/scores.h"
#include "support/game_record_builder.h"
#include "support/run_command.h"
#include "support/tb_files.h"
#include "support/test_engine.h"
#include "tbgen/run_plan.h"

namespace {

// The last "score mate N" of a report text, "" when there is none.
std::string LastMate(const std::string& output) {
  std::string mate;
  for (const std::string& line : Lines(output)) {
    const size_t at = line.find("score mate ");
    if (at == std::string::npos) continue;
    const size_t end = line.find(' ', at + 11);
    mate = line.substr(at + 6, end == std::string::npos ? std::string::npos : end - at - 6);
  }
  return mate;
}

class MateDistance : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    tables = new TbTempDirectory;
    settings = new TbTempDirectory;
    TbGenRunOptions options;
    options.names = {"krk"};
    options.out = tables->path();
    options.memoryBytes = TbGenDefaultMemory();
    ASSERT_EQ(TbGenRun(options), "");
    std::ofstream(*settings / "Velmoral.ini") << "[Tablebase]\nPath=" << tables->path() << "\n";
  }
  static void TearDownTestSuite() {
    delete tables;
    delete settings;
  }
  static std::string WithTables(const std::string& command) {
    return "KORVANE_INI_DIR=" + ShellQuote(settings->path()) + " " + Korvane + " " + command;
  }
  static TbTempDirectory* tables;
  static TbTempDirectory* settings; // a Velmoral.ini naming the tables
};
TbTempDirectory* MateDistance::tables = nullptr;
TbTempDirectory* MateDistance::settings = nullptr;

// Mates of one and two moves, which the search finds on its own too: the
// tables' scores must not differ from its scores by a single ply.
TEST_F(MateDistance, TableMatesScoreAsSearchedMates) {
  struct Case {
    const char* fen;
    int moves; // > 0: the side to move mates in that many; < 0: it is mated
  };
  const Case cases[] = {
      {"7k/5K2/8/8/8/8/8/R7 w - - 0 1", 1},
      {"7k/5K2/8/8/8/8/8/R7 b - - 0 1", -1},
      {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2},
      {"6k1/8/5K2/8/8/8/8/R7 b - - 0 1", -2},
  };
  ASSERT_EQ(setenv("KORVANE_INI_DIR", settings->path().c_str(), 1), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fen);
    const std::string mate = "mate " + std::to_string(c.moves);
    const std::string fen = ShellQuote(c.fen);
    EXPECT_EQ(LastMate(RunCommand(WithTables("think " + fen + " --depth 5")).output), mate);
    // The input stays open a while: its end would stop the search.
    const std::string uci =
        "{ printf 'uci\\nposition fen %s\\ngo depth 5\\n' " + fen + "; sleep 2; } | ";
    EXPECT_EQ(LastMate(RunCommand(uci + WithTables("uci")).output), mate);

    const int score = c.moves > 0 ? MateScore - (2 * c.moves - 1) : -(MateScore + 2 * c.moves);
    const HostScore expected = ToHostScore(score);
    TestEngine engine;
    ASSERT_EQ(TbMaxMen, 3) << "the engine reads the tables";
    Eng9(TestGameRecord(c.fen, {}, FixedDepth(5)).data());
    int value = 0, kind = 0;
    for (const Func3Call& call : RecordedCalls)
      if (call.code == MsgPv) {
        value = ReadI16(call.bytes.data(), PvScoreValueOffset);
        kind = ReadI16(call.bytes.data(), PvScoreKindOffset);
      }
    EXPECT_EQ(kind, expected.kind);
    EXPECT_EQ(value, expected.value);
  }
  unsetenv("KORVANE_INI_DIR");
}

} // namespace
