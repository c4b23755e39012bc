// The derivatives of a latent interaction model's moments with respect to
// its free Phi parameters: of a normal moment with respect to one
// covariance (DSIG246, with the position pairs of PRTITN), of the
// covariances of the independent vector (INTDPH2) and of its third central
// moments (INTDPH3); the chain rule of the product (co)variances on the
// derivative matrix (INTDRV1) and the columns of the tied pairs (INTDRV2,
// INTDRV3), and the driver that adds the third-order rows (INTDRV).
//
// A zero-mean normal moment of order 2k is the sum over the pairings of its
// entries of the products of their covariances (Isserlis 1918). A pair of
// positions lies in the pairings of the remaining entries, so the
// derivative with respect to the covariance of the pair (j, i) is the sum,
// over the position pairs holding j and i, of the moment of the other
// entries. The central moments subtract the mean terms, whose derivatives
// are DMU: d Cov(a, b) = d E(ab) - dmu_a mu_b - dmu_b mu_a, and
// d PHI3(a, b, c) = d E(abc) - dmu_a E(bc) - mu_a d Cov(b, c) - (the same
// for b and c), with E(xy) = Cov(x, y) + mu_x mu_y.
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "tests/interactions.h"

namespace zav {

namespace {

constexpr double kSmall = 1.0E-6;

// The Phi code at the packed position of (i, j).
std::int32_t phi_code(const std::int32_t* isp, int i, int j) {
  const long long hi = std::max(i, j), lo = std::min(i, j);
  return isp[hi * (hi - 1) / 2 + lo - 1];
}

// The base entries of the independent variables `vars` (an ordinary one
// itself, a product its two factors, V999 none), sorted ascending.
int base_entries(const std::int32_t* pairs, std::initializer_list<int> vars, int* list) {
  int f = 0;
  for (int v : vars)
    for (int w = 0; w < 2; ++w)
      if (pairs[2 * (v - 1) + w] != 0) list[f++] = pairs[2 * (v - 1) + w];
  std::sort(list, list + f);
  return f;
}

}  // namespace

bool PRTITN(int order, const int* list, int j, int i, int* rest, int& state) {
  // state = the 1-based place of the last position pair returned, in the
  // lexicographic order (1,2), (1,3), ..., (order-1, order).
  int place = 0;
  for (int p = 1; p < order; ++p)
    for (int q = p + 1; q <= order; ++q) {
      if (++place <= state) continue;
      if (list[p - 1] != j || list[q - 1] != i) continue;
      int r = 0;
      for (int t = 1; t <= order; ++t)
        if (t != p && t != q) rest[r++] = list[t - 1];
      state = place;
      return true;
    }
  state = 0;
  return false;
}

double DSIG246(Run& run, int order, const int* list, int j, int i, const std::int32_t* isp,
               const double* phir, const double* phir1) {
  if (order == 2) return list[0] == j && list[1] == i ? 1.0 : 0.0;
  if (order != 4 && order != 6) return 0.0;
  double sum = 0.0;
  int rest[4];
  for (int state = 0; PRTITN(order, list, j, i, rest, state);)
    sum += order == 4 ? VLP(run, rest[0], rest[1], isp, phir, phir1) : SIG246(run, 4, rest, isp, phir, phir1);
  return sum;
}

void INTDPH2(Run& run, const std::int32_t* records, int nfint, const std::int32_t* pairs,
             const InteractionCodes& codes, const double* ximean, const double* dmu, int nphi, double* dphi) {
  const std::int32_t *isp = codes.isp, *isg = codes.isg;
  const double *phir = codes.phir, *phir1 = codes.phir1;
  const BWVarsRecord& b = run.BWVARS;
  const long long n = b.N;
  std::fill(dphi, dphi + n * n * nphi, 0.0);
  auto mu_d = [&](int a, int g) { return dmu[(a - 1) + n * (g - 1)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::int32_t g = phi_code(isp, i, j);
      if (g <= 0 || g > nphi) continue;
      for (int a = 1; a <= n; ++a)
        for (int c = 1; c <= n; ++c) {
          int list[4];
          const int f = base_entries(pairs, {a, c}, list);
          const double value = DSIG246(run, f, list, j, i, isp, phir, phir1) - mu_d(a, g) * ximean[c - 1] -
                               mu_d(c, g) * ximean[a - 1];
          if (std::fabs(value) > kSmall) dphi[(a - 1) + n * ((c - 1) + n * (g - 1))] = value;
        }
    }
  disturbance_covariances(run, records, nfint, isg, isp, [&](int, int, int e, int h, int m) {
    if (m > nphi) return;
    dphi[(e - 1) + n * ((h - 1) + n * (m - 1))] = 1.0;
    dphi[(h - 1) + n * ((e - 1) + n * (m - 1))] = 1.0;
  });
}

void INTDPH3(Run& run, const std::int32_t* records, int nfint, const std::int32_t* pairs,
             const InteractionCodes& codes, const double* ximean, const double* dmu, const double* dphi,
             int nphi, double* dphi3) {
  const std::int32_t *isp = codes.isp, *isg = codes.isg;
  const double *phir = codes.phir, *phir1 = codes.phir1;
  const BWVarsRecord& b = run.BWVARS;
  const long long n = b.N;
  std::fill(dphi3, dphi3 + n * n * n * nphi, 0.0);
  auto mu_d = [&](int a, int g) { return dmu[(a - 1) + n * (g - 1)]; };
  auto cov_d = [&](int a, int c, int g) { return dphi[(a - 1) + n * ((c - 1) + n * (g - 1))]; };
  auto raw = [&](int a, int c) { return VLP(run, a, c, isp, phir, phir1) + ximean[a - 1] * ximean[c - 1]; };
  auto at = [&](int a, int c, int e, int g) -> double& {
    return dphi3[(a - 1) + n * ((c - 1) + n * ((e - 1) + n * (g - 1)))];
  };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::int32_t g = phi_code(isp, i, j);
      if (g <= 0 || g > nphi) continue;
      for (int a = 1; a <= n; ++a)
        for (int c = 1; c <= n; ++c)
          for (int e = 1; e <= n; ++e) {
            int list[6];
            const int f = base_entries(pairs, {a, c, e}, list);
            const double value = DSIG246(run, f, list, j, i, isp, phir, phir1) - mu_d(a, g) * raw(c, e) -
                                 ximean[a - 1] * cov_d(c, e, g) - mu_d(c, g) * raw(a, e) -
                                 ximean[c - 1] * cov_d(a, e, g) - mu_d(e, g) * raw(a, c) -
                                 ximean[e - 1] * cov_d(a, c, g);
            if (std::fabs(value) > kSmall) at(a, c, e, g) = value;
          }
    }
  disturbance_covariances(run, records, nfint, isg, isp, [&](int a, int c, int, int h, int m) {
    if (m > nphi) return;
    at(h, a, c, m) = at(h, c, a, m) = at(a, h, c, m) = at(a, c, h, m) = at(c, h, a, m) = at(c, a, h, m) = 1.0;
  });
}

void INTDRV1(Run& run, const std::int32_t* pairs, const std::int32_t* isp, const double* dphi, int nphi,
             double* delta, int rows, int ld) {
  const long long n = run.BWVARS.N;
  auto column = [&](int g) { return delta + static_cast<long long>(ld) * (g - 1); };
  for (int i = 1; i <= n; ++i) {
    if (pairs[2 * (i - 1) + 1] == 0) continue;
    for (int j = 1; j <= i; ++j) {
      if (pairs[2 * (j - 1) + 1] == 0) continue;
      const std::int32_t c = phi_code(isp, i, j);
      if (c <= 0 || c > nphi) continue;
      double* moved = column(c);
      for (int r = 0; r < rows; ++r) {
        const double v = moved[r];
        if (v == 0.0) continue;
        for (int g = 1; g <= nphi; ++g)
          if (g != c) column(g)[r] += v * dphi[(i - 1) + n * ((j - 1) + n * (g - 1))];
        moved[r] = 0.0;
      }
    }
  }
}

namespace {

// The tied pairs of the current group as its own column numbers: those of
// earlier groups (a number not positive) are passed over, and the walk
// ends at the first pair beyond the group.
void tied_columns(const std::int32_t* tied, int npairs, int earlier, int nfree,
                  const std::function<void(int first, int second)>& visit) {
  for (int k = 0; k < npairs; ++k) {
    const int first = tied[2 * k] - earlier, second = tied[2 * k + 1] - earlier;
    if (first > nfree) return;
    if (first <= 0 || second <= 0) continue;
    visit(first, second);
  }
}

}  // namespace

void INTDRV2(const std::int32_t* tied, int npairs, int earlier, int nfree, double* delta, int rows, int ld) {
  tied_columns(tied, npairs, earlier, nfree, [&](int first, int second) {
    double* a = delta + static_cast<long long>(ld) * (first - 1);
    double* b = delta + static_cast<long long>(ld) * (second - 1);
    for (int r = 0; r < rows; ++r) a[r] = b[r] = (a[r] + b[r]) / 2.0;
  });
}

void INTDRV3(const std::int32_t* tied, int npairs, int earlier, int nfree, double* delta, int rows, int ld) {
  tied_columns(tied, npairs, earlier, nfree, [&](int first, int second) {
    double* a = delta + static_cast<long long>(ld) * (first - 1);
    double* b = delta + static_cast<long long>(ld) * (second - 1);
    for (int r = 0; r < rows; ++r) {
      a[r] += b[r];
      b[r] = 0.0;
    }
  });
}

void INTDRV(Run& run, const InteractionDerivativeInputs& in, double* delta, int ld, int mode) {
  const BWVarsRecord& b = run.BWVARS;
  const int n = b.N, m = b.M, nphi = b.NFPHI, ngam = b.NFGAM, nfree = b.NFREE;
  const long long nn = n;
  std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(n));
  std::vector<double> mu(n), phi3(static_cast<std::size_t>(nn * nn * nn)), dmu(nn * std::max(nphi, 1)),
      dphi(nn * nn * std::max(nphi, 1));
  INTPAT(run, in.records, in.count, in.isg, pairs.data());
  INTPH2(run, pairs.data(), in.isp, in.phir, in.phir1, mu.data());
  INTPH3(run, pairs.data(), in.isp, in.phir, in.phir1, mu.data(), phi3.data());
  INTPH3C(run, in.records, run.INTCOM.FProductCount, in.isg, in.isp, in.phir, phi3.data());
  INTDMU(run, pairs.data(), in.isp, nphi, dmu.data());
  INTDPH2(run, in.records, run.INTCOM.FProductCount, pairs.data(), {in.isp, in.isg, in.phir, in.phir1},
          mu.data(), dmu.data(), nphi, dphi.data());
  const int nthird = run.INTCOM.ThirdOrderCount;
  const int rows = in.second_order_rows + nthird;
  if (nthird > 0) {
    std::vector<double> dphi3(static_cast<std::size_t>(nn * nn * nn * std::max(nphi, 1)));
    INTDPH3(run, in.records, run.INTCOM.FProductCount, pairs.data(), {in.isp, in.isg, in.phir, in.phir1},
            mu.data(), dmu.data(), dphi.data(), nphi, dphi3.data());
    auto t = [&](int dep, int ind) { return in.total[static_cast<long long>(ind - 1) * m + (dep - 1)]; };
    auto p3 = [&](int a, int c, int e) { return phi3[(a - 1) + nn * ((c - 1) + nn * (e - 1))]; };
    // sum_b sum_c PHI3(a, b, c) t_y,b t_z,c for every a.
    std::vector<double> folded(n);
    auto fold = [&](int y, int z) {
      for (int a = 1; a <= n; ++a) {
        double s = 0.0;
        for (int c = 1; c <= n; ++c) {
          const double tc = t(y, c);
          if (tc == 0.0) continue;
          for (int e = 1; e <= n; ++e) s += p3(a, c, e) * tc * t(z, e);
        }
        folded[a - 1] = s;
      }
    };
    const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
    for (int k = 0; k < nthird; ++k) {
      const std::int32_t* rec = in.records + 4 * (first + k);
      const int r = in.second_order_rows + k;
      auto cell = [&](int column) -> double& { return delta[r + static_cast<long long>(ld) * (column - 1)]; };
      for (int c = 1; c <= nfree; ++c) cell(c) = 0.0;
      for (int g = 1; g <= nphi; ++g)
        cell(g) = contract3(in.total, m, n, rec[0], rec[1], rec[2], dphi3.data() + nn * nn * nn * (g - 1));
      // The three rotations (x, y, z): x takes j, l and i in turn.
      const int rotations[3][3] = {
          {rec[1], rec[2], rec[0]}, {rec[2], rec[0], rec[1]}, {rec[0], rec[1], rec[2]}};
      for (const auto& rot : rotations) {
        const int x = rot[0];
        fold(rot[1], rot[2]);
        for (int a = 1; a <= n; ++a)
          for (int w = 1; w <= m; ++w) {
            const std::int32_t code = in.isg[static_cast<long long>(a - 1) * m + (w - 1)];
            if (code <= 0 || code > ngam) continue;
            const double factor = in.inverse != nullptr
                                      ? in.inverse[static_cast<long long>(w - 1) * m + (x - 1)]
                                      : (x == w ? 1.0 : 0.0);
            if (factor == 0.0) continue;
            cell(nphi + code) += factor * folded[a - 1];
          }
        if (in.inverse == nullptr) continue;
        for (int v = 1; v <= m; ++v)
          for (int w = 1; w <= m; ++w) {
            const std::int32_t code = in.isb[static_cast<long long>(v - 1) * m + (w - 1)];
            if (code <= 0 || w == v) continue;
            const double factor = in.inverse[static_cast<long long>(w - 1) * m + (x - 1)];
            if (factor == 0.0) continue;
            double s = 0.0;
            for (int a = 1; a <= n; ++a) s += folded[a - 1] * t(v, a);
            cell(nphi + ngam + code) -= factor * s;
          }
      }
    }
  }
  INTDRV1(run, pairs.data(), in.isp, dphi.data(), nphi, delta, rows, ld);
  if (mode == 0)
    INTDRV2(in.tied, in.npairs, in.earlier, nfree, delta, rows, ld);
  else
    INTDRV3(in.tied, in.npairs, in.earlier, nfree, delta, rows, ld);
}

}  // namespace zav
