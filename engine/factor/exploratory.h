// The kernels of the exploratory factor analysis, for the folder and its
// tests: extraction, the unrotated and rotated output, the rotations and
// the confirmatory model built from the rotated loadings.
//
// Storage: a loading matrix A is NVAR x NF, column-major (element (i,j) at
// A[j*NVAR + i], 0-based); a factor correlation matrix Phi is a full
// NF x NF matrix; packed symmetric matrices hold the lower triangle by
// rows. Labels are 8 characters per variable.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/run.h"

namespace zav {

// What the extraction leaves for the rotation stage.
struct Extraction {
  int n = 0;                   // variables
  int nf = 0;                  // factors kept
  std::vector<double> L;       // n x n, the first nf columns the loadings
  std::vector<double> lambda;  // n: the variance column (eigenvalues, then VP)
  std::vector<double> h;       // n: communalities
  std::vector<double> s;       // n: Little Jiffy's per-variable scales
  std::vector<double> e;       // n: Little Jiffy's per-factor scales
  bool ok = false;             // no ERROR stopped the extraction
};

// FACALC: the unrotated factors of packed covariance S (order n) with the
// labels, printed with their report; NFACTOR, METHOD and ROTATE of FACINF
// are rewritten. `ncases` is the group's sample size.
Extraction FACALC(Run& run, const double* S, int n, const char* labels, int ncases);

// FACPRP: squared multiple correlations of packed correlation matrix R
// (order n, unchanged) from its generalized inverse G (packed, returned);
// prints them, the rank message and, for METHOD 3 and 1 on a singular R,
// ERRORs 35 and 36 (NERR + 1). t: the non-zero diagonal elements of R.
void FACPRP(Run& run, const double* R, int n, const char* labels, int ncases, std::vector<double>& smc,
            std::vector<double>& G, int& t);

// HISTEIG: the histogram of the descending values lambda(1..n).
void HISTEIG(Run& run, const double* lambda, int n);

// The solution FACML works on for n variables and k factors: u (n) the
// start values of the square roots of the uniquenesses, changed; L (n x n,
// the first k columns the loadings); h (n) the communalities.
struct FactorMlSolution {
  double* u = nullptr;
  double* L = nullptr;
  double* h = nullptr;
};

// How FACML iterates: at most `limit` steps, converged when the largest
// change is within `tolerance`; the iteration is printed when `print` is
// set.
struct FactorMlControl {
  int limit = 0;
  float tolerance = 0.0f;
  bool print = false;
};

// FACML: maximum likelihood factor extraction of Joreskog (1967) by Newton
// steps on the square roots of the uniquenesses. G: R^-1 packed (order n;
// replaced by its Cholesky factor). Returns the code (0 converged, 1
// iteration limit, 2-5 failures with their ERROR printed); `iterations` the
// steps taken.
int FACML(Run& run, double* G, int n, int k, const FactorMlSolution& solution, const FactorMlControl& control,
          double ncases, int& iterations, double* chisq = nullptr, int* df = nullptr);

// DSOLV: mode 2 solves H x = g by sweeping the packed order-(n+1) matrix
// whose last row holds g (x is left in the last row); code 1 when a pivot
// is not above tolerance x |H_ii|. Mode 3: Cholesky factor A = T T' in
// place (T lower triangular, packed).
void DSOLV(double* A, double* d, double* w, float tolerance, int mode, int& code, int n);

// The degrees of freedom of a k-factor model of n variables:
// ((n - k)^2 - n - k)/2, and 0 when not positive.
int factor_degrees_of_freedom(int n, int k);

// FACOUT: the unrotated report; orders the factors by VP and signs them.
void FACOUT(Run& run, Extraction& x, const char* labels, int t, int iterations, bool converged);

// FACMAT: prints A (NVAR x NF) with its VP row.
void FACMAT(Run& run, const double* A, const double* VP, const char* labels, int nvar, int nf);

// FACSIGN: every column of L (n x m) whose largest absolute element (the
// first on ties) is negative changes sign; with phi (m x m) its row and
// column j follow (the diagonal keeps its sign); with P (n x m) column j.
void FACSIGN(int n, int m, double* L, double* phi, double* P);

// FACZRO: per row, loadings below the cut in magnitude become 0; a row
// whose largest magnitude (the last on ties) is below the cut keeps that
// one loading.
void FACZRO(int nvar, int nf, double* A, float cut);

// The column sums of squares of A.
std::vector<double> column_variances(const double* A, int nvar, int nf);

// Orders the columns of A by decreasing VP (the first of equal largest
// values at each position, the running maximum held in single precision);
// an oblique phi has its rows and columns exchanged with them.
void order_by_variance(double* A, double* VP, int nvar, int nf, double* phi);

// ORTHOG: orthomax rotation of A by Kaiser's pairwise plane rotations
// (Kaiser 1958; Harman 1976, ch. 14), gamma 1 varimax, 0 quartimax, NF/2
// equamax; Kaiser row normalisation when `kaiser` is 1. Prints its
// criterion table when `print` is set.
void ORTHOG(Run& run, double* A, int nvar, int nf, double gamma, float tolerance, int limit, int kaiser,
            bool print);

// The orthoblique transformation of Harris and Kaiser (1964) on the Little
// Jiffy loadings: A becomes the oblique pattern, phi (nf x nf) F F'.
void orthoblique(Run& run, double* A, int nvar, int nf, const double* s, double* e, double* phi, bool print);

// DOBLIM: direct oblimin of Jennrich and Sampson (1966), one factor pair
// at a time; gamma 0 direct quartimin. phi (nf x nf) is filled.
void DOBLIM(Run& run, double* A, int nvar, int nf, double gamma, float tolerance, int limit, int kaiser,
            double* phi, bool print);

// LOWTRI: A rotated to lower triangular form by the QR decomposition of A'.
void LOWTRI(double* A, int nvar, int nf);

// FACROT: the chosen rotation and its output; A ends as the matrix of the
// confirmatory model (small loadings replaced by zeroes).
void FACROT(Run& run, Extraction& x, const char* labels);

// FACFINL's pieces, on explicit arrays: the model of p variables (their V
// numbers in `vars`) on k factors with the loadings A (p x k); ISP packed
// over (F1..Fk, E's), ISG p x (k + p), ISB p x p, the free values Phi's
// first, then Gamma's. Returns the free parameter count.
struct ConfirmatoryModel {
  std::vector<std::int32_t> ISP, ISG, ISB;
  std::vector<double> values;
  int free_phi = 0, free_gamma = 0;
};
ConfirmatoryModel build_confirmatory_model(int p, int k, const double* A, bool correlated);
// FACSHOW: the model text as printed (each line with its leading blank).
std::vector<std::string> FACSHOW(const std::vector<std::int32_t>& vars, int k, const double* A,
                                 bool correlated);

// The loadings file's unit.
inline constexpr int kLoadingsUnit = 77;

// ---- Parallel analysis (parallel_analysis.cpp) ----
// The Park-Miller generator of parallel analysis on `seed` (updated).
double R8_UNIFORM_01(std::int32_t& seed);
void R8VEC_UNIFORM_01(int n, std::int32_t& seed, double* r);
// n normal deviates by Box-Muller pairs; scratch receives the n (n + 1
// when odd) uniforms used.
void R8VEC_NORMAL_01(int n, std::int32_t& seed, double* x, double* scratch);
void R8MAT_NORMAL_01(int rows, int columns, std::int32_t& seed, double* matrix, double* scratch);
// Element (i, j) of the rows x columns matrix (by columns) a(j) + b(j) z.
void R8VEC_NORMAL_AB(int rows, int columns, const double* a, const double* b, std::int32_t& seed,
                     double* matrix);
void R8MAT_NORMAL_AB(int rows, int columns, const double* a, const double* b, std::int32_t& seed,
                     double* matrix);
// Y (N x n) = N cases of Z (N x n) drawn with replacement.
void EFABOOT(int N, int n, std::int32_t& seed, const double* Z, double* Y, double* scratch);
// The percentile's place in the sorted column of CYCLE values, in 1..CYCLE.
int percentile_position(int cycle, float percent);
// A (n x n) = V D^1/2 V' of packed S = V D V' (LAPACK dsyev with its
// queried workspace; negative eigenvalues count as 0); dsyev's INFO.
int symmetric_square_root(int n, const double* S, double* A);
// FACPA: the parallel analysis table of packed S (order n, N cases); data
// (N x n by columns, leading dimension ld) only for BOOTSTRAP. Opens the
// loadings file with its first record when `file` is set. The number of
// factors it chooses.
int FACPA(Run& run, const double* S, const double* means, const double* data, int ld, int N, int n,
          bool file);

// ---- EFAC (efac_extraction.cpp) ----
double TRACE4(const double* X, int rows, int columns);
// The EFAC loadings (n x k by columns) of packed correlation matrix R;
// returns 0 converged, -1 at 1000 iterations, or the failure indicator of
// the Cholesky factor or the SVD (with ERROR 30 or 31 printed, NERR + 1).
int EFAC(Run& run, const double* R, int n, int k, double* loadings, int& iterations);

// ---- Gradient projection (rotation_criteria.cpp, gradient_projection.cpp) ----
void BCONCAV(int nv, int nf, const double* L, double& f, double* Gq);
void GEOMIN(int nv, int nf, const double* L, double& f, double* Gq);
void BIQRTMO(int nv, int nf, const double* L, double& f, double* Gq);
void BIQRTMN(int nv, int nf, const double* L, double& f, double* Gq);
void TARGET(int nv, int nf, const double* L, const double* B, const double* W, double& f, double* Gq);
// n standard normal deviates from the engine's stream (U: n + 1 reals).
void RANDFIL(Run& run, int n, double* X, double* U);
// Q (n x n): a random orthogonal matrix, the Q of the QR decomposition of
// n x n normal deviates.
void QRANDM(Run& run, int n, double* Q);
double FNORM(int m, int n, const double* A);
void MLPDIAG(int m, int n, const double* A, const double* d, double* B);
// The iteration limit of a start: 500, or ITENOR above it; 500 for the target.
int gradient_projection_limit(const Run& run, bool target);
// Oblique rotation by criterion `code` (8 bconcave, 9 geomin, else
// bi-quartimin), 100 random starts; A the best loadings, phi = T'T.
void GPFOBLQ(Run& run, int nv, int nf, double* A, int code, double* phi, bool print);
// Oblique rotation of A towards target B with weights W.
void GPFTRGT(Run& run, int nv, int nf, double* A, double* phi, const double* B, const double* W, bool print);
// Orthogonal bi-quartimin rotation.
void GPFORTH(Run& run, int nv, int nf, double* A, bool print);

// ---- Transformation rotations (simplicity_rotations.cpp) ----
void MXSP(const double* x, const double* y, double& SA, double& SB, double& SC, double& SD, int n);
void MXAR(double* x, double* y, double cs, double sn, int n);
// The normalised varimax start: T (nf x nf) with B (rotated in place) = A T.
void ORTOB(int nvar, int nf, double* B, double* T, double r, double c);
// The pattern P = A T and phi of transformation T (columns scaled, T
// changed); d (nf): 1/d(j). False when T is singular.
bool FTPCD(Run& run, int nvar, int nf, const double* A, double* P, double* T, double* phi, double* d);
void OBLISIM(Run& run, int nvar, int nf, const double* A, double* T, bool print);
void PPFPL(Run& run, int nvar, int nf, const double* A, double* T, bool print);
// Orthosim from 100 random starts; A the best loadings; the best log index.
double ORTHSIM(Run& run, int nvar, int nf, double* A, bool print);

}  // namespace zav
