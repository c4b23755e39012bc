// The general linear model's covariance structures (compound symmetry
// theta0 I + theta1 J, and the unstructured matrix), the per-case inverses
// over the observed measures with the log determinant, the generalized
// least-squares fit of beta with its ridge rule, the residuals and the
// tolerance of the fitted covariance matrix.
//
// The log likelihood is -1/2 (sum_i ln|Sigma_i| + sum_i r_i' Sigma_i^-1 r_i
// + N ln 2 pi). Inverses come from the sweep operator (Beaton 1964,
// Goodnight 1979): a full sweep leaves -A^-1, a reverse sweep of the
// unobserved measures leaves the observed block's inverse.
#include <algorithm>
#include <cmath>
#include <new>

#include "statistics/glm_model.h"
#include "statistics/statistics.h"

namespace {

// Evaluates the model at the current theta and fits beta to it. Theta is expanded into sigma and
// its derivatives, sigma is inverted over the measures a case has observed, and those inverses
// weight the normal equations whose sweep yields beta and the residual quadratic form. The record
// carries the state from step to step, so order matters: the arrays are sized first, theta is set,
// covariance_log_determinant fills case_inverses, and only then can gls_fit read them. Failure
// travels in SweepResult or as a log determinant of 1.0e35.
std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }
// Length of a packed lower triangle with its diagonal: n = 3 gives 6.
std::int64_t packed_size(std::int64_t n) { return n * (n + 1) / 2; }

// A sweep over the states given, the diagonal saved first.
SweepResult sweep(std::int64_t n, double* A, std::vector<std::int32_t>& states, std::vector<double>& saved,
                  double tolerance, bool save = true) {
  // A state of 1 asks for a sweep, -1 for a reverse sweep and 0 leaves the row alone. With save
  // false the caller must pass in the diagonal saved by the earlier sweep; resize keeps those
  // values because the length is already n.
  std::vector<double> work(at(n));
  saved.resize(at(n));
  SweepResult r;
  sweep_packed(static_cast<int>(n), A, states.data(), work.data(), saved.data(), tolerance, save ? 1 : 0, &r);
  return r;
}

// Both conditions are needed: no pivot may be left over, and the matrix must have proved positive
// definite.
bool swept_all(const SweepResult& r) { return r.pivots_left <= 0 && r.positive_definite; }

}  // namespace

std::int64_t glm_covariance_parameters(std::int32_t structure, std::int64_t t) {
  return structure == kCompoundSymmetry ? 2 : t * (t + 1) / 2;
}

// Needs the case, measure, column, term and cycle counts in the record. It also sets
// covariance_parameters, which later loops over theta rely on. After a false return some arrays
// may already have their new size and others not.
bool allocate_glm_work(GlmAnalysisRecord& record) {
  const std::int64_t n = record.used_cases, t = record.dependents, p = record.design_columns;
  const std::int64_t q = glm_covariance_parameters(record.covariance_structure, t);
  record.covariance_parameters = q;
  try {
    record.theta.assign(at(q), 0.0);
    record.beta.assign(at(p), 0.0);
    record.step.assign(at(q), 0.0);
    record.halving_step.assign(at(q), 0.0);
    record.beta_step.assign(at(p), 0.0);
    record.beta_halving_step.assign(at(p), 0.0);
    record.sigma.assign(at(packed_size(t)), 0.0);
    record.sigma_derivatives.assign(at(q * packed_size(t)), 0.0);
    record.sigma_inverse.assign(at(packed_size(t)), 0.0);
    record.case_inverses.assign(at(n * packed_size(t)), 0.0);
    record.gls_matrix.assign(at(packed_size(p + 1)), 0.0);
    record.gls_saved.assign(at(p + 1), 0.0);
    record.gls_states.assign(at(p + 1), 0);
    record.covariance_information.assign(at(packed_size(q)), 0.0);
    record.joint_information.assign(at(packed_size(p + q)), 0.0);
    record.joint_score.assign(at(p + q), 0.0);
    record.quadratic_forms.assign(at(n), 0.0);
    // Four values per iteration plus a row for the start; widening to 64 bits before adding 1
    // keeps the sum from overflowing.
    record.history.assign(at(4 * (std::int64_t{record.maximum_iterations} + 1)), 0.0);
    record.wald.assign(at(record.terms), 0.0);
    record.accepted_theta.assign(at(q), 0.0);
    record.accepted_beta.assign(at(p), 0.0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Starts from uncorrelated measures of equal variance. Under compound symmetry theta[1], the
// shared covariance, stays 0; otherwise only the diagonal places of the packed triangle are set,
// which for t = 3 are 0, 2 and 5.
void glm_start_values(GlmAnalysisRecord& record) {
  std::fill(record.theta.begin(), record.theta.end(), 0.0);
  if (record.covariance_structure == kCompoundSymmetry) {
    record.theta[0] = record.start_variance;
    return;
  }
  for (std::int64_t j = 0; j < record.dependents; ++j)
    record.theta[at(glm_packed_index(j, j))] = record.start_variance;
}

void build_model_covariance(GlmAnalysisRecord& record) {
  const std::int64_t t = record.dependents, size = packed_size(t);
  // The loops below write only the nonzero derivatives, so the old ones must be cleared first.
  std::fill(record.sigma_derivatives.begin(), record.sigma_derivatives.end(), 0.0);
  if (record.covariance_structure == kCompoundSymmetry) {
    for (std::int64_t j = 0; j < t; ++j)
      for (std::int64_t k = 0; k <= j; ++k) {
        // With theta = (2, 1) and t = 2 the packed sigma is 3, 1, 3. Its derivatives are 1, 0, 1
        // for theta[0] and, starting at offset size, 1, 1, 1 for theta[1].
        record.sigma[at(glm_packed_index(j, k))] = record.theta[1] + (j == k ? record.theta[0] : 0.0);
        if (j == k) record.sigma_derivatives[at(glm_packed_index(j, k))] = 1.0;
        record.sigma_derivatives[at(size + glm_packed_index(j, k))] = 1.0;
      }
    return;
  }
  // Unstructured theta is the packed triangle itself, so the derivative for parameter m is a
  // single 1 at element m of its own block.
  for (std::int64_t m = 0; m < size; ++m) {
    record.sigma[at(m)] = record.theta[at(m)];
    record.sigma_derivatives[at(m * size + m)] = 1.0;
  }
}

// Returns the sum of ln|Sigma_i| over the cases. Sigma is swept once in full and incomplete cases
// only undo their unobserved measures on a copy, which spares a new inversion per case.
double covariance_log_determinant(GlmAnalysisRecord& record) {
  const std::int64_t n = record.used_cases, t = record.dependents, size = packed_size(t);
  build_model_covariance(record);
  std::vector<double> full(record.sigma), saved;
  std::vector<std::int32_t> states(at(t), 1);
  const SweepResult whole = sweep(t, full.data(), states, saved, record.pivot_tolerance);
  const bool invertible = swept_all(whole);
  std::fill(record.case_inverses.begin(), record.case_inverses.end(), 0.0);
  double L1 = 0.0;
  std::vector<double> copy(at(size));
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int32_t* flags = record.observation_flags.data() + i * t;
    std::int64_t observed = 0;
    for (std::int64_t j = 0; j < t; ++j) observed += flags[j] > 0 ? 1 : 0;
    // A case with nothing observed adds no term, and its inverse stays zero from the fill above.
    if (observed == 0) continue;
    double log_det = 0.0;
    if (invertible) {
      copy.assign(full.begin(), full.end());
      if (observed < t) {
        // Flags 0 and -1 both count as unobserved and are swept back; observed measures stay
        // swept.
        for (std::int64_t j = 0; j < t; ++j) states[at(j)] = flags[j] > 0 ? 0 : -1;
        std::vector<double> keep(saved);
        const SweepResult back = sweep(t, copy.data(), states, keep, record.pivot_tolerance, false);
        if (back.pivots_left > 0) return 1.0e35;
        // The reverse sweep supplies the correction to the full determinant. For sigma = (2, 1; 1,
        // 2) with only the first measure observed, ln 3 + ln(2/3) = ln 2, the log of that
        // measure's own variance.
        log_det = whole.log_determinant + back.log_determinant;
      } else {
        log_det = whole.log_determinant;
      }
    } else {
      // Sigma itself is singular: the observed block alone may still be
      // positive definite.
      copy.assign(record.sigma.begin(), record.sigma.end());
      // Here the states run the other way: sweeping starts from sigma itself, so the observed
      // measures are the ones to pivot.
      for (std::int64_t j = 0; j < t; ++j) states[at(j)] = flags[j] > 0 ? 1 : 0;
      std::vector<double> keep;
      const SweepResult part = sweep(t, copy.data(), states, keep, record.pivot_tolerance);
      if (!swept_all(part)) return 1.0e35;
      log_det = part.log_determinant;
    }
    L1 += log_det;
    double* inverse = record.case_inverses.data() + i * size;
    // The sweep leaves the negative inverse, hence the minus sign. Zeros for unobserved measures
    // let case_sums run over all t measures without looking at the flags.
    for (std::int64_t j = 0; j < t; ++j)
      for (std::int64_t k = 0; k <= j; ++k)
        inverse[glm_packed_index(j, k)] =
            flags[j] > 0 && flags[k] > 0 ? -copy[at(glm_packed_index(j, k))] : 0.0;
  }
  // When sigma could not be fully swept, sigma_inverse keeps its previous contents.
  if (invertible)
    for (std::int64_t m = 0; m < size; ++m) record.sigma_inverse[at(m)] = -full[at(m)];
  return L1;
}

// Sums w_i x_i x_i' into the leading p x p block of the packed matrix M:
// the grouping columns once per cell (their rows depend on the cell alone),
// the covariate columns case by case.
void accumulate_design_block(const GlmAnalysisRecord& record, const std::vector<double>& w, double* M) {
  // Adds to M, so the caller clears it beforehand. The w_i of a cell are summed first and
  // multiplied once into the row of the case that cell_codes[n + c] names as its representative.
  const std::int64_t n = record.used_cases, p = record.design_columns, g = record.grouping_columns;
  std::vector<double> cell_sum(at(record.cells), 0.0);
  for (std::int64_t i = 0; i < n; ++i) cell_sum[at(record.cell_codes[at(i)])] += w[at(i)];
  for (std::int64_t c = 0; c < record.cells; ++c) {
    if (cell_sum[at(c)] == 0.0) continue;
    const double* x = record.design_rows.data() + record.cell_codes[at(n + c)] * p;
    for (std::int64_t a = 0; a < g; ++a) {
      if (x[a] == 0.0) continue;
      const double f = cell_sum[at(c)] * x[a];
      for (std::int64_t b = 0; b <= a; ++b) M[glm_packed_index(a, b)] += f * x[b];
    }
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const double* x = record.design_rows.data() + i * p;
    // Starting a at g while b starts at 0 also covers the products of covariates with grouping
    // columns, which the cell loop leaves out.
    for (std::int64_t a = g; a < p; ++a)
      for (std::int64_t b = 0; b <= a; ++b) M[glm_packed_index(a, b)] += w[at(i)] * x[a] * x[b];
  }
}

// out[a] += sum_i z_i x_ia, per cell for the grouping columns.
void accumulate_design_vector(const GlmAnalysisRecord& record, const std::vector<double>& z, double* out,
                              std::int64_t stride) {
  const std::int64_t n = record.used_cases, p = record.design_columns, g = record.grouping_columns;
  std::vector<double> cell_sum(at(record.cells), 0.0);
  for (std::int64_t i = 0; i < n; ++i) cell_sum[at(record.cell_codes[at(i)])] += z[at(i)];
  for (std::int64_t c = 0; c < record.cells; ++c) {
    const double* x = record.design_rows.data() + record.cell_codes[at(n + c)] * p;
    for (std::int64_t a = 0; a < g; ++a) out[a * stride] += cell_sum[at(c)] * x[a];
  }
  for (std::int64_t i = 0; i < n; ++i) {
    const double* x = record.design_rows.data() + i * p;
    for (std::int64_t a = g; a < p; ++a) out[a * stride] += z[at(i)] * x[a];
  }
}

// Per case: 1' V_i 1, 1' V_i v_i and v_i' V_i v_i for the case's values v.
void case_sums(const GlmAnalysisRecord& record, const std::vector<double>& values, std::vector<double>& w,
               std::vector<double>& z, double* quadratic) {
  // The k loop covers the full square, so an off-diagonal element counts twice, as the quadratic
  // form requires. With V = (2/3, -1/3; -1/3, 2/3) and y = (1, 2) the case gets w = 2/3, z = 1 and
  // adds 2 to the quadratic.
  const std::int64_t n = record.used_cases, t = record.dependents, size = packed_size(t);
  w.assign(at(n), 0.0);
  z.assign(at(n), 0.0);
  double q = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double* V = record.case_inverses.data() + i * size;
    const double* y = values.data() + i * t;
    for (std::int64_t j = 0; j < t; ++j)
      for (std::int64_t k = 0; k < t; ++k) {
        const double v = V[glm_packed_index(j, k)];
        w[at(i)] += v;
        z[at(i)] += v * y[k];
        q += y[j] * v * y[k];
      }
  }
  *quadratic = q;
}

void solve_gls_by_sweep(GlmAnalysisRecord& record, SweepResult& result) {
  const std::int64_t p = record.design_columns;
  const std::vector<double> M(record.gls_matrix);
  double lambda = record.ridge;
  // A ridge of zero or more may grow until it reaches 0.01. A negative ridge equals its own limit,
  // so the matrix is swept once, without retries.
  const double limit = lambda >= 0.0 ? 0.01 : lambda;
  for (;;) {
    // The sweep works in place, so every try starts again from the untouched copy.
    record.gls_matrix = M;
    if (lambda > 0.0)
      for (std::int64_t a = 0; a < p; ++a) record.gls_matrix[at(glm_packed_index(a, a))] *= 1.0 + lambda;
    record.gls_states.assign(at(p + 1), 1);
    // The response row is not pivoted; sweeping the others turns it into beta and its diagonal
    // into the residual quadratic form.
    record.gls_states[at(p)] = 0;
    result =
        sweep(p + 1, record.gls_matrix.data(), record.gls_states, record.gls_saved, record.pivot_tolerance);
    if (result.pivots_left > 0 && lambda < limit) {
      // From 0 the ridge goes to 0.00001 and then doubles, ending at 0.01024 at the latest. It is
      // stored in the record, so the next call starts from the raised value.
      lambda = std::max(2.0 * lambda, 0.00001);
      record.ridge = lambda;
      continue;
    }
    break;
  }
  // The final fit: columns the sweep could not pivot are aliased.
  if (limit < 0.0 && result.pivots_left > 0)
    for (std::int64_t a = 0; a < p; ++a)
      if (record.gls_states[at(a)] != 0) record.gls_matrix[at(glm_packed_index(a, a))] = 0.0;
}

// All measures of a case share one fitted value. A missing measure, stored as 0, gets minus that
// value, which drops out wherever the zeros of case_inverses weight it.
void compute_residuals(GlmAnalysisRecord& record) {
  const std::int64_t n = record.used_cases, t = record.dependents, p = record.design_columns;
  for (std::int64_t i = 0; i < n; ++i) {
    const double fitted =
        dot_product(record.design_rows.data() + i * p, record.beta.data(), static_cast<int>(p));
    for (std::int64_t j = 0; j < t; ++j) {
      const double y = record.dependent_values[at(i * t + j)];
      double r = y - fitted;
      // Rounding noise is cut relative to y: for y = 100 a residual below 0.000001 in size becomes
      // exactly 0.
      if (std::fabs(r) < 0.00000001 * std::fabs(y)) r = 0.0;
      record.residuals[at(i * t + j)] = r;
    }
  }
}

// With one column, X'VX = 4, X'Vy = 6 and y'Vy = 10, the sweep gives beta = 1.5 and the return
// value 10 - 36/4 = 1.
double gls_fit(GlmAnalysisRecord& record, SweepResult& result) {
  const std::int64_t p = record.design_columns;
  std::vector<double> w, z;
  double yy = 0.0;
  case_sums(record, record.dependent_values, w, z, &yy);
  std::fill(record.gls_matrix.begin(), record.gls_matrix.end(), 0.0);
  accumulate_design_block(record, w, record.gls_matrix.data());
  // Row p holds X' V y: the stride walks along the packed row.
  accumulate_design_vector(record, z, record.gls_matrix.data() + glm_packed_index(p, 0), 1);
  record.gls_matrix[at(glm_packed_index(p, p))] = yy;
  solve_gls_by_sweep(record, result);
  // A failed fit returns 0 and leaves beta and the residuals as they were; the caller must look at
  // result to tell this from a perfect fit.
  if (!swept_all(result) && record.ridge >= 0.0) return 0.0;
  for (std::int64_t a = 0; a < p; ++a) record.beta[at(a)] = record.gls_matrix[at(glm_packed_index(p, a))];
  compute_residuals(record);
  return record.gls_matrix[at(glm_packed_index(p, p))];
}

// Rebuilds sigma and its derivatives from the current theta as a side effect, then sweeps a copy,
// so sigma itself stays unswept.
double minimum_covariance_tolerance(GlmAnalysisRecord& record) {
  build_model_covariance(record);
  std::vector<double> copy(record.sigma), saved;
  std::vector<std::int32_t> states(at(record.dependents), 1);
  return sweep(record.dependents, copy.data(), states, saved, record.pivot_tolerance).smallest_score;
}
