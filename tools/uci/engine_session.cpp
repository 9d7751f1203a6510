#include "uci/engine_session.h"

#include <algorithm>

#include "common/tablebase_settings.h"
#include "host/records.h"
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
  session.engine.initialize(session.pvRecord.data(), session.moveRecord.data(),
                            session.depthRecord.data(), session.nodeRecord.data(),
                            session.settingsRecord.data(), settings.hashMb * 1024);
  session.initialized = true;
  DescribeTables(session, settings);
}

void Shutdown(EngineSession& session) {
  if (session.initialized) session.engine.shutdown();
  session.initialized = false;
}
