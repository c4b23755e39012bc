// Named-entry lists: doubly linked (kind, text) nodes. A list is its first
// node; functions that may change the first node return it.
#include <cstring>
#include <vector>

#include "shell/shell.h"

namespace {

// The buffer holds the text plus two zero bytes, and textSize counts both: "abc" gives 5. The
// trailing () zero-fills it, so copying only len bytes still leaves the text terminated.
NamedEntry* make_entry(const char* text, std::int32_t kind) {
  auto* node = new NamedEntry;
  const std::size_t len = std::strlen(text);
  node->kind = kind;
  node->textSize = static_cast<std::int32_t>(len + 2);
  node->text = new char[len + 2]();
  std::memcpy(node->text, text, len);
  return node;
}

void free_entry(NamedEntry* node) {
  delete[] node->text;
  delete node;
}

NamedEntry* last_entry(NamedEntry* list) {
  while (list && list->next) list = list->next;
  return list;
}

}  // namespace

NamedEntry* new_entry_list() { return nullptr; }

bool has_entries(const NamedEntry* list) { return list != nullptr; }

int count_entries(const NamedEntry* list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// The position is ignored and the node goes last. An empty list returns the new node as its head,
// so callers must keep the result.
NamedEntry* append_entry(NamedEntry* list, int /*position*/, const char* text, std::int32_t kind) {
  NamedEntry* node = make_entry(text, kind);
  if (!list) return node;
  NamedEntry* last = last_entry(list);
  last->next = node;
  node->previous = last;
  return list;
}

// Only the text is compared, case included. A repeated text keeps its first kind, whatever kind is
// passed.
NamedEntry* append_unique_entry(NamedEntry* list, int position, const char* text, std::int32_t kind) {
  for (const NamedEntry* n = list; n; n = n->next)
    if (std::strcmp(n->text, text) == 0) return list;
  return append_entry(list, position, text, kind);
}

// The result points into the entry's own buffer and ends with that entry. On a miss, kind is left
// unwritten.
const char* get_entry_at(const NamedEntry* list, int index, std::int32_t* kind) {
  if (index < 0) return nullptr;
  for (int i = 0; list; list = list->next, ++i) {
    if (i == index) {
      if (kind) *kind = list->kind;
      return list->text;
    }
  }
  return nullptr;
}

void free_entry_list(NamedEntry* list) {
  while (list) {
    // Read before the free, since the node is gone afterwards.
    NamedEntry* next = list->next;
    free_entry(list);
    list = next;
  }
}

NamedEntry* remove_entries_by_kind(NamedEntry* list, std::int32_t kind) {
  std::vector<NamedEntry*> kept;
  while (list) {
    NamedEntry* next = list->next;
    if (list->kind == kind)
      free_entry(list);
    else
      kept.push_back(list);
    list = next;
  }
  // Both links of each survivor are rewritten, so none still points at a freed node. Kinds 1, 2, 1
  // without kind 1 leave one node with two null links.
  for (std::size_t i = 0; i < kept.size(); ++i) {
    kept[i]->previous = i > 0 ? kept[i - 1] : nullptr;
    kept[i]->next = i + 1 < kept.size() ? kept[i + 1] : nullptr;
  }
  return kept.empty() ? nullptr : kept.front();
}

// The node is marked, then swept out with any others already so marked. A null node still triggers
// the sweep.
NamedEntry* remove_entry(NamedEntry* list, NamedEntry* node) {
  if (node) node->kind = kRemovedEntryKind;
  return remove_entries_by_kind(list, kRemovedEntryKind);
}

NamedEntry* remove_entries(NamedEntry* list, int index, int mode) {
  switch (mode) {
    case 0: {
      NamedEntry* node = list;
      for (int i = 0; node && i < index; ++i) node = node->next;
      // A negative index skips the loop with node at the head, so this test keeps the first entry
      // from being removed.
      if (index < 0 || !node) return list;
      return remove_entry(list, node);
    }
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
      free_entry_list(list);
      return nullptr;
    default:
      return list;  // 3 and any other mode remove nothing
  }
}
