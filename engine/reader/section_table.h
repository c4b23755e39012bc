// The table of the 32 sections of the command language: name, the three
// letters a header is matched on, the slot of a stored section in SECPTR,
// and how the group reader handles it. The reader, GOTSEC and the tests
// iterate over this one table.
#pragma once

#include <array>
#include <string_view>

namespace zav {

enum class SectionHandling {
  Title,       // first record kept as the group's title, rest skipped
  Stored,      // stored in the statement store (STOGEN)
  Constraint,  // stored by the constraint variant (STOCON)
  Parsed,      // parsed at once by its line parser
  Data,        // skipped; read later as data
  End,         // ends the group
};

struct SectionEntry {
  int number;              // position in the table (section number)
  std::string_view name;   // the name as SECTAB holds it (without padding)
  std::string_view match;  // first three letters, matched against headers
  int slot;                // SECPTR slot of a stored section, 0 when none
  SectionHandling handling;
};

extern const std::array<SectionEntry, 32> kSectionTable;

// The entry of section k (1-32).
inline const SectionEntry& section_entry(int k) { return kSectionTable[k - 1]; }

// Section number whose first three letters equal `three`, or 33.
int match_section(std::string_view three);

}  // namespace zav
