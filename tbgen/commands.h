// The table maker's commands, `korvane tb generate` and `korvane tb compress`.
// Each gets the arguments after its name and returns the exit status.
#pragma once

int CmdTbGenerate(int argc, char** argv);
int CmdTbCompress(int argc, char** argv);
