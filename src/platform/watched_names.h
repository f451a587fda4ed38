#pragma once
// The look at the watched names that every form of the watch shares (file_watch.cpp,
// file_watch_windows.cpp): whichever events wake a watch, the names' stamps decide whether a
// save happened.

#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace velk::platform {

// Looks at every name again: true when one differs from its last stamp (the stamps are
// brought up to date).
bool restamp(FileWatch& watch);

// Whether every watched name is there as of its last stamp.
bool allPresent(const FileWatch& watch);

// The folders that hold the watched names, each once, in the order of the names.
std::vector<std::string> watchedFolders(const FileWatch& watch);

}  // namespace velk::platform
