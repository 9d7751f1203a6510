/*
 * Runs an engine as a child process and exchanges text lines with it over two pipes.
 * StartEngineChild fills the EngineChild that the other functions work on; its pending buffer
 * carries bytes already read but not yet returned from one read to the next. A pid or descriptor
 * of -1 means that part is finished, which lets StopEngineChild be called again without harm.
 */
#include "match/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time cannot stretch or cut a timeout.
int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Takes the first complete line out of `pending`, dropping a carriage return
// that Windows-built engines put before the newline.
bool TakeLine(std::string& pending, std::string& line) {
  size_t end = pending.find('\n');
  if (end == std::string::npos) return false;
  line.assign(pending, 0, end);
  pending.erase(0, end + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

} // namespace

bool StartEngineChild(EngineChild& engine, const std::string& command, const std::string& workDir,
                      bool quietStderr) {
  // A child that dies must not take us with it when we write to its pipe.
  signal(SIGPIPE, SIG_IGN);

  // Close-on-exec keeps these ends out of engines started later. If another child held a copy of
  // the write end, closing ours would not give this engine end of file. The dup2 copies made for
  // the child's own stdin and stdout stay open.
  int input[2], output[2];
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  if (quietStderr)
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  // With exec the engine takes the shell's place, so pid is the engine's own and a kill reaches
  // it. The shell itself starts even if the command cannot be run, so that failure shows up later
  // as a closed pipe.
  std::string script = "exec " + command;
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, script.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it held output[1], reading from the engine would
  // never report end of file.
  close(input[0]);
  close(output[1]);
  if (rc != 0) {
    close(input[1]);
    close(output[0]);
    return false;
  }
  engine = EngineChild{};
  engine.pid = pid;
  engine.toChild = input[1];
  engine.fromChild = output[0];
  return true;
}

bool SendLine(EngineChild& engine, const std::string& line) {
  if (engine.toChild < 0) return false;
  std::string data = line + "\n";
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(engine.toChild, p, left);
    // A write may take only part of the data, so the loop goes on from where it stopped. With
    // SIGPIPE ignored, a dead reader shows up as an error and gives false.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Buffered lines are returned before the pipe is read. A negative timeout waits without limit, and
// 0 still polls once. On a timeout, an incomplete line stays in pending for the next call.
ReadStatus ReadLine(EngineChild& engine, std::string& line, int timeoutMs) {
  Clock::time_point start = Clock::now();
  for (;;) {
    if (TakeLine(engine.pending, line)) return ReadStatus::Line;
    if (engine.closed || engine.fromChild < 0) {
      // A last line without its newline still counts.
      if (!engine.pending.empty()) {
        line.swap(engine.pending);
        engine.pending.clear();
        return ReadStatus::Line;
      }
      return ReadStatus::Closed;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      wait = timeoutMs - MillisecondsSince(start);
      if (wait < 0) return ReadStatus::Timeout;
    }
    pollfd fd{engine.fromChild, POLLIN, 0};
    int ready = poll(&fd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return ReadStatus::Timeout;
    char buffer[4096];
    ssize_t n = read(engine.fromChild, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // End of file or a read error only sets the flag; the next pass hands out what is left in
      // pending before Closed is reported.
      engine.closed = true;
      continue;
    }
    engine.pending.append(buffer, static_cast<size_t>(n));
  }
}

ReadStatus WaitForLine(EngineChild& engine, const std::string& prefix, std::string& line,
                       int timeoutMs, std::string* skipped) {
  Clock::time_point start = Clock::now();
  for (;;) {
    int left = -1;
    // The timeout covers the whole wait, not each line. It is held at 0 because ReadLine would
    // take a negative value as no limit.
    if (timeoutMs >= 0) left = std::max(0, timeoutMs - MillisecondsSince(start));
    ReadStatus status = ReadLine(engine, line, left);
    if (status != ReadStatus::Line) return status;
    if (line.compare(0, prefix.size(), prefix) == 0) return ReadStatus::Line;
    if (skipped) skipped->append(line).append("\n");
  }
}

// Also reaps the child once it has exited. The pid is then cleared, so a later kill cannot hit
// another process that was given the same number.
bool EngineChildAlive(EngineChild& engine) {
  if (engine.pid < 0) return false;
  int status = 0;
  pid_t r = waitpid(engine.pid, &status, WNOHANG);
  if (r == 0) return true;
  if (r == engine.pid) engine.exitStatus = status;
  engine.pid = -1;
  return false;
}

void StopEngineChild(EngineChild& engine, const std::string& quitLine, int graceMs) {
  if (engine.pid >= 0) {
    if (!quitLine.empty()) SendLine(engine, quitLine);
    // End of file on its input also tells the engine to leave, should it miss the quit line.
    CloseFd(engine.toChild);
    Clock::time_point start = Clock::now();
    while (EngineChildAlive(engine) && MillisecondsSince(start) < graceMs) usleep(5000);
    if (engine.pid >= 0) {
      // The blocking waitpid after the kill collects the child, so no zombie remains.
      kill(engine.pid, SIGKILL);
      int status = 0;
      if (waitpid(engine.pid, &status, 0) == engine.pid) engine.exitStatus = status;
      engine.pid = -1;
    }
  }
  CloseFd(engine.toChild);
  CloseFd(engine.fromChild);
}
