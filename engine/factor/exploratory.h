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

// FACML: maximum likelihood factor extraction of Joreskog (1967) by Newton
// steps on the square roots of the uniquenesses. G: R^-1 packed (order n;
// replaced by its Cholesky factor); u (n): start values, changed; L: n x n
// (the first k columns the loadings); h (n): communalities. Returns the
// code (0 converged, 1 iteration limit, 2-5 failures with their ERROR
// printed); `iterations` the steps taken. Prints when `print` is set.
int FACML(Run& run, double* G, int n, int k, double* u, double* L, double* h, int limit, float tolerance,
          double ncases, bool print, int& iterations, double* chisq = nullptr, int* df = nullptr);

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

}  // namespace zav
