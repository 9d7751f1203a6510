// tb verify shares each half's positions out between its threads: the
// results do not depend on how many there are, whole or sampled, sound or
// damaged (the first disagreement in the enumeration's order is the one
// named). Named ...Threads so that the ThreadSanitizer run covers it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/tb_files.h"
#include "tbgen_support.h"
#include "tbverify/verify.h"

namespace {

std::vector<TbVerifyResult> Verify(const std::string& path, uint64_t sample, int threads) {
  TbVerifyOptions options;
  options.names = {"kpk", "krk"};
  options.path = path;
  options.sample = sample;
  options.threads = threads;
  return TbVerify(options);
}

} // namespace

TEST(TbVerifyThreads, ResultsDoNotDependOnTheThreads) {
  const TbGenTestTables made = TbGenTestMake({"kpk"}, "verify-threads", 2);
  // A damaged copy of KPK's first half, found before the sound one: bytes
  // spread over the half, so that several threads meet one.
  const std::string damaged = TbGenTestDirectory("verify-threads-damaged");
  std::vector<uint8_t> half = TbReadBytes(TbGenHalfPath(made.dir, "kpk", 0));
  for (size_t i = half.size() / 3; i < half.size(); i += 997) {
    if (half[i] != 127) half[i] = half[i] == 0 ? 5 : 0;
  }
  TbWriteBytes(TbGenHalfPath(damaged, "kpk", 0), half);
  struct Case {
    std::string path;
    uint64_t sample;
    bool passes;
  } cases[] = {{made.dir, 0, true},
               {made.dir, 3000, true},
               {damaged + ";" + made.dir, 0, false},
               {damaged + ";" + made.dir, 3000, false}};
  for (const Case& c : cases) {
    const std::vector<TbVerifyResult> one = Verify(c.path, c.sample, 1);
    const std::vector<TbVerifyResult> three = Verify(c.path, c.sample, 3);
    ASSERT_EQ(one.size(), 2u);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(one[0].passed, c.passes) << c.path << " " << c.sample << ": " << one[0].failure;
    EXPECT_TRUE(one[1].passed) << one[1].failure;
    for (size_t k = 0; k < one.size(); k++) {
      SCOPED_TRACE(one[k].name + " " + c.path + " sample " + std::to_string(c.sample));
      EXPECT_EQ(one[k].passed, three[k].passed);
      EXPECT_EQ(one[k].failure, three[k].failure);
      // Once a disagreement is found the threads stop where they are.
      if (one[k].passed) {
        EXPECT_EQ(one[k].positions, three[k].positions);
      }
    }
  }
}
