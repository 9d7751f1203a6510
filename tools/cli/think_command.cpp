// `korvane think`: the engine thinks about a position through its exports,
// exactly as a chess host drives it, and every report is printed as it
// arrives: depth, score, time, nodes, speed and the variation in SAN. With a
// search style, threads or several lines it thinks with the engine linked
// into korvane, whose figures (seldepth, hashfull, tbhits) it shows too.
#include "cli/commands.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/attacks.h"
#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "common/command_line.h"
#include "common/engine_loader.h"
#include "common/game_record.h"
#include "common/host_callback.h"
#include "common/network_choice.h"
#include "common/tablebase_settings.h"
#include "host/byte_order.h"
#include "host/linked_engine.h"
#include "host/records.h"
#include "host/reports.h"
#include "tools_platform/console_input.h"

namespace {

constexpr int DefaultSeconds = 10;
constexpr int DefaultHashMb = 64;
constexpr int MaxSeconds = 1000000;
constexpr int MaxMovesToGo = 32767; // also the record's "rest of the game"
// Often enough that a long root move does not look like a hang.
constexpr std::chrono::milliseconds StatusRedrawInterval{250};
// How often an infinite analysis looks whether its time to stop has come.
constexpr int InputPollMs = 100;

enum class Limit { Time, Clock, Depth, Infinite };

struct ThinkOptions {
  std::string fen;
  std::vector<std::string> moves;
  Limit limit = Limit::Time;
  bool infinite = false;
  double seconds = DefaultSeconds;
  int movesToGo = 0; // 0: the rest of the game
  HostClock clock;
  int hashMb = DefaultHashMb;
  bool linked = false; // any of the linked engine's options given
  std::string search = "classic";
  SearchOptions searchOptions;
  EvalChoice eval;
};

// The record's clock fields for the search mode chosen.
void SetClockMode(ThinkOptions& o) {
  o.clock.movesToGo = static_cast<int16_t>(o.movesToGo == 0 ? MaxMovesToGo : o.movesToGo);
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
}

// What the reports so far have told us, and the position they refer to.
struct ReportState {
  Position root{};
  const char* noMove = nullptr; // "checkmate" or "stalemate" when the root has no move
  int depth = 0;
  uint64_t nodes = 0;
  bool linked = false;
  bool showLines = false; // several lines, each printed
  std::vector<std::string> shownLines;
  int moveNumber = 0;
  std::string move;           // the root move being searched, in SAN
  std::string shownVariation; // depth, score and variation of the last line printed
  std::chrono::steady_clock::time_point start;
  bool terminal = false;
  bool statusShown = false;
  bool done = false; // Eng9 has returned
};

// The reports arrive on the engine's thread, the status line is redrawn on
// a thread of its own and the watcher stops the search from a third: the
// state and the standard output are theirs under this lock.
std::mutex StateLock;
std::condition_variable SearchEnded;
ReportState State;
void (*StopEngine)() = nullptr;

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - State.start).count();
}

// The legal move of pos with the host move form `host`, or 0.
Move FromHostMove(const Position& pos, uint32_t host) {
  MoveList legal;
  LegalMoves(pos, legal);
  for (int i = 0; i < legal.count; ++i) {
    const Move m = legal.entries[i].move;
    static constexpr int PromotionCodes[7] = {0, 0, 3, 4, 5, 2, 0};
    const uint32_t code = (MoveFlags(m) & MOVE_PROMOTION) ? PromotionCodes[MovePromotion(m)] : 0;
    const uint32_t form = static_cast<uint32_t>(HostSquare(MoveFrom(m))) |
                          static_cast<uint32_t>(HostSquare(MoveTo(m))) << 8 | code << 24;
    if (form == host) return m;
  }
  return 0;
}

// A mate distance counts the moves of the side that mates, negative when the
// side to move is mated; a root without moves is named for what it is.
std::string ScoreText(int value, int kind) {
  if (State.noMove) return State.noMove;
  char text[32];
  if (kind == HostScoreMate)
    std::snprintf(text, sizeof text, "mate %d", value >= 0 ? value + 1 : value);
  else
    std::snprintf(text, sizeof text, "%+.2f", value / 100.0);
  return text;
}

void ClearStatus() {
  if (!State.statusShown) return;
  std::fputs("\r\033[2K", stdout);
  State.statusShown = false;
}

// The passing status line of a terminal: the root move, the time and nodes.
void DrawStatus() {
  if (!State.terminal || State.done) return;
  std::printf("\r\033[2Kdepth %2d", State.depth);
  if (State.moveNumber > 0) std::printf("  move %3d  %-7s", State.moveNumber, State.move.c_str());
  std::printf("  time %7.2fs  nodes %11llu", Seconds(),
              static_cast<unsigned long long>(State.nodes));
  std::fflush(stdout);
  State.statusShown = true;
}

// A variation line, unless depth, line number, score and variation are those
// of `shown`, the line printed before in its place: the engine reports an
// iteration's variation again when it ends. lineNumber 0: a single line.
void PrintVariation(int lineNumber, const std::string& score, const std::string& line,
                    std::string& shown) {
  std::string variation =
      std::to_string(State.depth) + ' ' + std::to_string(lineNumber) + ' ' + score + line;
  if (variation == shown) return;
  shown = variation;
  SearchStatistics figures;
  if (State.linked) {
    figures = ReadSearchStatistics();
    State.nodes = figures.nodes;
  }
  const double seconds = Seconds();
  const long long nps = seconds > 0 ? static_cast<long long>(State.nodes / seconds) : 0;
  ClearStatus();
  std::printf("depth %2d  ", State.depth);
  if (State.linked) std::printf("seldepth %2d  ", figures.selDepth);
  if (lineNumber > 0) std::printf("multipv %d  ", lineNumber);
  std::printf("score %-9s  time %7.2fs  nodes %11llu  nps %9lld  ", score.c_str(), seconds,
              static_cast<unsigned long long>(State.nodes), nps);
  if (State.linked)
    std::printf("hashfull %4d  tbhits %llu  ", figures.hashFull,
                static_cast<unsigned long long>(figures.tbHits));
  std::printf("pv%s\n", line.c_str());
  std::fflush(stdout);
}

// The variation in SAN, as far as its moves are legal from the root.
template <typename LegalMove> std::string SanLine(int length, LegalMove legalMove) {
  std::string line;
  Position pos = State.root;
  for (int i = 0; i < length; ++i) {
    const Move m = legalMove(pos, i);
    if (m == 0) break;
    line += ' ' + MoveToSan(pos, m);
    MakeMove(pos, m);
  }
  return line;
}

void PrintPv(const uint8_t* record) {
  // With several lines the line report prints the best one among them.
  if (State.showLines) return;
  const int length = std::min<int>(ReadI16(record, PvLengthOffset), MaxReportedPv);
  const std::string line = SanLine(length, [&](const Position& pos, int i) {
    return FromHostMove(pos, ReadU32(record, PvMovesOffset + 4 * i));
  });
  PrintVariation(0,
                 ScoreText(ReadI16(record, PvScoreValueOffset), ReadI16(record, PvScoreKindOffset)),
                 line, State.shownVariation);
}

// Each line of a search of several, after every iteration, best first.
void OnLine(void*, int index, int count, const Move* pv, int score, int) {
  std::lock_guard<std::mutex> held(StateLock);
  if (!State.showLines || index < 0 || index >= count || pv == nullptr) return;
  int length = 0;
  while (length < MaxReportedPv && pv[length] != 0) ++length;
  const std::string line = SanLine(
      length, [&](const Position& pos, int i) { return ParseUciMove(pos, MoveToUci(pv[i])); });
  const HostScore host = ToHostScore(score);
  if (static_cast<int>(State.shownLines.size()) < count) State.shownLines.resize(count);
  PrintVariation(index + 1, ScoreText(host.value, host.kind), line, State.shownLines[index]);
}

void OnReport(int code, int, int, void* recordPointer) {
  const uint8_t* record = static_cast<const uint8_t*>(recordPointer);
  std::lock_guard<std::mutex> held(StateLock);
  switch (code) {
  case MsgDepth:
    State.depth = ReadI16(record, DepthValueOffset);
    break;
  case MsgNodes:
    State.nodes = State.linked ? ReadSearchStatistics().nodes
                               : static_cast<uint64_t>(ReadU32(record, NodeCountOffset));
    break;
  case MsgPv:
    PrintPv(record);
    break;
  case MsgCurrentMove: {
    const Move m = FromHostMove(State.root, ReadU32(record, MoveWordOffset));
    State.moveNumber = ReadI16(record, MoveNumberOffset);
    State.move = m ? MoveToSan(State.root, m) : "?";
    DrawStatus();
    break;
  }
  default:
    break;
  }
}

void OnInterrupt(int) {
  if (StopEngine) StopEngine();
}

// Redraws the status line until the search ends.
void KeepStatus() {
  std::unique_lock<std::mutex> lock(StateLock);
  while (!SearchEnded.wait_for(lock, StatusRedrawInterval, [] { return State.done; })) DrawStatus();
}

// Calls Eng3 when the time is up, on Enter or at the end of input, whichever
// comes first; returns when the search has ended.
void Watch(const ThinkOptions& o, void (*stop)()) {
  if (o.limit == Limit::Time) {
    std::unique_lock<std::mutex> lock(StateLock);
    if (!SearchEnded.wait_for(lock, std::chrono::duration<double>(o.seconds),
                              [] { return State.done; }))
      stop();
    return;
  }
  if (o.limit != Limit::Infinite) return;
  for (;;) {
    {
      std::lock_guard<std::mutex> held(StateLock);
      if (State.done) return;
    }
    if (InputLineOrEnd(InputPollMs)) {
      stop();
      return;
    }
  }
}

// The network a Modern search evaluates with, loaded into `network` and
// named in `searchOptions`; false, with the fault told, when it cannot be.
bool ChooseNetwork(const ThinkOptions& options, Network& network, SearchOptions& searchOptions) {
  if (!options.linked || searchOptions.style != SearchStyle::Modern) return true;
  std::string fault;
  searchOptions.network = LoadChosenNetwork(options.eval, network, fault);
  if (fault.empty()) return true;
  std::fprintf(stderr, "korvane think: %s\n", fault.c_str());
  return false;
}

int RunThink(const ThinkOptions& options) {
  std::vector<uint8_t> game;
  std::string note;
  if (const std::string problem =
          BuildGameRecordFromFen(options.fen, options.moves, options.clock, game, &note);
      !problem.empty()) {
    std::fprintf(stderr, "korvane think: %s\n", problem.c_str());
    return 2;
  }
  if (!note.empty()) std::fprintf(stderr, "korvane think: note: %s\n", note.c_str());
  Position root{};
  ParseFen(options.fen == "startpos" ? StartFen : options.fen, root);
  for (const std::string& text : options.moves) MakeMove(root, ParseUciMove(root, text));

  EngineApi api;
  Network network;
  SearchOptions searchOptions = options.searchOptions;
  if (!ChooseNetwork(options, network, searchOptions)) return 2;
  if (options.linked) {
    LinkEngine(api);
  } else if (const std::string problem = LoadEngine(api); !problem.empty()) {
    std::fprintf(stderr, "korvane think: %s\n", problem.c_str());
    return 1;
  }
  std::vector<uint8_t> pv(PvRecordSize), move(MoveRecordSize), depth(DepthRecordSize),
      nodes(NodeRecordSize), settings(SettingsRecordSize);
  const std::string tablebaseConfiguration = UseDefaultTablebases();
  api.initialize(pv.data(), move.data(), depth.data(), nodes.data(), settings.data(),
                 options.hashMb * 1024);

  MoveList legal;
  State = ReportState{};
  State.root = root;
  if (LegalMoves(root, legal) == 0)
    State.noMove = InCheck(root, root.sideToMove) ? "checkmate" : "stalemate";
  State.terminal = isatty(STDOUT_FILENO);
  State.linked = options.linked;
  State.showLines = options.linked && options.searchOptions.multiPv > 1;
  SetFunc3Handler(OnReport);
  if (options.linked) {
    SetSearchOptions(searchOptions);
    SetLineReport(OnLine, nullptr);
  }
  StopEngine = api.stop;
  std::signal(SIGINT, OnInterrupt);
  if (options.limit == Limit::Infinite && isatty(STDIN_FILENO))
    std::fprintf(stderr, "thinking until Enter or Ctrl-C\n");

  State.start = std::chrono::steady_clock::now();
  std::thread watcher(Watch, std::cref(options), api.stop);
  std::thread status;
  if (State.terminal) status = std::thread(KeepStatus);
  const Move best = static_cast<Move>(api.think(game.data()));
  {
    std::lock_guard<std::mutex> held(StateLock);
    State.done = true;
    ClearStatus();
  }
  SearchEnded.notify_all();
  watcher.join();
  if (status.joinable()) status.join();
  std::signal(SIGINT, SIG_DFL);
  StopEngine = nullptr;
  if (options.linked) SetLineReport(nullptr, nullptr);
  SetFunc3Handler(nullptr);
  api.shutdown();
  RemoveEngineConfiguration(tablebaseConfiguration);
  UnloadEngine(api);
  std::printf("bestmove %s\n", best ? MoveToUci(best).c_str() : "0000");
  return 0;
}

// Moves given after an option would read as the option's values.
void RefuseMovesAfterOptions(const CLI::App& command) {
  bool optionSeen = false;
  for (const CLI::Option* option : command.parse_order()) {
    if (!option->get_positional())
      optionSeen = true;
    else if (optionSeen && option->get_name() == "moves")
      throw CLI::ValidationError("moves", "must come before the options");
  }
}

} // namespace

void AddThinkCommand(CLI::App& app) {
  auto o = std::make_shared<ThinkOptions>();
  Command& command = AddCommand(app, "think",
                                "\"<FEN>|startpos\" [moves] [--time S | --clock S --inc S "
                                "--movestogo N | --depth N | --infinite] [--hash MB] "
                                "[--search classic|modern] [--eval net|terms] [--evalfile FILE] "
                                "[--threads N] [--multipv N]",
                                "search a position and show each report", [o] {
                                  SetClockMode(*o);
                                  return RunThink(*o);
                                });
  AddPositionArgument(command, o->fen);
  AddMovesArgument(command, o->moves);
  // One search mode: --time, the clock (its three options together), --depth
  // or --infinite.
  CLI::Option* time =
      command
          .add_option("--time", o->seconds,
                      "analyse and stop after S seconds, fractions allowed (the default, " +
                          std::to_string(DefaultSeconds) + " s)")
          ->type_name("S")
          ->check(PositiveSeconds(MaxSeconds));
  const CLI::Validator wholeSeconds = WholeNumber(0, MaxSeconds, "whole seconds");
  CLI::Option* clock[] = {
      command
          .add_option("--clock", o->clock.timeLeft,
                      "play on the clock: S whole seconds left; the engine's own time management "
                      "decides")
          ->type_name("S")
          ->check(wholeSeconds),
      command
          .add_option("--inc", o->clock.increment,
                      "the clock's increment per move, in whole seconds")
          ->type_name("S")
          ->check(wholeSeconds),
      command
          .add_option("--movestogo", o->movesToGo,
                      "moves to the next time control (0, the default: the rest of the game)")
          ->type_name("N")
          ->check(WholeNumber(0, MaxMovesToGo)),
  };
  CLI::Option* depth =
      command
          .add_option("--depth", o->clock.fixedDepth,
                      "stop after iteration N, 1 to " + std::to_string(MaxFixedDepth))
          ->type_name("N")
          ->check(WholeNumber(1, MaxFixedDepth));
  CLI::Option* infinite = command.add_flag("--infinite", o->infinite,
                                           "analyse until Enter, the end of input or Ctrl-C");
  AddHashOption(command, o->hashMb, "memory for the hash tables");
  CLI::Option* linked[] = {
      command
          .add_option("--search", o->search,
                      "the search style, classic (the engine's own, the default) or modern")
          ->type_name("STYLE")
          ->check(CLI::IsMember({"classic", "modern"})),
      command.add_option("--threads", o->searchOptions.threads, "search on N threads (1)")
          ->type_name("N")
          ->check(WholeNumber(1, MaxSearchThreads)),
      command
          .add_option("--multipv", o->searchOptions.multiPv, "search and show the best N lines (1)")
          ->type_name("N")
          ->check(WholeNumber(1, MaxMultiPv)),
  };
  AddEvalOptions(command, o->eval);
  for (CLI::Option* option : clock) option->excludes(time)->excludes(depth)->excludes(infinite);
  time->excludes(depth)->excludes(infinite);
  depth->excludes(infinite);
  command.parse_complete_callback([o, &command, clock, depth, infinite, linked] {
    RefuseMovesAfterOptions(command);
    o->linked = linked[0]->count() + linked[1]->count() + linked[2]->count() > 0;
    o->searchOptions.style = o->search == "modern" ? SearchStyle::Modern : SearchStyle::Classic;
    RequireModernForEval(o->eval, o->searchOptions.style == SearchStyle::Modern);
    if (infinite->count() > 0)
      o->limit = Limit::Infinite;
    else if (depth->count() > 0)
      o->limit = Limit::Depth;
    else if (clock[0]->count() + clock[1]->count() + clock[2]->count() > 0)
      o->limit = Limit::Clock;
    else
      o->limit = Limit::Time;
  });
}
