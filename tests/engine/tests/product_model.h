// The group of the latent interaction tests: V999 and two factors F1, F3
// as the first independent variables, then `ne` E's and `nd` D's (the
// first D the product disturbance), after `ndv` V's and `ndf` F's among
// the dependent ones.
#pragma once

#include "common/run.h"

namespace zav {

inline void product_group(BWVarsRecord& b, int ndv, int ndf, int ne, int nd) {
  b.NDV = ndv;
  b.NDF = ndf;
  b.M = ndv + ndf;
  b.NIV = 1;
  b.IVLIST[0] = 999;
  b.NIF = 2;
  b.NE = ne;
  b.ND = nd;
  b.N = 3 + ne + nd;
  b.N2 = b.N * (b.N + 1) / 2;
}

}  // namespace zav
