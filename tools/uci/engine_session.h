// The engine's lifecycle under `korvane uci`: started with the options as
// they stand when it is first needed, shut down when an option it reads only
// at its start changes.
#pragma once

#include "uci/front_end_state.h"

// Until the GUI sets them, the tablebase options keep what the engine would
// read on its own (the settings of an existing configuration file), with the
// default table directory when that file names no path.
void ReadConfigurationDefaults(UciSettings& settings);

// Starts the engine unless it runs, and names the tables it was given.
void EnsureInitialized(EngineSession& session, const UciSettings& settings);

// Settings take effect at the next initialisation.
void Shutdown(EngineSession& session);
