// `korvane tb compress <file>...`: writes <file>.emd, the compressed form of
// each uncompressed table half, beside it.
#include "tbgen/commands.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "common/command_line.h"
#include "egtb/catalogue.h"
#include "tbgen/compressor.h"
#include "tbgen/material.h"

namespace {

// Indexed like expectedSize in the catalogue, so the order must stay the same.
constexpr const char* HalfSuffixes[2] = {".nbw", ".nbb"};

// Returns -1 when the size cannot be read; RunTbCompress then prints 0.0% if it is the input's
// size that is missing.
long long FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

// A file that fails is reported and the rest are still compressed; the status is 1 if at least one
// failed. The output name is added to the whole input name, so kqkr.nbw becomes kqkr.nbw.emd.
int RunTbCompress(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& in : files) {
    const std::string out = in + ".emd";
    std::string error;
    if (!CompressTableFile(in, out, error)) {
      std::fprintf(stderr, "korvane tb compress: %s\n", error.c_str());
      status = 1;
      continue;
    }
    const long long before = FileSize(in), after = FileSize(out);
    std::printf("%s: %lld bytes -> %s: %lld bytes (%.1f%%)\n", in.c_str(), before, out.c_str(),
                after, before > 0 ? 100.0 * double(after) / double(before) : 0.0);
  }
  return status;
}

// An uncompressed half of a table of the catalogue: <name>.nbw or <name>.nbb
// of exactly the catalogue's size, so that nothing else is ever compressed.
CLI::Validator TableHalf() {
  return CLI::Validator(
      [](std::string& path) -> std::string {
        const std::string file = std::filesystem::path(path).filename().string();
        const std::string quoted = "\"" + path + "\"";
        for (int s = 0; s < 2; ++s) {
          const std::string suffix = HalfSuffixes[s];
          // The length test rejects a bare suffix with no table name and keeps the subtraction
          // below from wrapping around.
          if (file.size() <= suffix.size() ||
              file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
          const std::string name = file.substr(0, file.size() - suffix.size());
          TbGenTable table;
          // Number 0 stands for "no such table", whether the name does not parse or the parsed
          // table has no number.
          const int t = TbGenParseTable(name, table) ? table.number : 0;
          if (t == 0)
            return quoted + " is not a table half: no table \"" + name + "\" in the catalogue";
          std::error_code error;
          const auto size = std::filesystem::file_size(path, error);
          if (error) return quoted + " cannot be read: " + error.message();
          // Each half has its own expected size, so a truncated file or one half renamed as the
          // other is refused when the sizes differ.
          if (size != TbCatalogue[t].expectedSize[s])
            return quoted + " is not a table half: " + std::to_string(size) + " bytes, " + file +
                   " has " + std::to_string(TbCatalogue[t].expectedSize[s]);
          return "";
        }
        return quoted + " is not an uncompressed table half (<table>.nbw or <table>.nbb)";
      },
      "");
}

} // namespace

void AddTbCompressCommand(CLI::App& tb) {
  // The option writes into this vector and the callback reads it after this function has returned,
  // so the callback's shared pointer has to keep it alive.
  auto files = std::make_shared<std::vector<std::string>>();
  Command& command = AddCommand(tb, "compress", "<file>...",
                                "write <file>.emd, the compressed form of each table half",
                                [files] { return RunTbCompress(*files); });
  command
      .add_option("file", *files,
                  "an uncompressed table half, such as kqkr.nbw, of the catalogue's size")
      ->required()
      ->check(TableHalf());
}
