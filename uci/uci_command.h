// `korvane uci`: the UCI front end on standard input and output. Gets the
// arguments after the command's name and returns the exit status.
#pragma once

int CmdUci(int argc, char** argv);
