// Small routines around the iterations: marks of error-term parameters
// (DIRFLG), latent-interaction fixes (INTFIX), re-centring of the
// fourth-order weights (WGTFIX), means from constraints (CEMEAN), block
// copies and sign fixes of the swept information matrix (COPYH, SCHINV),
// the information file (HSAVE, HREAD), the threshold merge (MERGWT) and
// the threshold gathering (MOVTHD).
//
// A group's block of a packed matrix with k0 parameters before it has its
// element (i, j), j <= i, at KD(i) + k0 i + j from the block's first
// element.
#include <algorithm>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"

namespace zav {

// Works on caller-owned arrays, where a group's parameters stand in the order Phi, Gamma, Beta and
// symmetric matrices are packed by rows of the lower triangle. HREAD reads back what HSAVE writes,
// so both must keep one record order. DIRFLG gets a column c from GETED for a dependent variable
// and marks the coefficient there, at NFPHI + d, if it has a parameter number, or else the number
// on diagonal c of isp. When neither has one, nothing is marked or counted.
void DIRFLG(Run& run, std::int32_t* marks, const std::int32_t* isp, const std::int32_t* isg, int& count,
            bool count_on) {
  const BWVarsRecord& b = run.BWVARS;
  for (int j = 1; j <= b.NDV; ++j) {
    const int c = GETED(run, j, isg, b.M, b.N);
    if (c < 1) continue;
    const std::int32_t d = isg[(c - 1) * b.M + (j - 1)];
    if (d < 1) {
      const std::int32_t code = isp[c * (c + 1) / 2 - 1];
      if (code < 1) continue;
      marks[code - 1] = 1;
    } else {
      marks[b.NFPHI + d - 1] = 1;
    }
    if (count_on) ++count;
  }
}

// Only marked parameters among the first NFPHI are touched. The zero test is exact: 0.0 gives
// status 21, another value -20. Mode 1 also sets the packed diagonal, for i = 3 at index 5.
void INTFIX(Run& run, const std::int32_t* marks, const double* values, std::int32_t* status, double* cov,
            double* se, int mode) {
  for (int i = 1; i <= run.BWVARS.NFPHI; ++i) {
    if (marks[i - 1] <= 0) continue;
    if (mode <= 1) {
      status[i - 1] = values[i - 1] == 0.0 ? 21 : -20;
      if (mode == 1) cov[i * (i + 1) / 2 - 1] = 1.0e-20;
    } else if (mode == 2) {
      se[i - 1] = -1.0;
    } else if (mode == 3) {
      se[i - 1] = 0.0;
    }
  }
}

// Each element gains the product of a less that of a + b: with a = 1 and b = 2 it changes by 1 - 9
// = -8.
void WGTFIX(int n, double* G, const double* a, const double* b) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      G[i * (i - 1) / 2 + j - 1] += a[j - 1] * a[i - 1] - (a[j - 1] + b[j - 1]) * (a[i - 1] + b[i - 1]);
}

void CEMEAN(Run& run, double* ce, const float* C) {
  const BWVarsRecord& b = run.BWVARS;
  const int ld = run.RunTotals.JLPGB;
  // Only the constraints that exist: there may be fewer than dependent V's.
  const int last = std::min(b.NDV, run.RunTotals.JNCON);
  for (int k = 1; k <= last; ++k) {
    double sum = 0.0;
    for (int i = 1; i <= b.NFPHI; ++i) sum += ce[i - 1] * C[(k - 1) * ld + (i - 1)];
    // The first nonzero coefficient after the Phi parameters picks the one solved for. Only its
    // sign counts, so it must be 1 or -1: sum 3 gives -3 or 3.
    for (int p = b.NFPHI + 1; p <= b.NFREE; ++p) {
      const float c = C[(k - 1) * ld + (p - 1)];
      if (c == 0.0f) continue;
      ce[p - 1] = c > 0.0f ? -sum : sum;
      break;
    }
  }
}

// KD serves both sides: with k0 = 2, D's first element comes from row 3, column 3 of H.
void COPYH(const double* H, double* D, int n, int k0, const int* KD) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) D[KD[i - 1] + j - 1] = H[KD[k0 + i - 1] + k0 + j - 1];
}

void SCHINV(Run& run, double* H, const std::int32_t* status, const int* kd, int k0) {
  const BWVarsRecord& b = run.BWVARS;
  const int m = b.NFPHI + b.NFGAM, npar = b.NFREE;
  auto at = [&](int i, int j) -> double& {
    if (i < j) std::swap(i, j);
    return H[kd[i - 1] + static_cast<long>(k0) * i + j - 1];
  };
  const long first = static_cast<long>(m) * k0 + static_cast<long>(m) * (m + 1) / 2;
  for (long r = 0; r < first; ++r) H[r] = -H[r];
  // Beta rows change sign only among themselves; their elements with Phi and Gamma keep theirs.
  if (b.NFBET > 0)
    for (int i = m + 1; i <= npar; ++i)
      for (int j = m + 1; j <= i; ++j) at(i, j) = -at(i, j);
  for (int i = 1; i <= npar; ++i) {
    if (status[i - 1] <= 0) continue;
    // An element between two rows of positive status is negated twice and so keeps its sign, while
    // a diagonal element flips once.
    for (int j = 1; j <= npar; ++j) at(i, j) = -at(i, j);
  }
}

void HSAVE(Run& run, const double* H, const double* g, int unit, int count, double* S, int mode,
           const RouteRows* route) {
  const bool lm = run.LMTON;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
  // S must be read before the write below, which replaces the record it comes from.
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML || mode == 2) {
    run.units.rewind(unit);
    run.units.read_unformatted(unit, S, bytes);
  }
  run.units.rewind(unit);
  run.units.write_unformatted(unit, H, bytes);
  if (mode == 2 || lm) {
    const bool second = mode == 2 || (mode == 1 && lm);
    run.units.write_unformatted(unit, second ? S : H, bytes);
  }
  const int q = information_constraint_rows(run), p = run.RunTotals.JLPGB;
  if (lm && q > 0) {
    const double* Mx = mode == 1 ? S : H;
    // The user's constraints are the first rows after the parameters
    // (the thresholds' own constraints follow them on the route).
    const int n = route != nullptr ? route->parameters : p;
    auto row = [&](int r) { return Mx + static_cast<long>(r) * (r - 1) / 2; };
    std::vector<double> model(static_cast<std::size_t>(p));
    for (int k = 1; k <= q; ++k) {
      const double* r = row(n + k);
      for (int i = 0; i < p; ++i)
        model[static_cast<std::size_t>(i)] = r[route != nullptr ? route->model[i] : i];
      run.units.write_unformatted(unit, model.data(), sizeof(double) * p);
    }
    // Row k of the constraints' own triangle has k values. With the q model rows before and the
    // gradient part after, that makes 2q + 1 records, the number HREAD skips.
    for (int k = 1; k <= q; ++k) run.units.write_unformatted(unit, row(n + k) + n, sizeof(double) * k);
    run.units.write_unformatted(unit, g + n, sizeof(double) * q);
  }
  // The caller's H does not survive the call in these modes: it leaves with S under MUML and zeros
  // under ML.
  double* Hw = const_cast<double*>(H);
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML)
    std::copy(S, S + count, Hw);
  else if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML)
    std::fill(Hw, Hw + count, 0.0);
}

void HREAD(Run& run, double* H, int unit, int count) {
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
  run.units.rewind(unit);
  run.units.read_unformatted(unit, H, bytes);
  // The second record overwrites the first in H, so HSAVE must have written two: mode 2 or LMTON.
  run.units.read_unformatted(unit, H, bytes);
  const int q = information_constraint_rows(run);
  if (run.LMTON && q > 0) {
    std::vector<unsigned char> skip;
    for (int k = 0; k < 2 * q + 1; ++k) run.units.read_unformatted(unit, skip);
  }
}

void MERGWT(int nobs, int nv, int t, const double* A, double* W) {
  int m0 = nv * (nv + 1) / 2;
  if (nobs != nv) m0 -= 1;
  const int e0 = nobs * (nobs - 1) / 2;
  for (long r = static_cast<long>(m0) * (m0 + 1) / 2; r < static_cast<long>(m0 + t) * (m0 + t + 1) / 2; ++r)
    W[r] = 0.0;
  for (int r = 1; r <= t; ++r) {
    const long R = m0 + r;
    const long arow = static_cast<long>(e0 + r) * (e0 + r - 1) / 2;
    long next = 0;
    for (int a = 2; a <= nobs; ++a)
      for (int b = 1; b <= a - 1; ++b) {
        // A has no diagonal elements, so positions 1, 3, 6 stay zero: (2,1), (3,1), (3,2) go to 2,
        // 4, 5.
        const long pos = a * (a - 1) / 2 + b;
        W[R * (R - 1) / 2 + pos - 1] = A[arow + next];
        ++next;
      }
    for (int c = 1; c <= r; ++c) {
      W[R * (R - 1) / 2 + m0 + c - 1] = A[arow + next];
      ++next;
    }
  }
}

void MOVTHD(Run& run, const std::int32_t* counts, const double* table, double* out) {
  if (run.ThresholdTotal < 1) return;
  const int nc = run.BWVARS.CategoricalList[kMaxListVariables];
  int o = 0;
  // With nc = 2 and counts 3 and 2, table is read at 2, 4, 3.
  for (int j = 1; j <= nc; ++j)
    for (int c = 2; c <= counts[j - 1]; ++c) out[o++] = table[(c - 1) * nc + (j - 1)];
}

}  // namespace zav
