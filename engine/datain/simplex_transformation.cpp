// TRANS4: the simplex transformation of the raw moment matrix of a CV/RM
// form-4 analysis. With U the n x n successive-difference matrix (row 1
// keeps x(1), row i forms x(i) - x(i-1)), the moments of U x are U S U'.
#include <string>
#include <vector>

#include "datain/datain.h"
#include "model/cvrm_common.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"

namespace zav {

// TRANS4: see datain.h. PERM (n entries, in) orders the variables of the
// transformation: its position i takes variable PERM(i) of S; PERM null or
// PERM(1) <= 0 keeps S's order. PERMLIST (n(n+1)/2 integers) receives the
// permutation of the packed moments. S (packed, n(n+1)/2) holds U S U' in
// its own order on return. T (n(n+1)/2) and U (n x n) are work.
void TRANS4(Run& run, const char* LABELS, std::int32_t* PERM, double* S, double* T, double* U,
            std::int32_t* PERMLIST, int UNIT) {
  const int n = run.BWVARS.NDV;
  if (n <= 0) return;
  const int nn = n * (n + 1) / 2;

  // 1. Into the transformation's order.
  const bool permuted = PERM != nullptr && PERM[0] > 0;
  if (permuted) {
    PRMCOV(PERM, n, PERMLIST);
    PRMUDV(run, S, nn, PERMLIST);
  }

  // 2. U: the identity with -1 below the diagonal, column-major.
  IDENTY(T, n);
  SYM(T, U, n, nn);
  for (int i = 2; i <= n; ++i) U[(i - 1) + static_cast<std::size_t>(i - 2) * n] = -1.0;

  // 3. T = U S U', back into S's order.
  ABAT(U, S, T, n, n, nn, nn);
  if (permuted) {
    PRMCDV(T, nn, PERMLIST, true, S);
  } else {
    for (int k = 0; k < nn; ++k) S[k] = T[k];
  }

  // 4, 5. The report and the interface record.
  const char* title = "";
  switch (run.BWVARS.IANALY) {
    case 12:
      title = "RAW MOMENT/MEAN MATRIX AFTER SIMPLEX TRANSFORMATION";
      break;
    case 11:
      title = "RAW MOMENT MATRIX AFTER SIMPLEX TRANSFORMATION";
      break;
    case 10:
      title = "COEFFICIENTS OF COVARIATION AFTER SIMPLEX TRANSFORMATION";
      break;
    default:
      break;
  }
  std::string field(title);
  field.resize(56, ' ');
  run.units.write_line(UNIT, "");
  run.units.write_line(UNIT, "");
  run.units.write_line(UNIT, "  " + field);
  run.units.write_line(UNIT, "  " + edit_I(n, 4) + " VARIABLES (SELECTED FROM" +
                                 edit_I(run.SPECIFICATIONS.IVB, 4) + " VARIABLES)" + ", BASED ON" +
                                 edit_count(run.SPECIFICATIONS.KNNN, 6) + " CASES.");
  std::vector<std::int32_t> codes(static_cast<std::size_t>(n)), order(static_cast<std::size_t>(n));
  PRISYM(run, S, LABELS, S, codes.data(), order.data(), -1, n);
  ZVIDBL(run, field, S, 1, nn);
}

namespace {

// Entry k (0-based) the place among the dependent V's of the k-th
// variable of the transformation's order, as TRANS4 takes it.
std::vector<int> transformation_order(const Run& run, int n) {
  const std::vector<std::int32_t>& fitting = run.CvRmSettings.FittingOrder;
  const bool permuted = !fitting.empty() && fitting[0] > 0 && fitting.size() >= static_cast<std::size_t>(n);
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k)
    order[static_cast<std::size_t>(k)] = permuted ? fitting[static_cast<std::size_t>(k)] - 1 : k;
  return order;
}

// A (m x m, column-major) := A B A' for packed B of order m, in place.
void congruence(const std::vector<double>& A, double* B, int m) {
  const std::size_t mm = static_cast<std::size_t>(m) * (m + 1) / 2;
  std::vector<double> out(mm);
  ABAT(A.data(), B, out.data(), m, m, static_cast<int>(mm), static_cast<int>(mm));
  std::copy(out.begin(), out.end(), B);
}

}  // namespace

bool simplex_transformed(const Run& run) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  return (cv.CvForm == 4 || cv.RmForm == 4) && run.SPECIFICATIONS.ConstraintOptimizerSwitch == 0;
}

void simplex_weights(const Run& run, double* GAMMA, int order) {
  const int n = run.BWVARS.NDV, nn = n * (n + 1) / 2;
  if (n <= 0 || order < nn) return;
  const std::vector<int> o = transformation_order(run, n);
  // U in the variables' own places: y(o_k) = x(o_k) - x(o_{k-1}).
  std::vector<double> U(static_cast<std::size_t>(n) * n, 0.0);
  for (int k = 0; k < n; ++k) {
    U[static_cast<std::size_t>(o[k]) * n + o[k]] = 1.0;
    if (k > 0) U[static_cast<std::size_t>(o[k]) * n + o[k - 1]] = -1.0;
  }
  // K(packed(i, j), packed(a, b)) accumulates U(i, a) U(j, b) over both
  // orders of a and b; the rows beyond the moments keep the identity.
  std::vector<double> K(static_cast<std::size_t>(order) * order, 0.0);
  auto at = [&](long r, long c) -> double& { return K[static_cast<std::size_t>(c - 1) * order + (r - 1)]; };
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      for (int a = 1; a <= n; ++a)
        for (int b = 1; b <= n; ++b) {
          const double u = U[static_cast<std::size_t>(i - 1) * n + (a - 1)] *
                           U[static_cast<std::size_t>(j - 1) * n + (b - 1)];
          if (u != 0.0) at(cvrm::packed(i, j), cvrm::packed(a, b)) += u;
        }
  for (int r = nn + 1; r <= order; ++r) at(r, r) = 1.0;
  congruence(K, GAMMA, order);
}

void simplex_restore(const Run& run, double* S) {
  const int n = run.BWVARS.NDV;
  if (n <= 0) return;
  const std::vector<int> o = transformation_order(run, n);
  // x(o_k) is the sum of y(o_1) .. y(o_k).
  std::vector<double> L(static_cast<std::size_t>(n) * n, 0.0);
  for (int k = 0; k < n; ++k)
    for (int l = 0; l <= k; ++l) L[static_cast<std::size_t>(o[l]) * n + o[k]] = 1.0;
  congruence(L, S, n);
}

}  // namespace zav
