// The jobs of the pairwise-present robust tests: hs9_cfa_mlmiss.zav's
// model on hs9_miss7.dat under MISSING=PAIR, as a covariance or a mean
// structure (pairwise_robust_reference.py's models).
#pragma once

#include <string>

#include "../estimation/printed_checks.h"

namespace zav::testing {

// pairwise_moments.py's 16 cases of three variables, four values missing
// (the CV and RM analyses' pairwise tests).
inline constexpr const char* kPairwiseCases =
    "2 3 1\n4 5 3\n3 * 2\n5 4 4\n6 7 3\n4 6 *\n7 5 5\n* 5 4\n3 2 2\n6 6 5\n5 7 2\n4 4 3\n"
    "2 5 3\n5 3 *\n3 4 4\n6 5 6\n";
// Its PAIRWISE2, a second group: the first 14 cases, their columns taken
// as (V3, V1, V2), every value raised by 1.
inline constexpr const char* kPairwiseCases2 =
    "2 3 4\n4 5 6\n3 4 *\n5 6 5\n4 7 8\n* 5 7\n6 8 6\n5 * 6\n3 4 3\n6 7 7\n3 6 8\n4 5 5\n4 3 6\n* 6 4\n";

// `text` as a mean structure with a free intercept for each V
// (V_i = *V999 + *F + E_i).
inline std::string with_intercepts(std::string text) {
  text = edit(text, "ANALYSIS=COVARIANCE;", "ANALYSIS=MOMENT;");
  for (auto at = text.find("= *F"); at != std::string::npos; at = text.find("= *F", at + 10))
    text.replace(at, 4, "= *V999 + *F");
  return text;
}

// The model by `method` under MISSING=PAIR with the items `extra` beside
// it (e.g. " KAPPA=0.1;"), its interface file written; with `means` the
// intercepts' model, those of V3 and V6 and of V8 and V9 equal.
inline std::string pairwise_job(const std::string& method, bool means, const std::string& extra = "") {
  std::string text = edit(slurp("hs9_cfa_mlmiss.zav"), "MISSING=ML;", "MISSING=PAIR;" + extra);
  text = edit(text, "METHOD=ML;", "METHOD=" + method + ";");
  if (means)
    text = edit(with_intercepts(text), "/TECHNICAL\n",
                "/CONSTRAINTS\n (V3,V999) = (V6,V999);\n (V8,V999) = (V9,V999);\n/TECHNICAL\n");
  return edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n");
}

}  // namespace zav::testing
