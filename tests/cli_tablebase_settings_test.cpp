// Tables by default: the default table directory in the user's data
// directory, which korvane think and korvane uci use when the engine's own
// configuration file names no path, and the count of the tables found.
#include <gtest/gtest.h>

#include <sys/stat.h>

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

// What the description says of each directory, of only what the engine reads
// of the path (the first 509 characters), without opening anything: a FIFO
// that is named like a table is no table and must not block.
TEST(CliTablebaseSettings, DescriptionOfOddPaths) {
  TbTempDirectory dir;
  fs::create_directories(dir / "fifo");
  ASSERT_EQ(mkfifo((dir / "fifo/kqk.nbw").c_str(), 0600), 0);
  std::ofstream(dir / "file") << "x";
  const std::string beyond(TablebasePathLength, 'x');
  std::string eights;
  for (int i = 0; i < 1 << 19; ++i) eights += "8/";
  const struct {
    std::string path, expected;
  } cases[] = {
      {"/no/such/dir", "tablebases in /no/such/dir: the directory does not exist"},
      {dir / "file", "tablebases in " + dir / "file" + ": not a directory"},
      {dir / "fifo", "tablebases in " + dir / "fifo" + ": none"},
      // The directory after the engine's limit is never looked at.
      {beyond + ";" + dir / "fifo", "tablebases in " + beyond + ": the directory does not exist"},
      // A megabyte of "8/" is one directory of 509 characters.
      {eights,
       "tablebases in " + eights.substr(0, TablebasePathLength) + ": the directory does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.substr(0, 80));
    EXPECT_EQ(DescribeTablebases(c.path), c.expected);
  }
}

// Every command finds the default tables unless the engine's own file names
// a path: a won KQK is then a mate, not just a queen up.
TEST(CliTablebaseSettings, EveryCommandUsesTheDefaultDirectoryUnlessAPathIsConfigured) {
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
    std::string arguments, found;
  } commands[] = {
      {"think '8/8/8/4k3/8/8/8/4K2Q w - - 0 1' --depth 3", "score mate 7"},
      {"tb probe '8/8/8/4k3/8/8/8/4K2Q w - - 0 1'", "win: mate in 7 moves"},
      {"tb verify kqk --sample 100", "kqk: 200 positions agree"},
  };
  const struct {
    std::string environment;
    bool found;
  } cases[] = {
      {"XDG_DATA_HOME=" + dir / "data" + " KORVANE_INI_DIR=" + dir / "no-ini", true},
      {"-u XDG_DATA_HOME HOME=" + dir / "home" + " KORVANE_INI_DIR=" + dir / "no-ini", true},
      {"XDG_DATA_HOME=" + dir / "nowhere" + " KORVANE_INI_DIR=" + dir / "no-ini", false},
      // An empty Path is the current directory, as the engine reads it.
      {"XDG_DATA_HOME=" + dir / "data" + " KORVANE_INI_DIR=" + dir / "empty-path", false},
  };
  for (const auto& command : commands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(command.arguments + " with " + c.environment);
      const CommandResult result =
          RunCommand("cd " + ShellQuote(dir.path()) + " && env " + c.environment + " " + Korvane +
                     " " + command.arguments + " </dev/null 2>&1");
      EXPECT_EQ(result.output.find(command.found) != std::string::npos, c.found) << result.output;
    }
  }
}

// What a probe cannot answer, it says why: a directory that does not exist,
// a position of more men than any table holds. Moves after the position are
// played first, as in the other commands.
TEST(CliTablebaseSettings, ProbeSaysWhyThereIsNoResult) {
  TbTempDirectory dir;
  ASSERT_EQ(RunCommand(Korvane + " tb generate kqk --out " + ShellQuote(dir.path()) + " >/dev/null")
                .status,
            0);
  const struct {
    std::string arguments, output, errors;
  } cases[] = {
      {"'8/8/8/4k3/8/8/8/4K2Q w - - 0 1' --path /no/such/dir", "no result\nnone\n",
       "the table directory \"/no/such/dir\" does not exist"},
      {"startpos --path " + dir.path(),
       "no result: the tables hold at most 5 men, kings included\nnone\n", ""},
      {"'8/8/8/3k4/8/8/8/4K2Q b - - 0 1' d5e5 --path " + dir.path(), "win: mate in 7 moves", ""},
      {"'8/8/8/3k4/8/8/8/4K2Q b - - 0 1' d5d3 --path " + dir.path(), "", "d5d3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult result = RunCommand(Korvane + " tb probe " + c.arguments + " 2>/dev/null");
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
    EXPECT_EQ(result.status, c.output.empty() ? 2 : 0);
    const CommandResult errors =
        RunCommand(Korvane + " tb probe " + c.arguments + " 2>&1 >/dev/null");
    EXPECT_NE(errors.output.find(c.errors), std::string::npos) << errors.output;
  }
}

} // namespace
