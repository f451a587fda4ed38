#include "platform/watched_names.h"

#include <algorithm>

namespace velk::platform {

bool restamp(FileWatch& watch) {
  bool changed = false;
  for (WatchedName& n : watch.names) {
    FileStamp now = stampOfPath(n.path);
    if (!(now == n.stamp)) changed = true;
    n.stamp = now;
  }
  return changed;
}

bool allPresent(const FileWatch& watch) {
  return std::all_of(watch.names.begin(), watch.names.end(), [](const WatchedName& n) { return n.stamp.present; });
}

}  // namespace velk::platform
