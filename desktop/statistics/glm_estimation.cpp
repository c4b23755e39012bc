// Maximum likelihood of the general linear model: beta is the GLS solution
// for the current theta, theta moves by Fisher scoring steps, which turn
// into joint Newton-Raphson steps on (beta, theta) near the maximum; step
// halving, an iteration limit and a two-part convergence test (change of
// the log likelihood and relative change of theta). Afterwards the final
// GLS fit and the Wald chi-square of every term.
//
// Scoring: s_m = 1/2 sum_i [r' V Sigma_m V r - tr(V Sigma_m)], I_ml = 1/2
// sum_i tr(V Sigma_m V Sigma_l), V = Sigma_i^-1 (Jennrich and Schluchter,
// "Unbalanced repeated-measures models with structured covariance
// matrices", Biometrics 42 (1986) 805-820).
#include <algorithm>
#include <cmath>

#include "statistics/glm_model.h"
#include "statistics/statistics.h"

namespace {

std::size_t at(std::int64_t i) { return static_cast<std::size_t>(i); }

// One case's pieces: V (full t x t), u = V r, B_m = V Sigma_m (full, by rows)
// and Sigma_m u.
struct CaseTerms {
  // Sizes for t dependents and q parameters: V holds t * t, u holds t, B holds q blocks of t * t,
  // and Su holds q runs of t.
  std::vector<double> V, u, B, Su;
};

// Reads the case inverses, residuals and derivatives from the record, so these must already belong
// to the current theta and beta. Symmetric matrices are stored as packed triangles of t(t + 1)/2
// entries.
void case_terms(const GlmAnalysisRecord& record, std::int64_t i, CaseTerms& c) {
  const std::int64_t t = record.dependents, q = record.covariance_parameters, size = t * (t + 1) / 2;
  const double* packed = record.case_inverses.data() + i * size;
  const double* r = record.residuals.data() + i * t;
  // The assignments also clear the sums of the case before, since callers reuse one CaseTerms over
  // their loop.
  c.V.assign(at(t * t), 0.0);
  c.u.assign(at(t), 0.0);
  c.B.assign(at(q * t * t), 0.0);
  c.Su.assign(at(q * t), 0.0);
  for (std::int64_t j = 0; j < t; ++j)
    for (std::int64_t k = 0; k < t; ++k) c.V[at(j * t + k)] = packed[glm_packed_index(j, k)];
  for (std::int64_t j = 0; j < t; ++j)
    for (std::int64_t k = 0; k < t; ++k) c.u[at(j)] += c.V[at(j * t + k)] * r[k];
  for (std::int64_t m = 0; m < q; ++m) {
    const double* S = record.sigma_derivatives.data() + m * size;
    double* B = c.B.data() + m * t * t;
    for (std::int64_t j = 0; j < t; ++j)
      for (std::int64_t k = 0; k < t; ++k) {
        const double s = S[glm_packed_index(j, k)];
        // A derivative matrix can be mostly zeros, and each zero element skipped here saves a pass
        // over a column of V.
        if (s == 0.0) continue;
        c.Su[at(m * t + j)] += s * c.u[at(k)];
        // Adds element (j, k) of Sigma_m times column j of V to column k of B, which builds the
        // product V Sigma_m.
        for (std::int64_t a = 0; a < t; ++a) B[a * t + k] += c.V[at(a * t + j)] * s;
      }
  }
}

// Gets tr(AB) without forming AB. For A = (1 2; 3 4) and B = (5 6; 7 8) it sums 1*5 + 2*7 + 3*6 +
// 4*8 = 69.
double trace_product(const double* A, const double* B, std::int64_t t) {
  double s = 0.0;
  for (std::int64_t j = 0; j < t; ++j)
    for (std::int64_t k = 0; k < t; ++k) s += A[j * t + k] * B[k * t + j];
  return s;
}

// The score and the information of theta summed over the cases.
void score_and_information(GlmAnalysisRecord& record, std::vector<double>& score, std::vector<double>& info) {
  const std::int64_t n = record.used_cases, t = record.dependents, q = record.covariance_parameters;
  score.assign(at(q), 0.0);
  info.assign(at(q * (q + 1) / 2), 0.0);
  CaseTerms c;
  for (std::int64_t i = 0; i < n; ++i) {
    case_terms(record, i, c);
    const double* r = record.residuals.data() + i * t;
    // Kept per case as r' V r; joint_newton_step sums these into its quadratic part of the
    // likelihood.
    record.quadratic_forms[at(i)] = dot_product(r, c.u.data(), static_cast<int>(t));
    for (std::int64_t m = 0; m < q; ++m) {
      const double* Bm = c.B.data() + m * t * t;
      double trace = 0.0;
      for (std::int64_t j = 0; j < t; ++j) trace += Bm[j * t + j];
      // Since u = V r, the term r' V Sigma_m V r is simply u' (Sigma_m u).
      score[at(m)] += 0.5 * (dot_product(c.u.data(), c.Su.data() + m * t, static_cast<int>(t)) - trace);
      // The information is symmetric, so the lower triangle with l up to m is enough.
      for (std::int64_t l = 0; l <= m; ++l)
        info[at(glm_packed_index(m, l))] += 0.5 * trace_product(Bm, c.B.data() + l * t * t, t);
    }
  }
}

// Inverts the information into the record (for the standard errors).
bool invert_information(GlmAnalysisRecord& record, const std::vector<double>& info) {
  const std::int64_t q = record.covariance_parameters;
  std::vector<double> A(info), work(at(q)), saved(at(q));
  std::vector<std::int32_t> states(at(q), 1);
  SweepResult r;
  sweep_packed(static_cast<int>(q), A.data(), states.data(), work.data(), saved.data(),
               record.pivot_tolerance, 1, &r);
  if (r.pivots_left > 0 || !r.positive_definite) return false;
  // Sweeping all pivots leaves minus the inverse, hence the sign change. On failure the function
  // has returned earlier and the record keeps its former matrix.
  for (std::size_t k = 0; k < A.size(); ++k) record.covariance_information[k] = -A[k];
  return true;
}

double maximum_relative_change(const GlmAnalysisRecord& record) {
  double largest = 0.0;
  for (std::size_t m = 0; m < record.theta.size(); ++m)
    largest = std::max(largest, std::fabs(record.step[m]) / std::max(1.0, std::fabs(record.theta[m])));
  return largest;
}

}  // namespace

// Stores inverse information times score in record.step and leaves theta alone; glm_iteration
// decides whether to apply it. Returns false when the information cannot be inverted.
bool scoring_step(GlmAnalysisRecord& record) {
  std::vector<double> score, info;
  score_and_information(record, score, info);
  if (!invert_information(record, info)) return false;
  const std::int64_t q = record.covariance_parameters;
  for (std::int64_t m = 0; m < q; ++m) {
    double d = 0.0;
    for (std::int64_t l = 0; l < q; ++l)
      d += record.covariance_information[at(glm_packed_index(m, l))] * score[at(l)];
    record.step[at(m)] = d;
  }
  return true;
}

// Computes one step for beta and theta together at the present residuals, without solving for beta
// first. L2 receives the quadratic form even when the step fails; false tells the caller to fall
// back to scoring.
bool joint_newton_step(GlmAnalysisRecord& record, double* L2) {
  const std::int64_t n = record.used_cases, t = record.dependents, q = record.covariance_parameters;
  const std::int64_t p = record.design_columns, D = p + q;
  std::vector<double> score, info;
  score_and_information(record, score, info);
  double quadratic = 0.0;
  for (std::int64_t i = 0; i < n; ++i) quadratic += record.quadratic_forms[at(i)];
  *L2 = quadratic;
  // P is minus the matrix of second derivatives; its beta block is X' V X.
  std::vector<double>& P = record.joint_information;
  std::vector<double>& g = record.joint_score;
  std::fill(P.begin(), P.end(), 0.0);
  std::fill(g.begin(), g.end(), 0.0);
  // The same design row x applies to all t dependents of a case, so X' V X reduces to the sum of
  // V's elements times x x'. That sum is w, and sum_u is the matching factor for the score of
  // beta.
  std::vector<double> w(at(n)), sum_u(at(n));
  std::vector<std::vector<double>> cross(at(q), std::vector<double>(at(n)));
  CaseTerms c;
  for (std::int64_t i = 0; i < n; ++i) {
    case_terms(record, i, c);
    for (std::int64_t j = 0; j < t; ++j) {
      sum_u[at(i)] += c.u[at(j)];
      for (std::int64_t k = 0; k < t; ++k) w[at(i)] += c.V[at(j * t + k)];
    }
    for (std::int64_t m = 0; m < q; ++m) {
      // 1' V Sigma_m V r
      const double* Bm = c.B.data() + m * t * t;
      double s = 0.0;
      for (std::int64_t j = 0; j < t; ++j)
        for (std::int64_t k = 0; k < t; ++k) s += Bm[j * t + k] * c.u[at(k)];
      // Weight of the case's design row in the mixed beta and theta block of P.
      cross[at(m)][at(i)] = s;
      for (std::int64_t l = 0; l <= m; ++l) {
        // (Sigma_m u)' V (Sigma_l u) - 1/2 tr(B_m B_l)
        double v = 0.0;
        for (std::int64_t j = 0; j < t; ++j)
          for (std::int64_t k = 0; k < t; ++k)
            v += c.Su[at(m * t + j)] * c.V[at(j * t + k)] * c.Su[at(l * t + k)];
        P[at(glm_packed_index(p + m, p + l))] += v - 0.5 * trace_product(Bm, c.B.data() + l * t * t, t);
      }
    }
  }
  accumulate_design_block(record, w, P.data());
  // Row p + m of the packed triangle begins with its p beta columns, so the mixed block can be
  // written there directly.
  for (std::int64_t m = 0; m < q; ++m)
    accumulate_design_vector(record, cross[at(m)], P.data() + glm_packed_index(p + m, 0), 1);
  accumulate_design_vector(record, sum_u, g.data(), 1);
  for (std::int64_t m = 0; m < q; ++m) g[at(p + m)] = score[at(m)];
  // Not used for the joint step; it keeps covariance_information in line with the present theta.
  invert_information(record, info);
  // Sweeping overwrites its input, so a copy is swept and joint_information keeps P itself.
  std::vector<double> A(P), work(at(D)), saved(at(D));
  std::vector<std::int32_t> states(at(D), 1);
  SweepResult r;
  sweep_packed(static_cast<int>(D), A.data(), states.data(), work.data(), saved.data(),
               record.pivot_tolerance, 1, &r);
  if (r.pivots_left > 0 || !r.positive_definite) return false;
  for (std::int64_t a = 0; a < D; ++a) {
    double s = 0.0;
    // The swept matrix is minus the inverse of P, so subtracting gives the step P^-1 g.
    for (std::int64_t b = 0; b < D; ++b) s -= A[at(glm_packed_index(a, b))] * g[at(b)];
    if (a < p)
      record.beta_step[at(a)] = s;
    else
      record.step[at(a - p)] = s;
  }
  return true;
}

// On entry theta is normally the last accepted point plus an untested step. The loop evaluates it,
// then either accepts it and adds the next step, or walks back by halves and tries again. Returns
// the absolute change of the log likelihood.
double glm_iteration(GlmAnalysisRecord& record, double K) {
  const double previous = record.log_likelihood;
  double improvement = 0.0;
  const std::int64_t q = record.covariance_parameters, p = record.design_columns;
  double* history = record.history.data() + 4 * std::min(record.iteration, record.maximum_iterations);
  for (record.step_halvings = 0; record.step_halvings <= record.maximum_step_halvings;
       ++record.step_halvings) {
    bool usable = false;
    double L2 = 0.0;
    const double L1 = covariance_log_determinant(record);
    // A missing marker means that this theta gives no usable determinant. The point is then
    // treated like one that made the likelihood worse, and the step is shortened.
    if (!is_missing_marker(L1)) {
      bool joint = false;
      if (record.joint_mode) {
        joint = joint_newton_step(record, &L2);
        // Falls back to a GLS fit and a scoring step at the same theta, so a failed joint step
        // does not cost a halving.
        if (!joint) record.joint_mode = false;
      }
      if (joint) {
        usable = true;
      } else {
        SweepResult fit;
        L2 = gls_fit(record, fit);
        if (fit.pivots_left > 0 || !fit.positive_definite) {
          if (record.iteration > 0) {
            record.status = kGlmFailure;
            return improvement;
          }
        } else {
          usable = scoring_step(record);
        }
      }
    }
    if (usable) {
      // L1 is the log determinant part, L2 the quadratic form and K the constant observations *
      // log(2 pi).
      const double l = -0.5 * (L1 + L2 + K);
      record.log_likelihood = l;
      improvement = std::fabs(l - previous);
      const double change = maximum_relative_change(record);
      history[0] = record.step_halvings;
      history[1] = l;
      history[2] = improvement;
      history[3] = change;
      // Iteration 0 has no earlier likelihood to compare with. A halved step is excluded too,
      // since a change may be small merely because the step was cut.
      if (record.iteration > 0 && record.step_halvings == 0 && improvement < record.loglik_criterion &&
          change < record.covariance_criterion) {
        record.status = kGlmConvergence;
        return improvement;
      }
      // The first point is accepted as it is, since the starting value 0 of the log likelihood is
      // no real reference; so is the point of the final iteration. Otherwise the likelihood must
      // rise strictly.
      if (record.iteration == 0 || record.iteration == record.maximum_iterations || l > previous) {
        // Saved before the next step is added, so the accepted pair is a point whose likelihood
        // was really computed, while theta runs one step ahead.
        record.accepted_theta = record.theta;
        record.accepted_beta = record.beta;
        for (std::int64_t m = 0; m < q; ++m) {
          record.theta[at(m)] += record.step[at(m)];
          // With a step of 0.8 the first retreat subtracts 0.4 and the next 0.2, leaving 0.4 and
          // then 0.2 of the step.
          if (record.maximum_step_halvings > 0) record.halving_step[at(m)] = record.step[at(m)] / 2.0;
        }
        if (record.joint_mode) {
          for (std::int64_t a = 0; a < p; ++a) {
            record.beta[at(a)] += record.beta_step[at(a)];
            record.beta_halving_step[at(a)] = record.beta_step[at(a)] / 2.0;
          }
          // In joint mode beta moves without a new GLS fit, so the residuals must be brought up to
          // date here.
          compute_residuals(record);
        } else if (record.step_halvings == 0 && record.iteration > 0 && improvement <= 1.0) {
          // Joint steps begin once a full step changes the log likelihood by at most 1, near the
          // maximum. Beta has not moved with this theta step, so its halving step is zeroed and a
          // retreat leaves it in place.
          record.joint_mode = true;
          std::fill(record.beta_halving_step.begin(), record.beta_halving_step.end(), 0.0);
        }
        ++record.iteration;
        // Doubles as the signal to continue: estimate_glm loops while the status has this value,
        // and it becomes the verdict only when the iterations run out.
        record.status = kGlmTooManyIterations;
        return improvement;
      }
    }
    // The last two retreats use the same amount, which brings theta back to the accepted point.
    // With a limit of 3 and a step of 0.8 the remainder goes 0.4, 0.2, 0.1, 0.
    const bool halve = record.step_halvings + 1 < record.maximum_step_halvings;
    for (std::int64_t m = 0; m < q; ++m) {
      record.theta[at(m)] -= record.halving_step[at(m)];
      if (halve) record.halving_step[at(m)] /= 2.0;
    }
    if (record.joint_mode) {
      for (std::int64_t a = 0; a < p; ++a) {
        record.beta[at(a)] -= record.beta_halving_step[at(a)];
        if (halve) record.beta_halving_step[at(a)] /= 2.0;
      }
      compute_residuals(record);
    }
  }
  record.status = kGlmTooManyHalvings;
  return improvement;
}

// Tests each term by removing its columns from the final fit and taking the rise of the residual
// quadratic form in the corner element (p, p). Needs gls_matrix and gls_states from the last
// gls_fit.
void wald_tests(GlmAnalysisRecord& record) {
  const std::int64_t p = record.design_columns;
  std::int64_t first = 0;
  for (std::int64_t term = 0; term < record.terms; ++term) {
    const std::int64_t last = record.term_last_columns[at(term)];
    // Starts again from the full fit for each term, so a term is tested given all the others and
    // their order does not matter.
    std::vector<double> A(record.gls_matrix), saved(record.gls_saved), work(at(p + 1));
    std::vector<std::int32_t> states(at(p + 1), 0);
    for (std::int64_t a = first; a <= last; ++a)
      if (record.gls_states[at(a)] == 0 && A[at(glm_packed_index(a, a))] != 0.0) states[at(a)] = -1;
    SweepResult r;
    sweep_packed(static_cast<int>(p + 1), A.data(), states.data(), work.data(), saved.data(),
                 record.pivot_tolerance, 0, &r);
    const double increase = A[at(glm_packed_index(p, p))] - record.gls_matrix[at(glm_packed_index(p, p))];
    // Removing columns cannot lower the quadratic form in exact arithmetic, so a negative
    // difference is rounding and becomes 0.
    record.wald[at(term)] = increase < 0.0 ? 0.0 : increase;
    first = last + 1;
  }
}

// Returns 0 on convergence, 1 for any other ending and -1 when the progress callback stops the
// run. In that last case the final fit, the tests and the model covariance are skipped.
int estimate_glm(GlmAnalysisRecord& record, const GlmProgress& progress) {
  record.joint_mode = false;
  record.ridge = 0.0;
  glm_start_values(record);
  // No step precedes the first evaluation, so a tenth of the start value serves as the first
  // retreat if the start point is unusable.
  for (std::size_t m = 0; m < record.theta.size(); ++m)
    record.halving_step[m] = record.maximum_step_halvings > 0 ? record.theta[m] / 10.0 : 0.0;
  std::fill(record.beta_halving_step.begin(), record.beta_halving_step.end(), 0.0);
  std::fill(record.beta.begin(), record.beta.end(), 0.0);
  std::fill(record.history.begin(), record.history.end(), 0.0);
  const double K = static_cast<double>(record.observations) * kGlmLogTwoPi;
  record.iteration = 0;
  record.log_likelihood = 0.0;
  record.status = kGlmTooManyIterations;
  double last = 0.0, before = 0.0;
  // Iteration 0 counts as well, so up to maximum_iterations + 1 calls are made.
  while (record.status == kGlmTooManyIterations && record.iteration <= record.maximum_iterations) {
    before = last;
    last = glm_iteration(record, K);
    if (progress && !progress(record)) return -1;
  }
  // Ratio of the last two changes of the log likelihood: 0.01 after 0.1 gives 0.1. Without an
  // earlier change it is set to 0.
  record.convergence_rate = before != 0.0 ? last / before : 0.0;
  if (record.status == kGlmTooManyIterations) {
    // Every table then belongs to the last accepted point, whose log
    // likelihood is the one printed.
    record.theta = record.accepted_theta;
    record.beta = record.accepted_beta;
    // Called for its effect on the record and not for its value: the case inverses must match the
    // restored theta before the final fit.
    covariance_log_determinant(record);
  }
  if (record.status == kGlmConvergence || record.status == kGlmTooManyIterations) {
    record.ridge = -1.0;
    SweepResult fit;
    gls_fit(record, fit);
    // Has to follow the final fit, whose matrix it takes apart term by term.
    if (record.terms > 0) wald_tests(record);
  }
  build_model_covariance(record);
  return record.status == kGlmConvergence ? 0 : 1;
}
