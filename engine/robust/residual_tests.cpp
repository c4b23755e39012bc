// Residual-based test statistics (NEVITT). See residual_tests.h.
#include "robust/residual_tests.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/numerics.h"

namespace zav {

void NEVITT(Run& run, const double* Delta, int ld, int m, int q, const double* e, const double* Gamma,
            double& statistic) {
  const int d = m - q;
  if (q < 1 || d < 1) return;
  if (run.IGROUP >= 2 && statistic < 0.0) return;
  if (run.IGROUP <= 1) statistic = 0.0;
  // The left singular vectors of Delta; the last d span its complement.
  std::vector<double> X(static_cast<std::size_t>(m) * q);
  for (int j = 0; j < q; ++j)
    std::copy(Delta + static_cast<long>(j) * ld, Delta + static_cast<long>(j) * ld + m,
              X.begin() + static_cast<long>(j) * m);
  std::vector<double> sv(static_cast<std::size_t>(std::min(m + 1, q))), ev(static_cast<std::size_t>(q)),
      U(static_cast<std::size_t>(m) * m), work(static_cast<std::size_t>(m));
  int info = 0;
  DSVDC(X.data(), m, m, q, sv.data(), ev.data(), U.data(), m, nullptr, 1, work.data(), 10, info);
  if (info > q) {
    statistic = -9.0;
    return;
  }
  const double* Qc = U.data() + static_cast<long>(q) * m;
  std::vector<double> P(static_cast<std::size_t>(d) * (d + 1) / 2);
  ATBA(Qc, Gamma, P.data(), d, m, 0, 0);
  std::vector<int> ipv(static_cast<std::size_t>(d));
  std::vector<double> w1(static_cast<std::size_t>(d)), w2(static_cast<std::size_t>(d));
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, d, P.data(), ipv.data(), w1.data(), w2.data(), 1.0e-6f, -1, "RES_TEST", logdet, det, code);
  if (code == 1) {
    statistic = -9.0;
    return;
  }
  std::vector<double> f(static_cast<std::size_t>(d), 0.0);
  for (int j = 0; j < d; ++j)
    for (int i = 0; i < m; ++i) f[j] += e[i] * Qc[static_cast<long>(j) * m + i];
  const double t = (run.BWVARS.NCASES - 1.0) * QFORM(f.data(), P.data(), d);
  statistic = std::isfinite(t) ? statistic + t : -9.0;
}

}  // namespace zav
