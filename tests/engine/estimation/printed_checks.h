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

#include "../common/line_search.h"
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

// The estimates and standard errors of case.tec's last method block (the
// lines in D exponents after its "ANALYSIS USING METHOD" line: the
// estimates, then the errors), in the listing's order.
inline std::vector<double> last_listing(const std::vector<std::string>& tec) {
  int block = -1;
  for (int k = find_prefix(tec, "ANALYSIS USING METHOD"); k >= 0;
       k = find_prefix(tec, "ANALYSIS USING METHOD", k + 1))
    block = k;
  std::vector<double> values;
  for (std::size_t i = static_cast<std::size_t>(std::max(block, 0)) + 1; block >= 0 && i < tec.size(); ++i) {
    if (tec[i].find('D') == std::string::npos) continue;
    std::string line = tec[i];
    std::replace(line.begin(), line.end(), 'D', 'E');
    const std::vector<double> row = numbers_of(line);
    values.insert(values.end(), row.begin(), row.end());
  }
  return values;
}

// The listing's values (last_listing) against the estimates and their
// standard errors in its order: each estimate to `rel` of its size (at
// least `rel`), each error to `tol`.
inline void expect_listing(const std::vector<double>& values, const std::vector<double>& estimates,
                           const std::vector<double>& errors, double rel, double tol) {
  const std::size_t q = estimates.size();
  ASSERT_GE(values.size(), 2 * q);
  for (std::size_t p = 0; p < q; ++p) {
    SCOPED_TRACE(p);
    EXPECT_NEAR(values[p], estimates[p], rel * std::max(1.0, std::fabs(estimates[p])));
    EXPECT_NEAR(values[q + p], errors[p], tol);
  }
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
