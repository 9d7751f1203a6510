// korvane datagen's runs in-process: the records read back, with a decoder
// of the file layout written here from docs/datagen.md, as legal positions
// whose fields agree with the games; a seed gives the same bytes on any
// number of threads; a stopped or damaged file goes on to the same bytes as
// a run that was never stopped; a file of something else is refused. The
// threads' test is named ...Threads so that the ThreadSanitizer run covers it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/attacks.h"
#include "board/fen.h"
#include "datagen/datagen.h"
#include "datagen/openings.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* OpenGame = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";

std::string Placement(const std::string& fen) {
  return fen.substr(0, fen.find(' '));
}

std::string TestDirectory(const std::string& name) {
  const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "datagen-test" / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Short games: a shallow search, a quick draw adjudication.
DatagenOptions ShortRun(const std::string& dir, uint64_t games, int threads = 1) {
  DatagenOptions o;
  o.output = dir + "/data.bin";
  o.games = games;
  o.threads = threads;
  o.seed = 11;
  o.openings = BenchOpenings();
  o.tables = dir; // no tables there
  o.play.depth = 3;
  o.play.adjudication.drawFromMove = 20;
  return o;
}

DatagenResult RunChecked(const DatagenOptions& options) {
  const DatagenResult result = RunDatagen(options);
  EXPECT_EQ(result.problem, "");
  return result;
}

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct DecodedRecord {
  Position pos{};
  int score, side, result, ply;
};

// A record read by the documented layout into a position of the board
// code, which refuses what no game reaches.
DecodedRecord Decode(const uint8_t* r) {
  uint64_t occupancy = 0;
  for (int i = 0; i < 8; ++i) occupancy |= uint64_t{r[i]} << (8 * i);
  char board[64];
  int men = 0;
  for (int s = 0; s < 64; ++s) {
    board[s] = '.';
    if (!(occupancy >> s & 1)) continue;
    const int nibble = (r[8 + men / 2] >> (4 * (men % 2))) & 15;
    ++men;
    EXPECT_LE(nibble & 7, 5) << "kind of man " << men;
    const char letter = "pnbrqk??"[nibble & 7];
    board[s] = nibble < 8 ? static_cast<char>(std::toupper(letter)) : letter;
  }
  EXPECT_LE(men, 32);
  for (int n = men; n < 32; ++n) EXPECT_EQ((r[8 + n / 2] >> (4 * (n % 2))) & 15, 0) << n;
  EXPECT_EQ(U16(r + 30), 0) << "reserved";
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const char c = board[rank * 8 + file];
      if (c == '.') {
        ++empty;
        continue;
      }
      if (empty) fen += std::to_string(empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += std::to_string(empty);
    if (rank) fen += '/';
  }
  DecodedRecord d{};
  d.score = static_cast<int16_t>(U16(r + 24));
  d.side = r[26];
  d.result = r[27];
  d.ply = U16(r + 28);
  fen += d.side == 0 ? " w - - 0 1" : " b - - 0 1";
  EXPECT_EQ(ParseFen(fen, d.pos), "") << fen;
  return d;
}

std::vector<DecodedRecord> Records(const std::string& path) {
  const std::vector<uint8_t> bytes = FileBytes(path);
  EXPECT_GE(bytes.size(), 16u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "KORVDATA");
  EXPECT_EQ(U16(&bytes[8]) | U16(&bytes[10]) << 16, 1);
  EXPECT_EQ(U16(&bytes[12]) | U16(&bytes[14]) << 16, 32);
  EXPECT_EQ((bytes.size() - 16) % 32, 0u);
  std::vector<DecodedRecord> records;
  for (size_t at = 16; at + 32 <= bytes.size(); at += 32) records.push_back(Decode(&bytes[at]));
  return records;
}

} // namespace

TEST(DatagenRun, RecordsAreTheQuietPositionsOfTheGames) {
  // Openings without a capture, no random plies and every ply written: each
  // game's first record is its opening, and the plies run up within a game
  // with the side to move alternating.
  const std::string dir = TestDirectory("records");
  const std::string openings = dir + "/openings.epd";
  std::ofstream(openings) << "# White to move, no capture possible\n"
                          << StartFen << "\n\n"
                          << OpenGame << " bm Nf3; id \"open game\";\n";
  DatagenOptions o = ShortRun(dir, 3);
  ASSERT_EQ(ReadOpenings(openings, o.openings), "");
  ASSERT_EQ(o.openings.size(), 2u);
  o.play.randomPlies = 0;
  o.play.recordFromPly = 0;
  const DatagenResult result = RunChecked(o);
  EXPECT_EQ(result.counts.games, 3u);
  const std::vector<DecodedRecord> records = Records(o.output);
  ASSERT_EQ(records.size(), result.counts.records);
  ASSERT_GT(records.size(), 10u);
  int games = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const DecodedRecord& r = records[i];
    const std::string placement = Placement(PositionToFen(r.pos));
    SCOPED_TRACE("record " + std::to_string(i) + ": " + placement);
    if (i == 0 || r.ply <= records[i - 1].ply) {
      ++games;
      EXPECT_EQ(r.ply, 0);
      EXPECT_TRUE(placement == Placement(StartFen) || placement == Placement(OpenGame));
    } else {
      EXPECT_EQ(r.result, records[i - 1].result) << "one result per game";
    }
    EXPECT_EQ(r.side, r.ply % 2) << "White moves at even plies from these openings";
    EXPECT_FALSE(InCheck(r.pos, r.pos.sideToMove));
    EXPECT_LE(std::abs(r.score), 10000);
    EXPECT_LE(r.result, 2);
  }
  EXPECT_EQ(games, 3);
}

TEST(DatagenThreads, SeedGivesTheSameBytesOnAnyNumberOfThreads) {
  const DatagenOptions a = ShortRun(TestDirectory("seed-one"), 6, 1);
  const DatagenOptions b = ShortRun(TestDirectory("seed-three"), 6, 3);
  DatagenOptions c = ShortRun(TestDirectory("seed-other"), 6, 1);
  c.seed = 12;
  RunChecked(a);
  RunChecked(b);
  RunChecked(c);
  const std::vector<uint8_t> bytes = FileBytes(a.output);
  EXPECT_GT(bytes.size(), 16u + 32 * 20);
  EXPECT_EQ(FileBytes(b.output), bytes);
  EXPECT_NE(FileBytes(c.output), bytes);
  // A file removed without its progress file starts again from game 0.
  fs::remove(b.output);
  RunChecked(b);
  EXPECT_EQ(FileBytes(b.output), bytes);
}

TEST(DatagenRun, StoppedOrDamagedFilesGoOnToTheBytesOfAnUnstoppedRun) {
  // Stopped by an interrupt, with no bound: whole games only.
  std::atomic<int> interrupt{0};
  DatagenOptions stopped = ShortRun(TestDirectory("stopped"), 0, 2);
  stopped.interrupt = &interrupt;
  stopped.progressSeconds = 0;
  stopped.progress = [&](const DatagenCounts& counts) {
    if (counts.games > 0) interrupt.store(1);
  };
  const DatagenResult first = RunChecked(stopped);
  EXPECT_TRUE(first.interrupted);
  const uint64_t games = first.counts.games + 3;
  const DatagenOptions whole = ShortRun(TestDirectory("unstopped"), games, 2);
  RunChecked(whole);
  const std::vector<uint8_t> expected = FileBytes(whole.output);

  // A cut last record, and records past those the progress file counts (a
  // game whose write was cut short), after the first game.
  DatagenOptions cut = ShortRun(TestDirectory("cut"), 1);
  DatagenOptions beyond = ShortRun(TestDirectory("beyond"), 1);
  RunChecked(cut);
  RunChecked(beyond);
  std::vector<uint8_t> bytes = FileBytes(cut.output);
  const size_t gameOne = bytes.size();
  bytes.insert(bytes.end(), expected.begin() + gameOne, expected.begin() + gameOne + 20);
  WriteBytes(cut.output, bytes);
  bytes.insert(bytes.end() - 20, expected.begin() + gameOne, expected.begin() + gameOne + 64);
  WriteBytes(beyond.output, bytes);

  std::vector<std::string> notes;
  for (DatagenOptions* o : {&stopped, &cut, &beyond}) {
    SCOPED_TRACE(o->output);
    o->interrupt = nullptr;
    o->games = games;
    o->seed.reset(); // the progress file's
    o->note = [&](const std::string& text) { notes.push_back(text); };
    const DatagenResult resumed = RunChecked(*o);
    EXPECT_EQ(resumed.seed, 11u);
    EXPECT_EQ(FileBytes(o->output), expected);
  }
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_NE(notes[0].find("dropped the last record"), std::string::npos) << notes[0];
  EXPECT_NE(notes[1].find("dropped the last record"), std::string::npos) << notes[1];
  EXPECT_NE(notes[2].find("dropped the 2 records"), std::string::npos) << notes[2];
}

TEST(DatagenRun, RefusesFilesOfAnythingElse) {
  const std::string dir = TestDirectory("foreign");
  std::vector<uint8_t> header = {'K', 'O', 'R', 'V', 'D', 'A', 'T', 'A', 1, 0, 0, 0, 32, 0, 0, 0};
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> bytes = header;
    bytes[at] = value;
    bytes.resize(16 + 64, 7);
    return bytes;
  };
  const struct {
    std::vector<uint8_t> bytes;
    std::string problem;
  } cases[] = {
      {changed(4, 'N'), "not training data"},
      {changed(8, 2), "version 2"},
      {changed(12, 40), "records of 40 bytes"},
      {{'h', 'e', 'l', 'l', 'o', '\n'}, "shorter than a header"},
  };
  for (const auto& c : cases) {
    DatagenOptions o = ShortRun(dir, 1);
    WriteBytes(o.output, c.bytes);
    const DatagenResult result = RunDatagen(o);
    EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
    EXPECT_EQ(FileBytes(o.output), c.bytes);
  }
}

TEST(DatagenOpenings, UciLinesArePlayedOutAndABadMoveIsNamed) {
  const std::string dir = TestDirectory("uci-openings");
  const std::string good = dir + "/good.txt", bad = dir + "/bad.txt";
  std::ofstream(good) << "startpos moves e2e4 e7e5\n"
                      << "fen " << StartFen << " moves g1f3\n";
  std::ofstream(bad) << "startpos moves e2e4\nstartpos moves e2e5\n";
  std::vector<Position> openings;
  ASSERT_EQ(ReadOpenings(good, openings), "");
  ASSERT_EQ(openings.size(), 2u);
  EXPECT_EQ(Placement(PositionToFen(openings[0])),
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR");
  EXPECT_EQ(Placement(PositionToFen(openings[1])), "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R");
  EXPECT_EQ(ReadOpenings(bad, openings), bad + ":2: the move e2e5 is not legal here");
}
