// The 24 cases of mod.dat (V1 the criterion y, V2 the predictor x, V3 the
// moderator z), as the moderation tests read them.
#pragma once

#include <array>

namespace zav::testing {

inline constexpr std::array<double, 24> kModV1 = {2.3, 2.2, 1.5,  4.7, 5.3, 2.8, 2.7, 8.0,
                                                  3.1, 5.6, 4.5,  9.5, 3.0, 1.6, 8.2, 3.5,
                                                  6.8, 5.4, 12.4, 3.3, 0.9, 3.7, 7.7, 4.7};
inline constexpr std::array<double, 24> kModV2 = {1, 1, 2, 2, 3, 3, 4, 4, 1, 2, 3, 4,
                                                  1, 2, 3, 4, 5, 5, 5, 5, 1, 3, 5, 2};
inline constexpr std::array<double, 24> kModV3 = {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2,
                                                  1, 0, 2, 1, 0, 1, 2, 1, 0, 0, 2, 2};

}  // namespace zav::testing
