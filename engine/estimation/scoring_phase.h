// The scoring phase with step halving (SAVE3HH) and its
// constraint routines: the two fixed constraints h(theta) = 0 (CONH), their
// Jacobian by central differences (HNGH2), the reduced row form of the
// linearised constraints and the dependent and independent parameters
// (SWEEPII, SWPGH), and the reduced Newton step (STEP1 with PIVOT).
// Vectors and column-major matrices as std::vector, indices 1-based in the
// lists.
#pragma once

#include <vector>

#include "common/run.h"
#include "estimation/estimation.h"

namespace zav {

// The unit of HNGH2's "GH" records: a scratch file in the run's private
// folder, opened by the phase.
inline constexpr int kScoringJacobianUnit = 9;

// SAVE3HH: the scoring phase of one group (`a` as SAVE3S takes it) over
// the methods ITI..ITF step ITM; TOL becomes 1.4899665E-8 for the rest of
// the job. No job selects it. NERR = 1 on a failure (fewer than 14 free
// parameters, 30 iterations, 11 rejected trials, a singular matrix of the
// covariance of the estimates, dependent constraints).
void SAVE3HH(Run& run, EstimationArrays& a);

// CONH: h1 = theta10^2 + theta2 - 1, h2 = theta14^2 + theta5 - 1.
void CONH(double* h, const double* theta);
// HNGH2: C (2 x n, column-major) = dh/dtheta' by sixth-order central
// differences with step 0.01; one "GH" record per constraint on `unit`
// (none when it is not open).
void HNGH2(Run& run, std::vector<double>& C, const double* theta, int n, int unit);
// SWEEPII: Y (r x (n + 1)) the reduced row form of [C | h]: each pivot row
// -1 in its pivot column, 0 there in the other rows, pivot columns
// increasing.
void SWEEPII(const std::vector<double>& C, const double* h, int r, int n, std::vector<double>& Y);
// SWPGH: SWEEPII, then IN1 the pivot column of each reduced row (the scan
// ends at a vanishing row), IN2 the other parameters; returns NIN1 - r
// (then IN2 is empty).
int SWPGH(const std::vector<double>& C, const double* h, int r, int n, std::vector<double>& Y,
          std::vector<int>& IN1, std::vector<int>& IN2);
// STEP1: J += the swept correction -D^-1 (D J + b) on the pivots PIVOT
// admits (tolerance 1E-15); D q x q column-major. Returns 1 when a quarter
// or more of the q indices stay unpivoted, else 0.
int STEP1(std::vector<double>& J, const std::vector<double>& D, const std::vector<double>& b, int q);

}  // namespace zav
