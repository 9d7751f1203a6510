// Five-man tables end to end, on the smallest that reach every path: KNNNK
// (without pawns) and KPPPK, whose promotions lead to stand-in tables in
// which the promoting side has just mated (compressed, so the generator reads
// them through the engine's decoder): KPPPK then holds a race to promote with
// every pawn rule in play, at a small part of the cost of its real smaller
// tables. The four-man tables they need come along, KPKP and its en-passant
// positions among them. `tb verify` passes them, fails on a damaged byte and
// names it; an interrupted run resumed writes the same files; Stockfish finds
// KNNNK's short mates.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "board/fen.h"
#include "egtb/catalogue.h"
#include "support/run_command.h"
#include "support/tb_files.h"
#include "tbgen/compressor.h"
#include "tbgen_support.h"
#include "tbverify/verify.h"

namespace {

constexpr uint64_t FixtureMemory = uint64_t(3) << 30;

// Each test runs in a process of its own: the tables are made once per build
// of the tests, by the first process to take the lock, and the others find
// them whole. Tables of earlier builds go.
std::string FixtureDirectory() {
  struct stat st {};
  stat("/proc/self/exe", &st);
  const std::filesystem::path base = std::string(KORVANE_BUILD_DIR) + "/tbgen-tables";
  const std::string name = "fiveman-" + std::to_string(st.st_mtime);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(base, ignored)) {
    std::string other = entry.path().filename().string();
    if (other.rfind("fiveman-", 0) == 0 && other != name)
      std::filesystem::remove_all(entry.path(), ignored);
  }
  std::filesystem::create_directories(base / name);
  return (base / name).string();
}

class TbGenFiveMan : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    const std::string base = std::string(KORVANE_BUILD_DIR) + "/tbgen-tables";
    std::filesystem::create_directories(base);
    int lock = open((base + "/fiveman.lock").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(lock, 0);
    flock(lock, LOCK_EX);
    dir = FixtureDirectory();
    for (const char* name : {"kqppk", "krppk", "kbppk", "knppk"}) {
      TbGenTable table;
      ASSERT_TRUE(TbGenParseTable(name, table));
      for (int s = 0; s < 2; s++) {
        const uint64_t size = TbCatalogue[table.number].expectedSize[s];
        const std::string path = TbGenHalfPath(dir, name, s) + ".emd";
        if (TbGenCompressedComplete(path, size)) continue;
        // The promoting side has just moved: the other side to move is mated.
        std::vector<uint8_t> bytes(size, s == 1 ? 0x82 : 0);
        std::string error;
        ASSERT_TRUE(CompressTableHalf(bytes.data(), bytes.size(), path, error)) << error;
      }
    }
    TbGenRunOptions options;
    options.names = {"knnnk", "kpppk", "kpkp"};
    options.out = dir;
    options.threads = 4;
    options.memoryBytes = FixtureMemory;
    options.compress = true;
    EXPECT_EQ(TbGenRun(options), "");
    flock(lock, LOCK_UN);
    close(lock);
  }
  static std::string dir;
};

std::string TbGenFiveMan::dir;

TbVerifyResult Verify(const std::string& path, const std::string& name, uint64_t sample) {
  TbVerifyOptions options;
  options.names = {name};
  options.path = path;
  options.sample = sample;
  options.threads = 4;
  return TbVerify(options).at(0);
}

TEST_F(TbGenFiveMan, TablesPassVerification) {
  constexpr uint64_t Sample = 50000;
  for (const char* name : {"knnnk", "kpppk"}) {
    TbVerifyResult r = Verify(dir, name, Sample);
    EXPECT_TRUE(r.passed) << name << ": " << r.failure;
    EXPECT_GE(r.positions, 2 * Sample) << name;
  }
  for (const char* name : {"kpkp", "knnk"}) {
    TbVerifyResult r = Verify(dir, name, 0);
    EXPECT_TRUE(r.passed) << name << ": " << r.failure;
  }
}

// A byte changed in a copy of KPKP's first half, read before the original:
// at a plain position, at one with en-passant rights, and at an index no
// legal position reaches.
TEST_F(TbGenFiveMan, VerifyNamesADamagedByte) {
  const std::string damaged = TbGenTestDirectory("damaged");
  TbConfigureFrom(dir.c_str(), "");
  std::vector<uint8_t> half = TbReadBytes(TbGenHalfPath(dir, "kpkp", 0));
  uint32_t unreached = 0;
  while (half[unreached] != 127) unreached++;
  auto indexOf = [](const std::string& fen) {
    Position pos{};
    EXPECT_EQ(ParseFen(fen, pos), "") << fen;
    int t = 0, s = -1;
    uint32_t index = 0;
    EXPECT_TRUE(TbLocate(pos, t, s, index)) << fen;
    EXPECT_EQ(t * 2 + s, 6 * 2 + 0) << fen; // kpkp, Black (its first side) to move
    return index;
  };
  struct Case {
    const char* fen; // null for the unreached index
  } cases[] = {{"3k4/8/8/3p4/8/8/4P3/4K3 b - - 0 1"}, {"3k4/8/8/8/3pP3/8/8/4K3 b - e3 0 1"}, {}};
  for (const Case& c : cases) {
    const uint32_t index = c.fen ? indexOf(c.fen) : unreached;
    std::vector<uint8_t> bytes = half;
    bytes[index] = bytes[index] == 0 || bytes[index] == 127 ? 5 : 0;
    TbWriteBytes(TbGenHalfPath(damaged, "kpkp", 0), bytes);
    std::filesystem::copy_file(TbGenHalfPath(dir, "kpkp", 1), TbGenHalfPath(damaged, "kpkp", 1),
                               std::filesystem::copy_options::overwrite_existing);
    CommandResult r = RunCommand(Korvane + " tb verify kpkp --threads 2 --path " +
                                 ShellQuote(damaged + ";" + dir));
    EXPECT_EQ(r.status, 1) << r.output;
    const std::string prefix = "kpkp: FAILED: kpkp.nbw: ";
    size_t at = r.output.find(prefix);
    ASSERT_NE(at, std::string::npos) << r.output;
    std::string rest = r.output.substr(at + prefix.size());
    if (c.fen) {
      EXPECT_EQ(indexOf(rest.substr(0, rest.find(" holds "))), index) << r.output;
    } else {
      EXPECT_EQ(rest.rfind("index " + std::to_string(index) + " holds 5,", 0), 0u) << r.output;
    }
  }
  TbShutdown();
}

// A run killed after its tenth table, then run again: no file under its final
// name is ever partial, and the files at the end are those of one whole run.
TEST_F(TbGenFiveMan, InterruptedRunResumesToTheSameFiles) {
  const std::string resumed = TbGenTestDirectory("resumed");
  const std::string command =
      Korvane + " tb generate kpkp --compress --drop-uncompressed --threads 2 --out " +
      ShellQuote(resumed);
  EngineChild run;
  ASSERT_TRUE(StartEngineChild(run, command));
  std::string line;
  for (int made = 0; made < 10;) {
    ASSERT_EQ(ReadLine(run, line, 120000), ReadStatus::Line);
    made += line.find(" positions, ") != std::string::npos;
  }
  StopEngineChild(run, "", 0);
  for (const auto& entry : std::filesystem::directory_iterator(resumed)) {
    std::string file = entry.path().filename().string();
    if (entry.path().extension() == ".part") continue;
    std::string name = file.substr(0, file.find('.'));
    TbGenTable table;
    ASSERT_TRUE(TbGenParseTable(name, table)) << file;
    int s = file.find(".nbb") != std::string::npos;
    uint64_t size = TbCatalogue[table.number].expectedSize[s];
    bool whole = entry.path().extension() == ".emd"
                     ? TbGenCompressedComplete(entry.path().string(), size)
                     : TbGenPlainComplete(entry.path().string(), size);
    EXPECT_TRUE(whole) << file;
  }
  CommandResult again = RunCommand(command);
  ASSERT_EQ(again.status, 0) << again.output;
  int compared = 0;
  for (const std::string& name : TbGenRunOrder({"kpkp"})) {
    for (int s = 0; s < 2; s++) {
      std::string ours = TbGenHalfPath(resumed, name, s);
      EXPECT_FALSE(std::filesystem::exists(ours)) << ours << " was not dropped";
      EXPECT_TRUE(TbReadBytes(ours + ".emd") == TbReadBytes(TbGenHalfPath(dir, name, s) + ".emd"))
          << name << " " << s;
      compared++;
    }
  }
  EXPECT_GT(compared, 20);
}

// Positions of KNNNK whose side to move mates in one to four moves: Stockfish,
// told to look for a mate in that many, finds one (so none is quicker), and
// the lone king's positions mated within two moves it scores as such.
TEST_F(TbGenFiveMan, StockfishFindsTheShortMates) {
  TbGenWorkerPool pool(2);
  TbGenTable t;
  std::string error;
  ASSERT_TRUE(TbGenReadTable(dir, "knnnk", t, pool, error)) << error;
  EngineChild sf;
  ASSERT_TRUE(TbGenTestStartStockfish(sf));
  std::mt19937 rng(15);
  int compared = 0;
  for (int mate : {1, 2, 3, 4, -1, -2}) {
    int s = mate > 0 ? 0 : 1, wanted = mate > 0 ? 127 - mate : -126 - mate;
    for (int found = 0, attempts = 0; found < 2 && attempts < 500000; attempts++) {
      int squares[TbGenMaxMen];
      ASSERT_TRUE(TbGenTestRandomPosition(t, rng, s, squares));
      TbGenPosition gen{{squares[0], squares[1], squares[2], squares[3], squares[4]}, s, -1};
      if (TbGenStoredValue(t, gen) != wanted) continue;
      found++;
      std::string fen = PositionToFen(TbGenTestPosition(t, squares, s, -1, rng() % 2));
      std::string go = mate > 0 ? "go mate " + std::to_string(mate) : "go depth 20";
      EXPECT_EQ(TbGenTestStockfishMate(sf, fen, go), mate) << fen;
      compared++;
    }
  }
  EXPECT_EQ(compared, 12);
  StopEngineChild(sf);
}

} // namespace
