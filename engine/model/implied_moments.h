// Model-implied moments of the current group: (I - B)^-1, the total effects
// A = (I - B)^-1 Gamma, and the implied covariance matrix.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// Gamma as NU reads it: its codes ISG, the free block GAMR, the fixed
// block GAMR1, and the column lists NGC, LPGC.
struct GammaValues {
  const std::int32_t* ISG = nullptr;
  const double* GAMR = nullptr;
  const double* GAMR1 = nullptr;
  const std::int32_t* NGC = nullptr;
  const std::int32_t* LPGC = nullptr;
};
// Beta as NU reads it: its codes ISB, the free block BETR and the fixed
// block BETR1.
struct BetaValues {
  const std::int32_t* ISB = nullptr;
  const double* BETR = nullptr;
  const double* BETR1 = nullptr;
};

// NU: BINV (M x M, column-major) = (I - B)^-1 and CNU (N x M,
// column-major) = A' with A = BINV Gamma, when Beta has an off-diagonal
// element (BOFFD 1). With ITER = -9 and no off-diagonal Beta, CNU =
// Gamma' and BINV is not touched; otherwise, without one, nothing is done.
// The inversion is INVSQM's (tolerance 0; ITER names the iteration in its
// warning); elements of BINV below 1e-12 in magnitude are set to 0. IWORK
// (M integers) is lent to the inversion. GAMR, BETR are the group's free
// blocks, GAMR1, BETR1 its fixed ones; NGC, LPGC Gamma's column lists.
// Gamma comes in `GammaValues`, Beta in `BetaValues`.
void NU(Run& run, double* CNU, double* BINV, const GammaValues& gamma, const BetaValues& beta,
        std::int32_t* IWORK, int ITER);

// The group's arrays CSIGMA reads and the work it is lent: Phi's codes
// with their row lists, Gamma's with their column lists (CINDEX), Beta's,
// the free value blocks, the fixed values, and NU's work and results.
struct ImpliedMomentArrays {
  const std::int32_t* ISP = nullptr;
  const std::int32_t* NPRH = nullptr;
  const std::int32_t* IPP = nullptr;
  double* PHIR = nullptr;
  const std::int32_t* ISG = nullptr;
  const std::int32_t* NGC = nullptr;
  const std::int32_t* LPGC = nullptr;
  double* GAMR = nullptr;
  const std::int32_t* ISB = nullptr;
  const double* BETR = nullptr;
  const double* FIXED = nullptr;
  double* W = nullptr;
  double* CNU = nullptr;
  double* BINV = nullptr;
  std::int32_t* IWORK = nullptr;
};

// CSIGMA: SIGMA, packed lower triangle by rows of order P + Q, every
// element written. Without factors (WITHF 0) its variables are the NDVS
// dependent V's then the NINVS independent V's (the measured variables in
// model order); with factors the M dependent variables then the NINVS +
// NINFS independent V's and F's. Dependent block A Phi A', cross block
// A Phi, independent block the leading part of Phi.
//   NPRH, IPP: Phi's row lists; NGC, LPGC: Gamma's column lists (CINDEX).
//   W: N reals of work. IWORK: M integers (lent to NU; under CORSTR it
//     holds on return, per dependent V, the solved parameter: -k for free
//     Gamma value k, v for free Phi value v, 0 none).
//   FIXED: the group's fixed values (PHIR1, then GAMR1 after NPHIR1
//     values, then BETR1 after NPHIR1 + NGAMR1).
//   ITER: passed to NU. CORSTR: the correlation-structure rule, under which
//     every dependent V's implied variance is held at t (1, or 1 + the
//     ridge constant under ridge smoothing) and its error parameter is
//     solved: a free error coefficient becomes sqrt(r/phi) (r > 0, phi the
//     error's variance), a free error variance r/g^2 (g its coefficient;
//     through a single factor, r over the squared Beta element and D
//     coefficient), r = t minus the implied variance without that
//     parameter. PHIR and GAMR are changed then.
void CSIGMA(Run& run, double* SIGMA, const ImpliedMomentArrays& m, int ITER, int WITHF, bool CORSTR);

}  // namespace zav
