// Every legal position of every four-man half, en passant included, numbers
// below the half's expected size.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "egtb/index_tables.h"
#include "support/tb_positions.h"

// Starts one thread for each table number from 6 to 35; each writes only its own slot of a vector
// sized beforehand, so no lock is needed, and nothing is read until all have been joined.
TEST(IndexBoundsSlow, FourMenExhaustive) {
  ASSERT_TRUE(TbBuildIndexTables());
  std::vector<TbTestHalfMaximum> results(36);
  std::vector<std::thread> workers;
  for (int t = 6; t <= 35; ++t)
    workers.emplace_back([t, &results] { results[t] = TbTestExhaustiveMaximum(t); });
  for (auto& w : workers) w.join();
  for (int t = 6; t <= 35; ++t)
    for (int s = 0; s < 2; ++s) {
      EXPECT_GT(results[t].legal[s], 0u);
      EXPECT_LT(results[t].largest[s], TbCatalogue[t].expectedSize[s])
          << TbCatalogue[t].name << " s " << s;
      // Together with the bound above, this shows the size is tight: the last index is really
      // reached.
      EXPECT_EQ(results[t].largest[s] + 1, TbCatalogue[t].expectedSize[s])
          << TbCatalogue[t].name << " s " << s;
    }
}
