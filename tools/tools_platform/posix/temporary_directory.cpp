/*
 * Makes the directory with mkdtemp, which replaces the six X in place, so the pattern becomes the
 * returned path.
 */
#include "tools_platform/temporary_directory.h"

#include <stdlib.h>

#include <filesystem>

std::string MakeTemporaryDirectory(const std::string& stem) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return "";
  std::string pattern = (base / (stem + "XXXXXX")).string();
  return mkdtemp(pattern.data()) ? pattern : "";
}
