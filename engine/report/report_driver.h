// OUTPUT: the results section of one estimation method for one group, and
// its companions ZROROW, N1BTWN and PASS.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "common/run.h"
#include "factor/factor.h"
#include "report/effects.h"
#include "report/parameter_correlations.h"
#include "report/saved_data.h"
#include "robust/fit_summary.h"

namespace zav {

// What the estimation phase hands OUTPUT for the current group. q free
// parameters (Phi, Gamma, Beta blocks), f fixed values; p measured
// variables, r factors; M dependent and N independent variables.
struct OutputArguments {
  int method = 3;           // c: 1 LS, 2 GLS, 3 ML and the reweighted methods, 4 AGLS
  int theory = 0;           // t: 1 for the elliptical methods
  int robust_kind = 0;      // k: 0 none, 1, 2 or 3
  bool incomplete = false;  // incomplete data analysed
  // Code matrices and value blocks of the group (Beta in the I - B form on
  // entry; turned into B in place, step 14).
  const std::int32_t* isp = nullptr;
  const std::int32_t* isg = nullptr;
  const std::int32_t* isb = nullptr;
  double* phir = nullptr;
  double* gamr = nullptr;
  double* betr = nullptr;
  double* phir1 = nullptr;
  double* gamr1 = nullptr;
  double* betr1 = nullptr;
  const double* reduced_form = nullptr;  // (I - B)^-1 Gamma, M x N, when Beta has paths
  double* cov = nullptr;                 // packed q x q covariance matrix of the estimates
  double* robust_cov = nullptr;          // its robust counterpart (k > 0)
  const double* ls_se = nullptr;         // the LS standard errors as the estimation prepared them
  const std::int32_t* status = nullptr;  // q parameter codes
  const std::int32_t* constraint_status = nullptr;
  const char* names = nullptr;  // 8 characters per parameter
  // 8 characters an entry: the measured variables in PASS's order (the
  // dependent V's, then the independent V's, ascending when both kinds
  // exist), then the factors in PASS's order.
  const char* labels = nullptr;
  double* S = nullptr;                 // packed p x p sample matrix (means in the last row)
  double* residual = nullptr;          // packed Sigma - S
  double* model_cov = nullptr;         // packed (p + r) model covariance matrix, model order
  const double* saturated = nullptr;   // packed p x p saturated-model matrix of incomplete data
  int factors = 0;                     // r
  double ml_function = 0.0;            // the group's ML fit function (FUNVL) for c = 3
  int ls_se_switch = 0;                // 1: LS standard errors from the covariance matrix
  const double* intraclass = nullptr;  // p model-based intraclass correlations (two-level runs)
  PstatArguments statistics;           // for the fit summary
  // Two V numbers per construct equation of a moderation analysis.
  const std::int32_t* moderation_list = nullptr;
  // The moderated regression's model and robust standard errors (q each).
  const double* moderation_se = nullptr;
  const double* moderation_rse = nullptr;
  // The R-squares of the moderator equations of the ML fit (NDV + NDF
  // entries), which replace the model's for those equations; null without.
  const double* moderation_rsquared = nullptr;
  bool reliability_stage_two = false;  // second stage of a two-stage reliability model
  // The group's model for its reliability block (groups of several).
  const ReliabilityModel* reliability = nullptr;
  // Parameters that are functions of others get no standard error in the
  // printed tables: the error parameters of a correlation structure
  // (INNFIX) and the interaction variances marked in `intfix_marks`
  // (INTFIX, one word per free Phi parameter).
  bool innfix = false;
  const std::int32_t* intfix_marks = nullptr;
  // The group's case data and moments for /SAVE (SAVDAT); nullptr when
  // the group has no raw data. OUTPUT fills in the labels, the factors,
  // the factor score coefficients and the variable order itself.
  const SaveDataInput* save = nullptr;
  // A CV, RAW or RM analysis of raw data: the group's cases (the case
  // records in model order) for the binary pattern summary; nullptr
  // otherwise.
  const SaveDataInput* pattern_cases = nullptr;
  bool raw_analysis = false;  // ANALYSIS is CV, RAW or RMM (simplex scores)
  // A latent interaction model: prints its third-order model moments (kind
  // 2, after the model covariance matrix) and residuals (kind 3, after the
  // residual matrix); empty otherwise.
  std::function<void(int kind)> third_order;
};

// The results of one method for one group (1-based values in 0-based
// vectors). The estimation works out the values of the first block after
// convergence (report_values, estimation.h); OUTPUT formats them and keeps
// the rest for the call.
struct OutputResults {
  // Standard errors (their robust form), the parameters (from 1) whose
  // variance was set to 0, the errors as the tables show them (-1 for the
  // parameters that are functions of others), the test statistics, the
  // model-based standard deviations and the corrected R-squares.
  std::vector<double> se, rse, se_shown, z, rz, sd_dep, sd_ind, rsquared;
  std::vector<int> se_zeroed, rse_zeroed;
  double divisor = 0.0;  // of the standard errors
  // Factor score coefficients (r x p, column by column) when /SAVE asks for
  // factor scores; empty when they cannot be computed (no scores saved).
  // The outcome selects the note the report prints with them.
  std::vector<double> score_weights;
  FactorScoreOutcome score_outcome = FactorScoreOutcome::Computed;
  // OUTPUT's own: the model covariance matrix in ascending variable order.
  std::vector<double> ordered_cov;
  std::vector<std::int32_t> codes, perm;
  EffectArrays effects;  // effects and their standard errors (EFFECT=YES or /OUTPUT EF)
  // Ascending order of the case-record columns (dependent and independent
  // V's both present): entry k the source column; entries beyond p their
  // own number.
  std::vector<std::int32_t> variable_order;
  // The binary pattern summary's six score columns (cases x 6, column by
  // column) when /SAVE asks for them; empty when none were computed.
  std::vector<double> pattern_scores;
  int w_fixed = 0, w_estimates = 0, w_se = 0, w_z = 0, w_rse = 0, w_rz = 0, w = 0;
  bool robust = false;
  double agls_factor = 0.0;
  double sample_size = 0.0;
};

// True when the report of the pass prints nothing (P): the listing is
// off, or a later stage of a difference test runs.
inline bool printing_suppressed(const Run& run) {
  return run.item(OUT_LISTING) != 1 || run.DFTINF.DTSTAGE >= 4;
}

// OUTPUT: the report of one method for one group; `out` holds the values
// of report_values.
void OUTPUT(Run& run, OutputArguments& args, OutputResults& out);

// One record of the technical data file (unit 4): the values 8 a line as
// D16.8.
void technical_record(Run& run, const std::vector<double>& values);
// OUTSTD: the standardized non-zero parameters (Phi packed by rows, Gamma
// and the off-diagonal Beta by rows) as one technical record.
void OUTSTD(Run& run, const OutputArguments& args, const double* sd_dep, const double* sd_ind);
// OUTEFF: the total, then the indirect effects: per dependent variable one
// record of its M dependent and N independent sources.
void OUTEFF(Run& run, const EffectArrays& e, int M, int N);

// ZROROW(A, p): row p of the packed matrix A set to 0 over columns 1..p.
void ZROROW(double* A, int p);
// N1BTWN(isg, M, N, niv): the first dependent variable whose Gamma code in
// the column of the last independent V is non-zero; M + 1 when none.
int N1BTWN(const std::int32_t* isg, int M, int N, int niv);
// PASS: the measured-variable numbers (dependent V's, then independent
// V's, sorted when both kinds exist) and the factor numbers (independent
// F's, then dependent F's, sorted when both exist).
void PASS(Run& run, std::vector<std::int32_t>& measured, std::vector<std::int32_t>& factors);

}  // namespace zav
