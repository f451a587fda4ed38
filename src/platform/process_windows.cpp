// The Windows forms of the process calls (process.h); CMake builds this file instead of
// process.cpp for Windows.

#include "platform/process.h"

#include <windows.h>

namespace velk::platform {
namespace {

// One argument as the C runtime's parser reads it back: quoted, with its quotes and the
// backslashes before them escaped.
std::string quoted(const std::string& argument) {
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote: there the run is doubled and one more escapes
    // the quote, so 1 backslash and a quote become 3 and a quote. Before other characters the run
    // goes out unchanged.
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  return out + "\"";
}

}  // namespace

bool programOnPath(const std::string& program) {
  char found[MAX_PATH];
  // The result is a length, and one too long for the buffer still means found.
  return SearchPathA(nullptr, program.c_str(), ".exe", MAX_PATH, found, nullptr) != 0;
}

bool startProcess(ChildProcess& child, const std::vector<std::string>& command) {
  child.id = -1;
  if (command.empty()) return false;
  std::string line;
  for (const std::string& a : command) line += (line.empty() ? "" : " ") + quoted(a);
  // The child gets the handle only if it is inheritable and CreateProcessA is also told to pass
  // handles on.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = start.hStdOutput = start.hStdError = nul;
  PROCESS_INFORMATION info{};
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return false;
  CloseHandle(info.hThread);
  // Kept open so that the exit code can still be read after the child ends; waitProcess closes it.
  child.id = reinterpret_cast<int64_t>(info.hProcess);
  return true;
}

int waitProcess(ChildProcess& child) {
  if (child.id < 0) return -1;
  HANDLE process = reinterpret_cast<HANDLE>(child.id);
  WaitForSingleObject(process, INFINITE);
  DWORD code = 0;
  bool known = GetExitCodeProcess(process, &code) != 0;
  CloseHandle(process);
  child.id = -1;
  return known ? static_cast<int>(code) : -1;
}

void stopProcess(ChildProcess& child) {
  if (child.id < 0) return;
  // TerminateProcess may return before the child is gone, so the wait is still needed, and it
  // closes the handle.
  TerminateProcess(reinterpret_cast<HANDLE>(child.id), 1);
  waitProcess(child);
}

}  // namespace velk::platform
