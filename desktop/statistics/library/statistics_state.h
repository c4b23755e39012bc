// What the statistics library keeps across analyses: the report page
// counter, the uniform generator's state, the correlation dialog's kept
// options and the three-way crosstab's switches. One object for the whole
// application; a test installs a fresh one.
#pragma once

#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "statistics/library/factor_numerics.h"

struct GlmAnalysisRecord;

// What the two phases of the data sheet's factor analysis share: the choices
// of its dialogs, the first phase's correlations, eigen-decomposition and
// report, and the final loadings of the second phase.
struct FactorAnalysisSettings {
  std::int16_t computeScores = 0;
  std::int16_t loadingSheet = 0;
  std::int32_t rotation = 0;  // 0 none, 1 Orthosim, 2 varimax, 3 direct oblimin
  std::int32_t adjusted = 0;  // 1 adjusted principal components
  std::int32_t completePairs = 0;
  std::int32_t sortOrder = 0;  // 0 none, 1 on factors, 2 on communality
  double eigenvalueThreshold = 0.0;
  std::int32_t factorCount = 0;
  std::int16_t matrixInput = 0;
  std::vector<std::int32_t> selection;  // 1-based, in data-sheet order
  std::int32_t caseCount = 0;
  std::vector<double> means, standardDeviations;
  std::vector<double> correlations;  // packed, as computed
  PackedEigen eigen;                 // its tridiagonal form and eigenvalues
  std::string firstReport;
  std::vector<double> finalLoadings;  // n x m
  // The data sheet the first phase analysed (its document), held weakly, and
  // whether a first phase completed: the second phase needs both.
  QPointer<QObject> sheet;
  bool completed = false;
};

struct StatisticsState {
  // Report pages printed since start-up; incremented before every header.
  int page_counter = 0;

  // Uniform generator: four whole numbers below 2^31 - 1 and the index of the
  // stream drawn next.
  std::array<double, 4> generator{7651111.0, 1234567.0, 4321410.0, 5678901.0};
  int generator_index = 0;

  // Correlations: options kept from one opening to the next (set on the first).
  bool correlation_options_set = false;
  std::int32_t correlation_complete_cases = 1;
  std::int32_t correlation_alpha = 0;
  std::int32_t correlation_matrix_sheet = 0;
  std::int32_t correlation_stay = 0;

  // Three-way crosstab display switches.
  std::int16_t crosstab_percentages = 0;
  std::int16_t crosstab_expected = 0;
  std::int16_t crosstab_stay = 0;

  // The variable numbers (1-based, in the order analysed) of the last
  // factor analysis, whose loadings sheet the model's Equations can adopt.
  std::vector<std::int32_t> factor_analysis_variables;

  // The general linear model's record while its dialog holds one (one
  // analysis runs at a time).
  GlmAnalysisRecord* glm_record = nullptr;
  FactorAnalysisSettings factor_analysis;

  // The local time of reports; none: the system clock.
  std::function<std::time_t()> clock;
};

// The application's statistics state (a default one until one is installed).
StatisticsState& statistics_state();
// Installs `state` as the application's (none: back to the default one).
void install_statistics_state(StatisticsState* state);
// The current time as the reports see it.
std::time_t statistics_time();
