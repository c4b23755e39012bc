// PSTAT: the goodness-of-fit summary of one estimation method in the
// report, and the method's model-statistics records in the interface file.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

struct PstatArguments {
  std::int32_t condition_flag = 0;  // bit 0: the estimates carry a condition code
  int method_code = 3;              // 1 LS, 2 GLS, 3 ML, 4 AGLS
  int independence_df = 0;
  // Per iteration 1..Iterations (element 0 is iteration 1): the
  // likelihood-ratio chi-square, the function value, the step size and the
  // mean absolute parameter change.
  const float* lr_history = nullptr;
  const float* function_history = nullptr;
  const float* alpha_history = nullptr;
  const float* change_history = nullptr;
  int elliptical = 0;       // 1 for the elliptical methods
  int likelihood_flag = 0;  // bit 0: ML with incomplete data
  int nfactors = 0;
  const char* labels = nullptr;  // 8 characters: p variables, then the factors
  const double* factor_means = nullptr;
  int correction_kind = 0;     // 0 none, 2 Yuan-Zavezed, 3 none printed, other: Satorra-Zavezed
  int measured_variables = 0;  // p' of the normalized kurtosis (V999 not counted)
};

// The method number of MethodNames for the base code and the run's method
// settings.
int pstat_method_number(const Run& run, int method_code, int elliptical);

void PSTAT(Run& run, const PstatArguments& args);

// The Wald comparison's share of a fit summary for the statistic T of the
// pass: the first estimation stores T (one per summary, at most ten); the
// second, of the model without the a priori parameters, prints its
// difference from the stored one on as many degrees of freedom as
// parameters were removed.
void wald_comparison_statistic(Run& run, double T);

}  // namespace zav
