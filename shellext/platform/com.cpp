/*
 * Formats identifiers as braced upper-case hexadecimal text and inserts items into a menu.
 */
#include "com.h"

#include <algorithm>
#include <cstdio>

namespace zavshell::platform {

std::string guid_text(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2,
                id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                id.Data4[6], id.Data4[7]);
  return text;
}

void Menu::insert(uint32_t position, uint32_t id, const std::string& text) {
  // A position past the end is clamped: 5 in a menu of two items appends.
  items.insert(items.begin() + std::min<std::size_t>(position, items.size()), {id, text});
}

}  // namespace zavshell::platform
