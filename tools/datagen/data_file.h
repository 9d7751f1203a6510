// The file a run of `korvane datagen` appends to, and the progress file
// beside it ("FILE.progress") that lets a later run go on where it stopped.
// The data file only ever grows by whole games of whole records; the
// progress file, rewritten after each game, says how many records those
// games hold, which game comes next and the run's seed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DataFile {
  std::string path;
  std::FILE* file = nullptr; // open for appending
  uint64_t records = 0;      // whole records in the file
  bool created = false;      // by this opening: a progress file beside it is stale
};

struct RunProgress {
  uint64_t seed = 0;
  uint64_t nextGame = 0;
  uint64_t records = 0; // the records of the games before nextGame
};

// Opens the file for appending: creates it with its header, or checks the
// header of the file there and cuts away a last record that was not written
// whole. Returns "" or the problem (a file that is not training data of this
// version is refused and left alone); `notes` receives what was repaired.
std::string OpenDataFile(const std::string& path, DataFile& data, std::vector<std::string>& notes);
// Cuts the file back to its first `records` records.
std::string TruncateDataFile(DataFile& data, uint64_t records);
// Appends whole records and flushes them to the system; false on a failed write.
bool AppendRecords(DataFile& data, const std::vector<uint8_t>& records);
void CloseDataFile(DataFile& data);

std::string ProgressPath(const std::string& dataPath);
// False when there is no progress file; "" or the problem in `problem`.
bool ReadRunProgress(const std::string& dataPath, RunProgress& progress, std::string& problem);
// Replaces the progress file whole (written beside it, then renamed).
bool WriteRunProgress(const std::string& dataPath, const RunProgress& progress);
