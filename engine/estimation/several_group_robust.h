// The robust statistics of a pass of several groups: see
// several_group_robust.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "estimation/one_group_steps.h"

namespace zav {

// One group's share: where its entries lie in the run's arrays and its
// moments at the estimates.
struct RobustGroup {
  int g = 0;
  int k0 = 0;           // free entries of the groups before it
  int np = 0;           // its free entries
  double weight = 0.0;  // GroupWeight, (n_g - 1) / (2 (N - G))
  int method = 3;       // 1 LS, 2 GLS, 3 ML
  const double* S = nullptr;
  const double* residual = nullptr;  // Sigma - S, packed
  const double* Gamma = nullptr;     // fourth-order moments, divisor n_g
  long gamma_length = 0;
  const double* means = nullptr;   // the sample means (CV=M's Jacobian)
  OneGroupPhase* phase = nullptr;  // its one-group view (report, codes)
};

// Whether group rg's pass is one of HKGLS or HKRLS (its function's own
// weight, kurtosis_fit_weight, takes W's place).
bool group_kurtosis(const Run& run, const RobustGroup& rg);

// The independence pass of a run with HKRLS groups: each group's
// variances at its estimates, in turn, into run.KurtosisIndependenceVariances
// for the robust independence model of the model's pass (see
// several_group_robust: an HKRLS group's trace in its own independence
// model's weight); cleared otherwise.
void keep_kurtosis_independence(Run& run, std::vector<RobustGroup>& groups);

// Group g made current with its counts and its own variable lists (the
// groups may differ in their variables; the lists start at word 1 of WORK)
// and, for a CV, RA or RM analysis, its own fitting order.
void make_group_current(Run& run, int g);

// Group rg's model moments `sigma` (= (Sigma - S) + S), sample moments
// `S`, Delta at the estimates (leading dimension n) and e = Sigma - S over
// its n moments; a mean structure's in central order, the covariances then
// the means (central_robust_moments), n = k* + k.
void group_moments(Run& run, const RobustGroup& rg, std::vector<double>& sigma, std::vector<double>& S,
                   std::vector<double>& Delta, std::vector<double>& e);

// Whether the current group, a correlation structure of raw data by LS,
// GLS or ML with METHOD=...,ROBUST, also with means (CM), takes the robust
// statistics of several groups (each group's Gamma of its sample
// correlations, with its raw means; of categorical variables also of
// pairwise-present data, the data pass's weight matrix of their
// correlations).
bool correlation_robust_groups_built(const Run& run);

// Whether every group of the run takes the Satorra-Zavezed statistics of
// several groups (LS, GLS or ML of complete raw data, covariance structures).
bool several_group_robust_built(Run& run, const std::vector<RobustGroup>& groups);

// The robust statistics of the run: each group's traces (ROBUST with c =
// GroupWeight), the residual-based statistic (NEVITT per group without
// constraints; with them NEVITTG per group and NEVITTR, when ORTHCN finds
// the constraint matrix C, NP x JNCON column-major, of full rank), and the
// sandwich M B M of the whole run, whose diagonal blocks become the groups'
// robust covariance matrices. M is the parameter block of the swept
// information matrix (packed, order NP, stored signs, minus the inverse),
// `status` the final codes. Returns the robust kind: 1, or 0 when a
// group's statistics could not be formed.
int several_group_robust(Run& run, std::vector<RobustGroup>& groups, const double* M,
                         const std::int32_t* status, int NP, const float* C);

// MISSING=ML with ROBUST (the Yuan-Zavezed correction) of several groups:
// each group's case scores over its missing-data patterns (CORECSE, CORREC1
// with c = GroupWeight and the group's diagonal block of M, as
// several_group_robust takes ROBUST's), the run's middle matrix B
// block-diagonal over the groups and its sandwich M B M, whose diagonal
// blocks become the groups' robust covariance matrices, written for the
// Wald and LM tests; the traces summed over the groups. Under cross-group
// constraints (C, NP x JNCON column-major) tr((U Gamma)^2) takes its
// cross-group blocks and the residual-based statistic is that of the
// stacked groups in the directions the constraints leave. In the
// independence pass only the independence trace. Returns the robust
// kind: 2, or 0 when a group's statistics could not be formed.
int several_group_corrected(Run& run, std::vector<RobustGroup>& groups, const double* M,
                            const std::int32_t* status, int NP, bool independence, const float* C);

}  // namespace zav
