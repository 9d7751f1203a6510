// The subcommands of `korvane tb`, each in its own tools/cmd_tb_<name>.cpp
// and listed in the table of tools/cmd_tb.cpp. Each gets the arguments after
// its name and returns the exit status.
#pragma once

int TbProbeCommand(int argc, char** argv);
int TbCompressCommand(int argc, char** argv);
int TbGenerateCommand(int argc, char** argv);
