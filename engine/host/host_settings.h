// Korvane's own settings in the host's configuration file, beside the
// tablebases' section: read once by Eng1, like the tables' settings.
#pragma once

#include "search/search_options.h"

// The style of section "Korvane", key "Search": Modern for the value
// "Modern" (in any case), Classic for anything else and when the file,
// section or key is missing.
SearchStyle ConfiguredSearchStyle();
