// Test support for the whole-engine runs of this folder: the reference
// files under tests/data/reference and the check of a printed parameter
// against an independent value.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../reference/report_numbers.h"

namespace zav::testing {

inline std::string reference_file(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name;
}

inline std::string slurp(const std::string& name) {
  std::ifstream in(reference_file(name));
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The values on the line after the "D" line of the record `name` of a .zvi
// file's lines; empty when the record is not there.
inline std::vector<double> zvi_record(const std::vector<std::string>& zvi, const std::string& name) {
  for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
    std::string z = zvi[i];
    z.erase(z.find_last_not_of(' ') + 1);
    if (z != ">" + name) continue;
    std::vector<double> out;
    std::istringstream in(zvi[i + 2]);
    for (double v; in >> v;) out.push_back(v);
    return out;
  }
  return {};
}

// `text` with its first `from` replaced by `to`; the test fails when there
// is none, so that an edit of a reference file cannot go unnoticed.
inline std::string edit(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// hs9_cov.zav with every /MATRIX value multiplied by `factor`. Each row of
// the lower triangle starts a record (the matrix is read row by row), folded
// before column 73.
inline std::string scaled_matrix(const std::string& text, double factor) {
  const auto begin = text.find("/MATRIX\n") + 8, end = text.find("/END");
  std::istringstream values(text.substr(begin, end - begin));
  std::string out = text.substr(0, begin);
  for (int row = 1; values; ++row) {
    std::string record;
    double v = 0.0;
    for (int k = 0; k < row && values >> v; ++k) {
      std::ostringstream s;
      s << ' ' << std::setprecision(12) << v * factor;
      if (record.size() + s.str().size() > 72) {
        out += record + "\n";
        record.clear();
      }
      record += s.str();
    }
    if (!record.empty()) out += record + "\n";
  }
  return out + text.substr(end);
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
