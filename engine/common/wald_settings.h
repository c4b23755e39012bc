// WLDINF, the Wald test settings of /WTEST, set at the start of every parse.
// The parameter list itself (NOFIX numbers, then a-priori numbers, then the
// NWCON constants) is kept in the work array.
#pragma once

#include <cstdint>

namespace zav {

struct WaldTestSettings {
  float WPVAL = 0.05f;      // probability level (PVAL)
  std::int32_t JWAPR = 0;   // 0 no a-priori list, 1 APRIORI, 2 HAPRIORI
  std::int32_t NWAPR = 0;   // number of a-priori parameters
  std::int32_t JWFIX = 0;   // 1 when NOFIX was given
  std::int32_t NWFIX = 0;   // number of NOFIX parameters
  std::int32_t NWCON = 0;   // constants attached to the a-priori parameters
  std::int32_t JWPRI = 0;   // PRIORITY: 1 ZERO, 2 NONZERO
  std::int32_t WCOMPR = 0;  // 1 COMPARE=YES
};

}  // namespace zav
