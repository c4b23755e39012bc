// Which sections a group's command file held, from the section sets
// (CTLNAM.SECSET) the reader records.
#include "base/base.h"

namespace zav {

// GOTSEC: true when section k was read in group g, or, for g below 1, in
// any group 1..NGRDEF. The presence pair is decoded 30 bits a word,
// starting with its second word: sections 1-30 are bits 0-29 of word 2,
// sections 31 and 32 bits 0 and 1 of word 1.
bool GOTSEC(Run& run, int k, int g) {
  if (k < 1 || k > kSectionCount) return false;
  auto test = [&](int group) {
    if (group < 1 || group > kMaxGroups) return false;
    const std::int32_t* pair = run.CTLNAM.SECSET[group - 1];
    if (k <= 30) return ((pair[1] >> (k - 1)) & 1) != 0;
    return ((pair[0] >> (k - 31)) & 1) != 0;
  };
  if (g >= 1) return test(g);
  int last = run.NGRDEF < kMaxGroups ? run.NGRDEF : kMaxGroups;
  for (int group = 1; group <= last; ++group)
    if (test(group)) return true;
  return false;
}

}  // namespace zav
