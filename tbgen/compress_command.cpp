// `korvane tb compress <file>...`: writes <file>.emd, the compressed form of
// each uncompressed table half, beside it.
#include "tbgen/commands.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tbgen/compressor.h"

namespace {

// Gives -1 when stat fails, as on a missing file, which keeps failure distinct from an empty
// file's 0.
long long FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

} // namespace

int CmdTbCompress(int argc, char** argv) {
  if (argc < 1) {
    std::fputs("usage: korvane tb compress <file>...  writes <file>.emd beside each file\n",
               stderr);
    return 2;
  }
  int status = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string in = argv[i], out = in + ".emd";
    std::string error;
    // A failure sets the exit status to 1, but the remaining files are still tried.
    if (!CompressTableFile(in, out, error)) {
      std::fprintf(stderr, "korvane tb compress: %s\n", error.c_str());
      status = 1;
      continue;
    }
    const long long before = FileSize(in), after = FileSize(out);
    // The percentage is output over input: 1000 bytes reduced to 250 prints 25.0%. An input size
    // of zero or -1 prints 0.0% instead of dividing.
    std::printf("%s: %lld bytes -> %s: %lld bytes (%.1f%%)\n", in.c_str(), before, out.c_str(),
                after, before > 0 ? 100.0 * double(after) / double(before) : 0.0);
  }
  return status;
}
