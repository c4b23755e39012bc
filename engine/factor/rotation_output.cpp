// The rotation stage: FACROT dispatches on the ROTATE code, ROTOUT orders
// and signs the rotated factors, prints the loadings, the factor
// correlations and the variance explained, and turns the loadings into the
// matrix of the confirmatory model (small loadings replaced by zeroes);
// LOWTRI rotates to the lower triangular form of the QR decomposition.
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// Indexed by the ROTATE code in pass 1 and by 14 + kind in pass 0, so target kind 1 takes entry 15
// and kind 3 takes entry 17. A new rotation has to keep these positions.
const char* const kTitles[18] = {"",
                                 "VARIMAX ROTATION",
                                 "QUARTIMAX ROTATION",
                                 "EQUAMAX ROTATION",
                                 "ORTHOBLIQUE ROTATION",
                                 "DIRECT QUARTIMIN ROTATION",
                                 "DIRECT OBLIMIN ROTATION",
                                 "ORTHOSIM ROTATION",
                                 "OBLIQUE BCONCAVE ROTATION",
                                 "OBLIQUE GEOMIN ROTATION",
                                 "OBLIQUE BIFACTOR ROTATION",
                                 "ORTHOGONAL BIFACTOR ROTATION",
                                 "LOWER TRIANGULAR ROTATION",
                                 "OBLISIM ROTATION",
                                 "PRIMARY PRODUCT FUNCTIONPLANE ROTATION",
                                 "OBLIQUE PARTIALLY SPECIFIED TARGET ROTATION",
                                 "",
                                 "OBLIQUE TARGET ROTATION"};

// The code must lie in 0 to 17, as the table is read without a range check. Padding gives a fixed
// width of 44; the longest title has 43 characters, and resize would cut one longer than 44.
std::string title(int code) {
  std::string t = kTitles[code];
  t.resize(44, ' ');
  return t;
}

// True for 4, 5, 6, 8, 9, 10 and everything from 13 up. For the other codes ROTOUT passes no phi
// on and prints no factor correlations.
bool oblique(int code) { return code > 12 || (code >= 4 && code <= 10 && code != 7); }

void vp_note(Run& run) {
  report_blank(run);
  report(run, " VP IS COMPUTED AS THE SUM OF SQUARES OF THE");
  report(run, " ELEMENTS OF EACH COLUMN IN THE ABOVE MATRIX.");
}

// The factor correlations, packed and scaled to unit diagonal, printed as
// a lower triangle with the factors' names.
void print_factor_correlations(Run& run, const double* phi, int nf) {
  // Packed by rows: element (i, j) with j <= i sits at i(i+1)/2 + j, so (2, 1) is at 3 + 1 = 4.
  std::vector<double> P(static_cast<std::size_t>(nf) * (nf + 1) / 2);
  for (int i = 0; i < nf; ++i)
    for (int j = 0; j <= i; ++j)
      P[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = phi[static_cast<std::size_t>(j) * nf + i];
  std::vector<int> kd(static_cast<std::size_t>(nf));
  // P is both input and output, so the scaling is done in place and phi itself keeps its values.
  STAND(P.data(), nf, kd.data(), P.data());
  report_blank(run);
  report_blank(run);
  report(run, " FACTOR CORRELATIONS FOR ROTATED FACTORS");
  report(run, " " + std::string(39, '-'));
  // Ten factors a block. Rows start at j0 because earlier rows have no lower triangle entries in
  // these columns: with 12 factors the second block holds only rows F11 and F12.
  for (int j0 = 0; j0 < nf; j0 += 10) {
    report_blank(run);
    std::string head(6, ' ');
    for (int j = j0; j < nf && j < j0 + 10; ++j) {
      std::string name = "F" + std::to_string(j + 1);
      head += std::string(11 - name.size(), ' ') + name;
    }
    report(run, head);
    for (int i = j0; i < nf; ++i) {
      std::string name = "F" + std::to_string(i + 1);
      std::string line = " " + name + std::string(5 - name.size(), ' ');
      // The width of 11 matches the right-aligned headings, and the row label fills the same 6
      // columns as the blank start of the heading. Adding 0.0 turns a negative zero into a plain
      // zero before it is edited.
      for (int j = j0; j <= i && j < j0 + 10; ++j)
        line += edit_F(P[static_cast<std::size_t>(i) * (i + 1) / 2 + j] + 0.0, 11, 3);
      report(run, line);
    }
  }
}

}  // namespace

// Factors the transpose, A' = QR, so that AQ = R' is lower triangular. This is an orthogonal
// rotation, which leaves AA' unchanged; A is overwritten with R'.
void LOWTRI(double* A, int nvar, int nf) {
  std::vector<double> W(static_cast<std::size_t>(nf) * nvar), qraux(static_cast<std::size_t>(nvar)),
      work(static_cast<std::size_t>(nvar));
  std::vector<int> jpvt(static_cast<std::size_t>(nvar), 0);
  // W holds A' by columns, one column of nf loadings for each variable.
  for (int i = 0; i < nvar; ++i)
    for (int j = 0; j < nf; ++j)
      W[static_cast<std::size_t>(i) * nf + j] = A[static_cast<std::size_t>(j) * nvar + i];
  // Job 0 means no pivoting, so the variables keep their order and the first one loads on the
  // first factor only.
  DQRDC(W.data(), nf, nf, nvar, qraux.data(), jpvt.data(), work.data(), 0);
  // R lies in the upper triangle of W, while the cells below it hold what DQRDC keeps of Q; those
  // positions become zeroes in A.
  for (int i = 0; i < nvar; ++i)
    for (int j = 0; j < nf; ++j)
      A[static_cast<std::size_t>(j) * nvar + i] = i >= j ? W[static_cast<std::size_t>(i) * nf + j] : 0.0;
}

namespace {

// FACWRI: the ordered and signed loadings to the loadings file when it is
// open, 20 loadings a record (a longer row continues after 13 blanks);
// the file is then closed and kept.
void FACWRI(Run& run, const double* A, const char* labels, int nvar, int nf) {
  if (!run.units.is_open(kLoadingsUnit)) return;
  for (int i = 0; i < nvar; ++i)
    for (int j = 0; j < nf; j += 20) {
      // Labels are fixed fields of 8 characters without separators, so each is cut out by length.
      // Blank, number, blank and label make 1 + 3 + 1 + 8 = 13 columns, the indent of a
      // continuation record.
      std::string line =
          j == 0 ? " " + edit_I(i + 1, 3) + " " + std::string(labels + 8 * i, 8) : std::string(13, ' ');
      for (int k = j; k < nf && k < j + 20; ++k)
        line += edit_F(A[static_cast<std::size_t>(k) * nvar + i] + 0.0, 8, 3);
      run.units.write_line(kLoadingsUnit, line);
    }
  run.units.close(kLoadingsUnit);
}

// ROTOUT: pass 1 the chosen rotation, pass 0 the final target rotation.
// W receives the target weights of a pass 1 with a target kind.
void ROTOUT(Run& run, double* A, double* W, double* phi, int nvar, int nf, const char* labels, int pass) {
  const FactorSettings& f = run.FACINF;
  const int code = f.FAROTA, kind = f.FATARG;
  // The target rotation of pass 0 is oblique whatever the first method was, so its phi is always
  // carried along and printed.
  const bool obl = pass == 0 || oblique(code);
  std::vector<double> vp = column_variances(A, nvar, nf);
  if (code != 0) {
    // Code 12 is left unsorted because moving columns would destroy the triangular form. For
    // oblique solutions phi goes along, so that its rows and columns stay matched to the factors.
    if (code != 12 && nf > 1) order_by_variance(A, vp.data(), nvar, nf, obl ? phi : nullptr);
    FACSIGN(nvar, nf, A, obl ? phi : nullptr, nullptr);
    report_blank(run);
    report_blank(run);
    report(run, " FACTOR LOADINGS FROM " + title(pass == 1 ? code : 14 + kind));
    report(run, " " + std::string(64, '-'));
    FACMAT(run, A, vp.data(), labels, nvar, nf);
    // Has to come before the steps below, which overwrite A with cubes or zeroed loadings.
    FACWRI(run, A, labels, nvar, nf);
    vp_note(run);
    if (obl) {
      print_factor_correlations(run, phi, nf);
    } else {
      report_blank(run);
      report(run, " THE VP IS THE VARIANCE EXPLAINED BY THE FACTOR.");
    }
  }
  const std::size_t cells = static_cast<std::size_t>(nvar) * nf;
  report_blank(run);
  report_blank(run);
  if (pass == 1 && kind == 3) {
    report(run, " CUBES OF ROTATED LOADING MATRIX --");
    report(run, " THIS MATRIX IS USED AS THE TARGET FOR THE FINAL ROTATION:");
    // Cubing keeps the sign but shrinks small loadings far more than large ones: 0.8 becomes 0.512
    // and 0.2 becomes 0.008. Unit weights make every cell count in the target.
    for (std::size_t q = 0; q < cells; ++q) {
      A[q] = A[q] * A[q] * A[q];
      W[q] = 1.0;
    }
  } else {
    report(run, " AFTER REPLACING LOADINGS LESS THAN" + edit_F(f.FALOAD, 7, 4));
    report(run, " BY ZEROES,");
    if (pass == 1 && kind == 1) {
      report(run, " THIS MATRIX IS USED FOR THE PARTIALLY SPECIFIED TARGET");
      report(run, " ROTATION:");
    } else {
      report(run, " THIS MATRIX IS USED TO BUILD THE FACTOR MODEL:");
    }
    FACZRO(nvar, nf, A, f.FALOAD);
    // Weight 1 marks the cells that are exactly zero after FACZRO, so the final rotation pulls
    // only these towards zero and leaves the larger loadings free.
    if (pass == 1 && kind == 1)
      for (std::size_t q = 0; q < cells; ++q) W[q] = A[q] == 0.0 ? 1.0 : 0.0;
  }
  // The earlier sums belong to the loadings before cubing or zeroing, so they are recomputed for
  // the matrix now printed.
  vp = column_variances(A, nvar, nf);
  FACMAT(run, A, vp.data(), labels, nvar, nf);
  vp_note(run);
}

// Methods 13 and 14: the normalised varimax start, the oblique iteration
// on T, and the pattern with its factor correlations.
void transformation_rotation(Run& run, double* A, int nvar, int nf, double* phi, bool functionplane) {
  // ORTOB works on the copy B, so A still holds the unrotated loadings when the oblique iteration
  // starts from T.
  std::vector<double> B(A, A + static_cast<std::size_t>(nvar) * nf), T(static_cast<std::size_t>(nf) * nf),
      d(static_cast<std::size_t>(nf));
  ORTOB(nvar, nf, B.data(), T.data(), 1.0, 0.0);
  if (functionplane)
    PPFPL(run, nvar, nf, A, T.data(), true);
  else
    OBLISIM(run, nvar, nf, A, T.data(), true);
  std::vector<double> P(B.size());
  // The pattern is built in P and replaces A only when FTPCD reports success.
  if (FTPCD(run, nvar, nf, A, P.data(), T.data(), phi, d.data())) std::copy(P.begin(), P.end(), A);
}

}  // namespace

// Works in place on x.L. On return it holds the matrix for the factor model, with small loadings
// zeroed, and not the full rotated loadings.
void FACROT(Run& run, Extraction& x, const char* labels) {
  FactorSettings& f = run.FACINF;
  const int nvar = x.n, nf = x.nf;
  double* A = x.L.data();
  const std::size_t cells = static_cast<std::size_t>(nvar) * nf;
  std::vector<double> phi(static_cast<std::size_t>(nf) * nf, 0.0), H, W(cells, 0.0);
  // The identity stands for uncorrelated factors and is the starting value handed to the oblique
  // methods.
  for (int j = 0; j < nf; ++j) phi[static_cast<std::size_t>(j) * nf + j] = 1.0;
  // The final target rotation starts again from the unrotated loadings, so they are saved before
  // the switch overwrites A.
  if (f.FATARG != 0) H.assign(A, A + cells);
  switch (f.FAROTA) {
    case 0:
      break;
    case 1:
    case 2:
    case 3:
      // The orthomax weight selects the criterion: 1 for varimax, 0 for quartimax and nf/2 for
      // equamax, which is 2 with four factors.
      ORTHOG(run, A, nvar, nf, f.FAROTA == 1 ? 1.0 : f.FAROTA == 2 ? 0.0 : 0.5 * nf, 1.0e-5f, 50, 1, true);
      break;
    case 4:
      orthoblique(run, A, nvar, nf, x.s.data(), x.e.data(), phi.data(), true);
      break;
    case 5:
    case 6:
      // Code 5 gives the parameter 0 and code 6 gives 1.
      DOBLIM(run, A, nvar, nf, f.FAROTA - 5.0, 1.0e-5f, 50, 1, phi.data(), true);
      break;
    case 7:
      ORTHSIM(run, nvar, nf, A, true);
      break;
    case 8:
    case 9:
    case 10:
      GPFOBLQ(run, nvar, nf, A, f.FAROTA, phi.data(), true);
      break;
    case 11:
      GPFORTH(run, nvar, nf, A, true);
      break;
    case 12:
      LOWTRI(A, nvar, nf);
      break;
    case 13:
    case 14:
      transformation_rotation(run, A, nvar, nf, phi.data(), f.FAROTA == 14);
      break;
    default:
      break;
  }
  ROTOUT(run, A, W.data(), phi.data(), nvar, nf, labels, 1);
  // Without a target kind, pass 1 has already left the model matrix in A.
  if (f.FATARG == 0) return;
  // The target built by the first pass against the unrotated loadings.
  std::swap_ranges(A, A + cells, H.begin());
  // After the swap A holds the unrotated loadings and H the target. Pass 1 may have left
  // correlations in phi, so it is set back to the identity.
  for (int j = 0; j < nf; ++j)
    for (int l = 0; l < nf; ++l) phi[static_cast<std::size_t>(j) * nf + l] = j == l ? 1.0 : 0.0;
  GPFTRGT(run, nvar, nf, A, phi.data(), H.data(), W.data(), true);
  ROTOUT(run, A, W.data(), phi.data(), nvar, nf, labels, 0);
}

}  // namespace zav
