// Parallel analysis (Horn 1965): the eigenvalues of the sample correlation
// matrix against the mean and a percentile of those of CYCLE random data
// sets of the same size (uniform, normal, normal with the sample's means and
// standard deviations, or bootstrap draws of the data converted to the null
// model Sigma = I). The random numbers are the minimal standard generator of
// Park and Miller (1988), multiplier 16807, modulus 2^31 - 1, by Schrage's
// factorisation, and Box and Muller's (1958) normal pairs; the stream is
// the run's own, so an engine run repeats its first parallel analysis.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/exploratory.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

extern "C" {
// LAPACK and BLAS take all arguments by address and matrices by columns; the trailing size_t
// arguments are the hidden lengths of the character arguments.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, std::size_t jobz_length, std::size_t uplo_length);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k,
            const double* alpha, const double* a, const int* lda, const double* b, const int* ldb,
            const double* beta, double* c, const int* ldc, std::size_t transa_length,
            std::size_t transb_length);
}

namespace zav {

// Advances seed to 16807 * seed mod 2^31 - 1 and returns it scaled into (0, 1). The seed must lie
// in 1 to 2^31 - 2; 0 would reproduce itself for ever and give box_muller a logarithm of 0.
double R8_UNIFORM_01(std::int32_t& seed) {
  const std::int32_t k = seed / 127773;
  // With 127773 = m / 16807 and 2836 = m mod 16807, both products fit in 32 bits. Seed 127773
  // gives k = 1 and -2836, which the next line turns into 2147480811.
  seed = 16807 * (seed - k * 127773) - k * 2836;
  if (seed < 0) seed += 2147483647;
  return static_cast<double>(seed) * 4.656612875E-10;
}

void R8VEC_UNIFORM_01(int n, std::int32_t& seed, double* r) {
  for (int i = 0; i < n; ++i) r[i] = R8_UNIFORM_01(seed);
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

void box_muller(double u1, double u2, double& z1, double& z2) {
  // u1 must be above 0; as it is also below 1, the logarithm is negative and the root is real.
  const double r = std::sqrt(-2.0 * std::log(u1));
  z1 = r * std::cos(kTwoPi * u2);
  z2 = r * std::sin(kTwoPi * u2);
}

}  // namespace

void R8VEC_NORMAL_01(int n, std::int32_t& seed, double* x, double* scratch) {
  // Normals come in pairs, so an odd n draws one uniform more and drops the last z2. For n = 5,
  // six uniforms are used, and scratch must have room for six.
  const int m = n + n % 2;
  R8VEC_UNIFORM_01(m, seed, scratch);
  for (int i = 0; i + 1 < m; i += 2) {
    double z1 = 0.0, z2 = 0.0;
    box_muller(scratch[i], scratch[i + 1], z1, z2);
    x[i] = z1;
    if (i + 1 < n) x[i + 1] = z2;
  }
}

void R8MAT_NORMAL_01(int rows, int columns, std::int32_t& seed, double* matrix, double* scratch) {
  R8VEC_NORMAL_01(rows * columns, seed, matrix, scratch);
}

// Fills the matrix by columns, cell i belonging to column i / rows with mean a and standard
// deviation b of that column. A pair may straddle two columns: with 5 rows, cells 4 and 5 fall in
// columns 0 and 1.
void R8VEC_NORMAL_AB(int rows, int columns, const double* a, const double* b, std::int32_t& seed,
                     double* matrix) {
  const int n = rows * columns;
  for (int i = 0; i < n; i += 2) {
    // Separate initialisers fix which draw is u1. As two arguments of one call their order would
    // be unspecified, and the stream could differ between compilers.
    const double u1 = R8_UNIFORM_01(seed), u2 = R8_UNIFORM_01(seed);
    double z1 = 0.0, z2 = 0.0;
    box_muller(u1, u2, z1, z2);
    matrix[i] = a[i / rows] + b[i / rows] * z1;
    if (i + 1 < n) matrix[i + 1] = a[(i + 1) / rows] + b[(i + 1) / rows] * z2;
  }
}

void R8MAT_NORMAL_AB(int rows, int columns, const double* a, const double* b, std::int32_t& seed,
                     double* matrix) {
  R8VEC_NORMAL_AB(rows, columns, a, b, seed, matrix);
}

// Draws N rows of Z with replacement into Y. Whole rows are copied, so the values of one case stay
// together; scratch needs N elements.
void EFABOOT(int N, int n, std::int32_t& seed, const double* Z, double* Y, double* scratch) {
  R8VEC_UNIFORM_01(N, seed, scratch);
  for (int i = 0; i < N; ++i) {
    // For N = 10 a draw of 0.37 picks row 3; the bound keeps the index inside the data whatever
    // the rounding.
    const int from = std::min(static_cast<int>(N * scratch[i]), N - 1);
    for (int j = 0; j < n; ++j)
      Y[static_cast<std::size_t>(j) * N + i] = Z[static_cast<std::size_t>(j) * N + from];
  }
}

// Gives a 1-based rank among the sorted sets, truncated and held within 1 to sets. For 30 sets and
// 95 percent, 28.5 becomes 28; for 10 sets and 5 percent, 0.5 becomes 0 and is raised to 1.
int percentile_position(int cycle, float percent) {
  const int sets = std::max(cycle, 1);
  const int k = static_cast<int>(static_cast<float>(sets) * (percent / 100.0f));
  return std::clamp(k, 1, sets);
}

// S is packed by rows of its lower triangle, A is a full n x n result. Returns 0, or the info code
// of dsyev_, in which case A is not written.
int symmetric_square_root(int n, const double* S, double* A) {
  std::vector<double> V(static_cast<std::size_t>(n) * n), w(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      V[static_cast<std::size_t>(j) * n + i] = V[static_cast<std::size_t>(i) * n + j] =
          S[static_cast<std::size_t>(i) * (i + 1) / 2 + j];
  int info = 0, query = -1;
  double size = 0.0;
  // With lwork = -1 dsyev_ only reports the best workspace size and leaves V intact for the real
  // call.
  dsyev_("V", "U", &n, V.data(), &n, w.data(), &size, &query, &info, 1, 1);
  if (info != 0) return info;
  int lwork = std::max(static_cast<int>(size), 3 * n - 1);
  lwork = std::max(lwork, 1);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dsyev_("V", "U", &n, V.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  if (info != 0) return info;
  // A = V D^1/2 V', a negative eigenvalue counted as 0.
  std::vector<double> VD(V);
  for (int j = 0; j < n; ++j) {
    const double r = w[j] > 0.0 ? std::sqrt(w[j]) : 0.0;
    for (int i = 0; i < n; ++i) VD[static_cast<std::size_t>(j) * n + i] *= r;
  }
  const double one = 1.0, zero = 0.0;
  dgemm_("N", "T", &n, &n, &n, &one, VD.data(), &n, V.data(), &n, &zero, A, &n, 1, 1);
  return 0;
}

namespace {

// The eigenvalues (descending) of the correlation matrix of Y (N x n by
// columns); EIGSYM's failure code.
int correlation_eigenvalues(const double* Y, int N, int n, double* out) {
  std::vector<double> mean(static_cast<std::size_t>(n), 0.0),
      C(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < N; ++i) mean[j] += Y[static_cast<std::size_t>(j) * N + i];
    mean[j] /= N;
  }
  for (int a = 0; a < n; ++a)
    for (int b = 0; b <= a; ++b) {
      // The sums are not divided by N - 1, since a common factor cancels in the correlations.
      double s = 0.0;
      const double* ya = Y + static_cast<std::size_t>(a) * N;
      const double* yb = Y + static_cast<std::size_t>(b) * N;
      for (int i = 0; i < N; ++i) s += (ya[i] - mean[a]) * (yb[i] - mean[b]);
      C[static_cast<std::size_t>(a) * (a + 1) / 2 + b] = s;
    }
  std::vector<int> kd(static_cast<std::size_t>(n));
  std::vector<double> R(C.size()), fv1(static_cast<std::size_t>(n)), fv2(static_cast<std::size_t>(n)), z(1);
  COVCOR(R.data(), n, kd.data(), C.data());
  int ierr = 0;
  // The 0 asks for eigenvalues without vectors, so z is only a one-element placeholder.
  EIGSYM(n, n, static_cast<int>(R.size()), R.data(), out, 0, z.data(), fv1.data(), fv2.data(), ierr);
  return ierr;
}

void pa_failure(Run& run, int code) {
  if (SHOWMSG(run, 1, 32)) {
    report_blank(run);
    report(run, " *** ERROR   *** UNABLE TO DETERMINE" + edit_I(code, 5) + "-TH EIGENVALUE");
    report(run, std::string(16, ' ') + " AFTER 30 ITERATIONS.");
  }
  // The error is counted even when SHOWMSG suppresses the message.
  run.NERR += 1;
}

}  // namespace

// Returns the number of factors to keep, or 0 after a failure. The random sets are analysed first,
// then the matrix S, and the two are compared position by position.
int FACPA(Run& run, const double* S, const double* means, const double* data, int ld, int N, int n,
          bool file) {
  FactorSettings& f = run.FACINF;
  // A reference, so the draws move the run's own seed and a later call continues the stream.
  std::int32_t& seed = run.ParallelSeed;
  const int kind = f.FADIST, cycle = std::max(f.FACYCL, 1);
  const std::size_t cells = static_cast<std::size_t>(N) * n;
  // The extra scratch element serves the odd case of R8VEC_NORMAL_01. E has one column of cycle
  // values for each eigenvalue position, which keeps the values to be sorted contiguous.
  std::vector<double> Z, Y(cells), scratch(cells + 1), E(static_cast<std::size_t>(cycle) * n), a(n), b(n);
  if (kind == 4) {
    if (data == nullptr) {
      report_blank(run);
      report(run, " *** ERROR *** PARALLEL ANALYSIS WITH DISTRIBUTION=BOOTSTRAP REQUIRES RAW DATA.");
      run.NERR += 1;
      return 0;
    }
    // Z = A^-1 (x - means), A the symmetric square root of S.
    std::vector<double> A(static_cast<std::size_t>(n) * n);
    const int info = symmetric_square_root(n, S, A.data());
    if (info != 0) {
      pa_failure(run, info);
      return 0;
    }
    // P holds the lower triangle of the symmetric A in packed form, which INVSYM replaces by the
    // inverse.
    std::vector<double> P(static_cast<std::size_t>(n) * (n + 1) / 2), w(n), d(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j <= i; ++j)
        P[static_cast<std::size_t>(i) * (i + 1) / 2 + j] = A[static_cast<std::size_t>(j) * n + i];
    std::vector<int> ipv(n);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, n, P.data(), {ipv.data(), w.data(), d.data()}, 0.0f, -1, "EFAMP", logdet, det, code);
    Z.assign(cells, 0.0);
    for (int k = 0; k < N; ++k)
      for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) {
          // Only the lower triangle is stored, so an element above the diagonal is read from its
          // mirror image.
          const double g = i >= j ? P[static_cast<std::size_t>(i) * (i + 1) / 2 + j]
                                  : P[static_cast<std::size_t>(j) * (j + 1) / 2 + i];
          // The data have leading dimension ld, whereas Z is packed with N rows; missing means
          // count as 0.
          s += g * (data[static_cast<std::size_t>(j) * ld + k] - (means != nullptr ? means[j] : 0.0));
        }
        Z[static_cast<std::size_t>(i) * N + k] = s;
      }
  }
  for (int j = 0; j < n; ++j) {
    a[j] = means != nullptr ? means[j] : 0.0;
    // The packed diagonal element j sits at j(j + 1)/2 + j, for example 5 for j = 2.
    b[j] = std::sqrt(S[static_cast<std::size_t>(j) * (j + 1) / 2 + j]);
  }
  std::vector<double> eig(n);
  for (int c = 0; c < cycle; ++c) {
    // Each set starts from the seed the previous one left, so changing the order or the number of
    // draws alters all later sets. Correlations ignore location and positive scale, so the uniform
    // draws need no standardising.
    switch (kind) {
      case 1:
        R8VEC_UNIFORM_01(static_cast<int>(cells), seed, Y.data());
        break;
      case 3:
        R8MAT_NORMAL_AB(N, n, a.data(), b.data(), seed, Y.data());
        break;
      case 4:
        EFABOOT(N, n, seed, Z.data(), Y.data(), scratch.data());
        break;
      default:
        R8MAT_NORMAL_01(N, n, seed, Y.data(), scratch.data());
        break;
    }
    const int ierr = correlation_eigenvalues(Y.data(), N, n, eig.data());
    // One failed set ends the whole analysis, since the mean and the percentile need all cycle
    // values.
    if (ierr != 0) {
      pa_failure(run, ierr);
      return 0;
    }
    for (int j = 0; j < n; ++j) E[static_cast<std::size_t>(j) * cycle + c] = eig[j];
  }
  // The data's eigenvalues.
  std::vector<double> R(static_cast<std::size_t>(n) * (n + 1) / 2), dv(n), fv1(n), fv2(n), z(1);
  std::vector<int> kd(n);
  COVCOR(R.data(), n, kd.data(), S);
  int ierr = 0;
  EIGSYM(n, n, static_cast<int>(R.size()), R.data(), dv.data(), 0, z.data(), fv1.data(), fv2.data(), ierr);
  if (ierr != 0) {
    pa_failure(run, ierr);
    return 0;
  }
  static const char* const kKind[3] = {"UNIFORM  ", "NORMAL   ", "SAMPLE   "};
  report_blank(run);
  report_blank(run);
  report(run, " PARALLEL ANALYSIS");
  if (kind == 4)
    report(run, " BASED ON " + edit_I(cycle, 4) + " SETS OF BOOTSTRAP DATA");
  else
    report(run, " BASED ON " + edit_I(cycle, 4) + " SETS OF SIMULATED RANDOM " +
                    kKind[std::clamp(kind, 1, 3) - 1] + " DATA");
  report_blank(run);
  report(run, std::string(9, ' ') + " E I G E N      V A L U E S");
  report(run, "   NO      DATA      MEAN    " + edit_F(f.FAPERC, 5, 2) + "%");
  report_blank(run);
  // percentile_position raises a count below 1 to 1 just as cycle does, so k stays within the
  // column.
  const int k = percentile_position(f.FACYCL, f.FAPERC);
  std::vector<int> order(static_cast<std::size_t>(cycle));
  int count = 0;
  for (int j = 0; j < n; ++j) {
    const double* col = E.data() + static_cast<std::size_t>(j) * cycle;
    double mean = 0.0;
    for (int c = 0; c < cycle; ++c) mean += col[c];
    mean /= cycle;
    SORTDV(col, cycle, order.data());
    // SORTDV leaves the column in place and returns 1-based positions, hence both subtractions:
    // rank k is at order[k - 1].
    const double p = col[order[k - 1] - 1];
    report(run, " " + edit_I(j + 1, 4) + edit_F(dv[j], 10, 3) + edit_F(mean, 10, 3) + edit_F(p, 10, 3));
    // A factor must reach both 1 and the percentile; the mean is only printed. Eigenvalues 2.5,
    // 1.3 and 0.9 against percentiles 1.4, 1.2 and 1.1 give 2.
    if (dv[j] >= 1.0 && dv[j] >= p) ++count;
  }
  report_blank(run);
  report(run, "    NUMBER OF FACTORS BASED ON PARALLEL ANALYSIS IS " + edit_I(count, 4));
  if (file) {
    std::string name = run.FactorFileName;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A file that cannot be opened brings only a warning, and the count is still returned. On
    // success the unit is left open.
    if (run.units.open(kLoadingsUnit, name, UnitStatus::Unknown)) {
      run.units.write_line(kLoadingsUnit, edit_I(count, 5) + edit_I(n, 5));
    } else {
      report(run, " *** WARNING *** THE FACTOR LOADINGS FILE COULD NOT BE OPENED:");
      report(run, " " + name);
    }
  }
  return count;
}

}  // namespace zav
