// The data sheet's exploratory factor analysis, in two phases joined by the
// scree plot: the first (after the Factor Analysis dialog's OK) computes
// the correlations and all eigenvalues and writes the first report; the
// second (Factor Analysis > Specifications, after the Selection Box) takes
// the chosen number of factors through extraction, rotation and factor
// scores, writes the complete report and, when asked, the loading sheet.
// Both read and write the FactorAnalysisSettings of the statistics state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "statistics/library/factor_numerics.h"
#include "statistics/library/statistics_state.h"

class CZAVGridDoc;
class DataSheetAccess;

FactorAnalysisSettings& factor_analysis_settings();

// The first phase over settings.selection on `sheet`'s data. True when it
// completed: the first report is written, the scree hand-over filled and
// ScreePlotMode set, so that the caller opens the scree plot.
bool run_factor_first_phase(DataSheetAccess& sheet);
// Asks the line plot of the sheet's window in scree mode (nothing without a
// window).
void request_scree_plot(DataSheetAccess& sheet);

// Whether a completed first phase waits for its second phase.
bool factor_second_phase_available();
// The document of the last completed first phase, while it is open.
CZAVGridDoc* factor_analysis_document();

// The Selection Box: its lines ("%d %38.3lf" per positive eigenvalue) and
// the 0-based line it proposes.
std::vector<std::string> factor_selection_lines();
int factor_default_choice();
// The Selection Box's OK on 0-based line s: the factor count and the
// threshold are kept; one factor turns the rotation off (with its message).
void accept_factor_selection(int s);
// The second phase on `sheet` (the first phase's). False when it stopped
// before its completion box.
bool run_factor_second_phase(DataSheetAccess& sheet);

// ---- the pieces of the second report ------------------------------------
struct Communalities {
  std::vector<double> h, proportion, v;
  double total = 0.0;
};
Communalities ComputeCommunalities(const double* L, int n, int m);
// The display order (1-based positions) from the rotated copy M.
void SortLoadingRows(std::int32_t* order, int n, int m, const double* M, int sortOrder);
// Variable-row form of the rows x columns matrix M (names per row in
// selection order, order 1-based); or, with no names, the factor-row form
// of the square M.
std::string PrintFactorMatrix(const double* M, int rows, int columns, const std::vector<std::string>& names,
                              const std::int32_t* order);
std::string PrintCommunalityTable(const Communalities& c, int n, int m, const std::vector<std::string>& names,
                                  const std::int32_t* order, bool variance);
// W = R^-1 Lc by sweeping the packed R; 0, or 2 after its message.
int ComputeFactorScoreCoefficients(const double* Lc, double* W, const double* R, int n, int m);
// "factor<m>.zvd" of the n x m loadings in the current folder, opened.
bool WriteLoadingSheet(const double* loadings, int n, int m);
