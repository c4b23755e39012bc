// What the statistics library keeps across analyses: the report page
// counter, the uniform generator's state, the correlation dialog's kept
// options and the three-way crosstab's switches. One object for the whole
// application; a test installs a fresh one.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

struct GlmAnalysisRecord;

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

  // The local time of reports; none: the system clock.
  std::function<std::time_t()> clock;
};

// The application's statistics state (a default one until one is installed).
StatisticsState& statistics_state();
// Installs `state` as the application's (none: back to the default one).
void install_statistics_state(StatisticsState* state);
// The current time as the reports see it.
std::time_t statistics_time();
