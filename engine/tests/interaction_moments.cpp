// The model moments of a latent interaction model, the factors taken as
// zero-mean multivariate normal: the means of the independent variables,
// the (co)variances of the product disturbances, the third central moments
// of the independent vector and the model third moments of the chosen
// triples of measured variables. Routines: VLP, SIG246, INTPH2, INTPH3,
// INTPH3C, INTSIG3, INTSIGX, INTDMU.
//
// For a product disturbance D_ab = F_a F_b - phi_ab the normal moments
// follow from Isserlis' theorem (Isserlis 1918): E(x1 x2 x3 x4) = phi12
// phi34 + phi13 phi24 + phi14 phi23, and the sum over the 15 pairings of
// six variables. So Var(D_ab) = phi_aa phi_bb + phi_ab^2, Cov(D_ab, D_cd)
// = phi_ac phi_bd + phi_ad phi_bc, and a third central moment is the raw
// moment of the factors behind the three variables minus the mean terms:
// E(xyz) - mu_x phi_yz - mu_y phi_xz - mu_z phi_xy - mu_x mu_y mu_z.
// Entries of PHI3 at or below 1.0E-6 in magnitude are held as 0.
#include <algorithm>
#include <cmath>
#include <vector>

#include "model/code_matrices.h"
#include "tests/interactions.h"

namespace zav {

namespace {

long long packed(int i, int j) {
  const int hi = std::max(i, j), lo = std::min(i, j);
  return static_cast<long long>(hi) * (hi - 1) / 2 + lo;
}

constexpr double kSmall = 1.0E-6;

}  // namespace

double VLP(Run& run, int i, int j, const std::int32_t* isp, const double* phir, const double* phir1) {
  const BWVarsRecord& b = run.BWVARS;
  if (i == j && i == b.NIV && b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999) return 0.0;
  return VALP(i, j, isp, phir, b.N2, phir1);
}

double SIG246(Run& run, int order, const int* x, const std::int32_t* isp, const double* phir,
              const double* phir1) {
  auto p = [&](int a, int c) { return VLP(run, x[a - 1], x[c - 1], isp, phir, phir1); };
  switch (order) {
    case 0:
      return 1.0;
    case 2:
      return p(1, 2);
    case 4:
      return p(1, 2) * p(3, 4) + p(1, 3) * p(2, 4) + p(1, 4) * p(2, 3);
    case 6:
      return p(1, 2) * (p(3, 4) * p(5, 6) + p(3, 5) * p(4, 6) + p(3, 6) * p(4, 5)) +
             p(1, 3) * (p(2, 4) * p(5, 6) + p(2, 5) * p(4, 6) + p(2, 6) * p(4, 5)) +
             p(1, 4) * (p(2, 3) * p(5, 6) + p(3, 5) * p(2, 6) + p(3, 6) * p(2, 5)) +
             p(1, 5) * (p(3, 4) * p(2, 6) + p(2, 3) * p(4, 6) + p(3, 6) * p(2, 4)) +
             p(1, 6) * (p(3, 4) * p(2, 5) + p(3, 5) * p(2, 4) + p(2, 3) * p(4, 5));
    default:
      return 0.0;
  }
}

void INTPH2(Run& run, const std::int32_t* pairs, const std::int32_t* isp, double* phir, const double* phir1,
            double* ximean) {
  const int n = run.BWVARS.N;
  for (int i = 1; i <= n; ++i) {
    ximean[i - 1] = pairs[2 * (i - 1)] == 0 ? 1.0 : 0.0;
    if (pairs[2 * (i - 1) + 1] == 0) continue;
    const int a = pairs[2 * (i - 1)], b = pairs[2 * (i - 1) + 1];
    ximean[i - 1] = VLP(run, a, b, isp, phir, phir1);
    for (int j = 1; j <= i; ++j) {
      if (pairs[2 * (j - 1) + 1] == 0) continue;
      const std::int32_t k = isp[packed(i, j) - 1];
      if (k <= 0) continue;
      const int x[4] = {a, b, pairs[2 * (j - 1)], pairs[2 * (j - 1) + 1]};
      phir[k - 1] = SIG246(run, 4, x, isp, phir, phir1) - ximean[i - 1] * ximean[j - 1];
    }
  }
}

void INTPH3(Run& run, const std::int32_t* pairs, const std::int32_t* isp, const double* phir,
            const double* phir1, const double* ximean, double* phi3) {
  const int n = run.BWVARS.N;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      for (int k = 1; k <= n; ++k) {
        double& out =
            phi3[(i - 1) + static_cast<long long>(n) * ((j - 1) + static_cast<long long>(n) * (k - 1))];
        out = 0.0;
        int list[6];
        int f = 0;
        for (int v : {i, j, k})
          for (int w = 0; w < 2; ++w)
            if (pairs[2 * (v - 1) + w] != 0) list[f++] = pairs[2 * (v - 1) + w];
        if (f != 4 && f != 6) continue;
        const double g = SIG246(run, f, list, isp, phir, phir1);
        const double mi = ximean[i - 1], mj = ximean[j - 1], mk = ximean[k - 1];
        const double value = g - mi * VLP(run, j, k, isp, phir, phir1) -
                             mj * VLP(run, i, k, isp, phir, phir1) - mk * VLP(run, i, j, isp, phir, phir1) -
                             mi * mj * mk;
        if (std::fabs(value) > kSmall) out = value;
      }
}

void disturbance_covariances(Run& run, const std::int32_t* records, int nfint, const std::int32_t* isg,
                             const std::int32_t* isp,
                             const std::function<void(int a, int c, int d, int h, int code)>& visit) {
  const BWVarsRecord& b = run.BWVARS;
  for (int r = 0; r < nfint; ++r) {
    const std::int32_t* rec = records + 4 * r;
    const int d = GETED(run, rec[0], isg, b.M, b.N);
    if (d < 1) continue;
    for (int h = b.NIV + 1; h <= b.NIV + b.NIF; ++h) {
      const std::int32_t k = isp[packed(d, h) - 1];
      if (k > 0) visit(rec[1], rec[2], d, h, k);
    }
  }
}

void INTPH3C(Run& run, const std::int32_t* records, int nfint, const std::int32_t* isg,
             const std::int32_t* isp, const double* phir, double* phi3) {
  const long long n = run.BWVARS.N;
  auto at = [&](int x, int y, int z) -> double& { return phi3[(x - 1) + n * ((y - 1) + n * (z - 1))]; };
  disturbance_covariances(run, records, nfint, isg, isp, [&](int a, int c, int, int h, int k) {
    const double v = phir[k - 1];
    at(h, a, c) = at(h, c, a) = at(a, h, c) = at(a, c, h) = at(c, h, a) = at(c, a, h) = v;
  });
}

double contract3(const double* total, int m, int n, int i, int j, int l, const double* x) {
  const long long nn = n;
  auto t = [&](int dep, int ind) { return total[static_cast<long long>(ind - 1) * m + (dep - 1)]; };
  double sum = 0.0;
  for (int a = 1; a <= n; ++a) {
    const double ta = t(i, a);
    if (ta == 0.0) continue;
    for (int c = 1; c <= n; ++c) {
      const double tc = t(j, c);
      if (tc == 0.0) continue;
      for (int e = 1; e <= n; ++e) sum += ta * tc * t(l, e) * x[(a - 1) + nn * ((c - 1) + nn * (e - 1))];
    }
  }
  return sum;
}

void INTSIG3(Run& run, const std::int32_t* records, int count, double* values, const InteractionCodes& codes,
             const double* total, double* residuals, std::int32_t* pairs, double* ximean, double* phi3) {
  const std::int32_t *isp = codes.isp, *isg = codes.isg;
  double* phir = codes.phir;
  const double* phir1 = codes.phir1;
  const BWVarsRecord& b = run.BWVARS;
  INTPAT(run, records, count, isg, pairs);
  INTPH2(run, pairs, isp, phir, phir1, ximean);
  const int nthird = run.INTCOM.ThirdOrderCount;
  if (nthird == 0) return;
  INTPH3(run, pairs, isp, phir, phir1, ximean, phi3);
  INTPH3C(run, records, run.INTCOM.FProductCount, isg, isp, phir, phi3);
  const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
  for (int r = 0; r < nthird; ++r) {
    const std::int32_t* rec = records + 4 * (first + r);
    const double moment = contract3(total, b.M, b.N, rec[0], rec[1], rec[2], phi3);
    values[2 * (first + r) + 1] = moment;
    if (residuals != nullptr) residuals[r] = moment - values[2 * (first + r)];
  }
}

void INTSIGX(Run& run, const double* values, double* out, int kind) {
  const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
  for (int r = 0; r < run.INTCOM.ThirdOrderCount; ++r) {
    const double sample = values[2 * (first + r)], model = values[2 * (first + r) + 1];
    out[r] = kind == 1 ? sample : (kind == 2 ? model : model - sample);
  }
}

void INTDMU(Run& run, const std::int32_t* pairs, const std::int32_t* isp, int nphi, double* dmu) {
  const int n = run.BWVARS.N;
  std::fill(dmu, dmu + static_cast<long long>(n) * nphi, 0.0);
  for (int i = 1; i <= n; ++i) {
    if (pairs[2 * (i - 1) + 1] == 0) continue;
    const std::int32_t k = isp[packed(pairs[2 * (i - 1)], pairs[2 * (i - 1) + 1]) - 1];
    if (k > 0 && k <= nphi) dmu[(i - 1) + static_cast<long long>(n) * (k - 1)] = 1.0;
  }
}

void INTSIGM(Run& run, const double* total, double* sigma, int p) {
  const BWVarsRecord& b = run.BWVARS;
  // V999 is independent variable 1 of an F interaction model, so its
  // total effects are the first column of the M x N matrix.
  const long long row = static_cast<long long>(p) * (p - 1) / 2;
  for (int e = 1; e <= b.NDV && e < p; ++e) sigma[row + e - 1] = total[e - 1];
}

}  // namespace zav
