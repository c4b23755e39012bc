// The D10 cases of the model tests: V1 = 2 4 3 5 6 4 7 5 3 6,
// V2 = 3 5 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4 2 5, one case a line.
#pragma once

namespace zav::testing {

inline constexpr const char* kD10Cases =
    "2 3 1\n4 5 3\n3 4 2\n5 6 4\n6 7 6\n4 5 3\n7 8 5\n5 5 4\n3 4 2\n6 6 5\n";

}  // namespace zav::testing
