// The table of the 32 sections of the command language: name, the three
// letters a header is matched on, the slot of a stored section in SECPTR,
// how the group reader handles it, the parser the group reader calls for a
// section parsed at once, and the section's error routine. The reader,
// GOTSEC and the tests iterate over this one table.
#pragma once

#include <array>
#include <string_view>

namespace zav {

struct Run;

// A section parsed at once: called with the header just read, it reads the
// section's records and returns with the next header read.
using SectionParser = void (*)(Run& run);
// A section's error routine: error `code`, the section's error count (the
// first error writes the section's heading), the statement text(1..length).
using SectionError = void (*)(Run& run, int code, int& count, const char* text, int length);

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
  SectionParser parse;  // the parser of a Parsed section, else nullptr
  SectionError error;   // the section's error routine, nullptr when none
};

extern const std::array<SectionEntry, 32> kSectionTable;

// The entry of section k (1-32).
inline const SectionEntry& section_entry(int k) { return kSectionTable[k - 1]; }

// Section number whose first three letters equal `three`, or 33.
int match_section(std::string_view three);

}  // namespace zav
