// Minimum trace factor analysis: the diagonal Psi of unique variances that
// keeps S - Psi positive semidefinite with the least common variance
// tr(S - Psi), and the lower bounds to the reliability of the composite
// derived from it (Bentler and Woodward, 1980, "Inequalities among lower
// bounds to reliability: with applications to test construction and factor
// analysis", Psychometrika 45, 249-267; Shapiro, 1982, "Rank-reducibility
// of a symmetric matrix and sampling theory of minimum trace factor
// analysis", Psychometrika 47, 187-199; the correction of Li and Bentler,
// 2011). Four passes:
//   1  psi free in sign (the dimension-free bound),
//   2  psi = x^2 (the greatest lower bound), 3 the same on a subset,
//   4  max 1 - mu(Psi), mu the smallest eigenvalue of S^-1/2 Psi S^-1/2
//      (Shapiro's bound for a weighted composite).
// Each pass is sequential quadratic programming: a damped BFGS model of
// the Lagrangian (Powell, 1978), the eigenvalue constraints f_j(Psi) >= 0
// linearised through df_j/dpsi_i = -g_ji^2 (g_j the eigenvector of f_j,
// with the pair products g_j1 g_j2 as equalities over a cluster of near
// zero eigenvalues, Fletcher 1985), solved by QPGEN2, an exact penalty
// merit function with a line search, and restarts.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "estimation/estimation_kernel.h"
#include "factor/reliability.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

constexpr int kMaxIterations = 500;
constexpr double kNotComputed = -9.0;

std::ptrdiff_t at(int i, int j, int ld) { return static_cast<std::ptrdiff_t>(j) * ld + i; }
int pk(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }  // 0-based

// The arrays of one pass, carved from the caller's reals.
struct MtfArrays {
  double *par, *prev, *trial, *cols, *grad, *glag, *glagprev, *lam, *rhs, *qpw, *s, *y, *Hp, *r, *Hf, *E,
      *fv1, *fv2, *f, *G, *w, *Amat, *dir, *M, *P;
};

MtfArrays carve(double* work, int n) {
  const int npack = n * (n + 1) / 2;
  const int ncol = npack + n;
  double* p = work;
  auto take = [&](long size) {
    double* a = p;
    p += size;
    return a;
  };
  MtfArrays a{};
  a.par = take(n);
  a.prev = take(n);
  a.trial = take(n);
  a.cols = take(static_cast<long>(n) * ncol);
  a.grad = take(n);
  a.glag = take(n);
  a.glagprev = take(n);
  a.lam = take(ncol);
  a.rhs = take(ncol);
  a.qpw = take(2L * n + n * (n + 5) / 2 + 2L * npack + 1);
  a.s = take(n);
  a.y = take(n);
  a.Hp = take(npack);
  a.r = take(n);
  a.Hf = take(static_cast<long>(n) * n);
  a.E = take(npack);
  a.fv1 = take(n);
  a.fv2 = take(n);
  a.f = take(n);
  a.G = take(static_cast<long>(n) * n);
  a.w = take(n);
  a.Amat = take(static_cast<long>(n) * ncol);
  a.dir = take(n);
  a.M = take(static_cast<long>(n) * n);
  a.P = take(npack);
  return a;
}

struct Pass {
  Run& run;
  int n, npack, pass, kind, slot;
  double* S;
  double* T;
  int* U;
  double* V;
  int* iact;
  MtfArrays a;
  double total = 0.0;  // 1'S1
  double tau = 0.0;    // tr(S - Psi) at the current iterate
  double lmax = 0.0;
  int npos = 0;
  int nact = 0;

  double psi_of(const double* p, int i) const { return kind == 2 ? p[i] * p[i] : p[i]; }

  // E = S - Psi(p), its trace, and its eigenvalues ascending in f with the
  // eigenvectors in the columns of G. False when the decomposition fails.
  bool decompose(const double* p) {
    for (int i = 0; i < npack; ++i) a.E[i] = S[i];
    tau = 0.0;
    for (int i = 0; i < n; ++i) {
      a.E[pk(i, i)] -= psi_of(p, i);
      tau += a.E[pk(i, i)];
    }
    for (int i = 0; i < npack; ++i) a.P[i] = a.E[i];
    int ierr = 0;
    EIGSYM(n, n, npack, a.P, a.w, 1, a.Amat, a.fv1, a.fv2, ierr);
    if (ierr != 0) return false;
    for (int j = 0; j < n; ++j) {
      a.f[j] = a.w[n - 1 - j];
      for (int i = 0; i < n; ++i) a.G[at(i, j, n)] = a.Amat[at(i, n - 1 - j, n)];
    }
    return true;
  }

  // The eigenvalues of M Psi M ascending in w (vectors in Amat when asked).
  bool scaled_psi(const double* p, bool vectors) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += a.M[at(i, k, n)] * psi_of(p, k) * a.M[at(k, j, n)];
        a.P[pk(i, j)] = sum;
      }
    int ierr = 0;
    EIGSYM(n, n, npack, a.P, a.fv1, vectors ? 1 : 0, a.Amat, a.r, a.fv2, ierr);
    if (ierr != 0) return false;
    for (int j = 0; j < n; ++j) a.w[j] = a.fv1[n - 1 - j];
    return true;
  }

  // The weights h = M v into T, v the eigenvector of the smallest
  // eigenvalue of M Psi M (as scaled_psi left it).
  void weights() {
    const double* v = a.Amat + at(0, n - 1, n);
    for (int i = 0; i < n; ++i) {
      double h = 0.0;
      for (int l = 0; l < n; ++l) h += a.M[at(i, l, n)] * v[l];
      T[i] = h;
    }
  }

  // Kind 3's merit part 1 - mu; false when mu is not well separated.
  bool shapiro_merit(const double* p, double& merit) {
    if (n < 2 || !scaled_psi(p, false)) return false;
    if (std::abs(a.w[0] - a.w[1]) < 1e-12) return false;
    merit = 1.0 - a.w[0];
    return true;
  }

  bool metric() {
    for (int i = 0; i < npack; ++i) a.P[i] = S[i];
    int ierr = 0;
    EIGSYM(n, n, npack, a.P, a.w, 1, a.Amat, a.fv1, a.fv2, ierr);
    if (ierr != 0) return false;
    for (int j = 0; j < n; ++j) a.fv1[j] = a.w[j] > 0.0 ? 1.0 / std::sqrt(a.w[j]) : 1.0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += a.Amat[at(i, k, n)] * a.fv1[k] * a.Amat[at(j, k, n)];
        a.M[at(i, j, n)] = sum;
      }
    return true;
  }

  // The merit of a trial point (f, g replaced); false when it has no value.
  bool trial_merit(const double* p, double& merit) {
    if (!decompose(p)) return false;
    double neg = 0.0;
    npos = 0;
    for (int i = 0; i < n; ++i) {
      if (a.f[i] <= 0.0) neg -= a.f[i];
    }
    for (int i = 0; i < n; ++i) npos += static_cast<float>(a.f[i] - a.f[0]) >= 0.01f;
    const double pen = lmax * neg;
    if (kind == 3) {
      double m = 0.0;
      if (!shapiro_merit(p, m)) return false;
      merit = pen + m;
      return true;
    }
    merit = 0.5 * (tau + pen);
    return merit >= 0.0;
  }

  double coefficient(const double* p) const {
    if (kind != 3) {
      double sum = 0.0;
      for (int i = 0; i < n; ++i) sum += psi_of(p, i);
      return total == 0.0 ? 0.0 : (total - sum) / total;
    }
    const double tst = QFORM(T, S, n);
    double tpt = 0.0;
    for (int i = 0; i < n; ++i) tpt += T[i] * T[i] * p[i];
    return tst == 0.0 ? 0.0 : (tst - tpt) / tst;
  }

  void lagrangian_gradient(const double* cols, double* out) const {
    for (int i = 0; i < n; ++i) out[i] = a.grad[i];
    for (int j = 0; j < nact; ++j) {
      const double* c = cols + static_cast<std::ptrdiff_t>(iact[j] - 1) * n;
      for (int i = 0; i < n; ++i) out[i] += a.lam[j] * c[i];
    }
  }

  enum class Outcome { Success, NoConvergence, Failure };
  Outcome run_pass();
};

Pass::Outcome Pass::run_pass() {
  int k = 0, m = 1;
  bool first_call = true;
  for (;;) {  // restart block
    const int k0 = k;
    bool restarted = false;
    bool failure = false;
    for (int i = 0; i < n; ++i) a.trial[i] = a.par[i];
    if (!decompose(a.par)) failure = true;
    for (int i = 0; i < npack; ++i) a.Hp[i] = 0.0;
    for (int i = 0; i < n; ++i) a.Hp[pk(i, i)] = 1.0;
    if (!failure && kind == 3 && !metric()) failure = true;
    nact = 0;
    double phi = 1e30;
    bool first = true;
    bool last_failed = false;
    while (!failure && !restarted) {
      ++k;
      const double phi_prev = phi;
      if (!first) {
        for (int i = 0; i < n; ++i) {
          a.prev[i] = a.par[i];
          a.par[i] = a.trial[i];
        }
        lagrangian_gradient(a.cols, a.glagprev);
      }
      // Objective gradient.
      if (kind == 1) {
        for (int i = 0; i < n; ++i) a.grad[i] = -1.0;
      } else if (kind == 2) {
        for (int i = 0; i < n; ++i) a.grad[i] = -a.par[i];
      } else {
        if (!scaled_psi(a.par, true)) {
          failure = true;
          break;
        }
        weights();
        for (int i = 0; i < n; ++i) a.grad[i] = -T[i] * T[i];
      }
      // Cluster of the smallest eigenvalues.
      if (!first_call && !first) {
        m = 0;
        for (int i = 0; i < n; ++i) m += static_cast<float>(a.f[i] - a.f[0]) < 0.01f;
        while (m > 1 && std::find(iact, iact + nact, m) == iact + nact) --m;
      }
      const int meq = m * (m - 1) / 2;
      const int q = meq + n;
      {
        int c = 0;
        auto column = [&](int j1, int j2) {
          double* col = a.cols + static_cast<std::ptrdiff_t>(c++) * n;
          for (int i = 0; i < n; ++i) {
            col[i] = a.G[at(i, j1, n)] * a.G[at(i, j2, n)];
            if (kind == 2) col[i] *= a.par[i];
          }
        };
        for (int j2 = 1; j2 < m; ++j2)
          for (int j1 = 0; j1 < j2; ++j1) column(j1, j2);
        for (int j = 0; j < n; ++j) column(j, j);
      }
      if (!first) {
        lagrangian_gradient(a.cols, a.glag);
        for (int i = 0; i < n; ++i) {
          a.s[i] = a.par[i] - a.prev[i];
          a.y[i] = a.glag[i] - a.glagprev[i];
        }
        MLPSVC(n, a.Hp, a.s, a.fv1);  // Hs
        double sHs = 0.0, sy = 0.0;
        for (int i = 0; i < n; ++i) {
          sHs += a.s[i] * a.fv1[i];
          sy += a.s[i] * a.y[i];
        }
        if (sHs < 1e-12) {
          failure = true;
          break;
        }
        const double theta = sy >= 0.2 * sHs ? 1.0 : 0.8 * sHs / (sHs - sy);
        double sr = 0.0;
        for (int i = 0; i < n; ++i) {
          a.r[i] = theta * a.y[i] + (1.0 - theta) * a.fv1[i];
          sr += a.s[i] * a.r[i];
        }
        if (sr < 1e-12) {
          failure = true;
          break;
        }
        for (int i = 0; i < n; ++i)
          for (int j = 0; j <= i; ++j) a.Hp[pk(i, j)] += -a.fv1[i] * a.fv1[j] / sHs + a.r[i] * a.r[j] / sr;
      }
      // The quadratic program for the step d.
      SYM(a.Hp, a.Hf, n, npack);
      const double beta = kind == 3 ? 1.0 : 0.5;
      for (int i = 0; i < n; ++i) a.w[i] = -a.grad[i];
      for (long i = 0; i < static_cast<long>(n) * q; ++i) a.Amat[i] = -a.cols[i];
      for (int j = 0; j < q; ++j) a.rhs[j] = j < meq ? 0.0 : -beta * a.f[j - meq];
      double value = 0.0;
      int iter[2] = {0, 0};
      int ierr = 0;
      QPGEN2(QuadraticObjective{a.Hf, a.w, n, n}, a.dir, value, LinearConstraints{a.Amat, a.rhs, n, q, meq},
             iact, nact, iter, a.qpw, ierr);
      if (ierr != 0) {
        failure = true;
        break;
      }
      double conv = 0.0;
      for (int i = 0; i < n; ++i)
        conv = std::max(conv, std::abs(a.dir[i]) / std::max(1.0, std::abs(a.par[i])));
      lmax = 0.0;
      for (int j = 0; j < nact; ++j) {
        a.lam[j] = a.qpw[2 * n + std::min(q, n) + j];
        lmax = std::max(lmax, a.lam[j]);
      }
      // Merit at the current iterate.
      double neg = 0.0;
      for (int i = 0; i < n; ++i)
        if (a.f[i] < 0.0) neg -= a.f[i];
      if (kind != 3) {
        phi = 0.5 * (tau + lmax * neg);
        if (phi < 0.0) {
          failure = true;
          break;
        }
      } else {
        double mm = 0.0;
        if (!shapiro_merit(a.par, mm)) {
          failure = true;
          break;
        }
        phi = lmax * neg + mm;
      }
      if ((0.2 * phi > phi_prev && k - k0 >= 2) || (0.4 * phi > phi_prev && k - k0 >= 6)) {
        restarted = true;
        break;
      }
      // Line search along d.
      bool accepted = false, accepted_first = false;
      auto try_step = [&](double alpha, double& merit) {
        for (int i = 0; i < n; ++i) a.trial[i] = a.par[i] + alpha * a.dir[i];
        return trial_merit(a.trial, merit);
      };
      double merit = 0.0;
      if (first && try_step(2.0, merit) && merit < phi * 1.000000000001) accepted = accepted_first = true;
      if (!accepted) {
        float alf[3] = {0.0f, 0.0f, 0.0f}, fv[3] = {static_cast<float>(phi), 0.0f, 0.0f};
        bool ok[3] = {true, false, false};
        int count = 0;
        float alpha = 1.0f;
        NEWALF(0.001f, count, alf, fv, ok, alpha);
        for (;;) {
          const bool has = try_step(alpha, merit);
          if (has && merit < phi * 1.000000000001) {
            accepted = true;
            accepted_first = count == 1;
            break;
          }
          if (has) {
            fv[1] = static_cast<float>(merit);
            ok[1] = true;
          }
          NEWALF(0.001f, count, alf, fv, ok, alpha);
          if (count < 0) break;
        }
      }
      const double rho = coefficient(a.trial);
      const double crit = std::max(static_cast<double>(run.TECH.CONVCR), 0.001);
      if (accepted_first && rho >= -0.01 && rho <= 1.01 && conv < crit) {
        V[slot] = std::clamp(rho, 0.0, 1.0);
        // Shapiro's weights at the accepted point itself.
        if (kind == 3 && scaled_psi(a.trial, true)) weights();
        return Outcome::Success;
      }
      if (k >= kMaxIterations) return Outcome::NoConvergence;
      const bool both_failed = !accepted && last_failed;
      last_failed = !accepted;
      if (both_failed && k - k0 >= 6) {
        restarted = true;
        break;
      }
      first = false;
      first_call = false;
    }
    first_call = false;
    if (failure && k - k0 <= 2) return Outcome::Failure;
    // A restart: from the current parameters.
  }
}

}  // namespace

long mtfsub_reals(int n) { return static_cast<long>(n) * n * n + 10L * n * n + 24L * n + 1; }

void GETPSI(const double* S, double* C, int n, int npack, int pass, int analysis, int* iwork, double* psi,
            double* T) {
  if (pass == 1 || pass == 3) {
    for (int i = 0; i < npack; ++i) C[i] = S[i];
    if (analysis != 2) STAND(C, n, iwork, C);
    for (int i = 0; i < n; ++i) {
      double largest = 0.0;
      for (int j = 0; j < n; ++j)
        if (j != i) largest = std::max(largest, std::abs(C[pk(i, j)]));
      psi[i] = std::max(0.1, 1.0 - largest) * S[pk(i, i)];
      if (pass == 1) T[i] = psi[i];
      if (pass == 3) psi[i] = std::sqrt(psi[i]);
    }
  } else if (pass == 2) {
    for (int i = 0; i < n; ++i) psi[i] = T[i] > 0.0 ? std::sqrt(T[i]) : T[i];
  } else {
    for (int i = 0; i < n; ++i) psi[i] = T[i];
  }
}

void MTFLOAD(int kind, int n, const double* psi, const double* S, double* loadings, double* ones, double* C) {
  const int npack = n * (n + 1) / 2;
  for (int i = 0; i < npack; ++i) C[i] = S[i];
  for (int i = 0; i < n; ++i) {
    C[pk(i, i)] -= kind == 2 ? psi[i] * psi[i] : psi[i];
    ones[i] = 1.0;
  }
  MLPSVC(n, C, ones, loadings);
  const double total = QFORM(ones, C, n);
  const double scale = total > 0.0 ? std::sqrt(total) : 1.0;
  for (int i = 0; i < n; ++i) loadings[i] /= scale;
  // Relative to the first loading, which the generated model fixes at 1.
  const double first = loadings[0];
  if (first != 0.0)
    for (int i = 0; i < n; ++i) loadings[i] /= first;
}

void MTFSUB(Run& run, int n, double* S, double* work, int* iact, double* T, int* U, double* V, int pass) {
  const int npack = n * (n + 1) / 2;
  static constexpr int kSlot[5] = {0, 3, 0, 2, 5};
  Pass p{run, n, npack, pass,          pass == 1 ? 1 : (pass == 4 ? 3 : 2), kSlot[pass], S, T,
         U,   V, iact,  carve(work, n)};
  U[p.slot] = 3;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) p.total += S[pk(i, j)];
  GETPSI(S, p.a.P, n, npack, pass, run.BWVARS.IANALY, iact, p.a.par, T);
  Pass::Outcome outcome = Pass::Outcome::Failure;
  if (pass == 4 && n < 2) {
    // Shapiro's pass needs two eigenvalues to separate.
    outcome = Pass::Outcome::Failure;
  } else {
    outcome = p.run_pass();
  }
  if (outcome == Pass::Outcome::Success) {
    U[p.slot] = 0;
    const double* x = p.a.trial;
    if (pass <= 2) {
      const int corrected = p.slot + 1;
      const double ncases = run.BWVARS.NCASES;
      const double df = ncases - p.npos - 1.0;
      if (df <= 0.0) {
        U[corrected] = 3;
      } else {
        U[corrected] = 0;
        V[corrected] = std::clamp(1.0 - (ncases - 1.0) / df * (1.0 - V[p.slot]), 0.0, 1.0);
      }
      const int stage = run.RELINF.RELSTAGE;
      if (stage == 1 || stage == 3) {
        MTFLOAD(pass, n, x, S, p.a.r, p.a.fv1, p.a.P);
        for (int i = 0; i < n; ++i) S[i] = p.a.r[i];
        return;
      }
    }
    if (pass == 1)
      for (int i = 0; i < n; ++i) T[i] = x[i];
    if (pass == 2 || pass == 3)
      for (int i = 0; i < n; ++i) S[i] = x[i] * x[i];
  } else if (outcome == Pass::Outcome::NoConvergence) {
    U[p.slot] = 1;
  }
  // End block.
  if ((pass == 2 || pass == 3) && U[p.slot] != 0) {
    double bound = kNotComputed;
    int common = 0, rank = 0;
    GLBBW(S, n, bound, common, rank, p.a.par, GlbWork{p.a.Hf, p.a.P, p.a.s, p.a.y, p.a.fv1, p.a.fv2});
    if (bound >= 0.0) {
      V[p.slot] = bound;
      U[p.slot] = 0;
      S[0] = -1.0;
    }
  }
  if (pass == 4 && U[p.slot] == 0) {
    int negative = 0;
    for (int i = 0; i < n; ++i) negative += T[i] < 0.0;
    if (2 * negative > n)
      for (int i = 0; i < n; ++i) T[i] = -T[i];
  }
}

}  // namespace zav
