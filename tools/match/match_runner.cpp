/*
 * Plays a match between two UCI engine processes and judges it on its own board. RunMatch starts
 * both engines, plays each opening twice with colours swapped, scores the outcomes and writes them
 * as PGN. Within a game, the loop first applies the rules to the position, then asks the engine to
 * move, checks its time and its move, and records the move. The repetition counts need each
 * position entered once, as it arises, so moves are made through Played. An engine left in an
 * unknown state is marked for restart, and RunMatch replaces its process before the next game.
 */
#include "match/match_runner.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "match/engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int HandshakeTimeoutMs = 30000;
constexpr int StopGraceMs = 1000;

struct Player {
  EngineChild process;
  std::string name;
};

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// How an xboard engine answers "uci": it refuses it as a move or a command,
// or announces itself in its own protocol.
bool XboardAnswer(const std::string& line) {
  // A refusal must also name "uci", so that an unrelated error line printed at start-up is not
  // taken for one. "nknown command" fits both "Unknown" and "unknown".
  const bool namesUci = line.find("uci") != std::string::npos;
  return (namesUci && (line.find("Illegal move") != std::string::npos ||
                       line.find("Error") != std::string::npos ||
                       line.find("nknown command") != std::string::npos)) ||
         line.rfind("feature ", 0) == 0 || line.rfind("tellics ", 0) == 0;
}

std::string XboardHint(const MatchEngine& setup) {
  return "; an xboard engine plays through the adapter beside korvane: \"xboard_adapter " +
         setup.command + "\"";
}

// Waits for uciok, the lines before it into `skipped`; stops at once, with
// the line in `xboardLine`, when the engine answers as an xboard engine does.
ReadStatus AwaitUciOk(Player& player, std::string& skipped, std::string& xboardLine) {
  const Clock::time_point start = Clock::now();
  for (std::string line;;) {
    // One deadline covers all the lines up to uciok: after 10000 ms, the next read may wait 20000
    // more.
    const int64_t spent =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    const ReadStatus status = ReadLine(
        player.process, line, static_cast<int>(std::max<int64_t>(0, HandshakeTimeoutMs - spent)));
    if (status != ReadStatus::Line || line.rfind("uciok", 0) == 0) return status;
    if (XboardAnswer(line)) {
      xboardLine = line;
      // The status only has to differ from Line: Handshake looks at `xboardLine` first, so this is
      // not reported as a timeout.
      return ReadStatus::Timeout;
    }
    skipped.append(line).append("\n");
  }
}

// uci, the options, isready: the engine is then ready for a game.
std::string Handshake(const MatchEngine& setup, Player& player) {
  const std::string engine = "\"" + setup.command + "\"";
  if (!StartEngineChild(player.process, setup.command, setup.workDir, true))
    return "cannot start " + engine +
           (setup.workDir.empty() ? "" : " in \"" + setup.workDir + "\"") + ": " +
           std::strerror(errno);
  std::string line, skipped, xboardLine;
  SendLine(player.process, "uci");
  const ReadStatus answer = AwaitUciOk(player, skipped, xboardLine);
  if (!xboardLine.empty())
    return engine + " speaks xboard, not UCI (it answered uci with \"" + xboardLine + "\")" +
           XboardHint(setup);
  if (answer == ReadStatus::Closed)
    return engine + " ended before it answered uci: " + EngineChildFailure(player.process);
  if (answer != ReadStatus::Line)
    return engine + " did not answer uci with uciok within " +
           std::to_string(HandshakeTimeoutMs / 1000) + " s" + XboardHint(setup);
  // The command serves as the name unless an "id name" line among those kept from before uciok
  // replaces it.
  player.name = setup.command;
  std::istringstream lines(skipped);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("id name ", 0) == 0) player.name = l.substr(8);
  for (const auto& [name, value] : setup.options)
    SendLine(player.process, "setoption name " + name + " value " + value);
  SendLine(player.process, "isready");
  const ReadStatus ready = WaitForLine(player.process, "readyok", line, HandshakeTimeoutMs);
  if (ready == ReadStatus::Closed)
    return engine + " ended before it answered isready: " + EngineChildFailure(player.process);
  if (ready != ReadStatus::Line) return engine + " did not answer isready";
  return "";
}

// Starts a new game: false when the engine no longer answers.
bool NewGame(Player& player) {
  std::string line;
  SendLine(player.process, "ucinewgame");
  // ucinewgame has no answer of its own; readyok shows that the engine has dealt with it before
  // any clock runs.
  SendLine(player.process, "isready");
  return WaitForLine(player.process, "readyok", line, HandshakeTimeoutMs) == ReadStatus::Line;
}

// The position as repetition compares it: placement, side, castling and an
// en-passant square only when a capture there is legal.
std::string RepetitionKey(const Position& pos, const MoveList& legal) {
  // Fields 0 to 3 of a FEN are the placement, side, castling and en-passant square. The two
  // counters after them are left out, since they would make each occurrence look different.
  std::vector<std::string> fields = SplitWords(PositionToFen(pos));
  if (fields.size() < 4) return PositionToFen(pos);
  bool epPossible = false;
  for (int i = 0; i < legal.count; ++i)
    if (MoveFlags(legal.entries[i].move) & MOVE_EP) epPossible = true;
  // After 1. e4 a FEN may name e3 though no pawn can take there. With "-" instead, the position
  // matches the same one reached later without the double step.
  if (!epPossible) fields[3] = "-";
  return fields[0] + " " + fields[1] + " " + fields[2] + " " + fields[3];
}

// No sequence of legal moves can end in mate: bare kings, a single minor
// piece, or bishops only, all on squares of one colour.
bool InsufficientMaterial(const Position& pos) {
  int knights = 0, bishops = 0, bishopColours = 0;
  for (int sq = 0; sq < 64; ++sq) {
    int kind = pos.board[sq].kind;
    if (kind == PAWN || kind == ROOK || kind == QUEEN) return false;
    if (kind == KNIGHT) ++knights;
    if (kind == BISHOP) {
      ++bishops;
      // Bit 0 stands for squares whose file and rank add up to an even number, bit 1 for the
      // others; bishops on both colours give 3.
      bishopColours |= 1 << ((FileOf(sq) + RankOf(sq)) & 1);
    }
  }
  if (knights + bishops <= 1) return true;
  // The bishops of both sides count together: one on c1 and one on f8 share a colour and draw,
  // while c1 and c8 give 3 and play on. Two knights also play on, since a mate can still arise.
  return knights == 0 && bishopColours != 3;
}

// "+0.35/12 0.52s" from the engine's last info line with a score.
struct SearchInfo {
  std::string score;
  int depth = 0;
};

// Folds one info line into `info` and changes only what the line reports, so a score or depth from
// an earlier line stays when a later one lacks it.
void ReadInfo(const std::string& line, SearchInfo& info) {
  std::vector<std::string> w = SplitWords(line);
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    if (w[i] == "depth") {
      info.depth = std::atoi(w[i + 1].c_str());
    } else if (w[i] == "score" && i + 2 < w.size()) {
      // The number follows its unit: "score cp 35" becomes "+0.35" and "score mate -3" becomes
      // "-M3".
      int v = std::atoi(w[i + 2].c_str());
      char text[32];
      if (w[i + 1] == "cp")
        std::snprintf(text, sizeof text, "%+.2f", v / 100.0);
      else if (w[i + 1] == "mate")
        std::snprintf(text, sizeof text, "%sM%d", v < 0 ? "-" : "+", v < 0 ? -v : v);
      else
        continue;
      info.score = text;
    } else if (w[i] == "pv" || w[i] == "string") {
      // Moves or free text fill the rest of the line, where a word such as "depth" would not be a
      // keyword.
      return;
    }
  }
}

// Repeats the whole game from its start, opening moves included, so the engine can see repetitions
// and needs no memory of earlier commands.
std::string PositionCommand(const Opening& opening, const std::vector<std::string>& moves) {
  std::string cmd = opening.fen == StartFen ? "position startpos" : "position fen " + opening.fen;
  if (!moves.empty()) {
    cmd += " moves";
    for (const std::string& m : moves) cmd += " " + m;
  }
  return cmd;
}

// Sets the four fields of an ending together. `offender` is the index of the engine that
// forfeited, or -1 for an end by the rules, by the length limit or by a broken opening; RunMatch
// scores by it before it looks at `result`.
void Finish(GameOutcome& game, GameEnd end, const std::string& result, int offender,
            const std::string& detail) {
  game.end = end;
  game.result = result;
  game.offender = offender;
  game.detail = detail;
}

// How often each position has occurred, by RepetitionKey.
using PositionCounts = std::map<std::string, int>;

// Makes the move and counts the position it leads to. Anything that needs the position before the
// move, such as its SAN, must be worked out first.
void Played(Position& pos, Move move, PositionCounts& seen) {
  MakeMove(pos, move);
  MoveList legal;
  LegalMoves(pos, legal);
  ++seen[RepetitionKey(pos, legal)];
}

// The opening's position and moves, played on `pos` and recorded in `game`;
// false, with the game finished, when the opening is broken.
bool PlayOpening(const Opening& opening, Position& pos, PositionCounts& seen, GameOutcome& game) {
  const std::string error = ParseFen(opening.fen, pos);
  if (!error.empty()) {
    // The result "*" without an offender leaves the match totals as they are.
    Finish(game, GameEnd::EngineFailure, "*", -1, "bad opening: " + error);
    return false;
  }
  MoveList legal;
  LegalMoves(pos, legal);
  ++seen[RepetitionKey(pos, legal)];
  for (const std::string& text : opening.moves) {
    const Move move = ParseUciMove(pos, text);
    if (move == 0) {
      Finish(game, GameEnd::EngineFailure, "*", -1, "bad opening move " + text);
      return false;
    }
    // SAN depends on the position the move is played from, so it is made before Played changes
    // `pos`.
    game.sanMoves.push_back(MoveToSan(pos, move));
    game.uciMoves.push_back(text);
    // An empty entry keeps the comments in step with the moves, since GameToPgn reads both with
    // one index.
    game.comments.push_back("");
    Played(pos, move, seen);
  }
  game.openingPlies = static_cast<int>(opening.moves.size());
  return true;
}

// Ends the game by the rules (mate, stalemate, fifty moves, repetition, bare
// material) or by its length limit; false while it goes on.
bool Adjudicate(const MatchSettings& settings, const Position& pos, const MoveList& legal,
                PositionCounts& seen, GameOutcome& game) {
  const bool whiteToMove = pos.sideToMove == WHITE;
  // Tested before the fifty-move rule, so a mate given on the hundredth half-move still wins.
  if (legal.count == 0) {
    if (InCheck(pos, pos.sideToMove))
      Finish(game, GameEnd::Checkmate, whiteToMove ? "0-1" : "1-0", -1,
             std::string(whiteToMove ? "Black" : "White") + " mates");
    else
      Finish(game, GameEnd::Stalemate, "1/2-1/2", -1, "stalemate");
  } else if (pos.halfmoveClock >= 100) {
    Finish(game, GameEnd::FiftyMoves, "1/2-1/2", -1, "fifty-move rule");
  } else if (seen[RepetitionKey(pos, legal)] >= 3) {
    // The current position was counted when it arose, so 3 means its third occurrence, not a third
    // return to it.
    Finish(game, GameEnd::Repetition, "1/2-1/2", -1, "threefold repetition");
  } else if (InsufficientMaterial(pos)) {
    Finish(game, GameEnd::InsufficientMaterial, "1/2-1/2", -1, "insufficient material");
  } else if (settings.maxPlies > 0 && static_cast<int>(game.uciMoves.size()) >= settings.maxPlies) {
    // Opening moves count towards the limit, as they are in `uciMoves` too: with 6 opening plies
    // and a limit of 10, the engines play 4.
    Finish(game, GameEnd::MaxPlies, "1/2-1/2", -1, "game length limit");
  } else {
    return false;
  }
  return true;
}

// What the engine to move answered: its bestmove line (or why there is
// none), the time it took and its last reported score.
struct Reply {
  ReadStatus status = ReadStatus::Line;
  std::string line;
  int64_t usedMs = 0;
  SearchInfo info;
};

// Sends the game so far and the clocks, then reads until bestmove, the end of
// the engine's clock (plus the margin) or its end.
Reply AskForMove(const MatchSettings& settings, Player& player, const Opening& opening,
                 const GameOutcome& game, int64_t whiteClock, int64_t blackClock,
                 int64_t ownClock) {
  SendLine(player.process, PositionCommand(opening, game.uciMoves));
  char go[160];
  std::snprintf(go, sizeof go, "go wtime %lld btime %lld winc %d binc %d",
                static_cast<long long>(whiteClock), static_cast<long long>(blackClock),
                settings.incrementMs, settings.incrementMs);
  // The time starts after the position is sent but before go, so it covers the search and the
  // passage of go and its answer through the pipes.
  const Clock::time_point start = Clock::now();
  SendLine(player.process, go);
  Reply reply;
  auto elapsed = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  };
  for (;;) {
    // A clock of 2000 ms with a margin of 50 leaves 1550 after 500 ms. Below, the value is held at
    // 0 or more, since a negative timeout would make ReadLine wait without limit.
    const int64_t left = ownClock + settings.marginMs - elapsed();
    reply.status =
        ReadLine(player.process, reply.line, static_cast<int>(std::max<int64_t>(left, 0)));
    if (reply.status != ReadStatus::Line) break;
    if (reply.line.rfind("info", 0) == 0) ReadInfo(reply.line, reply.info);
    if (reply.line.rfind("bestmove", 0) == 0) break;
  }
  reply.usedMs = elapsed();
  return reply;
}

// The PGN comment of a move: the score and depth reported, the time used, the
// clock left after the move (increment included), and whether it was the
// only legal one.
std::string MoveComment(const Reply& reply, int64_t left, bool onlyMove) {
  char comment[96];
  int length = 0;
  if (!reply.info.score.empty())
    length = std::snprintf(comment, sizeof comment, "%s/%d ", reply.info.score.c_str(),
                           reply.info.depth);
  // Goes on where the score ended, or at the start when there is none. With 125678 ms left the
  // clock reads 0:02:05.678.
  std::snprintf(comment + length, sizeof comment - static_cast<size_t>(length),
                "%.2fs [%%clk %d:%02d:%02d.%03d]%s", reply.usedMs / 1000.0,
                static_cast<int>(left / 3600000), static_cast<int>(left / 60000 % 60),
                static_cast<int>(left / 1000 % 60), static_cast<int>(left % 1000),
                onlyMove ? " only move" : "");
  return comment;
}

// Plays one game; `restart` is set for an engine left in an unknown state.
void PlayGame(const MatchSettings& settings, Player players[2], const Opening& opening, int white,
              GameOutcome& game, bool restart[2]) {
  game = GameOutcome{};
  game.white = white;
  game.fen = opening.fen;
  Position pos;
  PositionCounts seen;
  if (!PlayOpening(opening, pos, seen, game)) return;

  int64_t clock[2] = {settings.baseMs, settings.baseMs}; // by engine index
  for (int e = 0; e < 2; ++e) {
    if (!NewGame(players[e])) {
      restart[e] = true;
      Finish(game, GameEnd::EngineFailure, e == white ? "0-1" : "1-0", e,
             players[e].name + " did not answer isready");
      return;
    }
  }
  for (;;) {
    MoveList legal;
    LegalMoves(pos, legal);
    // Judged before the engine is asked, so no engine has to move in a finished game, even when
    // the opening itself ends it.
    if (Adjudicate(settings, pos, legal, seen, game)) return;

    // The engine to move answers within its clock.
    const int mover = pos.sideToMove == WHITE ? white : 1 - white;
    Player& player = players[mover];
    const char* loss = pos.sideToMove == WHITE ? "0-1" : "1-0";
    const Reply reply =
        AskForMove(settings, player, opening, game, clock[white], clock[1 - white], clock[mover]);
    if (reply.status == ReadStatus::Closed) {
      // The process may still be running with its output closed, so EngineChildAlive alone would
      // not get it replaced.
      restart[mover] = true;
      Finish(game, GameEnd::EngineFailure, loss, mover, player.name + " stopped running");
      return;
    }
    // A bestmove can be read and still have come too late, as `usedMs` is taken after it arrives;
    // so the time is tested as well as the status.
    if (reply.status == ReadStatus::Timeout || reply.usedMs > clock[mover] + settings.marginMs) {
      // Let the engine finish its search so that it is usable for the next
      // game; one that does not answer stop is restarted.
      if (reply.status == ReadStatus::Timeout) {
        std::string line;
        SendLine(player.process, "stop");
        if (WaitForLine(player.process, "bestmove", line, StopGraceMs) != ReadStatus::Line)
          restart[mover] = true;
      }
      char detail[128];
      std::snprintf(detail, sizeof detail, "%s loses on time (%lld ms used, %lld ms left)",
                    player.name.c_str(), static_cast<long long>(reply.usedMs),
                    static_cast<long long>(clock[mover]));
      Finish(game, GameEnd::TimeForfeit, loss, mover, detail);
      return;
    }
    // The time used comes off before the increment is added: 2000 - 300 + 50 gives 1750. An
    // overrun within the margin counts as 0 left, so just the increment remains.
    clock[mover] = std::max<int64_t>(clock[mover] - reply.usedMs, 0) + settings.incrementMs;

    // Its move, checked on our board.
    const std::vector<std::string> words = SplitWords(reply.line);
    // In "bestmove e2e4 ponder e7e5" only the second word matters. When there is none, the text is
    // empty and goes through the same check.
    const std::string text = words.size() >= 2 ? words[1] : "";
    const Move move = ParseUciMove(pos, text);
    if (move == 0) {
      Finish(game, GameEnd::IllegalMove, loss, mover,
             player.name + " played the illegal move \"" + text + "\" in " + PositionToFen(pos));
      return;
    }
    game.sanMoves.push_back(MoveToSan(pos, move));
    game.uciMoves.push_back(text);
    game.comments.push_back(MoveComment(reply, clock[mover], legal.count == 1));
    Played(pos, move, seen);
  }
}

// Puts a backslash before quotes and backslashes, as PGN strings need; a player's name can be its
// command, which may hold either.
std::string PgnQuote(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

std::string Termination(const GameOutcome& game) {
  switch (game.end) {
  case GameEnd::TimeForfeit:
    return "time forfeit";
  case GameEnd::IllegalMove:
    return "rules infraction";
  case GameEnd::EngineFailure:
    return "abandoned";
  case GameEnd::MaxPlies:
    return "adjudication";
  default:
    return "normal";
  }
}

} // namespace

// The set used when no openings are given: ten lines of six plies, so White is to move after each,
// and 20 games go through them once.
std::vector<Opening> BuiltinOpenings() {
  static const char* const lines[] = {
      "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", // Ruy Lopez
      "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5", // Italian
      "e2e4 c7c5 g1f3 d7d6 d2d4 c5d4", // Sicilian
      "e2e4 e7e6 d2d4 d7d5 b1c3 g8f6", // French
      "e2e4 c7c6 d2d4 d7d5 e4e5 c8f5", // Caro-Kann, advance
      "d2d4 d7d5 c2c4 e7e6 b1c3 g8f6", // Queen's Gambit Declined
      "d2d4 d7d5 c2c4 c7c6 g1f3 g8f6", // Slav
      "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4", // Nimzo-Indian
      "d2d4 g8f6 c2c4 g7g6 b1c3 f8g7", // King's Indian
      "c2c4 e7e5 b1c3 g8f6 g2g3 d7d5", // English
  };
  std::vector<Opening> openings;
  for (const char* line : lines) openings.push_back({StartFen, SplitWords(line)});
  return openings;
}

// Appends the file's openings and returns an empty string, or stops at the first bad line with a
// message that gives its number; openings read before it stay in the vector. Blank lines and those
// starting with '#' are skipped but counted.
std::string ReadOpeningsFile(const std::string& path, std::vector<Opening>& openings) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // "startpos" or a FEN, then optionally "moves" and moves from there.
    std::string text = line.substr(first);
    std::vector<std::string> moves;
    size_t movesAt = text.find(" moves");
    if (movesAt != std::string::npos) {
      moves = SplitWords(text.substr(movesAt + 6));
      text.erase(movesAt);
    }
    std::string fen = text == "startpos" ? std::string(StartFen) : text;
    Position pos;
    std::string error = ParseFen(fen, pos);
    // Each move can be checked only in the position after those before it, so they are played
    // through here. A bad opening then shows up before the match rather than in the middle of it.
    for (size_t m = 0; error.empty() && m < moves.size(); ++m) {
      Move move = ParseUciMove(pos, moves[m]);
      if (move == 0)
        error = "illegal move " + moves[m];
      else
        MakeMove(pos, move);
    }
    if (!error.empty()) return path + ":" + std::to_string(number) + ": " + error;
    openings.push_back({fen, moves});
  }
  if (openings.empty()) return path + " holds no position";
  return "";
}

std::string GameEndName(GameEnd end) {
  switch (end) {
  case GameEnd::Checkmate:
    return "checkmate";
  case GameEnd::Stalemate:
    return "stalemate";
  case GameEnd::Repetition:
    return "repetition";
  case GameEnd::FiftyMoves:
    return "fifty moves";
  case GameEnd::InsufficientMaterial:
    return "insufficient material";
  case GameEnd::MaxPlies:
    return "length limit";
  case GameEnd::TimeForfeit:
    return "time forfeit";
  case GameEnd::IllegalMove:
    return "illegal move";
  case GameEnd::EngineFailure:
    return "engine failure";
  }
  return "";
}

// Writes one finished game: the tags, then moves and comments wrapped into lines, then how it
// ended and the result. The player names come from `summary`, so they must be set before the first
// call.
std::string GameToPgn(const GameOutcome& game, const MatchSummary& summary,
                      const MatchSettings& settings, int round) {
  std::time_t now = std::time(nullptr);
  char date[16];
  std::strftime(date, sizeof date, "%Y.%m.%d", std::gmtime(&now));
  char timeControl[32];
  std::snprintf(timeControl, sizeof timeControl, "%g+%g", settings.baseMs / 1000.0,
                settings.incrementMs / 1000.0);
  std::ostringstream out;
  out << "[Event \"" << PgnQuote(settings.event) << "\"]\n"
      << "[Site \"?\"]\n"
      << "[Date \"" << date << "\"]\n"
      << "[Round \"" << round << "\"]\n"
      << "[White \"" << PgnQuote(summary.names[game.white]) << "\"]\n"
      << "[Black \"" << PgnQuote(summary.names[1 - game.white]) << "\"]\n"
      << "[Result \"" << game.result << "\"]\n";
  if (game.fen != StartFen) out << "[SetUp \"1\"]\n[FEN \"" << game.fen << "\"]\n";
  out << "[TimeControl \"" << timeControl << "\"]\n"
      << "[PlyCount \"" << game.sanMoves.size() << "\"]\n"
      << "[Termination \"" << Termination(game) << "\"]\n\n";

  // Move numbers follow the start position's side and move number.
  std::vector<std::string> fields = SplitWords(game.fen);
  int moveNumber = fields.size() >= 6 ? std::max(1, std::atoi(fields[5].c_str())) : 1;
  bool whiteToMove = fields.size() < 2 || fields[1] != "b";
  std::string text, line;
  auto add = [&](const std::string& token) {
    // Breaks the line before a token that, with its space, would take it past 79 characters.
    // Tokens are not split, so a longer one gets a line of its own.
    if (!line.empty() && line.size() + 1 + token.size() > 79) {
      text += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += token;
  };
  for (size_t i = 0; i < game.sanMoves.size(); ++i) {
    if (whiteToMove)
      add(std::to_string(moveNumber) + ".");
    else if (i == 0)
      add(std::to_string(moveNumber) + "...");
    add(game.sanMoves[i]);
    if (!game.comments[i].empty()) add("{" + game.comments[i] + "}");
    if (!whiteToMove) ++moveNumber;
    whiteToMove = !whiteToMove;
  }
  add("{" + game.detail + "}");
  add(game.result);
  text += line + "\n\n";
  out << text;
  return out.str();
}

// Returns an empty string, or why the match could not start or go on; games finished before a
// failure stay in `summary`.
std::string RunMatch(const MatchSettings& settings, MatchSummary& summary) {
  summary = MatchSummary{};
  std::vector<Opening> openings = settings.openings.empty() ? BuiltinOpenings() : settings.openings;
  std::FILE* pgn = nullptr;
  if (!settings.pgnPath.empty()) {
    pgn = std::fopen(settings.pgnPath.c_str(), "w");
    if (!pgn) return "cannot write " + settings.pgnPath;
  }
  Player players[2];
  std::string error;
  // A failed handshake ends this loop and, through `error`, keeps the game loop from starting.
  // Control still reaches the end of the function, where the children are stopped and the file is
  // closed.
  for (int e = 0; e < 2 && error.empty(); ++e) error = Handshake(settings.engines[e], players[e]);
  for (int e = 0; e < 2; ++e) summary.names[e] = players[e].name;

  bool restart[2] = {false, false};
  for (int g = 0; g < settings.games && error.empty(); ++g) {
    // An engine that crashed or stopped answering gets a fresh process.
    for (int e = 0; e < 2 && error.empty(); ++e) {
      if (!restart[e] && EngineChildAlive(players[e].process)) continue;
      // No quit line and no grace: an engine that stopped answering is killed at once. This must
      // come before Handshake, which overwrites the process record and with it the old
      // descriptors.
      StopEngineChild(players[e].process, "", 0);
      error = Handshake(settings.engines[e], players[e]);
      restart[e] = false;
    }
    if (!error.empty()) break;
    // Each opening is played twice in a row, once with each engine as White.
    const Opening& opening = openings[(g / 2) % openings.size()];
    int white = g % 2;
    GameOutcome game;
    PlayGame(settings, players, opening, white, game, restart);
    if (game.offender >= 0) {
      ++summary.wins[1 - game.offender];
      if (game.end == GameEnd::TimeForfeit) ++summary.timeForfeits[game.offender];
      if (game.end == GameEnd::IllegalMove) ++summary.illegalMoves[game.offender];
      if (game.end == GameEnd::EngineFailure) ++summary.failures[game.offender];
    } else if (game.result == "1-0") {
      ++summary.wins[white];
    } else if (game.result == "0-1") {
      ++summary.wins[1 - white];
    } else if (game.result == "1/2-1/2") {
      ++summary.draws;
    }
    summary.games.push_back(game);
    if (pgn) {
      std::fputs(GameToPgn(game, summary, settings, g + 1).c_str(), pgn);
      // Flushed after each game, so the games so far are in the file if the match is cut short.
      std::fflush(pgn);
    }
    if (settings.verbose)
      std::printf("game %d: %s - %s %s (%s) after %zu plies; score %d-%d-%d\n", g + 1,
                  summary.names[white].c_str(), summary.names[1 - white].c_str(),
                  game.result.c_str(), game.detail.c_str(), game.uciMoves.size(), summary.wins[0],
                  summary.wins[1], summary.draws);
  }
  for (Player& p : players) StopEngineChild(p.process);
  if (pgn) std::fclose(pgn);
  return error;
}
