// Test support: the numbers of a technical data file line (fields of 16
// columns, exponent letter D or E) and their check.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zav::testing {

inline std::vector<double> technical_fields(const std::string& line) {
  std::vector<double> v;
  for (std::size_t at = 0; at + 16 <= line.size(); at += 16) {
    std::string f = line.substr(at, 16);
    for (char& c : f)
      if (c == 'D') c = 'E';
    v.push_back(std::stod(f));
  }
  return v;
}

// Every number of `line` within `tol` of `expected`.
inline void expect_technical_line(const std::string& line, const std::vector<double>& expected, double tol) {
  const std::vector<double> v = technical_fields(line);
  ASSERT_EQ(v.size(), expected.size()) << line;
  for (std::size_t k = 0; k < v.size(); ++k)
    EXPECT_NEAR(v[k], expected[k], tol) << "field " << k + 1 << ": " << line;
}

}  // namespace zav::testing
