// Test support for the whole-engine runs of this folder: the reference
// files under tests/data/reference and the check of a printed parameter
// against an independent value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "../reference/report_numbers.h"

namespace zav::testing {

inline std::string reference_file(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(reference_file(name));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A printed parameter (report_numbers.h keys) against an independent value:
// `tol` of the value, at least half a unit of the sixth decimal.
inline void expect_printed(const PrintedMap& printed, const std::string& key, double estimate,
                           double se = NAN, double tol = 1e-4, double se_tol = 1e-3) {
  SCOPED_TRACE(key);
  const auto it = printed.find(key);
  ASSERT_NE(it, printed.end());
  EXPECT_NEAR(it->second.estimate, estimate, std::max(tol * std::fabs(estimate), 0.6e-6));
  if (!std::isnan(se)) {
    ASSERT_TRUE(it->second.se.has_value());
    EXPECT_NEAR(*it->second.se, se, std::max(se_tol * se, 0.6e-6));
  }
}

}  // namespace zav::testing
