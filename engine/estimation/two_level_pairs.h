// The pairs of a MULTILEVEL=ML run in the several-group phase: the step
// that rebuilds each pair's within and between sample matrices from the
// model before an iteration, the saturated and model fit totals after
// convergence with the saturated matrices' report, and the intraclass
// correlations of a pair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/run.h"
#include "estimation/several_group_robust.h"

namespace zav {

// The ML pair runs this version estimates: complete data by ML without
// case weights, with or without the cluster-robust standard errors
// (ROBUST). The route's name when refused
// ("MULTILEVEL"), nullptr when built or not an ML pair run.
const char* two_level_route_not_built(const Run& run);

// N of an ML pair run, the cases of the within (odd) groups, which is the
// phase's divisor.
double two_level_cases(const Run& run);

// The weight of group g in the gradient and information: 0.5 (n_g - J)/N
// for a within group, J the cases (clusters) of the between group after
// it, and 0.5 n_g / N for a between group.
double two_level_group_weight(const Run& run, int g);

// One group of an ML pair as the phase keeps it: its number, its measured
// variables (the constant included with a mean structure), its packed
// residual Sigma - S and sample matrix S (the between group's in moment
// form with a mean structure).
struct TwoLevelGroupSlots {
  int g = 0, nv = 0;
  double* residual = nullptr;
  double* sample = nullptr;
};

// Pair k (from 0): groups 2k + 1 (within) and 2k + 2 (between), whose data
// are run.TwoLevelPairs[k].
struct TwoLevelPairSlots {
  TwoLevelGroupSlots within, between;
};

// The outer step: for each pair the EM step from Sigma = residual + S
// (SWSB's accumulating form), S becoming the expected within and between
// matrices and the residual Sigma minus them, and the log determinants of
// the new matrices ("WTHNCOVA", "BTWNCOVA") in run.LogDetS of the two
// groups. A failed step: " *** ZAVEZED-LIANG ML ANALYSIS CANNOT PROCEED."
// and "  SEE ERROR MESSAGES ABOVE." after a blank line, NERR + 1, false.
bool two_level_outer_step(Run& run, const std::vector<TwoLevelPairSlots>& pairs);

// The final information of pair k (from 0): ASCOVP's two-level expected
// information times 2/N at the model's matrices (residual + sample of
// both groups), from the derivative columns of the groups' moment
// matrices (within: nw columns of packed order pw; between: nb columns of
// packed order of the between group, in moment form with a mean
// structure), written into the pair's rows of the packed parameter matrix
// H, whose leading k0 entries of those rows become 0. R is in the scale
// of the groups' own blocks (2/N times the information, N the phase's
// divisor, the cases of all the pairs), so that the phase's covariance of
// the estimates is (2/N) R^-1, the inverse of the expected information. With `meat` (packed over the
// run's parameters) the sum over the pair's clusters of their score
// products (MMLINF) is added to its pair's rows; MMLINF's failure (warning
// 29) clears it. False after ASCOVP's error, with the message of
// two_level_outer_step.
bool two_level_information(Run& run, const TwoLevelPairSlots& s, std::size_t k, const double* within_columns,
                           int nw, const double* between_columns, int nb, int k0, double* H,
                           std::vector<double>* meat = nullptr);

// The residual-based statistic of pair k (from 0) of a run of one pair
// with ROBUST: the saturated two-level estimates (LEESAT from the pair's
// sample matrices) and the inverse of their cluster-robust covariance
// (ASCSAT), then YUANTEE over the within covariances, the between
// covariances and the means, with G (the clusters) as its count; Delta
// the derivative columns as two_level_information takes them, the between
// moments in the joint order of the pair's variables. -9.0 when it cannot
// be formed (a singular matrix or a failed saturated fit).
double two_level_residual_statistic(Run& run, const TwoLevelPairSlots& s, std::size_t k,
                                    const double* within_columns, int nw, const double* between_columns,
                                    int nb);

// The cluster-robust covariance of the estimates of an ML pair run,
// I^-1 B I^-1: B the clusters' score products of all pairs (`meat`,
// packed NP), I^-1 = M / N, M the swept parameter block (packed NP, the
// phase's covariance in stored signs, rows of parameters not pivoted
// (`status` not -20) left out), N the divisor by which the report turns
// a covariance into standard errors (N/2 of the within groups' cases). Each group's block, times N, becomes
// its robust covariance; `run_covariance` gets the whole run's, blocks
// between the groups included, in the same scale and the stored signs
// (for the Wald tests). No robust test statistic is formed (their traces
// are marked). Returns the robust kind: 1, or 0 without the meat.
int two_level_robust(Run& run, std::vector<RobustGroup>& groups, const double* M, const std::int32_t* status,
                     int NP, const std::vector<double>& meat, std::vector<double>& run_covariance);

// A MUML run: the two groups of each user group estimated from the
// generated model file.
bool muml_run(const Run& run);

// The MUML correction of pair s (MUMLINF) on `meat`, which holds the
// run's information rows as the phase formed them (packed NP): the pair's
// rows after k0 earlier parameters, the between group's nb derivative
// columns of its moment matrix (the generated file's between matrix
// Sigma_W + c Sigma_B, c the user group's MUML scale) and the within
// group's nw parameters. False, the rows unchanged, when no correction
// can be formed; after MUMLINF's warning 30 only its scaling stays.
bool muml_correction(Run& run, const TwoLevelPairSlots& s, const double* between_columns, int nw, int nb,
                     int k0, std::vector<double>& meat);

// The corrected covariance M B M in place of the swept parameter block M
// (packed NP, stored signs, minus the inverse as the sweep leaves it), B
// the corrected information rows `meat`;
// parameters not pivoted (`status` not -20) are left as they are.
void muml_sandwich(double* M, const std::int32_t* status, int NP, const std::vector<double>& meat);

// The fit values after convergence, summed over the pairs: of the
// saturated two-level model (LEESAT from the pair's S) and of the model
// (Sigma = residual + S); the likelihood-ratio statistic is their
// difference. The saturated matrices of each pair (within packed, between
// packed with the means in the last row with a mean structure) are kept
// for the report. The slots are left as they are.
struct TwoLevelTotals {
  double saturated = 0.0, model = 0.0;
  std::vector<std::vector<double>> saturated_w, saturated_b;
};

// two_level_totals: false after a failed saturated fit or fit value of any
// pair, with the message of two_level_outer_step and NERR + 1.
bool two_level_totals(Run& run, const std::vector<TwoLevelPairSlots>& pairs, TwoLevelTotals& out);

// The saturated matrices of pair k (from 0) in the report, the within
// group current, after the group heading (GAJO) in a run of several
// pairs, each after two
// blank lines under its title from column 3 and as a labelled packed
// matrix (PRISYM), and to the interface file under the same title: the
// within matrix, "ESTIMATED WITHIN-CLUSTERS COVARIANCE MATRIX FOR
// SATURATED MODEL", with the within group's variable numbers and labels
// (8 characters each), then the between matrix, "ESTIMATED
// BETWEEN-CLUSTERS COVARIANCE MATRIX FOR SATURATED MODEL" ("COVARIANCE/
// MEAN" with a mean structure), with the between group's.
struct TwoLevelLabels {
  std::vector<std::int32_t> codes;
  std::string labels;
};
void two_level_saturated_report(Run& run, const TwoLevelTotals& totals, std::size_t k,
                                const TwoLevelLabels& within, const TwoLevelLabels& between, bool means);

// The model-based intraclass correlations of the within group's variables
// of pair k (from 0), the within group current: MBINTR of the model's
// within and between matrices (residual + sample, the between one in
// central form with a mean structure), in ascending variable order, the
// order of the group's labels; empty when the pair has no data.
std::vector<double> two_level_intraclass(Run& run, const TwoLevelPairSlots& s, std::size_t k);

// XTRPRM: the variable map of a packed permutation `perm` of order m
// (empty or a first entry below 1: none), n entries: entry i (from 1) is
// the smallest j in 1..m whose diagonal position j(j + 1)/2 the
// permutation gives to variable i's, m + 1 when there is none; 1..n
// without a permutation. For a pair it names, for each variable in the
// joint order, its place in the between group's order, which is its
// column of the pair's case data. With a mean structure in the current
// group (ANALYSIS MO, CM, AM with V999 or RM) the last entry is 0: the
// constant has no column.
std::vector<int> XTRPRM(const Run& run, const std::vector<int>& perm, int n, int m);

// MBINTR: the intraclass correlations B_ii / (B_ii + W_ii) of the p
// variables of a pair's within group, W its packed within matrix, B the
// npack packed entries of the between matrix; under MULTILEVEL=ML (mode 2)
// B is first gathered into the within order through the packed
// permutation `perm` (empty: none).
std::vector<double> MBINTR(Run& run, int npack, int p, const double* W, const double* B,
                           const std::vector<int>& perm, int mode);

}  // namespace zav
