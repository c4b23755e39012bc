// The D10 cases of the model tests: V1 = 2 4 3 5 6 4 7 5 3 6,
// V2 = 3 5 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4 2 5, one case a line.
#pragma once

#include <string>

namespace zav::testing {

inline constexpr const char* kD10Cases =
    "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";

// The second group of the two-group tests: D10's (V1, V2, V3) as
// (V3 + 1, V1 + 1, V2).
inline constexpr const char* kD10ShiftedCases =
    "2 3 3\n4 5 5\n3 4 4\n5 6 6\n7 7 7\n4 5 5\n6 8 8\n5 6 5\n3 4 4\n6 7 6\n";

// One-factor models of D10's moments whose structures are not linear, the
// factor's variance 1 and the loadings free: of an RM analysis the error
// variances fixed at 1, 0.1 and 3 and the intercepts free; of a CV or RA
// analysis the error variances free, E1's and E2's equal. The
// /EQUATIONS, /VARIANCES and /CONSTRAINTS sections.
inline std::string d10_one_factor_sections(const std::string& analysis) {
  if (analysis == "RM")
    return " V1 = 4*V999 + 4*F1 + E1;\n V2 = 5*V999 + 4*F1 + E2;\n V3 = 3*V999 + 4*F1 + E3;\n"
           "/VARIANCES\n F1 = 1;\n E1 = 1; E2 = 0.1; E3 = 3;\n";
  if (analysis == "CV")
    return " V1 = 0.3*F1 + E1;\n V2 = 0.3*F1 + E2;\n V3 = 0.3*F1 + E3;\n/VARIANCES\n F1 = 1;\n"
           " E1 TO E3 = 0.005*;\n/CONSTRAINTS\n (E1,E1) = (E2,E2);\n";
  return " V1 = 4*F1 + E1;\n V2 = 4*F1 + E2;\n V3 = 4*F1 + E3;\n/VARIANCES\n F1 = 1;\n"
         " E1 TO E3 = 0.2*;\n/CONSTRAINTS\n (E1,E1) = (E2,E2);\n";
}

}  // namespace zav::testing
