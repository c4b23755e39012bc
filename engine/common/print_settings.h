// PRTINF: the print options of a job, set by /PRINT. Job-wide and
// cumulative over the groups; the first group's /PRINT resets them.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

struct PrintSettings {
  std::int32_t JPARA = 0;   // correlations of parameter estimates
  std::int32_t JPROUT = 1;  // 1: 80-column report, 0: 132 columns (never reset)
  std::int32_t JPRCOV = 0;  // model covariance matrix
  std::int32_t JPRCOR = 0;  // model correlation matrix
  std::int32_t JDIGIT = 3;  // decimals of printed estimates, 1-7
  std::int32_t JEFFCT = 0;  // effect decomposition
  std::int32_t IRTEST = 0;  // 1: a retest command file is to be written
  std::string RetestFileName = std::string(256, ' ');
  std::int32_t IRLM = 0;               // LM-test parameters go into the retest file
  std::int32_t IRWLD = 0;              // Wald-test parameters are removed from it
  std::int32_t JWDIFF = 0;             // WPAR: 0 not given, 1 YES, 2 other
  std::int32_t JFIT = 0;               // 1: all fit indices
  std::int32_t JTABLE = 0;             // 0 EQUATION, 1 MATRIX, 2 COMPACT
  std::int32_t JFMEAN = 0;             // 1: factor means (BGLS)
  std::int32_t JKOABR = 0;             // Koerts-Abrahamse probability
  std::int32_t JPOSTP = 0;             // posterior probabilities of a mixture
  std::int32_t KeepInterfaceFile = 0;  // -1 keep the interface file, 0 delete it
  std::int32_t IRELPR = -2;            // reliability output: -1 YES, -2 NO
};

}  // namespace zav
