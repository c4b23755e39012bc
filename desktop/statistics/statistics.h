// Data statistics: the statistics library of the data sheet's analyses and
// the analyses themselves. The library (desktop_core) reaches a sheet only
// through the DataSheetAccess its caller passes; the dialogs (desktop_ui)
// pass the grid view of their command's window.
//
// Storage conventions of every routine here: variable numbers are 1-based
// data-sheet columns; cases are 0-based, case i being grid row i + 1;
// exclusion flags hold one int32 per case (0 = used); symmetric matrices
// are packed, the lower triangle by rows ((i, j), i >= j, at i(i+1)/2 + j);
// the missing marker is 1.0e35, tested by its exact bit pattern. Report
// texts end their lines in CR LF and are formatted in the C locale.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "datasheet/data_access.h"
#include "datasheet/data_sheet_view.h"
#include "statistics/library/data_sheet_access.h"
#include "statistics/library/statistics_library.h"

class CZAVGridDoc;
class CZAVGridView;
struct DataSheetVariableRecord;
struct ValueLabelRecord;

// Process-wide: non-zero while the factor analysis draws its scree plot
// through the line-plot command; the main frame sets it to 0 when created.
extern std::int16_t ScreePlotMode;
// The eigenvalues the scree plot draws, largest first, and their count:
// filled by the factor analysis before it asks for the line plot.
extern std::int32_t ScreeEigenvalueCount;
extern std::vector<double> ScreeEigenvalues;
// Process-wide: a line plot of cases. The line-plot dialog sets the mode
// and one flag per case; the line plot consumes them.
extern std::int16_t LinePlotCaseMode;
extern std::vector<std::int32_t> LinePlotCaseFlags;

// ---- report pieces (report_text.cpp, report_file.cpp, result_sheet.cpp) --
std::string current_time_text();
std::string report_time_stamp();
std::string report_page_header();
std::string report_selection_block(const QString& title, int variables, int in_file, int used, int deleted);
// Name slots 0-based; second and third negative when absent.
std::string report_box_title(const CZAVGridDoc& doc, int first, int second = -1, int third = -1);
std::string print_count_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables,
                               const std::int32_t* counts);
std::string print_correlation_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables,
                                     const double* matrix, int format, int threshold);
std::string print_matrix(const CZAVGridDoc& doc, int n, const std::int32_t* variables, const double* values,
                         int format);
// <OutputPath or the current folder>/<title><stamp>.out
QString report_file_path(const CZAVGridDoc& doc);
// Writes the report and opens it; false (after "Cannot save file <path>.")
// when it could not be written.
bool write_report(const CZAVGridDoc& doc, const std::string& text);

// A result sheet written into the current folder.
struct ResultSheet {
  std::string fileName;    // "Matrix.zvd"
  std::string headerName;  // the header's file-name field; empty: fileName
  std::int32_t kind = 10;
  std::int32_t sampleSize = 0;
  std::vector<std::string> names;
  std::vector<std::vector<double>> columns;  // one per variable, all of the row count
  // The header's fields that differ between the result sheets.
  std::string extension = "zvd";        // at 42
  std::string programId = "ZOZAZUZAR";  // at 78
  std::string missingMark;              // at 114
  std::int32_t reserved132 = 0;
  double real136 = 0.0;
  std::int32_t recordField12 = 0;  // of every variable record
  bool open = true;                // opened in a window once written
};
std::vector<std::uint8_t> result_sheet_bytes(const ResultSheet& sheet);
// Writes and opens it; false (after "Cannot save file <path>.", the old file
// untouched) when its target is held or a write fails.
bool write_result_sheet(const ResultSheet& sheet);
bool write_matrix_file(const CZAVGridDoc& doc, int n, int sample_size, const std::int32_t* variables,
                       const double* correlations, const double* sds, const double* means);

// ---- descriptive statistics (descriptive_statistics.cpp) -----------------
// The scratch file "RADEDIV&.STA" of a run: the sheet's title (at most 127
// bytes), its case count, and per analysed variable its name and record.
struct DescriptiveScratch {
  std::string title;
  std::int32_t cases = 0;
  std::vector<std::string> names;
  std::vector<DescriptiveRecord> records;
};
std::vector<std::uint8_t> descriptive_scratch_bytes(const DescriptiveScratch& scratch);
// False when the bytes are short or their counts do not fit.
bool parse_descriptive_scratch(const std::vector<std::uint8_t>& bytes, DescriptiveScratch& scratch);
// <TempFilePath>/RADEDIV&.STA, or the private temporary folder's.
QString descriptive_scratch_path();
std::string MakeDescriptiveReport(const DescriptiveScratch& scratch, const std::string& product,
                                  const std::string& time_text);
// "describe.zvd": one case per analysed variable, the fourteen values as
// variables. False when it could not be written (after its message).
bool WriteDescriptiveDataSheet(const DescriptiveScratch& scratch);
// The analysis after the dialog's OK over the variables (1-based). False
// when it stopped before its completion box.
bool DoDescriptiveStatistics(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables,
                             bool result_sheet);

// ---- frequency tables (frequency_tables.cpp) ------------------------------
// One variable's table: N values, k distinct ones ascending with their
// counts; the variable's missing codes decide "VARMISS" and the range marks.
std::string PrintFrequencyTable(int N, int k, const double* values, const std::int32_t* counts,
                                const ValueLabelRecord* labels, const DataSheetVariableRecord& record);
bool FrequencyTables(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, bool descriptives);

// ---- t tests (t_tests.cpp) -------------------------------------------------
// A dialog's number field (a Test Value, an F level): empty is 0; else one
// number as a cell reads it.
bool read_number_field(const QString& text, double* value);
// Variables 1-based; D the test value. False when stopped before the box.
bool DoOneSampleTTest(DataSheetAccess& sheet, int variable, double D);
bool DoPairedTTest(DataSheetAccess& sheet, int first, int second, double D);
bool DoMatchedTTest(DataSheetAccess& sheet, int test, int grouping, double D);
bool DoIndependentTTest(DataSheetAccess& sheet, int test, int grouping, double D);
// The pooled and separate-variance lines; p from df rounded to whole.
std::string PrintVarianceTable(double t, double df, double separate_t, double separate_df);

// ---- covariance and correlation matrices (correlation.cpp) ---------------
struct CorrelationOptions {
  double alpha = 0.0;  // written after the analysis
  std::int32_t cases_used = 0;
  std::int32_t average_cases = 0;
  std::int32_t covariance_output = 0;  // 1 covariance matrix, 0 correlations
  std::int32_t complete_cases = 1;     // 1 listwise, 0 all pairs
  std::int32_t compute_alpha = 0;
};
void covariance_to_correlation(int k, double* matrix, double* sds);
double cronbach_alpha(const double* matrix, int k);
// 0, or 2 after its message. Covariances and correlations packed, means k.
int do_correlation(DataSheetAccess& sheet, int k, const std::int32_t* variables, CorrelationOptions& options,
                   double* covariances, double* means, double* correlations);
// The analysis after the dialog's OK: report, "Matrix.zvd" when asked, the
// completion box. False when it stopped before its box.
bool run_correlation_analysis(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables,
                              CorrelationOptions& options, bool matrix_sheet);

// ---- missing-data diagnosis (missing_diagnosis.cpp) -----------------------
void missing_indicator_moments(int K, int cases, const std::int32_t* indicators, double* covariances,
                               double* means, std::int32_t* counts);
// False when it stopped before its completion box.
bool do_missing_diagnosis(DataSheetAccess& sheet);

// ---- imputations (imputation_mean.cpp, imputation_em.cpp) ------------------------------------
// They change the sheet's cells, every cell of a run as one undoable step.
// Mean imputation of the variables (1-based, numeric), by the means of the
// groups of `grouping` (1-based; 0 none). False when it stopped before its
// completion box.
bool DoMeanImputation(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, int grouping);
// EM imputation of the variables (1-based, numeric, at least two); with
// `show_matrix` the estimates also open as "Matrix.zvd". False when it
// stopped before its completion box (a singular start changes no cell).
bool DoEMImputation(DataSheetAccess& sheet, const std::vector<std::int32_t>& variables, bool show_matrix);

// ---- intraclass correlation (icc_clusters.cpp, icc_covariance.cpp) -------
// The choices of the Intraclass Correlation dialog and the clusters they
// make. Variables 1-based in data-sheet order; cases are positions among
// the used cases (the row selection less the excluded ones).
struct IntraclassSettings {
  std::int32_t betweenCount = 0;    // nB
  std::int32_t withinCount = 0;     // nW
  std::int32_t sizeClassCount = 0;  // K
  std::int64_t caseCount = 0;       // N; defined clusters: first their total
  std::int32_t clusterCount = 0;    // G
  std::int32_t clusterSpec = -1;    // -1 none, 0 defined, else the cluster variable
  std::vector<std::int32_t> betweenVariables, withinVariables;
  std::vector<std::int32_t> analysisVariables;  // between, then within
  std::vector<std::int32_t> excludedCases;      // per case, 1 not used
  std::vector<std::int32_t> caseOrder;          // N used-case positions
  std::vector<std::int32_t> clusterSizes;       // the K sizes, first appearance order
  std::vector<std::int32_t> perClusterSizes;    // one per cluster, data order
  std::vector<std::int64_t> sizeClassCounts;    // clusters per size
  std::int16_t pooledMethod = 1;
  std::int16_t saveMatrixFiles = 0;
  std::int16_t reducedDivisors = 1;  // 1 "N-1 and N-G-1", 0 "N and N-G"
  std::string filePrefix = "WITHIN";
};
// The Cluster Specification's entries (clusters, their size) in list order
// as the settings' defined clusters, at most `cases` clusters and sizes.
void define_clusters(IntraclassSettings& settings, const std::vector<std::pair<int, int>>& entries,
                     int cases);
// The clusters of the used cases and their order; false after its message.
bool PrepareClusters(DataSheetAccess& sheet, IntraclassSettings& settings);
void OrderCasesByClusterSize(IntraclassSettings& settings);
// The run: report, the matrix files when asked, the completion box. False
// when it stopped before its box.
bool DoIntraclassCorrelation(DataSheetAccess& sheet, IntraclassSettings& settings);

// ---- multiple regression (regression.cpp, regression_stats.cpp,
//      regression_estimates.cpp) -------------------------------------------
// Slots: 0 the intercept, 1 .. n_slots-2 the predictors (1-based variable
// numbers), n_slots-1 the dependent.
struct RegressionOptions {
  double f_to_enter = 3.84;
  double f_to_remove = 2.71;
  double seed = 1.0;
  std::int32_t impute = 0;
  std::int32_t method = 0;  // 0 standard, 1 stepwise, 2 hierarchical
  std::int32_t draws = 0;
  std::int32_t save_estimates = 0;
  std::int32_t forward = 1;
  std::int32_t matrix_input = 0;
};
struct RegressionResult {
  std::string text;
  bool imputed = false;  // the imputation step ran
};
RegressionResult do_regression(DataSheetAccess& sheet, int n_slots, const std::int32_t* vars,
                               const RegressionOptions& options);
void compute_f_to_enter(std::int32_t* pivot, double* work1, double* work2, const std::int32_t* entered,
                        double* S, int n_slots, double* F, int n_used, int n_params, double tolerance,
                        SweepResult* sweep_result);
std::string do_regression_stats(DataSheetAccess& sheet, int* status, const double* c, const double* d,
                                const double* mean, const double* sd, const double* S,
                                const std::int32_t* vars, const std::int32_t* entered, double* F,
                                double* predicted, double* residual, int n_slots, int n_used,
                                const std::int32_t* exclusion, int n_failed,
                                const RegressionOptions& options);
void weighted_cross_products(const double* X, const double* w, double* M, int n, int k);
std::string do_regression_impute(DataSheetAccess& sheet, const double* c, const double* means,
                                 const std::int32_t* vars, const std::int32_t* entered,
                                 std::int32_t* exclusion, int n_slots, double* predicted, double* residual,
                                 int case_count, const RegressionOptions& options);
void add_regression_estimates(DataSheetAccess& sheet, const double* predicted, const double* residual,
                              const std::int32_t* entered, const std::int32_t* exclusion, int n_slots,
                              int case_count);
void add_factor_score_variables(DataSheetAccess& sheet, const double* scores, double* work,
                                const std::int32_t* exclusion, int n_factors, int n_used, int case_count);
void standardize_values(double* values, double mean, double sd, int n);

// ---- analyses of variance and three-way crosstab (anova_one_way.cpp,
//      anova_two_way.cpp, crosstab_three_way.cpp) ---------------------------
// The analyses after their dialogs' OK (1-based variable numbers). False
// when they stopped before the completion box.
bool run_one_way_anova(DataSheetAccess& sheet, int dependent, int independent);
bool run_two_way_anova(DataSheetAccess& sheet, int dependent, int first, int second);
struct CrosstabSwitches {
  bool percentages = false;
  bool expected = false;
};
// The position of `v` among a table's distinct values (0 when absent).
int category_level(const std::vector<double>& distinct, double v);
// One table's blocks of at most five columns (the TOTAL column counts as
// one): counts, optional percentages and expected counts, and the totals.
// A subtable of the three-way table also prints the TOTAL column's COLUMN %
// and the totals' ROW %.
struct CrossTableBlocks {
  int rows = 0, columns = 0;
  int total = 0;      // the table's cases
  int cell_base = 0;  // the cases CELL % and TOTAL % divide by
  std::string row_name;
  std::function<std::string(int)> row_text, column_text;
  std::function<int(int, int)> count;
  std::function<int(int)> row_total, column_total;
  std::function<double(int, int)> expected;
  bool subtable = false;
};
std::string print_cross_table_blocks(const CrossTableBlocks& table, const CrosstabSwitches& switches);
// Pearson's and the likelihood-ratio chi-squares of K R x C tables against
// expected counts, and the smallest expected count (first in order wins;
// `start` the value to beat), its 1-based row, column and subtable.
struct IndependenceTest {
  double pearson = 0.0, likelihood = 0.0, smallest = 0.0;
  int row = 0, column = 0, subtable = 0;
};
IndependenceTest independence_test(int R, int C, int K, const std::function<int(int, int, int)>& count,
                                   const std::function<double(int, int, int)>& expected, double start);
// The statistics lines; with `zero_df_is_certain` DF 0 prints p 1.000.
std::string print_independence_statistics(const IndependenceTest& test, long df, bool zero_df_is_certain);
// The two-way table of a run: counts row by row, N cases, the distinct
// values, totals and labels of the row (0) and column (1) variables.
std::string MakeCrossTable(const std::vector<std::int32_t>& counts, int N, int R, int C,
                           const std::string names[2], const ValueLabelRecord* labels[2],
                           const std::vector<double> distinct[2], const std::vector<std::int32_t>& row_totals,
                           const std::vector<std::int32_t>& column_totals, const CrosstabSwitches& switches);
// Variables 1-based, row first.
bool DoCrosstabTwo(DataSheetAccess& sheet, const std::int32_t* variables, const CrosstabSwitches& switches);
bool run_three_way_crosstab(DataSheetAccess& sheet, const std::int32_t* variables,
                            const CrosstabSwitches& switches);
std::string print_three_way_tables(const std::vector<std::int32_t>& counts, int m, int R, int C, int K,
                                   const std::string names[3], const ValueLabelRecord* labels[3],
                                   const std::vector<double> distinct[3],
                                   const std::vector<std::int32_t> frequencies[3],
                                   const std::vector<std::int32_t>& row_totals,
                                   const std::vector<std::int32_t>& column_totals,
                                   const CrosstabSwitches& switches);
