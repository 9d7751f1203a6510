/*
 * Runs a child program over pipes and turns its output into lines read against a deadline.
 * Starting it fills an EngineChild, which the other functions share: raw bytes gather in `pending`
 * until a newline completes a line, and a kept standard error is drained on the side. Reaping the
 * child sets `pid` to -1, so no later call waits on or kills a process id that may have been
 * reused. Stopping closes the pipes and is needed even when the child has already exited.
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

// Enough of a child's standard error for its last words.
constexpr size_t KeptErrorBytes = 4096;
// How long a child that closed its output may take to finish its last words.
constexpr int LastWordsMs = 500;

int MillisecondsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Resetting the descriptor to -1 lets it be closed twice without hitting a number the system has
// since given to another file.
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

// Reads what the child's standard error holds into `errors`, keeping the end;
// closes it at its end.
void ReadErrors(EngineChild& engine) {
  char buffer[4096];
  const ssize_t n = read(engine.errorsFromChild, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    CloseFd(engine.errorsFromChild);
    return;
  }
  engine.errors.append(buffer, static_cast<size_t>(n));
  if (engine.errors.size() > KeptErrorBytes)
    engine.errors.erase(0, engine.errors.size() - KeptErrorBytes);
}

} // namespace

bool StartEngineChild(EngineChild& engine, const std::string& command, const std::string& workDir,
                      bool quietStderr) {
  // A child that dies must not take us with it when we write to its pipe.
  signal(SIGPIPE, SIG_IGN);

  int input[2], output[2] = {-1, -1}, errors[2] = {-1, -1};
  // Close-on-exec keeps these pipes out of other children: an engine that inherited the write end
  // of another's input would keep that one from seeing end of file. The copies dup2 makes lack the
  // flag, so the child's standard streams stay open.
  if (pipe2(input, O_CLOEXEC) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0 || (quietStderr && pipe2(errors, O_CLOEXEC) != 0)) {
    // close may change errno, which the caller reads as the reason.
    const int reason = errno;
    for (int fd : {input[0], input[1], output[0], output[1]})
      if (fd >= 0) close(fd);
    errno = reason;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  if (quietStderr) posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

  // For a simple command, exec replaces the shell, so `pid` is the engine itself and a later kill
  // reaches it rather than a shell in front of it.
  std::string script = "exec " + command;
  char shell[] = "/bin/sh", dashC[] = "-c";
  char* argv[] = {shell, dashC, script.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it held the write end of the output, a read would
  // never report that the child is gone.
  close(input[0]);
  close(output[1]);
  if (quietStderr) close(errors[1]);
  if (rc != 0) {
    close(input[1]);
    close(output[0]);
    if (quietStderr) close(errors[0]);
    errno = rc;
    return false;
  }
  engine = EngineChild{};
  engine.pid = pid;
  engine.toChild = input[1];
  engine.fromChild = output[0];
  engine.errorsFromChild = errors[0];
  return true;
}

bool SendLine(EngineChild& engine, const std::string& line) {
  if (engine.toChild < 0) return false;
  std::string data = line + "\n";
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = write(engine.toChild, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

ReadStatus ReadLine(EngineChild& engine, std::string& line, int timeoutMs) {
  Clock::time_point start = Clock::now();
  for (;;) {
    // Buffered lines come before any polling, since one read can bring several lines and poll
    // knows nothing of bytes already taken.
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
      // With a timeout of 0 and no time gone, `wait` is 0: poll returns at once, and output
      // already there is still read.
      if (wait < 0) return ReadStatus::Timeout;
    }
    pollfd fds[2] = {{engine.fromChild, POLLIN, 0}, {engine.errorsFromChild, POLLIN, 0}};
    int ready = poll(fds, engine.errorsFromChild >= 0 ? 2 : 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return ReadStatus::Timeout;
    // Drained even though the caller awaits output, since a child blocked on a full error pipe
    // would never answer.
    if (engine.errorsFromChild >= 0 && fds[1].revents != 0) ReadErrors(engine);
    if (fds[0].revents == 0) continue;
    char buffer[4096];
    ssize_t n = read(engine.fromChild, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // The end is only noted here; the next round hands out an unfinished last line before it
      // reports Closed.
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
    // The timeout covers the whole wait, not each line: with 1000 ms given and 300 gone, the next
    // read gets 700.
    if (timeoutMs >= 0) left = std::max(0, timeoutMs - MillisecondsSince(start));
    ReadStatus status = ReadLine(engine, line, left);
    if (status != ReadStatus::Line) return status;
    if (line.compare(0, prefix.size(), prefix) == 0) return ReadStatus::Line;
    if (skipped) skipped->append(line).append("\n");
  }
}

bool EngineChildAlive(EngineChild& engine) {
  if (engine.pid < 0) return false;
  int status = 0;
  pid_t r = waitpid(engine.pid, &status, WNOHANG);
  if (r == 0) return true;
  if (r == engine.pid) engine.exitStatus = status;
  engine.pid = -1;
  return false;
}

std::string EngineChildFailure(EngineChild& engine) {
  // The child's last words may come after its output closed.
  const Clock::time_point start = Clock::now();
  while (engine.errorsFromChild >= 0 && MillisecondsSince(start) < LastWordsMs) {
    pollfd fd{engine.errorsFromChild, POLLIN, 0};
    if (poll(&fd, 1, LastWordsMs) > 0) ReadErrors(engine);
  }
  std::string text = engine.errors;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // For "a\nb" this gives "b". Without a newline, npos + 1 wraps to 0 and the whole text is
  // returned.
  if (!text.empty()) return text.substr(text.find_last_of('\n') + 1);
  while (EngineChildAlive(engine) && MillisecondsSince(start) < 2 * LastWordsMs) usleep(5000);
  const int status = engine.exitStatus;
  // Still running, or reaped without a known status: there is no exit to describe.
  if (engine.pid >= 0 || status < 0) return "it closed its output";
  if (WIFSIGNALED(status))
    return std::string("it was killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  return "it exited with status " + std::to_string(WEXITSTATUS(status));
}

void StopEngineChild(EngineChild& engine, const std::string& quitLine, int graceMs) {
  if (engine.pid >= 0) {
    if (!quitLine.empty()) SendLine(engine, quitLine);
    CloseFd(engine.toChild);
    Clock::time_point start = Clock::now();
    while (EngineChildAlive(engine) && MillisecondsSince(start) < graceMs) usleep(5000);
    if (engine.pid >= 0) {
      kill(engine.pid, SIGKILL);
      int status = 0;
      // SIGKILL cannot be ignored, so this wait without a time limit ends, and it leaves no zombie
      // behind.
      if (waitpid(engine.pid, &status, 0) == engine.pid) engine.exitStatus = status;
      engine.pid = -1;
    }
  }
  CloseFd(engine.toChild);
  CloseFd(engine.fromChild);
  CloseFd(engine.errorsFromChild);
}
