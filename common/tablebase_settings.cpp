/*
 * Finds out which tablebase directories and cache size the engine would use, and can hand it
 * others through a generated configuration file and an environment variable. ReadTablebaseSettings
 * feeds UseDefaultTablebases, which writes a file only when the engine's own names no path.
 * DescribeTablebases separately counts the table files present for a report.
 */
#include "common/tablebase_settings.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "egtb/table_names.h"
#include "os/environment.h"
#include "os/temporary_directory.h"
#include "platform/profile.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ConfigFile = "Velmoral.ini";
constexpr const char* ConfigSection = "Tablebase";
constexpr size_t MaxSettingLength = 510; // what the engine reads of the path
// Tells a missing key from an empty one.
constexpr const char* Missing = "\x01";
constexpr int MinMen = 3, MaxMen = 5;

std::string ReadSetting(const char* key) {
  char buffer[MaxSettingLength + 1];
  ReadProfileString(ConfigSection, key, Missing, buffer, sizeof buffer, ConfigFile);
  return buffer;
}

// A half is there as name.nbw, name.nbw.emd or namenbw.emd (and nbb alike).
bool HasTable(const fs::path& dir, const std::string& name) {
  std::error_code ignored;
  for (const char* half : {"nbw", "nbb"})
    for (const std::string& file :
         {name + "." + half, name + "." + half + ".emd", name + half + ".emd"})
      if (fs::is_regular_file(dir / file, ignored)) return true;
  return false;
}

} // namespace

std::string DefaultTablebaseDirectory() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over, and HOME is tried next.
  if (data && data[0] == '/') return (fs::path(data) / "korvane" / "tablebases").string();
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0')
    return (fs::path(home) / ".local" / "share" / "korvane" / "tablebases").string();
  return "";
}

TablebaseSettings ReadTablebaseSettings() {
  TablebaseSettings settings;
  settings.path = ReadSetting("Path");
  // The comparison must come before the fallback below replaces the marker; a Path that is present
  // but empty still counts as configured.
  settings.pathConfigured = settings.path != Missing;
  settings.cacheKb = ReadSetting("CacheSizeKB");
  if (settings.cacheKb == Missing) settings.cacheKb.clear();
  if (!settings.pathConfigured) {
    std::error_code ignored;
    const std::string fallback = DefaultTablebaseDirectory();
    settings.path = !fallback.empty() && fs::is_directory(fallback, ignored) ? fallback : "";
  }
  return settings;
}

std::string WriteEngineConfiguration(std::string& dir, const std::string& path,
                                     const std::string& cacheKb) {
  if (dir.empty()) {
    dir = MakeTemporaryDirectory("korvane-");
    if (dir.empty()) return "cannot create a directory for the engine's configuration";
  }
  // Truncation lets a caller reuse the same directory for changed settings.
  std::ofstream ini(fs::path(dir) / ConfigFile, std::ios::trunc);
  ini << "[" << ConfigSection << "]\nPath=" << path << "\n";
  if (!cacheKb.empty()) ini << "CacheSizeKB=" << cacheKb << "\n";
  if (!ini) return "cannot write the engine's configuration in " + dir;
  // Set last, so a return with a problem leaves the variable as it was. The directory may exist by
  // then, and its name is in dir for the caller to remove.
  SetEnvironmentValue("KORVANE_INI_DIR", dir);
  return "";
}

void RemoveEngineConfiguration(const std::string& dir) {
  std::error_code ignored;
  // The whole directory tree goes, so pass only a directory made for this purpose.
  if (!dir.empty()) fs::remove_all(dir, ignored);
}

std::string UseDefaultTablebases() {
  const TablebaseSettings settings = ReadTablebaseSettings();
  std::string dir;
  // The write happens inside the condition, after both tests on the path. The cache size is passed
  // along because the new file stands in for the one it was read from.
  if (!settings.pathConfigured && !settings.path.empty() &&
      !WriteEngineConfiguration(dir, settings.path, settings.cacheKb).empty()) {
    RemoveEngineConfiguration(dir);
    dir.clear();
  }
  return dir;
}

std::string DescribeTablebases(const std::string& path) {
  std::string text;
  size_t start = 0;
  for (;;) {
    // For "a;b" the pieces are "a" and then "b", where no separator is left and the loop ends. A
    // trailing separator yields one more, empty piece.
    const size_t end = path.find_first_of(",;", start);
    const std::string dir = path.substr(start, end == std::string::npos ? end : end - start);
    int found[MaxMen + 1] = {};
    // Numbering starts at 1 because entry 0 of the catalogue is a placeholder.
    for (int t = 1; t <= TbTableCount; ++t) {
      const char* name = TbTableNames[t].text;
      // The bool adds 0 or 1 to the count for that number of men. The bounded length allows for a
      // name that fills its array without a terminator.
      found[TbTableMen(t)] += HasTable(dir.empty() ? fs::path(".") : fs::path(dir),
                                       std::string(name, strnlen(name, sizeof TbTableName::text)));
    }
    if (!text.empty()) text += '\n';
    text += "tablebases in " + (dir.empty() ? std::string("the current directory") : dir) + ": ";
    if (found[MinMen] + found[MinMen + 1] + found[MaxMen] == 0) {
      text += "none";
    } else {
      // Counts of 5, 30 and 0 read "5 3-man, 30 4-man and 0 5-man tables".
      for (int men = MinMen; men <= MaxMen; ++men)
        text += std::to_string(found[men]) + " " + std::to_string(men) + "-man" +
                (men < MaxMen - 1    ? ", "
                 : men == MaxMen - 1 ? " and "
                                     : " tables");
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return text;
}
