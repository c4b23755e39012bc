// Test support: the reference saturated moments of poldem_miss.dat
// (poldem_sem_miss.saturated.csv: kind, first, second, estimate; the
// covariance's first variable the higher number, V999 the second of a
// mean, divisor N).
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zav::testing {

struct SaturatedEntry {
  std::string kind, line;     // "mean", "variance" or "covariance"; the csv line
  int first = 0, second = 0;  // V numbers; 0 for V999
  double estimate = 0;
};

inline std::vector<SaturatedEntry> saturated_reference(const std::string& folder) {
  std::vector<SaturatedEntry> out;
  std::ifstream ref(folder + "poldem_sem_miss.saturated.csv");
  for (std::string line; std::getline(ref, line);) {
    std::istringstream fields(line);
    std::string kind, first, second, value;
    std::getline(fields, kind, ',');
    std::getline(fields, first, ',');
    std::getline(fields, second, ',');
    std::getline(fields, value, ',');
    if (kind == "kind" || kind.empty()) continue;
    out.push_back({kind, line, std::stoi(first.substr(1)), second == "V999" ? 0 : std::stoi(second.substr(1)),
                   std::stod(value)});
  }
  return out;
}

}  // namespace zav::testing
