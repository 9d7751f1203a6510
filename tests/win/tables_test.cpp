// Tablebases on Windows: the tables named in "Velmoral.ini" (beside
// KORVANE_INI_DIR or in the Windows directory) are found and probed in both
// forms, and a file too large for its table is refused whatever its size
// modulo 2^32.
#include "win/engine_host.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/reports.h"
#include "tbgen/compressor.h"
#include "tbgen/run_plan.h"

namespace {

constexpr uint64_t KpkWhiteHalfSize = 81664;
constexpr uint64_t FourGigabytes = uint64_t(1) << 32;

// krk in the directory: the White-to-move half compressed, the other plain,
// so that both ways of reading a block are taken.
void WriteKrk(const TbTempDirectory& dir) {
  TbGenRunOptions options;
  options.names = {"krk"};
  options.out = dir.path();
  options.threads = 2;
  options.memoryBytes = TbGenDefaultMemory();
  ASSERT_EQ(TbGenRun(options), "");
  std::string error;
  ASSERT_TRUE(CompressTableFile(dir / "krk.nbw", dir / "krk.nbw.emd", error)) << error;
  std::filesystem::remove(dir / "krk.nbw");
}

std::string Velmoral(const std::string& path) {
  return "[Tablebase]\r\nPath=" + path + "\r\nCacheSizeKB=2048\r\n";
}

class Tablebases : public EngineHost {
protected:
  // Both sides of a won krk position get a mate score, read from either half.
  void ExpectMatesInKrk() {
    struct Case {
      const char* fen;
      bool mating;
    };
    ASSERT_EQ(Initialise(), 0);
    for (const Case& c : {Case{"8/8/8/4k3/8/8/8/KR6 w - - 0 1", true},
                          Case{"8/8/8/4k3/8/8/8/KR6 b - - 0 1", false}}) {
      RecordedCalls.clear();
      const std::vector<uint8_t> request = Request(c.fen, FixedDepth(3));
      EXPECT_NE(api.think(request.data()), 0) << c.fen;
      const auto [value, kind] = LastScore();
      EXPECT_EQ(kind, HostScoreMate) << c.fen;
      EXPECT_EQ(value >= 0, c.mating) << c.fen << ": " << value;
    }
    // Files still open cannot be removed on Windows.
    EXPECT_EQ(api.shutdown(), 1);
  }
};

TEST_F(Tablebases, TablesOfTheIniInKorvaneIniDirGiveMateScores) {
  TbTempDirectory tables, ini;
  WriteKrk(tables);
  WriteTextFile(ini / "Velmoral.ini", Velmoral(tables.path()));
  SetEnvironmentVariableA("KORVANE_INI_DIR", ini.path().c_str());
  ExpectMatesInKrk();
}

TEST_F(Tablebases, TablesOfTheIniInTheWindowsDirectoryGiveMateScores) {
  char windows[MAX_PATH];
  const UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  ASSERT_GT(length, 0u);
  const std::string file = std::string(windows, length) + "\\Velmoral.ini";
  if (std::filesystem::exists(file)) GTEST_SKIP() << file << " exists: left as it is";
  SetEnvironmentVariableA("KORVANE_INI_DIR", nullptr);
  TbTempDirectory tables;
  WriteKrk(tables);
  WriteTextFile(file, Velmoral(tables.path()));
  const struct Removal {
    std::string file;
    ~Removal() {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  } removal{file};
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " cannot be written";
  ExpectMatesInKrk();
}

// 4 GB and the size of kpk's first half: a 32-bit length would match.
TEST_F(Tablebases, OversizedTableFileIsReportedCorrupted) {
  TbTempDirectory tables, ini;
  // The engine joins the directory and the name with a backslash.
  const std::string half = tables.path() + "\\kpk.nbw";
  TbWriteHalf(half, FourGigabytes + KpkWhiteHalfSize);
  WriteTextFile(ini / "Velmoral.ini", Velmoral(tables.path()));
  SetEnvironmentVariableA("KORVANE_INI_DIR", ini.path().c_str());

  // The module prints through the same C runtime: catch its standard output.
  const std::string captured = ini / "stdout.txt";
  std::fflush(stdout);
  const int saved = _dup(1);
  const int file = _open(captured.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  _dup2(file, 1);
  const int initialised = Initialise();
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(file);
  _close(saved);
  EXPECT_EQ(initialised, 0);
  EXPECT_EQ(api.shutdown(), 1);
  std::ostringstream output;
  output << std::ifstream(captured).rdbuf();
  EXPECT_EQ(output.str(), "*** " + half + " corrupted\n");
}

} // namespace
