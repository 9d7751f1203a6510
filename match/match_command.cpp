// korvane match: plays two UCI engines against each other and writes PGN.
#include "match/match_command.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "match/match_runner.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage: korvane match --engine1 CMD --engine2 CMD [options]\n"
      "  --option1 NAME=VALUE, --option2 NAME=VALUE  UCI option for engine 1 or 2 (repeatable)\n"
      "  --dir1 DIR, --dir2 DIR    working directory of engine 1 or 2\n"
      "  --games N                 games to play (default 2); each opening twice, colours swapped\n"
      "  --tc BASE+INC             clock per side and increment in seconds (default 2+0.05)\n"
      "  --margin MS               overrun allowed before a time forfeit (default 100)\n"
      "  --maxplies N              draw a game after N plies (default: no limit)\n"
      "  --openings FILE           one FEN per line (default: built-in openings)\n"
      "  --pgn FILE                write the games as PGN\n"
      "  --quiet                   no line per game\n"
      "Exit status: 0 when no engine forfeited a game, 1 when one did, 2 on errors.\n",
      stderr);
}

// Takes seconds and stores whole milliseconds: 2+0.05 gives 2000 and 50, and a plain 5 means no
// increment. Empty text parses as 0 and fails the base test. The upper bounds keep the results
// within an int, 1e6 seconds being 1e9 milliseconds. On failure the settings stay as they were.
bool ParseTimeControl(const std::string& text, MatchSettings& settings) {
  char* end = nullptr;
  double base = std::strtod(text.c_str(), &end);
  double inc = 0;
  if (*end == '+') inc = std::strtod(end + 1, &end);
  if (*end != '\0' || base <= 0 || inc < 0 || base > 1e6 || inc > 1e4) return false;
  settings.baseMs = static_cast<int>(base * 1000 + 0.5);
  settings.incrementMs = static_cast<int>(inc * 1000 + 0.5);
  return true;
}

bool ParseCount(const std::string& text, int low, int& value) {
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  // strtol accepts empty text as 0 with nothing left over, hence the separate test. A number too
  // big for a long comes back as the largest long and fails the upper limit.
  if (text.empty() || *end != '\0' || v < low || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

} // namespace

// Parses all the arguments before anything is started, so a mistake late in the command line costs
// no games. Repeating an argument replaces its earlier value, except that options add up.
int CmdMatch(int argc, char** argv) {
  MatchSettings settings;
  settings.verbose = true;
  std::string openingsPath;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // The one argument without a value, so it must be handled before the next word is consumed.
    if (arg == "--quiet") {
      settings.verbose = false;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "match: %s needs a value\n", arg.c_str());
      PrintUsage();
      return 2;
    }
    std::string value = argv[++i];
    bool ok = true;
    if (arg == "--engine1" || arg == "--engine2") {
      // The last character of the argument picks the engine: '1' gives index 0 and '2' index 1.
      settings.engines[arg.back() - '1'].command = value;
    } else if (arg == "--dir1" || arg == "--dir2") {
      settings.engines[arg.back() - '1'].workDir = value;
    } else if (arg == "--option1" || arg == "--option2") {
      // Splits at the first equals sign, so Name=a=b sets Name to a=b. The name must not be empty,
      // but the value may be.
      size_t eq = value.find('=');
      ok = eq != std::string::npos && eq > 0;
      if (ok)
        settings.engines[arg.back() - '1'].options.emplace_back(value.substr(0, eq),
                                                                value.substr(eq + 1));
    } else if (arg == "--games") {
      ok = ParseCount(value, 1, settings.games);
    } else if (arg == "--tc") {
      ok = ParseTimeControl(value, settings);
    } else if (arg == "--margin") {
      ok = ParseCount(value, 0, settings.marginMs);
    } else if (arg == "--maxplies") {
      ok = ParseCount(value, 0, settings.maxPlies);
    } else if (arg == "--openings") {
      openingsPath = value;
    } else if (arg == "--pgn") {
      settings.pgnPath = value;
    } else {
      std::fprintf(stderr, "match: unknown argument %s\n", arg.c_str());
      PrintUsage();
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "match: bad value for %s: %s\n", arg.c_str(), value.c_str());
      return 2;
    }
  }
  if (settings.engines[0].command.empty() || settings.engines[1].command.empty()) {
    PrintUsage();
    return 2;
  }
  // Without a file settings.openings is left untouched. ReadOpeningsFile, like RunMatch below,
  // returns an error text that is empty on success.
  if (!openingsPath.empty()) {
    std::string error = ReadOpeningsFile(openingsPath, settings.openings);
    if (!error.empty()) {
      std::fprintf(stderr, "match: %s\n", error.c_str());
      return 2;
    }
  }

  MatchSummary summary;
  std::string error = RunMatch(settings, summary);
  if (!error.empty()) {
    std::fprintf(stderr, "match: %s\n", error.c_str());
    return 2;
  }
  // Time forfeits, illegal moves and failures of both engines are added together, since any one of
  // them turns the exit status to 1. Ordinary losses do not count.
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
