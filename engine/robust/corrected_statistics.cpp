// Score-based corrected statistics (CORREC1, CORECSE) and the observed
// information (OBXACT, OBXACTM). See corrected_statistics.h.
#include "robust/corrected_statistics.h"

#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "robust/dense_blocks.h"
#include "robust/satorra_zavezed.h"
#include "robust/weight_blocks.h"
#include "robust/weighted_chisquares.h"

namespace zav {

namespace {

using namespace dense;

constexpr double kMissing = 1.0e30;

// The patterns of the cases: those handed in, or one of every variable.
std::vector<CasePattern> patterns_of(const CorrectedArguments& a) {
  if (!a.patterns.empty()) return a.patterns;
  CasePattern all;
  all.last = a.N;
  for (int i = 0; i < a.k; ++i) all.observed.push_back(i);
  return {all};
}

// The pattern's covariance submatrix of the moment vector m, packed.
std::vector<double> submatrix(const double* m, const std::vector<int>& obs) {
  const int kp = static_cast<int>(obs.size());
  std::vector<double> sub(packed_size(kp));
  for (int i = 0; i < kp; ++i)
    for (int j = 0; j <= i; ++j) sub[pa(i, j)] = m[pa(obs[i], obs[j])];
  return sub;
}

// A case's weight, or 0 for a case that does not count.
double case_weight(const CorrectedArguments& a, int c, bool positive_only) {
  if (a.weights == nullptr) return 1.0;
  const double w = a.weights[c];
  if (!(std::fabs(w) < kMissing)) return 0.0;
  return positive_only && !(w > 0.0) ? 0.0 : w;
}

// One case of a pattern: its centred values d, z = Sinv d and Sinv r Sinv
// = z z' - Sinv (r = d d' - Sigma_p).
struct CaseTerms {
  std::vector<double> d, z;
  Dense SrS{0, 0};
};

CaseTerms case_terms(const CorrectedArguments& a, int c, const std::vector<int>& obs, const double* centre,
                     const Dense& Sinv) {
  const int kp = static_cast<int>(obs.size());
  CaseTerms t;
  t.d.resize(kp);
  t.z.assign(kp, 0.0);
  for (int i = 0; i < kp; ++i) t.d[i] = a.X[static_cast<long>(obs[i]) * a.ldx + c] - centre[obs[i]];
  for (int i = 0; i < kp; ++i)
    for (int j = 0; j < kp; ++j) t.z[i] += Sinv(i, j) * t.d[j];
  t.SrS = Dense(kp, kp);
  for (int i = 0; i < kp; ++i)
    for (int j = 0; j < kp; ++j) t.SrS(i, j) = t.z[i] * t.z[j] - Sinv(i, j);
  return t;
}

// The saturated-moment score of a case (length n).
std::vector<double> moment_score(const CaseTerms& t, const std::vector<int>& obs, int n, int ps, bool means) {
  std::vector<double> g(static_cast<std::size_t>(n), 0.0);
  const int kp = static_cast<int>(obs.size());
  for (int i = 0; i < kp; ++i) {
    for (int j = 0; j <= i; ++j) g[pa(obs[i], obs[j])] = (i == j ? 0.5 : 1.0) * t.SrS(i, j);
    if (means) g[ps + obs[i]] = t.z[i];
  }
  return g;
}

// Adds scale X (packed order kp*) into the covariance block of A at the
// pattern's positions.
void add_covariance_block(Dense& A, const std::vector<double>& X, const std::vector<int>& obs, double scale) {
  const int kp = static_cast<int>(obs.size()), kps = kp * (kp + 1) / 2;
  std::vector<int> pos;
  for (int i = 0; i < kp; ++i)
    for (int j = 0; j <= i; ++j) pos.push_back(pa(obs[i], obs[j]));
  for (int x = 0; x < kps; ++x)
    for (int y = 0; y < kps; ++y) A(pos[x], pos[y]) += scale * X[pk(x + 1, y + 1)];
}

// Adds w (Sinv (x) z') D, the observed mean-by-covariance block, and its
// transpose.
void add_mean_covariance_block(Dense& A, const Dense& Sinv, const std::vector<double>& z,
                               const std::vector<int>& obs, int ps, double w) {
  const int kp = static_cast<int>(obs.size());
  for (int i = 0; i < kp; ++i)
    for (int l = 0; l < kp; ++l)
      for (int m = 0; m <= l; ++m) {
        const double v = l == m ? Sinv(i, l) * z[l] : Sinv(i, l) * z[m] + Sinv(i, m) * z[l];
        A(ps + obs[i], pa(obs[l], obs[m])) += w * v;
        A(pa(obs[l], obs[m]), ps + obs[i]) += w * v;
      }
}

// The observed-form terms of one case: A's covariance block + w Dsum(Sinv,
// z z'), with means the mean-by-covariance block.
void add_observed_case(Dense& A, const std::vector<double>& sinv, const Dense& Sinv, const CaseTerms& t,
                       const std::vector<int>& obs, int ps, bool means, double w) {
  const int kp = static_cast<int>(obs.size());
  std::vector<double> zz(packed_size(kp)), block(packed_size(kp * (kp + 1) / 2));
  for (int i = 0; i < kp; ++i)
    for (int j = 0; j <= i; ++j) zz[pa(i, j)] = t.z[i] * t.z[j];
  dsum(sinv.data(), zz.data(), kp, 1.0, block.data());
  add_covariance_block(A, block, obs, w);
  if (means) add_mean_covariance_block(A, Sinv, t.z, obs, ps, w);
}

// The pattern's terms of n_p cases: the covariance block + scale 0.5
// Dsum(Sinv, Sinv), with means the means block + n_p Sinv.
void add_pattern(Dense& A, const std::vector<double>& sinv, const Dense& Sinv, const std::vector<int>& obs,
                 int ps, bool means, double np, double scale) {
  const int kp = static_cast<int>(obs.size());
  std::vector<double> Wp(packed_size(kp * (kp + 1) / 2));
  dsum(sinv.data(), sinv.data(), kp, 0.5, Wp.data());
  add_covariance_block(A, Wp, obs, scale);
  if (means)
    for (int i = 0; i < kp; ++i)
      for (int j = 0; j < kp; ++j) A(ps + obs[i], ps + obs[j]) += np * Sinv(i, j);
}

// One pattern's inverse covariances, packed and full.
struct PatternInverse {
  const CasePattern* pattern = nullptr;
  std::vector<double> packed;
  Dense full{0, 0};
};

// Walks the patterns of the cases: inverts each pattern's covariances of
// the moment vector m (tag), calls on_case(c, w, terms, inverse) for
// each case that counts, then on_pattern(inverse, n_p). A non-zero
// inversion code goes to on_failure(code), which says whether to stop;
// returns false when it did.
template <class OnCase, class OnPattern, class OnFailure>
bool walk_patterns(Run& run, const CorrectedArguments& a, const double* m, const double* centre,
                   const char* tag, bool positive_only, OnCase on_case, OnPattern on_pattern,
                   OnFailure on_failure) {
  int first = 0;
  for (const CasePattern& pt : patterns_of(a)) {
    const int kp = static_cast<int>(pt.observed.size());
    PatternInverse inv;
    inv.pattern = &pt;
    const int code = invert_packed(run, submatrix(m, pt.observed).data(), kp, tag, inv.packed);
    if (code != 0 && on_failure(code)) return false;
    inv.full = full(inv.packed.data(), kp);
    double np = 0.0;
    for (int c = first; c < pt.last; ++c) {
      const double w = case_weight(a, c, positive_only);
      if (w == 0.0) continue;
      np += w;
      on_case(c, w, case_terms(a, c, pt.observed, centre, inv.full), inv);
    }
    on_pattern(inv, np);
    first = pt.last;
  }
  return true;
}

Dense delta_of(const CorrectedArguments& a, int n) {
  Dense D(n, a.q);
  for (int j = 0; j < a.q; ++j)
    for (int i = 0; i < n; ++i) D(i, j) = a.Delta[static_cast<long>(j) * a.ld + i];
  return D;
}

double trace_of(const Dense& X) {
  double t = 0.0;
  for (int i = 0; i < X.n; ++i) t += X(i, i);
  return t;
}

void warn(Run& run, int number, const std::string& first, const std::string& second) {
  if (!SHOWMSG(run, 2, number)) return;
  report_blank(run);
  report(run, " *** WARNING *** " + first);
  report(run, std::string(17, ' ') + second);
}

}  // namespace

void CORREC1(Run& run, const CorrectedArguments& a, CorrectedResults& r, double& statistic) {
  RobustTraces& tr = run.Traces;
  if (run.IGROUP > 1 && tr.YuanTrace < 0.0) return;
  if (run.IGROUP <= 1) {
    tr.YuanTrace = tr.UGammaTraceSq = tr.UGamma2Trace = 0.0;
    statistic = 0.0;
    run.KurtosisTrace = 0.0;
  }
  const int K = a.k, ps = K * (K + 1) / 2, n = ps + (a.means ? K : 0);
  std::vector<double> sigma(static_cast<std::size_t>(n));
  for (int x = 0; x < n; ++x) sigma[x] = a.s[x] + a.e[x];
  Dense A(n, n), B(n, n);

  // One pass: B, and A for form >= 0, at the model moments (form 1) or
  // the saturated ones.
  auto pass = [&](int form) {
    B = Dense(n, n);
    if (form >= 0) A = Dense(n, n);
    const double* m = form == 1 ? sigma.data() : a.s;
    const double* centre =
        a.means ? m + ps : (form != 1 && a.saturated_means != nullptr ? a.saturated_means : a.data_means);
    double sw = 0.0;
    const bool observed = form >= 0 && run.SPECIFICATIONS.ISEOPT != 1;
    const bool walked = walk_patterns(
        run, a, m, centre, "COREC_S1", false,
        [&](int, double w, const CaseTerms& t, const PatternInverse& inv) {
          const std::vector<double> g = moment_score(t, inv.pattern->observed, n, ps, a.means);
          for (int x = 0; x < n; ++x)
            for (int y = 0; y < n; ++y) B(x, y) += w * g[x] * g[y];
          if (observed) add_observed_case(A, inv.packed, inv.full, t, inv.pattern->observed, ps, a.means, w);
        },
        [&](const PatternInverse& inv, double np) {
          sw += np;
          if (form >= 0)
            add_pattern(A, inv.packed, inv.full, inv.pattern->observed, ps, a.means, np,
                        run.SPECIFICATIONS.ISEOPT == 1 ? np : -np);
        },
        [](int) { return true; });
    if (!walked) return false;
    for (double& v : B.v) v /= sw;
    if (form >= 0)
      for (double& v : A.v) v /= sw;
    return true;
  };

  // Exit B: no residual-based statistic.
  auto exit_b = [&] {
    statistic = -9.0;
    if (!a.independence)
      warn(run, 13, "RESIDUAL-BASED STATISTICS CANNOT", "BE CALCULATED BECAUSE OF A SINGULAR MATRIX");
  };
  // Exit A: no scaled statistic either.
  auto exit_a = [&] {
    if (a.independence) {
      run.IndependenceTrace = -9.0;
    } else {
      warn(run, 12, "SCALED CHI-SQUARE (YUAN) CANNOT BE CALCULATED",
           "BECAUSE A MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE.");
      tr.YuanTrace = -9.0;
    }
    exit_b();
  };

  if (!pass(1)) return exit_a();
  const Dense Delta = delta_of(a, n);
  const Dense AD = product(A, Delta);
  Dense U = product(product(AD, full(a.M, a.q)), transpose(AD));
  for (std::size_t x = 0; x < U.v.size(); ++x) U.v[x] = A.v[x] + 2.0 * a.c * U.v[x];
  r.U = packed_of(U);
  r.A = packed_of(A);
  const int form = run.SPECIFICATIONS.TestStructure;
  if (form != 1 && !pass(form)) return exit_a();

  // The kurtosis trace over the covariance blocks.
  if (!a.independence && run.SPECIFICATIONS.TestKurtosis != 0) {
    Dense Acov(ps, ps), Bcov(ps, ps);
    for (int x = 0; x < ps; ++x)
      for (int y = 0; y < ps; ++y) {
        Acov(x, y) = A(x, y);
        Bcov(x, y) = B(x, y);
      }
    std::vector<double> inv;
    if (invert_packed(run, packed_of(Acov).data(), ps, "CORREC_A", inv) != 0) {
      run.KurtosisTrace = -9.0;
    } else if (run.KurtosisTrace != -9.0) {
      const double k = trace_of(product(full(inv.data(), ps), Bcov));
      run.KurtosisTrace = std::isfinite(k) ? run.KurtosisTrace + k : -9.0;
    }
  }

  std::vector<double> ainv;
  const int code = invert_packed(run, packed_of(A).data(), n, "CORREC_A", ainv);
  if (code == 1 || (code == 2 && a.independence) || code > 2) return exit_a();
  const Dense Ai = full(ainv.data(), n);
  const Dense Gamma = product(product(Ai, B), Ai);
  r.Gamma = packed_of(Gamma);
  const Dense UG = product(U, Gamma);
  const double t = trace_of(UG);
  // A trace that is not positive gives no scaled statistic: its absolute
  // value would pass for one.
  if (!(t > 0.0) || !std::isfinite(t)) return exit_a();
  tr.YuanTrace += t;
  if (a.independence) {
    run.IndependenceTrace = tr.YuanTrace;
    return;
  }
  tr.UGammaTraceSq += t * t / (2.0 * a.c);
  tr.UGamma2Trace += trace_of(product(UG, UG));
  LIUCHI(run, n, a.e, r.U.data(), r.Gamma.data());

  std::vector<double> ginv;
  if (invert_packed(run, r.Gamma.data(), n, "COROMEGA", ginv) != 0) return exit_b();
  const Dense G = full(ginv.data(), n);
  const Dense GD = product(G, Delta);
  std::vector<double> hinv;
  if (a.q > 0 &&
      invert_packed(run, packed_of(product(transpose(Delta), GD)).data(), a.q, "CORC_ADF6", hinv) != 0)
    return exit_b();
  Dense R = G;
  if (a.q > 0) {
    const Dense P = product(product(GD, full(hinv.data(), a.q)), transpose(GD));
    for (std::size_t x = 0; x < R.v.size(); ++x) R.v[x] -= P.v[x];
  }
  double q = 0.0;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) q += a.e[x] * R(x, y) * a.e[y];
  if (statistic >= 0.0) statistic += a.N * q;
  if (!std::isfinite(statistic)) statistic = -9.0;
}

void CORECSE(Run& run, const CorrectedArguments& a, bool sandwich, int unit, std::vector<double>& B,
             std::vector<double>& robust_cov) {
  const int K = a.k, ps = K * (K + 1) / 2, q = a.q;
  const double* centre = a.means ? a.s + ps : a.data_means;
  Dense Bd(q, q);
  double sw = 0.0;
  std::vector<double> score(static_cast<std::size_t>(q));
  walk_patterns(
      run, a, a.s, centre, "COREC_SE", true,
      [&](int, double w, const CaseTerms& t, const PatternInverse& inv) {
        const std::vector<int>& obs = inv.pattern->observed;
        const int kp = static_cast<int>(obs.size());
        for (int p = 0; p < q; ++p) {
          const double* col = a.Delta + static_cast<long>(p) * a.ld;
          double v = 0.0;
          for (int i = 0; i < kp; ++i) {
            for (int j = 0; j < kp; ++j) v += 0.5 * col[pa(obs[i], obs[j])] * t.SrS(i, j);
            if (a.means) v += col[ps + obs[i]] * t.z[i];
          }
          score[p] = w * v;
        }
        for (int x = 0; x < q; ++x)
          for (int y = 0; y < q; ++y) Bd(x, y) += score[x] * score[y];
      },
      [&](const PatternInverse&, double np) { sw += np; },
      // The scores go on with what the inversion gave.
      [&](int code) {
        if (code == 1)
          warn(run, 11, "CORRECTED STANDARD ERRORS ARE NOT", "ACCURATE BECAUSE OF A SINGULAR MATRIX");
        return false;
      });
  const double f = 2.0 * static_cast<float>(a.c) / sw;
  for (double& v : Bd.v) v *= f;
  B = packed_of(Bd);
  robust_cov.clear();
  if (sandwich) {
    const Dense M = full(a.M, q);
    robust_cov = packed_of(product(product(M, Bd), M));
  }
  if (unit > 0) write_robust_information(run, unit, q, B.data());
}

void OBXACT(Run& run, const CorrectedArguments& a, const double* A, std::vector<double>& info) {
  const int K = a.k, n = K * (K + 1) / 2 + (a.means ? K : 0);
  std::vector<double> W(packed_size(n));
  // The form is the one SE= asks for: observed for EXACTOBS.
  CORREC3(a.s, a.e, A, K, a.means, run.SPECIFICATIONS.ISEOPT, W.data());
  const Dense D = delta_of(a, n);
  info = packed_of(product(product(transpose(D), full(W.data(), n)), D));
}

bool OBXACTM(Run& run, const CorrectedArguments& a, std::vector<double>& info) {
  const int K = a.k, ps = K * (K + 1) / 2, n = ps + K;
  std::vector<double> sigma(static_cast<std::size_t>(n));
  for (int x = 0; x < n; ++x) sigma[x] = a.s[x] + a.e[x];
  const double* centre = a.means ? sigma.data() + ps : a.data_means;
  Dense A(n, n);
  double sw = 0.0;
  const bool walked = walk_patterns(
      run, a, sigma.data(), centre, "_OBXACT_", false,
      [&](int, double w, const CaseTerms& t, const PatternInverse& inv) {
        add_observed_case(A, inv.packed, inv.full, t, inv.pattern->observed, ps, true, w);
      },
      [&](const PatternInverse& inv, double np) {
        add_pattern(A, inv.packed, inv.full, inv.pattern->observed, ps, true, np, -np);
        sw += np;
      },
      [](int) { return true; });
  if (!walked) return false;
  for (double& v : A.v) v /= sw;
  const Dense D = delta_of(a, n);
  info = packed_of(product(product(transpose(D), A), D));
  return true;
}

}  // namespace zav
