// Perft speed: leaves per second through GenerateMoves and MakeMove (every
// leaf is made), beside Stockfish's own perft on the same positions.
// Times are processor time (ours from the process clock, Stockfish's from
// /proc), so that a shared machine's preemption does not count; each figure is
// the best of a few runs.
// Usage: perft_bench [start depth] [kiwipete depth] [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "board/fen.h"
#include "board/perft.h"
#include "tests/support/engine_process.h"

namespace {

constexpr const char* StockfishPath = "/usr/games/stockfish";

struct BenchPosition {
  const char* name;
  const char* fen;
  int depth;
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// User plus system time of another process, from /proc/<pid>/stat.
double ChildCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')'); // the command name may hold spaces
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / sysconf(_SC_CLK_TCK);
}

// Stockfish's processor time for "go perft", from the command to its count.
bool StockfishPerft(EngineProcess& engine, const std::string& fen, int depth, uint64_t& nodes,
                    double& seconds) {
  engine.Send("position fen " + fen);
  engine.Send("isready");
  for (std::string line; engine.ReadLine(line) && line != "readyok";) {}
  const double start = ChildCpuSeconds(engine.pid);
  engine.Send("go perft " + std::to_string(depth));
  for (std::string line; engine.ReadLine(line);) {
    if (line.rfind("Nodes searched: ", 0) == 0) {
      seconds = ChildCpuSeconds(engine.pid) - start;
      nodes = std::stoull(line.substr(16));
      return true;
    }
  }
  return false;
}

} // namespace

int main(int argc, char** argv) {
  BenchPosition positions[] = {
      {"start", StartFen, argc > 1 ? std::atoi(argv[1]) : 6},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       argc > 2 ? std::atoi(argv[2]) : 5},
  };
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  EngineProcess stockfish;
  const bool haveStockfish = stockfish.Start(StockfishPath);
  if (haveStockfish) {
    stockfish.Send("uci");
    for (std::string line; stockfish.ReadLine(line) && line != "uciok";) {}
  } else {
    std::printf("stockfish not found at %s: its column stays empty\n", StockfishPath);
  }

  std::printf("%-9s %5s %12s %8s %12s | %12s %8s %12s | %6s\n", "position", "depth", "leaves",
              "seconds", "leaves/s", "sf nodes", "seconds", "sf nodes/s", "ratio");
  for (const BenchPosition& p : positions) {
    Position pos;
    if (const std::string error = ParseFen(p.fen, pos); !error.empty()) {
      std::printf("%s: %s\n", p.name, error.c_str());
      return 1;
    }
    uint64_t leaves = 0;
    double seconds = 1e30;
    for (int run = 0; run < runs; ++run) {
      const double start = CpuSeconds();
      leaves = Perft(pos, p.depth);
      seconds = std::min(seconds, CpuSeconds() - start);
    }
    const double rate = leaves / seconds;
    uint64_t sfNodes = 0;
    double sfSeconds = 1e30;
    bool sfDone = haveStockfish;
    for (int run = 0; run < runs && sfDone; ++run) {
      double once = 0;
      sfDone = StockfishPerft(stockfish, p.fen, p.depth, sfNodes, once);
      sfSeconds = std::min(sfSeconds, once);
    }
    if (sfDone) {
      const double sfRate = sfNodes / sfSeconds;
      std::printf("%-9s %5d %12llu %8.2f %12.0f | %12llu %8.2f %12.0f | %6.3f%s\n", p.name, p.depth,
                  static_cast<unsigned long long>(leaves), seconds, rate,
                  static_cast<unsigned long long>(sfNodes), sfSeconds, sfRate, rate / sfRate,
                  sfNodes == leaves ? "" : "  (counts differ!)");
    } else {
      std::printf("%-9s %5d %12llu %8.2f %12.0f |\n", p.name, p.depth,
                  static_cast<unsigned long long>(leaves), seconds, rate);
    }
  }
  return 0;
}
