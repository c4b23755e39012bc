// Residual-based test statistics: T = n e'(Gamma^-1 - Gamma^-1 Delta
// (Delta' Gamma^-1 Delta)^-1 Delta' Gamma^-1) e (Browne 1984, Br. J. Math.
// Stat. Psychol. 37, 62, eq. 2.20b), written with the orthogonal
// complement Qc of Delta's columns as n e'Qc (Qc' Gamma Qc)^-1 Qc'e, which
// needs no inverse of Gamma. The value goes to the model statistic [15]
// ("RESIDUAL-BASED TEST STATISTIC"); -9.0 marks it not available.
#pragma once

#include "common/run.h"

namespace zav {

// NEVITT(Delta, ld, m, q, e, Gamma, statistic): adds the current group's
// (N_g - 1) f P^-1 f' to `statistic`, with Qc the last d = m - q left
// singular vectors of Delta (DSVDC), P = Qc' Gamma Qc and f = e'Qc.
// Delta m x q with leading dimension ld, e of length m, Gamma packed
// m x m. Group 1 starts the sum at 0; a later group leaves a negative sum
// alone; q < 1 or d < 1 change nothing. A failed decomposition or a
// singular P (tag "RES_TEST") gives -9.0.
void NEVITT(Run& run, const double* Delta, int ld, int m, int q, const double* e, const double* Gamma,
            double& statistic);

}  // namespace zav
