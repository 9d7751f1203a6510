/*
 * Chooses the search style from one configuration value, compared without regard to case.
 */
#include "host/host_settings.h"

#include "platform/profile.h"

namespace {

constexpr const char* SettingsSection = "Korvane";
constexpr const char* SearchKey = "Search";
constexpr const char* ModernValue = "modern";

bool SameIgnoringCase(const char* text, const char* lower) {
  for (; *text != 0 && *lower != 0; ++text, ++lower) {
    const char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *lower) return false;
  }
  // Equal only if both strings end together, so "modern2" and "mod" both fail; `lower` itself is
  // never folded.
  return *text == *lower;
}

} // namespace

SearchStyle ConfiguredSearchStyle() {
  char value[16];
  ReadProfileString(SettingsSection, SearchKey, "", value, sizeof value, HostConfigurationFile);
  return SameIgnoringCase(value, ModernValue) ? SearchStyle::Modern : SearchStyle::Classic;
}
