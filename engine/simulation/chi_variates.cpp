// Chi-square and chi variates of the data generation: exact chi-square
// variates from uniforms for up to 20 degrees of freedom (sums of
// exponential terms -2 ln u, with one Box-Muller square for an odd count;
// Box and Muller 1958), the Wilson-Hilferty cube approximation above that
// (Wilson and Hilferty 1931, x = df (1 - h + z sqrt(h))^3, h = 2/(9 df)),
// and their application to the variables of one simulated case.
//
// Every exact term draws two uniforms, also the even ones, so the stream
// advances by df + (df odd) uniforms a variate.
#include <cmath>

#include "numerics/distributions.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kExactLimit = 20;

// The degrees of freedom of a distribution code: chi-square k - 2 for k of
// 3 or more, chi -k for k of 0 or less; 0 for the uniform and the normal.
int code_df(int code) {
  if (code >= 3) return code - 2;
  if (code <= 0) return -code;
  return 0;
}

// One chi-square variate with df degrees of freedom: exact up to 20, else
// the approximation from the standard normal deviate z.
double chi_square_variate(Run& run, int df, double z) {
  return df <= kExactLimit ? CHIDIS1(run, df) : CHIDIS2(df, z);
}

}  // namespace

double CHIDIS1(Run& run, int df) {
  double sum = 0.0;
  for (int k = 1; k <= df; k += 2) {
    const double u1 = FMRGK(run);
    const double u2 = FMRGK(run);
    const double t = -2.0 * std::log(u1);
    if (k == df) {
      const double c = std::cos(kTwoPi * u2);
      sum += t * c * c;
      break;
    }
    sum += t;
  }
  return sum;
}

double CHIDIS2(int df, double z) {
  const double h = 2.0 / (9.0 * df);
  const double x = 1.0 - h + z * std::sqrt(h);
  return df * x * x * x;
}

void GENCHI(Run& run, const std::int32_t* codes, double* first, double* second, int nv, int mode) {
  if (mode == 1) {
    int next = 0;
    for (int i = 0; i < nv; ++i) {
      const int code = codes[4 * i];
      if (code >= 1 && code <= 2) continue;
      const int df = code_df(code);
      if (df < 1) {
        // A chi of no degrees of freedom has no spread to standardise by.
        first[next++] = 0.0;
        continue;
      }
      double v = chi_square_variate(run, df, second[i]);
      double mean = 0.0, sd = 0.0;
      if (code < 0) {
        v = std::sqrt(v);
        mean = std::sqrt(2.0) * std::exp(DLGAMA((df + 1) / 2.0) - DLGAMA(df / 2.0));
        sd = std::sqrt(df - mean * mean);
      } else {
        mean = df;
        sd = std::sqrt(2.0 * df);
      }
      first[next++] = (v - mean) / sd;
    }
    return;
  }
  for (int i = 0; i < nv; ++i) {
    const int code = codes[4 * i + 2];
    if (code != 1 && code != 2) second[i] = 0.0;
  }
  for (int i = 0; i < nv; ++i) {
    const int code = codes[4 * i + 2];
    if (code == 1 || code == 2 || second[i] != 0.0) continue;
    const int df = code_df(code);
    if (df < 1) {
      // A chi of no degrees of freedom leaves the value as it is.
      second[i] = 1.0;
      continue;
    }
    double v = chi_square_variate(run, df, first[i]);
    if (code < 0) v = std::sqrt(v);
    for (int j = i; j < nv; ++j)
      if (codes[4 * j + 2] == code && second[j] == 0.0) second[j] = v;
  }
}

}  // namespace zav
