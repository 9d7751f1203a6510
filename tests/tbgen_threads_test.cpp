// Generation on several threads, tables side by side and each table's passes
// shared between the workers, gives exactly the files one thread gives. KPKP,
// whose positions with en-passant rights are solved apart, is solved alone
// against stand-in smaller tables to stay quick. Named ...Threads so that the
// ThreadSanitizer run covers it.
#include <gtest/gtest.h>

#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "tbgen/solver.h"
#include "tbgen_support.h"

namespace {

// KPKP's halves, its captures and promotions leading to tables in which the
// side to move is mated when it has a knight and draws otherwise: few
// positions resolve, which keeps the run short under the sanitizer, but the
// positions with en-passant rights are all made and written.
void SolveKpkp(int threads, std::vector<int8_t> (&halves)[2]) {
  TbGenTable table;
  ASSERT_TRUE(TbGenParseTable("kpkp", table));
  TbGenSolveHooks hooks;
  hooks.subHalf = [](const std::string& name, int s, std::string&) {
    TbGenTable sub;
    TbGenParseTable(name, sub);
    int8_t value = name.find('n') != std::string::npos ? -126 : 0;
    return std::make_shared<const std::vector<int8_t>>(TbCatalogue[sub.number].expectedSize[s],
                                                       value);
  };
  hooks.half = [&](int s, std::vector<int8_t>& bytes, std::string&) {
    halves[s] = bytes;
    return true;
  };
  TbGenWorkerPool pool(threads);
  std::string error;
  ASSERT_TRUE(TbBuildIndexTables());
  ASSERT_TRUE(TbGenSolve(table, pool, hooks, error)) << error;
}

} // namespace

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
  std::vector<int8_t> one[2], four[2];
  SolveKpkp(1, one);
  SolveKpkp(4, four);
  for (int s = 0; s < 2; s++) EXPECT_TRUE(one[s] == four[s]) << "kpkp " << s;
}
