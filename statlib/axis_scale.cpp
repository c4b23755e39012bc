// SCALE: a plot-axis scale with round steps for N print positions labelled
// every M positions; Nelder (1976), Applied Statistics algorithm AS 96.
#include <cmath>

#include "zavstat.h"

namespace {

// True when WDIV divides the step T (within 0.1); STRICT for the decimals'
// test.
bool divides(float T, int WDIV, bool strict) {
  const float whole = static_cast<float>(WDIV) * std::trunc((T + 0.1f) / static_cast<float>(WDIV));
  return strict ? T - 0.1f < whole : T - 0.1f <= whole;
}

}  // namespace

// Scale for data XL..XH: START the value at the first position, STEP the
// value per M positions, NLAB labels, NDEC decimals the labels need. IFAULT:
// 1 XL > XH, 2 N outside 2..10000, 4 M outside 1..N-1 (summed; nothing else
// set), -1 a range too small, widened to reach 0 (or 0..1).
extern "C" void SCALE(const float* XLp, const float* XHp, const int32_t* Np, const int32_t* Mp, float* START,
                      float* STEP, int32_t* NLAB, int32_t* NDEC, int32_t* IFAULT) {
  static const float TABLE[12] = {12, 15, 20, 25, 30, 40, 50, 60, 80, 100, 120, 150};
  const int N = *Np, M = *Mp;
  float XL = *XLp, XH = *XHp;
  int fault = 0;
  if (XL > XH) fault += 1;
  if (N < 2 || N > 10000) fault += 2;
  if (M <= 0 || M >= N) fault += 4;
  *IFAULT = fault;
  if (fault != 0) return;
  *NLAB = (N - 1) / M + 1;
  if (XH - XL <= 5.0e-6f * std::fmax(std::fabs(XL), std::fabs(XH))) {
    *IFAULT = -1;
    if (XH < 0.0f)
      XH = 0.0f;
    else if (XH == 0.0f)
      XH = 1.0f;
    else
      XL = 0.0f;
  }
  const float RATIO = static_cast<float>(N) / static_cast<float>(M);
  float S = (1.0f + 2.0f * 1.0e-5f) * (XH - XL) / RATIO;
  int ndec = 0;
  while (S <= 10.0f) {
    S *= 10.0f;
    ++ndec;
  }
  while (S > 100.0f) {
    S /= 10.0f;
    --ndec;
  }
  int J = 0;
  while (J < 11 && TABLE[J] < S) ++J;
  for (;;) {
    const float step = TABLE[J] * std::pow(10.0f, static_cast<float>(-ndec));
    int WDIV = 0;
    bool next_step = false;
    for (;;) {
      do ++WDIV;
      while (WDIV <= TABLE[J] && !divides(TABLE[J], WDIV, false));
      const float V = step / static_cast<float>(WDIV);
      const float X0 = XL / V + (0.5f / static_cast<float>(M) - 1.0e-5f * RATIO) * static_cast<float>(WDIV);
      *START = V * std::floor(X0);
      *STEP = step;
      // Beyond the table's last step the finest divisor found is kept.
      if (*START + step * ((1.0f - 1.0e-5f) * RATIO - 0.5f / static_cast<float>(M)) > XH || WDIV > TABLE[J])
        break;
      if (J < 11 && (1.0f - 1.0f / (static_cast<float>(WDIV) * RATIO)) * TABLE[J] / TABLE[J + 1] >= 0.7f) {
        ++J;
        next_step = true;
        break;
      }
    }
    if (!next_step) {
      for (int k = 0; k < 2; ++k) {
        WDIV *= 10;
        if (divides(TABLE[J], WDIV, true)) --ndec;
      }
      break;
    }
  }
  *NDEC = ndec;
}
