// What the whole-run tests of /FACTOR share: the nine ability tests with
// /FACTOR for their model sections, small /MATRIX jobs, and a fixture that
// runs a job and reads its listing (lines, prefixes, loading rows).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../reference/report_numbers.h"

namespace zav::testing {

inline const std::string kFactorReference = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";

inline std::string factor_rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

inline std::string factor_slurp(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// hs9_cfa.zav with the labels of V1-V9 only, /FACTOR for the model and
// `extra` sections before /TECHNICAL.
inline std::string efa9(const std::string& statements, const std::string& extra = "") {
  const std::string text = folded_reference("hs9_cfa.zav");
  const auto labels = text.find("/LABELS"), technical = text.find("/TECHNICAL");
  return text.substr(0, labels) +
         "/LABELS\n V1=VISPERC; V2=CUBES; V3=LOZENGES; V4=PARCOMP; V5=SENCOMP; V6=WORDMEAN;\n"
         " V7=SPEEDADD; V8=SPEEDDOT; V9=SPEEDCAP;\n/FACTOR\n " +
         statements + "\n" + extra + text.substr(technical);
}

// A /FACTOR job on the correlation matrix `rows` (200 cases), titled `title`.
inline std::string factor_matrix_job(const std::string& title, const std::vector<std::string>& rows,
                                     const std::string& statements) {
  std::string text = "/TITLE\n " + title + "\n/SPECIFICATIONS\n VARIABLES=" + std::to_string(rows.size()) +
                     "; CASES=200; METHOD=ML; MATRIX=COVARIANCE;\n/FACTOR\n " + statements + "\n/MATRIX\n";
  for (const auto& r : rows) text += " " + r + "\n";
  return text + "/END\n";
}

class FactorRun : public Zavcalc {
 protected:
  std::vector<std::string> out;
  // Runs `text`; `status` 1 for a job that ends on an error (a factor
  // analysis alone, without its CFA model, ends with 0).
  void job(const std::string& text, int status = 0) {
    write("hs9.dat", factor_slurp(kFactorReference + "hs9.dat"));
    out = run_job(text, status);
    for (auto& l : out) l = factor_rtrim(l);
  }
  int at(const std::string& line, int from = 0) {
    const int k = find_line(out, line, from);
    EXPECT_GE(k, 0) << "missing: \"" << line << "\"";
    return k;
  }
  int at_prefix(const std::string& prefix, int from = 0) {
    const int k = find_prefix(out, prefix, from);
    EXPECT_GE(k, 0) << "missing: \"" << prefix << "\"";
    return k;
  }
  bool has_prefix(const std::string& prefix) { return find_prefix(out, prefix) >= 0; }
  // The loading rows (" NNN LABEL ...") after line k: n rows of numbers.
  std::vector<std::vector<double>> rows_after(int k, int n) {
    std::vector<std::vector<double>> rows;
    if (k < 0) return rows;
    for (int i = k + 1; i < static_cast<int>(out.size()) && static_cast<int>(rows.size()) < n; ++i) {
      const std::string& l = out[i];
      if (l.size() < 14 || l[0] != ' ' || !std::isdigit(static_cast<unsigned char>(l[3]))) continue;
      std::istringstream s(l.substr(13));
      std::vector<double> v;
      for (double x; s >> x;) v.push_back(x);
      rows.push_back(v);
    }
    return rows;
  }
};

}  // namespace zav::testing
