// `korvane match` in the Windows build: the match runner starts its engines
// through /bin/sh and POSIX pipes and is not part of this build.
#include "match/match_command.h"

#include <cstdio>

#include "common/command_line.h"

void AddMatchCommand(CLI::App& app) {
  Command& command =
      AddCommand(app, "match", "[arguments]",
                 "play two UCI engines: not in the Windows build, use the Linux build", [] {
                   std::fputs("korvane match: not in the Windows build, which cannot start the "
                              "engines through /bin/sh and POSIX pipes; use the Linux build\n",
                              stderr);
                   return 2;
                 });
  command.allow_extras();
}
