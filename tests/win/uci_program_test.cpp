// korvane.exe as a Windows GUI runs it: `korvane.exe uci` with its standard
// input and output on pipes, through a short conversation.
#include "win/engine_host.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "board/fen.h"
#include "board/make_move.h"
#include "board/notation.h"
#include "tools_platform/shared_module.h"

namespace {

// Long enough for a loaded machine: Wine funnels every system call of every
// program through one server.
constexpr int AnswerMs = 60000;

class UciProgram {
public:
  // Started in `directory`, whose tables (none) the engine registers.
  UciProgram(const std::string& commandLine, const std::string& directory) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &toChild_, &inherit, 0) ||
        !CreatePipe(&fromChild_, &childOut, &inherit, 0))
      return;
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string line = commandLine;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, directory.c_str(),
                       &startup, &process_)) {
      CloseHandle(process_.hThread);
      process_.hThread = nullptr;
    }
    CloseHandle(childIn);
    CloseHandle(childOut);
  }
  ~UciProgram() {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hProcess);
    }
    for (HANDLE handle : {toChild_, fromChild_})
      if (handle != nullptr) CloseHandle(handle);
  }
  UciProgram(const UciProgram&) = delete;
  UciProgram& operator=(const UciProgram&) = delete;

  bool started() const { return process_.hProcess != nullptr; }

  void Send(const std::string& line) {
    const std::string data = line + "\n";
    DWORD written = 0;
    WriteFile(toChild_, data.data(), DWORD(data.size()), &written, nullptr);
  }

  // The first line starting with `prefix` within `timeoutMs`, else "".
  std::string WaitFor(const std::string& prefix, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      for (size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.compare(0, prefix.size(), prefix) == 0) return line;
      }
      DWORD available = 0;
      if (!PeekNamedPipe(fromChild_, nullptr, 0, nullptr, &available, nullptr)) return "";
      if (available == 0) {
        if (std::chrono::steady_clock::now() > end) return "";
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      char buffer[4096];
      DWORD got = 0;
      if (!ReadFile(fromChild_, buffer, sizeof buffer, &got, nullptr) || got == 0) return "";
      pending_.append(buffer, got);
    }
  }

  // The exit code once the program ended within `timeoutMs`, else -1.
  int ExitCode(int timeoutMs) {
    if (WaitForSingleObject(process_.hProcess, DWORD(timeoutMs)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return int(code);
  }

private:
  PROCESS_INFORMATION process_{};
  HANDLE toChild_ = nullptr;
  HANDLE fromChild_ = nullptr;
  std::string pending_;
};

// `korvane.exe uci` beside this program, quoted: the path may hold spaces.
std::string KorvaneUciCommand() {
  std::string command = ExecutableDirectory() + "\\korvane.exe";
  command = "\"" + command + "\" uci";
  return command;
}

TEST(UciProgram, ConversationEndsWithALegalBestMove) {
  const TbTempDirectory workingDirectory;
  UciProgram korvane(KorvaneUciCommand(), workingDirectory.path());
  ASSERT_TRUE(korvane.started()) << "error " << GetLastError();
  korvane.Send("uci");
  EXPECT_EQ(korvane.WaitFor("id name", AnswerMs), "id name Korvane 3.14");
  EXPECT_EQ(korvane.WaitFor("uciok", AnswerMs), "uciok");
  korvane.Send("isready");
  EXPECT_EQ(korvane.WaitFor("readyok", AnswerMs), "readyok");
  korvane.Send("position startpos moves e2e4 e7e5 g1f3");
  korvane.Send("go depth 40");
  EXPECT_NE(korvane.WaitFor("info depth 3", AnswerMs), "");
  korvane.Send("stop");
  const std::string best = korvane.WaitFor("bestmove", AnswerMs);
  ASSERT_EQ(best.compare(0, 9, "bestmove "), 0) << best;

  Position pos{};
  ASSERT_EQ(ParseFen(StartFen, pos), "");
  for (const char* move : {"e2e4", "e7e5", "g1f3"})
    ASSERT_EQ(MakeMove(pos, ParseUciMove(pos, move)), 1);
  const std::string move = best.substr(9, best.find(' ', 9) - 9);
  Position after = pos;
  const Move parsed = ParseUciMove(pos, move);
  EXPECT_NE(parsed, 0u) << best;
  EXPECT_EQ(MakeMove(after, parsed), 1) << best;

  korvane.Send("quit");
  EXPECT_EQ(korvane.ExitCode(AnswerMs), 0);
}

// With no Path configured, the tables are looked for under %LOCALAPPDATA%,
// the user's own data directory on Windows. The configuration is read from
// the empty working directory, not from the Windows directory, where another
// test may have written one.
TEST(UciProgram, DefaultTablesAreUnderLocalAppData) {
  const TbTempDirectory localAppData, workingDirectory;
  const std::filesystem::path tables =
      std::filesystem::path(localAppData.path()) / "Korvane" / "tablebases";
  std::filesystem::create_directories(tables);
  char saved[MAX_PATH] = "";
  const bool wasSet = GetEnvironmentVariableA("LOCALAPPDATA", saved, sizeof saved) != 0;
  SetEnvironmentVariableA("LOCALAPPDATA", localAppData.path().c_str());
  SetEnvironmentVariableA("KORVANE_INI_DIR", workingDirectory.path().c_str());
  UciProgram korvane(KorvaneUciCommand(), workingDirectory.path());
  SetEnvironmentVariableA("LOCALAPPDATA", wasSet ? saved : nullptr);
  SetEnvironmentVariableA("KORVANE_INI_DIR", nullptr);
  ASSERT_TRUE(korvane.started()) << "error " << GetLastError();
  korvane.Send("uci");
  korvane.Send("isready");
  EXPECT_EQ(korvane.WaitFor("info string tablebases in", AnswerMs),
            "info string tablebases in " + tables.string() + ": none");
  EXPECT_EQ(korvane.WaitFor("readyok", AnswerMs), "readyok");
  korvane.Send("quit");
  EXPECT_EQ(korvane.ExitCode(AnswerMs), 0);
}

} // namespace
