// The statement store CMDTXT (run.CMDTXT, 500000 characters) and its
// directory STMDIR, which occupies the last tenth of WORK from word DIRPOS.
//
// STMDIR words (from 1): 1-100 GTEXT(g), the characters of CMDTXT taken by
// group g; 101 unused; from 102 one block per group, each following the
// previous one. A block: word 1 NDIR (entry words used; after the pre-pass
// has finished the group, the length of the whole block), words 2-23
// SECPTR(1..22), from word 24 the section entries (a count word, then one
// length word per statement). SECPTR(k) = C * 1000 + D: C characters of
// the group's text before the section, D entry words before its count word;
// -1 when the group has no such section.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr int kSectionSlots = 22;
inline constexpr int kFirstBlockWord = 102;
inline constexpr int kBlockHeaderWords = 23;
inline constexpr int kMaxEntriesBeforeSection = 999;

// Slots of SECPTR (1-based), in their fixed order.
enum SectionSlot : int {
  SLOT_EQUATIONS = 1,
  SLOT_VARIANCES,
  SLOT_COVARIANCES,
  SLOT_LABELS,
  SLOT_LMTEST,
  SLOT_WTEST,
  SLOT_CONSTRAINTS,
  SLOT_INEQUALITIES,
  SLOT_SPECIFICATION,
  SLOT_SIMULATION,
  SLOT_DIAGRAM,
  SLOT_DEFINE,
  SLOT_INTERACTION,
  SLOT_RELIABILITY,
  SLOT_MODEL,
  SLOT_THRESHOLDS,
  SLOT_TCONSTRAINTS,
  SLOT_DTEST,
  SLOT_GUTTMAN,
  SLOT_FACTOR,
  SLOT_SAVE,
  SLOT_FUNCTION
};

// Read access to one group's block (`block` points at its word 1) and text.
struct GroupBlockView {
  const std::int32_t* block = nullptr;
  const char* text = nullptr;

  std::int32_t NDIR() const { return block[0]; }
  std::int32_t SECPTR(int slot) const { return block[slot]; }
  bool has(int slot) const { return block[slot] >= 0; }
  // Statement count of the section in `slot`.
  std::int32_t count(int slot) const { return block[kBlockHeaderWords + block[slot] % 1000]; }
  // Length word of statement i (from 1) of the section.
  std::int32_t length(int slot, int i) const { return block[kBlockHeaderWords + block[slot] % 1000 + i]; }
  // First character of the section's first statement.
  const char* section_text(int slot) const { return text + block[slot] / 1000; }
};

}  // namespace zav
