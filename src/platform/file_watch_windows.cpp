// The Windows forms of the watch calls (file_watch.h); CMake builds this file instead of
// file_watch.cpp for Windows. Each folder that holds a watched name has a change notification
// (a name made, deleted or renamed, a file written or resized): the watch sleeps until one
// comes and then compares the names' stamps, so a save is seen whichever way it was made and
// a change to another file of the folder (the run's own outputs) is not taken for one. A
// folder that cannot be watched has its names polled.

#include "platform/file_watch.h"
#include "platform/watched_names.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace velk::platform {
namespace {

// The console handler runs on a thread of its own; the flag it sets is static storage.
std::atomic<bool> stopSignalled{false};

// The longest a wait sleeps before it looks at the stop flag.
constexpr DWORD kStopMilliseconds = 100;
// How long a wait for a missing file sleeps between looks when no event wakes it.
constexpr int kPollMilliseconds = 100;
// The slowest polling the environment may ask for (a day), so that a longer time can't overflow.
constexpr int kLongestPollMilliseconds = 86400000;
// With every folder watched, the names are looked at after this many polls' time (a second).
constexpr int kLookAgainPolls = 10;
// WaitForMultipleObjects waits on at most this many handles; further folders are polled.
constexpr size_t kMostFolders = MAXIMUM_WAIT_OBJECTS;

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

void closeChanges(FileWatch& watch) {
  for (void* change : watch.folderChanges) FindCloseChangeNotification(static_cast<HANDLE>(change));
  watch.folderChanges.clear();
}

// Asks every notification that has come for the next one, before the stamps are compared, so
// that a change made while they are compared signals again. A folder whose notification can't
// be asked again (it was deleted, say) is polled from now on.
void rearmChanges(FileWatch& watch) {
  for (size_t k = 0; k < watch.folderChanges.size();) {
    HANDLE change = static_cast<HANDLE>(watch.folderChanges[k]);
    if (WaitForSingleObject(change, 0) != WAIT_OBJECT_0 || FindNextChangeNotification(change)) {
      ++k;
      continue;
    }
    FindCloseChangeNotification(change);
    watch.folderChanges.erase(watch.folderChanges.begin() + static_cast<ptrdiff_t>(k));
    watch.polls = true;
  }
}

// Waits up to `milliseconds` for a change to a watched name, in short steps that look at the
// stop flag: true as soon as a notification shows one, or when a look at the names at the end
// of the time does.
bool changeWithin(FileWatch& watch, int milliseconds) {
  ULONGLONG start = GetTickCount64();
  for (;;) {
    if (stopSignalled) return false;
    ULONGLONG waited = GetTickCount64() - start;
    if (waited >= static_cast<ULONGLONG>(milliseconds)) break;
    DWORD step = static_cast<DWORD>(std::min<ULONGLONG>(kStopMilliseconds, milliseconds - waited));
    if (watch.folderChanges.empty()) {
      Sleep(step);
      continue;
    }
    DWORD count = static_cast<DWORD>(watch.folderChanges.size());
    DWORD woke = WaitForMultipleObjects(count, watch.folderChanges.data(), FALSE, step);
    if (woke == WAIT_TIMEOUT) continue;
    if (woke == WAIT_FAILED) {
      closeChanges(watch);
      watch.polls = true;
      continue;
    }
    rearmChanges(watch);
    if (restamp(watch)) return true;
  }
  return restamp(watch);
}

// How long a wait for the first change goes without looking at the names. With every folder
// watched they are still looked at now and then: a file written through the system's cache
// may have its notification late.
int lookAgainMilliseconds(const FileWatch& watch) {
  return watch.polls ? watch.pollMilliseconds : kLookAgainPolls * watch.pollMilliseconds;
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
  std::vector<WatchedName> names = keepStamps(watch.names, requests, stampOf);
  endWatch(watch);
  watch.names = std::move(names);
  // The tests make the polling slow, to show that a change is seen by the notifications alone.
  if (const char* poll = std::getenv("VELK_WATCH_POLL_MILLISECONDS"); poll && std::atoi(poll) > 0)
    watch.pollMilliseconds = std::min(std::atoi(poll), kLongestPollMilliseconds);
  for (const std::string& folder : watchedFolders(watch)) {
    HANDLE change = watch.folderChanges.size() < kMostFolders
                        ? FindFirstChangeNotificationA(folder.c_str(), FALSE,
                                                       FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE |
                                                           FILE_NOTIFY_CHANGE_SIZE)
                        : INVALID_HANDLE_VALUE;
    if (change == INVALID_HANDLE_VALUE)
      watch.polls = true;
    else
      watch.folderChanges.push_back(change);
  }
}

bool waitForChange(FileWatch& watch, int settleMilliseconds) {
  // A name that changed since its stamp was taken (while the run read it) has changed already.
  bool changed = restamp(watch);
  for (;;) {
    if (stopSignalled) return false;
    if (!changed && !changeWithin(watch, lookAgainMilliseconds(watch))) continue;
    changed = false;
    // Settling: the change is taken once nothing has moved for the settling time and every
    // name is there again.
    for (;;) {
      if (stopSignalled) return false;
      if (changeWithin(watch, settleMilliseconds)) continue;
      if (allPresent(watch)) return true;
      changeWithin(watch, std::min(kPollMilliseconds, watch.pollMilliseconds));  // a file missing for a moment
    }
  }
}

void endWatch(FileWatch& watch) {
  closeChanges(watch);
  watch.polls = false;
  watch.names.clear();
}

}  // namespace velk::platform
