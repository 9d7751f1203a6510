// The match runner: adjudication, forfeits and PGN with scripted engines, and
// a short match between two real engines.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "match/match_runner.h"

namespace {

// Without the shell quotes of the command-line test: this string goes into the settings as it is,
// not through an outer shell.
std::string Scripted(const std::string& moves) {
  return std::string("bash ") + KORVANE_SOURCE_DIR + "/tests/support/scripted_engine.sh " + moves;
}

// One scripted game and the outcome it must have. The scripts hold each side's own moves in UCI
// notation, or a word such as crash or wait in place of a move. As engine 0 has White here,
// offender 0 goes with the result 0-1 and offender 1 with 1-0.
struct ScriptedGame {
  const char* name;
  const char* fen;
  const char* whiteScript;
  const char* blackScript;
  GameEnd end;
  const char* result;
  int offender; // engine index, -1 for none
};

// Engine 0 plays White in the first game.
const ScriptedGame ScriptedGames[] = {
    {"checkmate", StartFen, "f2f3 g2g4", "e7e5 d8h4", GameEnd::Checkmate, "0-1", -1},
    {"stalemate", "7k/8/6K1/8/8/8/8/5Q2 w - - 0 1", "f1f7", "", GameEnd::Stalemate, "1/2-1/2", -1},
    {"repetition", StartFen, "g1f3 f3g1 g1f3 f3g1", "g8f6 f6g8 g8f6 f6g8", GameEnd::Repetition,
     "1/2-1/2", -1},
    {"fifty moves", "7k/8/8/8/8/8/R7/K7 w - - 99 80", "a1b1", "", GameEnd::FiftyMoves, "1/2-1/2",
     -1},
    {"insufficient material", "7k/8/8/8/8/8/1n6/K7 w - - 0 1", "a1b2", "",
     GameEnd::InsufficientMaterial, "1/2-1/2", -1},
    {"illegal move", StartFen, "e2e5", "", GameEnd::IllegalMove, "0-1", 0},
    {"null move while moves exist", StartFen, "e2e4", "0000", GameEnd::IllegalMove, "1-0", 1},
    {"crash", StartFen, "e2e4", "crash", GameEnd::EngineFailure, "1-0", 1},
    {"time forfeit", StartFen, "wait", "", GameEnd::TimeForfeit, "0-1", 0},
};

class MatchRunnerTest : public ::testing::Test {};

// Each row is a match of one game with settings of its own, so no count carries over from the row
// before. The trace names the row in a failure message.
TEST_F(MatchRunnerTest, AdjudicatesAndForfeitsScriptedGames) {
  for (const ScriptedGame& c : ScriptedGames) {
    SCOPED_TRACE(c.name);
    MatchSettings settings;
    settings.engines[0].command = Scripted(c.whiteScript);
    settings.engines[1].command = Scripted(c.blackScript);
    settings.games = 1;
    settings.baseMs = 1000;
    // Without an increment White has one second for the whole game, which keeps the row that waits
    // for the time forfeit short.
    settings.incrementMs = 0;
    settings.marginMs = 50;
    // One opening without moves, so the game starts on the row's own position.
    settings.openings = {{c.fen, {}}};
    MatchSummary summary;
    ASSERT_EQ(RunMatch(settings, summary), "");
    ASSERT_EQ(summary.games.size(), 1u);
    const GameOutcome& game = summary.games[0];
    // The names are compared instead of the enum values so that a failure prints readable text,
    // with the runner's detail beside it.
    EXPECT_EQ(GameEndName(game.end), GameEndName(c.end)) << game.detail;
    EXPECT_EQ(game.result, c.result);
    EXPECT_EQ(game.offender, c.offender);
    // The six counters are summed over both engines and the three kinds of forfeit. A forfeit must
    // be counted exactly once, and a mate or a draw not at all. Which counter rose is left to the
    // checks of end and offender above.
    int forfeits = summary.timeForfeits[0] + summary.timeForfeits[1] + summary.illegalMoves[0] +
                   summary.illegalMoves[1] + summary.failures[0] + summary.failures[1];
    EXPECT_EQ(forfeits, c.offender >= 0 ? 1 : 0);
  }
}

// The game is played once to get a real outcome, then written twice: as it was played, and with
// its position and moves replaced.
TEST_F(MatchRunnerTest, PgnOfAFinishedGame) {
  MatchSettings settings;
  settings.engines[0].command = Scripted("f2f3 g2g4");
  settings.engines[1].command = Scripted("e7e5 d8h4");
  settings.games = 1;
  settings.openings = {{StartFen, {}}};
  MatchSummary summary;
  ASSERT_EQ(RunMatch(settings, summary), "");
  std::string pgn = GameToPgn(summary.games[0], summary, settings, 1);
  EXPECT_NE(pgn.find("[White \"Scripted\"]"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("[Result \"0-1\"]"), std::string::npos) << pgn;
  // The settings above leave the clock alone, so this expects the defaults: a base of 2 seconds
  // and an increment of 0.05.
  EXPECT_NE(pgn.find("[TimeControl \"2+0.05\"]"), std::string::npos) << pgn;
  // A game from the normal starting position carries no FEN tag; the set-up position below must
  // have one, with SetUp before it.
  EXPECT_EQ(pgn.find("[FEN"), std::string::npos) << pgn;
  // A move's comment opens with its score and depth, here +0.12 at depth 1.
  EXPECT_NE(pgn.find("1. f3 {+0.12/1"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("2. g4 {"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find(" Qh4#"), std::string::npos) << pgn;
  EXPECT_NE(pgn.find("{Black mates} 0-1"), std::string::npos) << pgn;

  // A game from a set-up position with Black to move numbers from its FEN.
  GameOutcome game = summary.games[0];
  // Black is to move and the FEN's last field is 41, so Black's first move is written "41..." and
  // White's reply starts move 42.
  game.fen = "7k/8/8/8/8/8/R7/K7 b - - 3 41";
  game.sanMoves = {"Kg8", "Kb2"};
  // One entry for each move. The text expected below has no braces, so an empty comment must leave
  // nothing behind.
  game.comments = {"", ""};
  pgn = GameToPgn(game, summary, settings, 2);
  EXPECT_NE(pgn.find("[SetUp \"1\"]\n[FEN \"7k/8/8/8/8/8/R7/K7 b - - 3 41\"]"), std::string::npos)
      << pgn;
  EXPECT_NE(pgn.find("41... Kg8 42. Kb2"), std::string::npos) << pgn;
}

TEST_F(MatchRunnerTest, OpeningsFile) {
  std::string path = std::string(KORVANE_BUILD_DIR) + "/match_openings_test.epd";
  {
    // The inner block closes the stream, so the text is on disk before the file is read.
    std::ofstream out(path);
    // Six lines make four openings: the comment line and the blank line are skipped. The others
    // cover a plain FEN, a line ending in CR LF, startpos with moves, and a FEN with moves.
    out << "# four positions\n"
        << StartFen << "\n\n7k/8/8/8/8/8/R7/K7 w - - 0 1\r\n"
        << "startpos moves e2e4 e7e5\n7k/8/8/8/8/8/R7/K7 w - - 0 1 moves a2a3\n";
  }
  std::vector<Opening> openings;
  EXPECT_EQ(ReadOpeningsFile(path, openings), "");
  ASSERT_EQ(openings.size(), 4u);
  EXPECT_EQ(openings[2].fen, StartFen);
  EXPECT_EQ(openings[2].moves, (std::vector<std::string>{"e2e4", "e7e5"}));
  EXPECT_EQ(openings[3].fen, "7k/8/8/8/8/8/R7/K7 w - - 0 1");
  EXPECT_EQ(openings[3].moves, (std::vector<std::string>{"a2a3"}));
  // The bad line always comes second, after a valid one, so the error must carry ":2:", its line
  // number. The last text repeats e2e4: it is legal once and then impossible, so moves have to be
  // checked on the position reached so far.
  for (const char* bad : {"not a position", "startpos moves e2e5", "startpos moves e2e4 e2e4"}) {
    {
      std::ofstream out(path);
      out << StartFen << "\n" << bad << "\n";
    }
    // Emptied so that entries from an earlier read do not mix with those of this one.
    openings.clear();
    EXPECT_NE(ReadOpeningsFile(path, openings).find(":2:"), std::string::npos) << bad;
  }
  EXPECT_NE(ReadOpeningsFile(path + ".missing", openings), "");
}

TEST_F(MatchRunnerTest, BuiltinOpeningsAreLegal) {
  for (const Opening& o : BuiltinOpenings()) {
    Position pos;
    ASSERT_EQ(ParseFen(o.fen, pos), "");
    for (const std::string& m : o.moves) {
      Move move = ParseUciMove(pos, m);
      // ParseUciMove gives 0 for a move that does not fit the position. This has to stop the test
      // before MakeMove is handed that 0.
      ASSERT_NE(move, 0u) << m;
      ASSERT_TRUE(MakeMove(pos, move));
    }
  }
}

// Two real engines, colours alternating, every recorded move legal in turn.
TEST_F(MatchRunnerTest, RealEnginesAlternateColours) {
  MatchSettings settings;
  settings.engines[0] = {"/usr/games/stockfish", "", {{"Skill Level", "0"}}};
  settings.engines[1] = {"/usr/games/toga2", "", {{"OwnBook", "false"}}};
  // Short games on a long clock: a loaded machine must not make a forfeit.
  settings.games = 2;
  settings.baseMs = 3000;
  settings.incrementMs = 50;
  // Neither game has to reach a natural end: the cap of 12 plies keeps the test short.
  settings.maxPlies = 12;
  settings.pgnPath = std::string(KORVANE_BUILD_DIR) + "/match_runner_test.pgn";
  MatchSummary summary;
  ASSERT_EQ(RunMatch(settings, summary), "");
  // The names are compared in full, version included, so another installed release of either
  // engine fails here.
  EXPECT_EQ(summary.names[0], "Stockfish 15.1");
  EXPECT_EQ(summary.names[1], "Toga II 3.0");
  ASSERT_EQ(summary.games.size(), 2u);
  for (size_t g = 0; g < 2; ++g) {
    const GameOutcome& game = summary.games[g];
    // White is given as an engine index: engine 0 in the first game, engine 1 in the second.
    EXPECT_EQ(game.white, static_cast<int>(g));
    EXPECT_EQ(game.offender, -1) << game.detail;
    EXPECT_EQ(game.uciMoves.size(), game.sanMoves.size());
    Position pos;
    ASSERT_EQ(ParseFen(game.fen, pos), "");
    // The replay starts from the game's own FEN, and each move is parsed on the position left by
    // those before it. One missing or misplaced move therefore tends to show up as a later move
    // that does not parse.
    for (const std::string& m : game.uciMoves) {
      Move move = ParseUciMove(pos, m);
      ASSERT_NE(move, 0u) << m;
      MakeMove(pos, move);
    }
  }
  std::ifstream in(settings.pgnPath);
  std::stringstream pgn;
  pgn << in.rdbuf();
  EXPECT_NE(pgn.str().find("[Round \"2\"]"), std::string::npos);
  // Each move's comment ends with the clock left after it.
  EXPECT_NE(pgn.str().find("s [%clk 0:00:0"), std::string::npos) << pgn.str();
}

// xboard engines through build/xboard_adapter, which speaks UCI to us.
TEST_F(MatchRunnerTest, XboardEnginesThroughTheAdapter) {
  // Only the adapter's path is quoted. The trailing space lets the engine's command follow as
  // separate words, its options included.
  const std::string adapter = std::string("'") + KORVANE_BUILD_DIR + "/xboard_adapter' ";
  const struct {
    std::string command;
    const char* name;
  } engines[] = {
      {adapter + "/usr/games/fairymax", "Fairy-Max 5.0b"},
      {adapter + "/usr/games/phalanx -b- -l-", "Phalanx XXV"},
  };
  for (const auto& e : engines) {
    SCOPED_TRACE(e.name);
    MatchSettings settings;
    settings.engines[0] = {"/usr/games/stockfish", "", {{"Skill Level", "0"}}};
    settings.engines[1] = {e.command, KORVANE_BUILD_DIR, {}};
    // Two games give the engine behind the adapter both colours.
    settings.games = 2;
    settings.baseMs = 1000;
    settings.incrementMs = 50;
    settings.maxPlies = 20;
    // Castling is near in this line (some engines castle in SAN).
    settings.openings = {{StartFen, {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"}}};
    MatchSummary summary;
    ASSERT_EQ(RunMatch(settings, summary), "");
    EXPECT_EQ(summary.names[1], e.name);
    ASSERT_EQ(summary.games.size(), 2u);
    for (const GameOutcome& game : summary.games) EXPECT_EQ(game.offender, -1) << game.detail;
  }
}

// xboard engines run directly are named as such at once, with the way
// through the adapter, instead of a wait for an answer that never comes.
TEST_F(MatchRunnerTest, XboardEnginesRunDirectlyAreNamedAtOnce) {
  for (const char* command : {"/usr/games/phalanx -b- -l-", "/usr/games/fairymax"}) {
    SCOPED_TRACE(command);
    MatchSettings settings;
    settings.engines[0] = {"/usr/games/stockfish", "", {}};
    settings.engines[1] = {command, KORVANE_BUILD_DIR, {}};
    MatchSummary summary;
    const std::string error = RunMatch(settings, summary);
    // RunMatch returns an empty string on success, so finding this text also shows that the match
    // was refused.
    EXPECT_NE(error.find("speaks xboard, not UCI"), std::string::npos) << error;
    // The advice must repeat the whole command, options included, inside one pair of quotes:
    // "xboard_adapter /usr/games/phalanx -b- -l-" for the first engine.
    EXPECT_NE(error.find(std::string("\"xboard_adapter ") + command + "\""), std::string::npos)
        << error;
  }
}

} // namespace
