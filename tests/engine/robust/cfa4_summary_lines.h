// The goodness-of-fit summary of the CFA4 case (four variables, one factor,
// N = 200, ML), in the order the report prints it. Values from R: optim on
// the ML fit function gives chi-square 42.726768 on 2 df (pchisq: p =
// 5.27E-10) and the independence chi-square 195.544076 on 6 df; uniroot on
// pchisq gives the RMSEA bounds sqrt(lambda / (200 * 2)) = 0.240118,
// 0.405634 (over N - 1 they would read 0.241, 0.407).
#pragma once

#include <string>
#include <vector>

namespace zav::testing {

inline const std::vector<std::string>& cfa4_ml_summary_lines() {
  static const std::vector<std::string> lines = {
      "  GOODNESS OF FIT SUMMARY FOR METHOD = ML    ",
      "  INDEPENDENCE MODEL CHI-SQUARE        =     195.544 ON     6 DEGREES OF FREEDOM",
      "  INDEPENDENCE AIC =     183.544   INDEPENDENCE CAIC =     157.754",
      "         MODEL AIC =      38.727          MODEL CAIC =      30.130",
      "  AKAIKE INFORMATION CRITERION (AIC) BASED ON LOG LIKELIHOOD   =         2129.484",
      "  BAYESIAN INFORMATION CRITERION (BIC) BASED ON LOG LIKELIHOOD =         2155.871",
      "  CHI-SQUARE =       42.727 BASED ON       2 DEGREES OF FREEDOM",
      "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.00000",
      "  FIT INDICES",
      "  -----------",
      "  ZAVEZED-BONETT     NORMED FIT INDEX =     0.781",
      "  ZAVEZED-BONETT NON-NORMED FIT INDEX =     0.355",
      "  COMPARATIVE FIT INDEX (CFI)         =     0.785",
      "  BOLLEN'S          (IFI) FIT INDEX   =     0.790",
      "  MCDONALD'S        (MFI) FIT INDEX   =     0.903",
      "  JORESKOG-SORBOM'S  GFI  FIT INDEX   =     0.903",
      "  JORESKOG-SORBOM'S AGFI  FIT INDEX   =     0.513",
      "  ROOT MEAN-SQUARE RESIDUAL (RMR)     =     0.103",
      "  STANDARDIZED RMR                    =     0.103",
      "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION (RMSEA)    =     0.320",
      "  90% CONFIDENCE INTERVAL OF RMSEA  (       0.240,         0.406)",
  };
  return lines;
}

}  // namespace zav::testing
