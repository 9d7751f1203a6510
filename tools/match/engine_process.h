// A chess engine (or any line-oriented program) running as a child process,
// spoken to through pipes on its standard input and output. Used by the match
// runner and by the tests that drive `korvane uci` and the peer engines.
#pragma once

#include <sys/types.h>

#include <string>

struct EngineChild {
  pid_t pid = -1;
  int toChild = -1;         // the child's standard input
  int fromChild = -1;       // the child's standard output
  std::string pending;      // bytes read past the last complete line
  bool closed = false;      // the child closed its output (exited or crashed)
  int exitStatus = -1;      // the raw wait status once reaped
  int errorsFromChild = -1; // the child's standard error, when it is kept
  std::string errors;       // the end of what the child wrote there
};

enum class ReadStatus { Line, Timeout, Closed };

// Runs `command` through /bin/sh (so arguments and quoting work as in a shell),
// in directory `workDir` when it is not empty. With quietStderr the child's
// standard error is kept from our own: its end is read into `errors` while
// lines are awaited. False with errno set when the child cannot be made.
bool StartEngineChild(EngineChild& engine, const std::string& command,
                      const std::string& workDir = "", bool quietStderr = false);

// Writes one line (a newline is appended); false once the child is gone.
bool SendLine(EngineChild& engine, const std::string& line);

// Waits at most timeoutMs (negative: without limit) for the next line, which
// is returned without its line ending.
ReadStatus ReadLine(EngineChild& engine, std::string& line, int timeoutMs);

// Reads lines until one starts with `prefix` (stored in `line`) or the time
// runs out; the lines skipped are appended to `skipped` when it is given.
ReadStatus WaitForLine(EngineChild& engine, const std::string& prefix, std::string& line,
                       int timeoutMs, std::string* skipped = nullptr);

// True while the child has not exited; reaps it when it has.
bool EngineChildAlive(EngineChild& engine);

// Why a child that closed its output is gone: the last line it wrote on its
// kept standard error (such as the shell's "not found"), else how it ended.
std::string EngineChildFailure(EngineChild& engine);

// Sends `quitLine` (when not empty), waits up to graceMs for the child to
// exit, then kills it; closes the pipes. Safe to call twice.
void StopEngineChild(EngineChild& engine, const std::string& quitLine = "quit", int graceMs = 2000);
