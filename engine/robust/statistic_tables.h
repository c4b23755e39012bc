// The statistic and method name tables: STATNM's 20 probability names and
// 83 statistic names (60 characters, blank-padded; they label the slots of
// ModelStatistics and of the model-statistics records), and MethodNames,
// the 6-character names of the method numbers 1-13.
#pragma once

#include <string>

namespace zav {

struct Run;

// The probability name of slot k (1..20), 60 characters.
const std::string& STATNM_probability(int k);
// The statistic name of slot k (1..83), 60 characters.
const std::string& STATNM_statistic(int k);
// The statistic name of slot k as this run prints it. Two names are
// completed per run: slot 42 carries the split-half probability once the
// driver has filled Lambda4Heading (blank until then, and the table's text
// stands), and slot 80 begins with "   YUAN" instead of "SATORRA" while the
// ML-robust switch of the data pass is on.
std::string statistic_name(const Run& run, int k);
// MethodNames(k), k = 1..13, 6 characters.
const std::string& MethodNames(int k);

}  // namespace zav
