// The statistics library: numbers only (distributions, random numbers and
// sorting, packed matrices and the sweep operator, descriptive sums and test
// tables, C-locale formatting). It knows no data sheet, document, view or
// window, so that the same sources can serve a library without the desktop.
//
// Storage conventions: cases are 0-based; symmetric matrices are packed, the
// lower triangle by rows ((i, j), i >= j, at i(i+1)/2 + j); the missing
// marker is 1.0e35, tested by its exact bit pattern. Report texts end their
// lines in CR LF and are formatted in the C locale.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// ---- formatting ----------------------------------------------------------
// printf in the C locale.
std::string c_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A line of n underscores (with CR LF), and n blanks.
std::string underline_text(int n);
std::string blank_text(int n);

// ---- probability distributions (distributions.cpp, incomplete_*.cpp) ------
double normal_tail(double z, int upper);
double normal_quantile(double p);
double log_gamma(double x);
double t_probability(double t, int df);
double incomplete_beta(double x, double a, double b, int lower);
double f_probability(double F, int df1, int df2);
double chi_square_probability(double x, int df);
double incomplete_gamma(double a, double x);

// ---- random numbers and sorting (uniform_random.cpp, sorting.cpp) ---------
double uniform_random(int mode, double seed);
double random_residual_average(const double* values, int n, double* state, int count);
void qsort(void* base, int count, int size, int (*compare)(const void*, const void*));
int compare_doubles(const void* a, const void* b);
int compare_record_numbers(const void* a, const void* b);
void index_sort_values(const double* values, int n, std::int32_t* index);
void index_sort_strings(const char* strings, int n, std::int32_t* index, int width);
void index_sort_integers(const std::int32_t* values, int n, std::int32_t* index);
void permute_values(double* values, int n, std::int32_t* index);
void permute_strings(char* strings, int n, std::int32_t* index, int width);
double rank_values(double* values, int n, std::int32_t* index);
void sort_integers(std::int32_t* values, int n);
int count_distinct_values(const double* values, int n, double* distinct, std::int32_t* frequencies);

// ---- packed matrices and the sweep operator (sweep.cpp) ------------------
struct SweepResult {
  double smallest_score = 1.0;
  double log_determinant = 0.0;
  std::int32_t pivots_left = 0;
  std::int32_t positive_definite = 1;
};
int packed_index(int i, int j);
double dot_product(const double* a, const double* b, int n);
double matrix_trace(const double* A, int n);
double packed_trace_product(const double* A, const double* B, int n);
double packed_quadratic_form(const double* x, const double* A, int n);
double packed_bilinear_form(const double* x, const double* A, const double* y, int n);
void packed_times_matrix(const double* A, const double* B, int n, int m, double* C);
void packed_sandwich_product(const double* A, const double* B, int n, double* T, double* C);
int sweep_packed(int n, double* A, std::int32_t* states, double* work, double* saved, double tolerance,
                 int save_flag, SweepResult* result);
int choose_sweep_pivot(int n, const double* A, std::int32_t* states, const double* saved, double tolerance,
                       int criterion, double* score);
void sweep_step(int n, double* A, std::int32_t* states, double* work, const double* saved, double tolerance,
                int k);
int invert_packed_safe(int n, double* A, std::int32_t* states, double* work, double* saved, double tolerance,
                       double* backup, SweepResult* result);

// ---- descriptive statistics and test tables (descriptive.cpp, test_tables.cpp)
// [0] caller's, [1] n, [2] mean, [3] sum, [4] sum of squared deviations,
// [5] sd, [6] median, [7] first quartile, [8] third quartile, [9] minimum,
// [10] maximum, [11] range, [12] skewness, [13] kurtosis.
using DescriptiveRecord = std::array<double, 14>;
void get_descriptive(const double* values, const int* count, DescriptiveRecord& record);
void update_moments(double x, int order, int k, double* sums);
double quantile_value(const double* values, int n, const std::int32_t* index, double p);
std::string print_descriptive(const DescriptiveRecord& record);
void t_test_statistics(int mode, const DescriptiveRecord& first, int N1, const DescriptiveRecord& second,
                       int N2, double hypothesized, double* t, double* df, double* separate_t,
                       double* separate_df, double* standard_error);
std::string print_t_test_line(double a, double b, double t, double standard_error, int n);
std::string print_anova_table(const std::vector<std::string>& names, const double* sums,
                              const std::int32_t* df, const double* mean_squares, const double* F, int rows);
