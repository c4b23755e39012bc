// TECH, the technical settings of the run, and the technical switches that
// /TECHNICAL sets in other records. They start with these values when the
// program starts; nothing resets them between jobs.
#pragma once

#include <cstdint>

namespace zav {

struct TechRecord {
  float CONVCR = 0.001f;      // convergence criterion (mean absolute change)
  float TOL = 1.0e-6f;        // tolerance of sweeps and pivots
  std::int32_t ITENOR = 500;  // iteration limit, normal-theory methods
  std::int32_t ITRELP = 500;  // iteration limit, elliptical methods
  std::int32_t ITRADF = 500;  // iteration limit, AGLS
  std::int32_t ITRHET = 500;  // iteration limit, heterogeneous kurtosis (not capped)
  std::int32_t ARBELP = 0;    // 1: elliptical estimation iterated from current estimates
  std::int32_t ARBADF = 0;    // 1: AGLS estimation iterated likewise
  std::int32_t PLSMOD = 0;    // PLS variant (set by METHOD=PLS...)
  std::int32_t CILEVL = 90;   // percent level of the RMSEA interval
  std::int32_t MINCLS = 2;    // smallest cluster size used in multilevel runs
  std::int32_t MODERA = 0;    // -1: moderation analysis
  std::int32_t REGCOV = 0;    // covariance matrix regularized (ANALYSIS=RE...)
  std::int32_t REGWGT = 0;    // -1: weight matrix regularized
};

struct TechSwitches {
  std::int32_t ADFSIZ = -1;  // -1: AGLS refused when the sample is smaller than the moments
  std::int32_t WTSWC = 0;    // WT=C...: -1
  std::int32_t WTSWM = 0;    // WT=M...: -1
  std::int32_t REDGRD = 0;   // -1: reduced gradient method for constraints
  std::int32_t LIUCHS = 0;   // 1: Liu chi-square replaces the residual-based ADF statistic
  std::int32_t CVSWM = 0;    // CV=M...: -1
  std::int32_t CVSWFR = 0;   // CV=FR...: -1, constraints from row and column sums
  std::int32_t RMSWFR = 0;   // RM=FR...: -1
  std::int32_t IBINTR = 0;   // 2 binary, 3 trinary regression method
};

}  // namespace zav
