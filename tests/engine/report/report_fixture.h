// Test support: a run whose listing (unit 3) and interface file (unit 21)
// go to files in the run's private folder, read back as lines.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/line_search.h"
#include "common/run.h"

namespace zav::testing {

inline std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

class ReportRun {
 public:
  ReportRun() {
    dir_ = run.units.private_dir();
    run.units.open(run.IOUNIT.report, listing_path(), UnitStatus::Unknown);
  }
  std::string listing_path() const { return dir_ + "/x.out"; }
  std::string interface_path() const { return dir_ + "/x.zvi"; }
  void open_interface() { run.units.open(run.IOUNIT.interface, interface_path(), UnitStatus::Unknown); }
  std::vector<std::string> listing() {
    run.units.flush(run.IOUNIT.report);
    return read_lines(listing_path());
  }
  std::vector<std::string> interface_lines() {
    run.units.flush(run.IOUNIT.interface);
    return read_lines(interface_path());
  }
  Run run;

 private:
  std::string dir_;
};

// `s` without its trailing blanks.
inline std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// True when every text occurs, in this order (each after the previous).
inline ::testing::AssertionResult in_order(const std::vector<std::string>& lines,
                                           const std::vector<std::string>& texts) {
  int from = 0;
  for (const std::string& t : texts) {
    const int k = find_line(lines, t, from);
    if (k < 0) return ::testing::AssertionFailure() << "missing (in order): [" << t << "]";
    from = k + 1;
  }
  return ::testing::AssertionSuccess();
}

// A one-factor model group: dependent V1..Vp, independent F1 and E1..Ep.
inline void one_factor_group(Run& run, int p) {
  BWVarsRecord& b = run.BWVARS;
  b.NDV = p;
  b.NIF = 1;
  b.NE = p;
  b.NIV = b.NDF = b.ND = 0;
  b.M = p;
  b.N = p + 1;
  for (int i = 0; i < p; ++i) {
    b.DVLIST[i] = i + 1;
    b.ELIST[i] = i + 1;
  }
  b.IFLIST[0] = 1;
}

}  // namespace zav::testing
