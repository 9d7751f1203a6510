#include "uci/engine_session.h"

#include <algorithm>
#include <thread>

#include "common/tablebase_settings.h"
#include "host/linked_engine.h"
#include "host/records.h"
#include "search/hash_tables.h"
#include "search/lazy_smp.h"
#include "tools_platform/physical_memory.h"
#include "uci/info_output.h"

void ReadConfigurationDefaults(UciSettings& settings) {
  const TablebaseSettings tables = ReadTablebaseSettings();
  settings.tbPath = tables.path;
  settings.tbPathNamed = tables.pathConfigured || tables.pathIsDefault;
  if (tables.cacheKb.empty()) return;
  int64_t kb = 0;
  for (const char* p = tables.cacheKb.c_str(); *p >= '0' && *p <= '9' && kb <= TbMaxCacheKb; ++p)
    kb = kb * 10 + (*p - '0');
  settings.cacheKb = static_cast<int>(std::clamp<int64_t>(kb, TbDefaultCacheKb, TbMaxCacheKb));
}

namespace {

// The tables are cleared between searches, when the machine is ours.
constexpr unsigned MaxClearThreads = 32;

int ClearThreads() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, MaxClearThreads));
}

// Threads, or as many as keep the helpers (and in a Modern search every
// thread's Modern tables) within half of the machine's memory, with a note
// when that is fewer.
int UsableSearchThreads(const UciSettings& settings) {
  const int asked = settings.searchOptions.threads;
  uint32_t pawnEntries, ttEntries;
  HashTableSizes(settings.hashMb, pawnEntries, ttEntries);
  const bool modern = settings.searchOptions.style == SearchStyle::Modern;
  const uint64_t threadBytes = HelperBytes(pawnEntries) + (modern ? ModernTablesBytes() : 0);
  const int usable = ThreadsWithinMemory(asked, threadBytes, PhysicalMemoryBytes() / 2);
  if (usable == asked) return asked;
  InfoString("Threads " + std::to_string(asked) + " would take " +
             std::to_string((asked - 1) * threadBytes >> 20) +
             " MB for the helpers; searching on " + std::to_string(usable) + " threads");
  return usable;
}

// The linked engine's helpers for Threads, before any go needs them.
void PrepareThreads(EngineSession& session, const UciSettings& settings) {
  session.searchThreads = UsableSearchThreads(settings);
  PrepareSearchThreads(session.searchThreads, settings.searchOptions.style);
}

// Which tables the engine was given, once per path: for a path that the GUI
// or a configuration named, and for the engine's default (the current
// directory) only when it holds tables, so that a GUI that never mentioned
// tables hears nothing of them.
void DescribeTables(EngineSession& session, const UciSettings& settings) {
  if (session.describedTbPath && *session.describedTbPath == settings.tbPath) return;
  const std::string description = DescribeTablebases(settings.tbPath);
  // Unnamed, the path is the current directory alone: one line.
  const std::string none = ": none";
  const bool found = description.size() < none.size() ||
                     description.compare(description.size() - none.size(), none.size(), none) != 0;
  if (!settings.tbPathNamed && !found) return;
  for (size_t start = 0, end; start <= description.size(); start = end + 1) {
    end = std::min(description.find('\n', start), description.size());
    InfoString(description.substr(start, end - start));
  }
  session.describedTbPath = settings.tbPath;
}

} // namespace

void EnsureInitialized(EngineSession& session, const UciSettings& settings) {
  if (session.initialized) return;
  // The engine's configuration file, in a directory of our own, named to the
  // engine through the environment before it initialises.
  const std::string problem =
      WriteEngineConfiguration(session.iniDir, settings.tbPath, std::to_string(settings.cacheKb));
  if (!problem.empty()) InfoString(problem);
  session.pvRecord.assign(PvRecordSize, 0);
  session.moveRecord.assign(MoveRecordSize, 0);
  session.depthRecord.assign(DepthRecordSize, 0);
  session.nodeRecord.assign(NodeRecordSize, 0);
  session.settingsRecord.assign(SettingsRecordSize, 0);
  // Eng1 clears the tables on its own thread: the linked engine's get the
  // least there, and their size on several threads right after.
  const int allowanceMb = session.engine.linked ? 1 : settings.hashMb;
  session.engine.initialize(session.pvRecord.data(), session.moveRecord.data(),
                            session.depthRecord.data(), session.nodeRecord.data(),
                            session.settingsRecord.data(), allowanceMb * 1024);
  session.initialized = true;
  if (session.engine.linked) {
    ResizeHashTables(settings.hashMb, ClearThreads());
    PrepareThreads(session, settings);
  }
  DescribeTables(session, settings);
}

void Shutdown(EngineSession& session) {
  if (session.initialized) session.engine.shutdown();
  session.initialized = false;
}

void ApplyHash(EngineSession& session, const UciSettings& settings) {
  if (!session.engine.linked) return Shutdown(session);
  if (!session.initialized) return;
  ResizeHashTables(settings.hashMb, ClearThreads());
  // The helpers' pawn tables follow the main one's size.
  PrepareThreads(session, settings);
}

void ApplyThreads(EngineSession& session, const UciSettings& settings) {
  if (session.initialized) PrepareThreads(session, settings);
}

void EmptyTables(EngineSession& session) {
  if (!session.engine.linked) return Shutdown(session);
  if (session.initialized) EmptyHashTables(ClearThreads());
}

void StartNewGame(EngineSession& session) {
  EmptyTables(session);
  if (session.engine.linked && session.initialized) ForgetSearches();
}
