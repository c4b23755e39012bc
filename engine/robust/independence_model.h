// INDMDL: rewrites the current model, in every group, into its
// independence model: every measured variable (V999 last) a dependent V
// with its own error, Beta zero, the error variances free (or fixed where
// the user fixed them), covariances free only with auxiliary variables,
// intercepts of a mean structure, and the equality constraints that can
// still be stated.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

// The areas of one group that INDMDL reads and rewrites. On entry the code
// matrices are the user's (ISP packed over N, ISG M x N, ISB M x M); on
// return they are the independence model's (N = M' + [V999], M' the
// measured variables without V999). The moment matrix (packed over IR,
// the measured variables in model order, V999's row holding the means),
// the normal-theory weight (same order), the kurtosis factors (IR) and,
// when kept, the fourth-order weight (packed of order IR(IR+1)/2) are
// permuted into ascending variable order. The index lists are rebuilt.
// `order` receives that permutation: the model-order place (1-based) of
// each measured variable in ascending order, which the cases of
// incomplete data, kept in model order, follow in the pass.
struct IndependenceGroup {
  std::vector<std::int32_t> isp, isg, isb;
  std::vector<double> moments, weight, kappa, fourth;
  bool keeps_fourth = false;
  std::vector<std::int32_t> order;
  std::vector<std::int32_t> lower, nprh, ngc, ngr, nbr, lpgr, lpgc, lpbr, ipp;
};

// The run's parameter areas: free values, bounds and descriptors (JLPGB
// entries, per group the Phi, Gamma, Beta blocks), fixed values (per group
// PHIR1, GAMR1, BETR1), the constraint matrix (one column of JLPGB
// coefficients per constraint) and constants (JNCON), and, with several
// groups, the variable-list vector (per group the dependent V's, dependent
// F's, independent V's, independent F's, E's, D's).
struct IndependenceModelData {
  std::vector<IndependenceGroup> groups;
  std::vector<double> free_values, fixed_values;
  std::vector<float> lower, upper;
  std::vector<std::int32_t> descriptors;
  std::vector<float> constraints, constants;
  std::vector<std::int32_t> lists;
};

// INDMDL: the rewrite of every group; sets JLPGB and JNCON and the groups'
// counts (BWVARS and GroupCounts).
void INDMDL(Run& run, IndependenceModelData& data);

// INDBET(a, r, c): an r x c integer matrix of zeros with -1 at (i, c - r + i).
void INDBET(std::int32_t* a, int r, int c);

}  // namespace zav
