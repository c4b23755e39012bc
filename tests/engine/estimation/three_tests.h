// hs9.dat's first three columns, the cases of the product-variable runs.
#pragma once

#include <sstream>
#include <string>

namespace zav::testing {

inline std::string three_tests(const std::string& data) {
  std::istringstream in(data);
  std::string line, out;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string a, b, c;
    if (fields >> a >> b >> c) out += a + " " + b + " " + c + "\n";
  }
  return out;
}

}  // namespace zav::testing
