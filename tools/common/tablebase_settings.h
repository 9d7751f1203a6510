// The tablebase settings that the tools hand the engine: what the
// configuration file the engine would read says, else the default table
// directory in the user's data directory; a configuration file of our own
// through which the engine is told; and what the table directories hold.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most characters of a Path the engine reads; the rest is never seen.
constexpr size_t TablebasePathLength = 509;

struct TablebaseSettings {
  std::string path;            // directories separated by "," or ";"
  bool pathConfigured = false; // the engine's own file names a Path
  bool pathIsDefault = false;  // `path` is the default table directory
  std::string cacheKb;         // as that file gives it; "" for none
};

// The default table directory: on Windows %LOCALAPPDATA%\Korvane\tablebases;
// elsewhere $XDG_DATA_HOME/korvane/tablebases, else
// $HOME/.local/share/korvane/tablebases. "" when no such variable is set.
std::string DefaultTablebaseDirectory();

// The settings of the "Velmoral.ini" the engine would read on its own; when it
// names no Path, the default directory if it exists (else the engine's own
// default, the current directory). Every command reads its tables from here
// unless told otherwise.
TablebaseSettings ReadTablebaseSettings();

// Where the settings' tables come from, for messages: "the Path of
// Velmoral.ini", "the default table directory <dir>" or "the current
// directory".
std::string TablebaseSource(const TablebaseSettings& settings);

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

// The directories of `path` as the engine reads it (its first
// TablebasePathLength characters): "" stands for the current directory.
std::vector<std::string> TablebaseDirectories(const std::string& path);

// Those of the directories of `path` that do not exist (or are not
// directories).
std::vector<std::string> MissingTablebaseDirectories(const std::string& path);

// One line per directory of `path`: how many 3-, 4- and 5-man tables it holds
// (a table counts when a half of it is there as a regular file, plain or
// compressed), or that it does not exist. Nothing is opened.
std::string DescribeTablebases(const std::string& path);
