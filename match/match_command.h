// `korvane match`: a match between two UCI engines. Gets the arguments after
// the command's name and returns the exit status.
#pragma once

int CmdMatch(int argc, char** argv);
