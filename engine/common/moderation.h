// The records of a moderation analysis: the moderator pairs that the
// equation reader finds, and the counts that the set-up derives from them
// for the moderated regression.
#pragma once

#include <cstdint>
#include <vector>

namespace zav {

inline constexpr int kMaxModerationList = 200;

// MODCNT: the moderation counts of the current model.
struct ModerationCounts {
  std::int32_t NMODX = 0;    // moderated predictors (V999 left out)
  std::int32_t NMODZ = 0;    // moderator V's (V999 left out)
  std::int32_t NDEPV = 0;    // dependent V's
  std::int32_t NMODX1 = 0;   // NMODX + 1
  std::int32_t NMODZ1 = 0;   // NMODZ + 1
  std::int32_t NHCOL = 0;    // columns of the variance design, (NMODX+1)(NMODX+2)/2
  std::int32_t NCTERM = 0;   // free coefficients of independent V's in the moderator equations
  std::int32_t NMPAR = 0;    // NHCOL + NCTERM
  std::int32_t ISELHC = -1;  // robust variant of the sandwich errors, -1 none
  // The V numbers of the moderated predictors and of the moderators,
  // ascending, without duplicates.
  std::vector<std::int32_t> Predictors, Moderators;
};

struct ModerationWords {
  // Per group, (Vd, Vi) for each dependent F, at the place of the
  // equation's disturbance among the independent D's; 0 where no
  // moderator equation ends in that D.
  std::vector<std::vector<std::int32_t>> ModerationPairs;
  ModerationCounts MODCNT;
};

}  // namespace zav
