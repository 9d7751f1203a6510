// `korvane tb generate <name>... | --men 3 | --men 4 [--out DIR] [--compress]
// [--threads N]`: computes the named tables (or all tables of that many men)
// by retrograde analysis and writes both halves of each. The smaller tables a
// capture or promotion leads to are generated on the way and written too
// when their files are missing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "egtb/catalogue.h"
#include "egtb/indexing.h"
#include "tools/tb_commands.h"
#include "tools/tb_compressor.h"
#include "tools/tb_gen_writer.h"
#include "tools/tb_generator.h"

namespace {

int Usage() {
  std::fputs("usage: korvane tb generate <name>... | --men 3 | --men 4 [--out DIR] [--compress]"
             " [--threads N]\n",
             stderr);
  return 2;
}

// Any failure of stat counts as absent, and a directory passes as well as a file, so this serves
// both the --out check and the test for table halves.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Redraws one line on a terminal: the table and a bar of its progress.
void DrawProgress(const std::string& name, double fraction) {
  constexpr int Width = 40;
  // Rounds to the nearest cell: 0.25 gives 10.5, cut to 10 hashes and 30 spaces. The cap keeps the
  // padding width below from going negative.
  int filled = static_cast<int>(fraction * Width + 0.5);
  if (filled > Width) filled = Width;
  std::printf("\r%-6s [%.*s%*s] %3d%%", name.c_str(), filled,
              "########################################", Width - filled, "",
              static_cast<int>(fraction * 100 + 0.5));
  // The line ends without a newline, so buffered output could otherwise stay unseen until much
  // later.
  std::fflush(stdout);
}

void PrintSummary(const TbGenTable& t, bool terminal) {
  // A progress line takes 54 columns for a name of up to six characters, so 60 blanks wipe it
  // before the summary is printed in its place.
  if (terminal) std::printf("\r%*s\r", 60, "");
  std::printf("%s: %llu positions, %llu wins, %llu draws, %llu losses, longest mate %d, %.2f s\n",
              t.name.c_str(), static_cast<unsigned long long>(t.positions),
              static_cast<unsigned long long>(t.wins), static_cast<unsigned long long>(t.draws),
              static_cast<unsigned long long>(t.losses), t.longestMate, t.seconds);
}

} // namespace

int TbGenerateCommand(int argc, char** argv) {
  std::vector<std::string> names;
  std::string out;
  bool compress = false;
  unsigned hardware = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
  int threads = hardware ? static_cast<int>(hardware) : 1;
  for (int i = 0; i < argc; ++i) {
    std::string arg = argv[i];
    // An option that lacks its value as the last word fails this test and, starting with a dash,
    // ends in the usage message.
    if (arg == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (arg == "--compress") {
      compress = true;
    } else if (arg == "--threads" && i + 1 < argc) {
      // atoi yields 0 for text that is no number, so the check below rejects that too.
      threads = std::atoi(argv[++i]);
      if (threads < 1) return Usage();
    } else if (arg == "--men" && i + 1 < argc) {
      int men = std::atoi(argv[++i]);
      if (men != 3 && men != 4) return Usage();
      for (int t = 1; t <= TbTableCount; t++) {
        if (TbTableMen(t) == men) names.push_back(TbCatalogue[t].name);
      }
    } else if (!arg.empty() && arg[0] != '-') {
      // Names are checked while parsing, so a misspelt one ends the command with status 2 before
      // any table is computed. Failures during the work return 1.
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
  // An empty directory means the current one, as TbGenHalfPath then adds no prefix.
  if (!out.empty() && !Exists(out)) {
    std::fprintf(stderr, "korvane tb generate: no directory %s\n", out.c_str());
    return 2;
  }

  bool terminal = isatty(STDOUT_FILENO);
  TbGenContext ctx;
  ctx.threads = threads;
  if (terminal) ctx.progress = DrawProgress;
  // The context outlives each step, so `done` keeps a table from being summarised and written
  // twice, for instance when a name is repeated.
  std::set<std::string> named(names.begin(), names.end()), done;
  for (const std::string& name : names) {
    if (!TbGenerate(ctx, name)) {
      std::fprintf(stderr, "korvane tb generate: cannot generate %s\n", name.c_str());
      return 1;
    }
    // Write what this step generated, dependencies first.
    for (const std::string& tableName : ctx.order) {
      if (!done.insert(tableName).second) continue;
      const TbGenTable* table = ctx.tables[tableName].get();
      PrintSummary(*table, terminal);
      // Nothing is written for this table, but those handled before it stay on disk.
      if (table->overflow) {
        std::fprintf(stderr, "korvane tb generate: %s has distances beyond %d plies\n",
                     tableName.c_str(), TbGenMaxPlies);
        return 1;
      }
      bool missing =
          !Exists(TbGenHalfPath(out, tableName, 0)) || !Exists(TbGenHalfPath(out, tableName, 1));
      // A named table is rewritten even when present; a dependency only when at least one half is
      // missing, and then both halves are.
      if (!named.count(tableName) && !missing) continue;
      std::string error;
      if (!TbGenWriteTable(*table, out, threads, error)) {
        std::fprintf(stderr, "korvane tb generate: %s\n", error.c_str());
        return 1;
      }
      // Without --compress the condition fails at once. With it, each half gains a compressed copy
      // beside it, such as name.nbw.emd.
      for (int s = 0; s < 2 && compress; s++) {
        std::string half = TbGenHalfPath(out, tableName, s);
        if (!CompressTableFile(half, half + ".emd", error)) {
          std::fprintf(stderr, "korvane tb generate: %s\n", error.c_str());
          return 1;
        }
      }
    }
  }
  return 0;
}
