// The loading matrix as every factor report shows it: FACMAT prints it with
// its VP row, FACSIGN applies the column sign rule, FACZRO keeps the loadings
// the confirmatory model uses, and the factors are ordered by the variance
// they explain.
#include <cmath>
#include <string>

#include "factor/exploratory.h"
#include "platform/edits.h"

namespace zav {

namespace {

// A loading as the report shows it: F8.3, a negative zero unsigned.
std::string loading(double v) { return edit_F(v + 0.0, 8, 3); }

}  // namespace

// Prints factors in blocks of eight, so with ten factors each variable takes two lines, the second
// indented by 13 blanks in place of the label. A is stored by columns, and labels holds 8
// characters a variable with no separators.
void FACMAT(Run& run, const double* A, const double* VP, const char* labels, int nvar, int nf) {
  report_blank(run);
  report(run, std::string(15, ' ') + "FACTOR");
  for (int j = 0; j < nf; j += 8) {
    std::string line(10, ' ');
    // Ten blanks here against 13 before the loadings place each factor number above the decimal
    // points of its column.
    for (int k = j; k < nf && k < j + 8; ++k) line += edit_I(k + 1, 8);
    report(run, line);
  }
  report(run, std::string(10, ' '));
  auto rows = [&](std::string head, auto value) {
    for (int j = 0; j < nf; j += 8) {
      std::string line = j == 0 ? head : std::string(13, ' ');
      for (int k = j; k < nf && k < j + 8; ++k) line += loading(value(k));
      report(run, line);
    }
  };
  for (int i = 0; i < nvar; ++i)
    rows(" " + edit_I(i + 1, 3) + " " + std::string(labels + 8 * i, 8),
         [&](int k) { return A[static_cast<long>(k) * nvar + i]; });
  report_blank(run);
  rows(std::string(8, ' ') + "VP" + std::string(3, ' '), [&](int k) { return VP[k]; });
}

// Makes the loading of largest size in each column positive, the first one deciding a tie: (0.3,
// -0.8, 0.5) becomes (-0.3, 0.8, -0.5). phi and P may be null; when given, they change sign along
// with L. n must be at least 1.
void FACSIGN(int n, int m, double* L, double* phi, double* P) {
  for (int j = 0; j < m; ++j) {
    double* col = L + static_cast<long>(j) * n;
    int at = 0;
    for (int i = 1; i < n; ++i)
      if (std::fabs(col[i]) > std::fabs(col[at])) at = i;
    if (!(col[at] < 0.0)) continue;
    for (int i = 0; i < n; ++i) col[i] = -col[i];
    if (phi != nullptr)
      for (int l = 0; l < m; ++l) {
        // The diagonal is left out because a factor's correlation with itself does not change
        // sign.
        if (l == j) continue;
        phi[static_cast<long>(j) * m + l] = -phi[static_cast<long>(j) * m + l];
        phi[static_cast<long>(l) * m + j] = -phi[static_cast<long>(l) * m + j];
      }
    if (P != nullptr)
      for (int i = 0; i < n; ++i) P[static_cast<long>(j) * n + i] = -P[static_cast<long>(j) * n + i];
  }
}

void FACZRO(int nvar, int nf, double* A, float cut) {
  // The float cut is widened as it is: 0.3f becomes slightly more than 0.3, so a double loading of
  // 0.3 falls below it.
  const double c = static_cast<double>(cut);
  for (int i = 0; i < nvar; ++i) {
    double big = 0.0;
    int at = 0;
    for (int j = 0; j < nf; ++j) {
      const double a = std::fabs(A[static_cast<long>(j) * nvar + i]);
      // With >= the last of several equally large loadings is the one remembered.
      if (a >= big) {
        big = a;
        at = j;
      }
    }
    for (int j = 0; j < nf; ++j) {
      double& a = A[static_cast<long>(j) * nvar + i];
      // A row that reaches the cut loses its smaller loadings; any other row keeps just its
      // largest, so no variable is stripped of its factor. With a cut of 0.5, (0.7, 0.5, -0.2)
      // becomes (0.7, 0.5, 0) and (0.2, 0.4, 0.1) becomes (0, 0.4, 0).
      if (big >= c) {
        if (std::fabs(a) < c) a = 0.0;
      } else if (j != at) {
        a = 0.0;
      }
    }
  }
}

std::vector<double> column_variances(const double* A, int nvar, int nf) {
  std::vector<double> vp(static_cast<std::size_t>(nf), 0.0);
  for (int j = 0; j < nf; ++j)
    for (int i = 0; i < nvar; ++i)
      vp[j] += A[static_cast<long>(j) * nvar + i] * A[static_cast<long>(j) * nvar + i];
  return vp;
}

// Selection sort into descending VP, moving the columns of A along with it. Comparing as float
// treats variances that differ only beyond float precision as tied, and the earlier one is then
// chosen.
void order_by_variance(double* A, double* VP, int nvar, int nf, double* phi) {
  for (int i = 0; i + 1 < nf; ++i) {
    float best = 0.0f;
    int at = i;
    for (int k = i; k < nf; ++k)
      if (static_cast<float>(VP[k]) > best) {
        best = static_cast<float>(VP[k]);
        at = k;
      }
    if (at == i) continue;
    std::swap(VP[i], VP[at]);
    for (int r = 0; r < nvar; ++r)
      std::swap(A[static_cast<long>(i) * nvar + r], A[static_cast<long>(at) * nvar + r]);
    // Both the rows and the columns of phi must be exchanged, or it would lose its symmetry and
    // its unit diagonal.
    if (phi != nullptr) {
      for (int c = 0; c < nf; ++c)
        std::swap(phi[static_cast<long>(c) * nf + i], phi[static_cast<long>(c) * nf + at]);
      for (int r = 0; r < nf; ++r)
        std::swap(phi[static_cast<long>(i) * nf + r], phi[static_cast<long>(at) * nf + r]);
    }
  }
}

}  // namespace zav
