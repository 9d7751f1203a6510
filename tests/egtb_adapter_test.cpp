// The engine adapter: settings, the position's way to its table half, and
// the mapping of stored values to engine scores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "board/fen.h"
#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "egtb/tables.h"
#include "egtb/tb_adapter.h"
#include "platform/profile.h"
#include "support/tb_files.h"

namespace {

constexpr int Kpk = 1, Krk = 4, Kppkp = 36;

Position FromFen(const std::string& fen) {
  Position pos;
  std::string error = ParseFen(fen, pos);
  EXPECT_EQ(error, "") << fen;
  return pos;
}

// The index of a position in the half the adapter reads, from the records it builds.
uint32_t IndexOf(const Position& pos, int t, bool firstIsWhite) {
  TbSideRecord white, black;
  int signature[10];
  EXPECT_TRUE(TbFillSideRecords(pos, white, black, signature));
  int s = (pos.sideToMove == WHITE) == firstIsWhite ? 0 : 1;
  int ep = pos.epSquare == 0 ? TbNoEpSquare : pos.epSquare;
  return firstIsWhite ? TbCatalogue[t].indexFunctions[s](white, black, ep, 0)
                      : TbCatalogue[t].indexFunctions[s](black, white, ep, 1);
}

class Adapter : public ::testing::Test {
protected:
  void TearDown() override { TbShutdown(); }
  void Configure(const std::string& path) {
    ::testing::internal::CaptureStdout();
    TbConfigureFrom(path.c_str(), "");
    std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "");
  }
  TbTempDirectory dir;
};

// White Ke1, pawn e2 against Kh1, and the same with colours exchanged.
const char* WhitePawn = "8/8/8/8/8/8/4P3/4K2k w - - 0 1";
const char* BlackPawn = "4k2K/4p3/8/8/8/8/8/8 b - - 0 1";

TEST_F(Adapter, StoredValuesBecomeScores) {
  Position pos = FromFen(WhitePawn);
  ASSERT_TRUE(TbBuildIndexTables());
  uint32_t index = IndexOf(pos, Kpk, true);
  struct Case {
    int8_t stored;
    int ply;
    int score;
  };
  // A stored win in n moves scores as a mate 2n - 1 plies below the node, a
  // stored loss with n as mated 2n - 2 plies below it: as the search scores
  // the same mates.
  constexpr int Mate = 10000000;
  const Case cases[] = {
      {0, 3, 0},                  // a draw is 0, never "no result"
      {126, 3, Mate - 3 - 1},     // g = 32766: a mate in one, mated at ply 4
      {125, 0, Mate - 3},         // g = 32765: a mate in two
      {-126, 3, -(Mate - 3)},     // g = -32766: mated at this ply
      {-125, 3, -(Mate - 3 - 2)}, // g = -32765: mated after one move
      {-126, 0, -Mate},
      {1, 0, Mate - 251},           // g = 32641: a mate in 126
      {-1, 5, -(Mate - 5 - 250)},   // g = -32641
      {-127, 2, -(Mate - 2 - 252)}, // -127 is a loss
      {-128, 2, Mate - 2 - 253},    // -128 a win
      {127, 0, -1},                 // no value stored
  };
  for (const Case& c : cases) {
    TbWriteHalf(dir / "kpk.nbw", 81664, {{index, c.stored}});
    Configure(dir.path());
    ASSERT_EQ(TbMaxMen, 3);
    EXPECT_EQ(TbProbePosition(pos, c.ply), c.score) << "stored " << int(c.stored);
    TbShutdown();
  }
}

TEST_F(Adapter, ScoreOfRawValues) {
  ASSERT_TRUE(TbBuildIndexTables());
  const std::pair<int8_t, int> cases[] = {{0, 0},         {1, 32641},   {126, 32766},
                                          {127, 32767},   {-1, -32641}, {-126, -32766},
                                          {-127, -32640}, {-128, 32640}};
  std::vector<std::pair<uint32_t, int8_t>> values;
  for (size_t i = 0; i < std::size(cases); ++i) values.push_back({uint32_t(i), cases[i].first});
  TbWriteHalf(dir / "krk.nbb", 28644, values);
  Configure(dir.path());
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(TbScore(Krk, 1, uint32_t(i)), cases[i].second) << int(cases[i].first);
}

TEST_F(Adapter, ColoursAndSideToMoveChooseTheHalf) {
  Position white = FromFen(WhitePawn), black = FromFen(BlackPawn);
  ASSERT_TRUE(TbBuildIndexTables());
  uint32_t index = IndexOf(white, Kpk, true);
  // Black's pawn: the table's first side is Black, its record goes first with the mirror flag.
  EXPECT_EQ(IndexOf(black, Kpk, false), index);
  TbWriteHalf(dir / "kpk.nbw", 81664, {{index, 100}});
  Configure(dir.path());
  EXPECT_EQ(TbProbePosition(white, 0), TbProbePosition(black, 0));
  EXPECT_GT(TbProbePosition(white, 0), 5000000);
  // The other side to move reads the unregistered half.
  EXPECT_EQ(TbProbePosition(FromFen("8/8/8/8/8/8/4P3/4K2k b - - 0 1"), 0), -1);
  // Bare kings, and material without a registered table.
  EXPECT_EQ(TbProbePosition(FromFen("8/8/8/8/8/8/8/4K2k w - - 0 1"), 0), -1);
  EXPECT_EQ(TbProbePosition(FromFen("8/8/8/8/8/8/3PP3/4K2k w - - 0 1"), 0), -1);
  EXPECT_EQ(TbProbePosition(FromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), 0),
            -1);
}

TEST_F(Adapter, IndexBeyondTheHalfIsNotRead) {
  TbWriteHalf(dir / "krk.nbw", 27030);
  Configure(dir.path());
  // Black in check with White to move numbers 27035, beyond the 27030 entries.
  Position pos = FromFen("5R1k/8/8/8/3K4/8/8/8 b - - 0 1");
  pos.sideToMove = WHITE;
  ASSERT_EQ(IndexOf(pos, Krk, true), 27035u);
  EXPECT_EQ(TbProbePosition(pos, 0), -1);
  EXPECT_EQ(TbScore(Krk, 0, 27030), 32767);
  // The half stays enabled.
  EXPECT_NE(TheTables.halves[Krk][0].path, nullptr);
  EXPECT_EQ(TbProbePosition(FromFen("7k/8/8/8/3K4/8/8/R7 w - - 0 1"), 0), 0);
}

TEST_F(Adapter, FixedValuesOfKppkp) {
  const uint32_t fixed[] = {56802428, 56811076, 56849992, 56858640, 59592489, 67775659, 71071628};
  std::vector<std::pair<uint32_t, int8_t>> values;
  for (uint32_t index : fixed) values.push_back({index, 7});
  TbWriteHalf(dir / "kppkp.nbw", 84219361, values);
  TbWriteHalf(dir / "kppkp.nbb", 89391280, values);
  Configure(dir.path());
  ASSERT_EQ(TbMaxMen, 5);
  for (uint32_t index : fixed) {
    EXPECT_EQ(TbScore(Kppkp, 1, index), -32639) << index;
    EXPECT_EQ(TbScore(Kppkp, 0, index), 7 + 32640) << index;
    EXPECT_EQ(TbScore(Kppkp, 1, index + 1), 0) << index;
  }
}

TEST_F(Adapter, EnPassantSquareReachesTheIndex) {
  // Black Ke8, e4; White Ke1, d4 just advanced: d3 is the en-passant square.
  // Equal sides list Black first ("kpkp" is -6), so Black to move reads the
  // first half with the mirror flag.
  Position plain = FromFen("4k3/8/8/8/3Pp3/8/8/4K3 b - - 0 1");
  Position ep = FromFen("4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1");
  ASSERT_TRUE(TbBuildIndexTables());
  ASSERT_EQ(IndexOf(plain, 6, false), 494044u);
  ASSERT_EQ(IndexOf(ep, 6, false), 3841424u);
  TbWriteHalf(dir / "kpkp.nbw", 3863492, {{494044, 10}, {3841424, 20}});
  Configure(dir.path());
  // Stored 10 and 20: wins in 117 and 107 moves.
  EXPECT_EQ(TbProbePosition(plain, 0), 10000000 - 233);
  EXPECT_EQ(TbProbePosition(ep, 0), 10000000 - 213);
}

TEST(AdapterSettings, CacheSizeText) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"", 1024},     {"512", 1024},    {"0", 1024},  {"abc", 1024},
      {"4096", 4096}, {"2048kb", 2048}, {"-5", 1024}, {"99999999999", 4194303},
      {" 3000", 3000}};
  for (auto [text, kb] : cases) EXPECT_EQ(TbCacheKilobytes(text), kb) << '"' << text << '"';
}

class ProfileFile : public ::testing::Test {
protected:
  void SetUp() override {
    const char* previous = std::getenv("KORVANE_INI_DIR");
    saved = previous ? previous : "";
    hadValue = previous != nullptr;
    setenv("KORVANE_INI_DIR", dir.path().c_str(), 1);
  }
  void TearDown() override {
    if (hadValue)
      setenv("KORVANE_INI_DIR", saved.c_str(), 1);
    else
      unsetenv("KORVANE_INI_DIR");
    TbShutdown();
  }
  std::string Read(const char* section, const char* key, size_t size = 64,
                   const char* file = "Velmoral.ini") {
    char buffer[64];
    size_t n = ReadProfileString(section, key, "fallback", buffer, size, file);
    EXPECT_EQ(n, std::string(buffer).size());
    return buffer;
  }
  TbTempDirectory dir;
  std::string saved;
  bool hadValue = false;
};

TEST_F(ProfileFile, SectionsKeysAndValues) {
  std::string text =
      "\xEF\xBB\xBF[Other]\nPath=wrong\n; comment\r\n[ tablebase ]\r\n  path =  /tb/a;/tb/b  \r\n"
      "Quoted=\"x y\"\nEmpty=\n";
  TbWriteBytes(dir / "Velmoral.ini", std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(Read("Tablebase", "Path"), "/tb/a;/tb/b");
  EXPECT_EQ(Read("Tablebase", "Quoted"), "x y");
  EXPECT_EQ(Read("Tablebase", "Empty"), "");
  EXPECT_EQ(Read("Tablebase", "Missing"), "fallback");
  EXPECT_EQ(Read("Nowhere", "Path"), "fallback");
  EXPECT_EQ(Read("Tablebase", "Path", 6), "/tb/a");
  EXPECT_EQ(Read("Tablebase", "Path", 64, "Absent.ini"), "fallback");
  // A name with a directory is taken as it stands.
  EXPECT_EQ(Read("Other", "Path", 64, (dir / "Velmoral.ini").c_str()), "wrong");
}

TEST_F(ProfileFile, ConfigureReadsTheSettings) {
  TbWriteHalf(dir / "krk.nbw", 27030);
  std::string text = "[Tablebase]\nPath=" + dir.path() + "\nCacheSizeKB=2048\n";
  TbWriteBytes(dir / "Velmoral.ini", std::vector<uint8_t>(text.begin(), text.end()));
  TbConfigure();
  EXPECT_EQ(TbMaxMen, 3);
  TbShutdown();
  EXPECT_EQ(TbMaxMen, 0);
  EXPECT_EQ(TheTables.halves[Krk][0].path, nullptr);
}

TEST_F(ProfileFile, WithoutConfigurationTheCurrentDirectoryServes) {
  TbTempDirectory tables;
  TbWriteHalf(tables / "krk.nbb", 28644);
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(tables.path());
  TbConfigure();
  std::filesystem::current_path(previous);
  EXPECT_EQ(TbMaxMen, 3);
  EXPECT_STREQ(TheTables.halves[Krk][1].path, "krk.nbb");
}

} // namespace

namespace {

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "(popen failed)";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  pclose(pipe);
  return output;
}

TEST(ProbeCommand, ResultFromTheSideToMove) {
  ASSERT_TRUE(TbBuildIndexTables());
  TbTempDirectory dir;
  Position pos;
  ASSERT_EQ(ParseFen(WhitePawn, pos), "");
  uint32_t index = IndexOf(pos, Kpk, true);
  Position moved;
  ASSERT_EQ(ParseFen("8/8/8/8/8/8/4P3/4K1k1 w - - 0 1", moved), "");
  uint32_t lossIndex = IndexOf(moved, Kpk, true);
  const std::vector<std::pair<uint32_t, int8_t>> values = {{index, 120}, {lossIndex, -120}};
  TbWriteHalf(dir / "kpk.nbw", 81664, values);
  // The same half compressed, with our block checksums and with checksums
  // made another way.
  TbTempDirectory packed, foreign;
  TbWriteCompressedHalf(packed / "kpk.nbw.emd", 81664, values);
  TbWriteBytes(foreign / "kpk.nbw.emd",
               TbRewriteBlockChecksums(TbReadBytes(packed / "kpk.nbw.emd"),
                                       [](uint32_t, uint32_t& data, uint32_t&) { data = ~data; }));
  const std::string probe = std::string(KORVANE_BUILD_DIR) + "/korvane tb probe ";
  struct Case {
    const char* fen;
    const TbTempDirectory& tables;
    std::string output;
  };
  const Case cases[] = {
      {WhitePawn, dir,
       "file " + dir / "kpk.nbw" + ": uncompressed, no checksums\nwin: mate in 7 moves\n9999987\n"},
      {"8/8/8/8/8/8/4P3/4K1k1 w - - 0 1", dir,
       "file " + dir / "kpk.nbw" +
           ": uncompressed, no checksums\nloss: mated in 6 moves\n-9999988\n"},
      {"8/8/8/8/8/8/8/4K2k w - - 0 1", dir, "no result\nnone\n"},
      {WhitePawn, packed,
       "file " + packed / "kpk.nbw.emd" +
           ": compressed, block checksums checked\nwin: mate in 7 moves\n9999987\n"},
      {WhitePawn, foreign,
       foreign / "kpk.nbw.emd" +
           ": no block matches its checksums; they are taken to be of another kind and not "
           "checked\nfile " +
           foreign / "kpk.nbw.emd" +
           ": compressed, block checksums of another kind, not checked\nwin: mate in 7 "
           "moves\n9999987\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunCommand(probe + '"' + c.fen + "\" --path " + c.tables.path()), c.output);
  // Where --path finds no table at all, a warning on standard error says so.
  const std::string bare = probe + "\"8/8/8/8/8/8/8/4K2k w - - 0 1\" --path ";
  EXPECT_EQ(RunCommand(bare + dir.path() + " 2>&1 >/dev/null"), "");
  ASSERT_TRUE(std::filesystem::create_directory(dir / "empty"));
  for (const std::string& place : {dir / "empty", std::string("/nonexistent/tables")}) {
    EXPECT_EQ(RunCommand(bare + place + " 2>/dev/null"), "no result\nnone\n");
    // A directory that does not exist is named as such first.
    EXPECT_EQ(RunCommand(bare + place + " 2>&1 >/dev/null"),
              (place == dir / "empty" ? ""
                                      : "korvane tb probe: warning: the table directory \"" +
                                            place + "\" does not exist\n") +
                  "korvane tb probe: warning: no table found in \"" + place + "\"\n");
  }
}

} // namespace
