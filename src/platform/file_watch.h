#pragma once
// Waiting for a change to a set of files, for -w: the folders that hold them are watched by
// name, so a file written anew, renamed over or deleted and made again is seen as changed. On
// Linux through inotify, on macOS and FreeBSD through kqueue, on Windows through the folders'
// change notifications, elsewhere (and for a folder that cannot be watched) by looking at the
// files' times and sizes a few times a second. Also the stop signals that end a watch: SIGINT
// and SIGTERM (on Windows Ctrl-C, Ctrl-Break and the console closing). file_watch.cpp holds
// the POSIX forms, file_watch_windows.cpp the Windows ones.

#include <cstdint>
#include <string>
#include <vector>

namespace velk::platform {

// What a look at one name finds: whether a file is there, and what tells one version of it
// from the next.
struct FileStamp {
  bool present = false;
  int64_t modified = 0;  // modification time, in nanoseconds (100 ns steps on Windows)
  int64_t size = 0;
  uint64_t node = 0;     // the file's node (index on Windows): a file renamed over it is another
  bool operator==(const FileStamp& o) const {
    return present == o.present && modified == o.modified && size == o.size && node == o.node;
  }
};

// The stamp of the file `path` names now (not present when there is none or it cannot be
// examined).
FileStamp stampOfPath(const std::string& path);

// A name to watch, with the stamp of the version the run read where it has one.
struct WatchRequest {
  std::string path;
  bool stamped = false;  // `stamp` holds the version read; otherwise the name is looked at
  FileStamp stamp;
};

// One watched name.
struct WatchedName {
  std::string path;    // as the run opened it
  std::string folder;  // its folder ("." for a bare name)
  std::string base;    // its name in that folder
  FileStamp stamp;     // as last seen
  int descriptor = -1; // kqueue: its file, opened for the file's events; -1 when none
};

// A watch on some names, open from startWatch to endWatch.
struct FileWatch {
  std::vector<WatchedName> names;
  int events = -1;                    // the inotify or kqueue descriptor, -1 when the watch polls
  std::vector<int> folderDescriptors; // kqueue: the folders, opened for their events
  std::vector<void*> folderChanges;   // Windows: a change notification for each folder watched
  bool polls = false;                 // Windows: some folder could not be watched, its names are polled
  int pollMilliseconds = 100;         // Windows: how often polled names are looked at
};

// Notes SIGINT and SIGTERM from now on instead of ending the process, so that a watch can end
// cleanly between runs; a handler already set by the caller (or an ignored signal) is left
// alone. Called again after a run, it keeps the watch's handler before any the run added (on
// Windows the last added is asked first). False when they could not be caught.
bool catchStopSignals();

// Whether a stop signal has come since catchStopSignals.
bool stopRequested();

// Starts watching the names of `requests` (duplicates are watched once). A name the watch had
// already keeps the stamp taken then, and a new one takes the stamp of the version read, so a
// change made while or after the run read it is seen; a new name without one is looked at
// now. Falls back to polling when the system's file events cannot be had; never fails. On
// Windows, VELK_WATCH_POLL_MILLISECONDS in the environment sets how often polled names are
// looked at; with every folder watched, the names are looked at anyway every ten times that.
void startWatch(FileWatch& watch, const std::vector<WatchRequest>& requests);

// Blocks until a watched name has changed and then stayed still for `settleMilliseconds`
// (an editor's save is often several writes, and a file may be missing for a moment while it
// is replaced: a missing name is waited for). True for a change, false when a stop signal came.
bool waitForChange(FileWatch& watch, int settleMilliseconds);

// The names of `requests`, once each, split into folder and name: the stamps of those in `had`
// kept, the others from the request or stampOf(path). Shared by both forms of startWatch.
template <typename Stamp>
std::vector<WatchedName> keepStamps(const std::vector<WatchedName>& had, const std::vector<WatchRequest>& requests,
                                    Stamp&& stampOf) {
  std::vector<WatchedName> names;
  for (const WatchRequest& request : requests) {
    const std::string& path = request.path;
    bool known = false;
    for (const WatchedName& n : names) known = known || n.path == path;
    if (known) continue;
    WatchedName n;
    n.path = path;
#ifdef _WIN32
    size_t slash = path.find_last_of("/\\");
#else
    size_t slash = path.find_last_of('/');
#endif
    n.folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    n.base = slash == std::string::npos ? path : path.substr(slash + 1);
    n.stamp = request.stamped ? request.stamp : stampOf(path);
    for (const WatchedName& old : had)
      if (old.path == path) n.stamp = old.stamp;
    names.push_back(n);
  }
  return names;
}

// Releases what startWatch took.
void endWatch(FileWatch& watch);

}  // namespace velk::platform
