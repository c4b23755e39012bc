// The implied moments of the linear structural model eta = B eta + Gamma xi,
// cov(xi) = Phi:
//   A = (I - B)^-1 Gamma                  total effects of xi on eta,
//   cov(eta)     = A Phi A',
//   cov(eta, xi) = A Phi,
//   cov(xi)      = Phi,
// restricted to the measured variables (or to the variables and factors).
// Phi products run over the non-zero elements only (NPRH/IPP); A is read
// from CNU when Beta has off-diagonal elements, else from Gamma directly.
//
// Correlation structures: each dependent V's implied variance is held at
// t. Its error parameter is set to 0, the matrix formed, and the parameter
// solved from r = t - sigma_ii: var(V_i) holds g^2 phi for error
// coefficient g and error variance phi (or b^2 g_D^2 phi_D through a
// single factor F with loading b and disturbance coefficient g_D), so a
// free phi is r/g^2 and a free g is sqrt(r/phi). When the solved parameter
// also reaches other implied elements (the error covaries with another
// independent variable, loads on another dependent variable, or V_i is a
// predictor), the matrix is formed once more with the solved values. The
// diagonal is then set to t.
#include "model/implied_moments.h"

#include <cmath>
#include <vector>

#include "model/code_matrices.h"
#include "model/diagnostic_print.h"
#include "numerics/blas.h"
#include "numerics/numerics.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

inline long packed(long a, long b) { return a >= b ? a * (a - 1) / 2 + b : b * (b - 1) / 2 + a; }

// CNU(k, i) = sum over the non-zero rows r of Gamma column k of
// BINV(i, r) Gamma(r, k).
void total_effects(const BWVarsRecord& b, double* CNU, const double* GAMR, const std::int32_t* NGC,
                   const std::int32_t* LPGC, const double* BINV, const std::int32_t* ISG,
                   const double* GAMR1) {
  const int M = b.M, N = b.N;
  int start = 0;
  for (int k = 1; k <= N; ++k) {
    const int count = NGC[k - 1];
    for (int i = 1; i <= M; ++i) {
      double s = 0.0;
      for (int t = 0; t < count; ++t) {
        const int r = LPGC[start + t];
        s += BINV[(r - 1) * M + (i - 1)] * VALG(r, k, ISG, GAMR, M, GAMR1);
      }
      CNU[(i - 1) * N + (k - 1)] = s;
    }
    start += count;
  }
}

void print_rows(Run& run, const double* a, int rows, int columns) {
  for (int i = 1; i <= rows; ++i) {
    std::vector<double> row(columns);
    for (int j = 1; j <= columns; ++j) row[j - 1] = a[(j - 1) * rows + (i - 1)];
    model_print::reals(run, "", row.data(), columns, 10, 13, 4);
  }
}

// One solved error parameter of the correlation-structure rule.
struct Solved {
  int record = 0;      // -k: free Gamma value k; v: free Phi value v; 0: none
  int column = 0;      // the error's independent position
  int owner = 0;       // the dependent row whose equation holds the error
  double scale = 1.0;  // g^2 (or b^2 g_D^2) for a variance
};

}  // namespace

void NU(Run& run, double* CNU, double* BINV, const GammaValues& gamma, const BetaValues& beta,
        std::int32_t* IWORK, int ITER) {
  const std::int32_t *ISG = gamma.ISG, *NGC = gamma.NGC, *LPGC = gamma.LPGC, *ISB = beta.ISB;
  const double *GAMR = gamma.GAMR, *GAMR1 = gamma.GAMR1, *BETR = beta.BETR, *BETR1 = beta.BETR1;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  if (b.BOFFD == 0) {
    if (ITER == -9)
      for (int i = 1; i <= M; ++i)
        for (int k = 1; k <= N; ++k) CNU[(i - 1) * N + (k - 1)] = VALG(i, k, ISG, GAMR, M, GAMR1);
    return;
  }
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) BINV[(j - 1) * M + (i - 1)] = VALB(i, j, ISB, BETR, M, BETR1);
  int ierr = 0;
  INVSQM(run, BINV, M, 0.0, ierr, IWORK, ITER);
  // The cut-off is the single-precision constant 1.0E-12 as stored.
  const double tiny = static_cast<double>(1.0E-12f);
  for (long k = 0; k < static_cast<long>(M) * M; ++k)
    if (std::fabs(BINV[k]) < tiny) BINV[k] = 0.0;
  if (model_print::moments_on(run)) {
    report(run, "BINV(M,M) HAS THE FOLLOWING ELEMENTS.");
    print_rows(run, BINV, M, M);
  }
  total_effects(b, CNU, GAMR, NGC, LPGC, BINV, ISG, GAMR1);
  if (model_print::moments_on(run)) {
    report(run, " CNU(N,M) ARE:");
    print_rows(run, CNU, N, M);
  }
}

void CSIGMA(Run& run, double* SIGMA, const ImpliedMomentArrays& m, int ITER, int WITHF, bool CORSTR) {
  const std::int32_t *NPRH = m.NPRH, *IPP = m.IPP, *ISP = m.ISP, *ISG = m.ISG, *NGC = m.NGC, *LPGC = m.LPGC,
                     *ISB = m.ISB;
  double *W = m.W, *PHIR = m.PHIR, *CNU = m.CNU, *GAMR = m.GAMR, *BINV = m.BINV;
  std::int32_t* IWORK = m.IWORK;
  const double *BETR = m.BETR, *FIXED = m.FIXED;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  const double* PHIR1 = FIXED;
  const double* GAMR1 = FIXED + b.NXPHI;
  const double* BETR1 = FIXED + b.NXPHI + b.NXGAM;
  const bool offdiagonal_beta = b.BOFFD == 1;
  const int P = WITHF != 0 ? M : b.NDV;
  const int Q = WITHF != 0 ? b.NIV + b.NIF : b.NIV;
  auto gamma_code = [&](int i, int j) { return ISG[(j - 1) * M + (i - 1)]; };

  // Correlation structure, step 1: the error parameters to be solved start
  // at 0.
  std::vector<Solved> solved;
  if (CORSTR) {
    solved.resize(b.NDV);
    for (int i = 1; i <= b.NDV; ++i) {
      Solved& s = solved[i - 1];
      int c = GETED(run, i, ISG, M, N);
      if (c >= 1) {
        const std::int32_t code = gamma_code(i, c);
        if (code > 0) {
          GAMR[code - 1] = 0.0;
          s = {-code, c, i, 1.0};
        } else {
          const std::int32_t v = ISP[packed(c, c) - 1];
          if (v > 0) {
            const double g = VALG(i, c, ISG, GAMR, M, GAMR1);
            PHIR[v - 1] = 0.0;
            s = {v, c, i, g * g};
          }
        }
        continue;
      }
      // No E term: the error may come through the one factor the V loads on.
      bool gamma_row_empty = true;
      for (int j = 1; j <= N; ++j)
        if (gamma_code(i, j) != 0) gamma_row_empty = false;
      bool other_v = false;
      for (int j = 1; j <= b.NDV; ++j)
        if (j != i && ISB[(j - 1) * M + (i - 1)] != 0) other_v = true;
      int factors = 0, factor = 0;
      for (int j = b.NDV + 1; j <= M; ++j)
        if (ISB[(j - 1) * M + (i - 1)] != 0) {
          ++factors;
          factor = j;
        }
      if (!gamma_row_empty || other_v || factors != 1) continue;
      c = GETED(run, factor, ISG, M, N);
      if (c < 1) continue;
      const std::int32_t v = ISP[packed(c, c) - 1];
      if (v <= 0) continue;
      const double loading = VALB(i, factor, ISB, BETR, M, BETR1);
      const double gd = VALG(factor, c, ISG, GAMR, M, GAMR1);
      PHIR[v - 1] = 0.0;
      s = {v, c, factor, loading * loading * gd * gd};
    }
  }

  if (offdiagonal_beta)
    NU(run, CNU, BINV, GammaValues{ISG, GAMR, GAMR1, NGC, LPGC}, BetaValues{ISB, BETR, BETR1}, IWORK, ITER);

  if (model_print::moments_on(run)) {
    report(run, " THIS IS THE BEGINNING OF ROUTINE CSIGMA");
    model_print::reals(run, " BETR =", BETR, b.NFBET, 8, 13, 6);
    model_print::reals(run, " BETR1=", BETR1, b.NXBET, 8, 13, 6);
    model_print::reals(run, " GAMR =", GAMR, b.NFGAM, 8, 13, 6);
    model_print::reals(run, " GAMR1=", GAMR1, b.NXGAM, 8, 13, 6);
    model_print::reals(run, " PHIR =", PHIR, b.NFPHI, 8, 13, 6);
    model_print::reals(run, " PHIR1=", PHIR1, b.NXPHI, 8, 13, 6);
  }

  // Without off-diagonal Betas the rows of Gamma are read whole, each with
  // the places of its nonzero elements: the sums below skip only exact
  // zero terms, in order, so they are the same to the bit.
  std::vector<double> gamma_rows;
  std::vector<int> gamma_places, gamma_start;
  auto form = [&]() {
    if (!offdiagonal_beta) {
      gamma_rows.assign(static_cast<std::size_t>(P) * N, 0.0);
      gamma_places.clear();
      gamma_start.assign(static_cast<std::size_t>(P) + 1, 0);
      for (int l = 1; l <= P; ++l) {
        for (int k = 1; k <= N; ++k) {
          const double v = VALG(l, k, ISG, GAMR, M, GAMR1);
          gamma_rows[static_cast<std::size_t>(l - 1) * N + (k - 1)] = v;
          if (v != 0.0) gamma_places.push_back(k - 1);
        }
        gamma_start[l] = static_cast<int>(gamma_places.size());
      }
    }
    for (int i = 1; i <= P; ++i) {
      // W = row i of A Phi.
      int start = 0;
      for (int k = 1; k <= N; ++k) {
        double s = 0.0;
        const int count = NPRH[k - 1];
        for (int t = 0; t < count; ++t) {
          const int l = IPP[start + t];
          const double a = offdiagonal_beta ? CNU[(i - 1) * N + (l - 1)]
                                            : gamma_rows[static_cast<std::size_t>(i - 1) * N + (l - 1)];
          s += VALP(l, k, ISP, PHIR, b.N2, PHIR1) * a;
        }
        W[k - 1] = s;
        start += count;
      }
      for (int j = 1; j <= Q; ++j) SIGMA[packed(P + j, i) - 1] = W[j - 1];
      for (int l = 1; l <= i; ++l) {
        double s = 0.0;
        if (offdiagonal_beta) {
          s = blas::ddot(N, W, 1, CNU + static_cast<long>(l - 1) * N, 1);
        } else {
          const double* row = gamma_rows.data() + static_cast<std::size_t>(l - 1) * N;
          for (int t = gamma_start[l - 1]; t < gamma_start[l]; ++t)
            s += row[gamma_places[t]] * W[gamma_places[t]];
        }
        SIGMA[packed(i, l) - 1] = s;
      }
    }
    for (int i = 1; i <= Q; ++i)
      for (int j = 1; j <= i; ++j) SIGMA[packed(P + i, P + j) - 1] = VALP(i, j, ISP, PHIR, b.N2, PHIR1);
  };
  form();

  if (CORSTR) {
    const double t = run.SPECIFICATIONS.SmoothingMode == 2 ? 1.0 + run.SPECIFICATIONS.RidgeConstant : 1.0;
    bool coefficient_solved = false;
    bool form_again = false;
    // With means (the constant last) the raw diagonal is the central one
    // plus the squared mean; the unit diagonal is the central one's. The
    // errors are uncorrelated with the constant, so solving them leaves
    // the means as they are.
    const bool means = b.IANALY == 3 && Q > 0;
    auto mean_square = [&](int i) {
      if (!means) return 0.0;
      const double mu = SIGMA[packed(P + Q, i) - 1];
      return mu * mu;
    };
    for (int i = 1; i <= b.NDV; ++i) {
      const Solved& s = solved[i - 1];
      if (s.record == 0) continue;
      const double r = t - (SIGMA[packed(i, i) - 1] - mean_square(i));
      bool changed = false;
      if (s.record > 0) {
        PHIR[s.record - 1] = s.scale != 0.0 ? r / s.scale : r;
        changed = PHIR[s.record - 1] != 0.0;
      } else if (r > 0.0) {
        const double phi = VALP(s.column, s.column, ISP, PHIR, b.N2, PHIR1);
        if (phi > 0.0) {
          GAMR[-s.record - 1] = std::sqrt(r / phi);
          coefficient_solved = changed = true;
        }
      }
      if (!changed) continue;
      // Does the solved parameter reach elements other than this diagonal?
      if (s.record < 0)
        for (int j = 1; j <= N; ++j)
          if (j != s.column && ISP[packed(s.column, j) - 1] != 0) form_again = true;
      for (int l = 1; l <= M; ++l)
        if (l != s.owner && gamma_code(l, s.column) != 0) form_again = true;
      if (offdiagonal_beta)
        for (int l = 1; l <= M; ++l)
          if (l != s.owner && BINV[(s.owner - 1) * M + (l - 1)] != 0.0) form_again = true;
    }
    if (offdiagonal_beta && (coefficient_solved || form_again))
      total_effects(b, CNU, GAMR, NGC, LPGC, BINV, ISG, GAMR1);
    if (form_again) form();
    for (int i = 1; i <= b.NDV; ++i) {
      SIGMA[packed(i, i) - 1] = t + mean_square(i);
      IWORK[i - 1] = solved[i - 1].record;
    }
  }

  if (model_print::moments_on(run)) {
    PNTSYM(run, SIGMA, P + Q);
    report(run, " THIS IS THE END OF ROUTINE CSIGMA.");
  }
}

}  // namespace zav
