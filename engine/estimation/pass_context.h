// The state of one estimation pass of the one-group phase that the
// iteration step and the phase share: the arrays, the model view, the
// scratch slices and the pass words. It lives in the phase's call and is
// set afresh at every call; nothing is kept between calls.
#pragma once

#include <cstdint>
#include <functional>

#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"

namespace zav {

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
  double ell_a = 1.0;        // elliptical constants a and delta
  double ell_delta = 0.0;
  int elliptical = 0;  // 1 in the elliptical pass
  bool stop_iterating = false;
  int history_limit = 0;  // entries per history segment less 1
  // The function of every group at the current estimates, summed with the
  // groups' weights (several groups); false when some group's value is
  // invalid. Empty: the one group of p.g.
  std::function<bool(Run&, int, float&)> evaluate_groups;
  // The reduced-gradient elimination of the constraints (OP=REDUCED); the
  // bounds are then held in its reduced order.
  const ReducedSpace* reduced = nullptr;

  float& history(int segment, int k) const {
    return a->IterationHistory[(segment - 1) * (history_limit + 1) + k - 1];
  }
};

// MINVAL: one iteration of the estimates (or, with `final_pass`, one
// evaluation with the step matrix of every estimable parameter); sets
// run.MinvalStatus outside the final pass.
void MINVAL(Run& run, PassContext& p, int k, bool final_pass);

}  // namespace zav
