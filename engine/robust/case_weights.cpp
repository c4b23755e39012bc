// Case-robust weight functions (HUBRKAP, HUBRWT, CMBLWT). See
// case_weights.h.
#include "robust/case_weights.h"

#include <cmath>

#include "numerics/distributions.h"

namespace zav {

// Turns a case's distance into a weight that is 1 up to a bound and shrinks beyond it, and
// supplies the bound and consistency factor of the Huber form.
double HUBRKAP(int k, double phi, double* r) {
  if (r) *r = 0.0;
  if (k <= 0) return 1.0;
  double r2 = 0.0, upper = 0.0;
  CHIINV(k, phi, r2);
  SA01AD(r2, k + 2, upper);
  if (r) *r = std::sqrt(r2);
  return 1.0 - upper + r2 * phi / k;
}

double HUBRWT(double d, double r) { return d > r ? r / d : 1.0; }

void CMBLWT(double b2, double d0, double d, double& w, double& wp, int mode) {
  if (d <= d0) {
    w = 1.0;
    if (mode == 1) wp = 0.0;
    return;
  }
  const double c = (d - d0) / b2;
  if (c > 6.0) {
    w = 0.0;
    if (mode == 1) wp = 0.0;
    return;
  }
  // Starts from 1 at d0, so the weight has no jump there; at c = 6 the exponential is already
  // about 1.5e-8.
  w = (d0 / d) * std::exp(-c * c / 2.0);
  if (mode == 1) wp = -w * (1.0 / d + c / b2);
}

}  // namespace zav
