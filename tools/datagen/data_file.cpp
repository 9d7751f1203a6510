/*
 * Keeps a data file of a header followed by fixed-size records, and a small text file that says
 * where a run resumes. OpenDataFile must succeed before records are appended or the file is
 * truncated, since both use the stream it opens. The record count in DataFile follows the file
 * through opening, cutting and appending, and is what the run stores as progress. Records are
 * written first and progress after, so a stop between the two leaves extra records that can be cut
 * back.
 */
#include "datagen/data_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "datagen/training_data.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* ProgressTitle = "# korvane datagen: where a run on this file goes on";

bool ReadBytes(const std::string& path, uint8_t* bytes, size_t count) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  const bool read = std::fread(bytes, 1, count, file) == count;
  std::fclose(file);
  return read;
}

// A new file, or one cut inside its header: the header written afresh.
std::string CreateDataFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return "cannot create " + path + ": " + std::strerror(errno);
  uint8_t header[TrainingHeaderSize];
  WriteTrainingHeader(header);
  const bool written = std::fwrite(header, 1, sizeof header, file) == sizeof header;
  // fclose runs even when the write fell short, and its result counts because buffered bytes may
  // fail only there.
  if (std::fclose(file) != 0 || !written) return "cannot write " + path;
  return "";
}

// The size of a file shorter than a header is the part of a header written
// when it was created, or a file of something else.
bool IsCutHeader(const std::string& path, uintmax_t size) {
  uint8_t expected[TrainingHeaderSize], found[TrainingHeaderSize];
  WriteTrainingHeader(expected);
  // size must be below TrainingHeaderSize, or the read would overrun found. An empty file passes
  // without being read.
  return size == 0 || (ReadBytes(path, found, size) && std::memcmp(found, expected, size) == 0);
}

} // namespace

std::string OpenDataFile(const std::string& path, DataFile& data, std::vector<std::string>& notes) {
  data = DataFile{};
  data.path = path;
  std::error_code error;
  const bool exists = fs::exists(path, error);
  if (exists && !fs::is_regular_file(path, error)) return path + " is not a regular file";
  const uintmax_t size = exists ? fs::file_size(path, error) : 0;
  // A missing file sets no error and goes on with size 0, to be created below; a failed lookup or
  // size query ends here.
  if (error) return "cannot read " + path + ": " + error.message();
  if (size < TrainingHeaderSize) {
    if (!IsCutHeader(path, size))
      return path + " is not training data (it is shorter than a header); it is left alone";
    if (const std::string problem = CreateDataFile(path); !problem.empty()) return problem;
    data.created = true;
  } else {
    uint8_t header[TrainingHeaderSize];
    if (!ReadBytes(path, header, sizeof header)) return "cannot read " + path;
    if (const std::string problem = CheckTrainingHeader(header); !problem.empty())
      return path + " is " + problem + "; it is left alone";
    data.records = (size - TrainingHeaderSize) / TrainingRecordSize;
    // Were records 10 bytes long, 25 bytes after the header would make 2 records and a cut of 5.
    const uintmax_t cut = (size - TrainingHeaderSize) % TrainingRecordSize;
    if (cut != 0) {
      fs::resize_file(path, size - cut, error);
      if (error) return "cannot cut the last record of " + path + ": " + error.message();
      notes.push_back("dropped the last record of " + path + ", cut after " + std::to_string(cut) +
                      " of its " + std::to_string(TrainingRecordSize) + " bytes");
    }
  }
  // Append mode puts each write at the current end of the file, so writing goes on from the new
  // end after TruncateDataFile shortens it.
  data.file = std::fopen(path.c_str(), "ab");
  if (data.file == nullptr) return "cannot open " + path + ": " + std::strerror(errno);
  return "";
}

std::string TruncateDataFile(DataFile& data, uint64_t records) {
  // Buffered bytes go out first; flushed after the resize, they would land behind the cut.
  if (std::fflush(data.file) != 0) return "cannot write " + data.path;
  std::error_code error;
  fs::resize_file(data.path, TrainingHeaderSize + records * TrainingRecordSize, error);
  if (error) return "cannot cut " + data.path + ": " + error.message();
  data.records = records;
  return "";
}

bool AppendRecords(DataFile& data, const std::vector<uint8_t>& records) {
  if (records.empty()) return true;
  if (std::fwrite(records.data(), 1, records.size(), data.file) != records.size() ||
      std::fflush(data.file) != 0)
    return false;
  data.records += records.size() / TrainingRecordSize;
  return true;
}

void CloseDataFile(DataFile& data) {
  if (data.file != nullptr) std::fclose(data.file);
  data.file = nullptr;
}

std::string ProgressPath(const std::string& dataPath) {
  return dataPath + ".progress";
}

bool ReadRunProgress(const std::string& dataPath, RunProgress& progress, std::string& problem) {
  problem.clear();
  std::ifstream in(ProgressPath(dataPath));
  if (!in) return false;
  bool seed = false, nextGame = false, records = false;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    uint64_t value;
    if (!(fields >> key) || key[0] == '#') continue;
    // A key without a number ends the reading; keys not yet seen then count as missing below.
    if (!(fields >> value)) break;
    if (key == "seed") seed = true, progress.seed = value;
    if (key == "next-game") nextGame = true, progress.nextGame = value;
    if (key == "records") records = true, progress.records = value;
  }
  // The file exists, so true is returned even with a problem set; the caller must test problem as
  // well.
  if (!seed || !nextGame || !records)
    problem = ProgressPath(dataPath) + " lacks its seed, next-game or records line";
  return true;
}

bool WriteRunProgress(const std::string& dataPath, const RunProgress& progress) {
  const std::string path = ProgressPath(dataPath);
  const std::string written = path + ".new";
  {
    // The block closes the stream before the rename; a failed write returns with the old progress
    // file still in place.
    std::ofstream out(written, std::ios::trunc);
    out << ProgressTitle << "\nseed " << progress.seed << "\nnext-game " << progress.nextGame
        << "\nrecords " << progress.records << "\n";
    if (!out.flush()) return false;
  }
  std::error_code error;
  fs::rename(written, path, error);
  return !error;
}
