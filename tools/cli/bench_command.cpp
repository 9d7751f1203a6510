// `korvane bench [depth]`: fixed-depth searches of built-in positions through
// the exports, each after a fresh Eng1, so that the total node count is a
// signature of the engine's behaviour; the last line is the total and speed.
// The Classic search is the module's; --search modern runs the engine linked
// into korvane with the Modern search, whose total is a signature of its own
// with each evaluation: the built-in network's (the default), another
// file's, or the terms'.
#include "cli/commands.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/bench_positions.h"
#include "common/command_line.h"
#include "common/engine_loader.h"
#include "common/game_record.h"
#include "common/host_callback.h"
#include "common/network_choice.h"
#include "host/byte_order.h"
#include "host/linked_engine.h"
#include "host/records.h"

namespace {

int LastNodes = 0;

struct BenchOptions {
  int depth = BenchDefaultDepth;
  std::string search = "classic";
  EvalChoice eval;
};

int RunBench(const BenchOptions& o) {
  EngineApi api;
  Network network;
  if (o.search == "modern") {
    SearchOptions options;
    options.style = SearchStyle::Modern;
    std::string fault;
    options.network = LoadChosenNetwork(o.eval, network, fault);
    if (!fault.empty()) {
      std::fprintf(stderr, "korvane bench: %s\n", fault.c_str());
      return 2;
    }
    LinkEngine(api);
    SetSearchOptions(options);
  } else if (const std::string problem = LoadEngine(api); !problem.empty()) {
    std::fprintf(stderr, "korvane bench: %s\n", problem.c_str());
    return 1;
  }
  // The node count of the last report is the search's total.
  SetFunc3Handler([](int code, int, int, void* record) {
    if (code == MsgNodes) LastNodes = ReadI32(static_cast<const uint8_t*>(record), NodeCountOffset);
  });
  std::vector<uint8_t> pv(PvRecordSize), move(MoveRecordSize), depthRecord(DepthRecordSize),
      nodes(NodeRecordSize), settings(SettingsRecordSize);
  HostClock clock;
  clock.mode = 2;
  clock.fixedDepth = static_cast<int16_t>(o.depth);
  long long total = 0;
  double seconds = 0;
  int index = 0;
  for (const char* fen : BenchPositions) {
    std::vector<uint8_t> game;
    if (const std::string problem = BuildGameRecordFromFen(fen, {}, clock, game);
        !problem.empty()) {
      std::fprintf(stderr, "korvane bench: position %d: %s\n", index + 1, problem.c_str());
      return 1;
    }
    api.initialize(pv.data(), move.data(), depthRecord.data(), nodes.data(), settings.data(),
                   BenchHashMb * 1024);
    LastNodes = 0;
    const auto start = std::chrono::steady_clock::now();
    api.think(game.data());
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    api.shutdown();
    seconds += elapsed;
    total += LastNodes;
    std::printf("position %2d  nodes %10d  time %6.3fs  %s\n", ++index, LastNodes, elapsed, fen);
    std::fflush(stdout);
  }
  SetFunc3Handler(nullptr);
  UnloadEngine(api);
  std::printf("%lld nodes %lld nps\n", total,
              seconds > 0 ? static_cast<long long>(total / seconds) : 0LL);
  return 0;
}

} // namespace

void AddBenchCommand(CLI::App& app) {
  auto o = std::make_shared<BenchOptions>();
  Command& command = AddCommand(
      app, "bench", "[depth] [--search classic|modern] [--eval net|terms] [--evalfile FILE]",
      "fixed-depth searches of built-in positions: nodes and speed", [o] { return RunBench(*o); });
  command
      .add_option("depth", o->depth,
                  "the depth of each search, 1 to " + std::to_string(MaxFixedDepth) + " (" +
                      std::to_string(BenchDefaultDepth) + " by default, which gives " +
                      std::to_string(BenchSignatureNodes) + " nodes)")
      ->check(WholeNumber(1, MaxFixedDepth));
  command
      .add_option("--search", o->search,
                  "the search style: classic (the engine module's, the default) or modern (the "
                  "linked engine's, a signature of its own: " +
                      std::to_string(ModernBenchSignatureNodes) +
                      " nodes with the built-in network, " +
                      std::to_string(ModernTermsBenchSignatureNodes) + " with the terms)")
      ->type_name("STYLE")
      ->check(CLI::IsMember({"classic", "modern"}));
  AddEvalOptions(command, o->eval);
  command.parse_complete_callback([o] { RequireModernForEval(o->eval, o->search == "modern"); });
}
