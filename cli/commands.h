// The commands that drive the engine: `perft`, `divide`, `think`, `bench`,
// `eval` and `tb probe`. Each gets the arguments after its name and returns the
// exit status.
#pragma once

int CmdPerft(int argc, char** argv);
int CmdDivide(int argc, char** argv);
int CmdThink(int argc, char** argv);
int CmdBench(int argc, char** argv);
int CmdEval(int argc, char** argv);
int CmdTbProbe(int argc, char** argv);
