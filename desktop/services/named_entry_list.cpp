/*
 * Implements the entry list as plain operations on a vector, whose order is the order of
 * appending. Removal comes down to erasing by kind: a single entry is first marked with the
 * reserved kind and then swept out, and remove_entries maps a mode to one of these operations.
 */
#include "services/named_entry_list.h"

#include <algorithm>

NamedEntryList new_entry_list() { return {}; }

bool has_entries(const NamedEntryList& list) { return !list.empty(); }

int count_entries(const NamedEntryList& list) { return static_cast<int>(list.size()); }

void append_entry(NamedEntryList& list, std::string_view text, std::int32_t kind) {
  list.push_back(NamedEntry{kind, std::string(text)});
}

void append_unique_entry(NamedEntryList& list, std::string_view text, std::int32_t kind) {
  // Only the text is compared: a text already listed under another kind is not added, and its old
  // kind stays.
  const bool present =
      std::any_of(list.begin(), list.end(), [&](const NamedEntry& e) { return e.text == text; });
  if (!present) append_entry(list, text, kind);
}

const char* get_entry_at(const NamedEntryList& list, int index, std::int32_t* kind) {
  if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
  const NamedEntry& entry = list[static_cast<std::size_t>(index)];
  if (kind) *kind = entry.kind;
  // The pointer goes stale once this entry is removed or an append moves the vector's storage.
  return entry.text.c_str();
}

void free_entry_list(NamedEntryList& list) { list.clear(); }

void remove_entries_by_kind(NamedEntryList& list, std::int32_t kind) {
  std::erase_if(list, [kind](const NamedEntry& e) { return e.kind == kind; });
}

void remove_entry(NamedEntryList& list, int index) {
  if (index >= 0 && static_cast<std::size_t>(index) < list.size())
    list[static_cast<std::size_t>(index)].kind = kRemovedEntryKind;
  remove_entries_by_kind(list, kRemovedEntryKind);
}

void remove_entries(NamedEntryList& list, int index, int mode) {
  switch (mode) {
    case 0:
      // The range is tested here because remove_entry sweeps the reserved kind even for a bad
      // index.
      if (index >= 0 && static_cast<std::size_t>(index) < list.size()) remove_entry(list, index);
      return;
    case 1:
      return remove_entries_by_kind(list, 1);
    case 2:
      return remove_entries_by_kind(list, 2);
    case 4:
      return remove_entries_by_kind(list, 3);
    case 5:
      return remove_entries_by_kind(list, 4);
    case 6:
      return remove_entries_by_kind(list, 5);
    case 7:
      return free_entry_list(list);
    default:
      return;  // 3 and any other mode remove nothing
  }
}
