// The search of several lines and of chosen root moves: what each iteration
// reports, which moves it may consider, and what a stop leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "egtb/tb_adapter.h"
#include "search/classic/think.h"
#include "search/hash_tables.h"
#include "search/scores.h"
#include "search/search_state.h"
#include "support/tb_files.h"
#include "support/test_engine.h"
#include "tbgen/run_plan.h"

namespace {

// Runs ThinkClassic on one position and checks the lines it reports at each depth, with root moves
// chosen or stopped at will. MultiPvSearch owns the tables and the game; its Run points the report
// callbacks at a Recorder, which stamps each line with the depth announced last, and LinesAt picks
// them out again by that depth. Nothing resets the Recorder between runs, so the tests build a new
// MultiPvSearch for each search.
struct Line {
  int depth, index, count, score;
  std::vector<Move> pv;
};

// What one search reported, line by line.
struct Recorder {
  // Zero until the first depth report. The default stopAtDepth equals it, so a root move announced
  // before any depth would raise the stop.
  int depth = 0;
  std::vector<Line> lines;
  Move bestReported = 0;
  int bestScore = 0;
  // Raised when the search announces its first root move at this depth.
  int stopAtDepth = 0;
  // Read by the search through SearchLimits while a callback sets it; once raised it stays raised.
  std::atomic<int> stop{0};
};

// The lambdas capture nothing and reach their Recorder through the context argument. It is null
// here, and Run fills it in on a copy.
const SearchReports Recording = {
    nullptr,
    [](void* c, int depth) { static_cast<Recorder*>(c)->depth = depth; },
    [](void* c, Move, int, int) {
      Recorder& r = *static_cast<Recorder*>(c);
      if (r.depth == r.stopAtDepth) r.stop = 1;
    },
    [](void* c, const Move* pv, int score, int) {
      Recorder& r = *static_cast<Recorder*>(c);
      // Each report overwrites the one before, so after a search these two hold the last variation
      // reported.
      r.bestReported = pv[0];
      r.bestScore = score;
    },
    [](void* c, int index, int count, const Move* pv, int score, int) {
      Recorder& r = *static_cast<Recorder*>(c);
      Line line{r.depth, index, count, score, {}};
      // The variation ends at a zero move; the line keeps its own copy of the moves before it.
      for (int i = 0; pv[i] != 0; ++i) line.pv.push_back(pv[i]);
      r.lines.push_back(line);
    },
};

struct Searcher {
  SearchWorker worker;
  HashTables tables;
  Game game;
};

struct MultiPvSearch {
  // Declared first so that it is built before the constructor body parses the position and
  // destroyed after the other members.
  TestEngine engine; // the hash keys and the geometry
  std::unique_ptr<Searcher> s = std::make_unique<Searcher>();
  Recorder recorder;
  Position root{};

  // A failed parse is only recorded: gtest's fatal assertions cannot be used in a constructor.
  explicit MultiPvSearch(const char* fen) {
    SizeHashTables(s->tables, 1);
    EXPECT_EQ(ParseFen(fen, root), "") << fen;
    s->game.rootPosition = root;
    // The game consists of the root alone, its key at index 1, the index gameLength names.
    s->game.gameKeys[1] = root.key;
    s->game.gameLength = 1;
  }
  ~MultiPvSearch() { FreeHashTables(s->tables); }

  Move Uci(const std::string& text) const { return ParseUciMove(root, text); }

  // The chosen moves must fit into options.searchMoves. With none given the count is 0 and the
  // root is unrestricted.
  Move Run(int multiPv, int maxDepth, const std::vector<Move>& searchMoves = {}) {
    SearchOptions options;
    options.multiPv = multiPv;
    options.searchMoveCount = static_cast<int>(searchMoves.size());
    std::copy(searchMoves.begin(), searchMoves.end(), options.searchMoves);
    SearchLimits limits;
    limits.maxDepth = maxDepth;
    limits.stop = &recorder.stop;
    SearchReports reports = Recording;
    reports.context = &recorder;
    return static_cast<Move>(
        ThinkClassic(s->worker, s->tables, s->game, limits, reports, MainRootPolicy(options)));
  }

  std::vector<Line> LinesAt(int depth) const {
    std::vector<Line> out;
    for (const Line& l : recorder.lines)
      if (l.depth == depth) out.push_back(l);
    return out;
  }

  // Every move of the variation is legal in turn.
  bool Playable(const std::vector<Move>& pv) const {
    Position pos = root;
    for (Move m : pv) {
      // Writing the move as text and parsing it in the current position must give the same move
      // word, flags included; the position then advances, so each move is judged after those
      // before it.
      if (ParseUciMove(pos, MoveToUci(m)) != m) return false;
      MakeMove(pos, m);
    }
    return true;
  }
};

std::string Names(const std::vector<Line>& lines) {
  std::string out;
  // Names are built for traces before the tests check for empty variations, hence the zero move in
  // place of a missing first one.
  for (const Line& l : lines) out += MoveToUci(l.pv.empty() ? 0 : l.pv[0]) + " ";
  return out;
}

TEST(SearchMultiPv, EachDepthReportsDistinctLinesBestFirst) {
  // In the second, a later line of some iterations outscores an earlier one
  // before the lines are sorted.
  for (const char* fen : {"r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
                          "r1bq1rk1/ppp2ppp/2n1pn2/3p4/1bPP4/2NBPN2/PP3PPP/R1BQK2R w KQ - 2 7"}) {
    SCOPED_TRACE(fen);
    MultiPvSearch search(fen);
    const Move best = search.Run(3, 6);
    for (int depth = 1; depth <= 6; ++depth) {
      const std::vector<Line> lines = search.LinesAt(depth);
      SCOPED_TRACE("depth " + std::to_string(depth) + ": " + Names(lines));
      ASSERT_EQ(lines.size(), 3u);
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].index, i);
        EXPECT_EQ(lines[i].count, 3);
        ASSERT_FALSE(lines[i].pv.empty());
        EXPECT_TRUE(search.Playable(lines[i].pv));
        if (i > 0) {
          // Equal scores may stand in either order, but the first moves must differ from those of
          // every earlier line: the third is compared with both others.
          EXPECT_GE(lines[i - 1].score, lines[i].score);
          for (int j = 0; j < i; ++j) EXPECT_NE(lines[j].pv[0], lines[i].pv[0]);
        }
      }
    }
    // The best line is the search's answer, its report and the worker's
    // variation, from which the next search chooses its start depth.
    const std::vector<Line> last = search.LinesAt(6);
    EXPECT_EQ(best, last[0].pv[0]);
    EXPECT_EQ(search.recorder.bestReported, best);
    EXPECT_EQ(search.recorder.bestScore, last[0].score);
    EXPECT_EQ(search.s->worker.pvTable[0][0], best);
    EXPECT_EQ(search.s->worker.lastCompletedDepth, 6);
  }
}

TEST(SearchMultiPv, OnlyTheChosenRootMovesAreSearched) {
  // Squares count rank * 8 + file from zero: 12 = 1 * 8 + 4 and 36 = 4 * 8 + 4.
  const Move notLegal = MakeMoveWord(12, 36, 0); // e2e5
  // The expected number of lines is the smaller of multiPv and the root moves left to search: two
  // chosen moves with multiPv 3 give 2, a king with three moves and multiPv 10 gives 3.
  struct {
    const char* name;
    const char* fen;
    std::vector<std::string> searchMoves;
    bool withIllegal;
    int multiPv;
    size_t lines;
  } cases[] = {
      {"two pawn moves, one line", StartFen, {"a2a3", "h2h4"}, false, 1, 1},
      {"two pawn moves, more lines than moves", StartFen, {"a2a3", "h2h4"}, false, 3, 2},
      {"an illegal move is ignored", StartFen, {"a2a3"}, true, 3, 1},
      {"only illegal moves: every move", StartFen, {}, true, 3, 3},
      {"a bare king's three moves", "8/8/8/8/8/6k1/8/K7 w - - 0 1", {}, false, 10, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MultiPvSearch search(c.fen);
    std::vector<Move> moves;
    for (const std::string& m : c.searchMoves) moves.push_back(search.Uci(m));
    if (c.withIllegal) moves.push_back(notLegal);
    const Move best = search.Run(c.multiPv, 4, moves);
    auto allowed = [&](Move m) {
      // Without chosen moves any move passes, which covers the case whose only entry is the
      // illegal move.
      return c.searchMoves.empty() || std::find(moves.begin(), moves.end(), m) != moves.end();
    };
    EXPECT_TRUE(allowed(best)) << MoveToUci(best);
    for (int depth = 1; depth <= 4; ++depth) {
      const std::vector<Line> lines = search.LinesAt(depth);
      SCOPED_TRACE("depth " + std::to_string(depth) + ": " + Names(lines));
      ASSERT_EQ(lines.size(), c.lines);
      for (const Line& l : lines) {
        // The count reported is the number of lines there are, not the number asked for.
        EXPECT_EQ(l.count, static_cast<int>(c.lines));
        EXPECT_TRUE(allowed(l.pv[0]));
      }
    }
  }
}

TEST(SearchMultiPv, AMateLeadsAndTheOtherLinesGoOn) {
  // The rook mates on d8, as Black's own pawns shut the king in.
  MultiPvSearch search("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  const Move best = search.Run(2, 5);
  EXPECT_EQ(best, search.Uci("d1d8"));
  const std::vector<Line> last = search.LinesAt(5);
  ASSERT_EQ(last.size(), 2u) << "a decisive best line must not end a search of two lines";
  // A mate scores MateScore less its distance in plies, here one.
  EXPECT_EQ(last[0].score, MateScore - 1);
  EXPECT_LT(last[1].score, DecisiveScore);
}

TEST(SearchMultiPv, AStoppedIterationKeepsTheLastCompletedLines) {
  MultiPvSearch search("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
  // The stop comes with the first root move announced at depth 6, before any line of that
  // iteration is finished.
  search.recorder.stopAtDepth = 6;
  const Move best = search.Run(3, 8);
  EXPECT_TRUE(search.LinesAt(6).empty());
  const std::vector<Line> kept = search.LinesAt(5);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(best, kept[0].pv[0]);
  // The limit was 8, but an interrupted iteration does not count as completed.
  EXPECT_EQ(search.s->worker.lastCompletedDepth, 5);
}

// With the tables a line's mate is its move's: the score the tables give
// after the move, and a mate in one only when the move mates. No line reads
// past the root moves (lines after the best one once took their move from
// before the first, and with it another line's score).
TEST(SearchMultiPv, MatesOfEveryLineAreTheirMoves) {
  TbTempDirectory dir;
  TbGenRunOptions generate;
  // One ending for each case below: the rook's and the queen's.
  generate.names = {"krk", "kqk"};
  generate.out = dir.path();
  generate.memoryBytes = TbGenDefaultMemory();
  ASSERT_EQ(TbGenRun(generate), "");
  const struct {
    const char* fen;
    int lines, depth;
  } cases[] = {
      {"3k4/8/1K6/6R1/8/8/8/8 w - - 0 1", 3, 4},
      {"3k4/8/1K6/8/6Q1/8/8/8 w - - 0 1", MaxMultiPv, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    MultiPvSearch search(c.fen);
    TbConfigureFrom(dir.path().c_str(), "");
    // Both endings have three men. Without this check the scores could come from the search alone.
    ASSERT_EQ(TbMaxMen, 3);
    search.Run(c.lines, c.depth);
    const std::vector<Line> last = search.LinesAt(c.depth);
    ASSERT_FALSE(last.empty());
    for (const Line& l : last) {
      SCOPED_TRACE(Names({l}) + std::to_string(l.score));
      ASSERT_FALSE(l.pv.empty());
      EXPECT_TRUE(search.Playable(l.pv));
      // A line that does not win, such as one that gives the piece away, need only be playable.
      if (l.score <= DecisiveScore) continue;
      Position after = search.root;
      ASSERT_TRUE(MakeMove(after, l.pv[0]));
      // The probe scores for the side to move, now the defender, at ply 1; negated, it is the
      // mover's score. A mating move probes as 1 - MateScore and so must be reported as MateScore
      // - 1.
      EXPECT_EQ(-TbProbePosition(after, 1), l.score);
      MoveList replies;
      if (l.score == MateScore - 1) {
        // Having no reply is not enough, since stalemate has none either; the king must also be in
        // check.
        EXPECT_TRUE(after.inCheck && LegalMoves(after, replies) == 0);
      }
    }
    TbShutdown();
  }
}

} // namespace
