// Numerical routines: what the other subsystems call.
//
// Conventions of every routine here: arrays are passed as pointers to their
// first element and read with 1-based, column-major index semantics (element
// (i,j) of a full matrix with leading dimension LD is a[(j-1)*LD + i-1]).
// A packed symmetric matrix of order n holds its lower triangle by rows,
// n(n+1)/2 doubles, element (i,j), j <= i, at position i(i-1)/2 + j; the same
// sequence is the upper triangle by columns, which the LINPACK routines read.
// Integer codes, indices and permutations keep their 1-based values. Results
// never share storage with operands unless a routine says it works in place.
// Only the routines that take a Run print (through the message gate).
#pragma once

#include <string_view>

#include "common/run.h"

#if __has_include("numerics/distributions.h")
#include "numerics/distributions.h"
#endif

namespace zav {

// ---- Packed symmetric storage (packed_storage.cpp) ----
// IDSYMM: position (1-based) of element (i,j) of a packed symmetric matrix,
// m(m-1)/2 + min(i,j) with m = max(i,j); symmetric in i and j. Inline, as
// the packed products and sweeps ask it for every element.
inline int IDSYMM(int i, int j) {
  const int m = i > j ? i : j;
  const int c = i > j ? j : i;
  return m * (m - 1) / 2 + c;
}
void INITKD(int* KD, int n);
void SYM(const double* S, double* F, int n, int nn);
void IDENTY(double* S, int n);
void CROSSLS(double* S, int p, int q, bool flag);
void TRNSPOS(const double* A, double* B, int m, int n);

// The storage of the full matrices A, B and C of MTXP and CROSS: leading
// dimensions lda, ldb, ldc and declared second dimensions na, nb, nc (the
// routines do not use the second dimensions).
struct StorageDimensions {
  int lda = 0;
  int na = 0;
  int ldb = 0;
  int nb = 0;
  int ldc = 0;
  int nc = 0;
};

// ---- Products of full and packed matrices (packed_products.cpp) ----
// The shape of MTXP's product: A is l x m, B m x n.
struct ProductShape {
  int l = 0;
  int m = 0;
  int n = 0;
};
void MTXP(const ProductShape& shape, const double* A, const double* B, double* C,
          const StorageDimensions& dims);
void MLFFTR(const double* A, const double* B, double* C, int k, int m, int n);
void MLTRFF(const double* A, const double* B, double* C, int k, int m, int n);
void MLPTRN(double* C, const double* A, int m, int n);
void MLPTRS(const double* A, const double* B, double* C, int k, int n, int ld);
void MATSPRD(const double* A, const double* B, double* C, int n, int m, int lda, int ldb);
void MATRPRD(const double* S, const double* B, double* C, int m, int n, int ldb, int ldc);
void MLPFLS(int m, int n, const double* A, const double* S, double* C);
void MLPSFL(int n, int m, const double* S, const double* B, double* C);
void MLPSFR(int n, int ldb, int m, const double* S, const float* B, double* C);
void MLPSVC(int n, const double* S, const double* x, double* y);
void MLPMTX(const double* A, double* C, const double* B, const int* KD, int n, double* W);
void MLPSYM(int n, const double* A, const double* B, double* C);
void ABAT(const double* A, const double* B, double* C, int m, int n, int nb2, int nc2);
void ATBA(const double* A, const double* B, double* C, int m, int n, int nb2, int nc2);
void ADAT(const double* A, const double* D, double* C, int m, int n);
void ATDA(const double* A, const double* D, double* C, int m, int n);
// Strided vector updates (vector_updates.cpp).
void DAYPX(int n, double a, const double* x, int incx, double* y, int incy);
void DRAXPY(int n, double a, const float* x, int incx, double* y, int incy);

// ---- Inversion (sweep_inversion.cpp, gauss_jordan_inverse.cpp,
//      square_root_inverse.cpp) ----
void PVTSYM(int n, double* A, int* IPV, double* W, double* D, float tol, int& nleft, double& logdet,
            bool& neg, bool& posdef);
// INVSYM's work areas, n words each (on return IPV(i) is 0 for the swept
// variables and 1 for the others).
struct InversionWork {
  int* IPV;
  double* W;
  double* D;
};
void INVSYM(Run& run, int n, double* A, InversionWork work, float tol, int iter, std::string_view tag,
            double& logdet, double& det, int& code);
void INVSQM(Run& run, double* A, int n, double eps, int& ierr, int* IP, int iter);
// C is an array of 5 rows (leading dimension 5) and 15 columns.
void INVERT(const double* A, double* AINV, double* C, int n, double& det, int& ierr);

// ---- Forms, traces, standardisation, moment conversion
//      (forms_traces.cpp, standardise.cpp, moment_means.cpp) ----
double QFORM(const double* x, const double* S, int n);
void QFORM4(const double* X, const double* S, int n, double* OUT);
double QFORM2(const double* x, const double* S, const double* y, int n);
double TRACE(const double* A, const double* B, int n);
double TRACE1(const double* A, int n, int lda);
double TRACE3(const double* A, const double* B, int n);
double TRPROD(const double* A, const double* B, int n, double F, const int* KD);
void STAND(double* S, int n, int* KD, const double* D);
void COVCOR(double* C, int n, int* KD, const double* S);
void MMANDS(double* R, double* S, double* V, int n, int mode);

// ---- Kronecker and duplication products (kronecker.cpp) ----
// The shapes of CROSS's factors: A is m1 x n1, B m2 x n2.
struct KroneckerShape {
  int m1 = 0;
  int n1 = 0;
  int m2 = 0;
  int n2 = 0;
};
void CROSS(const KroneckerShape& shape, const double* A, const double* B, double* C,
           const StorageDimensions& dims);
void GETDUP(int n, int* IDX);
void KRONSM(int m, int nn, const int* IDX, const double* K, double* R);
void KRONFL(int m, int nn, const int* IDX, const double* K, double* R);
void CROSYM(bool flag, int n, int m, const double* S, double* W, double* K, double scale, int* IDX);
void CROSYM2(bool flag, int n, int m, const double* S1, const double* S2, double* W, double* K, double scale,
             int* IDX);

// ---- Permutations, bit strings, combinations (permutations.cpp,
//      bit_strings.cpp) ----
void PRMUDV(Run& run, double* X, int n, int* IP);
void PRMUIV(Run& run, int* X, int n, int* IP);
void PRMURV(Run& run, float* X, int n, int* IP);
void PRMUDM(Run& run, double* A, int m, int n, int* IP, double* W);
void PRMCOV(const int* IP, int n, int* JP);
void PRMCDV(const double* X, int n, const int* IP, bool flag, double* Y);
void SHUFFL(Run& run, int mode, int k, int n, double* X, double* S, int* IP, int* JP);
void TENBIN(const int* IW, int* IB, int nb, int nw);
void SETDX(Run& run, int* IX);
void NXTCOM(int n, int k, int* IC);

// ---- Sorting (quicksort.cpp) ----
void SORT(int n, int* A);
void SORTIV(const int* X, int n, int* IDX);
void SORTDV(const double* X, int n, int* IDX);
void SRTDWN(const double* X, int n, int* IDX);

// ---- Symmetric eigen-decomposition, EISPACK (eigen_symmetric.cpp) ----
void EIGSYM(int nm, int n, int nv, double* a, double* w, int matz, double* z, double* fv1, double* fv2,
            int& ierr);
void TRED3(int n, int nv, double* a, double* d, double* e, double* e2);
void TQLRAT(int n, double* d, double* e2, int& ierr);
void TQL2(int nm, int n, double* d, double* e, double* z, int& ierr);
void TRBAK3(int nm, int n, int nv, const double* a, int m, double* z);
double EPSLON(double x);
double PYTHAG(double p, double q);

// ---- General real eigen-decomposition, EISPACK (eigen_general.cpp) ----
void EIGREL(int nm, int n, double* a, double* wr, double* wi, int matz, double* z, int* iv1, double* fv1,
            int& ierr);
void BALANC(int nm, int n, double* a, int& low, int& igh, double* scale);
void ELMHES(int nm, int n, int low, int igh, double* a, int* intr);
void ELTRAN(int nm, int n, int low, int igh, const double* a, const int* intr, double* z);
void HQR(int nm, int n, int low, int igh, double* h, double* wr, double* wi, int& ierr);
void HQR2(int nm, int n, int low, int igh, double* h, double* wr, double* wi, double* z, int& ierr);
void BALBAK(int nm, int n, int low, int igh, const double* scale, int m, double* z);
void CDIV(double ar, double ai, double br, double bi, double& cr, double& ci);

// ---- Cholesky factorizations, LINPACK (cholesky.cpp) ----
void DPPFA(double* ap, int n, int& info);
void DPPDI(double* ap, int n, double* det, int job);
void DPPDET(Run& run, const double* A, int n, std::string_view name, double* work, double& det,
            double& logdet, int& info);
void DPOFA(double* a, int lda, int n, int& info);
void DPOSL(const double* a, int lda, int n, double* b);
void DPORI(double* a, int lda, int n);

// ---- QR and singular value decompositions, LINPACK (qr_decomposition.cpp,
//      singular_value_decomposition.cpp) ----
void DQRDC(double* x, int ldx, int n, int p, double* qraux, int* jpvt, double* work, int job);
// x is restored on return (its diagonal is borrowed during the call).
void DQRSL(double* x, int ldx, int n, int k, const double* qraux, const double* y, double* qy, double* qty,
           double* b, double* rsd, double* xb, int job, int& info);
void DSVDC(double* x, int ldx, int n, int p, double* s, double* e, double* u, int ldu, double* v, int ldv,
           double* work, int job, int& info);

}  // namespace zav
