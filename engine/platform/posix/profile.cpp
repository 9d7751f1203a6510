// A reader of its own: lines starting with ";" are comments, and a UTF-8
// byte-order mark is skipped.
#include "platform/profile.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <strings.h>

namespace {

std::string Trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

std::string Resolve(const char* file) {
  if (std::strchr(file, '/')) return file;
  const char* dir = std::getenv("KORVANE_INI_DIR");
  if (!dir || !*dir) return file;
  std::string path = dir;
  if (path.back() != '/') path += '/';
  return path + file;
}

bool Lookup(const char* section, const char* key, const char* file, std::string& value) {
  std::ifstream in(Resolve(file));
  if (!in) return false;
  std::string line;
  bool inSection = false, first = true;
  while (std::getline(in, line)) {
    // A file saved with a UTF-8 byte-order mark.
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    first = false;
    std::string text = Trim(line);
    if (text.empty() || text[0] == ';') continue;
    if (text[0] == '[') {
      size_t close = text.find(']');
      inSection = close != std::string::npos &&
                  strcasecmp(Trim(text.substr(1, close - 1)).c_str(), section) == 0;
      continue;
    }
    size_t equals = text.find('=');
    if (!inSection || equals == std::string::npos) continue;
    if (strcasecmp(Trim(text.substr(0, equals)).c_str(), key) != 0) continue;
    value = Trim(text.substr(equals + 1));
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
      value = value.substr(1, value.size() - 2);
    return true;
  }
  return false;
}

} // namespace

size_t ReadProfileString(const char* section, const char* key, const char* fallback, char* buffer,
                         size_t size, const char* file) {
  if (size == 0) return 0;
  std::string value;
  if (!Lookup(section, key, file, value)) value = fallback ? Trim(fallback) : "";
  size_t n = value.size() < size - 1 ? value.size() : size - 1;
  std::memcpy(buffer, value.data(), n);
  buffer[n] = 0;
  return n;
}
