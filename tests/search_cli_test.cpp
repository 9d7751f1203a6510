// `korvane think` and `korvane bench` as built, driving the engine module
// through its exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"

namespace {

TEST(SearchCli, ThinkPrintsEachVariationAndTheBestMove) {
  struct {
    const char* arguments;
    const char* lastPv; // pattern of the last variation line
    const char* best;
  } cases[] = {
      {"startpos --depth 5", R"(^depth  5  score [+-][0-9]+\.[0-9][0-9] .* pv [^ ]+)",
       R"(^bestmove [a-h][1-8][a-h][1-8]$)"},
      {"'r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1' --depth 6",
       R"(score mate 2 .* pv Nf6\+ gxf6 Bxf7#$)", "^bestmove d5f6$"},
      // Black to move after Nf6+ is mated in one more move.
      {"'r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1' d5f6 --depth 6",
       R"(score mate -1 .* pv gxf6 Bxf7#$)", "^bestmove g7f6$"},
      // No move at all: named for what it is, not "mate 0".
      {"'7k/6Q1/6K1/8/8/8/8/8 b - - 0 1' --depth 5", R"(score checkmate .* pv$)",
       "^bestmove 0000$"},
      {"'7k/5Q2/6K1/8/8/8/8/8 b - -' --depth 5", R"(score stalemate .* pv$)", "^bestmove 0000$"},
      {"startpos e2e4 e7e5 --clock 1 --inc 0", R"(^depth +[0-9]+ )",
       R"(^bestmove [a-h][1-8][a-h][1-8]$)"},
      {"startpos --time 0.5", R"(^depth +[0-9]+ )", R"(^bestmove [a-h][1-8][a-h][1-8]$)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult result = RunCommand(Korvane + " think " + c.arguments + " </dev/null");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_GE(lines.size(), 2u) << result.output;
    EXPECT_TRUE(ContainsPattern(lines.back(), c.best)) << lines.back();
    EXPECT_TRUE(ContainsPattern(lines[lines.size() - 2], c.lastPv)) << lines[lines.size() - 2];
    // No line repeats the depth, score and variation of the one before it.
    std::string shown;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const std::string& l = lines[i];
      EXPECT_TRUE(ContainsPattern(l, R"(^depth +[0-9]+  score .* time .* nodes .* nps )")) << l;
      const std::string variation = l.substr(0, l.find(" time ")) + l.substr(l.find(" pv"));
      EXPECT_NE(variation, shown) << "repeated: " << l;
      shown = variation;
    }
  }
}

// With a search style, threads or several lines, think uses the linked
// engine: its lines show seldepth, hashfull and tbhits, and --multipv N shows
// N distinct lines per depth, best first, numbered in order.
TEST(SearchCli, ThinkWithTheLinkedEngineShowsItsFiguresAndLines) {
  const struct {
    const char* arguments;
    int lines;
    int depth;
  } cases[] = {
      {"startpos --depth 5 --multipv 3", 3, 5},
      // More lines asked than moves: one per move (a king and a pawn: 4).
      {"'7k/8/8/8/8/8/P7/K7 w - - 0 1' --depth 4 --multipv 6", 4, 4},
      {"startpos --depth 4 --threads 2", 1, 4},
      {"startpos --depth 4 --search modern", 1, 4},
      {"startpos --depth 4 --search classic", 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const CommandResult result = RunCommand(Korvane + " think " + c.arguments + " </dev/null");
    ASSERT_EQ(result.status, 0) << result.output;
    const std::vector<std::string> lines = Lines(result.output);
    ASSERT_GE(lines.size(), 2u) << result.output;
    EXPECT_TRUE(ContainsPattern(lines.back(), "^bestmove [a-h][1-8][a-h][1-8]$")) << lines.back();
    std::vector<std::vector<std::string>> firstMoves(c.depth + 1);
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      const std::string& l = lines[i];
      EXPECT_TRUE(ContainsPattern(l, R"(^depth +[0-9]+  seldepth +[0-9]+  (multipv [0-9]+  )?)"
                                     R"(score .* nodes .* nps .* hashfull +[0-9]+  tbhits [0-9]+ )"
                                     R"( pv)"))
          << l;
      int depth = 0, number = 0;
      char move[16] = "";
      if (c.lines == 1) continue;
      ASSERT_EQ(std::sscanf(l.c_str(), "depth %d seldepth %*d multipv %d", &depth, &number), 2)
          << l;
      ASSERT_TRUE(depth >= 1 && depth <= c.depth) << l;
      EXPECT_EQ(number, static_cast<int>(firstMoves[depth].size()) + 1) << l;
      std::sscanf(l.c_str() + l.find(" pv ") + 4, "%15s", move);
      EXPECT_EQ(std::count(firstMoves[depth].begin(), firstMoves[depth].end(), move), 0) << l;
      firstMoves[depth].push_back(move);
    }
    if (c.lines == 1) continue;
    for (int d = 1; d <= c.depth; ++d)
      EXPECT_EQ(firstMoves[d].size(), static_cast<size_t>(c.lines)) << "depth " << d;
  }
}

// On a terminal the status line is redrawn, from a thread of its own, with the
// elapsed time while one root move takes long, not only when the root move
// changes: no two times shown lie far apart. `script` gives it a terminal.
TEST(SearchCliThreads, ThinkRedrawsItsStatusLineOnATerminal) {
  const CommandResult result = RunCommand(
      "script -qec " + ShellQuote(Korvane + " think startpos --time 3") + " /dev/null </dev/null");
  ASSERT_EQ(result.status, 0) << result.output;
  std::vector<double> times;
  for (size_t at = 0; (at = result.output.find("time ", at)) != std::string::npos;) {
    at += 5;
    times.push_back(std::strtod(result.output.c_str() + at, nullptr));
  }
  ASSERT_GE(times.size(), 2u) << result.output;
  EXPECT_GE(times.back(), 2.5) << result.output;
  double longestGap = 0;
  for (size_t i = 1; i < times.size(); ++i)
    longestGap = std::max(longestGap, times[i] - times[i - 1]);
  EXPECT_LT(longestGap, 0.75) << result.output;
}

TEST(SearchCli, ThinkRefusesBadArguments) {
  for (const char* arguments :
       {"", "startpos --depth 0", "startpos --time", "startpos --bogus 1",
        "startpos --depth 3 e2e4", "startpos e2e5", "startpos --hash 0", "startpos --search fast",
        "startpos --threads 0", "startpos --threads 1025", "startpos --multipv 0",
        "startpos --multipv 257"}) {
    const CommandResult result = RunCommand(Korvane + " think " + arguments + " 2>&1");
    EXPECT_EQ(result.status, 2) << arguments;
    EXPECT_NE(result.output.find("think: "), std::string::npos) << result.output;
  }
}

TEST(SearchCli, BenchIsDeterministic) {
  const CommandResult first = RunCommand(Korvane + " bench 3");
  const CommandResult second = RunCommand(Korvane + " bench 3");
  ASSERT_EQ(first.status, 0);
  const std::vector<std::string> a = Lines(first.output), b = Lines(second.output);
  ASSERT_GE(a.size(), 31u);
  ASSERT_EQ(a.size(), b.size());
  const char* total = "^[0-9]+ nodes [0-9]+ nps$";
  ASSERT_TRUE(ContainsPattern(a.back(), total)) << a.back();
  ASSERT_TRUE(ContainsPattern(b.back(), total)) << b.back();
  EXPECT_EQ(std::stoll(a.back()), std::stoll(b.back()));
  long long sum = 0;
  for (size_t i = 0; i + 1 < a.size(); ++i) {
    long long nodes = 0;
    ASSERT_EQ(std::sscanf(a[i].c_str(), "position %*d nodes %lld", &nodes), 1) << a[i];
    sum += nodes;
  }
  EXPECT_EQ(sum, std::stoll(a.back()));
}

} // namespace
