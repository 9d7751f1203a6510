// korvane uci: the UCI front end. The main thread reads commands; a search
// runs Eng9 on a thread of its own, with a monitor thread that ends it with
// Eng3 on stop or at its deadline, so stop, isready and quit are read while
// the engine thinks (uci/search_thread, uci/search_monitor). Clock games run
// under the front end's time management (uci/time_manager): the deadline is
// its hard limit, and the engine's depth reports tell when no further
// iteration should start (uci/engine_reports). go mate, and go nodes with
// the engine module, are limits of the front end's too, read from the
// engine's reports; the linked engine's search stops at go nodes itself. A
// ponder search runs like go infinite until ponderhit starts its clock.
#include "uci/uci_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "board/fen.h"
#include "board/movegen.h"
#include "common/command_line.h"
#include "common/default_network.h"
#include "common/network_choice.h"
#include "common/tablebase_settings.h"
#include "tools_platform/pipe.h"
#include "uci/engine_reports.h"
#include "uci/engine_session.h"
#include "uci/front_end_state.h"
#include "uci/info_output.h"
#include "uci/options.h"
#include "uci/search_monitor.h"
#include "uci/search_thread.h"

namespace {

std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

void CommandPosition(GamePosition& game, const std::vector<std::string>& words) {
  size_t i = 1;
  std::string fen;
  if (words.size() >= 2 && words[1] == "startpos") {
    fen = StartFen;
    i = 2;
  } else if (words.size() >= 2 && words[1] == "fen") {
    for (i = 2; i < words.size() && words[i] != "moves"; ++i)
      fen += (fen.empty() ? "" : " ") + words[i];
  } else {
    InfoString("position needs startpos or fen <FEN>; position unchanged");
    return;
  }
  Position pos;
  std::string note;
  std::string error = ParseFen(fen, pos, &note);
  if (!error.empty()) {
    InfoString("bad FEN '" + fen + "': " + error + "; position unchanged");
    return;
  }
  if (!note.empty()) InfoString(note);
  std::vector<std::string> moves;
  if (i < words.size()) {
    if (words[i] != "moves") {
      InfoString("position: expected moves, not '" + words[i] + "'; position unchanged");
      return;
    }
    for (++i; i < words.size(); ++i) {
      const Position before = pos;
      if (!PlayUci(pos, words[i])) {
        InfoString("illegal move '" + words[i] + "' in " + PositionToFen(pos) +
                   "; the moves from there on are ignored");
        break;
      }
      // The engine refuses a game whose promotions give a side more men than
      // a move list can hold the moves of.
      if (!SideFitsMoveList(pos, before.sideToMove)) {
        InfoString("move '" + words[i] + "' gives a side more men than a move list can hold " +
                   "the moves of; the moves from there on are ignored");
        pos = before;
        break;
      }
      moves.push_back(words[i]);
    }
  }
  game.startFen = fen;
  game.moves = std::move(moves);
  game.current = pos;
}

// Runs one line; false on quit.
bool Execute(UciState& s, const std::string& line) {
  static const char* const commands[] = {"uci",      "debug",      "isready",  "setoption",
                                         "register", "ucinewgame", "position", "go",
                                         "stop",     "ponderhit",  "quit"};
  std::vector<std::string> words = SplitWords(line);
  // Unknown words before a command are skipped, as the protocol asks.
  size_t first = 0;
  while (first < words.size() && std::none_of(std::begin(commands), std::end(commands),
                                              [&](const char* c) { return words[first] == c; }))
    ++first;
  if (first == words.size()) {
    if (!words.empty()) InfoString("unknown command '" + line + "'");
    return true;
  }
  words.erase(words.begin(), words.begin() + static_cast<long>(first));
  const std::string& command = words[0];
  if (command == "uci") {
    CommandUci(s);
  } else if (command == "isready") {
    if (!Searching(s.control)) {
      JoinSearch(s.control);
      EnsureInitialized(s.session, s.settings);
    }
    Emit("readyok");
  } else if (command == "setoption") {
    CommandSetOption(s, std::vector<std::string>(words.begin() + 1, words.end()));
  } else if (command == "ucinewgame") {
    if (WaitUntilIdle(s.control, "ucinewgame")) {
      // A new game starts with empty hash tables and searches that have
      // learnt nothing yet, as a fresh engine's.
      StartNewGame(s.session);
      CommandPosition(s.game, {"position", "startpos"});
    }
  } else if (command == "position") {
    CommandPosition(s.game, words);
  } else if (command == "go") {
    CommandGo(s, words);
  } else if (command == "stop") {
    RequestStop(s.control);
  } else if (command == "ponderhit") {
    CommandPonderHit(s);
  } else if (command == "quit") {
    return false;
  }
  // debug and register need nothing from us.
  return true;
}

// The engine prints tablebase diagnostics on the standard output; here they
// arrive through a pipe and go to the GUI as info strings, so that nothing
// outside the protocol reaches it.
void DiagnosticsThread(int fd) {
  std::string pending;
  char buffer[1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    pending.append(buffer, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
      InfoString(pending.substr(0, end));
  }
  if (!pending.empty()) InfoString(pending);
  close(fd);
}

// Points the process's standard output at a pipe read by DiagnosticsThread
// and keeps the original for the GUI; false when that cannot be done.
bool DivertStandardOutput(int& readEnd) {
  std::fflush(stdout);
  int gui = dup(STDOUT_FILENO);
  int fds[2];
  if (gui < 0 || !OpenPipe(fds)) return false;
  std::FILE* out = fdopen(gui, "w");
  if (!out || dup2(fds[1], STDOUT_FILENO) < 0) return false;
  close(fds[1]);
  SetGuiOutput(out);
  readEnd = fds[0];
  return true;
}

// What the command line sets before the GUI speaks.
struct UciOptions {
  int hashMb = DefaultHashMb;
};

int RunUci(const UciOptions& options) {
  UciState s;
  s.settings.hashMb = options.hashMb;
  std::string error = OpenEngine(s.session.engine);
  if (!error.empty()) {
    std::fprintf(stderr, "korvane uci: %s\n", error.c_str());
    return 1;
  }
  ParseFen(StartFen, s.game.current);
  // The built-in network, once; without it Modern has the terms.
  if (const NetworkLoad load = LoadNamedNetwork(s.network.network, ""); !load.loaded)
    std::fprintf(stderr, "korvane uci: the built-in network: %s\n", load.fault.c_str());
  s.network.name = DefaultNetworkName();
  ReadConfigurationDefaults(s.settings);
  ListenToEngine(s);
  s.random = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  int diagnostics = -1;
  std::thread diagnosticsThread;
  if (DivertStandardOutput(diagnostics))
    diagnosticsThread = std::thread(DiagnosticsThread, diagnostics);

  std::string line;
  bool running = true;
  while (running && std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    running = Execute(s, line);
  }
  // quit, or the GUI went away: end any search and release the engine.
  RequestStop(s.control);
  JoinSearch(s.control);
  Shutdown(s.session);
  StopListening(s);
  UnloadEngine(s.session.engine);
  if (diagnosticsThread.joinable()) {
    // Closing the pipe's only write end ends the thread.
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    diagnosticsThread.join();
  }
  RemoveEngineConfiguration(s.session.iniDir);
  return 0;
}

} // namespace

void AddUciCommand(CLI::App& app) {
  auto o = std::make_shared<UciOptions>();
  Command& command = AddCommand(app, "uci", "[--hash MB]",
                                "speak UCI on standard input and output, for a chess GUI",
                                [o] { return RunUci(*o); });
  AddHashOption(command, o->hashMb, "the Hash option's value at the start");
}
