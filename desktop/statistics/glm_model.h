// The general linear model for repeated measures by maximum likelihood:
// the analysis record, the design (glm_design.cpp), the covariance
// structures and the likelihood (glm_likelihood.cpp), the iterations
// (glm_estimation.cpp), the report (glm_report.cpp) and the run
// (glm_run.cpp).
//
// Each used case is a subject with t repeated measures y_i = X_i beta + e_i,
// e_i normal with covariance Sigma(theta) over its observed measures. Cases,
// variables and measures are 0-based in the arrays, variable numbers
// 1-based; symmetric matrices are packed (lower triangle by rows). Sizes
// and cell codes are 64-bit: a design of several thousand columns or eight
// factors of 15 categories does not overflow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "statistics/library/data_sheet_access.h"

enum CovarianceStructure : std::int32_t { kCompoundSymmetry = 0, kUnstructured = 3 };
enum GlmStatus : std::int32_t {
  kGlmConvergence = 0,
  kGlmTooManyIterations = 1,
  kGlmTooManyHalvings = 2,
  kGlmFailure = 3
};
enum GlmTermKind : std::int32_t {
  kTermIntercept = 0,
  kTermMainEffect = 1,
  kTermInteraction = 2,
  kTermCovariate = 3
};

// The most grouping categories, and the most factors (grouping variables and
// covariates) that can take distinct letters when their first letters clash.
inline constexpr int kGlmMaxCategories = 15;
inline constexpr int kGlmMaxLetteredFactors = 28;

struct GlmAnalysisRecord {
  // Settings (the dialog's OK).
  std::int64_t used_cases = 0;  // n
  std::vector<std::int32_t> exclusion;
  std::int64_t complete_cases = 0;
  std::int64_t observations = 0;  // N
  double pivot_tolerance = 1e-6;
  double loglik_criterion = 1e-5;
  double covariance_criterion = 1e-5;
  double ridge = 0.0;
  double log_likelihood = 0.0;
  double unstructured_log_likelihood = 1.0e35;
  double convergence_rate = 0.0;
  double start_variance = 0.0;
  std::int32_t print_options = -1;
  float regression_confidence = 95.0f;
  float covariance_confidence = 95.0f;
  std::string dependent_name;
  std::int16_t intercept = 1;
  std::int32_t maximum_iterations = 100;
  std::int32_t iteration = 0;
  std::int32_t maximum_step_halvings = 20;
  std::int32_t step_halvings = 0;
  std::int32_t covariance_structure = kUnstructured;
  std::int32_t status = kGlmTooManyIterations;
  std::int64_t covariance_parameters = 0;  // q
  std::int64_t design_columns = 0;         // p
  std::int64_t between_columns = 0;
  std::int64_t grouping_columns = 0;
  std::int64_t terms = 0;
  std::int32_t highest_order = 0;
  std::int64_t dependents = 0;  // t
  std::int64_t grouping_variables = 0;
  std::int64_t fixed_covariates = 0;
  std::int64_t cells = 0;

  std::vector<std::int32_t> dependent_numbers, grouping_numbers, covariate_numbers;
  std::vector<std::int32_t> categories;
  std::vector<std::vector<double>> category_values;  // each factor's distinct values, ascending
  // First n: each used case's cell; then, per cell, one case of that cell.
  std::vector<std::int64_t> cell_codes;
  std::vector<double> dependent_values;         // n x t, 0 where missing
  std::vector<std::int32_t> observation_flags;  // n x t: 1 observed, 0 missing, -1 covariate missing
  std::vector<double> residuals;                // n x t
  std::vector<double> theta, beta;
  std::vector<std::string> level_labels;
  std::vector<std::int32_t> column_orders;
  std::vector<std::int32_t> column_level_codes;  // p x highest order
  std::vector<std::int32_t> term_kinds;
  std::vector<std::int64_t> term_last_columns;
  std::vector<std::string> column_names, term_names;
  std::vector<double> wald;
  std::vector<double> step, halving_step, beta_step, beta_halving_step;
  // One between-subject row per case (every measure of a case shares it).
  std::vector<double> design_rows;                              // n x p
  std::vector<double> sigma, sigma_derivatives, sigma_inverse;  // packed t; q x packed t; packed t
  std::vector<double> case_inverses;                            // n x packed t
  std::vector<double> gls_matrix;                               // packed p + 1, swept
  std::vector<double> gls_saved;                                // its diagonal before the sweep
  std::vector<std::int32_t> gls_states;                         // 0: the column was pivoted
  std::vector<double> covariance_information;                   // packed q, inverted
  std::vector<double> joint_information, joint_score;
  std::vector<double> quadratic_forms;  // n
  std::vector<double> history;          // 4 x (maximum iterations + 1)

  // The estimation's own state: joint Newton-Raphson steps on (beta, theta).
  bool joint_mode = false;
  std::vector<double> accepted_theta, accepted_beta;
};

// Element (i, j) of a packed symmetric matrix, 64-bit (the library's
// packed_index is 32-bit).
inline std::int64_t glm_packed_index(std::int64_t i, std::int64_t j) {
  return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i;
}

// ---- design (glm_design.cpp): 0, or 2 after the user was told -------------
int prepare_glm_data(DataSheetAccess& sheet, GlmAnalysisRecord& record);
int count_glm_terms(GlmAnalysisRecord& record);
int build_glm_terms(DataSheetAccess& sheet, GlmAnalysisRecord& record);
int build_glm_design(DataSheetAccess& sheet, GlmAnalysisRecord& record);
void number_occupied_cells(GlmAnalysisRecord& record);
// The factors' letters: first letters of the names, or "ABC…+-" in order
// when two coincide.
std::vector<char> glm_factor_letters(const std::vector<std::string>& names);
bool glm_letters_clash(const std::vector<std::string>& names);

// ---- likelihood (glm_likelihood.cpp) ----------------------------------------
inline constexpr double kGlmLogTwoPi = 1.8378770351409912;
// q: 2 for compound symmetry, t(t+1)/2 unstructured.
std::int64_t glm_covariance_parameters(std::int32_t structure, std::int64_t t);
// Sums of w_i x_i x_i' into the leading p x p block of a packed matrix, and
// of z_i x_i into out[a * stride]: the grouping columns once per cell.
void accumulate_design_block(const GlmAnalysisRecord& record, const std::vector<double>& w, double* M);
void accumulate_design_vector(const GlmAnalysisRecord& record, const std::vector<double>& z, double* out,
                              std::int64_t stride);
// Sizes the estimation arrays for the record's structure and q; false when
// they cannot be allocated.
bool allocate_glm_work(GlmAnalysisRecord& record);
void glm_start_values(GlmAnalysisRecord& record);
void build_model_covariance(GlmAnalysisRecord& record);
double covariance_log_determinant(GlmAnalysisRecord& record);
struct SweepResult;
double gls_fit(GlmAnalysisRecord& record, SweepResult& result);
void solve_gls_by_sweep(GlmAnalysisRecord& record, SweepResult& result);
void compute_residuals(GlmAnalysisRecord& record);
double minimum_covariance_tolerance(GlmAnalysisRecord& record);

// ---- estimation (glm_estimation.cpp) ---------------------------------------
// Called after every outer iteration; false cancels the estimation.
using GlmProgress = std::function<bool(const GlmAnalysisRecord&)>;
// 0 after convergence, 1 otherwise, -1 when cancelled.
int estimate_glm(GlmAnalysisRecord& record, const GlmProgress& progress = {});
double glm_iteration(GlmAnalysisRecord& record, double K);
// The steps of one evaluation; false when their sweep failed.
bool scoring_step(GlmAnalysisRecord& record);
bool joint_newton_step(GlmAnalysisRecord& record, double* L2);
void wald_tests(GlmAnalysisRecord& record);

// ---- report (glm_report.cpp) -----------------------------------------------
class CZAVGridDoc;
// `doc` names the dependents of the model matrices.
std::string print_glm_report(const CZAVGridDoc& doc, const GlmAnalysisRecord& record,
                             double minimum_tolerance);
std::string print_glm_summary(const GlmAnalysisRecord& record, double minimum_tolerance);
std::string print_iterations(const GlmAnalysisRecord& record);
std::string print_glm_anova(const GlmAnalysisRecord& record);
std::string print_wald_tests(const GlmAnalysisRecord& record);
std::string print_regression_estimates(const GlmAnalysisRecord& record);
std::string print_residual_covariance(const GlmAnalysisRecord& record);
std::string print_diagnostic_test(const GlmAnalysisRecord& record);

// ---- run (glm_run.cpp) -------------------------------------------------------
// The phases after the dialog's OK; the record carries the settings. False
// when it stopped before its completion box (a refused sheet, a failed
// allocation, a cancelled estimation, a failed write).
bool run_glm_analysis(DataSheetAccess& sheet, GlmAnalysisRecord& record, const GlmProgress& progress = {});
