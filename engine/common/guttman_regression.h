// GUTOPT, the Guttman scaling settings of /GUTTMAN, and REGMOD, the switch
// of /REGRESSION.
#pragma once

#include <array>
#include <cstdint>

namespace zav {

inline constexpr int kMaxGuttmanVariables = 200;

struct GuttmanSettings {
  // RANGE: (-3, 3) for an odd GUSCAL, (0.05, 0.95) for an even one when no
  // number is given (settled at the end of the parse).
  std::array<double, 2> GURANG{-3.0, 3.0};
  // VAR: positions in the model's list of measured variables, ascending.
  std::array<std::int32_t, kMaxGuttmanVariables> GUVARS{};
  std::int32_t GUNVAR = 0;  // entries of GUVARS
  std::int32_t GUITEM = 0;  // ITEMS: number of items
  std::int32_t GUSCAL = 1;  // score scale: 1 EZ, 2 EC, 3 NO, 4 CD, 5 ZS (odd: z-scores)
};

struct GuttmanRegressionRecords {
  GuttmanSettings GUTOPT;
  // -1 the regression model is chosen (MO=YES), 0 not; 0 when group 1's
  // /REGRESSION section is parsed.
  std::int32_t REGMOD = 0;
};

}  // namespace zav
