// Case-weighted and Huber-type robust statistics (ROBSTW, HUBRBST). See
// case_robust_statistics.h.
//
// The derivative blocks, with z = x - mu, R the inverse covariance, l =
// R z, d the distance and w its weight, are those of the equations
//   psi_mu = w z (ROBSTW) or w l (HUBRBST),
//   psi_sigma = w^2 (vech(z z') - sigma) + sigma / N (ROBSTW) or
//               0.5 D'vec(R (w^2 / kappa z z' - Sigma) R) (HUBRBST),
// differentiated through w(d(mu, Sigma)): d(d^2) = -2 l'dmu - l'dSigma l.
#include "robust/case_robust_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "robust/case_weights.h"
#include "robust/dense_blocks.h"
#include "robust/satorra_zavezed.h"
#include "robust/weight_blocks.h"
#include "robust/weighted_chisquares.h"

namespace zav {

namespace {

using namespace dense;

// J^-1 B J^-T for the general J; false when J is singular.
bool sandwich(Run& run, Dense J, const Dense& B, Dense& G) {
  std::vector<int> ip(static_cast<std::size_t>(J.n));
  int ierr = 0;
  INVSQM(run, J.v.data(), J.n, 1.0e-15, ierr, ip.data(), -1);
  if (ierr != 0) return false;
  G = product(product(J, B), transpose(J));
  return true;
}

// The normal-theory weight of the model's moments from A (packed k x k):
// 1/2 Dsum(A, A), and A in the means' block of a mean structure.
std::vector<double> moment_weight(const CaseRobustArguments& a, const double* A) {
  const int k = a.k, ps = k * (k + 1) / 2, n = ps + (a.mean_structure ? k : 0);
  std::vector<double> cov(packed_size(ps)), W(packed_size(n), 0.0);
  dsum(A, A, k, 0.5, cov.data());
  for (int x = 0; x < ps; ++x)
    for (int y = 0; y <= x; ++y) W[pa(x, y)] = cov[pa(x, y)];
  if (a.mean_structure)
    for (int i = 0; i < k; ++i)
      for (int j = 0; j <= i; ++j) W[pa(ps + i, ps + j)] = A[pa(i, j)];
  return W;
}

// The weight U takes: the fit's own when it has one, else the
// normal-theory weight of A.
std::vector<double> weight_of_fit(const CaseRobustArguments& a) {
  if (a.fit_weight == nullptr) return moment_weight(a, a.A);
  const int n = a.k * (a.k + 1) / 2 + (a.mean_structure ? a.k : 0);
  return std::vector<double>(a.fit_weight, a.fit_weight + packed_size(n));
}

// U = W + 2c (W Delta) M (W Delta)', the traces into run.Traces, and
// the robust covariance M (W1 Delta)' Gamma (W1 Delta) M (W1 the weight
// of A1).
// False when the LS metric's information cannot be inverted.
bool model_statistics(Run& run, const CaseRobustArguments& a, const std::vector<double>& W,
                      std::vector<double> W1, CaseRobustResults& r, bool liu) {
  const int n = a.k * (a.k + 1) / 2 + (a.mean_structure ? a.k : 0), q = a.q;
  Dense Delta(n, q);
  for (int j = 0; j < q; ++j)
    for (int i = 0; i < n; ++i) Delta(i, j) = a.Delta[static_cast<long>(j) * a.ld + i];
  r.W = W;
  const Dense M = full(a.M, q), Gamma = full(r.Gamma.data(), n);
  const Dense WD = product(full(W.data(), n), Delta);
  // LS prints the normal-theory chi-square at its estimates: U takes the
  // normal-theory weight W of A = Sigma^-1 with that weight's own
  // information, inverted over the directions the LS fit's M runs in (its
  // constraints and bounds kept); the estimates' sandwich stays in the LS
  // weight, that of the identity.
  Dense Mu = M, Mc = M;
  if ((a.method == 1 || a.fit_weight != nullptr) && q > 0) {
    if (a.trace_M != nullptr) {
      Mu = full(a.trace_M, q);
    } else {
      const std::vector<double> information = case_robust_information(a);
      std::vector<double> Mv;
      if (!inverse_over_span(run, a.M, information.data(), q, Mv)) return false;
      Mu = full(Mv.data(), q);
    }
    if (a.fit_weight != nullptr) {
      Mc = Mu;
      W1 = W;
    } else {
      std::vector<double> I(packed_size(a.k), 0.0);
      for (int i = 0; i < a.k; ++i) I[pa(i, i)] = 1.0;
      W1 = moment_weight(a, I.data());
    }
  }
  Dense U = product(product(WD, Mu), transpose(WD));
  const Dense Wf = full(W.data(), n);
  for (std::size_t x = 0; x < U.v.size(); ++x) U.v[x] = Wf.v[x] + 2.0 * a.c * U.v[x];
  r.U = packed_of(U);
  const Dense UG = product(U, Gamma);
  double t = 0.0, t2 = 0.0;
  for (int i = 0; i < n; ++i) {
    t += UG(i, i);
    for (int j = 0; j < n; ++j) t2 += UG(i, j) * UG(j, i);
  }
  RobustTraces& tr = run.Traces;
  tr.CaseRobustTrace += t;
  tr.UGammaTraceSq += t * t / (2.0 * a.c);
  tr.UGamma2Trace += t2;
  if (!std::isfinite(tr.CaseRobustTrace)) tr.CaseRobustTrace = -1.0;
  if (!std::isfinite(tr.UGammaTraceSq)) tr.UGammaTraceSq = -9.0;
  if (!std::isfinite(tr.UGamma2Trace)) tr.UGamma2Trace = -9.0;
  if (liu) LIUCHI(run, n, a.e, r.U.data(), r.Gamma.data());
  if (q == 0) return true;
  const Dense W1D = product(full(W1.data(), n), Delta);
  const Dense middle = product(product(transpose(W1D), Gamma), W1D);
  r.middle = packed_of(middle);
  r.robust_cov = packed_of(product(product(Mc, middle), Mc));
  return true;
}

void warning(Run& run, int number, const std::string& first) {
  if (SHOWMSG(run, 2, number)) {
    report_blank(run);
    report(run, " *** WARNING *** " + first + "CORRECTED STANDARD ERRORS");
    report(run, std::string(17, ' ') + "CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
  }
  run.Traces.CaseRobustTrace = -1.0;
}

// Group 1 clears the traces; false for a later group after a failure.
bool start_group(Run& run) {
  RobustTraces& tr = run.Traces;
  if (run.IGROUP <= 1) {
    tr.CaseRobustTrace = tr.UGammaTraceSq = tr.UGamma2Trace = 0.0;
    return true;
  }
  return tr.CaseRobustTrace >= 0.0;
}

}  // namespace

std::vector<double> case_robust_information(const CaseRobustArguments& a) {
  const int n = a.k * (a.k + 1) / 2 + (a.mean_structure ? a.k : 0), q = a.q;
  Dense Delta(n, q);
  for (int j = 0; j < q; ++j)
    for (int i = 0; i < n; ++i) Delta(i, j) = a.Delta[static_cast<long>(j) * a.ld + i];
  const std::vector<double> W = weight_of_fit(a);
  std::vector<double> H = packed_of(product(transpose(Delta), product(full(W.data(), n), Delta)));
  for (double& h : H) h *= 2.0 * a.c;
  return H;
}

namespace {

// The conditions one group and the groups of a run share. Constraints
// eliminated by OP=REDUCED need no condition: the elimination leaves the
// solution, codes and swept matrix over all the parameters that the
// bordered matrix leaves, and the statistics read the constraint rows
// themselves.
bool case_robust_common(const Run& run) {
  return run.SPECIFICATIONS.CaseWeighting < 0 && run.SPECIFICATIONS.INDATA == 3 &&
         run.SPECIFICATIONS.MissingMode == kMissingComplete && run.SPECIFICATIONS.MultilevelMode == 0 &&
         run.CorrelationStructureCount == 0 && run.INTCOM.FProductCount == 0 && run.INTCOM.VProductCount == 0;
}

}  // namespace

bool case_robust_route_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const int itf = run.SPECIFICATIONS.ITF;
  // A heterogeneous-kurtosis pass (HKGLS, HKRLS) of a covariance or
  // mean structure takes its own weight (see the one-group phase).
  return run.NGRDEF == 1 && ((b.IANALY == 0 || b.IANALY == 1) && itf >= 1 && itf <= 3) &&
         case_robust_common(run);
}

bool case_robust_groups_built(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const int itf = run.SPECIFICATIONS.ITF;
  // HKGLS and HKRLS groups each take their function's weight.
  return itf >= 1 && itf <= 3 && (b.IANALY == 0 || b.IANALY == 1) && case_robust_common(run);
}

void case_robust_constants(const Run& run, int g, CaseRobustArguments& a) {
  const auto& pair = run.SIMINF.CaseRobustPair[static_cast<std::size_t>(std::max(g, 1) - 1)];
  a.b1 = pair[0] > 0                               ? pair[0]
         : run.SPECIFICATIONS.CrobustConstant1 > 0 ? run.SPECIFICATIONS.CrobustConstant1
                                                   : 2.0;
  a.b2 = pair[0] > 0 && pair[1] > 0                ? pair[1]
         : run.SPECIFICATIONS.CrobustConstant2 > 0 ? run.SPECIFICATIONS.CrobustConstant2
                                                   : 1.25;
  a.phi = run.SPECIFICATIONS.HuberTuning > 0 ? run.SPECIFICATIONS.HuberTuning : 0.1;
}

bool case_robust_gamma(Run& run, const CaseRobustArguments& a, CaseRobustResults& r) {
  const int K = a.k, ps = K * (K + 1) / 2, nn = K + ps, N = a.N, T = a.extra == nullptr ? 0 : a.extra_count;
  const std::string failure = "YUAN-ZAVEZED SCALED CHI-SQUARE AND ";
  std::vector<double> B0p;
  if (a.method == 2) {
    B0p.assign(a.A, a.A + packed_size(K));
  } else if (invert_packed(run, a.s, K, "ROBUST_S", B0p) != 0) {
    warning(run, 40, failure);
    return false;
  }
  const Dense B0 = full(B0p.data(), K);
  const double r0 = std::sqrt(static_cast<double>(K)) + a.b1 / std::sqrt(2.0);

  // The case loop: E the cross-products of (w v, w^2 r), D the
  // derivatives with the covariance columns in full-index form.
  Dense E(nn, nn), D(nn, K + K * K), C(nn, std::max(T, 1));
  std::vector<double> v(static_cast<std::size_t>(K)), rr(static_cast<std::size_t>(ps)),
      l(static_cast<std::size_t>(K), 0.0);
  double sw = 0.0, sw2 = 0.0;
  for (int c = 0; c < N; ++c) {
    for (int i = 0; i < K; ++i) v[i] = a.X[static_cast<long>(i) * a.ldx + c] - a.means[i];
    double d2 = 0.0;
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) d2 += v[i] * B0(i, j) * v[j];
    const double d = std::sqrt(std::fabs(d2));
    double w = 1.0, wp = 0.0;
    CMBLWT(a.b2, r0, d, w, wp, 1);
    const double g = wp != 0.0 ? wp / d : 0.0;
    for (int i = 0; i < K; ++i)
      for (int j = 0; j <= i; ++j) rr[pa(i, j)] = v[i] * v[j] - a.s[pa(i, j)];
    sw += w;
    sw2 += w * w;
    for (int i = 0; i < K; ++i) l[i] += w * w * v[i];
    const double w2 = w * w, w3 = w2 * w, w4 = w2 * w2;
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) E(i, j) += w2 * v[i] * v[j];
    for (int x = 0; x < ps; ++x) {
      for (int j = 0; j < K; ++j) {
        E(K + x, j) += w3 * rr[x] * v[j];
        E(j, K + x) += w3 * rr[x] * v[j];
      }
      for (int y = 0; y < ps; ++y) E(K + x, K + y) += w4 * rr[x] * rr[y];
    }
    // The further moments' terms against the equations' (w v, w^2 r);
    // centred, so the equations' constant part adds nothing.
    for (int k = 0; k < T; ++k) {
      const double tk = a.extra[static_cast<long>(k) * N + c];
      for (int i = 0; i < K; ++i) C(i, k) += w * v[i] * tk;
      for (int x = 0; x < ps; ++x) C(K + x, k) += w2 * rr[x] * tk;
    }
    if (g == 0.0) continue;
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) D(i, j) += g * v[i] * v[j];
    for (int x = 0; x < ps; ++x)
      for (int j = 0; j < K; ++j) D(K + x, j) += w * g * rr[x] * v[j];
    for (int i = 0; i < K; ++i)
      for (int j = 0; j < K; ++j) {
        const int col = K + i * K + j;
        const double coef = g * v[i] * v[j];
        for (int t = 0; t < K; ++t) D(t, col) += coef * v[t];
        for (int x = 0; x < ps; ++x) D(K + x, col) += coef * w * rr[x];
      }
  }
  for (int x = 0; x < ps; ++x)
    for (int y = 0; y < ps; ++y) E(K + x, K + y) -= a.s[x] * a.s[y] / N;
  for (double& e : E.v) e /= N;

  // The derivatives in the means: through d, then the direct terms.
  Dense Dm(nn, K);
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < K; ++j)
      for (int t = 0; t < K; ++t) Dm(i, j) += D(i, t) * B0(t, j);
  for (int i = 0; i < K; ++i) {
    Dm(i, i) += sw;
    for (int x = K; x < nn; ++x) Dm(x, i) *= 2.0;
  }
  for (int i = 0; i < K; ++i)
    for (int j = 0; j < K; ++j) Dm(K + pa(i, j), i) += i == j ? 2.0 * l[j] : l[j];
  // The covariance columns contracted with (B0 (x) B0) Dp.
  Dense J(nn, nn);
  for (int i = 0; i < nn; ++i)
    for (int j = 0; j < K; ++j) J(i, j) = Dm(i, j);
  for (int lv = 0; lv < K; ++lv)
    for (int mv = 0; mv <= lv; ++mv) {
      const int col = K + pa(lv, mv);
      for (int i = 0; i < K; ++i)
        for (int j = 0; j < K; ++j) {
          const double f = lv == mv ? B0(i, lv) * B0(j, lv) : B0(i, lv) * B0(j, mv) + B0(i, mv) * B0(j, lv);
          if (f == 0.0) continue;
          const int full_col = K + i * K + j;
          for (int x = 0; x < nn; ++x) J(x, col) += D(x, full_col) * f;
        }
    }
  for (int col = K; col < nn; ++col) {
    for (int i = 0; i < K; ++i) J(i, col) *= 0.5;
    J(col, col) += sw2 - 1.0;
  }
  for (double& x : J.v) x /= N;
  Dense G(nn, nn);
  if (!sandwich(run, J, E, G)) {
    warning(run, 40, failure);
    return false;
  }
  // Gamma in the model's order: the equations' means (first here) behind
  // the covariances.
  const int n = ps + (a.mean_structure ? K : 0);
  auto place = [&](int x) { return x < ps ? K + x : x - ps; };
  r.Gamma.assign(packed_size(n), 0.0);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y <= x; ++y) r.Gamma[pa(x, y)] = 0.5 * (G(place(x), place(y)) + G(place(y), place(x)));
  if (T > 0) {
    // The robust moments' influence J^-1 psi against the further terms:
    // J^-1 times the mean of psi t'.
    Dense Ji = J;
    std::vector<int> ip(static_cast<std::size_t>(nn));
    int ierr = 0;
    INVSQM(run, Ji.v.data(), nn, 1.0e-15, ierr, ip.data(), -1);
    if (ierr != 0) return false;
    const Dense X = product(Ji, C);
    r.extra_cross.assign(static_cast<std::size_t>(n) * T, 0.0);
    for (int k = 0; k < T; ++k)
      for (int x = 0; x < n; ++x) r.extra_cross[static_cast<std::size_t>(k) * n + x] = X(place(x), k) / N;
  }
  return true;
}

void ROBSTW(Run& run, const CaseRobustArguments& a, CaseRobustResults& r) {
  r = CaseRobustResults{};
  if (!start_group(run)) return;
  if (!case_robust_gamma(run, a, r)) return;
  const int K = a.k, ps = K * (K + 1) / 2;
  const std::string failure = "YUAN-ZAVEZED SCALED CHI-SQUARE AND ";

  const std::vector<double> W = weight_of_fit(a);
  // The weight of the estimates' covariance: A itself for ML, else the
  // inverse of the model covariance matrix.
  std::vector<double> W1 = W;
  if (a.method != 3 && a.fit_weight == nullptr) {
    std::vector<double> sigma(static_cast<std::size_t>(ps)), A1;
    for (int x = 0; x < ps; ++x) sigma[x] = a.e[x] + a.s[x];
    if (invert_packed(run, sigma.data(), K, "MODLCOVA", A1) != 0) {
      model_statistics(run, a, W, W, r, true);
      r.robust_cov.clear();
      warning(run, 40, failure);
      return;
    }
    W1 = moment_weight(a, A1.data());
  }
  if (!model_statistics(run, a, W, W1, r, true)) warning(run, 40, failure);
}

bool huber_gamma(Run& run, const CaseRobustArguments& a, CaseRobustResults& r) {
  const int p = a.k, ps = p * (p + 1) / 2, nf = ps + p, N = a.N, T = a.extra == nullptr ? 0 : a.extra_count;
  const std::string failure = "HUBER CASE-ROBUST CHI-SQUARE AND ";
  double rk = 0.0;
  const double kappa = HUBRKAP(p, a.phi, &rk);
  std::vector<double> Rp;
  if (invert_packed(run, a.s, p, "ROBUST_S", Rp) != 0) {
    warning(run, 22, failure);
    return false;
  }
  const Dense R = full(Rp.data(), p);

  // Equations in the order covariances (packed pairs), then means; C the
  // further moments' terms against them (centred, so the equations'
  // constant parts add nothing).
  Dense J(nf, nf), B(nf, nf), C(nf, std::max(T, 1));
  std::vector<double> msum(packed_size(p), 0.0), z(static_cast<std::size_t>(p)),
      l(static_cast<std::size_t>(p)), g(static_cast<std::size_t>(nf)), h(static_cast<std::size_t>(ps));
  Dense H(ps, ps);  // the down-weighted cases' h h' terms
  for (int c = 0; c < N; ++c) {
    for (int i = 0; i < p; ++i) z[i] = a.X[static_cast<long>(i) * a.ldx + c] - a.means[i];
    for (int i = 0; i < p; ++i) {
      l[i] = 0.0;
      for (int j = 0; j < p; ++j) l[i] += R(i, j) * z[j];
    }
    const double d = a.distances[c];
    const bool down = d > rk;
    const double w = down ? rk / d : 1.0, w2 = w * w / kappa;
    const double d3 = down ? rk / (d * d * d) : 0.0, d4 = down ? rk * rk / (kappa * d * d * d * d) : 0.0;
    for (int i = 0; i < p; ++i)
      for (int j = 0; j <= i; ++j) g[pa(i, j)] = (w2 * l[i] * l[j] - R(i, j)) * (i == j ? 0.5 : 1.0);
    for (int i = 0; i < p; ++i) g[ps + i] = w * l[i];
    for (int x = 0; x < nf; ++x)
      for (int y = 0; y < nf; ++y) B(x, y) += g[x] * g[y];
    for (int k = 0; k < T; ++k)
      for (int x = 0; x < nf; ++x) C(x, k) += g[x] * a.extra[static_cast<long>(k) * N + c];
    for (int i = 0; i < p; ++i)
      for (int j = 0; j < p; ++j) J(ps + i, ps + j) += w * R(i, j) - d3 * l[i] * l[j];
    for (int i = 0; i < p; ++i)
      for (int av = 0; av < p; ++av)
        for (int bv = 0; bv <= av; ++bv) {
          const double t = av == bv ? w * R(i, av) * l[av] - 0.5 * d3 * l[i] * l[av] * l[av]
                                    : w * (R(i, av) * l[bv] + R(i, bv) * l[av]) - d3 * l[i] * l[av] * l[bv];
          J(ps + i, pa(av, bv)) += t;
        }
    for (int av = 0; av < p; ++av)
      for (int bv = 0; bv <= av; ++bv) {
        const double f = av == bv ? 0.5 : 1.0;
        for (int j = 0; j < p; ++j)
          J(pa(av, bv), ps + j) +=
              f * (w2 * (R(av, j) * l[bv] + l[av] * R(bv, j)) - 2.0 * d4 * l[j] * l[av] * l[bv]);
      }
    for (int i = 0; i < p; ++i)
      for (int j = 0; j <= i; ++j) msum[pa(i, j)] += w2 * l[i] * l[j];
    if (down) {
      for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j) h[pa(i, j)] = (i == j ? 1.0 : 2.0) * l[i] * l[j];
      for (int x = 0; x < ps; ++x)
        for (int y = 0; y < ps; ++y) H(x, y) += 0.5 * d4 * h[x] * h[y];
    }
  }
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) msum[pa(i, j)] -= 0.5 * N * R(i, j);
  std::vector<double> cc(packed_size(ps));
  dsum(msum.data(), Rp.data(), p, 1.0, cc.data());
  for (int x = 0; x < ps; ++x)
    for (int y = 0; y < ps; ++y) J(x, y) += cc[pk(x + 1, y + 1)] - H(x, y);
  for (double& x : J.v) x /= N;
  for (double& x : B.v) x /= N;
  Dense G(nf, nf);
  if (!sandwich(run, J, B, G)) {
    warning(run, 22, failure);
    return false;
  }
  // The equations' order is the model's: a mean structure keeps the
  // means' rows.
  const int n = ps + (a.mean_structure ? p : 0);
  r.Gamma.assign(packed_size(n), 0.0);
  for (int x = 0; x < n; ++x)
    for (int y = 0; y <= x; ++y) r.Gamma[pa(x, y)] = 0.5 * (G(x, y) + G(y, x));
  if (T > 0) {
    // The robust moments' influence J^-1 psi against the further terms.
    Dense Ji = J;
    std::vector<int> ip(static_cast<std::size_t>(nf));
    int ierr = 0;
    INVSQM(run, Ji.v.data(), nf, 1.0e-15, ierr, ip.data(), -1);
    if (ierr != 0) {
      warning(run, 22, failure);
      return false;
    }
    const Dense X = product(Ji, C);
    r.extra_cross.assign(static_cast<std::size_t>(n) * T, 0.0);
    for (int k = 0; k < T; ++k)
      for (int x = 0; x < n; ++x) r.extra_cross[static_cast<std::size_t>(k) * n + x] = X(x, k) / N;
  }
  return true;
}

void HUBRBST(Run& run, const CaseRobustArguments& a, CaseRobustResults& r) {
  r = CaseRobustResults{};
  if (!start_group(run)) return;
  if (!huber_gamma(run, a, r)) return;
  const std::string failure = "HUBER CASE-ROBUST CHI-SQUARE AND ";

  // W from the matrix that defines the information, so that U Delta = 0:
  // the model covariance matrix under ML (with its inverse in the means'
  // block). Taken from S under ML, U would not annihilate Delta, and with
  // every weight 1 tr(U Gamma) would differ from the Satorra-Zavezed trace
  // that scale invariance gives it.
  const std::vector<double> W = weight_of_fit(a);
  if (!model_statistics(run, a, W, W, r, false)) warning(run, 22, failure);
}

}  // namespace zav
