// MOMNTS: running mean and sums of powers of deviations, updated one
// observation at a time; Spicer (1972), Applied Statistics algorithm AS 52.
#include "zavstat.h"

// Adds X to the running moments of the N values so far (N = 0 before the
// first): S1 the mean, S2, S3, S4 the sums of squared, cubed and fourth-power
// deviations, kept up to power K (1..4). IFAULT = 1, nothing changed, for K
// outside 1..4 or N < 0.
extern "C" void MOMNTS(const double* Xp, const int32_t* Kp, int32_t* N, double* S1, double* S2, double* S3,
                       double* S4, int32_t* IFAULT) {
  const int K = *Kp;
  if (K < 1 || K > 4 || *N < 0) {
    *IFAULT = 1;
    return;
  }
  *IFAULT = 0;
  *N += 1;
  const double X = *Xp;
  if (*N == 1) {
    *S1 = X;
    *S2 = *S3 = *S4 = 0.0;
    return;
  }
  const double AN = *N, AN1 = AN - 1.0;
  const double DX = (X - *S1) / AN, DX2 = DX * DX;
  if (K == 4) *S4 = *S4 - DX * (4.0 * *S3 - DX * (6.0 * *S2 + AN1 * (1.0 + AN1 * AN1 * AN1) * DX2));
  if (K >= 3) *S3 = *S3 - DX * (3.0 * *S2 - AN * AN1 * (AN - 2.0) * DX2);
  if (K >= 2) *S2 = *S2 + AN * AN1 * DX2;
  *S1 = *S1 + DX;
}
