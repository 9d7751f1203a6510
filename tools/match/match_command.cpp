// korvane match: plays two UCI engines against each other and writes PGN.
#include "match/match_command.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "match/match_runner.h"

namespace {

constexpr int MaxCount = 1000000;
// The limits keep the times within an int once they are in milliseconds: 1e6 s is 1e9 ms, below
// 2147483647.
constexpr double MaxBaseSeconds = 1e6;
constexpr double MaxIncrementSeconds = 1e4;

struct MatchOptions {
  MatchSettings settings;
  std::vector<std::string> options[2]; // NAME=VALUE
  std::string search[2];               // classic or modern: the option Search of a korvane
  std::string timeControl;             // empty: the settings' default
  std::string openingsPath;
  bool quiet = false;
};

// Reads BASE or BASE+INC in seconds and writes to `settings` only when the whole text is good:
// "2+0.05" gives 2000 and 50 ms.
bool ParseTimeControl(const std::string& text, MatchSettings& settings) {
  char* end = nullptr;
  double base = std::strtod(text.c_str(), &end);
  double inc = 0;
  if (*end == '+') inc = std::strtod(end + 1, &end);
  // The negated comparisons also turn away NaN, which strtod accepts and which compares false with
  // everything.
  if (text.empty() || *end != '\0' || !(base > 0) || !(inc >= 0) || base > MaxBaseSeconds ||
      inc > MaxIncrementSeconds)
    return false;
  // Adding 0.5 rounds to the nearest millisecond; a fraction such as 0.05 has no exact binary
  // form, and cutting it off could lose one.
  settings.baseMs = static_cast<int>(base * 1000 + 0.5);
  settings.incrementMs = static_cast<int>(inc * 1000 + 0.5);
  return true;
}

// Turns the options into settings, runs the match and prints the totals. Returns the exit status:
// 2 when the openings cannot be read or the match fails, 1 when an engine forfeited a game, else
// 0.
int PlayMatch(MatchOptions& o) {
  MatchSettings& settings = o.settings;
  settings.verbose = !o.quiet;
  // The return value can go unused, as the check on --tc has accepted this text before the command
  // runs.
  if (!o.timeControl.empty()) ParseTimeControl(o.timeControl, settings);
  for (int e = 0; e < 2; ++e) {
    if (!o.search[e].empty())
      settings.engines[e].options.emplace_back("Search",
                                               o.search[e] == "modern" ? "Modern" : "Classic");
    // These follow the search style, and the handshake sends the options in this order, so a
    // Search=... given here is the last one the engine hears.
    for (const std::string& pair : o.options[e]) {
      // Splits at the first '=', so a value may hold more of them: "A=b=c" sets A to "b=c". The
      // check on the option makes sure there is one.
      const size_t eq = pair.find('=');
      settings.engines[e].options.emplace_back(pair.substr(0, eq), pair.substr(eq + 1));
    }
  }
  if (!o.openingsPath.empty()) {
    std::string error = ReadOpeningsFile(o.openingsPath, settings.openings);
    if (!error.empty()) {
      std::fprintf(stderr, "korvane match: %s\n", error.c_str());
      return 2;
    }
  }

  MatchSummary summary;
  std::string error = RunMatch(settings, summary);
  if (!error.empty()) {
    std::fprintf(stderr, "korvane match: %s\n", error.c_str());
    return 2;
  }
  int forfeits = 0;
  for (int e = 0; e < 2; ++e) {
    std::printf("%s: %d wins, %d time forfeits, %d illegal moves, %d failures\n",
                summary.names[e].c_str(), summary.wins[e], summary.timeForfeits[e],
                summary.illegalMoves[e], summary.failures[e]);
    forfeits += summary.timeForfeits[e] + summary.illegalMoves[e] + summary.failures[e];
  }
  std::printf("draws: %d of %zu games\n", summary.draws, summary.games.size());
  return forfeits > 0 ? 1 : 0;
}

// Runs the same parser as PlayMatch on a scratch settings object, so the check and the match
// cannot disagree on what a valid clock is. An empty string is how a CLI11 validator reports
// success.
CLI::Validator TimeControl() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        MatchSettings unused;
        if (ParseTimeControl(text, unused)) return "";
        return "takes BASE+INC in seconds (such as 2+0.05), not \"" + text + "\"";
      },
      "");
}

CLI::Validator NameValue() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // A name is required, but an empty value passes: "Name=" is accepted and "=5" is not.
        const size_t eq = text.find('=');
        if (eq != std::string::npos && eq > 0) return "";
        return "takes NAME=VALUE, not \"" + text + "\"";
      },
      "");
}

} // namespace

void AddMatchCommand(CLI::App& app) {
  // Shared because the options are bound to its fields by reference and used after this function
  // has returned; the pointer copied into the callback keeps them alive.
  auto o = std::make_shared<MatchOptions>();
  MatchSettings& settings = o->settings;
  Command& command =
      AddCommand(app, "match",
                 "--engine1 CMD --engine2 CMD [--option1 NAME=VALUE]... [--option2 NAME=VALUE]... "
                 "[--search1 classic|modern] [--search2 classic|modern] [--dir1 DIR] [--dir2 DIR] "
                 "[--games N] [--tc BASE+INC] [--margin MS] [--maxplies N] "
                 "[--openings FILE] [--pgn FILE] [--quiet]",
                 "play two UCI engines against each other", [o] { return PlayMatch(*o); });
  // Engine index 0 takes the options ending in 1, and index 1 those ending in 2.
  for (int e = 0; e < 2; ++e) {
    const std::string n = std::to_string(e + 1);
    command
        .add_option("--engine" + n, settings.engines[e].command,
                    "the command of engine " + n + ", run through /bin/sh")
        ->type_name("CMD")
        ->required();
    command
        .add_option("--option" + n, o->options[e], "a UCI option of engine " + n + " (repeatable)")
        ->type_name("NAME=VALUE")
        ->check(NameValue());
    command
        .add_option("--search" + n, o->search[e],
                    "the search style of engine " + n + ", a korvane: the same as --option" + n +
                        " Search=Classic or Search=Modern")
        ->type_name("STYLE")
        ->check(CLI::IsMember({"classic", "modern"}));
    command
        .add_option("--dir" + n, settings.engines[e].workDir,
                    "the working directory of engine " + n)
        ->type_name("DIR");
  }
  command
      .add_option("--games", settings.games,
                  "games to play (default " + std::to_string(settings.games) +
                      "); each opening twice, colours swapped")
      ->type_name("N")
      ->check(WholeNumber(1, MaxCount));
  command
      .add_option("--tc", o->timeControl,
                  "clock per side and increment in seconds (default 2+0.05)")
      ->type_name("BASE+INC")
      ->check(TimeControl());
  command
      .add_option("--margin", settings.marginMs,
                  "overrun allowed before a time forfeit (default " +
                      std::to_string(settings.marginMs) + " ms)")
      ->type_name("MS")
      ->check(WholeNumber(0, MaxCount));
  command
      .add_option("--maxplies", settings.maxPlies, "draw a game after N plies (default: no limit)")
      ->type_name("N")
      ->check(WholeNumber(0, MaxCount));
  command
      .add_option("--openings", o->openingsPath,
                  "one FEN per line (default: the built-in openings)")
      ->type_name("FILE");
  command.add_option("--pgn", settings.pgnPath, "write the games as PGN")->type_name("FILE");
  command.add_flag("--quiet", o->quiet, "no line per game");
  command.footer("Exit status: 0 when no engine forfeited a game, 1 when one did, 2 when the "
                 "match could not be played.");
}
