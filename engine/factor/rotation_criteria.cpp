// The criteria that the gradient projection rotations minimise, each with
// its exact gradient Gq = df/dL: bconcave (a concave loss of the absolute
// loadings), geomin (Yates 1987, epsilon 0.01, Browne 2001), bi-quartimin
// of the group factors (Jennrich and Bentler 2011, 2012) in its oblique and
// orthogonal scaling, and the partially specified target (Browne 1972).
// L, Gq: NV x NF by columns.
#include <cmath>
#include <cstddef>

#include "factor/exploratory.h"

namespace zav {

void BCONCAV(int nv, int nf, const double* L, double& f, double* Gq) {
  f = 0.0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nv) * nf; ++k) {
    const double r = std::sqrt(L[k] * L[k] + 0.01), e = std::exp(-r);
    f += 1.0 - e;
    Gq[k] = L[k] * e / r;
  }
}

void GEOMIN(int nv, int nf, const double* L, double& f, double* Gq) {
  f = 0.0;
  for (int i = 0; i < nv; ++i) {
    double s = 0.0;
    for (int j = 0; j < nf; ++j)
      s += std::log(L[static_cast<std::size_t>(j) * nv + i] * L[static_cast<std::size_t>(j) * nv + i] + 0.01);
    const double p = std::exp(s / nf);
    f += p;
    for (int j = 0; j < nf; ++j) {
      const double l = L[static_cast<std::size_t>(j) * nv + i];
      Gq[static_cast<std::size_t>(j) * nv + i] = 2.0 / nf * l * p / (l * l + 0.01);
    }
  }
}

namespace {

// Sum over ordered pairs of different group factors (2..NF) of the products
// of squared loadings; Gq = `scale` lambda_ij S(i, j), S the sum of the
// squares of variable i on the other group factors.
void bi_quartimin(int nv, int nf, const double* L, double& f, double* Gq, double value_scale,
                  double gradient_scale) {
  f = 0.0;
  for (int i = 0; i < nv; ++i) {
    double total = 0.0;
    for (int j = 1; j < nf; ++j)
      total += L[static_cast<std::size_t>(j) * nv + i] * L[static_cast<std::size_t>(j) * nv + i];
    Gq[i] = 0.0;
    for (int j = 1; j < nf; ++j) {
      const double l = L[static_cast<std::size_t>(j) * nv + i], r = l * l, s = total - r;
      f += r * s;
      Gq[static_cast<std::size_t>(j) * nv + i] = gradient_scale * l * s;
    }
  }
  f *= value_scale;
}

}  // namespace

void BIQRTMO(int nv, int nf, const double* L, double& f, double* Gq) {
  bi_quartimin(nv, nf, L, f, Gq, 1.0, 4.0);
}

void BIQRTMN(int nv, int nf, const double* L, double& f, double* Gq) {
  bi_quartimin(nv, nf, L, f, Gq, 0.25, 1.0);
}

void TARGET(int nv, int nf, const double* L, const double* B, const double* W, double& f, double* Gq) {
  double s = 0.0;
  for (std::size_t k = 0; k < static_cast<std::size_t>(nv) * nf; ++k) {
    Gq[k] = 2.0 * (L[k] - B[k]) * W[k];
    s += Gq[k] * Gq[k];
  }
  const double half = 0.5 * std::sqrt(s);
  f = half * half;
}

}  // namespace zav
