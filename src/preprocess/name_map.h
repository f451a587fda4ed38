#pragma once
// The tables of macros and constants are hashed by name, so that a lookup costs the same
// however many names are defined; a lookup takes a view of the name without copying it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diagnostics/nearest_words.h"

namespace velk::preprocess {

// Hashes a name given as a std::string or as a view of one alike (FNV-1a: names are short,
// and a byte at a time is quicker on them than the library's hash of long texts).
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037u;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
    return static_cast<size_t>(hash);
  }
};

// Records of type T by their unique name (exact comparison).
template <typename T>
using NameMap = std::unordered_map<std::string, T, NameHash, std::equal_to<>>;

// Adds `record` (a record with a `name` and an `order`) under its name as the newest
// definition, numbered from `defined`. False, with the map unchanged, when the name is taken.
template <typename T>
bool addNamed(NameMap<T>& map, uint64_t& defined, T record) {
  // One lookup, which hashes the name once, both checks the name and makes its entry.
  auto [entry, added] = map.try_emplace(record.name);
  if (!added) return false;
  record.order = defined++;
  entry->second = std::move(record);
  return true;
}

// The records of `map`, newest first by their `order` (the listing of the test aids).
template <typename T>
std::vector<const T*> newestFirst(const NameMap<T>& map) {
  std::vector<const T*> records;
  records.reserve(map.size());
  for (const auto& entry : map) records.push_back(&entry.second);
  std::sort(records.begin(), records.end(), [](const T* a, const T* b) { return a->order > b->order; });
  return records;
}

// The names of `map` nearest to `name`, which is not among them, newest first, as
// diagnostics::nearestWords lists them.
template <typename T>
std::string nearestNames(const NameMap<T>& map, std::string_view name) {
  std::vector<std::string_view> names;
  for (const T* record : newestFirst(map)) names.push_back(record->name);
  return diagnostics::nearestWords(name, names);
}

}  // namespace velk::preprocess
