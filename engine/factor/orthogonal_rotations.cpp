// Orthomax rotations by Kaiser's pairwise plane rotations (Kaiser 1958;
// Harman 1976, ch. 14): the criterion sum over ordered factor pairs (j, l)
// of (sum_i a_ij^2 a_il^2 - G c_j c_l), G = gamma/NVAR, c the column sums
// of squares; gamma 1 varimax, 0 quartimax, NF/2 equamax. The orthoblique
// transformation of Harris and Kaiser (1964) rotates the rescaled Little
// Jiffy loadings by quartimax and turns them into an oblique pattern.
#include <cmath>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

// Rotates the nvar x nf loadings A in place, held by columns. Each pass computes the criterion,
// tests it for convergence and then sweeps the factor pairs, turning each pair by the angle that
// minimises its own term. The terms a pair shares with a third factor do not move, because x^2 +
// y^2 is kept in every row.
void ORTHOG(Run& run, double* A, int nvar, int nf, double gamma, float tolerance, int limit, int kaiser,
            bool print) {
  auto at = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(j) * nvar + i]; };
  if (print) {
    report_blank(run);
    report(run, " ORTHOGONAL ROTATION, GAMMA = " + edit_F(gamma, 10, 4));
    report_blank(run);
    report(run, " ITERATION   SIMPLICITY");
    report(run, std::string(13, ' ') + "CRITERION");
  }
  const double G = gamma / nvar;
  std::vector<double> h(static_cast<std::size_t>(nvar), 1.0), c(static_cast<std::size_t>(nf), 0.0),
      q(static_cast<std::size_t>(nf));
  if (kaiser == 1)
    for (int i = 0; i < nvar; ++i) {
      double s = 0.0;
      for (int j = 0; j < nf; ++j) s += at(i, j) * at(i, j);
      // A row of zeros gets length 1, which avoids 0/0 here and leaves the row at zero when the
      // lengths are multiplied back at the end.
      h[i] = s == 0.0 ? 1.0 : std::sqrt(s);
      for (int j = 0; j < nf; ++j) at(i, j) /= h[i];
    }
  double T = 0.0;
  for (int j = 0; j < nf; ++j) {
    for (int i = 0; i < nvar; ++i) c[j] += at(i, j) * at(i, j);
    T += c[j];
  }
  // A huge starting value keeps pass 0 from passing the convergence test before any rotation is
  // done.
  double previous = static_cast<double>(1.0e20f);
  float bound = 0.0f;
  for (int k = 0; k <= limit; ++k) {
    double S2 = 0.0, sumq = 0.0;
    for (int i = 0; i < nvar; ++i) {
      double r = 0.0;
      for (int j = 0; j < nf; ++j) r += at(i, j) * at(i, j);
      S2 += r * r;
    }
    for (int j = 0; j < nf; ++j) {
      q[j] = 0.0;
      for (int i = 0; i < nvar; ++i) q[j] += std::pow(at(i, j), 4);
      sumq += q[j] - G * c[j] * c[j];
    }
    // S2 and G T^2 are the sums over all pairs including j = l, and sumq takes the j = l terms
    // away. Rotation leaves T unchanged, so it is computed once.
    const double criterion = (S2 - G * T * T) - sumq;
    if (print) report(run, edit_I(k, 6) + edit_F(criterion, 16, 6));
    // The tolerance is relative to the unrotated criterion and stays fixed for the later passes.
    if (k == 0) bound = static_cast<float>(std::fabs(criterion * static_cast<double>(tolerance)));
    if (std::fabs(criterion - previous) <= static_cast<double>(bound)) break;
    previous = criterion;
    for (int J = 1; J < nf; ++J)
      for (int K = 0; K < J; ++K) {
        double Sv = 0.0, Svv = 0.0, Suv = 0.0, Suu = 0.0;
        for (int i = 0; i < nvar; ++i) {
          const double x = at(i, J), y = at(i, K);
          const double u = (y + x) * (y - x), v = x * y;
          Sv += v;
          Svv += v * v;
          Suv += u * v;
          Suu += u * u;
        }
        const double du = c[K] - c[J];
        const double D = (Svv - G * Sv * Sv) - 0.25 * (Suu - G * du * du);
        const double N = Suv - G * Sv * du;
        double sn = 0.0, cs = 1.0;
        if (!(D == 0.0 && N == 0.0)) {
          // In phi the pair's term is a constant plus (D cos 4phi + N sin 4phi)/2, least where
          // (cos 4phi, sin 4phi) points along (-D, -N). With gamma 0 and rows (1, 1) and (1, -1),
          // D = 2 and N = 0, so phi is 45 degrees in size and each row keeps one nonzero loading
          // of size 1.414.
          const double phi = std::atan2(-N, -D) * 0.25;
          sn = std::sin(phi);
          cs = std::cos(phi);
        }
        for (int i = 0; i < nvar; ++i) {
          const double x = at(i, J), y = at(i, K);
          at(i, J) = cs * x + sn * y;
          // The transformation is a reflection, so column K changes sign even when phi is 0.
          at(i, K) = sn * x - cs * y;
        }
        // The column sums follow the rotation without another pass over the rows; du of the next
        // pair relies on them being current.
        const double w = 2.0 * sn * cs * Sv;
        const double cJ = c[J], cK = c[K];
        c[J] = cs * cs * cJ + sn * sn * cK + w;
        c[K] = sn * sn * cJ + cs * cs * cK - w;
      }
  }
  if (kaiser > 0)
    for (int i = 0; i < nvar; ++i)
      for (int j = 0; j < nf; ++j) at(i, j) *= h[i];
}

void orthoblique(Run& run, double* A, int nvar, int nf, const double* s, double* e, double* phi, bool print) {
  auto at = [&](int i, int j) -> double& { return A[static_cast<std::size_t>(j) * nvar + i]; };
  std::vector<double> Q(static_cast<std::size_t>(nvar) * nf), F(static_cast<std::size_t>(nf) * nf);
  for (int j = 0; j < nf; ++j)
    for (int i = 0; i < nvar; ++i) {
      // Q keeps the unrotated rescaled loadings, since ORTHOG overwrites A and F needs both.
      Q[static_cast<std::size_t>(j) * nvar + i] = at(i, j) * s[i];
      // A factor whose image eigenvalue is 0 has no direction to keep.
      at(i, j) = e[j] != 0.0 ? Q[static_cast<std::size_t>(j) * nvar + i] / e[j] : 0.0;
    }
  ORTHOG(run, A, nvar, nf, 0.0, 1.0e-5f, 50, 0, print);
  // F = A'Q, phi = F F'.
  for (int j = 0; j < nf; ++j)
    for (int l = 0; l < nf; ++l) {
      double sum = 0.0;
      for (int i = 0; i < nvar; ++i) sum += at(i, j) * Q[static_cast<std::size_t>(l) * nvar + i];
      F[static_cast<std::size_t>(l) * nf + j] = sum;
    }
  for (int j = 0; j < nf; ++j)
    for (int l = 0; l < nf; ++l) {
      double sum = 0.0;
      for (int r = 0; r < nf; ++r)
        sum += F[static_cast<std::size_t>(r) * nf + j] * F[static_cast<std::size_t>(r) * nf + l];
      phi[static_cast<std::size_t>(l) * nf + j] = sum;
    }
  for (int j = 0; j < nf; ++j) {
    // From here e holds the square roots of the diagonal of phi instead of the eigenvalues.
    e[j] = std::sqrt(phi[static_cast<std::size_t>(j) * nf + j]);
    if (e[j] == 0.0) {
      // An uncorrelated factor with a zero column.
      for (int l = 0; l < nf; ++l)
        phi[static_cast<std::size_t>(l) * nf + j] = phi[static_cast<std::size_t>(j) * nf + l] = 0.0;
      phi[static_cast<std::size_t>(j) * nf + j] = 1.0;
      for (int i = 0; i < nvar; ++i) at(i, j) = 0.0;
      continue;
    }
    // Dividing by s[i] undoes the row scaling made at the start, so every s[i] must be nonzero.
    for (int i = 0; i < nvar; ++i) at(i, j) = at(i, j) * e[j] / s[i];
  }
}

}  // namespace zav
