// Generates every 3- and 4-man table, both halves, in memory and reports the
// time per table, the total and the peak memory; with a directory it also
// writes the files there and reports that time. Usage: tbgen_bench [threads
// [directory]] (default 2 threads, nothing written).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "egtb/index_tables.h"
#include "tbgen/writer.h"
#include "tbgen/generator.h"

int main(int argc, char** argv) {
  TbGenContext ctx;
  ctx.threads = argc > 1 ? std::atoi(argv[1]) : 2;
  if (ctx.threads < 1) ctx.threads = 1;
  const std::string men = "pnbrq";
  std::vector<std::string> names;
  for (char x : men) names.push_back(TbGenMaterialName(std::string(1, x), ""));
  for (char x : men) {
    for (char y : men) names.push_back(TbGenMaterialName(std::string(1, x), std::string(1, y)));
  }
  for (char x : men) {
    for (char y : men) names.push_back(TbGenMaterialName(std::string(1, x) + y, ""));
  }
  auto start = std::chrono::steady_clock::now();
  if (!TbGenerateAll(ctx, names)) {
    std::fprintf(stderr, "cannot generate the tables\n");
    return 1;
  }
  double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& [name, t] : ctx.tables) {
    std::printf("%-6s positions %10llu  wins %10llu  draws %10llu  losses %10llu  longest mate %3d"
                "  %6.2f s\n",
                name.c_str(), static_cast<unsigned long long>(t->positions),
                static_cast<unsigned long long>(t->wins), static_cast<unsigned long long>(t->draws),
                static_cast<unsigned long long>(t->losses), t->longestMate, t->seconds);
  }
  if (argc > 2) {
    auto writing = std::chrono::steady_clock::now();
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    auto writer = [&] {
      for (size_t k; (k = next++) < ctx.order.size();) {
        std::string error;
        if (!TbGenWriteTable(*ctx.tables[ctx.order[k]], argv[2], 1, error)) {
          std::fprintf(stderr, "%s\n", error.c_str());
          ok = false;
        }
      }
    };
    TbBuildIndexTables();
    std::vector<std::thread> pool;
    for (int w = 1; w < ctx.threads; w++) pool.emplace_back(writer);
    writer();
    for (std::thread& th : pool) th.join();
    if (!ok) return 1;
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - writing).count();
    std::printf("written to %s in %.2f s\n", argv[2], seconds);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("all %zu tables with %d threads: %.2f s, peak memory %.0f MB\n", ctx.tables.size(),
              ctx.threads, total, usage.ru_maxrss / 1024.0);
  return 0;
}
