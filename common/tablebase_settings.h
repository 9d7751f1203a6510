// The tablebase settings that korvane think and korvane uci hand the engine:
// what the configuration file the engine would read says, else the default
// table directory in the user's data directory; and a configuration file of
// our own through which the engine is told.
#pragma once

#include <string>

struct TablebaseSettings {
  std::string path;            // directories separated by "," or ";"
  bool pathConfigured = false; // the engine's own file names a Path
  std::string cacheKb;         // as that file gives it; "" for none
};

// $XDG_DATA_HOME/korvane/tablebases, else $HOME/.local/share/korvane/tablebases;
// "" when neither variable is set.
std::string DefaultTablebaseDirectory();

// The settings of the "Velmoral.ini" the engine would read on its own; when it
// names no Path, the default directory if it exists (else the engine's own
// default, the current directory).
TablebaseSettings ReadTablebaseSettings();

// Writes a Velmoral.ini with these settings into `dir`, first created as a
// private temporary directory when empty, and names it to the engine through
// KORVANE_INI_DIR. Returns "" or the problem.
std::string WriteEngineConfiguration(std::string& dir, const std::string& path,
                                     const std::string& cacheKb);
// Removes what WriteEngineConfiguration created; nothing for an empty `dir`.
void RemoveEngineConfiguration(const std::string& dir);

// For a command that lets the engine read its own file: when that file names
// no path, points the engine at the default table directory (if it exists)
// through a configuration of our own. Returns the directory to remove after
// Eng2, or "".
std::string UseDefaultTablebases();

// One line per directory of `path`: how many 3-, 4- and 5-man tables it holds
// (a table counts when a half of it is there, plain or compressed).
std::string DescribeTablebases(const std::string& path);
