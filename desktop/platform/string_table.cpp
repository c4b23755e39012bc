/*
 * Looks texts up by number in a hash map built from kStringTable on first use and shared by both
 * functions from then on.
 */
#include "platform/string_table.h"

#include <unordered_map>

#include "platform/resources.h"

namespace {

const std::unordered_map<int, const char*>& table() {
  // An entry with a null text ends the walk; emplace keeps the first text when an id occurs twice.
  static const std::unordered_map<int, const char*> map = [] {
    std::unordered_map<int, const char*> m;
    for (const StringEntry* e = kStringTable; e->text; ++e) m.emplace(e->id, e->text);
    return m;
  }();
  return map;
}

}  // namespace

QString load_string(int id) {
  const auto it = table().find(id);
  return it == table().end() ? QString() : QString::fromUtf8(it->second);
}

bool has_string(int id) { return table().count(id) != 0; }
