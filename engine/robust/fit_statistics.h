// The fit statistics of one estimation method: degrees of freedom, tail
// probabilities, fit indices, RMSEA with its interval, information
// criteria, F-type and scaled statistics, into run.ModelStatistics.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

struct ReliabilityModel;

// What the estimation phase hands INFOUT besides the records: the counts
// of the model (the sample size N, the groups G, the fit multiplier n, the
// df adjustment a, the sample moments, the df increment and a replacement
// constraint count) are taken from run.ModelStatistics, which the
// estimation phase fills before the call.
struct InfoutArguments {
  float F = 0.0f;                        // minimised function value
  double q = 0.0;                        // chi-square of the indices (in and out)
  const std::int32_t* status = nullptr;  // t parameter codes, then c constraint codes
  int free_parameters = 0;               // t
  int constraints = 0;                   // c
  int gfi_moments = 0;                   // m*, moments of GFI and RMR
  int independence_df = 0;               // d0 (out in the model pass)
  int method = 3;                        // 1 LS, 2 GLS, 3 ML, 4 AGLS
  int correction_kind = 0;               // 0 none, 2 Yuan-Zavezed, others Satorra-Zavezed
  int pass_flag = 0;                     // bit 0: independence-model pass
  int failed_constraints = 0;            // bit 0: modified independence model failed
  // No independence pass ran: [1] holds the closed-form value of FITED and
  // independence_df its degrees of freedom; the store is not read.
  bool closed_form = false;
  int selector1 = 1, selector2 = 1;  // cell of the independence store
  float ls_chisquare = 0.0f;         // T_LS
  int df_deduction = 0;              // b, kept by the model set-up
  bool scan_off = false;             // constraint statuses are not scanned
  int multigroup_switch = 0;         // 1: T stays as handed in (several groups)
  int measured_variables = 0;        // p of the kurtosis quantity
  int factors = 0;                   // factors of the structured-means test
  bool means_available = false;      // means or raw data given
  // The structured means test as the estimation phase formed it: 0 not
  // formed, 1 failed (singular), 2 computed with the quadratic form
  // structured_means_q; sample_size is the N of N Q/(Q+1).
  int structured_means = 0;
  double structured_means_q = 0.0;
  // The estimated model for the reliability block (one group); none: the
  // block does not run.
  const ReliabilityModel* reliability = nullptr;
  // The user-defined function (optimizer mode 2): the t estimates, the
  // packed covariance matrix of the estimates times `divisor` (the swept
  // information) and, with a positive correction kind, its robust form.
  const double* estimates = nullptr;
  const double* covariance = nullptr;
  const double* robust_covariance = nullptr;
  double divisor = 1.0;
};

// INFOUT: every statistic it computes starts at its mark; values the
// estimation phase stored before ([1] in the model pass, [2], [3], the
// RMR and SRMR sums in [10] and [11], [15], [19], [75], [76], [81]-[83],
// the -2 ln L sum in [71] of an ML solution) are used as they are. The
// independence pass stores its df and chi-squares with INDSAV.
void INFOUT(Run& run, InfoutArguments& args);

// INDSAV(df, chi, robust, pass, keep, s1, s2): stores (pass bit 0 set) or
// loads the cell of the independence store chosen by the selectors
// (each 1 for values up to 1, 2 for 2, 3 from 3 on).
void INDSAV(Run& run, int& df, double& chi, double& robust, int pass, int keep, int s1, int s2);

// AICSUM(A, B, method, pass, lndet): for an ML solution of the model pass
// adds the current group's N_g x p_g to the sample-variable sum and
// (N_g - 1)(lndet + tr(A B)) to the -2 ln L sum held in statistic [71];
// both start at 0 with the first group. A and B packed over the group's
// variables, V999 last with a mean structure (p_g then leaves it out).
void AICSUM(Run& run, const double* A, const double* B, int method, int pass, double lndet);

}  // namespace zav
