// `korvane tb generate`: halves of exactly the catalogue's sizes for the named
// table and the tables its captures lead to, a summary line for each, the
// compressed halves reading like the plain ones, whole tables skipped and
// broken ones made again, a resumed run ending with a clean run's files, and
// a run refused for its memory.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "board/fen.h"
#include "egtb/catalogue.h"
#include "support/run_command.h"
#include "tbgen_support.h"

namespace {

std::string FreshDirectory(const std::string& tag) {
  std::string dir = std::string(KORVANE_BUILD_DIR) + "/tbgen-cli/" + tag;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

int ProbeByte(const std::string& dir, const char* fen) {
  Position pos{};
  EXPECT_EQ(ParseFen(fen, pos), "") << fen;
  TbConfigureFrom(dir.c_str(), "");
  int byte = TbGenTestByte(TbProbePosition(pos, 0));
  TbShutdown();
  return byte;
}

} // namespace

TEST(TbGenCli, WritesTheTableAndWhatItNeedsPlainAndCompressed) {
  std::string dir = FreshDirectory("kqkr");
  CommandResult r =
      RunCommand(Korvane + " tb generate kqkr --out " + dir + " --compress --threads 2");
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("krk: 50015 positions, 21959 wins, 2796 draws, 25260 losses, longest "
                          "mate 16,"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("kqkr: "), std::string::npos) << r.output;
  for (int t : {4, 5, 19}) { // krk, kqk, kqkr
    for (int s = 0; s < 2; s++) {
      std::string file = dir + "/" + TbCatalogue[t].name + (s ? ".nbb" : ".nbw");
      ASSERT_TRUE(std::filesystem::exists(file)) << file;
      EXPECT_EQ(std::filesystem::file_size(file), TbCatalogue[t].expectedSize[s]) << file;
      EXPECT_TRUE(std::filesystem::exists(file + ".emd")) << file;
    }
  }
  // White mates in one with Qa8; Black to move is checkmated.
  const char* mateInOne = "7k/8/6K1/8/8/8/Q7/7r w - - 0 1";
  const char* mated = "Q6k/8/6K1/8/8/8/8/7r b - - 0 1";
  EXPECT_EQ(ProbeByte(dir, mateInOne), 126);
  EXPECT_EQ(ProbeByte(dir, mated), -126);
  std::string packed = FreshDirectory("kqkr-packed");
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() == ".emd")
      std::filesystem::copy_file(entry.path(), packed + "/" + entry.path().filename().string());
  }
  EXPECT_EQ(ProbeByte(packed, mateInOne), 126);
  EXPECT_EQ(ProbeByte(packed, mated), -126);
}

TEST(TbGenCli, SkipsWholeTablesAndRemakesBrokenOnes) {
  std::string dir = FreshDirectory("reuse");
  CommandResult first = RunCommand(Korvane + " tb generate kqkr --out " + dir);
  ASSERT_EQ(first.status, 0) << first.output;
  std::string summary = first.output.substr(first.output.find("kqkr: "));
  summary = summary.substr(0, summary.find(" s, peak"));
  summary = summary.substr(0, summary.rfind(", "));
  CommandResult whole = RunCommand(Korvane + " tb generate kqkr --out " + dir);
  EXPECT_EQ(whole.output, "kqkr: complete, skipped\n");
  // A broken table is made again, and the smaller ones it reads with it
  // unless they are whole.
  std::filesystem::resize_file(dir + "/kqkr.nbw", 1000);
  std::filesystem::resize_file(dir + "/krk.nbb", 1000);
  CommandResult again = RunCommand(Korvane + " tb generate kqkr --out " + dir);
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("kqk: complete, skipped"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find("krk: 50015 positions"), std::string::npos) << again.output;
  EXPECT_NE(again.output.find(summary), std::string::npos) << again.output;
  EXPECT_EQ(std::filesystem::file_size(dir + "/krk.nbb"), TbCatalogue[4].expectedSize[1]);
  EXPECT_EQ(std::filesystem::file_size(dir + "/kqkr.nbw"), TbCatalogue[19].expectedSize[0]);
}

// A run killed after a table's files were written but before the plain halves
// of the smaller tables it read were dropped leaves them beside their
// compressed halves (as a run without --drop-uncompressed does); run again, it
// must end with the files of an uninterrupted run.
TEST(TbGenCli, ResumedRunEndsWithTheFilesOfACleanOne) {
  const std::string drop = " --compress --drop-uncompressed --threads 2";
  std::string clean = FreshDirectory("clean");
  ASSERT_EQ(RunCommand(Korvane + " tb generate kpk --out " + clean + drop).status, 0);
  std::string resumed = FreshDirectory("resumed");
  ASSERT_EQ(RunCommand(Korvane + " tb generate kpk --compress --out " + resumed).status, 0);
  CommandResult again = RunCommand(Korvane + " tb generate kpk --out " + resumed + drop);
  ASSERT_EQ(again.status, 0) << again.output;
  auto files = [](const std::string& dir) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      std::ifstream in(entry.path(), std::ios::binary);
      contents[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
    return contents;
  };
  const auto expected = files(clean), got = files(resumed);
  EXPECT_EQ(expected.size(), 10u); // the .emd halves of kpk, kqk, krk, kbk, knk
  for (const auto& [name, bytes] : expected) {
    EXPECT_TRUE(got.count(name) && got.at(name) == bytes) << name;
  }
  for (const auto& [name, bytes] : got) EXPECT_TRUE(expected.count(name)) << name << " left over";
}

// A run whose tables need more memory than it is allowed is refused before
// any work.
TEST(TbGenCli, RefusesARunBeyondItsMemory) {
  std::string dir = FreshDirectory("memory");
  CommandResult r = RunCommand(Korvane + " tb generate krpkr --memory 0.5 --out " + dir + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("more than the memory allowed"), std::string::npos) << r.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir));
}
