/*
 * Fills the loading columns of a growth curve request, one function per model option, and records
 * that option. Variables and time scores must be in place first, one score per variable; the
 * spline instead reads the means in column 6. Each filler sizes the columns before writing, so
 * options can be switched on the same request.
 */
#include "diagram/dgm_growth_curve.h"

#include <algorithm>
#include <cmath>

namespace {

void size_columns(GrowthCurveRequest& r) {
  for (auto& c : r.basis) c.resize(r.variables.size(), 0.0);
}

double time_of(const GrowthCurveRequest& r, std::size_t k) {
  return static_cast<double>(r.timeScores[k]) - static_cast<double>(r.timeScores[0]);
}

}  // namespace

int growth_factor_count(int growthType) { return growthType >= 0 && growthType <= 3 ? growthType + 2 : 0; }

void growth_initial_status(GrowthCurveRequest& r) {
  size_columns(r);
  r.modelOption = 0;
  for (std::size_t k = 0; k < r.variables.size(); ++k)
    for (int p = 1; p <= 4; ++p) r.basis[static_cast<std::size_t>(p)][k] = std::pow(time_of(r, k), p);
}

void growth_time_averaged(GrowthCurveRequest& r) {
  size_columns(r);
  r.modelOption = 1;
  const std::size_t n = r.variables.size();
  std::fill(r.basis[0].begin(), r.basis[0].end(), 1.0);
  const auto norm = [&](std::size_t q) {
    double s = 0;
    for (double v : r.basis[q]) s += v * v;
    // The floor keeps the divisions finite when a column vanishes, as with too few distinct times.
    return std::max(std::sqrt(s), 1e-10);
  };
  // Gram-Schmidt in rising power: each column loses its projections on the finished lower ones.
  // Times 0, 1, 2, 3 give -1.5, -0.5, 0.5, 1.5, rescaled below to -3, -1, 1, 3.
  for (std::size_t p = 1; p <= 4; ++p) {
    std::vector<double> power(n);
    for (std::size_t k = 0; k < n; ++k) power[k] = std::pow(time_of(r, k), static_cast<double>(p));
    std::vector<double> c = power;
    for (std::size_t q = 0; q < p; ++q) {
      const double len = norm(q);
      double dot = 0;
      for (std::size_t i = 0; i < n; ++i) dot += power[i] * r.basis[q][i];
      for (std::size_t k = 0; k < n; ++k) c[k] -= (r.basis[q][k] / len) * dot / len;
    }
    r.basis[p] = c;
  }
  // The tolerance is the single-precision 0.00005 the scores are compared in.
  const double tol = static_cast<double>(0.00005f);
  for (std::size_t p = 1; p <= 4; ++p) {
    std::vector<double>& c = r.basis[p];
    double m = 1e35;
    for (double v : c)
      if (std::fabs(v) > tol) m = std::min(m, std::fabs(v));
    if (m >= 1e35) continue;
    const bool whole = std::all_of(c.begin(), c.end(), [&](double v) {
      const double q = std::fabs(v / m);
      // Adding the tolerance before the floor lets 2.99998 count as 3.
      return std::fabs(q - std::floor(q + tol)) <= tol;
    });
    if (whole)
      for (double& v : c) v /= m;
  }
}

void growth_linear_spline(GrowthCurveRequest& r) {
  size_columns(r);
  r.modelOption = 2;
  const std::vector<double>& mean = r.basis[6];
  std::vector<double>& c = r.basis[1];
  if (r.variables.size() < 2) {
    std::fill(c.begin(), c.end(), 0.0);
    return;
  }
  // Means 10, 12, 15 have step 2 and give 0, 1, 2.5.
  const double step = mean[1] - mean[0];
  for (std::size_t k = 0; k < c.size(); ++k)
    c[k] = step == 0 ? mean[k] - mean[0] : (mean[k] - mean[0]) / step;
}
