// Scripted UCI conversations with the built `korvane uci`, which drives the
// real engine library: every command, searches stopped and queried while
// they run, and bad input that must neither kill nor hang the front end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "common/bench_positions.h"
#include "common/default_network.h"
#include "eval/network.h"
#include "match/engine_process.h"
#include "platform/byte_order.h"
#include "support/random_network.h"
#include "support/run_command.h"
#include "uci/strength.h"

namespace {

constexpr int AnswerTimeoutMs = 30000; // only guards against a hang

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The word after `key` in line, or "".
std::string Field(const std::string& line, const std::string& key) {
  std::vector<std::string> w = Words(line);
  for (size_t i = 0; i + 1 < w.size(); ++i)
    if (w[i] == key) return w[i + 1];
  return "";
}

// What an info line says of its variation: the line without the figures
// that change as the search goes on.
std::string Variation(const std::string& line) {
  std::string kept;
  std::vector<std::string> w = Words(line);
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i] == "pv") {
      for (; i < w.size(); ++i) kept += " " + w[i];
      break;
    }
    bool figure = false;
    for (const char* name : {"seldepth", "time", "nodes", "nps", "hashfull", "tbhits"})
      figure = figure || w[i] == name;
    if (figure)
      ++i; // and its value
    else
      kept += " " + w[i];
  }
  return kept;
}

// The position after `moves` from `fen`.
Position After(const std::string& fen, const std::string& moves = "") {
  Position pos;
  EXPECT_EQ(ParseFen(fen, pos), "");
  for (const std::string& m : Words(moves)) {
    Move move = ParseUciMove(pos, m);
    EXPECT_NE(move, 0u) << m;
    MakeMove(pos, move);
  }
  return pos;
}

class UciProtocolThreads : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(StartEngineChild(child, std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci"));
  }
  void TearDown() override { StopEngineChild(child); }

  // Sends `line` and returns what comes back up to and including the first
  // line starting with `until`.
  std::vector<std::string> Ask(const std::string& line, const std::string& until) {
    if (!line.empty()) SendLine(child, line);
    std::vector<std::string> lines;
    for (;;) {
      std::string reply;
      ReadStatus status = ReadLine(child, reply, AnswerTimeoutMs);
      if (status != ReadStatus::Line) {
        ADD_FAILURE() << "no \"" << until << "\" after \"" << line << "\"";
        return lines;
      }
      lines.push_back(reply);
      if (reply.rfind(until, 0) == 0) return lines;
    }
  }

  // Runs a search to its bestmove; checks that every pv and currmove is
  // legal from `root` and returns the lines, the bestmove last.
  std::vector<std::string> Search(const std::string& go, const Position& root) {
    std::vector<std::string> lines = Ask(go, "bestmove");
    for (const std::string& line : lines) {
      std::vector<std::string> w = Words(line);
      for (size_t i = 0; i < w.size(); ++i) {
        if (w[i] == "currmove") {
          EXPECT_NE(ParseUciMove(root, w[i + 1]), 0u) << line;
        }
        if (w[i] != "pv") continue;
        Position pos = root;
        for (size_t j = i + 1; j < w.size(); ++j) {
          Move move = ParseUciMove(pos, w[j]);
          EXPECT_NE(move, 0u) << line;
          if (move == 0) break;
          MakeMove(pos, move);
        }
        break;
      }
    }
    return lines;
  }

  std::string BestMove(const std::vector<std::string>& lines) {
    std::vector<std::string> w = lines.empty() ? std::vector<std::string>{} : Words(lines.back());
    return w.size() >= 2 && w[0] == "bestmove" ? w[1] : "";
  }

  void ExpectLegalBestMove(const std::vector<std::string>& lines, const Position& root) {
    std::string best = BestMove(lines);
    EXPECT_NE(ParseUciMove(root, best), 0u) << "bestmove " << best;
  }

  // Waits for the front end to exit; its exit status, or -1 if it did not.
  int ExitStatus() {
    std::string line;
    while (ReadLine(child, line, AnswerTimeoutMs) == ReadStatus::Line) {}
    for (int i = 0; i < 2000 && EngineChildAlive(child); ++i) usleep(5000);
    if (EngineChildAlive(child)) return -1;
    return WIFEXITED(child.exitStatus) ? WEXITSTATUS(child.exitStatus) : -1;
  }

  // The nodes of the bench positions searched to the bench's depth, each
  // after ucinewgame: with the bench's hash the bench's signature, as a
  // fresh engine searches a position the same through UCI as through bench.
  long long BenchTotal() {
    long long total = 0;
    for (const char* fen : BenchPositions) {
      // As `korvane bench` does: the hash emptied, the histories kept.
      SendLine(child, "setoption name Clear Hash");
      SendLine(child, std::string("position fen ") + fen);
      long long nodes = 0;
      for (const std::string& line :
           Ask("go depth " + std::to_string(BenchDefaultDepth), "bestmove"))
        if (!Field(line, "nodes").empty()) nodes = std::atoll(Field(line, "nodes").c_str());
      total += nodes;
    }
    return total;
  }

  EngineChild child;
};

TEST_F(UciProtocolThreads, IdentifiesItselfAndItsOptions) {
  std::vector<std::string> lines = Ask("uci", "uciok");
  EXPECT_EQ(lines.front(), "id name Korvane 3.14");
  EXPECT_TRUE(Contains(lines, "id author "));
  EXPECT_TRUE(Contains(lines, "option name Hash type spin default 32 min 1 max 4294"));
  EXPECT_TRUE(Contains(lines, "option name Clear Hash type button"));
  EXPECT_TRUE(Contains(lines, "option name TablebasePath type string"));
  EXPECT_TRUE(Contains(lines, "option name TablebaseCacheSizeKB type spin default 1024"));
  EXPECT_TRUE(Contains(lines, "option name Move Overhead type spin default 50 min 0 max 5000"));
  EXPECT_TRUE(Contains(lines, "option name Engine Clock type check default false"));
  EXPECT_TRUE(Contains(lines, "option name Ponder type check default false"));
  EXPECT_TRUE(Contains(lines, "option name UCI_AnalyseMode type check default false"));
  EXPECT_TRUE(Contains(lines, "option name Threads type spin default 1 min 1 max 1024"));
  EXPECT_TRUE(Contains(lines, "option name MultiPV type spin default 1 min 1 max 256"));
  EXPECT_TRUE(
      Contains(lines, "option name Search type combo default Modern var Classic var Modern"));
  EXPECT_TRUE(Contains(lines, std::string("option name EvalFile type string default ") +
                                  DefaultNetworkName()));
  EXPECT_TRUE(Contains(lines, "option name Evaluation type combo default Net var Net var Terms"));
  EXPECT_TRUE(Contains(lines, "option name UCI_LimitStrength type check default false"));
  EXPECT_TRUE(Contains(lines, "option name UCI_Elo type spin default " +
                                  std::to_string(DefaultStrengthElo) + " min " +
                                  std::to_string(MinStrengthElo) + " max " +
                                  std::to_string(MaxStrengthElo)));
  // The first isready starts the engine; no path was named and the current
  // directory holds no tables, so it has nothing to say of them.
  lines = Ask("isready", "readyok");
  EXPECT_EQ(lines, std::vector<std::string>{"readyok"});
  // Options take effect at once, before the next search; a new path is
  // described again.
  for (const char* option :
       {"setoption name Hash value 8", "setoption name TablebasePath value /nonexistent",
        "setoption name TablebaseCacheSizeKB value 2048", "setoption name hash value 16",
        "setoption name Clear Hash", "setoption name Move Overhead value 0",
        "setoption name Engine Clock value true", "setoption name Ponder value true",
        "setoption name UCI_AnalyseMode value true", "setoption name UCI_Elo value 1500",
        "setoption name UCI_LimitStrength value false", "setoption name MultiPV value 2",
        "setoption name Threads value 2", "setoption name Search value modern",
        "setoption name Search value Classic", "setoption name Evaluation value terms",
        "setoption name Evaluation value Net", "setoption name MultiPV value 1",
        "setoption name Threads value 1"}) {
    SendLine(child, option);
    lines = Ask("isready", "readyok");
    EXPECT_EQ(lines.size(),
              std::string(option).find("TablebasePath") != std::string::npos ? 2u : 1u)
        << option;
    EXPECT_EQ(lines[0].rfind("info string tablebases in ", 0),
              lines.size() == 2 ? 0u : std::string::npos)
        << option;
  }
  ExpectLegalBestMove(Search("go depth 2", After(StartFen)), After(StartFen));
  // Under the engine's own clock rule too.
  ExpectLegalBestMove(Search("go wtime 1000 btime 1000", After(StartFen)), After(StartFen));
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(UciProtocolThreads, BadInputGetsAnInfoStringAndChangesNothing) {
  Ask("isready", "readyok");
  SendLine(child, "position startpos moves e2e4");
  struct {
    std::string input;
    const char* complaint;
  } cases[] = {
      {"xyzzy", "unknown command"},
      {"\x01\x7f garbage \xff\xfe", "unknown command"},
      {std::string(20000, 'x'), "unknown command"},
      {"position fen nonsense", "bad FEN"},
      {"position fen 8/8/8/8/8/8/8/8 w - - 0 1", "bad FEN"},
      {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0", "bad FEN"},
      // Legal, but more men than the engine's move lists are made for.
      {"position fen R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", "move list"},
      {"position", "position needs"},
      {"position startpos e2e4", "expected moves"},
      {"go wtime abc", "go ignored"},
      {"go depth -1", "go ignored"},
      {"go movetime", "go ignored"},
      // A long echo loses its middle, never the end that says what happened.
      {"go depth " + std::string(400, '9') + "x", "go ignored"},
      {"go bogus 3", "unknown go parameter"},
      {"setoption", "setoption needs"},
      {"setoption name Hash value 0", "Hash must be"},
      {"setoption name Hash value 4295", "Hash must be"},
      {"setoption name Hash value lots", "Hash must be"},
      {"setoption name TablebaseCacheSizeKB value 12", "TablebaseCacheSizeKB must be"},
      {"setoption name Move Overhead value -1", "Move Overhead must be"},
      {"setoption name Move Overhead value 5001", "Move Overhead must be"},
      {"setoption name Engine Clock value maybe", "Engine Clock must be"},
      {"setoption name Ponder value yes", "Ponder must be"},
      {"setoption name UCI_AnalyseMode value 1", "UCI_AnalyseMode must be"},
      {"setoption name UCI_LimitStrength value", "UCI_LimitStrength must be"},
      {"setoption name UCI_Elo value " + std::to_string(MinStrengthElo - 1), "UCI_Elo must be"},
      {"setoption name UCI_Elo value " + std::to_string(MaxStrengthElo + 1), "UCI_Elo must be"},
      {"setoption name MultiPV value 0", "MultiPV must be"},
      {"setoption name MultiPV value 257", "MultiPV must be"},
      {"setoption name Threads value 1025", "Threads must be"},
      {"setoption name Search value fast", "Search must be"},
      {"setoption name Evaluation value Both", "Evaluation must be"},
      {"setoption name NoSuchOption value 1", "unknown option"},
  };
  for (const auto& c : cases) {
    SendLine(child, c.input);
    std::vector<std::string> lines = Ask("isready", "readyok");
    ASSERT_EQ(lines.size(), 2u) << c.input.substr(0, 60);
    EXPECT_EQ(lines[0].rfind("info string ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.complaint), std::string::npos) << lines[0];
  }
  // Unknown words before a command are skipped, as the protocol asks.
  EXPECT_EQ(Ask("joho isready", "readyok").size(), 1u);
  // The position is still the one before the bad commands.
  Position afterE4 = After(StartFen, "e2e4");
  ExpectLegalBestMove(Search("go depth 1", afterE4), afterE4);

  // An illegal move ends the moves list there.
  std::vector<std::string> lines =
      Ask("position startpos moves e2e4 e7e5 e1e3 g1f3\nisready", "readyok");
  EXPECT_TRUE(Contains(lines, "info string illegal move 'e1e3'"));
  Position afterE5 = After(StartFen, "e2e4 e7e5");
  ExpectLegalBestMove(Search("go depth 1", afterE5), afterE5);
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
}

// What the front end changes in a position it accepts, it says.
TEST_F(UciProtocolThreads, PositionNotesWhatItChanges) {
  struct Case {
    const char* command;
    const char* note;
    const char* fen; // the position searched
  };
  const Case cases[] = {
      {"position fen 4k3/3p4/8/3pP3/8/8/8/4K3 w - d6",
       "info string en-passant square d6 ignored: no pawn can have just passed it",
       "4k3/3p4/8/3pP3/8/8/8/4K3 w - -"},
      // A promotion to an eighth queen beside these men is more than the
      // engine's move lists are made for; the moves end before it.
      {"position fen 7k/P7/8/8/1P6/R2NN3/2Q5/KQQQQQQ1 w - - 0 1 moves a7a8q h8h7",
       "info string move 'a7a8q' gives a side more men than a move list can hold the moves of",
       "7k/P7/8/8/1P6/R2NN3/2Q5/KQQQQQQ1 w - - 0 1"},
  };
  Ask("isready", "readyok"); // the engine starts and names its tables
  for (const Case& c : cases) {
    SendLine(child, c.command);
    std::vector<std::string> lines = Ask("isready", "readyok");
    ASSERT_EQ(lines.size(), 2u) << c.command;
    EXPECT_EQ(lines[0].rfind(c.note, 0), 0u) << lines[0];
    ExpectLegalBestMove(Search("go depth 1", After(c.fen)), After(c.fen));
  }
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
}

// Classic's reports: each iteration's variation again at its end, root
// moves from depth 6 on.
TEST_F(UciProtocolThreads, SearchesEndAsAsked) {
  Ask("uci", "uciok");
  SendLine(child, "setoption name Search value Classic");
  SendLine(child, "ucinewgame");
  SendLine(child, "position startpos");
  Ask("isready", "readyok");
  Position start = After(StartFen);

  // go infinite runs until stop; isready is answered while it runs.
  SendLine(child, "go infinite");
  std::vector<std::string> lines = Ask("isready", "readyok");
  EXPECT_FALSE(Contains(lines, "bestmove"));
  ExpectLegalBestMove(Ask("stop", "bestmove"), start);

  // A stop sent hard on the heels of go is not lost, however the threads run,
  // and waits for the first iteration: the move played is the one the search
  // reported last, never a guess. Here the side to move stands a queen down
  // and a fresh engine's first iteration takes milliseconds, long enough for
  // the stop to land inside it.
  const std::string crowded = "3k4/1q1q1q1q/q1q1q1q1/1q6/8/1Q1Q1Q1Q/Q1Q1Q1Q1/4K3 w - - 0 1";
  for (int i = 0; i < 10; ++i) {
    SendLine(child, "ucinewgame");
    SendLine(child, "position fen " + crowded);
    Ask("isready", "readyok");
    lines = Search("go infinite\nstop", After(crowded));
    std::string reported;
    for (const std::string& l : lines)
      if (l.find(" pv ") != std::string::npos) reported = Words(l.substr(l.find(" pv ")))[1];
    EXPECT_EQ(BestMove(lines), reported);
    EXPECT_FALSE(Contains(lines, "returned no move"));
  }
  SendLine(child, "position startpos");

  // The line before bestmove counts the whole search, the iteration the
  // clock cut short included: no line before it counts more nodes.
  lines = Search("go movetime 200", start);
  ExpectLegalBestMove(lines, start);
  ASSERT_GE(lines.size(), 2u);
  const std::string& counts = lines[lines.size() - 2];
  EXPECT_EQ(counts.rfind("info time ", 0), 0u) << counts;
  for (const std::string& l : lines)
    EXPECT_LE(std::atoll(Field(l, "nodes").c_str()), std::atoll(Field(counts, "nodes").c_str()))
        << l;
  ExpectLegalBestMove(Search("go wtime 2000 btime 2000 winc 20 binc 20", start), start);
  // Only the other side's clock: played as ours, not searched without end.
  ExpectLegalBestMove(Search("go btime 300", start), start);

  // A fixed depth reports every iteration, the root moves from depth 6 on,
  // and scores, nodes, time, nps and a legal pv.
  lines = Search("go depth 7", start);
  ExpectLegalBestMove(lines, start);
  for (int d = 1; d <= 7; ++d) EXPECT_TRUE(Contains(lines, "info depth " + std::to_string(d)));
  EXPECT_TRUE(Contains(lines, "currmovenumber 1"));
  // A variation is shown once: when it is reported again unchanged, a line
  // of counts alone follows.
  bool scored = false;
  std::string shown;
  for (const std::string& l : lines) {
    if (l.rfind("info time ", 0) == 0) {
      EXPECT_NE(shown, "") << "counts before any variation";
      for (const char* field : {" nodes ", " nps "})
        EXPECT_NE(l.find(field), std::string::npos) << l;
    }
    if (l.find(" score cp ") == std::string::npos) continue;
    scored = true;
    for (const char* field :
         {" seldepth ", " time ", " nodes ", " nps ", " hashfull ", " tbhits ", " pv "})
      EXPECT_NE(l.find(field), std::string::npos) << l;
    EXPECT_NE(Variation(l), shown) << "repeated: " << l;
    shown = Variation(l);
  }
  EXPECT_TRUE(scored);
  EXPECT_TRUE(Contains(lines, "info time "));

  // Mate scores count moves, negative when the engine is mated.
  Position mating = After("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  SendLine(child, "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1");
  lines = Search("go depth 3", mating);
  EXPECT_EQ(BestMove(lines), "d1d8");
  EXPECT_TRUE(Contains(lines, "score mate 1 "));
  Position mated = After("k7/8/1K6/8/8/8/8/7Q b - - 0 1");
  SendLine(child, "position fen k7/8/1K6/8/8/8/8/7Q b - - 0 1");
  lines = Search("go depth 3", mated);
  EXPECT_EQ(BestMove(lines), "a8b8");
  EXPECT_TRUE(Contains(lines, "score mate -1 "));

  // Without a legal move: the score of the end at depth 0 and no move, after
  // stop for infinite and ponder.
  const struct {
    const char* fen;
    const char* go;
    const char* score;
    bool waitsForStop;
  } ends[] = {
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", "go depth 3", "mate 0", false},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go wtime 1000 btime 1000", "cp 0", false},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go infinite", "cp 0", true},
      {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "go ponder movetime 50", "mate 0", true},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(std::string(end.go) + " in " + end.fen);
    SendLine(child, std::string("position fen ") + end.fen);
    const std::string info = std::string("info depth 0 score ") + end.score;
    if (!end.waitsForStop) {
      EXPECT_EQ(Ask(end.go, "bestmove"), (std::vector<std::string>{info, "bestmove (none)"}));
      continue;
    }
    EXPECT_EQ(Ask(end.go, "info"), std::vector<std::string>{info});
    EXPECT_EQ(Ask("isready", "readyok"), std::vector<std::string>{"readyok"});
    EXPECT_EQ(Ask("stop", "bestmove"), std::vector<std::string>{"bestmove (none)"});
  }

  // A game longer than the engine's record still gets a legal answer.
  std::string shuffle;
  for (int i = 0; i < 150; ++i) shuffle += " g1f3 g8f6 f3g1 f6g8";
  SendLine(child, "position startpos moves" + shuffle + " e2e4");
  Position afterE4 = After(StartFen, "e2e4");
  ExpectLegalBestMove(Search("go depth 3", afterE4), afterE4);

  // stop without a search has nothing to answer.
  EXPECT_EQ(Ask("stop\nisready", "readyok").size(), 1u);
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
}

// go nodes stops near the count, from the engine's reports and the rate
// between them; go mate answers at a mate short enough, without a stop; both
// give way to the other limits given with them.
TEST_F(UciProtocolThreads, NodeAndMateLimitsEndTheSearch) {
  const std::string mateInTwo = "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 1";
  const struct {
    std::string fen, go;
    int64_t maxNodes; // no info line reports more
    int lastDepth;    // 0: any
    const char* best; // "": any legal move
    const char* shown;
    const char* style = "Modern";
  } cases[] = {
      {StartFen, "go nodes 30000", 45000, 0, "", " nodes "},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go nodes 200000",
       300000, 0, "", " nodes "},
      {StartFen, "go nodes 1", 5000, 0, "", " pv "},
      {StartFen, "go nodes 100000000 depth 3", 100000000, 3, "", " nodes "},
      {mateInTwo, "go mate 2", 100000000, 0, "d5f6", "score mate 2 "},
      // The line of a mate score leads to the mate, also where Classic's
      // nodes left no move in the table for it.
      {"1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1", "go mate 3", 100000000, 0, "", " score mate ",
       "Classic"},
      {"1Q6/2p5/4N3/6pk/8/5K2/8/5b2 w - - 0 1", "go mate 3", 100000000, 0, "", " score mate "},
      {StartFen, "go mate 1 depth 4", 100000000, 4, "", " nodes "},
      {StartFen, "go mate 3 movetime 200", 100000000, 0, "", " nodes "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style + (" " + c.go) + " in " + c.fen);
    SendLine(child, std::string("setoption name Search value ") + c.style);
    SendLine(child, "ucinewgame");
    SendLine(child, "position fen " + c.fen);
    std::vector<std::string> lines = Search(c.go, After(c.fen));
    ExpectLegalBestMove(lines, After(c.fen));
    if (*c.best) {
      EXPECT_EQ(BestMove(lines), c.best);
    }
    EXPECT_TRUE(Contains(lines, c.shown));
    int deepest = 0;
    for (const std::string& l : lines) {
      std::vector<std::string> w = Words(l);
      for (size_t i = 0; i + 1 < w.size(); ++i) {
        if (w[i] == "nodes") {
          EXPECT_LE(std::atoll(w[i + 1].c_str()), c.maxNodes) << l;
        }
        if (w[i] == "depth") deepest = std::max(deepest, std::atoi(w[i + 1].c_str()));
      }
      // A line that gives mate in k shows the 2k - 1 plies to the mate.
      const auto mate = std::find(w.begin(), w.end(), "mate");
      const auto pv = std::find(w.begin(), w.end(), "pv");
      if (mate != w.end() && mate + 1 != w.end() && std::atoi((mate + 1)->c_str()) > 0) {
        EXPECT_EQ(w.end() - pv - 1, 2 * std::atoi((mate + 1)->c_str()) - 1) << l;
      }
    }
    if (c.lastDepth) {
      EXPECT_EQ(deepest, c.lastDepth);
    }
  }
  // Without a mate that short, go mate alone searches until stop.
  SendLine(child, "position startpos");
  SendLine(child, "go mate 1");
  EXPECT_FALSE(Contains(Ask("isready", "readyok"), "bestmove"));
  ExpectLegalBestMove(Ask("stop", "bestmove"), After(StartFen));
}

// MultiPV shows each iteration's best lines, distinct and sorted, as many as
// there are moves to search; searchmoves keeps the root to the legal moves
// named; no info line repeats the one before it, and every variation shows
// the linked engine's figures.
TEST_F(UciProtocolThreads, LinesAndRootMovesAsAsked) {
  const std::string pawnEnding = "7k/8/8/8/8/8/P7/K7 w - - 0 1"; // 4 legal moves
  const struct {
    std::string fen;
    int multiPv;
    const char* go;
    size_t lines;        // per depth
    const char* allowed; // the root moves that may appear; "": any
    const char* note;    // an info string expected
  } cases[] = {
      {StartFen, 3, "go depth 6", 3, "", ""},
      {pawnEnding, 6, "go depth 4", 4, "", ""},
      {StartFen, 3, "go depth 5 searchmoves a2a3 e2e5 h2h4", 2, "a2a3 h2h4",
       "info string searchmoves: e2e5 is not legal here"},
      {StartFen, 1, "go depth 5 searchmoves a2a3 h2h4", 1, "a2a3 h2h4", ""},
      {StartFen, 1, "go depth 7", 1, "", ""},
  };
  Ask("uci", "uciok");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.multiPv) + " lines, " + c.go + " in " + c.fen);
    SendLine(child, "setoption name MultiPV value " + std::to_string(c.multiPv));
    SendLine(child, "position fen " + c.fen);
    const Position root = After(c.fen);
    std::vector<std::string> lines = Search(c.go, root);
    ExpectLegalBestMove(lines, root);
    const std::vector<std::string> allowed = Words(c.allowed);
    auto isAllowed = [&](const std::string& move) {
      return allowed.empty() || std::count(allowed.begin(), allowed.end(), move) == 1;
    };
    EXPECT_TRUE(isAllowed(BestMove(lines))) << lines.back();
    if (*c.note) {
      EXPECT_TRUE(Contains(lines, c.note));
    }
    // The lines of each depth, in the order shown.
    std::map<int, std::vector<std::string>> byDepth;
    std::string previous, shown;
    for (const std::string& l : lines) {
      EXPECT_NE(l, previous) << "repeated";
      previous = l;
      if (!Field(l, "currmove").empty()) {
        EXPECT_TRUE(isAllowed(Field(l, "currmove"))) << l;
      }
      if (l.find(" pv ") == std::string::npos) continue;
      for (const char* field : {" seldepth ", " hashfull ", " tbhits ", " nodes ", " time "})
        EXPECT_NE(l.find(field), std::string::npos) << l;
      EXPECT_TRUE(isAllowed(Field(l, "pv"))) << l;
      EXPECT_NE(Variation(l), shown) << "repeated: " << l;
      shown = Variation(l);
      byDepth[std::atoi(Field(l, "depth").c_str())].push_back(l);
    }
    ASSERT_FALSE(byDepth.empty());
    if (c.lines == 1) {
      EXPECT_FALSE(Contains(lines, " multipv "));
      continue;
    }
    for (const auto& [depth, shownLines] : byDepth) {
      SCOPED_TRACE("depth " + std::to_string(depth));
      ASSERT_EQ(shownLines.size(), c.lines);
      std::vector<std::string> firstMoves;
      for (size_t i = 0; i < shownLines.size(); ++i) {
        const std::string& l = shownLines[i];
        EXPECT_EQ(Field(l, "multipv"), std::to_string(i + 1)) << l;
        EXPECT_EQ(std::count(firstMoves.begin(), firstMoves.end(), Field(l, "pv")), 0) << l;
        firstMoves.push_back(Field(l, "pv"));
        if (i > 0 && Field(l, "score") == "cp" && Field(shownLines[i - 1], "score") == "cp") {
          EXPECT_LE(std::atoi(Field(l, "cp").c_str()),
                    std::atoi(Field(shownLines[i - 1], "cp").c_str()))
              << l;
        }
      }
    }
  }
}

// No info line of a search repeats the one before it, and a currmove line
// comes only when the move or its number changes: aspiration re-searches
// report the same root move again, most of all Modern's of several lines.
TEST_F(UciProtocolThreads, NoInfoLineRepeats) {
  const std::string kiwipete = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
  const struct {
    const char* search;
    int multiPv;
    std::string fen;
    const char* go;
  } cases[] = {
      {"Modern", 3, StartFen, "go depth 11"},
      {"Modern", 5, kiwipete, "go depth 8"},
      {"Classic", 3, kiwipete, "go depth 7"},
      {"Classic", 1, StartFen, "go depth 10"},
  };
  Ask("uci", "uciok");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.search) + ", " + std::to_string(c.multiPv) + " lines, " + c.go +
                 " in " + c.fen);
    SendLine(child, "ucinewgame");
    SendLine(child, std::string("setoption name Search value ") + c.search);
    SendLine(child, "setoption name MultiPV value " + std::to_string(c.multiPv));
    SendLine(child, "position fen " + c.fen);
    std::vector<std::string> lines = Search(c.go, After(c.fen));
    std::string previous, currentMove;
    int currentMoves = 0;
    for (const std::string& l : lines) {
      EXPECT_NE(l, previous) << "repeated";
      previous = l;
      if (l.rfind("info currmove ", 0) != 0) continue;
      EXPECT_NE(l, currentMove) << "the same root move again";
      currentMove = l;
      currentMoves += 1;
    }
    EXPECT_GT(currentMoves, 0);
  }
}

// bestmove names a ponder move, legal after it, whenever the variation has
// one: a search stopped within its first iteration has shown the best move
// alone. `shown` holds the lines read before `lines`.
void ExpectPonderMove(const std::vector<std::string>& lines, const Position& root,
                      const std::vector<std::string>& shown = {}) {
  ASSERT_FALSE(lines.empty());
  const std::vector<std::string> w = Words(lines.back());
  ASSERT_GE(w.size(), 2u) << lines.back();
  bool replyShown = false;
  for (const std::vector<std::string>* part : {&shown, &lines})
    for (const std::string& l : *part) {
      const std::vector<std::string> v = Words(l);
      const auto pv = std::find(v.begin(), v.end(), "pv");
      replyShown = replyShown || (v.end() - pv >= 3 && pv[1] == w[1]);
    }
  if (!replyShown && w.size() == 2) return;
  ASSERT_EQ(w.size(), 4u) << lines.back();
  EXPECT_EQ(w[2], "ponder");
  Position next = root;
  const Move best = ParseUciMove(next, w[1]);
  ASSERT_NE(best, 0u) << lines.back();
  MakeMove(next, best);
  EXPECT_NE(ParseUciMove(next, w[3]), 0u) << lines.back();
}

// go ponder searches until ponderhit, then on the go's clock counted from the
// hit, or until stop, which answers at once; a ponder search that ends by
// itself still holds its bestmove for the hit.
TEST_F(UciProtocolThreads, PonderHitAndStopAsUciSays) {
  using std::chrono::steady_clock;
  auto msSince = [](steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start)
        .count();
  };
  Ask("uci", "uciok");
  SendLine(child, "setoption name Ponder value true");
  const Position root = After(StartFen, "e2e4");
  auto ponder = [&](const std::string& go, int waitMs) {
    SendLine(child, "ucinewgame");
    SendLine(child, "position startpos moves e2e4");
    SendLine(child, go);
    usleep(waitMs * 1000);
    std::vector<std::string> lines = Ask("isready", "readyok");
    EXPECT_FALSE(Contains(lines, "bestmove")) << go;
    return lines;
  };

  // 6 s on the clock plan a target of 198 ms and a hard limit of 793 ms; the
  // second of pondering before the hit is not taken off them.
  std::vector<std::string> shown = ponder("go ponder wtime 6000 btime 6000", 1000);
  steady_clock::time_point hit = steady_clock::now();
  std::vector<std::string> lines = Search("ponderhit", root);
  const int64_t afterHit = msSince(hit);
  EXPECT_GE(afterHit, 90); // half the target at least
  EXPECT_LT(afterHit, 6000);
  ExpectPonderMove(lines, root, shown);

  // On a loaded machine the stop may come within the first iteration.
  shown = ponder("go ponder wtime 6000 btime 6000", 200);
  steady_clock::time_point stop = steady_clock::now();
  lines = Search("stop", root);
  EXPECT_LT(msSince(stop), 1000);
  ExpectPonderMove(lines, root, shown);

  EXPECT_TRUE(Contains(ponder("go ponder depth 3", 300), "info depth 3 "));
  ExpectPonderMove(Search("ponderhit", root), root);

  // ponderhit without a ponder search is nothing to answer.
  EXPECT_EQ(Ask("ponderhit\nisready", "readyok").size(), 1u);
  // Without go ponder too, the variation's reply is named, on a warm table.
  for (int i = 0; i < 3; ++i) ExpectPonderMove(Search("go depth 5", root), root);
}

// With UCI_LimitStrength the search keeps to the plan's node budget and shows
// one line; UCI_AnalyseMode, or an infinite go, lifts the limit.
TEST_F(UciProtocolThreads, StrengthLimitKeepsToItsPlan) {
  const StrengthPlan plan = PlanStrength(MinStrengthElo);
  ASSERT_GT(plan.nodes, 0);
  ASSERT_LT(plan.nodes, 100000);
  const Position start = After(StartFen);
  auto mostNodes = [](const std::vector<std::string>& lines) {
    long long most = 0;
    for (const std::string& l : lines) most = std::max(most, std::atoll(Field(l, "nodes").c_str()));
    return most;
  };
  Ask("uci", "uciok");
  SendLine(child, "setoption name UCI_LimitStrength value true");
  SendLine(child, "setoption name UCI_Elo value " + std::to_string(MinStrengthElo));
  SendLine(child, "position startpos");
  for (int game = 0; game < 3; ++game) {
    std::vector<std::string> lines = Search("go wtime 60000 btime 60000", start);
    ExpectLegalBestMove(lines, start);
    EXPECT_FALSE(Contains(lines, " multipv "));
    EXPECT_LE(mostNodes(lines), 2 * plan.nodes + 5000);
  }
  SendLine(child, "setoption name UCI_AnalyseMode value true");
  std::vector<std::string> lines = Search("go movetime 300", start);
  EXPECT_GT(mostNodes(lines), 2 * plan.nodes + 5000);
  SendLine(child, "setoption name UCI_AnalyseMode value false");
  SendLine(child, "go infinite");
  usleep(300000);
  lines = Search("stop", start);
  EXPECT_GT(mostNodes(lines), 2 * plan.nodes + 5000);
}

// Limits of any size run as searches without end: isready and stop are
// answered, and quit leaves nothing running.
TEST_F(UciProtocolThreads, HugeLimitsStillAnswerStopAndQuit) {
  const Position start = After(StartFen);
  SendLine(child, "position startpos");
  for (const char* go :
       {"go movetime 9223372036865", "go wtime 70000000000000 btime 70000000000000",
        "go wtime 99999999999999999999999 winc 99999999999999999999999",
        "go depth 99999999999999999999", "go nodes 99999999999999999999",
        "go mate 99999999999999999999", "go ponder wtime 9223372036854775807 btime 1"}) {
    SCOPED_TRACE(go);
    SendLine(child, go);
    EXPECT_FALSE(Contains(Ask("isready", "readyok"), "bestmove"));
    ExpectLegalBestMove(Search("stop", start), start);
  }
  SendLine(child, "go ponder wtime 9223372036854775807 btime 1");
  Ask("isready", "readyok");
  SendLine(child, "ponderhit");
  EXPECT_FALSE(Contains(Ask("isready", "readyok"), "bestmove"));
  SendLine(child, "go movetime 9223372036865"); // ignored: a search is running
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
}

TEST_F(UciProtocolThreads, QuitAndEndOfInputEndASearch) {
  SendLine(child, "go infinite");
  Ask("isready", "readyok");
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);

  StopEngineChild(child, "", 0);
  ASSERT_TRUE(StartEngineChild(child, std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci"));
  SendLine(child, "go infinite");
  Ask("isready", "readyok");
  close(child.toChild); // the GUI went away
  child.toChild = -1;
  std::string line;
  EXPECT_EQ(WaitForLine(child, "bestmove", line, AnswerTimeoutMs), ReadStatus::Line);
  EXPECT_EQ(ExitStatus(), 0);
}

// Modern's evaluation as EvalFile and Evaluation choose it, each part in a
// fresh front end (Modern's histories outlast ucinewgame): a file that is
// missing, cut short, of another version or size, or whose checksum is wrong
// is refused with an info string naming the fault, and the network stays,
// whole (the bench's signature with it); Terms is the terms' search, node for
// node; a good file is loaded and searched with, and the built-in network's
// name brings that one back.
TEST_F(UciProtocolThreads, EvalFileAndEvaluationChooseModernsEvaluation) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(KORVANE_BUILD_DIR) / "uci-eval-file-test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::span<const uint8_t> builtIn = DefaultNetworkFile();
  const std::vector<uint8_t> good(builtIn.begin(), builtIn.end());
  auto write = [&](const char* name, std::vector<uint8_t> bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return (dir / name).string();
  };
  auto restart = [&] {
    StopEngineChild(child);
    ASSERT_TRUE(StartEngineChild(child, std::string("'") + KORVANE_BUILD_DIR + "/korvane' uci"));
    SendLine(child, "setoption name Hash value " + std::to_string(BenchHashMb));
  };
  std::vector<uint8_t> version = good, hidden = good, checksum = good;
  WriteU32(version.data(), NetworkVersionAt, 2);
  WriteU32(hidden.data(), NetworkHiddenAt, 48);
  checksum[NetworkHeaderBytes + 100] ^= 1;
  const struct {
    std::string file;
    std::string fault;
  } refused[] = {
      {(dir / "missing.nnue").string(), "not found"},
      {write("short.nnue", std::vector<uint8_t>(good.begin(), good.begin() + 1000)),
       "network file is cut short: 1000 of " + std::to_string(good.size()) + " bytes"},
      {write("version.nnue", version), "version 2, expected 1"},
      {write("hidden.nnue", hidden), "hidden size 48"},
      {write("checksum.nnue", checksum), "checksum mismatch"},
      {write("text.nnue", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}),
       "not a network file"},
  };
  restart();
  for (const auto& r : refused) {
    SendLine(child, "setoption name EvalFile value " + r.file);
    const std::vector<std::string> lines = Ask("isready", "readyok");
    ASSERT_EQ(lines.size(), 2u) << r.file;
    EXPECT_EQ(lines[0].rfind("info string EvalFile " + r.file + " refused: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(r.fault), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(std::string("keeping the network ") + DefaultNetworkName()),
              std::string::npos)
        << lines[0];
  }
  EXPECT_EQ(BenchTotal(), ModernBenchSignatureNodes);

  // The terms, whatever the network.
  restart();
  const std::string other = write("other.nnue", RandomNetworkFile(64, SquaredClippedRelu, 5));
  SendLine(child, "setoption name Evaluation value Terms");
  EXPECT_EQ(Ask("setoption name EvalFile value " + other + "\nisready", "readyok").front(),
            "info string network " + other + " loaded: 64 hidden");
  EXPECT_EQ(BenchTotal(), ModernTermsBenchSignatureNodes);

  // Another network searches as the bench's first position does with it.
  restart();
  SendLine(child, "setoption name EvalFile value " + other);
  Ask("isready", "readyok");
  SendLine(child, std::string("position fen ") + BenchPositions[0]);
  long long nodes = 0;
  for (const std::string& line :
       Search("go depth " + std::to_string(BenchDefaultDepth), After(BenchPositions[0])))
    if (!Field(line, "nodes").empty()) nodes = std::atoll(Field(line, "nodes").c_str());
  const CommandResult bench = RunCommand(Korvane + " bench --search modern --evalfile " + other);
  ASSERT_EQ(bench.status, 0) << bench.output;
  EXPECT_EQ(Field(bench.output, "nodes"), std::to_string(nodes));
  Network network;
  ASSERT_TRUE(LoadNetwork(network, builtIn).loaded);
  EXPECT_EQ(Ask(std::string("setoption name EvalFile value ") + DefaultNetworkName() + "\nisready",
                "readyok")
                .front(),
            std::string("info string network ") + DefaultNetworkName() +
                " loaded: " + std::to_string(network.hidden) + " hidden");
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);
  fs::remove_all(dir);
}

// Clear Hash and ucinewgame start the engine afresh: a search repeated on a
// warm table visits fewer nodes, one after either visits the same as the first.
TEST_F(UciProtocolThreads, ClearHashAndNewGameStartAfresh) {
  Position start = After(StartFen);
  auto nodes = [&]() {
    std::vector<std::string> lines = Search("go depth 7", start);
    std::string last;
    for (const std::string& l : lines)
      if (l.find(" nodes ") != std::string::npos) last = l;
    std::vector<std::string> w = Words(last);
    for (size_t i = 0; i + 1 < w.size(); ++i)
      if (w[i] == "nodes") return std::atoll(w[i + 1].c_str());
    return -1ll;
  };
  // Clear Hash empties the hash tables alone: Classic, which starts its
  // history afresh at each search, then searches as it did first.
  SendLine(child, "setoption name Search value Classic");
  SendLine(child, "position startpos");
  const long long fresh = nodes();
  ASSERT_GT(fresh, 0);
  EXPECT_LT(nodes(), fresh);
  SendLine(child, "setoption name Clear Hash");
  EXPECT_EQ(nodes(), fresh);
  // ucinewgame forgets all the searches learnt, Modern's histories too.
  for (const char* style : {"Classic", "Modern"}) {
    SCOPED_TRACE(style);
    SendLine(child, std::string("setoption name Search value ") + style);
    SendLine(child, "ucinewgame");
    SendLine(child, "position startpos");
    const long long first = nodes();
    ASSERT_GT(first, 0);
    EXPECT_LT(nodes(), first);
    nodes();
    SendLine(child, "ucinewgame");
    SendLine(child, "position startpos");
    EXPECT_EQ(nodes(), first);
  }
}

// Hash takes effect at setoption, on the engine that runs: a small table
// fills up where a large one does not.
TEST_F(UciProtocolThreads, HashTakesEffectAtSetOption) {
  const Position start = After(StartFen);
  auto lastFigure = [&](const std::vector<std::string>& lines, const std::string& key) {
    long long value = -1;
    for (const std::string& l : lines)
      if (!Field(l, key).empty()) value = std::atoll(Field(l, key).c_str());
    return value;
  };
  SendLine(child, "setoption name Search value Classic");
  SendLine(child, "position startpos");
  Ask("isready", "readyok");
  SendLine(child, "setoption name Hash value 1");
  EXPECT_GT(lastFigure(Search("go depth 9", start), "hashfull"), 900);
  SendLine(child, "setoption name Hash value 256");
  EXPECT_LT(lastFigure(Search("go depth 9", start), "hashfull"), 100);
}

// An engine that reports illegal moves or finds none: nothing illegal reaches
// the GUI, and the front end says what it did instead.
TEST_F(UciProtocolThreads, EngineMisbehaviourNeverReachesTheGui) {
  Position start = After(StartFen);
  for (const char* mode : {"none", "illegal", "garbage"}) {
    SCOPED_TRACE(mode);
    StopEngineChild(child, "", 0);
    ASSERT_TRUE(StartEngineChild(child, std::string("env KORVANE_ENGINE='") + KORVANE_BUILD_DIR +
                                            "/misbehaving_engine.eng' KORVANE_MISBEHAVE=" + mode +
                                            " '" + KORVANE_BUILD_DIR + "/korvane' uci"));
    EXPECT_EQ(Ask("uci", "uciok").front(), "id name Misbehaving");
    SendLine(child, "position startpos");
    std::vector<std::string> lines = Search("go depth 1", start);
    ExpectLegalBestMove(lines, start);
    EXPECT_FALSE(Contains(lines, "currmove"));
    if (std::string(mode) == "none") {
      EXPECT_TRUE(Contains(lines, "info string the engine returned no move; playing the first "
                                  "legal move"));
    } else if (std::string(mode) == "garbage") {
      EXPECT_TRUE(
          Contains(lines, "info string the engine returned the illegal move word ffffffff"));
    } else {
      EXPECT_TRUE(Contains(lines, "info string the engine returned the illegal move e2e5"));
      EXPECT_TRUE(Contains(lines, "score mate 4 "));
      EXPECT_TRUE(Contains(lines, " nodes 1234 "));
      for (const std::string& l : lines) {
        if (l.find(" pv ") != std::string::npos) {
          EXPECT_EQ(l.substr(l.find(" pv ")), " pv e2e4 e7e5");
        }
      }
    }
    SendLine(child, "quit");
    EXPECT_EQ(ExitStatus(), 0);
  }
}

// The tablebase options reach the engine through a configuration file of the
// front end's own; their defaults come from the file the engine would read,
// else the default table directory; the front end says what it found.
TEST_F(UciProtocolThreads, TablebaseSettingsReachTheEngine) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(KORVANE_BUILD_DIR) / "uci_tablebase_test";
  fs::remove_all(dir);
  fs::create_directories(dir / "first");
  fs::create_directories(dir / "second");
  fs::create_directories(dir / "kqk");
  // Files of the wrong size: the engine reports and skips them.
  std::ofstream(dir / "first" / "kqk.nbw") << "not a table";
  std::ofstream(dir / "second" / "krk.nbw") << "not a table";
  std::string ini = "[Tablebase]\nPath=" + (dir / "first").string() + "\nCacheSizeKB=4096\n";
  std::ofstream(dir / "Velmoral.ini") << ini;
  ASSERT_EQ(
      std::system(("'" + std::string(KORVANE_BUILD_DIR) + "/korvane' tb generate kqk --out '" +
                   (dir / "kqk").string() + "' >/dev/null")
                      .c_str()),
      0);

  // No configured path: the default directory, with a real table in it.
  fs::create_directories(dir / "data" / "korvane");
  fs::create_directory_symlink(dir / "kqk", dir / "data" / "korvane" / "tablebases");
  fs::create_directories(dir / "no-ini");
  const std::string defaults = (dir / "data" / "korvane" / "tablebases").string();
  StopEngineChild(child, "", 0);
  ASSERT_TRUE(StartEngineChild(child, "env KORVANE_INI_DIR='" + (dir / "no-ini").string() +
                                          "' XDG_DATA_HOME='" + (dir / "data").string() + "' '" +
                                          KORVANE_BUILD_DIR + "/korvane' uci"));
  EXPECT_TRUE(
      Contains(Ask("uci", "uciok"), "option name TablebasePath type string default " + defaults));
  EXPECT_TRUE(Contains(Ask("isready", "readyok"), "info string tablebases in " + defaults +
                                                      ": 1 3-man, 0 4-man and 0 5-man tables"));
  SendLine(child, "position fen 8/8/8/4k3/8/8/8/4K2Q w - - 0 1");
  EXPECT_TRUE(
      Contains(Search("go depth 3", After("8/8/8/4k3/8/8/8/4K2Q w - - 0 1")), "score mate 7 "));

  // No path anywhere, but tables in the current directory: those are named.
  fs::create_directories(dir / "empty-data");
  StopEngineChild(child, "", 0);
  ASSERT_TRUE(StartEngineChild(child,
                               "env KORVANE_INI_DIR='" + (dir / "no-ini").string() +
                                   "' XDG_DATA_HOME='" + (dir / "empty-data").string() + "' '" +
                                   KORVANE_BUILD_DIR + "/korvane' uci",
                               (dir / "kqk").string()));
  EXPECT_EQ(Ask("isready", "readyok"),
            (std::vector<std::string>{
                "info string tablebases in the current directory: 1 3-man, 0 4-man and 0 5-man "
                "tables",
                "readyok"}));

  // The engine's own file names a path: that one.
  StopEngineChild(child, "", 0);
  ASSERT_TRUE(StartEngineChild(child, "env KORVANE_INI_DIR='" + dir.string() + "' '" +
                                          KORVANE_BUILD_DIR + "/korvane' uci"));
  std::vector<std::string> lines = Ask("uci", "uciok");
  EXPECT_TRUE(
      Contains(lines, "option name TablebasePath type string default " + (dir / "first").string()));
  EXPECT_TRUE(Contains(lines, "option name TablebaseCacheSizeKB type spin default 4096 "));
  lines = Ask("isready", "readyok");
  EXPECT_TRUE(Contains(lines, "info string *** ")) << "the engine did not see the first path";
  EXPECT_TRUE(Contains(lines, "kqk.nbw"));

  SendLine(child, "setoption name TablebasePath value " + (dir / "second").string());
  lines = Ask("isready", "readyok");
  EXPECT_TRUE(Contains(lines, "krk.nbw"));
  EXPECT_FALSE(Contains(lines, "kqk.nbw"));
  // With a real table the mates come out in UCI terms, as the Gaviota tables
  // give them: mate 7 for White to move, mate -9 for Black.
  SendLine(child, "setoption name TablebasePath value " + (dir / "kqk").string());
  for (const char* side : {"w", "b"}) {
    std::string fen = std::string("8/8/8/4k3/8/8/8/4K2Q ") + side + " - - 0 1";
    SendLine(child, "position fen " + fen);
    lines = Search("go depth 3", After(fen));
    EXPECT_TRUE(Contains(lines, *side == 'w' ? "score mate 7 " : "score mate -9 ")) << fen;
  }
  // Odd paths never hold up the front end: a megabyte of path, of which the
  // engine reads 509 characters, and a FIFO named like a table.
  std::string eights;
  for (int i = 0; i < 1 << 19; ++i) eights += "8/";
  SendLine(child, "setoption name TablebasePath value " + eights);
  EXPECT_TRUE(Contains(Ask("isready", "readyok"), "the directory does not exist"));
  fs::create_directories(dir / "fifo");
  ASSERT_EQ(mkfifo((dir / "fifo" / "kqk.nbw").c_str(), 0600), 0);
  SendLine(child, "setoption name TablebasePath value " + (dir / "fifo").string());
  EXPECT_TRUE(Contains(Ask("isready", "readyok"),
                       "info string tablebases in " + (dir / "fifo").string() + ": none"));
  SendLine(child, "quit");
  EXPECT_EQ(ExitStatus(), 0);

  // The user's file is read, never written.
  std::ifstream in(dir / "Velmoral.ini");
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), ini);
}

} // namespace
