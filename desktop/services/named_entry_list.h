// Named-entry lists: ordered (kind, text) entries that the model document
// and the model dialogs keep for parameter names, constraint statements,
// bounds, blocks and lags. A list owns its entries and their texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct NamedEntry {
  std::int32_t kind = 0;  // the caller's kind code; kRemovedEntryKind is reserved
  std::string text;
  // The size of the entry's text in its stored form: the length + 2.
  std::int32_t text_size() const { return static_cast<std::int32_t>(text.size() + 2); }
};
using NamedEntryList = std::vector<NamedEntry>;

// The kind that remove_entry gives the entry it removes.
inline constexpr std::int32_t kRemovedEntryKind = 8888;

// An empty list.
NamedEntryList new_entry_list();
bool has_entries(const NamedEntryList& list);
int count_entries(const NamedEntryList& list);
// Appends a copy of `text` with `kind` at the end.
void append_entry(NamedEntryList& list, std::string_view text, std::int32_t kind);
// As append_entry, except that nothing is added when an entry with an equal
// text (byte comparison, case-sensitive) is already in the list.
void append_unique_entry(NamedEntryList& list, std::string_view text, std::int32_t kind);
// The text of the entry at the 0-based `index`, with its kind stored in
// `*kind` (when given); none, and `*kind` untouched, when the index lies
// outside the list. The text stays owned by the list.
const char* get_entry_at(const NamedEntryList& list, int index, std::int32_t* kind);
// Empties the list.
void free_entry_list(NamedEntryList& list);
// Removes every entry of `kind`; the others keep their order.
void remove_entries_by_kind(NamedEntryList& list, std::int32_t kind);
// Gives the entry at `index` the kind kRemovedEntryKind and removes every
// entry of that kind (so also one the list held already).
void remove_entry(NamedEntryList& list, int index);
// Removal by mode: 0 the entry at `index` (nothing when out of range); 1, 2
// every entry of kind 1, 2; 4, 5, 6 every entry of kind 3, 4, 5; 7 the whole
// list; 3 and any other mode nothing.
void remove_entries(NamedEntryList& list, int index, int mode);
