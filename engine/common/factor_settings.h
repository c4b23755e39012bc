// FACINF, the exploratory factor analysis settings of /FACTOR, and
// FactorFileName, the result file of the parallel analysis. The values are
// those FACMOD sets when group 1's section is parsed; the factor routines
// write FAMETH, FANFAC, FAROTA and FACRIT back during the analysis. The USE
// list is the group's DVLIST.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

inline constexpr int kFactorFileNameLength = 256;

struct FactorSettings {
  float FAEIGV = -1.0f;        // eigenvalue threshold for the number of factors; -1 not given
  float FALOAD = 0.5f;         // loadings below it become zeros in the confirmatory model and target
  std::int32_t FAMETH = 0;     // extraction: 1 LJIFFY, 2 PCA, 3 ML, 4 LS, 5 EF; 0 not given
  std::int32_t FANFAC = 0;     // number of factors; 0 not given
  std::int32_t FAROTA = 1;     // rotation: 0 none, 1 VARIMAX, ... 14 PPFP
  std::int32_t FATARG = 0;     // target rotation: 1 partially specified target, 3 cubed loadings
  std::int32_t FACFA = 0;      // -1: a confirmatory model from the rotated factors follows
  std::int32_t FACORR = -1;    // -1: the factors are correlated
  std::int32_t FACRIT = 1;     // number-of-factors criterion: 1 K1, 2 FA, 3 PA; +10 with a DA file
  std::int32_t FADIST = 2;     // parallel-analysis random data: 1 UNIFORM, 2 NORMAL, 3 DA, 4 BOOTSTRAP
  std::int32_t FACYCL = 1000;  // parallel-analysis samples
  float FAPERC = 95.0f;        // percentile of the parallel-analysis eigenvalues
};

struct FactorRecords {
  FactorSettings FACINF;
  std::string FactorFileName = std::string(kFactorFileNameLength, ' ');
  // The parallel analysis stream's seed: set when the engine starts and
  // never reset within its run.
  std::int32_t ParallelSeed = 213541;
};

}  // namespace zav
