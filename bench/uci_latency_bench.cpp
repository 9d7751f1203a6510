// Latency of the UCI front end, measured from outside as a GUI sees it:
// isready while idle and while a search runs, stop until bestmove, and a
// depth-1 search from go to bestmove; then once each, the options that
// allocate: setoption Hash 4096 and ucinewgame on that table until readyok,
// setoption Threads 1024 until readyok, and the first and second go after
// it. Usage: uci_latency_bench [rounds] (default 200); runs the korvane
// beside the bench directory.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "match/engine_process.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Samples {
  const char* name;
  std::vector<double> us;
};

// Sends `line`, waits for a line starting with `until`; microseconds taken.
double RoundTrip(EngineChild& child, const std::string& line, const std::string& until) {
  std::string reply;
  Clock::time_point start = Clock::now();
  SendLine(child, line);
  if (WaitForLine(child, until, reply, 30000) != ReadStatus::Line) {
    std::fprintf(stderr, "no %s after %s\n", until.c_str(), line.c_str());
    std::exit(1);
  }
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void Print(Samples& s) {
  std::sort(s.us.begin(), s.us.end());
  double sum = 0;
  for (double v : s.us) sum += v;
  std::printf("%-28s mean %8.1f us  median %8.1f us  max %8.1f us\n", s.name, sum / s.us.size(),
              s.us[s.us.size() / 2], s.us.back());
}

} // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  std::filesystem::path korvane =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "korvane";
  EngineChild child;
  std::string command = "'";
  command += korvane.string();
  command += "' uci";
  if (!StartEngineChild(child, command)) {
    std::fprintf(stderr, "cannot run %s\n", korvane.c_str());
    return 1;
  }
  RoundTrip(child, "uci", "uciok");
  RoundTrip(child, "isready", "readyok");
  Samples idle{"isready, idle", {}}, busy{"isready, searching", {}}, stop{"stop to bestmove", {}},
      depth1{"go depth 1 to bestmove", {}};
  SendLine(child, "position startpos moves e2e4 e7e5 g1f3");
  for (int i = 0; i < rounds; ++i) {
    idle.us.push_back(RoundTrip(child, "isready", "readyok"));
    depth1.us.push_back(RoundTrip(child, "go depth 1", "bestmove"));
    SendLine(child, "go infinite");
    usleep(2000);
    busy.us.push_back(RoundTrip(child, "isready", "readyok"));
    stop.us.push_back(RoundTrip(child, "stop", "bestmove"));
  }
  std::printf("%d rounds\n", rounds);
  for (Samples* s : {&idle, &busy, &stop, &depth1}) Print(*s);

  // The helpers' pawn tables follow the hash's size: Threads 1024 only
  // beside a small one.
  const struct {
    const char* name;
    const char* line;
    const char* until;
  } once[] = {
      {"setoption Hash 4096 to readyok", "setoption name Hash value 4096\nisready", "readyok"},
      {"ucinewgame at 4096 to readyok", "ucinewgame\nisready", "readyok"},
      {"setoption Hash 32 to readyok", "setoption name Hash value 32\nisready", "readyok"},
      {"setoption Threads 1024 to readyok", "setoption name Threads value 1024\nisready",
       "readyok"},
      {"first go depth 1 after it", "go depth 1", "bestmove"},
      {"second go depth 1", "go depth 1", "bestmove"},
  };
  for (const auto& step : once)
    std::printf("%-34s %8.1f ms\n", step.name, RoundTrip(child, step.line, step.until) / 1000);
  StopEngineChild(child);
  return 0;
}
