// The label table and the run's label summary. A group's label table is
// kept in the statement store right after the group's own sections: 8
// characters an entry, blank-filled, entry k naming V k for k up to NVLAB,
// entry NVLAB + 1 naming V999 and entry NVLAB + 1 + k naming F k. The
// LABELS pointer of the group's directory block then holds (characters
// before the table) x 1000 + number of entries.
#pragma once

#include <cstdint>

#include "common/bwvars.h"

namespace zav {

inline constexpr int kLabelLength = 8;

struct LabelSummary {
  // V's a group's labels may name: VARIABLES= plus XV= (set per group by
  // the pre-pass).
  std::int32_t NVLAB = 0;
  // Entries of the current group's label table (set per group by the
  // pre-pass); 0 at the start of a job.
  std::int32_t LabelCount = 0;
  // Longest V label and longest F label in characters; 8 at the start of a
  // job, only ever raised by LABSYN; read by the report writers.
  std::int32_t LongestVLabel = 8;
  std::int32_t LongestFLabel = 8;
  // Set when some label is not its own variable's name (V3 for V3); off at
  // the start of a job.
  bool LabelsDiffer = false;
  // Each group's label table: characters of the group's text before it and
  // its number of entries (the LABELS slot packs them as C x 1000 + D,
  // which cannot hold 1000 entries or more); set by the pre-pass.
  std::int32_t LabelTableChars[kMaxGroups] = {};
  std::int32_t LabelTableEntries[kMaxGroups] = {};
};

}  // namespace zav
