// The command line of `korvane` as built: every bad command line is refused
// with one line on standard error naming what is wrong and exit status 2;
// every command answers --help with the usage line that the README or docs/ shows;
// --version names the bench signature that `korvane bench` prints.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/bench_positions.h"
#include "support/run_command.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Why a file cannot be made in `dir`, as the system says it.
std::string CannotCreateIn(const std::string& dir) {
  const std::string probe = dir + "/probe";
  const int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    return "";
  }
  return std::strerror(errno);
}

TEST(CommandLine, RefusesBadCommandLinesWithOneLineNamingTheProblem) {
  const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "command-line-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string d = dir.string();
  std::ofstream(dir / "g.nbw") << "hello\n";
  std::ofstream(dir / "knk.nbw") << "hello\n";
  std::ofstream(dir / "knk.nbw.emd") << "hello\n";
  std::ofstream(dir / "plain-file") << "hello\n";
  const std::string unwritable = "/sys"; // even for root
  ASSERT_NE(CannotCreateIn(unwritable), "");
  ASSERT_NE(CannotCreateIn(unwritable), std::strerror(ENOENT));

  struct Case {
    std::string arguments;
    std::vector<std::string> words; // each must be in the line
  };
  const Case cases[] = {
      {"", {"a command is needed"}},
      {"frobnicate", {"unknown command", "frobnicate"}},
      {"tb", {"korvane tb", "a command is needed"}},
      {"tb frobnicate", {"unknown command", "frobnicate"}},
      {"help frobnicate", {"unknown command", "frobnicate"}},
      {"perft startpos", {"depth", "usage"}},
      {"divide startpos 31", {"depth", "0 to 30"}},
      {"bench 0", {"depth", "1 to 58"}},
      {"bench 3 4", {"unexpected argument", "\"4\""}},
      {"eval", {"position", "required"}},
      {"uci --hash 0", {"--hash", "1 to 4294"}},
      {"uci extra", {"unexpected argument", "extra"}},
      // One search mode at a time, and the clock in whole seconds.
      {"think startpos --depth 3 --time 2", {"--time", "--depth"}},
      {"think startpos --clock 60 --infinite", {"--clock", "--infinite"}},
      {"think startpos --movestogo 10 --depth 4", {"--movestogo", "--depth"}},
      {"think startpos --time 5 --inc 1", {"--time", "--inc"}},
      {"think startpos --inc 0.05", {"--inc", "whole seconds", "0.05"}},
      {"think startpos --depth 3 --depth 4", {"--depth", "more than once"}},
      {"think startpos --time", {"--time", "needs a value"}},
      {"think startpos --time -1", {"--time", "seconds"}},
      {"think startpos --bogus", {"unknown option --bogus"}},
      {"think", {"position", "required"}},
      // Only Modern evaluates with a network, and a network must load.
      {"think startpos --eval terms", {"--eval", "--search modern"}},
      {"bench --evalfile x.nnue", {"--evalfile", "--search modern"}},
      {"eval startpos --evalfile x.nnue", {"--evalfile", "--search modern"}},
      {"bench --search modern --eval none", {"--eval", "net", "terms"}},
      {"bench --search modern --evalfile " + d + "/plain-file", {"cut short", "6 of 48"}},
      {"think startpos --search modern --evalfile /nonexistent.nnue",
       {"/nonexistent.nnue", "not found"}},
      {"eval startpos --search modern --evalfile " + d + "/g.nbw", {"cut short"}},
      {"datagen --output " + d + "/data --evalfile " + d + "/nothing.nnue", {"not found"}},
      // An unknown option is unknown wherever it stands.
      {"match --engine1 a --engine2 b --bogus", {"unknown option --bogus"}},
      {"match --bogus --engine1 a --engine2 b", {"unknown option --bogus"}},
      {"match --engine1 a --engine2 b --tc fast", {"--tc", "BASE+INC", "fast"}},
      {"match --engine1 a --engine2 b --option1 novalue", {"--option1", "NAME=VALUE"}},
      {"match --engine1 a --engine2 b --games 0", {"--games", "1 to"}},
      {"match --engine2 b", {"--engine1", "required"}},
      // An engine that cannot be started: the shell's own reason.
      {"match --engine1 /nonexistent/engine --engine2 /usr/games/stockfish --games 1",
       {"/nonexistent/engine", "not found"}},
      {"match --engine1 /usr/games/stockfish --dir1 /nonexistent --engine2 /usr/games/stockfish",
       {"/nonexistent", std::strerror(ENOENT)}},
      {"tb probe", {"position", "required"}},
      {"tb probe 8/8/8/8/8/8/8/K1k5 --path", {"--path", "needs a value"}},
      {"tb generate", {"name a table", "--men"}},
      {"tb generate kkq", {"\"kkq\"", "catalogue"}},
      {"tb generate --men 6", {"--men", "3 to 5"}},
      {"tb generate krk --threads 0", {"--threads"}},
      {"tb generate krk --memory 0", {"--memory", "gigabytes"}},
      {"tb generate krk --drop-uncompressed", {"--drop-uncompressed", "--compress"}},
      {"tb generate krk --bogus", {"unknown option --bogus"}},
      // A directory that cannot be written, found before any table is made,
      // with the system's reason.
      {"tb generate krk --out /nonexistent/tbgen", {std::strerror(ENOENT)}},
      {"tb generate krk --out " + d + "/plain-file", {std::strerror(ENOTDIR)}},
      {"tb generate krk --out " + unwritable, {unwritable, CannotCreateIn(unwritable)}},
      {"tb verify", {"name a table", "--men"}},
      {"tb verify kkq", {"\"kkq\"", "catalogue"}},
      {"tb verify krk --sample 0", {"--sample", "1 to"}},
      // Only table halves of the catalogue's names and sizes are compressed.
      {"tb compress", {"file", "required"}},
      {"tb compress " + d + "/g.nbw", {"g.nbw", "not a table half", "\"g\""}},
      {"tb compress " + d + "/knk.nbw", {"knk.nbw", "6 bytes", "26282"}},
      {"tb compress " + d + "/knk.nbw.emd", {"knk.nbw.emd", "not an uncompressed table half"}},
      {"tb compress " + d + "/krk.nbb", {"krk.nbb", "cannot be read"}},
  };
  const std::string out = d + "/stdout";
  for (const Case& c : cases) {
    SCOPED_TRACE("korvane " + c.arguments);
    const CommandResult result =
        RunCommand(Korvane + " " + c.arguments + " 2>&1 >" + out + " </dev/null");
    EXPECT_EQ(result.status, 2);
    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_EQ(lines.size(), 1u) << result.output;
    EXPECT_EQ(lines[0].rfind("korvane", 0), 0u) << lines[0];
    for (const std::string& word : c.words)
      EXPECT_NE(lines[0].find(word), std::string::npos) << lines[0] << "\nlacks: " << word;
    EXPECT_EQ(ReadFile(out), "");
  }
  // Nothing refused was written.
  EXPECT_FALSE(fs::exists(dir / "g.nbw.emd"));
  EXPECT_FALSE(fs::exists(dir / "knk.nbw.emd.emd"));
  fs::remove_all(dir);
}

// The page of `korvane <path> --help`.
CommandResult Help(const std::string& path) {
  return RunCommand(Korvane + (path.empty() ? "" : " " + path) + " --help");
}

// The names listed under "Commands:" on a help page.
std::vector<std::string> ListedCommands(const std::string& page) {
  std::vector<std::string> names;
  bool inList = false;
  for (const std::string& line : Lines(page)) {
    if (line == "Commands:") {
      inList = true;
    } else if (inList && line.rfind("  ", 0) == 0) {
      names.push_back(line.substr(2, line.find(' ', 2) - 2));
    } else {
      inList = false;
    }
  }
  return names;
}

// The lines of README.md and of every page of docs/.
std::vector<std::string> DocumentationLines() {
  const fs::path source = KORVANE_SOURCE_DIR;
  std::vector<std::string> lines = Lines(ReadFile(source / "README.md"));
  for (const fs::directory_entry& page : fs::directory_iterator(source / "docs")) {
    if (page.path().extension() != ".md") continue;
    const std::vector<std::string> more = Lines(ReadFile(page.path()));
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

TEST(CommandLine, EveryCommandAnswersHelpWithTheUsageLineOfTheDocumentation) {
  const std::vector<std::string> documented = DocumentationLines();
  std::vector<std::string> paths = {""};
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string path = paths[i];
    SCOPED_TRACE("korvane " + path + " --help");
    const CommandResult page = Help(path);
    ASSERT_EQ(page.status, 0) << page.output;
    const std::vector<std::string> lines = Lines(page.output);
    ASSERT_FALSE(lines.empty());
    const std::string prefix = "usage: ";
    ASSERT_EQ(lines[0].rfind(prefix + "korvane", 0), 0u) << lines[0];
    const std::string usage = lines[0].substr(prefix.size());
    EXPECT_NE(std::find(documented.begin(), documented.end(), usage), documented.end())
        << "neither README.md nor docs/ has the line\n"
        << usage;
    // Each option of the page stands in its usage line.
    for (const std::string& line : lines) {
      if (line.rfind("  --", 0) != 0) continue;
      const std::string option = line.substr(2, line.find(' ', 2) - 2);
      if (option == "--version") continue;
      EXPECT_NE(usage.find(option), std::string::npos) << option << " is not in\n" << usage;
    }
    // `korvane help <path>` shows the same page.
    const CommandResult viaHelp = RunCommand(Korvane + " help " + path);
    EXPECT_EQ(viaHelp.status, 0);
    EXPECT_EQ(viaHelp.output, page.output);
    for (const std::string& name : ListedCommands(page.output))
      paths.push_back(path.empty() ? name : path + " " + name);
  }
  // Every command of the host, the groups' own included.
  for (const char* path : {"perft", "divide", "think", "bench", "eval", "uci", "match", "tb probe",
                           "tb generate", "tb compress", "tb verify"})
    EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
  EXPECT_EQ(Help("think").output, RunCommand(Korvane + " think -h").output);
  // The group answers `help` too: `korvane tb help [command]`.
  for (const std::string command : {"", " probe", " generate"}) {
    const CommandResult inGroup = RunCommand(Korvane + " tb help" + command);
    EXPECT_EQ(inGroup.status, 0) << command;
    EXPECT_EQ(inGroup.output, Help("tb" + command).output) << command;
  }
}

// The signature in --version is the constant, and `korvane bench` still
// prints it: a change of the engine's behaviour shows here first.
TEST(CommandLine, VersionNamesTheSignatureThatBenchPrints) {
  const CommandResult version = RunCommand(Korvane + " --version");
  ASSERT_EQ(version.status, 0);
  const std::vector<std::string> lines = Lines(version.output);
  ASSERT_EQ(lines.size(), 3u) << version.output;
  EXPECT_EQ(lines[0], "Korvane 3.14");
  EXPECT_TRUE(ContainsPattern(lines[1], "^compiler: (GCC|Clang) [0-9]+\\.[0-9]+")) << lines[1];
  EXPECT_EQ(lines[2], "bench: " + std::to_string(BenchSignatureNodes) + " nodes at depth " +
                          std::to_string(BenchDefaultDepth));
  const CommandResult bench = RunCommand(Korvane + " bench");
  ASSERT_EQ(bench.status, 0);
  EXPECT_EQ(Lines(bench.output).back().rfind(std::to_string(BenchSignatureNodes) + " nodes ", 0),
            0u)
      << Lines(bench.output).back();
}

// Modern's signatures, which `korvane bench --search modern` prints: with
// the built-in network, named or not, and with the terms.
TEST(CommandLine, ModernBenchPrintsItsSignature) {
  const struct {
    const char* options;
    long long signature;
  } cases[] = {
      {"", ModernBenchSignatureNodes},
      {" --evalfile " KORVANE_SOURCE_DIR "/tools/common/default.nnue", ModernBenchSignatureNodes},
      {" --eval terms", ModernTermsBenchSignatureNodes},
  };
  for (const auto& c : cases) {
    const CommandResult bench = RunCommand(Korvane + " bench --search modern" + c.options);
    ASSERT_EQ(bench.status, 0) << bench.output;
    EXPECT_EQ(Lines(bench.output).back().rfind(std::to_string(c.signature) + " nodes ", 0), 0u)
        << c.options << ": " << Lines(bench.output).back();
  }
}

} // namespace
