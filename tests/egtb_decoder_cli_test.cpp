// `korvane tb compress` as built: it writes <file>.emd beside each file, the
// written file decodes to the input, and bad arguments are refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "egtb_decoder_support.h"
#include "support/run_command.h"

namespace {

// A path that cannot be opened gives an empty vector and no failure here, so a missing output file
// only shows up in the caller's decode and content checks.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  // The int keeps EOF distinct from a data byte of 0xFF.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
  std::fclose(f);
  return bytes;
}

TEST(EgtbDecoderCli, CompressWritesDecodableFiles) {
  // Only table halves of the catalogue's names and sizes are compressed.
  const std::string base = testing::TempDir() + "/cli_" + std::to_string(getpid());
  // mkdir fails if the directory already exists, so the test starts from an empty one.
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0) << base;
  const struct {
    const char* file;
    size_t size;
  } halves[] = {{"/knk.nbw", 26282}, {"/kbk.nbb", 28644}};
  std::vector<std::string> inputs;
  std::vector<std::vector<uint8_t>> contents;
  for (int k = 0; k < 2; ++k) {
    std::vector<uint8_t> data(halves[k].size);
    // Runs of 7 equal bytes in the first file and 8 in the second, with values cycling through 0
    // to 4: for k = 0, bytes 7 to 13 hold 1 and byte 35 is 0 again.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t((i / (7 + k)) % 5);
    inputs.push_back(base + halves[k].file);
    FILE* f = std::fopen(inputs.back().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    contents.push_back(data);
  }
  // Both files go into one command, and stderr is folded into the output so that failures print
  // it.
  const CommandResult result = RunCommand(Korvane + " tb compress " + ShellQuote(inputs[0]) + " " +
                                          ShellQuote(inputs[1]) + " 2>&1");
  EXPECT_EQ(result.status, 0) << result.output;
  for (int k = 0; k < 2; ++k) {
    EXPECT_NE(result.output.find(inputs[k] + ".emd"), std::string::npos) << result.output;
    std::vector<uint8_t> decoded;
    EXPECT_EQ(DecodeWholeFile(ReadAll(inputs[k] + ".emd"), decoded), 0);
    EXPECT_TRUE(decoded == contents[k]);
    std::remove(inputs[k].c_str());
    std::remove((inputs[k] + ".emd").c_str());
  }

  // This file was never created in the directory, so reading it must fail.
  const CommandResult missing =
      RunCommand(Korvane + " tb compress " + ShellQuote(base + "/krk.nbw") + " 2>&1");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.output.find("cannot be read"), std::string::npos) << missing.output;
  EXPECT_EQ(RunCommand(Korvane + " tb compress 2>&1").status, 2);
  // rmdir removes only an empty directory, which is why the loop deletes each input and its .emd
  // first.
  rmdir(base.c_str());
}

} // namespace
