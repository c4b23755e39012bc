// LAPACK's error routine is the engine's: an illegal argument ends the
// process with status 1 (the library's own routine stops with status 0)
// after the library's line. The expected lines follow the format of the
// reference xerbla (" ** On entry to ", the name, " parameter number ", the
// number as I2, " had an illegal value"), and the argument numbers are
// dsyev's own checks in the order its documentation gives them: JOBZ (1),
// UPLO (2), N (3), LDA (5), LWORK (8, at least 3N - 1).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lapack_reference.h"

namespace {

struct IllegalCall {
  const char* jobz;
  const char* uplo;
  int n;
  int lda;
  int lwork;
  const char* line;
};

TEST(LapackErrors, AnIllegalArgumentEndsTheRunWithStatusOneAfterTheLibrarysLine) {
  const IllegalCall cases[] = {
      {"X", "U", 2, 2, 10, " \\*\\* On entry to DSYEV parameter number  1 had an illegal value"},
      {"V", "Q", 2, 2, 10, " \\*\\* On entry to DSYEV parameter number  2 had an illegal value"},
      {"V", "U", -1, 1, 10, " \\*\\* On entry to DSYEV parameter number  3 had an illegal value"},
      {"V", "U", 2, 1, 10, " \\*\\* On entry to DSYEV parameter number  5 had an illegal value"},
      {"N", "L", 3, 3, 7, " \\*\\* On entry to DSYEV parameter number  8 had an illegal value"},
  };
  for (const IllegalCall& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<double> a(9, 1.0), w(3), work(10);
    int info = 0;
    // The line goes to the standard output; the death test reads the
    // standard error, so the child sends one to the other.
    EXPECT_EXIT(
        {
          ::dup2(2, 1);
          dsyev_(c.jobz, c.uplo, &c.n, a.data(), &c.lda, w.data(), work.data(), &c.lwork, &info);
        },
        ::testing::ExitedWithCode(1), std::string("^") + c.line + "\n$");
  }
}

TEST(LapackErrors, LegalArgumentsReturnNormally) {
  // diag(2, 1): eigenvalues 1 and 2 in ascending order, INFO 0.
  std::vector<double> a = {2.0, 0.0, 0.0, 1.0}, w(2), work(8);
  const int n = 2, lda = 2, lwork = 8;
  int info = -1;
  dsyev_("N", "U", &n, a.data(), &lda, w.data(), work.data(), &lwork, &info);
  EXPECT_EQ(info, 0);
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(w[1], 2.0);
}

}  // namespace
