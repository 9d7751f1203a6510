// Tables by default: the default table directory in the user's data
// directory, which korvane think and korvane uci use when the engine's own
// configuration file names no path, and the count of the tables found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "common/tablebase_settings.h"
#include "support/run_command.h"
#include "support/tb_files.h"

namespace {

namespace fs = std::filesystem;

// Sets (or with nullopt unsets) an environment variable for one scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(CliTablebaseSettings, DefaultDirectoryFollowsTheDataDirectory) {
  const struct {
    std::optional<std::string> dataHome, home;
    std::string expected;
  } cases[] = {
      {"/x/data", "/home/u", "/x/data/korvane/tablebases"},
      {"", "/home/u", "/home/u/.local/share/korvane/tablebases"},
      // A relative data directory is not one.
      {"relative/data", "/home/u", "/home/u/.local/share/korvane/tablebases"},
      {std::nullopt, "/home/u", "/home/u/.local/share/korvane/tablebases"},
      {std::nullopt, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataHome.value_or("(unset)") + " " + c.home.value_or("(unset)"));
    ScopedEnv data("XDG_DATA_HOME", c.dataHome), home("HOME", c.home);
    EXPECT_EQ(DefaultTablebaseDirectory(), c.expected);
  }
}

TEST(CliTablebaseSettings, TablesAreCountedByMenAndDirectory) {
  TbTempDirectory dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  // Either half, plain or compressed, with or without the compressed form's
  // dot; names outside the catalogue do not count.
  for (const char* file :
       {"kpk.nbw", "kqk.nbb.emd", "krknbw.emd", "kqkr.nbw", "kqqkq.nbb", "kxk.nbw", "kpk.txt"})
    std::ofstream(dir / "a" + "/" + file) << "x";
  EXPECT_EQ(DescribeTablebases(dir / "a" + ";" + dir / "b"),
            "tablebases in " + dir / "a" + ": 3 3-man, 1 4-man and 1 5-man tables\n" +
                "tablebases in " + dir / "b" + ": none");
}

// korvane think finds the default tables unless the engine's own file names
// a path: a won KQK is then a mate, not just a queen up.
TEST(CliTablebaseSettings, ThinkUsesTheDefaultDirectoryUnlessAPathIsConfigured) {
  TbTempDirectory dir;
  const std::string tables = dir / "data/korvane/tablebases";
  fs::create_directories(tables);
  fs::create_directories(dir / "home/.local/share/korvane");
  fs::create_directories(dir / "no-ini");
  fs::create_directories(dir / "empty-path");
  ASSERT_EQ(
      RunCommand(Korvane + " tb generate kqk --out " + ShellQuote(tables) + " >/dev/null").status,
      0);
  fs::create_directory_symlink(tables, dir / "home/.local/share/korvane/tablebases");
  std::ofstream(dir / "empty-path/Velmoral.ini") << "[Tablebase]\nPath=\n";
  const struct {
    std::string environment;
    bool mate;
  } cases[] = {
      {"XDG_DATA_HOME=" + dir / "data" + " KORVANE_INI_DIR=" + dir / "no-ini", true},
      {"-u XDG_DATA_HOME HOME=" + dir / "home" + " KORVANE_INI_DIR=" + dir / "no-ini", true},
      {"XDG_DATA_HOME=" + dir / "nowhere" + " KORVANE_INI_DIR=" + dir / "no-ini", false},
      // An empty Path is the current directory, as the engine reads it.
      {"XDG_DATA_HOME=" + dir / "data" + " KORVANE_INI_DIR=" + dir / "empty-path", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    const CommandResult result =
        RunCommand("cd " + ShellQuote(dir.path()) + " && env " + c.environment + " " + Korvane +
                   " think '8/8/8/4k3/8/8/8/4K2Q w - - 0 1' --depth 3 </dev/null");
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output.find("score mate 7") != std::string::npos, c.mate) << result.output;
  }
}

} // namespace
