/*
 * Finds out where the endgame tables are, passes that on to the engine and reports what the
 * directories hold. The settings come from the engine's configuration file, and a default
 * directory steps in only when that file has no Path key. UseDefaultTablebases hands such a
 * default on by writing a temporary configuration file and setting an environment variable; its
 * caller removes the returned directory later. The functions that inspect directories share one
 * splitter, so they agree on where a path is cut and separated.
 */
#include "common/tablebase_settings.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "egtb/table_names.h"
#include "platform/profile.h"
#include "tools_platform/environment.h"
#include "tools_platform/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ConfigFile = "Velmoral.ini";
constexpr const char* ConfigSection = "Tablebase";
// Tells a missing key from an empty one.
constexpr const char* Missing = "\x01";
constexpr int MinMen = 3, MaxMen = 5;

std::string ReadSetting(const char* key) {
  char buffer[TablebasePathLength + 1]; // the engine's own buffer
  ReadProfileString(ConfigSection, key, Missing, buffer, sizeof buffer, ConfigFile);
  return buffer;
}

// A half is there as name.nbw, name.nbw.emd or namenbw.emd (and nbb alike),
// a regular file: a FIFO or device of that name is never opened, here or by
// the engine.
bool HasTable(const fs::path& dir, const std::string& name) {
  // Errors count as no such file: is_regular_file then returns false and the next spelling is
  // tried.
  std::error_code ignored;
  for (const char* half : {"nbw", "nbb"})
    for (const std::string& file :
         {name + "." + half, name + "." + half + ".emd", name + half + ".emd"})
      if (fs::is_regular_file(dir / file, ignored)) return true;
  return false;
}

} // namespace

std::string DefaultTablebaseDirectory() {
#ifdef _WIN32
  const char* local = std::getenv("LOCALAPPDATA");
  if (local && local[0] != '\0') return (fs::path(local) / "Korvane" / "tablebases").string();
#else
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute path is taken; a relative one falls through to HOME.
  if (data && data[0] == '/') return (fs::path(data) / "korvane" / "tablebases").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "korvane" / "tablebases").string();
#endif
  return "";
}

TablebaseSettings ReadTablebaseSettings() {
  TablebaseSettings settings;
  settings.path = ReadSetting("Path");
  // A Path key with an empty value still counts as configured, so the default directory does not
  // replace it.
  settings.pathConfigured = settings.path != Missing;
  settings.cacheKb = ReadSetting("CacheSizeKB");
  if (settings.cacheKb == Missing) settings.cacheKb.clear();
  if (!settings.pathConfigured) {
    std::error_code ignored;
    const std::string fallback = DefaultTablebaseDirectory();
    settings.pathIsDefault = !fallback.empty() && fs::is_directory(fallback, ignored);
    settings.path = settings.pathIsDefault ? fallback : "";
  }
  return settings;
}

std::string TablebaseSource(const TablebaseSettings& settings) {
  if (settings.pathConfigured) return std::string("the Path of ") + ConfigFile;
  if (settings.pathIsDefault) return "the default table directory " + settings.path;
  return "the current directory";
}

std::string WriteEngineConfiguration(std::string& dir, const std::string& path,
                                     const std::string& cacheKb) {
  if (dir.empty()) {
    dir = MakeTemporaryDirectory("korvane-");
    if (dir.empty()) return "cannot create a directory for the engine's configuration";
  }
  std::ofstream ini(fs::path(dir) / ConfigFile, std::ios::trunc);
  ini << "[" << ConfigSection << "]\nPath=" << path.substr(0, TablebasePathLength) << "\n";
  if (!cacheKb.empty()) ini << "CacheSizeKB=" << cacheKb << "\n";
  if (!ini) return "cannot write the engine's configuration in " + dir;
  // Set last, so that a failure reported above leaves the variable as it was.
  SetEnvironmentValue("KORVANE_INI_DIR", dir);
  return "";
}

void RemoveEngineConfiguration(const std::string& dir) {
  std::error_code ignored;
  if (!dir.empty()) fs::remove_all(dir, ignored);
}

std::string UseDefaultTablebases() {
  const TablebaseSettings settings = ReadTablebaseSettings();
  std::string dir;
  // Without a configured Path, a nonempty path means that the default directory exists; only then
  // is a configuration written.
  if (!settings.pathConfigured && !settings.path.empty() &&
      !WriteEngineConfiguration(dir, settings.path, settings.cacheKb).empty()) {
    // A failed write may already have made the directory, so it is removed and "" returned, as
    // when nothing was needed.
    RemoveEngineConfiguration(dir);
    dir.clear();
  }
  return dir;
}

std::vector<std::string> TablebaseDirectories(const std::string& path) {
  const std::string read = path.substr(0, TablebasePathLength);
  std::vector<std::string> dirs;
  for (size_t start = 0;;) {
    // Empty parts are kept: "a;b,,c" gives "a", "b", "" and "c", and an empty path gives one "",
    // so the list has at least one entry.
    const size_t end = read.find_first_of(",;", start);
    dirs.push_back(read.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return dirs;
    start = end + 1;
  }
}

std::vector<std::string> MissingTablebaseDirectories(const std::string& path) {
  std::vector<std::string> missing;
  std::error_code ignored;
  for (const std::string& dir : TablebaseDirectories(path))
    if (!dir.empty() && !fs::is_directory(dir, ignored)) missing.push_back(dir);
  return missing;
}

std::string DescribeTablebases(const std::string& path) {
  std::string text;
  std::error_code ignored;
  for (const std::string& dir : TablebaseDirectories(path)) {
    if (!text.empty()) text += '\n';
    text += "tablebases in " + (dir.empty() ? std::string("the current directory") : dir) + ": ";
    if (!dir.empty() && !fs::is_directory(dir, ignored)) {
      text += fs::exists(dir, ignored) ? "not a directory" : "the directory does not exist";
      continue;
    }
    int found[MaxMen + 1] = {};
    // Table numbers start at 1, and TbTableMen must give an index within found, at most MaxMen.
    for (int t = 1; t <= TbTableCount; ++t) {
      const char* name = TbTableNames[t].text;
      // HasTable adds 0 or 1. strnlen bounds the read to the field, so a name may fill it with no
      // terminating null.
      found[TbTableMen(t)] += HasTable(dir.empty() ? fs::path(".") : fs::path(dir),
                                       std::string(name, strnlen(name, sizeof TbTableName::text)));
    }
    if (found[MinMen] + found[MinMen + 1] + found[MaxMen] == 0) {
      text += "none";
      continue;
    }
    // Counts of 5, 30 and 0 read "5 3-man, 30 4-man and 0 5-man tables".
    for (int men = MinMen; men <= MaxMen; ++men)
      text += std::to_string(found[men]) + " " + std::to_string(men) + "-man" +
              (men < MaxMen - 1    ? ", "
               : men == MaxMen - 1 ? " and "
                                   : " tables");
  }
  return text;
}
