// A chess engine run as a child process and spoken to line by line over
// pipes (UCI peers such as Stockfish, used as oracles and benchmarks).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

struct EngineProcess {
  pid_t pid = -1;
  FILE* in = nullptr;  // the engine's standard input
  FILE* out = nullptr; // the engine's standard output

  // Starts `path`; false when it cannot be run.
  bool Start(const char* path) {
    if (access(path, X_OK) != 0) return false;
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0) return false;
    if (pipe(fromChild) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      return false;
    }
    pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[0]);
      close(toChild[1]);
      close(fromChild[0]);
      close(fromChild[1]);
      execl(path, path, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in = fdopen(toChild[1], "w");
    out = fdopen(fromChild[0], "r");
    return in && out;
  }

  void Send(const std::string& line) {
    std::fputs((line + "\n").c_str(), in);
    std::fflush(in);
  }

  // The next line without its end, or false at the end of the output.
  bool ReadLine(std::string& line) {
    line.clear();
    for (int c; (c = std::fgetc(out)) != EOF;) {
      if (c == '\n') return true;
      if (c != '\r') line += static_cast<char>(c);
    }
    return !line.empty();
  }

  ~EngineProcess() {
    if (in) {
      std::fputs("quit\n", in);
      std::fclose(in);
    }
    if (out) std::fclose(out);
    if (pid > 0) {
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
};
