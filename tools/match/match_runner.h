// A match between two UCI engines: games from a set of opening positions with
// colours alternating, a clock with increment for each side, every move
// checked on our own board, the game adjudicated by the rules, PGN written.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct MatchEngine {
  std::string command;                                      // run through /bin/sh
  std::string workDir;                                      // empty: ours
  std::vector<std::pair<std::string, std::string>> options; // setoption name/value
};

// A start position plus moves played from it before the engines take over.
struct Opening {
  std::string fen;
  std::vector<std::string> moves; // UCI notation
};

struct MatchSettings {
  MatchEngine engines[2];
  int games = 2;
  int baseMs = 2000; // each side's clock at the start
  int incrementMs = 50;
  // How far a side may overrun its clock before it loses on time: covers
  // the pipes and the scheduler between our clock and the engine's.
  int marginMs = 100;
  int maxPlies = 0;              // a game this long is drawn; 0: no limit
  std::vector<Opening> openings; // empty: the built-in set
  std::string pgnPath;           // empty: no PGN
  std::string event = "Korvane match";
  bool verbose = false; // one line per game on standard output
};

enum class GameEnd {
  Checkmate,
  Stalemate,
  Repetition,
  FiftyMoves,
  InsufficientMaterial,
  MaxPlies,
  TimeForfeit,
  IllegalMove,
  EngineFailure, // crashed, closed its output or broke the protocol
};

struct GameOutcome {
  int white = 0;                     // engine index (0 or 1) playing White
  std::string fen;                   // the opening's start position
  std::vector<std::string> uciMoves; // the whole game, opening moves included
  std::vector<std::string> sanMoves;
  std::vector<std::string> comments; // per move: engine's score/depth and time, or ""
  int openingPlies = 0;
  std::string result; // "1-0", "0-1", "1/2-1/2"
  GameEnd end = GameEnd::Checkmate;
  int offender = -1;  // engine index at fault for a forfeit, else -1
  std::string detail; // human-readable reason
};

struct MatchSummary {
  std::string names[2];
  int wins[2] = {0, 0};
  int draws = 0;
  int timeForfeits[2] = {0, 0};
  int illegalMoves[2] = {0, 0};
  int failures[2] = {0, 0};
  std::vector<GameOutcome> games;
};

// The built-in openings: short, balanced lines of the main openings.
std::vector<Opening> BuiltinOpenings();

// Reads one FEN per line (blank lines and lines starting with '#' skipped);
// returns "" or a description of the first bad line.
std::string ReadOpeningsFile(const std::string& path, std::vector<Opening>& openings);

// Plays the match. Returns "" when the match was played (whatever happened in
// the games), else why it could not start.
std::string RunMatch(const MatchSettings& settings, MatchSummary& summary);

std::string GameEndName(GameEnd end);
std::string GameToPgn(const GameOutcome& game, const MatchSummary& summary,
                      const MatchSettings& settings, int round);
