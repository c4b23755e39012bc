// The k-sample Anderson-Darling rank test in its form for tied values
// (Scholz and Stephens 1987, J. Am. Stat. Assoc. 82, 918: A2akN, eq. 7,
// its variance, eq. 4, and the interpolated tail probabilities of their
// Table 1), applied by the estimation phase to the cases' Hawkins F values
// of the missing-data patterns.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// ANDERSN(E, k, x, T, p): the k samples of x (sample i at positions
// E[i-2] + 1 .. E[i-1], E[-1] = 0, from 1; x is sorted in place): the
// standardised statistic T = (A2 - (k - 1)) / sigma and its tail
// probability p. With fewer than 4 values, or all of them equal (the
// statistic is undefined), T = -9.0 and p = -1.0. `A2` and `sigma`, when
// not null, receive the statistic and its standard deviation.
void ANDERSN(Run& run, const std::int32_t* E, int k, double* x, double& T, double& p, double* A2 = nullptr,
             double* sigma = nullptr);

// VARA2KN(N, k, n): the variance of A2akN under equal distributions for
// sample sizes n[0..k-1] summing to N (N >= 4).
double VARA2KN(int N, int k, const std::int32_t* n);

// AKNTAIL(k, T): the upper-tail probability of T, by the log-odds of the
// five tabled levels (0.25, 0.10, 0.05, 0.025, 0.01) interpolated linearly
// in T and extrapolated beyond them.
double AKNTAIL(int k, double T);

}  // namespace zav
