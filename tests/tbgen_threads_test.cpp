// Generation on several threads, tables side by side and each table's passes
// shared between the workers, gives exactly the files one thread gives. Named
// ...Threads so that the ThreadSanitizer run covers it.
#include <gtest/gtest.h>

#include "tbgen_support.h"

TEST(TbGenThreads, ParallelGenerationMatchesOneThread) {
  const std::vector<std::string> names = {"kqk", "krk", "kpk"};
  const TbGenTestTables serial = TbGenTestMake(names, "serial", 1);
  const TbGenTestTables parallel = TbGenTestMake(names, "parallel", 4);
  ASSERT_EQ(serial.tables.size(), parallel.tables.size());
  for (const auto& [name, table] : serial.tables) {
    for (int s = 0; s < 2; s++)
      EXPECT_TRUE(table.halves[s] == parallel[name].halves[s]) << name << " " << s;
  }
  EXPECT_EQ(TbGenLongestMate(serial["kpk"]), 28);
}
