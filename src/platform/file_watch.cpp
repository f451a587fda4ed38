#include "platform/file_watch.h"
#include "platform/watched_names.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif
#if defined(__APPLE__) || defined(__FreeBSD__)
#include <sys/event.h>
#define VELK_WATCH_KQUEUE 1
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace velk::platform {
namespace {

// A signal handler reaches only static storage: the one flag it sets lives here.
std::atomic<bool> stopSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may touch only lock-free atomics");

extern "C" void noteStop(int) { stopSignalled = true; }

// How often a watch looks again without file events, and the longest a wait sleeps before it
// looks at the stop flag (a signal that comes just before a sleep begins waits this long).
constexpr int kPollMilliseconds = 100;

FileStamp stampOfStat(const struct stat& s) {
  FileStamp stamp;
  stamp.present = true;
#ifdef __APPLE__
  stamp.modified = int64_t(s.st_mtimespec.tv_sec) * 1000000000 + s.st_mtimespec.tv_nsec;
#else
  stamp.modified = int64_t(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
#endif
  stamp.size = s.st_size;
  stamp.node = s.st_ino;
  return stamp;
}

FileStamp stampOf(const std::string& path) {
  struct stat s {};
  return stat(path.c_str(), &s) == 0 ? stampOfStat(s) : FileStamp{};
}


#ifdef VELK_WATCH_KQUEUE
// Opens `path` for its events alone and adds them to the watch's queue: a file written, grown,
// its attributes changed, deleted or renamed; for a folder, a name made, deleted or renamed in
// it. -1 when it cannot be opened.
int watchNode(const FileWatch& watch, const std::string& path) {
#ifdef O_EVTONLY
  int fd = open(path.c_str(), O_EVTONLY | O_CLOEXEC);
#else
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
#endif
  if (fd < 0) return -1;
  struct kevent change;
  EV_SET(&change, fd, EVFILT_VNODE, EV_ADD | EV_CLEAR, NOTE_WRITE | NOTE_EXTEND | NOTE_ATTRIB | NOTE_DELETE | NOTE_RENAME,
         0, nullptr);
  if (kevent(watch.events, &change, 1, nullptr, 0, nullptr) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A folder's events tell of names made and removed, not of a file written in place: each name's
// file is watched too, and opened again once another file has taken the name.
void followNames(FileWatch& watch) {
  for (WatchedName& n : watch.names) {
    struct stat s {};
    if (n.descriptor >= 0 && n.stamp.present && fstat(n.descriptor, &s) == 0 && s.st_ino == n.stamp.node) continue;
    if (n.descriptor >= 0) close(n.descriptor);
    n.descriptor = n.stamp.present ? watchNode(watch, n.path) : -1;
  }
}
#endif

// Waits up to `milliseconds` for file events; true when one of them names a watched file.
// Without file events it sleeps and compares the stamps.
bool eventWithin(FileWatch& watch, int milliseconds) {
#ifdef VELK_WATCH_KQUEUE
  if (watch.events >= 0) {
    struct timespec wait {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    struct kevent got[16];
    // A stop signal ends the wait at once (EINTR).
    if (kevent(watch.events, nullptr, 0, got, 16, &wait) <= 0) return false;
    // The events of a folder do not say which name moved: the stamps tell, and a change to
    // another file of the folder (the run's own outputs) is not taken for one.
    bool changed = restamp(watch);
    followNames(watch);
    return changed;
  }
#endif
#ifdef __linux__
  if (watch.events >= 0) {
    struct pollfd p {watch.events, POLLIN, 0};
    if (poll(&p, 1, milliseconds) <= 0) return false;
    alignas(struct inotify_event) char buffer[8192];
    ssize_t got = read(watch.events, buffer, sizeof buffer);
    bool named = false;
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const struct inotify_event*>(buffer + at);
      // An overflow of the event queue may have dropped any name's event.
      if (e->mask & IN_Q_OVERFLOW) named = true;
      for (const WatchedName& n : watch.names)
        if (e->len && n.base == e->name) named = true;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + e->len);
    }
    // The stamps tell the version seen; an event for a name whose file is unchanged (opened and
    // closed unwritten, say) still counts, as an editor may have written the same bytes.
    restamp(watch);
    return named;
  }
#endif
  struct pollfd none {};
  poll(&none, 0, milliseconds);
  return restamp(watch);
}

// Closes what the file events took; the names are then polled.
void endEvents(FileWatch& watch) {
#ifdef VELK_WATCH_KQUEUE
  for (WatchedName& n : watch.names) {
    if (n.descriptor >= 0) close(n.descriptor);
    n.descriptor = -1;
  }
  for (int fd : watch.folderDescriptors) close(fd);
  watch.folderDescriptors.clear();
#endif
  if (watch.events >= 0) close(watch.events);
  watch.events = -1;
}

}  // namespace

FileStamp stampOfPath(const std::string& path) { return stampOf(path); }

bool catchStopSignals() {
  bool caught = true;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) {
      caught = false;
      continue;
    }
    if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = noteStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in poll() returns at once when the signal comes.
    if (sigaction(signal, &action, nullptr) != 0) caught = false;
  }
  return caught;
}

bool stopRequested() { return stopSignalled; }

void startWatch(FileWatch& watch, const std::vector<WatchRequest>& requests) {
  std::vector<WatchedName> names = keepStamps(watch.names, requests, stampOf);
  endWatch(watch);
  watch.names = std::move(names);
#ifdef __linux__
  watch.events = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch.events < 0) return;
  // The folders are watched, not the files: a file renamed over the name or made anew is a
  // new file, which a watch on the old one would never see.
  const uint32_t mask = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                        IN_MOVED_TO | IN_DONT_FOLLOW | IN_ONLYDIR;
  for (const WatchedName& n : watch.names) {
    if (inotify_add_watch(watch.events, n.folder.c_str(), mask) < 0) {
      // A folder that cannot be watched: every name is polled instead.
      endEvents(watch);
      return;
    }
  }
#endif
#ifdef VELK_WATCH_KQUEUE
  watch.events = kqueue();
  if (watch.events < 0) return;
  for (const std::string& folder : watchedFolders(watch)) {
    int fd = watchNode(watch, folder);
    if (fd < 0) {
      // A folder that cannot be watched: every name is polled instead.
      endEvents(watch);
      return;
    }
    watch.folderDescriptors.push_back(fd);
  }
  followNames(watch);
#endif
}

bool waitForChange(FileWatch& watch, int settleMilliseconds) {
  // A name that changed since its stamp was taken (while the run read it) has changed already.
  bool changed = restamp(watch);
  for (;;) {
    if (stopSignalled) return false;
    if (!changed && !eventWithin(watch, kPollMilliseconds)) continue;
    changed = false;
    // Settling: the change is taken once nothing has moved for the settling time and every
    // name is there again.
    for (;;) {
      if (stopSignalled) return false;
      if (eventWithin(watch, settleMilliseconds)) continue;
      if (allPresent(watch)) return true;
      // A file missing for a moment (deleted before it is written again) is waited for.
      eventWithin(watch, kPollMilliseconds);
    }
  }
}

void endWatch(FileWatch& watch) {
  endEvents(watch);
  watch.names.clear();
}

}  // namespace velk::platform
