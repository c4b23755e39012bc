// The latent growth curve request the two-step wizard fills and the
// builder draws, and the trend loadings (the basis table) of the three
// model options.
#pragma once

#include <array>
#include <vector>

struct GrowthCurveRequest {
  int done = 0;
  // 0 Initial Status Model, 1 Time-Averaged Model, 2 Linear Spline Model.
  int modelOption = 0;
  // 0 linear, 1 quadratic, 2 cubic, 3 quartic (0 with the spline).
  int growthType = 0;
  // The 1-based sheet columns of the deployed variables, in sheet order,
  // and their time scores.
  std::vector<int> variables;
  std::vector<int> timeScores;
  // Column 0 the constant, 1-4 the linear to quartic loadings, 6 the
  // variables' means; each one entry per deployed variable.
  std::array<std::vector<double>, 7> basis;
  int Count() const { return static_cast<int>(variables.size()); }
};

// Columns 1-4: the powers of the time since the first measurement.
void growth_initial_status(GrowthCurveRequest& request);
// Columns 1-4: the powers made orthogonal to the lower ones and to the
// constant, each rescaled to whole numbers where it has them.
void growth_time_averaged(GrowthCurveRequest& request);
// Column 1: each mean's distance from the first in units of the first
// step (the distance itself when the first two means are equal).
void growth_linear_spline(GrowthCurveRequest& request);
// The growth factors of a type (intercept included); 0 for none.
int growth_factor_count(int growthType);
