// Generation on several threads, tables side by side and each table's steps
// split between workers, gives exactly the tables one thread gives. Named
// ...Threads so that the ThreadSanitizer run covers it.
#include <gtest/gtest.h>

#include "tbgen/generator.h"

TEST(TbGenThreads, ParallelGenerationMatchesOneThread) {
  TbGenContext serial, parallel;
  serial.threads = 1;
  parallel.threads = 4;
  ASSERT_TRUE(TbGenerateAll(serial, {"kqk", "krk", "kpk"}));
  ASSERT_TRUE(TbGenerateAll(parallel, {"kqk", "krk", "kpk"}));
  ASSERT_EQ(serial.tables.size(), parallel.tables.size());
  for (const auto& [name, table] : serial.tables) {
    const TbGenTable& other = *parallel.tables.at(name);
    for (int s = 0; s < 2; s++) EXPECT_TRUE(table->level[s] == other.level[s]) << name << " " << s;
    EXPECT_EQ(table->wins, other.wins) << name;
  }
  EXPECT_EQ(serial.tables.at("kpk")->longestMate, 28);
}
