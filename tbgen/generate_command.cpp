// `korvane tb generate <name>... | --men 3 | --men 4 [--out DIR] [--compress]
// [--threads N]`: computes the named tables (or all tables of that many men)
// by retrograde analysis and writes both halves of each. The smaller tables a
// capture or promotion leads to are read from DIR when their files are there
// and whole, else generated on the way and written too.
#include "tbgen/commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "egtb/catalogue.h"
#include "egtb/index_tables.h"
#include "egtb/indexing.h"
#include "tbgen/compressor.h"
#include "tbgen/generator.h"
#include "tbgen/writer.h"

namespace {

int Usage() {
  std::fputs("usage: korvane tb generate <name>... | --men 3 | --men 4 [--out DIR] [--compress]"
             " [--threads N]\n",
             stderr);
  return 2;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::mutex ProgressLock;

// Redraws one line on a terminal: the table and a bar of its progress.
void DrawProgress(const std::string& name, double fraction) {
  std::lock_guard<std::mutex> held(ProgressLock);
  static std::string lastName;
  static int lastPercent = -1;
  int percent = static_cast<int>(fraction * 100 + 0.5);
  if (name == lastName && percent == lastPercent) return;
  lastName = name;
  lastPercent = percent;
  constexpr int Width = 40;
  int filled = static_cast<int>(fraction * Width + 0.5);
  if (filled > Width) filled = Width;
  std::printf("\r%-6s [%.*s%*s] %3d%%", name.c_str(), filled,
              "########################################", Width - filled, "", percent);
  std::fflush(stdout);
}

void PrintSummary(const TbGenTable& t, bool terminal) {
  std::lock_guard<std::mutex> held(ProgressLock);
  if (terminal) std::printf("\r%*s\r", 60, "");
  std::printf("%s: %llu positions, %llu wins, %llu draws, %llu losses, longest mate %d, %.2f s\n",
              t.name.c_str(), static_cast<unsigned long long>(t.positions),
              static_cast<unsigned long long>(t.wins), static_cast<unsigned long long>(t.draws),
              static_cast<unsigned long long>(t.losses), t.longestMate, t.seconds);
}

} // namespace

int CmdTbGenerate(int argc, char** argv) {
  std::vector<std::string> names;
  std::string out;
  bool compress = false;
  unsigned hardware = std::thread::hardware_concurrency();
  int threads = hardware ? static_cast<int>(hardware) : 1;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--compress") {
      compress = true;
    } else if (arg == "--threads" && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
      if (threads < 1) return Usage();
    } else if (arg == "--men" && i + 1 < argc) {
      int men = std::atoi(argv[++i]);
      if (men != 3 && men != 4) return Usage();
      for (int t = 1; t <= TbTableCount; t++) {
        if (TbTableMen(t) == men) names.push_back(TbCatalogue[t].name);
      }
    } else if (!arg.empty() && arg[0] != '-') {
      if (!TbGenValidName(arg) || TbGenTableNumber(arg) == 0) {
        std::fprintf(stderr, "korvane tb generate: no table \"%s\" in the catalogue\n",
                     arg.c_str());
        return 2;
      }
      names.push_back(arg);
    } else {
      return Usage();
    }
  }
  if (names.empty()) return Usage();
  if (!out.empty() && !Exists(out)) {
    std::fprintf(stderr, "korvane tb generate: no directory %s\n", out.c_str());
    return 2;
  }

  bool terminal = isatty(STDOUT_FILENO);
  TbGenContext ctx;
  ctx.threads = threads;
  if (terminal) ctx.progress = DrawProgress;
  bool failed = false;
  ctx.finished = [&](const TbGenTable& table) {
    PrintSummary(table, terminal);
    if (table.overflow) {
      std::fprintf(stderr, "korvane tb generate: %s has distances beyond %d plies\n",
                   table.name.c_str(), TbGenMaxPlies);
      failed = true;
    }
  };
  // A table that is needed but not named is read from its files in the
  // directory when they are there and whole.
  ctx.load = [&](const std::string& name) {
    std::unique_ptr<TbGenTable> table = TbGenReadTable(out, name);
    if (table) {
      std::lock_guard<std::mutex> held(ProgressLock);
      std::printf("%s: read from %s\n", name.c_str(), TbGenHalfPath(out, name, 0).c_str());
    }
    return table;
  };
  if (!TbGenerateAll(ctx, names)) {
    std::fprintf(stderr, "korvane tb generate: cannot generate the tables\n");
    return 1;
  }
  if (failed) return 1;
  // Everything generated is written: the named tables and the smaller ones
  // that could not be read.
  const std::vector<std::string>& writes = ctx.order;
  // Tables are written side by side; the index tables are built first, once.
  if (!TbBuildIndexTables()) {
    std::fprintf(stderr, "korvane tb generate: cannot build the index tables\n");
    return 1;
  }
  std::atomic<size_t> next{0};
  std::mutex errorLock;
  std::string firstError;
  auto writer = [&] {
    for (size_t k; (k = next++) < writes.size();) {
      const TbGenTable& table = *ctx.tables[writes[k]];
      std::string error;
      bool ok = TbGenWriteTable(table, out, 1, error);
      for (int s = 0; s < 2 && ok && compress; s++) {
        std::string half = TbGenHalfPath(out, table.name, s);
        ok = CompressTableFile(half, half + ".emd", error);
      }
      if (!ok) {
        std::lock_guard<std::mutex> held(errorLock);
        if (firstError.empty()) firstError = error;
      }
    }
  };
  std::vector<std::thread> pool;
  for (int w = 1; w < threads; w++) pool.emplace_back(writer);
  writer();
  for (std::thread& th : pool) th.join();
  if (!firstError.empty()) {
    std::fprintf(stderr, "korvane tb generate: %s\n", firstError.c_str());
    return 1;
  }
  return 0;
}
