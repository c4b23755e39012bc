// The state of one estimation pass of the one-group phase that the
// iteration step and the phase share: the arrays, the model view, the
// scratch slices and the pass words. It lives in the phase's call and is
// set afresh at every call; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "missing/missing.h"

namespace zav {

// True when the current group's analysis can be estimated by MISSING=ML:
// normal-theory ML of the covariances or the moments of raw data, with the
// expected information, no robust, elliptical, distribution-free,
// kurtosis or correlation-structure statistics, no reduced gradient. With
// `corrected_statistics` (the one-group phase) a covariance structure, or a
// mean structure tested in all its moments, may also take the robust
// statistics, as the Yuan-Zavezed correction with the expected
// information.
bool incomplete_ml_route_built(const Run& run, bool corrected_statistics = false);
// -2 ln L of the incomplete data at the model moments `sigma` (packed NV2,
// the model's form) and, without a mean structure, the means `means`.
double incomplete_value(Run& run, IncompleteMl& ml, const double* sigma, const double* means, int iteration,
                        bool& bad);
// The means and covariance matrix (packed) of the model variables from
// moments `sigma` in the model's form and, without a mean structure, the
// means `means`.
void incomplete_moments(const IncompleteMl& ml, const double* sigma, const double* means,
                        std::vector<double>& mu, std::vector<double>& cov);

struct PassContext {
  EstimationArrays* a = nullptr;
  GroupModel g;
  // Scratch slices carved from the work area.
  double* DIAG = nullptr;      // nb
  double* TOLER = nullptr;     // np
  double* ROW = nullptr;       // nb
  double* TRACE = nullptr;     // np trace vector of the gradient routine
  double* PRODUCTS = nullptr;  // gradient_products_size reals
  double* FWORK = nullptr;     // 3 NV reals for the weight and fit routines
  int* IWORK = nullptr;        // NV integers
  // The correlation-structure terms (null outside a correlation structure).
  CorrectionTerms* ct = nullptr;
  // Pass words.
  int method = 3;            // MethodCode of the pass
  int limit = 0;             // iteration limit
  float criterion = 0.001f;  // convergence criterion
  int ncon = 0;              // constraint rows handed to the step
  int thresholds = 0;        // parameters stepped after the model's (the AGLS pass's thresholds)
  int constraint_rows = 0;   // the leading dimension of C when it is not the stepped count
  double ell_a = 1.0;        // elliptical constants a and delta
  double ell_delta = 0.0;
  int elliptical = 0;  // 1 in the elliptical pass
  bool stop_iterating = false;
  int history_limit = 0;  // entries per history segment less 1
  // The groups whose parameters the estimates hold, each group's Phi,
  // Gamma and Beta blocks in turn (FREBETA walks them).
  int groups = 1;
  // The weight matrix of the latest evaluation (the final one once the
  // iterations end) was singular or not positive definite, in some group of
  // several: the evaluation took W and ln|Sigma| as 0, so its value is no
  // fit function and an ML fit forms no chi-square from it.
  bool weight_singular = false;
  // The function of every group at the current estimates, summed with the
  // groups' weights (several groups); false when some group's value is
  // invalid. Empty: the one group of p.g. Under MISSING=ML the last
  // argument receives the summed -2 ln L of the observed data less the
  // saturated model's.
  std::function<bool(Run&, int, float&, float&)> evaluate_groups;
  // The expectation step of every group (several groups under MISSING=ML);
  // empty: the one group of p.ml.
  std::function<void(Run&, int)> expect_groups;
  // The reduced-gradient elimination of the constraints (OP=REDUCED); the
  // bounds are then held in its reduced order.
  const ReducedSpace* reduced = nullptr;
  // MISSING=ML: the incomplete data of the one group; with several groups
  // only the mark that the pass runs by MISSING=ML (the groups' own are
  // reached through evaluate_groups and expect_groups).
  IncompleteMl* ml = nullptr;

  float& history(int segment, int k) const {
    return a->IterationHistory[(segment - 1) * (history_limit + 1) + k - 1];
  }
};

// MINVAL: one iteration of the estimates (or, with `final_pass`, one
// evaluation with the step matrix of every estimable parameter); sets
// run.MinvalStatus outside the final pass.
void MINVAL(Run& run, PassContext& p, int k, bool final_pass);
// FREBETA: the evaluator's sign table BETFLG, set for the free Beta
// parameters of every group (held negated in the estimates), clear
// elsewhere.
void FREBETA(Run& run, int ngroups, const std::int32_t* lists);

}  // namespace zav
