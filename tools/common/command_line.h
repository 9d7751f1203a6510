// The command line of `korvane`, parsed by CLI11. Each subsystem declares its
// own commands next to their code: the arguments with their help text and the
// function that runs once they parse; the dispatcher only assembles them.
// Every error is one line on standard error with exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
#include <vector>

// A command (or a group of commands such as `tb`) of the command line.
struct Command : CLI::App {
  Command(const std::string& name, const std::string& arguments, const std::string& help);

  std::string arguments;    // the usage line after the command's name
  std::function<int()> run; // its exit status; empty for a group
};

// Declares `name` under `parent`: "usage: korvane ... <name> <arguments>" on
// top of its help, `help` in the parent's list.
Command& AddCommand(CLI::App& parent, const std::string& name, const std::string& arguments,
                    const std::string& help, std::function<int()> run);

// A group of commands, such as `tb`: one of them must follow its name.
Command& AddCommandGroup(CLI::App& parent, const std::string& name, const std::string& help);

// `help [command...]` under `group` (the root or a group such as `tb`): the
// help of the group itself or of one of its commands.
Command& AddHelpCommand(Command& group);

// Parses the arguments and runs the command they name; returns the exit status.
int RunCommandLine(Command& root, int argc, char** argv);

// Checks for arguments, to pass to CLI::Option::check. The message of a
// failed check either begins with "takes" and is read after the option's
// name, or begins with the argument in quotes and is read alone.

// A whole number from low to high; `what` names it in the message.
CLI::Validator WholeNumber(long long low, long long high,
                           const std::string& what = "a whole number");
// A number of seconds above 0 and at most `high`, fractions allowed.
CLI::Validator PositiveSeconds(double high);

// The position argument of the commands that take one: a FEN or "startpos".
CLI::Option* AddPositionArgument(CLI::App& command, std::string& fen);
// The moves in UCI notation played from that position.
CLI::Option* AddMovesArgument(CLI::App& command, std::vector<std::string>& moves);

// The tables a tablebase command takes: names of the catalogue, and --men N
// for every table of N men (low to high).
void AddTableArguments(CLI::App& command, std::vector<std::string>& names, std::vector<int>& men,
                       int low, int high);
// The names and every table of the numbers of men, in that order; when there
// are none, `command` ("tb generate") says so on standard error.
std::vector<std::string> TablesNamed(const std::vector<std::string>& names,
                                     const std::vector<int>& men, const std::string& command);
// --threads N, by default (set in `threads` here) the number of processors.
void AddThreadsOption(CLI::App& command, int& threads);
// The most megabytes of hash tables: the allowance the engine takes is a
// 32-bit count of bytes.
constexpr int MaxHashMb = 4294;
// --hash MB, the engine's hash tables from 1 to MaxHashMb, `hashMb` as its
// default; `what` says what the value is for.
void AddHashOption(CLI::App& command, int& hashMb, const std::string& what);
