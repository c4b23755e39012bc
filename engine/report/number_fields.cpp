// FMTPGB and CONV.
#include "report/number_fields.h"

#include <cmath>

#include "platform/edits.h"

namespace zav {

// A negative value needs one more position, for its sign. With d = 3 and the values 12.3456 and
// -1.5, k = 1 fails as 10 < 12.3461 and k = 2 passes.
int FMTPGB(const double* values, int n, int d) {
  double P = 0.0, Q = 0.0;
  for (int k = 0; k < n; ++k) {
    const double x = values[k];
    if (!std::isfinite(x)) return 8;
    if (x > 0.0 && x > P) P = x;
    if (x <= 0.0 && x < Q) Q = x;
  }
  const double r = 0.5 * std::pow(10.0, -d);
  const double Pp = P + r, Np = -Q + r;
  for (int k = 1; k <= 7; ++k)
    if (std::pow(10.0, k) >= Pp && std::pow(10.0, k - 1) >= Np) return k;
  return 8;
}

std::string CONV(Run& run, float x, int w, int d) {
  // JDIGIT is shared with the report printers, so it is borrowed for this one call and put back.
  const int saved = run.PRTINF.JDIGIT;
  run.PRTINF.JDIGIT = d;
  std::string field = DP2CHR(static_cast<double>(x), w, false, true, run.PRTINF.JDIGIT);
  run.PRTINF.JDIGIT = saved;
  return field.substr(0, d <= 0 ? w : w + d + 1);
}

}  // namespace zav
