// `korvane datagen --output FILE [--positions N] [--games N] [--nodes N]
// [--depth D] [--threads T] ...`: self-play games of the Modern search that
// append training data to FILE (docs/datagen.md). A progress line on
// standard error every few seconds; Ctrl-C or SIGTERM ends the run with the
// games written so far kept whole, and a later run on the file goes on.
#include "datagen/datagen_command.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "common/command_line.h"
#include "common/game_record.h"
#include "common/network_choice.h"
#include "common/tablebase_settings.h"
#include "datagen/datagen.h"
#include "datagen/openings.h"

namespace {

// Upper bound of --positions, --games and --nodes: far inside both the signed type they are parsed
// into and the unsigned one they are copied to, so the casts in RunDatagenCommand keep the value.
constexpr long long MaxCount = 1LL << 48;
constexpr int MaxPlies = 1000;
constexpr int MaxScore = 100000;

// What the parser fills in. The counts and the seed land in signed fields first, and
// RunDatagenCommand copies them into `run`; options whose type already fits, such as the depth and
// the adjudication settings, are bound straight to `run`.
struct CommandOptions {
  DatagenOptions run;
  long long positions = 0, games = 0, seed = 0;
  long long nodes = static_cast<long long>(SelfPlaySettings{}.nodes);
  std::string openings, tables;
  // Tell an option left out from one given with the value its field starts with: --seed 0 is a
  // seed of its own, not a request for the progress file's.
  bool seedGiven = false, tablesGiven = false;
  EvalChoice eval;
  Network network;
};

// At file scope because a signal handler gets no argument but the signal number; the run is handed
// its address through DatagenOptions::interrupt.
std::atomic<int> Interrupted{0};

// A second Ctrl-C ends the program at once.
void OnInterrupt(int signal) {
  Interrupted.store(1);
  // Resets just the signal that came: after a Ctrl-C, a first SIGTERM still ends up here.
  std::signal(signal, SIG_DFL);
}

// Hours, minutes and seconds, cut to whole seconds: 3725.9 gives 1:02:05. The hours are not
// wrapped into days.
std::string Duration(double seconds) {
  const long long s = static_cast<long long>(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// The rate comes from this run's records alone, while the time left is measured against the whole
// file: with a target of 1000000, 400000 in the file and 500 a second, 600000 / 500 = 1200 s shows
// as 0:20:00. On a terminal the line is redrawn in place; elsewhere each call adds a line.
void ShowProgress(const DatagenCounts& c, uint64_t target, bool terminal) {
  const double rate = c.seconds > 0 ? c.records / c.seconds : 0;
  std::fprintf(
      stderr, "%sgames %llu (+%llu =%llu -%llu)  positions %llu, file %llu  %.0f/s",
      terminal ? "\r\x1b[K" : "", static_cast<unsigned long long>(c.games),
      static_cast<unsigned long long>(c.results[2]), static_cast<unsigned long long>(c.results[1]),
      static_cast<unsigned long long>(c.results[0]), static_cast<unsigned long long>(c.records),
      static_cast<unsigned long long>(c.fileRecords), rate);
  // Without a bound the target is 0, so no time left is shown; the comparison also keeps the
  // unsigned subtraction from wrapping once the file has passed its target.
  if (target > c.fileRecords && rate > 0)
    std::fprintf(stderr, "  left %s", Duration((target - c.fileRecords) / rate).c_str());
  std::fputs(terminal ? "" : "\n", stderr);
  std::fflush(stderr);
}

// Turns the parsed options into a run and returns the exit status: 2 when the network or the
// openings can't be used and no game was started, 1 when the run itself reports a problem, 0
// otherwise, an interrupted run included.
int RunDatagenCommand(CommandOptions& o) {
  DatagenOptions& run = o.run;
  run.positions = static_cast<uint64_t>(o.positions);
  run.games = static_cast<uint64_t>(o.games);
  run.play.nodes = static_cast<uint64_t>(o.nodes);
  if (o.seedGiven) run.seed = static_cast<uint64_t>(o.seed);
  std::string fault;
  run.play.network = LoadChosenNetwork(o.eval, o.network, fault);
  if (!fault.empty()) {
    std::fprintf(stderr, "korvane datagen: %s\n", fault.c_str());
    return 2;
  }
  if (o.openings.empty()) {
    run.openings = BenchOpenings();
  } else if (const std::string problem = ReadOpenings(o.openings, run.openings); !problem.empty()) {
    std::fprintf(stderr, "korvane datagen: %s\n", problem.c_str());
    return 2;
  }
  // The tables every command reads unless told otherwise.
  run.tables = o.tablesGiven ? o.tables : ReadTablebaseSettings().path;
  const bool terminal = isatty(STDERR_FILENO);
  // Refers to this function's locals, so it is good only until the function returns.
  run.progress = [&](const DatagenCounts& counts) {
    ShowProgress(counts, run.positions, terminal);
  };
  run.note = [](const std::string& text) {
    std::fprintf(stderr, "korvane datagen: note: %s\n", text.c_str());
  };
  // Cleared before the handlers go in, so that a signal arriving from then on isn't lost.
  Interrupted.store(0);
  run.interrupt = &Interrupted;
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  const DatagenResult result = RunDatagen(run);
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // On a terminal the last progress line has no newline; it is wiped so that the message below
  // doesn't land on its end.
  if (terminal && result.counts.seconds > 0) std::fputs("\r\x1b[K", stderr);
  if (!result.problem.empty()) {
    std::fprintf(stderr, "korvane datagen: %s\n", result.problem.c_str());
    return 1;
  }
  const DatagenCounts& c = result.counts;
  std::printf("%s%llu game%s from game %llu (seed %llu), %llu positions in %.1f s (%.0f/s); %s "
              "holds %llu positions\n",
              result.interrupted ? "stopped: " : "", static_cast<unsigned long long>(c.games),
              c.games == 1 ? "" : "s", static_cast<unsigned long long>(result.firstGame),
              static_cast<unsigned long long>(result.seed),
              static_cast<unsigned long long>(c.records), c.seconds,
              c.seconds > 0 ? c.records / c.seconds : 0.0, run.output.c_str(),
              static_cast<unsigned long long>(c.fileRecords));
  return 0;
}

} // namespace

void AddDatagenCommand(CLI::App& app) {
  // Shared with the lambdas kept in the command, since parsing and the run come after this
  // function has returned; the options write through references into it.
  auto o = std::make_shared<CommandOptions>();
  SelfPlaySettings& play = o->run.play;
  AdjudicationSettings& adjudication = play.adjudication;
  Command& command = AddCommand(
      app, "datagen",
      "--output FILE [--positions N] [--games N] [--nodes N] [--depth D] [--eval net|terms] "
      "[--evalfile FILE] [--threads N] [--hash MB] "
      "[--random-plies K] [--record-from PLY] [--openings FILE] [--seed S] [--tables DIRS] "
      "[--win-score CP] [--win-plies N] [--draw-score CP] [--draw-plies N] [--draw-from MOVE]",
      "self-play games that append training data to a file", [o] { return RunDatagenCommand(*o); });
  // Starts at 1, so the 0 that means no bound comes just from leaving the option out.
  const CLI::Validator count = WholeNumber(1, MaxCount);
  const CLI::Validator plies = WholeNumber(0, MaxPlies, "plies");
  const CLI::Validator score = WholeNumber(0, MaxScore, "centipawns");
  command
      .add_option("--output", o->run.output,
                  "the data file: created, or appended to where the last run on it stopped")
      ->type_name("FILE")
      ->required();
  command.add_option("--positions", o->positions, "stop once the file holds N positions in all")
      ->type_name("N")
      ->check(count);
  command.add_option("--games", o->games, "stop once the file holds N games in all")
      ->type_name("N")
      ->check(count);
  command
      .add_option("--nodes", o->nodes,
                  "the nodes of each move's search (" + std::to_string(o->nodes) + ")")
      ->type_name("N")
      ->check(count);
  command
      .add_option("--depth", play.depth,
                  "the last iteration of each move's search, 1 to " +
                      std::to_string(MaxFixedDepth) + " (default: no limit)")
      ->type_name("D")
      ->check(WholeNumber(1, MaxFixedDepth));
  AddEvalOptions(command, o->eval);
  AddThreadsOption(command, o->run.threads);
  AddHashOption(command, play.hashMb, "the hash tables of each game thread");
  command
      .add_option("--random-plies", play.randomPlies,
                  "random legal plies after the opening (" + std::to_string(play.randomPlies) + ")")
      ->type_name("K")
      ->check(plies);
  // Random plies count too: after 8 of them the first searched position is ply 8, so any value up
  // to 8 writes from there on.
  command
      .add_option("--record-from", play.recordFromPly,
                  "the first ply written, counted from the opening (" +
                      std::to_string(play.recordFromPly) + ")")
      ->type_name("PLY")
      ->check(plies);
  command
      .add_option("--openings", o->openings,
                  "a file of FEN, EPD or UCI (startpos moves ...) lines to start from (default: "
                  "the bench positions)")
      ->type_name("FILE");
  command.add_option("--seed", o->seed, "the seed: the same seed plays the same games")
      ->type_name("S")
      ->check(WholeNumber(0, std::numeric_limits<long long>::max()))
      ->each([o](const std::string&) { o->seedGiven = true; });
  command
      .add_option("--tables", o->tables,
                  "the table directories, separated by \",\" or \";\" (default: the Path of "
                  "Velmoral.ini, else the default table directory)")
      ->type_name("DIRS")
      ->each([o](const std::string&) { o->tablesGiven = true; });
  // At least 1, unlike the draw score: with 0 a level score would count as winning for both sides
  // in Adjudicate.
  command
      .add_option("--win-score", adjudication.winScore,
                  "a win is adjudicated when the score stays at CP or beyond for one side (" +
                      std::to_string(adjudication.winScore) + ")")
      ->type_name("CP")
      ->check(WholeNumber(1, MaxScore, "centipawns"));
  command
      .add_option("--win-plies", adjudication.winPlies,
                  "... for N plies in a row (" + std::to_string(adjudication.winPlies) +
                      "; 0: never)")
      ->type_name("N")
      ->check(plies);
  command
      .add_option("--draw-score", adjudication.drawScore,
                  "a draw is adjudicated when the score stays within CP of 0 (" +
                      std::to_string(adjudication.drawScore) + ")")
      ->type_name("CP")
      ->check(score);
  command
      .add_option("--draw-plies", adjudication.drawPlies,
                  "... for N plies in a row (" + std::to_string(adjudication.drawPlies) +
                      "; 0: never)")
      ->type_name("N")
      ->check(plies);
  // Given in moves, compared in plies: 40 means from ply 80, counted from the opening with its
  // random plies.
  command
      .add_option("--draw-from", adjudication.drawFromMove,
                  "... once the game has lasted MOVE moves (" +
                      std::to_string(adjudication.drawFromMove) + ")")
      ->type_name("MOVE")
      ->check(plies);
}
