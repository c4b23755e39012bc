// The D10 cases of the model tests: V1 = 2 4 3 5 6 4 7 5 3 6,
// V2 = 3 5 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4 2 5, one case a line.
#pragma once

namespace zav::testing {

inline constexpr const char* kD10Cases =
    "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";

// The second group of the two-group tests: D10's (V1, V2, V3) as
// (V3 + 1, V1 + 1, V2).
inline constexpr const char* kD10ShiftedCases =
    "2 3 3\n4 5 5\n3 4 4\n5 6 6\n7 7 7\n4 5 5\n6 8 8\n5 6 5\n3 4 4\n6 7 6\n";

}  // namespace zav::testing
