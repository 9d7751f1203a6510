// Runs a built program for the tests that drive the command-line tools.
#pragma once

#include <string>
#include <vector>

struct CommandResult {
  int status;         // exit status, or -1 when the command did not exit normally
  std::string output; // what it wrote on the standard output
};

// Runs `command` through /bin/sh (append 2>&1 to capture errors too).
CommandResult RunCommand(const std::string& command);

// `text` in single quotes for the shell.
std::string ShellQuote(const std::string& text);

// The command-line host of this build.
extern const std::string Korvane;

// `text` split at its newlines.
std::vector<std::string> Lines(const std::string& text);

// True when `text` contains a match of the POSIX extended regular expression
// `pattern` (std::regex trips a false warning of this compiler's optimiser).
bool ContainsPattern(const std::string& text, const std::string& pattern);
