// Generates every 3- and 4-man table, both halves, in memory and reports the
// time per table, the total and the peak memory. Usage: tbgen_bench [threads]
// (default 2).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/tb_generator.h"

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
  for (const std::string& name : names) {
    if (!TbGenerate(ctx, name)) {
      std::fprintf(stderr, "cannot generate %s\n", name.c_str());
      return 1;
    }
  }
  double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (const auto& [name, t] : ctx.tables) {
    std::printf("%-6s positions %10llu  wins %10llu  draws %10llu  losses %10llu  longest mate %3d"
                "  %6.2f s\n",
                name.c_str(), static_cast<unsigned long long>(t->positions),
                static_cast<unsigned long long>(t->wins), static_cast<unsigned long long>(t->draws),
                static_cast<unsigned long long>(t->losses), t->longestMate, t->seconds);
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("all %zu tables with %d threads: %.2f s, peak memory %.0f MB\n", ctx.tables.size(),
              ctx.threads, total, usage.ru_maxrss / 1024.0);
  return 0;
}
