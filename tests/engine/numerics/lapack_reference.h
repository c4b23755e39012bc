// LAPACK drivers used by the tests as independent references (linked into
// the tests only).
#pragma once

extern "C" {
// Arguments go by address, as Fortran expects, and matrices are stored by columns. The array a is
// overwritten, so pass a copy if it is needed later.
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda, double* wr,
            double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr, double* work,
            const int* lwork, int* info);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a, const int* lda,
             double* s, double* u, const int* ldu, double* vt, const int* ldvt, double* work,
             const int* lwork, int* info);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info);
// Takes the factor dpotrf_ left, with the same uplo, and fills only that triangle of the inverse.
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info);
// With the identity in b, the solution returned there is the inverse.
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
            int* info);
}
