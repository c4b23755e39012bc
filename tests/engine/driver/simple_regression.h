// Test support: the closed-form ML estimates of the saturated regression
// y = b x + e on n cases (divisor n - 1): var(x) = Sxx / (n - 1),
// b = Sxy / Sxx, var(e) = (Syy - b Sxy) / (n - 1), with Sxx, Sxy, Syy the
// sums of squares and products about the means.
#pragma once

#include <cstddef>
#include <vector>

namespace zav::testing {

struct SimpleRegression {
  double var_x, var_e, b;
};

inline SimpleRegression simple_regression(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0, my = 0;
  for (std::size_t k = 0; k < x.size(); ++k) mx += x[k] / n, my += y[k] / n;
  double sxx = 0, sxy = 0, syy = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sxx += (x[k] - mx) * (x[k] - mx);
    sxy += (x[k] - mx) * (y[k] - my);
    syy += (y[k] - my) * (y[k] - my);
  }
  const double b = sxy / sxx;
  return {sxx / (n - 1), (syy - b * sxy) / (n - 1), b};
}

}  // namespace zav::testing
