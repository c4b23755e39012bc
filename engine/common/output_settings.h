// OUTFLG and OutputDataFile: what /OUTPUT asks to be written to the
// technical output data file.
#pragma once

#include <cstdint>
#include <string>

namespace zav {

inline constexpr int kOutputItems = 19;

// Items of OUTFLG (1-based).
enum OutputItem : int {
  OUT_PARAMETERS = 1,
  OUT_STANDARD_ERRORS,
  OUT_GRADIENTS,
  OUT_COVARIANCE,
  OUT_SIGMA,
  OUT_INFORMATION,
  OUT_DERIVATIVES,
  OUT_WEIGHT,
  OUT_WTEST,
  OUT_LMTEST,
  OUT_SSOLUTION,
  OUT_RSQUARE,
  OUT_FM,
  OUT_CODEBOOK,
  OUT_UNIVARIATE,
  OUT_EFFECTS,
  OUT_PRESENT,
  OUT_LISTING,
  OUT_LAST_METHOD
};

struct OutputSettings {
  OutputSettings() { OUTFLG[OUT_LISTING - 1] = 1; }
  // OUTFLG[item-1]; item 18 (the listing switch) starts as 1.
  std::int32_t OUTFLG[kOutputItems] = {};
  std::string OutputDataFile = std::string(256, ' ');

  std::int32_t& item(int k) { return OUTFLG[k - 1]; }
  std::int32_t item(int k) const { return OUTFLG[k - 1]; }
};

}  // namespace zav
