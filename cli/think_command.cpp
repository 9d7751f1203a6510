// `korvane think`: the engine thinks about a position through its exports,
// exactly as a chess host drives it, and every report is printed as it
// arrives: depth, score, time, nodes, speed and the variation in SAN.
#include "cli/commands.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/fen.h"
#include "board/geometry.h"
#include "board/hash_keys.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "cli/engine_loader.h"
#include "cli/game_record.h"
#include "cli/host_callback.h"
#include "host/byte_order.h"
#include "host/records.h"

namespace {

constexpr int DefaultSeconds = 10;
constexpr int DefaultHashMb = 64;
// The engine is given hashMb * 1024, at this limit 4397056, which still fits an int.
constexpr int MaxHashMb = 4294;

// Clock and Depth searches end by themselves from what the record says; Time and Infinite ones are
// ended by Watch.
enum class Limit { Time, Clock, Depth, Infinite };

struct ThinkOptions {
  std::string fen;
  std::vector<std::string> moves;
  Limit limit = Limit::Time;
  double seconds = DefaultSeconds;
  HostClock clock;
  int hashMb = DefaultHashMb;
};

const char* Usage = "usage: korvane think <FEN|startpos> [UCI moves] [--time S | --clock S --inc S "
                    "--movestogo N | --depth N | --infinite] [--hash MB]\n";

// value is overwritten even when the text is refused, so it may be used only after a true result.
bool ParseNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return *text != '\0' && *end == '\0' && value >= low && value <= high;
}

// Returns "" or a one-line problem.
std::string ParseOptions(int argc, char** argv, ThinkOptions& o) {
  if (argc < 1) return "a position is needed";
  o.fen = argv[0];
  bool optionsStarted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // An option's value never arrives here, as it is consumed together with its option.
    if (arg.rfind("--", 0) != 0) {
      if (optionsStarted) return "moves must come before the options";
      o.moves.push_back(arg);
      continue;
    }
    optionsStarted = true;
    if (arg == "--infinite") {
      o.limit = Limit::Infinite;
      continue;
    }
    if (arg != "--time" && arg != "--clock" && arg != "--inc" && arg != "--movestogo" &&
        arg != "--depth" && arg != "--hash")
      return "unknown option " + arg;
    if (i + 1 >= argc) return arg + " needs a value";
    const char* value = argv[++i];
    long n = 0;
    if (arg == "--time") {
      char* end = nullptr;
      o.seconds = std::strtod(value, &end);
      // Written as !(seconds > 0) so that NaN, which strtod accepts, is refused too; infinity
      // falls to the upper limit.
      if (*value == '\0' || *end != '\0' || !(o.seconds > 0) || o.seconds > 1e6)
        return "--time takes a positive number of seconds";
      // Each limit option replaces the one before, so after `--depth 8 --time 3` the limit is
      // Time.
      o.limit = Limit::Time;
    } else if (arg == "--clock" || arg == "--inc" || arg == "--movestogo") {
      // movesToGo is an int16_t, hence the lower ceiling of 32767. An entered 0 is stored as that
      // same 32767.
      const long high = arg == "--movestogo" ? 32767 : 1000000;
      if (!ParseNumber(value, 0, high, n))
        return arg + " takes a whole number from 0 to " + std::to_string(high);
      if (arg == "--clock") o.clock.timeLeft = static_cast<int32_t>(n);
      if (arg == "--inc") o.clock.increment = static_cast<int32_t>(n);
      if (arg == "--movestogo") o.clock.movesToGo = static_cast<int16_t>(n == 0 ? 32767 : n);
      o.limit = Limit::Clock;
    } else if (arg == "--depth") {
      if (!ParseNumber(value, 1, 58, n)) return "--depth takes a whole number from 1 to 58";
      o.clock.fixedDepth = static_cast<int16_t>(n);
      o.limit = Limit::Depth;
    } else if (arg == "--hash") {
      if (!ParseNumber(value, 1, MaxHashMb, n))
        return "--hash takes megabytes from 1 to " + std::to_string(MaxHashMb);
      o.hashMb = static_cast<int>(n);
    }
  }
  // Done after the loop, so that only the limit left standing sets the mode or the analysis field.
  switch (o.limit) {
  case Limit::Clock:
    o.clock.mode = 1;
    break;
  case Limit::Depth:
    o.clock.mode = 2;
    break;
  // Timed and infinite searches are analyses that we stop through Eng3.
  case Limit::Time:
  case Limit::Infinite:
    o.clock.analysis = 2;
    break;
  }
  return "";
}

// What the reports so far have told us, and the position they refer to.
struct ReportState {
  Position root{};
  int depth = 0;
  int nodes = 0;
  std::chrono::steady_clock::time_point start;
  bool terminal = false;
  bool statusShown = false;
};

// Global because the report and signal handlers are plain functions that get no context pointer.
ReportState State;
// Set only while an engine is loaded and searching; OnInterrupt does nothing when it is null.
void (*StopEngine)() = nullptr;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - State.start).count();
}

// The legal move of pos with the host move form `host`, or 0.
Move FromHostMove(const Position& pos, uint32_t host) {
  MoveList legal;
  // The host form is not decoded. Each legal move is encoded and compared, so a returned move is
  // known to be legal in pos.
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    const Move m = legal.entries[i].move;
    static constexpr int PromotionCodes[7] = {0, 0, 3, 4, 5, 2, 0};
    const uint32_t code = (MoveFlags(m) & MOVE_PROMOTION) ? PromotionCodes[MovePromotion(m)] : 0;
    // From square in the low byte, to square in the next, promotion code from bit 24: host squares
    // 12 and 28 without promotion give 12 + 28 * 256 = 7180.
    const uint32_t form = static_cast<uint32_t>(HostSquare(MoveFrom(m))) |
                          static_cast<uint32_t>(HostSquare(MoveTo(m))) << 8 | code << 24;
    if (form == host) return m;
  }
  return 0;
}

// A mate distance counts the moves of the side that mates, negative when the
// side to move is mated; with no move left at all it is mated already.
std::string ScoreText(int value, int kind, int length) {
  char text[32];
  // With kind 2, a value of 2 reads "mate 3" and -2 reads "mate -2". For the other kinds the value
  // is in hundredths: 135 reads "+1.35".
  if (kind == 2 && value == 0 && length == 0)
    std::snprintf(text, sizeof text, "mate 0");
  else if (kind == 2)
    std::snprintf(text, sizeof text, "mate %d", value >= 0 ? value + 1 : value);
  else
    std::snprintf(text, sizeof text, "%+.2f", value / 100.0);
  return text;
}

void ClearStatus() {
  if (!State.statusShown) return;
  // Returns to the start of the line and erases it, because the status line was printed without a
  // newline.
  std::fputs("\r\033[2K", stdout);
  State.statusShown = false;
}

void PrintPv(const uint8_t* record) {
  const int length = ReadI16(record, 90);
  std::string line;
  Position pos = State.root;
  // Moves are four bytes each from offset 92, so the 32nd and last one read lies at 216.
  for (int i = 0; i < length && i < 32; ++i) {
    const Move m = FromHostMove(pos, ReadU32(record, 92 + 4 * i));
    // Later moves can only be matched in the position after this one, so the first unknown move
    // ends the line.
    if (m == 0) break;
    // SAN depends on the position before the move, so the text must be made before MakeMove
    // advances pos.
    line += ' ' + MoveToSan(pos, m);
    MakeMove(pos, m);
  }
  const double seconds = Seconds();
  const long long nps = seconds > 0 ? static_cast<long long>(State.nodes / seconds) : 0;
  ClearStatus();
  std::printf("depth %2d  score %-9s  time %7.2fs  nodes %11d  nps %9lld  pv%s\n", State.depth,
              ScoreText(ReadI16(record, 10088), ReadI16(record, 10090), length).c_str(), seconds,
              State.nodes, nps, line.c_str());
  std::fflush(stdout);
}

void OnReport(int code, int, int, void* recordPointer) {
  const uint8_t* record = static_cast<const uint8_t*>(recordPointer);
  switch (code) {
  case 344:
    State.depth = ReadI16(record, 20);
    break;
  case 343:
    State.nodes = ReadI32(record, 20);
    break;
  case 340:
    PrintPv(record);
    break;
  case 342:
    // The root move being searched: a passing status line on a terminal.
    if (State.terminal) {
      const Move m = FromHostMove(State.root, ReadU32(record, 24));
      std::printf("\r\033[2Kdepth %2d  move %3d  %-7s  nodes %11d", State.depth,
                  ReadI16(record, 20), m ? MoveToSan(State.root, m).c_str() : "?", State.nodes);
      std::fflush(stdout);
      State.statusShown = true;
    }
    break;
  default:
    break;
  }
}

void OnInterrupt(int) {
  if (StopEngine) StopEngine();
}

// Calls Eng3 when the time is up, on Enter or at the end of input, whichever
// comes first; returns when `done` is set.
void Watch(const ThinkOptions& o, void (*eng3)(), std::atomic<bool>& done, std::mutex& mutex,
           std::condition_variable& finished) {
  if (o.limit == Limit::Time) {
    std::unique_lock<std::mutex> lock(mutex);
    // wait_for returns false only if the time ran out with done still unset. A search that ends
    // early wakes the wait, and the engine is then not told to stop.
    if (!finished.wait_for(lock, std::chrono::duration<double>(o.seconds),
                           [&] { return done.load(); }))
      eng3();
    return;
  }
  if (o.limit != Limit::Infinite) return;
  while (!done.load()) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // The wait is cut into 100 ms slices so that the loop notices done even if nothing is ever
    // typed.
    if (poll(&input, 1, 100) > 0) {
      char buffer[256];
      const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
      // End of input and a read error count as a stop as well. Input without a newline is thrown
      // away and the wait goes on.
      if (n <= 0 || std::memchr(buffer, '\n', static_cast<size_t>(n))) {
        eng3();
        return;
      }
    }
  }
}

} // namespace

int CmdThink(int argc, char** argv) {
  ThinkOptions options;
  if (const std::string problem = ParseOptions(argc, argv, options); !problem.empty()) {
    std::fprintf(stderr, "think: %s\n%s", problem.c_str(), Usage);
    return 2;
  }
  InitHashKeys();
  InitGeometry();
  std::vector<uint8_t> game;
  std::string note;
  if (const std::string problem =
          BuildGameRecordFromFen(options.fen, options.moves, options.clock, game, &note);
      !problem.empty()) {
    std::fprintf(stderr, "think: %s\n", problem.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "think: note: %s\n", note.c_str());
  Position root{};
  ParseFen(options.fen == "startpos" ? StartFen : options.fen, root);
  // Replays the moves the record builder has just accepted, giving the reports a position of their
  // own to translate host moves from.
  for (const std::string& text : options.moves) MakeMove(root, ParseUciMove(root, text));

  EngineApi api;
  if (const std::string problem = LoadEngine(api); !problem.empty()) {
    std::fprintf(stderr, "think: %s\n", problem.c_str());
    return 1;
  }
  // The engine is handed pointers to these buffers, so they have to stay alive and unresized until
  // eng2 has been called.
  std::vector<uint8_t> pv(PvRecordSize), move(MoveRecordSize), depth(DepthRecordSize),
      nodes(NodeRecordSize), settings(SettingsRecordSize);
  api.eng1(pv.data(), move.data(), depth.data(), nodes.data(), settings.data(),
           options.hashMb * 1024);

  // Must be complete before the handler is installed, since reports read State.root to find their
  // moves.
  State = ReportState{};
  State.root = root;
  State.terminal = isatty(STDOUT_FILENO);
  SetFunc3Handler(OnReport);
  StopEngine = api.eng3;
  std::signal(SIGINT, OnInterrupt);
  if (options.limit == Limit::Infinite && isatty(STDIN_FILENO))
    std::fprintf(stderr, "thinking until Enter or Ctrl-C\n");

  std::atomic<bool> done{false};
  std::mutex mutex;
  std::condition_variable finished;
  // The thread would copy its arguments, so the shared flag, mutex and condition variable go in by
  // reference. They are locals of this function, which therefore must join the thread before it
  // returns.
  std::thread watcher(Watch, std::cref(options), api.eng3, std::ref(done), std::ref(mutex),
                      std::ref(finished));
  State.start = std::chrono::steady_clock::now();
  // Blocks this thread for the whole search, which is why stopping it is left to the watcher and
  // the signal handler.
  const Move best = static_cast<Move>(api.eng9(game.data()));
  {
    // Setting done under the mutex keeps it from falling between the watcher's test and its sleep.
    // The notification would then be lost and a timed search would wait out its full seconds.
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  finished.notify_all();
  // Joined before the engine is shut down and unloaded, because the watcher may still be calling
  // eng3.
  watcher.join();
  // The signal goes back to its default before StopEngine is cleared and the engine unloaded, so a
  // late Ctrl-C cannot call into a library that is gone.
  std::signal(SIGINT, SIG_DFL);
  StopEngine = nullptr;
  ClearStatus();
  SetFunc3Handler(nullptr);
  api.eng2();
  UnloadEngine(api);
  std::printf("bestmove %s\n", best ? MoveToUci(best).c_str() : "0000");
  return 0;
}
