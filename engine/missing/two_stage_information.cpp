// The asymptotic covariance matrix of the saturated moments of incomplete
// data for the two-stage method (CORREC2, TSINFO) and the auxiliary rows of
// a model moment matrix (AUXCOV); Yuan and Bentler
// (2000), Sociological Methodology 30, 165, with auxiliary variables as in
// Savalei and Bentler (2009), Structural Equation Modeling 16, 477.
//
// Per case of a pattern with observed variables O, e = x_O - mu_O,
// S = Sigma_OO^-1 and y = S e, the log-likelihood
//   l = -1/2 ln|Sigma_OO| - 1/2 e'S e
// has the scores dl/dmu = y and, for the covariance element (k, l), with
// E_kl = f_kl (e_k e_l' + e_l e_k') (f_kl = 1/2 for a variance, else 1),
//   dl/dsigma_kl = 1/2 tr(S E_kl S (e e' - Sigma)) = f_kl 2 (y_k y_l - S_kl) / 2,
// that is y_k y_l - S_kl, halved for a variance. Its negative Hessian is S
// between means, S E_kl y between a mean and (k, l), and
// y'E_kl S E_mn y - 1/2 tr(S E_kl S E_mn) between covariance elements; the
// expectations are 0 for the cross block and
// 1/2 tr(S E_kl S E_mn) = f_kl f_mn (S_km S_ln + S_kn S_lm) for the
// covariances. Variables a pattern does not observe take no part in its
// terms.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "datain/numeric_field.h"
#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// The parameters of `m`: covariance element (i, j) at packed_place(i, j),
// mean i at v + i - 1 (v = h(h+1)/2) when the means are parameters.
struct Layout {
  int h, v, P;
  explicit Layout(const TwoStageModel& m)
      : h(m.h), v(m.h * (m.h + 1) / 2), P(m.h * (m.h + 1) / 2 + (m.moment ? m.h : 0)) {}
};

// f_kl: 1/2 for a variance, 1 otherwise.
double pair_factor(int k, int l) { return k == l ? 0.5 : 1.0; }

}  // namespace

int CORREC2(Run& run, const IncompleteData& d, const TwoStageModel& m, bool observed, bool robust,
            std::vector<double>& A, std::vector<double>& B) {
  const Layout L(m);
  const std::size_t u = static_cast<std::size_t>(L.P) * (L.P + 1) / 2;
  A.assign(u, 0.0);
  B.assign(robust ? u : 0, 0.0);
  const MissingPatterns& pt = d.patterns;
  const bool weighted = pt.weight_column > 0;
  double total = 0.0;
  std::vector<int> O;
  std::vector<double> S, e, y, score(L.P), Sy;
  auto add = [&](std::vector<double>& M, int a, int b, double x) { M[packed_place(a + 1, b + 1)] += x; };
  int first = 0;
  for (int j = 0; j < pt.count; ++j) {
    const int last = pt.ends[j];
    const std::int32_t* bits = pt.bits + static_cast<std::size_t>(j) * pt.words;
    const int begin = first;
    first = last;
    if (weighted && !pattern_observed(bits, pt.words, pt.weight_column)) continue;
    O.clear();
    for (int k = 1; k <= m.h; ++k)
      if (pattern_observed(bits, pt.words, k)) O.push_back(k - 1);
    const int q = static_cast<int>(O.size());
    if (q == 0 || last <= begin) continue;
    // a. Sigma_j^-1.
    S.assign(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
    for (int a = 0; a < q; ++a)
      for (int b = 0; b <= a; ++b) S[packed_place(a + 1, b + 1)] = m.cov[packed_place(O[a] + 1, O[b] + 1)];
    if (const int code = invert_packed(run, q, S.data(), "COREC_S2"); code != 0) return code;
    auto s_at = [&](int a, int b) { return S[packed_place(a + 1, b + 1)]; };
    // The parameter of covariance element (O[a], O[b]) and of mean O[a].
    auto cov_par = [&](int a, int b) { return static_cast<int>(packed_place(O[a] + 1, O[b] + 1)); };
    auto mean_par = [&](int a) { return L.v + O[a]; };
    // b. The cases.
    double nj = 0.0;
    e.assign(q, 0.0);
    y.assign(q, 0.0);
    for (int r = begin; r < last; ++r) {
      const double w =
          weighted
              ? d.cases[static_cast<std::size_t>(pt.weight_column - 1) * d.ld + static_cast<std::size_t>(r)]
              : 1.0;
      nj += w;
      for (int a = 0; a < q; ++a)
        e[a] = d.cases[static_cast<std::size_t>(O[a]) * d.ld + static_cast<std::size_t>(r)] - m.means[O[a]];
      for (int a = 0; a < q; ++a) {
        double s = 0.0;
        for (int b = 0; b < q; ++b) s += s_at(a, b) * e[b];
        y[a] = s;
      }
      if (robust) {
        std::fill(score.begin(), score.end(), 0.0);
        for (int a = 0; a < q; ++a) {
          for (int b = 0; b <= a; ++b)
            score[cov_par(a, b)] = (y[a] * y[b] - s_at(a, b)) * (a == b ? 0.5 : 1.0);
          if (m.moment) score[mean_par(a)] = y[a];
        }
        for (int s1 = 0; s1 < L.P; ++s1)
          if (score[s1] != 0.0)
            for (int s2 = 0; s2 <= s1; ++s2) B[packed_place(s1 + 1, s2 + 1)] += w * score[s1] * score[s2];
      }
      if (observed) {
        // y'E_kl S E_mn y and S E_kl y, (k, l) = (O[a], O[b]), (m, n) =
        // (O[c], O[g]).
        for (int a = 0; a < q; ++a)
          for (int b = 0; b <= a; ++b) {
            const double fab = pair_factor(a, b);
            for (int c = 0; c < q; ++c)
              for (int g = 0; g <= c; ++g) {
                const int s1 = cov_par(a, b), s2 = cov_par(c, g);
                if (s2 > s1) continue;
                const double t = s_at(b, c) * y[a] * y[g] + s_at(b, g) * y[a] * y[c] +
                                 s_at(a, c) * y[b] * y[g] + s_at(a, g) * y[b] * y[c];
                add(A, s1, s2, w * fab * pair_factor(c, g) * t);
              }
            if (m.moment)
              for (int c = 0; c < q; ++c)
                add(A, mean_par(c), cov_par(a, b), w * fab * (s_at(c, a) * y[b] + s_at(c, b) * y[a]));
          }
      }
    }
    // c. The pattern's expected terms.
    const double sign = observed ? -1.0 : 1.0;
    for (int a = 0; a < q; ++a)
      for (int b = 0; b <= a; ++b)
        for (int c = 0; c < q; ++c)
          for (int g = 0; g <= c; ++g) {
            const int s1 = cov_par(a, b), s2 = cov_par(c, g);
            if (s2 > s1) continue;
            add(A, s1, s2,
                sign * nj * pair_factor(a, b) * pair_factor(c, g) *
                    (s_at(a, c) * s_at(b, g) + s_at(a, g) * s_at(b, c)));
          }
    if (m.moment)
      for (int a = 0; a < q; ++a)
        for (int b = 0; b <= a; ++b) add(A, mean_par(a), mean_par(b), nj * s_at(a, b));
    total += nj;
  }
  // 3.
  if (total > 0)
    for (double& x : A) x /= total;
  if (!robust) return 0;
  if (total > 0)
    for (double& x : B) x /= total;
  std::vector<double> Ainv(A);
  if (const int code = invert_packed(run, L.P, Ainv.data(), "COREC_OM"); code != 0) return code;
  // A^-1 B A^-1.
  const int n = L.P;
  auto at = [&](const std::vector<double>& M, int a, int b) { return M[packed_place(a + 1, b + 1)]; };
  std::vector<double> T(static_cast<std::size_t>(n) * n, 0.0);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      double s = 0.0;
      for (int c = 0; c < n; ++c) s += at(Ainv, a, c) * at(B, c, b);
      T[static_cast<std::size_t>(a) * n + b] = s;
    }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b <= a; ++b) {
      double s = 0.0;
      for (int c = 0; c < n; ++c) s += T[static_cast<std::size_t>(a) * n + c] * at(Ainv, c, b);
      A[packed_place(a + 1, b + 1)] = s;
    }
  return 0;
}

void AUXCOV(Run& run, const double* cases, int ld, int ncases, int n, const double* means, double* moments) {
  const BWVarsRecord& b = run.BWVARS;
  const int a = b.NAUX, p = b.NVOBS;
  if (a < 1 || run.SPECIFICATIONS.MissingMode != kMissingTS) return;
  const bool augmented = n > p;
  const int weight_column = b.NCASEV > p + a ? b.NCASEV : 0;
  auto value = [&](int column, int r) {
    return cases[static_cast<std::size_t>(column - 1) * ld + static_cast<std::size_t>(r)];
  };
  auto weight = [&](int r) { return weight_column > 0 ? value(weight_column, r) : 1.0; };
  auto enters = [&](int r) {
    const double w = weight(r);
    return w > 0 && w < MissingDataMark;
  };
  double total = 0.0;
  for (int r = 0; r < ncases; ++r)
    if (enters(r)) total += weight(r);
  for (int k = 1; k <= a; ++k) {
    const int row = n + k, aux = p + k;
    for (int c = 1; c <= row; ++c) {
      double& element = moments[packed_place(row, c)];
      if (augmented && c == n) {
        element = means[aux - 1];
        continue;
      }
      // Columns after the constant are the auxiliary variables' own.
      const int column = augmented && c > n ? c - 1 : c;
      double sum = 0.0;
      for (int r = 0; r < ncases; ++r)
        if (enters(r))
          sum += weight(r) * (value(aux, r) - means[aux - 1]) * (value(column, r) - means[column - 1]);
      element = sum / (total - 1.0);
    }
  }
}

bool TSINFO(Run& run, const IncompleteData& d, const TwoStageModel& m, std::vector<double>& result,
            long long& room) {
  const Layout L(m);
  const bool robust = run.SPECIFICATIONS.JROBST > 0, observed = run.SPECIFICATIONS.ISEOPT != 1;
  // 1. The work of the routine, in 8-byte slots, against the room.
  const long long P = L.P, v = L.v, h = L.h;
  const long long u = P * (P + 1) / 2, G = (d.patterns.columns + 1) / 2;
  const long long S =
      (robust ? 2 * u : u) + 3 * v + 2 * h + P + h * h * h * h + v * (v + 1) / 2 + 2 * G + 1 - room;
  if (S >= 1) {
    if (SHOWMSG(run, 1, 22))
      report(run, " *** ERROR *** AT LEAST" + edit_I(2 * S, 7) + " MORE INTEGER WORDS OF MEMORY ARE NEEDED.");
    room = -1;
    return false;
  }
  auto fail = [&]() {
    if (SHOWMSG(run, 1, 23)) {
      report(run, " *** ERROR *** TWO-STAGE METHOD CANNOT BE USED, BECAUSE");
      report(run, std::string(14, ' ') + "OF A SINGULAR MATRIX.");
    }
    run.NERR += 1;
    return false;
  };
  // 2.
  std::vector<double> A, B;
  if (CORREC2(run, d, m, observed, robust, A, B) != 0) return fail();
  // 3. The model variables' covariance elements, then their means.
  const int p = m.p;
  std::vector<int> keep;
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) keep.push_back(static_cast<int>(packed_place(i, j)));
  if (m.moment)
    for (int i = 0; i < p; ++i) keep.push_back(L.v + i);
  const int r = static_cast<int>(keep.size());
  result.assign(static_cast<std::size_t>(r) * (r + 1) / 2, 0.0);
  if (robust) {
    for (int a = 0; a < r; ++a)
      for (int b = 0; b <= a; ++b)
        result[packed_place(a + 1, b + 1)] =
            A[packed_place(std::max(keep[a], keep[b]) + 1, std::min(keep[a], keep[b]) + 1)];
    return true;
  }
  if (m.h > p) {
    // Sweeping every other parameter leaves the kept ones' information
    // with the auxiliary variables integrated out.
    std::vector<int> ipv(L.P, 1);
    for (int k : keep) ipv[k] = 0;
    std::vector<double> w1(L.P), w2(L.P);
    int left = 0;
    double logdet = 0.0;
    bool neg = false, posdef = true;
    PVTSYM(L.P, A.data(), ipv.data(), w1.data(), w2.data(), run.TECH.TOL, left, logdet, neg, posdef);
    if (left > 0) return fail();
  }
  for (int a = 0; a < r; ++a)
    for (int b = 0; b <= a; ++b)
      result[packed_place(a + 1, b + 1)] =
          A[packed_place(std::max(keep[a], keep[b]) + 1, std::min(keep[a], keep[b]) + 1)];
  // 4.
  if (invert_packed(run, r, result.data(), "TSINFO  ") == 1) return fail();
  return true;
}

}  // namespace zav
