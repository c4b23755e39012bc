// The moderation model of mod.dat as the set-up leaves it: V1 = *V999 +
// *V2 + E1, the intercept (V1,V999) = *V999 + *V3 + D1 (the dependent F1)
// and the slope (V1,V2) = *V999 + *V3 + D2 (F2). Independent V2, V3, V999,
// E1, D1, D2; free Phi 1-5 (the variances of V2, V3, E1, D1, D2), free
// Gamma 1-6 (V1 on V999 and V2, F1 on V999 and V3, F2 on V999 and V3).
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav::testing {

struct ModModel {
  std::vector<std::int32_t> isp = std::vector<std::int32_t>(21, 0);  // packed Phi
  std::vector<std::int32_t> isg = std::vector<std::int32_t>(18, 0);  // 3 rows (V1, F1, F2) by 6 columns
  std::vector<std::int32_t> pairs = {1, 999, 1, 2};                  // the moderator pairs of D1, D2
};

inline ModModel mod_model(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = 1;
  b.DVLIST[0] = 1;
  b.NDF = 2;
  b.DFLIST[0] = 1;
  b.DFLIST[1] = 2;
  b.NIV = 3;
  b.IVLIST[0] = 2;
  b.IVLIST[1] = 3;
  b.IVLIST[2] = 999;
  b.NIF = 0;
  b.NE = 1;
  b.ELIST[0] = 1;
  b.ND = 2;
  b.DLIST[0] = 1;
  b.DLIST[1] = 2;
  b.M = 3;
  b.N = 6;
  b.N2 = 21;
  b.NFPHI = 5;
  run.TECH.MODERA = -1;
  ModModel m;
  // The packed diagonal places of V2, V3, V999, E1, D1, D2.
  m.isp[0] = 1;
  m.isp[2] = 2;
  m.isp[5] = -1;
  m.isp[9] = 3;
  m.isp[14] = 4;
  m.isp[20] = 5;
  // (row, column, code); columns V2, V3, V999, E1, D1, D2.
  const int codes[][3] = {{1, 3, 1},  {1, 1, 2}, {1, 4, -1}, {2, 3, 3}, {2, 2, 4},
                          {2, 5, -1}, {3, 3, 5}, {3, 2, 6},  {3, 6, -1}};
  for (const auto& c : codes) m.isg[static_cast<std::size_t>(c[1] - 1) * 3 + c[0] - 1] = c[2];
  return m;
}

}  // namespace zav::testing
