/*
 * Tells whether watched files changed by comparing stored stamps with fresh ones; allPresent
 * answers from the stamps stored last, without a new look at the disk.
 */
#include "platform/watched_names.h"

#include <algorithm>

namespace velk::platform {

bool restamp(FileWatch& watch) {
  bool changed = false;
  for (WatchedName& n : watch.names) {
    FileStamp now = stampOfPath(n.path);
    // No early return: every stamp must be renewed, or the next call would report the same change
    // again.
    if (!(now == n.stamp)) changed = true;
    n.stamp = now;
  }
  return changed;
}

bool allPresent(const FileWatch& watch) {
  return std::all_of(watch.names.begin(), watch.names.end(), [](const WatchedName& n) { return n.stamp.present; });
}

std::vector<std::string> watchedFolders(const FileWatch& watch) {
  std::vector<std::string> folders;
  for (const WatchedName& n : watch.names)
    if (std::find(folders.begin(), folders.end(), n.folder) == folders.end()) folders.push_back(n.folder);
  return folders;
}

}  // namespace velk::platform
