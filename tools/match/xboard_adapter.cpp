// xboard_adapter: makes an xboard (CECP) engine look like a UCI engine, so
// that the match runner can play Phalanx, Fairy-Max and their like.
//
//   xboard_adapter [--memory MB] <engine command...>
//
// UCI on our standard input and output; the engine runs as a child in force
// mode between our moves. Each go sends the moves the engine has not seen,
// the clocks (time/otim) and "go"; the engine's "move" becomes "bestmove",
// its thinking lines (ply score time nodes) become "info" lines. A position
// that does not continue the engine's game starts a new one (setboard when
// the engine has it, else the moves from the initial position).
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "match/engine_process.h"

namespace {

constexpr int FeatureWaitMs = 2000; // protover 2 engines answer at once; v1 engines never
constexpr int PongWaitMs = 10000;
constexpr int DefaultMemoryMb = 64;
constexpr const char* InitialFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

struct Features {
  std::string name = "xboard engine";
  bool setboard = false, usermove = false, ping = false, memory = false;
};

struct Adapter {
  EngineChild engine;
  Features features;
  int memoryMb = DefaultMemoryMb;
  int pingNumber = 0;
  // The game as the engine knows it.
  std::string engineFen;
  std::vector<std::string> engineMoves;
  bool inGame = false;
  // The position of the last "position" command.
  std::string fen = InitialFen;
  std::vector<std::string> moves;
  bool thinking = false;
  bool blackToMove = false; // in the position being searched
};

// Reads "feature a=1 b="text" ..." pairs, accepting every one we use.
void ReadFeatures(Adapter& a, const std::string& line) {
  size_t i = std::string("feature").size();
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t eq = line.find('=', i);
    if (eq == std::string::npos) break;
    std::string key = line.substr(i, eq - i), value;
    i = eq + 1;
    if (i < line.size() && line[i] == '"') {
      size_t close = line.find('"', i + 1);
      if (close == std::string::npos) close = line.size();
      value = line.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      size_t end = line.find(' ', i);
      if (end == std::string::npos) end = line.size();
      value = line.substr(i, end - i);
      i = end;
    }
    if (key == "myname") a.features.name = value;
    if (key == "setboard") a.features.setboard = value == "1";
    if (key == "usermove") a.features.usermove = value == "1";
    if (key == "ping") a.features.ping = value == "1";
    if (key == "memory") a.features.memory = value == "1";
    if (key == "done" && value == "0") continue;
    bool wanted = key != "san" && key != "reuse";
    SendLine(a.engine, std::string(wanted ? "accepted " : "rejected ") + key);
  }
}

bool Handshake(Adapter& a) {
  SendLine(a.engine, "xboard");
  SendLine(a.engine, "protover 2");
  std::string line;
  while (ReadLine(a.engine, line, FeatureWaitMs) == ReadStatus::Line) {
    if (line.rfind("feature", 0) != 0) continue;
    ReadFeatures(a, line);
    if (line.find("done=1") != std::string::npos) break;
  }
  return !a.engine.closed;
}

bool WaitForPong(Adapter& a) {
  if (!a.features.ping) return true;
  std::string pong = "pong " + std::to_string(++a.pingNumber), line;
  SendLine(a.engine, "ping " + std::to_string(a.pingNumber));
  return WaitForLine(a.engine, pong, line, PongWaitMs) == ReadStatus::Line;
}

void SendMove(Adapter& a, const std::string& move) {
  SendLine(a.engine, (a.features.usermove ? "usermove " : "") + move);
  a.engineMoves.push_back(move);
}

// Brings the engine, in force mode, to the position of the last "position".
void Synchronise(Adapter& a) {
  SendLine(a.engine, "force");
  bool continues = a.inGame && a.engineFen == a.fen && a.engineMoves.size() <= a.moves.size();
  for (size_t i = 0; continues && i < a.engineMoves.size(); ++i)
    continues = a.engineMoves[i] == a.moves[i];
  if (!continues) {
    SendLine(a.engine, "new");
    SendLine(a.engine, "force");
    SendLine(a.engine, "easy");
    SendLine(a.engine, "post");
    if (a.features.memory) SendLine(a.engine, "memory " + std::to_string(a.memoryMb));
    a.engineMoves.clear();
    a.engineFen = a.fen;
    if (a.fen != InitialFen) {
      if (!a.features.setboard) Say("info string the engine cannot set up a position");
      SendLine(a.engine, "setboard " + a.fen);
    }
    a.inGame = true;
  }
  for (size_t i = a.engineMoves.size(); i < a.moves.size(); ++i) SendMove(a, a.moves[i]);
}

void Position(Adapter& a, const std::vector<std::string>& w) {
  size_t i = 1;
  a.fen = InitialFen;
  if (w.size() > 1 && w[1] == "fen") {
    std::string fen;
    for (i = 2; i < w.size() && w[i] != "moves"; ++i) fen += (fen.empty() ? "" : " ") + w[i];
    a.fen = fen;
  } else {
    i = 2;
  }
  a.moves.clear();
  if (i < w.size() && w[i] == "moves")
    for (++i; i < w.size(); ++i) a.moves.push_back(w[i]);
}

std::string ClockText(long long ms) {
  long long seconds = ms / 1000;
  return std::to_string(seconds / 60) + ":" + (seconds % 60 < 10 ? "0" : "") +
         std::to_string(seconds % 60);
}

void Go(Adapter& a, const std::vector<std::string>& w) {
  long long time[2] = {-1, -1}, inc[2] = {0, 0}, movesToGo = 0, moveTime = -1;
  for (size_t i = 1; i + 1 < w.size(); ++i) {
    long long v = std::atoll(w[i + 1].c_str());
    if (w[i] == "wtime") time[0] = v;
    if (w[i] == "btime") time[1] = v;
    if (w[i] == "winc") inc[0] = v;
    if (w[i] == "binc") inc[1] = v;
    if (w[i] == "movestogo") movesToGo = v;
    if (w[i] == "movetime") moveTime = v;
  }
  bool fresh = !a.inGame || a.engineFen != a.fen || a.engineMoves.empty();
  Synchronise(a);
  // Whose move it is follows from the moves since the start position.
  bool blackStarts = Words(a.fen).size() > 1 && Words(a.fen)[1] == "b";
  int own = ((a.moves.size() & 1) != 0) != blackStarts ? 1 : 0;
  a.blackToMove = own == 1;
  if (moveTime > 0) {
    SendLine(a.engine, "st " + std::to_string(std::max(1LL, moveTime / 1000)));
  } else if (time[own] >= 0) {
    // The level matters to engines that plan by it; time/otim are the truth.
    if (fresh || movesToGo > 0)
      SendLine(a.engine, "level " + std::to_string(movesToGo) + " " + ClockText(time[own]) + " " +
                             std::to_string(inc[own] / 1000));
    SendLine(a.engine, "time " + std::to_string(std::max(0LL, time[own]) / 10));
    if (time[1 - own] >= 0)
      SendLine(a.engine, "otim " + std::to_string(std::max(0LL, time[1 - own]) / 10));
  }
  SendLine(a.engine, "go");
  a.thinking = true;
}

// A line from the engine while it thinks: a move, thinking output or noise.
void EngineLine(Adapter& a, const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w.size() >= 2 && (w[0] == "move" || (w[0] == "My" && w.size() >= 4 && w[1] == "move"))) {
    std::string move = w[0] == "move" ? w[1] : w[3];
    // Some engines castle in SAN even in coordinate mode.
    const char* rank = a.blackToMove ? "8" : "1";
    if (move == "O-O" || move == "0-0") move = std::string("e") + rank + "g" + rank;
    if (move == "O-O-O" || move == "0-0-0") move = std::string("e") + rank + "c" + rank;
    a.engineMoves.push_back(move);
    a.thinking = false;
    Say("bestmove " + move);
    return;
  }
  // Thinking output: ply score time(cs) nodes pv...
  if (w.size() >= 4 && !w[0].empty() && std::isdigit(static_cast<unsigned char>(w[0][0])) &&
      std::isdigit(static_cast<unsigned char>(w[3][0]))) {
    int ply = std::atoi(w[0].c_str());
    long long score = std::atoll(w[1].c_str()), centis = std::atoll(w[2].c_str());
    Say("info depth " + std::to_string(ply) + " score cp " + std::to_string(score) + " time " +
        std::to_string(centis * 10) + " nodes " + w[3]);
  }
}

// One UCI command; false on quit.
bool UciLine(Adapter& a, const std::string& line) {
  std::vector<std::string> w = Words(line);
  if (w.empty()) return true;
  if (w[0] == "uci") {
    Say("id name " + a.features.name);
    Say("id author via xboard_adapter");
    Say("uciok");
  } else if (w[0] == "isready") {
    if (!a.thinking) WaitForPong(a);
    Say("readyok");
  } else if (w[0] == "ucinewgame") {
    a.inGame = false;
  } else if (w[0] == "position") {
    Position(a, w);
  } else if (w[0] == "go") {
    Go(a, w);
  } else if (w[0] == "stop") {
    if (a.thinking) SendLine(a.engine, "?");
  } else if (w[0] == "quit") {
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv) {
  Adapter a;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "--memory") {
    a.memoryMb = std::atoi(argv[2]);
    first = 3;
  }
  if (first >= argc) {
    std::fputs("usage: xboard_adapter [--memory MB] <engine command...>\n", stderr);
    return 2;
  }
  std::string command;
  for (int i = first; i < argc; ++i) {
    if (i > first) command += ' ';
    command += argv[i];
  }
  if (!StartEngineChild(a.engine, command, "", true) || !Handshake(a)) {
    std::fprintf(stderr, "xboard_adapter: cannot start %s\n", command.c_str());
    return 1;
  }
  std::string pending;
  bool running = true;
  while (running) {
    std::string line;
    // Lines the engine already sent come first.
    while (ReadLine(a.engine, line, 0) == ReadStatus::Line) EngineLine(a, line);
    if (a.engine.closed) break;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {a.engine.fromChild, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents) {
      if (ReadLine(a.engine, line, 0) == ReadStatus::Line) EngineLine(a, line);
      continue;
    }
    if (!fds[0].revents) continue;
    char buffer[4096];
    ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
      std::string commandLine = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!commandLine.empty() && commandLine.back() == '\r') commandLine.pop_back();
      running = UciLine(a, commandLine);
    }
  }
  StopEngineChild(a.engine, "quit");
  return 0;
}
