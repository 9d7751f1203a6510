// Every 3- and 4-man table generated and checked whole by `tb verify`: each
// stored value agrees with the best over its moves, with the values of the
// positions they lead to read back through the engine, and every index no
// legal position reaches holds 127.
#include <gtest/gtest.h>

#include <string>

#include "tbgen_support.h"
#include "tbverify/verify.h"

TEST(TbGenConsistencySlow, EveryThreeAndFourManTableVerifies) {
  std::vector<std::string> names = TbGenTablesOfMen(3);
  for (const std::string& name : TbGenTablesOfMen(4)) names.push_back(name);
  const TbGenTestTables made = TbGenTestMake(names, "all4");
  TbVerifyOptions options;
  options.names = names;
  options.path = made.dir;
  options.threads = 4;
  for (const TbVerifyResult& r : TbVerify(options))
    EXPECT_TRUE(r.passed) << r.name << ": " << r.failure;
}
