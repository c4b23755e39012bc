// DRVGCM: the rows of the pairwise-likelihood thresholds in the derivative
// matrix of the estimation stage. The first group's thresholds are
// statistics of their own; in later groups each threshold tau of an item
// is the model's (tau - lambda kappa)/sqrt(psi + phi lambda^2), through the
// item's one factor path lambda, the factor's intercept kappa and
// disturbance variance phi, and the item's error variance psi;
// model_thresholds gives those values, whose residuals against the group's
// sample thresholds the distribution-free function weighs. GCMCON
// extends the run's equality constraints to the thresholds and equates the
// first one or two thresholds of each item across groups; REFVAR tells a
// reference indicator (its loading fixed).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "model/model.h"
#include "platform/edits.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 1-based, either order
  const int r = i > j ? i : j, s = i > j ? j : i;
  return static_cast<std::size_t>(r) * static_cast<std::size_t>(r - 1) / 2 + static_cast<std::size_t>(s - 1);
}

// The place of V`v` among the dependent V's (1-based), 0 when absent.
int dependent_place(const BWVarsRecord& b, int v) {
  for (int d = 1; d <= b.NDV; ++d)
    if (std::abs(b.DVLIST[d - 1]) == v) return d;
  return 0;
}

// The dependent factors with a path to dependent row d (their dependent
// positions), at most two counted.
int factor_paths(const BWVarsRecord& b, const std::int32_t* ISB, int d, int& factor) {
  int n = 0;
  for (int f = b.NDV + 1; f <= b.M; ++f)
    if (ISB[static_cast<std::size_t>(f - 1) * b.M + (d - 1)] != 0) {
      if (n == 0) factor = f;
      ++n;
    }
  return n;
}

// An item's values in the model of a later group: its error variance psi,
// its one factor path lambda, the factor's intercept kappa (its V999 path)
// and disturbance variance phi, each with its code (0 when absent).
struct ItemPath {
  double psi = 0.0, lambda = 0.0, kappa = 0.0, phi = 0.0;
  int qpsi = 0, qlambda = 0, qkappa = 0, qphi = 0;
};

ItemPath item_path(Run& run, const GcmModel& m, int k) {
  const BWVarsRecord& b = run.BWVARS;
  ItemPath x;
  const int d = dependent_place(b, b.CategoricalList[k - 1]);
  const int e = GETED(run, d, m.ISG, b.M, b.N);
  x.psi = e > 0 ? VALP(e, e, m.ISP, m.PHIR, b.N2, m.PHIR1) : 0.0;
  x.qpsi = e > 0 ? m.ISP[packed(e, e)] : 0;
  int f = 0;
  factor_paths(b, m.ISB, d, f);
  // Beta is held as I - B, so the stored path is minus the loading.
  x.lambda = -VALB(d, f, m.ISB, m.BETR, b.M, m.BETR1);
  x.qlambda = m.ISB[static_cast<std::size_t>(f - 1) * b.M + (d - 1)];
  x.kappa = b.NIV > 0 ? VALG(f, b.NIV, m.ISG, m.GAMR, b.M, m.GAMR1) : 0.0;
  x.qkappa = b.NIV > 0 ? m.ISG[static_cast<std::size_t>(b.NIV - 1) * b.M + (f - 1)] : 0;
  const int dist = GETED(run, f, m.ISG, b.M, b.N);
  x.phi = dist > 0 ? VALP(dist, dist, m.ISP, m.PHIR, b.N2, m.PHIR1) : 0.0;
  x.qphi = dist > 0 ? m.ISP[packed(dist, dist)] : 0;
  return x;
}

// A later group's items need exactly one factor path each, else their
// thresholds and the rows would part company: false, with the error line
// and NERR set, when one has not.
bool later_group_paths(Run& run, const GcmModel& m) {
  const BWVarsRecord& b = run.BWVARS;
  for (int k = 1; k <= b.CategoricalList[kMaxListVariables]; ++k) {
    const int v = b.CategoricalList[k - 1];
    const int d = dependent_place(b, v);
    int f = 0;
    if (d == 0) {
      if (SHOWMSG(run, 1, 1)) {
        report_blank(run);
        report(run, " *** ERROR *** PROGRAMMING ERROR IN SUBROUTINE DRVGCM.");
      }
      run.NERR = 1;
      return false;
    }
    if (factor_paths(b, m.ISB, d, f) != 1) {
      if (SHOWMSG(run, 1, 1)) {
        report_blank(run);
        report(run, " *** ERROR *** THRESHOLDS OF V" + edit_I(v, 3) +
                        " NEED EXACTLY ONE FACTOR PATH IN LATER GROUPS.");
      }
      run.NERR = 1;
      return false;
    }
  }
  return true;
}

}  // namespace

void DRVGCM(Run& run, int NS, const GcmModel& m, const double* thresholds, const std::int32_t* counts,
            double* DELTA) {
  const BWVarsRecord& b = run.BWVARS;
  const int T = run.ThresholdTotal;
  const int PHIR = b.NFPHI, GAMR = b.NFGAM, P = b.NFPHI + b.NFGAM + b.NFBET;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  auto D = [&](int row, int column) -> double& {
    return DELTA[static_cast<std::size_t>(column - 1) * NS + static_cast<std::size_t>(row - 1)];
  };
  if (run.IGROUP > 1 && !later_group_paths(run, m)) return;
  // 1. The threshold rows and columns start at zero.
  for (int c = 1; c <= P + T; ++c)
    for (int r = 1; r <= NS; ++r)
      if (c > P || r > NS - T) D(r, c) = 0.0;
  // 2. The first group: the identity.
  if (run.IGROUP <= 1) {
    for (int l = 1; l <= T; ++l) D(NS - T + l, P + l) = 1.0;
    return;
  }
  // 3. Later groups.
  int l = 0;
  for (int k = 1; k <= NCATV; ++k) {
    const ItemPath x = item_path(run, m, k);
    for (int t = 1; t <= counts[k - 1]; ++t) {
      ++l;
      const double tau = thresholds[l - 1];
      const int r = NS - T + l;
      const double s2 = std::fabs(x.psi + x.phi * x.lambda * x.lambda);
      if (!(s2 > 0.0)) continue;
      const double s = std::sqrt(s2);
      const double ep = -0.5 * (tau - x.lambda * x.kappa) / (s2 * s);
      D(r, P + l) = 1.0 / s;
      if (x.qkappa > 0) D(r, PHIR + x.qkappa) = -x.lambda / s;
      if (x.qpsi > 0) D(r, x.qpsi) = ep;
      if (x.qphi > 0) D(r, x.qphi) = ep * x.lambda * x.lambda;
      // The loading's column is taken of its stored value, minus the
      // loading, as DERIV's Beta columns are.
      if (x.qlambda > 0) D(r, PHIR + GAMR + x.qlambda) = x.kappa / s - 2.0 * x.lambda * x.phi * ep;
    }
  }
}

bool model_thresholds(Run& run, const GcmModel& m, const double* thresholds, const std::int32_t* counts,
                      double* out) {
  const int T = run.ThresholdTotal;
  if (run.IGROUP <= 1) {
    std::copy(thresholds, thresholds + std::max(T, 0), out);
    return true;
  }
  if (!later_group_paths(run, m)) return false;
  int l = 0;
  for (int k = 1; k <= run.BWVARS.CategoricalList[kMaxListVariables]; ++k) {
    const ItemPath x = item_path(run, m, k);
    const double s2 = std::fabs(x.psi + x.phi * x.lambda * x.lambda);
    for (int t = 1; t <= counts[k - 1]; ++t, ++l)
      out[l] = s2 > 0.0 ? (thresholds[l] - x.lambda * x.kappa) / std::sqrt(s2) : 0.0;
  }
  return true;
}

}  // namespace zav

namespace zav {

bool REFVAR(Run& run, int v, const std::int32_t* ISG, const std::int32_t* ISB) {
  const BWVarsRecord& b = run.BWVARS;
  const int d = dependent_place(b, v);
  if (d == 0) return false;
  for (int j = b.NIV + 1; j <= b.NIV + b.NIF; ++j) {
    const std::int32_t code = ISG[static_cast<std::size_t>(j - 1) * b.M + (d - 1)];
    if (code != 0) return code < 0;
  }
  for (int f = b.NDV + 1; f <= b.M; ++f) {
    const std::int32_t code = ISB[static_cast<std::size_t>(f - 1) * b.M + (d - 1)];
    if (code != 0) return code < 0;
  }
  return false;
}

void GCMCON(Run& run, int rows, int& constraints, int groups, const ThresholdConstraintMatrices& matrices,
            bool one_for_others, const std::int32_t* NCAT, const std::int32_t* ISG, const std::int32_t* ISB) {
  const float *user = matrices.user, *user_rhs = matrices.user_rhs;
  float *combined = matrices.combined, *combined_rhs = matrices.combined_rhs;
  const BWVarsRecord& b = run.BWVARS;
  const int T = run.ThresholdTotal, NCATV = b.CategoricalList[kMaxListVariables];
  std::vector<int> D(static_cast<std::size_t>(groups) + 1, 0), P(static_cast<std::size_t>(groups) + 1, 0);
  int user_rows = 0;
  for (int g = 1; g <= groups; ++g) {
    P[static_cast<std::size_t>(g)] = run.GroupCounts[g - 1][GC_NFREE - 1];
    if (g < groups)
      D[static_cast<std::size_t>(g) + 1] =
          D[static_cast<std::size_t>(g)] + P[static_cast<std::size_t>(g)] + T;
    user_rows += P[static_cast<std::size_t>(g)];
  }
  auto C = [&](int row, int column) -> float& {
    return combined[static_cast<std::size_t>(column - 1) * rows + static_cast<std::size_t>(row - 1)];
  };
  // 1, 2. The user constraints over every group's block, zero in the
  // threshold rows.
  for (int c = 1; c <= constraints; ++c) {
    int from = 0;
    for (int g = 1; g <= groups; ++g) {
      const int Dg = D[static_cast<std::size_t>(g)], Pg = P[static_cast<std::size_t>(g)];
      for (int p = 1; p <= Pg; ++p)
        C(Dg + p, c) =
            user[static_cast<std::size_t>(c - 1) * user_rows + static_cast<std::size_t>(from + p - 1)];
      for (int t = 1; t <= T; ++t) C(Dg + Pg + t, c) = 0.0f;
      from += Pg;
    }
    combined_rhs[c - 1] = user_rhs[c - 1];
  }
  // 3. The first thresholds of each item equal across groups: each later
  // group equated with the first.
  int NC = constraints, before = 0;
  for (int k = 1; k <= NCATV; before += NCAT[k - 1] - 1, ++k) {
    int e = NCAT[k - 1] <= 2 ? 1 : 2;
    if (one_for_others && !REFVAR(run, b.CategoricalList[k - 1], ISG, ISB)) e = 1;
    // An item seen in one category has no threshold: an equation for it
    // would tie the next item's (or write past the group's block).
    e = std::min(e, NCAT[k - 1] - 1);
    for (int g = 2; g <= groups; ++g)
      for (int t = 1; t <= e; ++t) {
        ++NC;
        for (int r = 1; r <= rows; ++r) C(r, NC) = 0.0f;
        combined_rhs[NC - 1] = 0.0f;
        C(D[1] + P[1] + before + t, NC) = 1.0f;
        C(D[static_cast<std::size_t>(g)] + P[static_cast<std::size_t>(g)] + before + t, NC) = -1.0f;
      }
  }
  constraints = NC;
}

}  // namespace zav
