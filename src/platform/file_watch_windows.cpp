// The Windows forms of the watch calls (file_watch.h); CMake builds this file instead of
// file_watch.cpp for Windows. The names are polled: a look at a few files' attributes a few
// times a second costs nothing, and it follows names through every way of saving alike.

#include "platform/file_watch.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace velk::platform {
namespace {

// The console handler runs on a thread of its own; the flag it sets is static storage.
std::atomic<bool> stopSignalled{false};

constexpr DWORD kPollMilliseconds = 100;

BOOL WINAPI noteStop(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  stopSignalled = true;
  // For the console closing the process has a few seconds: the watch loop ends in that time.
  return TRUE;
}

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return stamp;
  stamp.present = true;
  stamp.modified = (int64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
  stamp.size = (int64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // The creation time stands for the node: a file renamed over the name or made anew has its own.
  stamp.node = (uint64_t(data.ftCreationTime.dwHighDateTime) << 32) | data.ftCreationTime.dwLowDateTime;
  return stamp;
}

}  // namespace

FileStamp stampOfPath(const std::string& path) { return stampOf(path); }

namespace {

bool restamp(FileWatch& watch) {
  bool changed = false;
  for (WatchedName& n : watch.names) {
    FileStamp now = stampOf(n.path);
    if (!(now == n.stamp)) changed = true;
    n.stamp = now;
  }
  return changed;
}

bool allPresent(const FileWatch& watch) {
  return std::all_of(watch.names.begin(), watch.names.end(), [](const WatchedName& n) { return n.stamp.present; });
}

// Sleeps up to `milliseconds` in short steps, watching the stop flag, then looks again.
bool changeWithin(FileWatch& watch, int milliseconds) {
  for (int slept = 0; slept < milliseconds && !stopSignalled; slept += static_cast<int>(kPollMilliseconds))
    Sleep(kPollMilliseconds);
  return restamp(watch);
}

}  // namespace

bool catchStopSignals() {
  // The handler added last is asked first: taken out and added again, this one comes before
  // the one that removes a run's unfinished files and ends the process, so that a watch ends
  // between its runs with status 0.
  SetConsoleCtrlHandler(noteStop, FALSE);
  return SetConsoleCtrlHandler(noteStop, TRUE) != 0;
}

bool stopRequested() { return stopSignalled; }

void startWatch(FileWatch& watch, const std::vector<WatchRequest>& requests) {
  watch.names = keepStamps(watch.names, requests, stampOf);
}

bool waitForChange(FileWatch& watch, int settleMilliseconds) {
  // A name that changed since its stamp was taken (while the run read it) has changed already.
  bool changed = restamp(watch);
  for (;;) {
    if (stopSignalled) return false;
    if (!changed && !changeWithin(watch, static_cast<int>(kPollMilliseconds))) continue;
    changed = false;
    for (;;) {
      if (stopSignalled) return false;
      if (changeWithin(watch, settleMilliseconds)) continue;
      if (allPresent(watch)) return true;
      changeWithin(watch, static_cast<int>(kPollMilliseconds));  // a file missing for a moment
    }
  }
}

void endWatch(FileWatch& watch) { watch.names.clear(); }

}  // namespace velk::platform
