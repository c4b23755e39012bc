// SETUPN, DONLP1, DPNLTY and the problem the binding hands the optimizer
// (SETUP0, SETUP, EF, EGRADF, EH, EG and the empty routines).
//
// Mode 1 (nonlinear constraints): the estimation's Newton step. With x0 the
// estimates, H the information matrix and g the gradient, the optimizer
// minimises the quadratic model q(d) = 1/2 d'Hd - g'd, d = x - x0, under
// the compiled constraints, and the step is X - x0. Its gradient Hd - g is
// analytic. The unconstrained minimum is Hd = g, and the step is zero
// exactly at a Karush-Kuhn-Tucker point of the constrained fit. (The sum
// of absolute residuals of Hd = g would have, at a constrained optimum, a
// non-zero minimiser for almost every H, so the iteration would never meet
// its convergence criterion there.)
//
// Mode 2 (user function): the optimizer is only set up; the value comes
// from the compiled function and the gradient from its sixth-order
// differences, both with the Beta parameters in the user's sign. The
// gradient stays in that sign: the covariance matrix of the estimates that
// the delta method uses (the information swept and signed by SCHINV) has
// its Beta rows in the printed sign too.
//
// x0, H and g are kept in memory for the call and reread at every
// evaluation, so the optimizer's iterations never change them.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "tests/nonlinear.h"
#include "tests/optimizer/optimizer.h"

namespace zav {

namespace {

// The Beta blocks of the groups' free parameters in x (n values), reversed.
void reverse_beta(Run& run, double* x, int ngroups, const std::int32_t* lists) {
  int k = 0;
  for (int grp = 1; grp <= std::max(ngroups, 1); ++grp) {
    if (ngroups > 1) RECVAR(run, grp, lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    k += b.NFPHI + b.NFGAM;
    for (int j = 0; j < b.NFBET; ++j) x[k + j] = -x[k + j];
    k += b.NFBET;
  }
}

OptimizerProblem binding_problem(Run& run) {
  OptimizerProblem p;
  p.SETUP0 = [&run](OptimizerState& o) { SETUP0(run, o); };
  p.SETUP = [](OptimizerState& o) { SETUP(o); };
  p.EF = [&run](const double* x) { return EF(run, x); };
  p.EGRADF = [&run](const double* x, double* grad) { EGRADF(run, x, grad); };
  p.EH = [&run](int i, const double* x) { return EH(run, i, x); };
  p.EG = [&run](int i, const double* x) { return EG(run, i, x); };
  p.O8CPU = [] { return 0.0f; };
  return p;
}

}  // namespace

void o8_zav_settings(OptimizerState& o, int n, int nh, int ng) {
  o8_dimensions(o, n, nh, ng);
  o.NAME = "ZAVPROG";
  o.NAME.resize(40, ' ');
  o.ANALYT = false;
  o.SILENT = true;
  o.DIFFTYPE = 3;
  o.EPSFCN = 1.1e-16;
  o.EPSDIF = 1e-14;
  o.DEL0 = 1.0;
  o.TAU = 0.1;
  o.TAU0 = 0.001;
  o.TAUBND = 1.0;
  o.UNITPRO = 55;
  o.UNITMES = 56;
  o.NRESET = 4;
  for (int i = 0; i <= o.nc; ++i) {
    o.glin(1, i) = -1;
    o.glin(2, i) = 0;
    o.glin(3, i) = 0;
  }
}

void SETUP0(Run& run, OptimizerState& o) {
  const int n = run.DONLC1.NLNPAR;
  o8_zav_settings(o, n, run.DONLC1.NLNH + static_cast<int>(run.LinearValues.size()), run.DONLC1.NLNG);
  for (int j = 1; j <= n && j <= o.nv; ++j)
    o.X[static_cast<std::size_t>(j)] = o.EXX0[static_cast<std::size_t>(j - 1)];
}

void SETUP(OptimizerState& o) {
  o.ITERMA = 10;
  o.SIGSM = 1e-14;
  o.EPSX = 1e-12;
}

double EF(Run& run, const double* x) {
  if (run.DONLC1.NLMODE == 2) return NLCALC(run, x, 1, 0, 20000, 1);
  const OptimizerState& o = *run.Optimizer;
  const int n = run.DONLC1.NLNPAR;
  std::vector<double> d(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = x[i] - o.EXX0[static_cast<std::size_t>(i)];
  MLPSVC(n, o.EXH.data(), d.data(), y.data());
  double f = 0.0;
  for (int i = 0; i < n; ++i)
    f += d[static_cast<std::size_t>(i)] *
         (0.5 * y[static_cast<std::size_t>(i)] - o.EXG[static_cast<std::size_t>(i)]);
  return f;
}

void EGRADF(Run& run, const double* x, double* grad) {
  const OptimizerState& o = *run.Optimizer;
  const int n = run.DONLC1.NLNPAR;
  std::vector<double> d(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = x[i] - o.EXX0[static_cast<std::size_t>(i)];
  MLPSVC(n, o.EXH.data(), d.data(), grad);
  for (int i = 0; i < n; ++i) grad[i] -= o.EXG[static_cast<std::size_t>(i)];
}

namespace {

// The compiled code's parameters of the optimizer's vector x: x itself, or
// gathered into y from their positions.
const double* compiled_point(const Run& run, const double* x, std::vector<double>& y) {
  const std::vector<int>& at = run.ParameterPositions;
  if (at.empty()) return x;
  y.resize(at.size());
  for (std::size_t k = 0; k < at.size(); ++k) y[k] = x[at[k]];
  return y.data();
}

}  // namespace

double EH(Run& run, int i, const double* x) {
  const int k = i - run.DONLC1.NLNH;
  std::vector<double> y;
  if (k < 1)
    return NLCALC(run, compiled_point(run, x, y), i, 0, 20000, run.DONLC2.NLBEG[static_cast<std::size_t>(i)]);
  // A linear equality of the estimation: its row's value less its side.
  const int n = run.DONLC1.NLNPAR;
  const double* row = run.LinearRows.data() + static_cast<std::size_t>(k - 1) * n;
  double v = -run.LinearValues[static_cast<std::size_t>(k - 1)];
  for (int j = 0; j < n; ++j) v += row[j] * x[j];
  return v;
}

double EG(Run& run, int i, const double* x) {
  std::vector<double> y;
  return NLCALC(run, compiled_point(run, x, y), i, 1, 20000,
                run.DONLC2.NLBEG[static_cast<std::size_t>(run.DONLC1.NLNH + i)]);
}

void SETUPN(Run& run, int n) {
  run.DONLC1.NLNPAR = n;
  run.DONLC1.NLNPAK = n * (n + 1) / 2;
}

void DONLP1(Run& run, double* x0, double* out, const double* H, double* g, int ngroups,
            const std::int32_t* lists) {
  const int n = run.DONLC1.NLNPAR;
  const std::size_t un = static_cast<std::size_t>(n);
  OptimizerState& o = optimizer_records(
      run, n, run.DONLC1.NLNH + static_cast<int>(run.LinearValues.size()) + run.DONLC1.NLNG);
  o.EXX0.assign(x0, x0 + n);
  o.EXH.assign(H, H + run.DONLC1.NLNPAK);
  o.EXG.assign(g, g + n);
  OptimizerProblem problem = binding_problem(run);
  DONLP2(run, problem);
  if (run.DONLC1.NLMODE != 2) {
    for (std::size_t i = 0; i < un; ++i) out[i] = o.X[i + 1] - o.EXX0[i];
    o.problem = nullptr;
    o.EXX0.clear();
    o.EXH.clear();
    o.EXG.clear();
    return;
  }
  const bool reverse = !run.BetaPrintedSign;
  if (reverse) reverse_beta(run, x0, ngroups, lists);
  O8Vector x(un + 1, 0.0);
  for (std::size_t i = 0; i < un; ++i) x[i + 1] = x0[i];
  ESGRADF(o, x, g);
  out[0] = ESF(o, x);
  if (reverse) reverse_beta(run, x0, ngroups, lists);
  o.problem = nullptr;
  o.EXX0.clear();
  o.EXH.clear();
  o.EXG.clear();
}

double DPNLTY(Run& run, const double* x) {
  // The estimation's linear equalities follow the compiled ones; the
  // inequalities' code follows the compiled equalities'.
  const int linear = static_cast<int>(run.LinearValues.size());
  int nh = run.DONLC1.NLNH + linear, ng = run.DONLC1.NLNG;
  if (run.Optimizer) {
    nh = run.Optimizer->NH;
    ng = run.Optimizer->NG;
  }
  const int compiled = nh - linear;
  double p = 0.0;
  for (int i = 1; i <= nh; ++i) p = std::max(p, std::fabs(EH(run, i, x)));
  std::vector<double> y;
  const double* at = compiled_point(run, x, y);
  for (int j = 1; j <= ng; ++j) {
    const double v = NLCALC(run, at, j, 1, 20000, run.DONLC2.NLBEG[static_cast<std::size_t>(compiled + j)]);
    if (v < 0.0) p = std::max(p, -v);
  }
  return p * run.DONLC1.NLNPAR;
}

void ESGRADH(Run& run, int i, const double* x, double* grad) {
  OptimizerState& o = *run.Optimizer;
  // The gradient over the NLNPAR values of x: the last run may have
  // stepped more of them (the thresholds' route steps the thresholds
  // too), or fewer.
  const int kept = o.N;
  if (run.DONLC1.NLNPAR > 0 && run.DONLC1.NLNPAR != o.N) o8_dimensions(o, run.DONLC1.NLNPAR, o.NH, o.NG);
  O8Vector v(static_cast<std::size_t>(o.N) + 1, 0.0);
  for (int j = 1; j <= o.N; ++j) v[static_cast<std::size_t>(j)] = x[j - 1];
  // The binding's problem of the last run: constraint i at x.
  OptimizerProblem problem = binding_problem(run);
  o.problem = &problem;
  ESGRADH(o, i, v, grad);
  o.problem = nullptr;
  o.N = kept;
}

void linearised_constraints(Run& run, const double* x, int np, int count, std::vector<float>& C,
                            std::vector<float>& CC) {
  const int q = count;
  SETUPN(run, np);
  C.assign(static_cast<std::size_t>(np) * std::max(q, 0), 0.0f);
  CC.assign(static_cast<std::size_t>(std::max(q, 0)), 0.0f);
  std::vector<double> grad(static_cast<std::size_t>(std::max(np, 1)));
  for (int i = 1; i <= q; ++i) {
    float* column = C.data() + static_cast<std::size_t>(i - 1) * np;
    // The estimation's linear equalities are their own rows, with their
    // own right-hand sides.
    const int k = i - run.DONLC1.NLNH;
    if (k >= 1) {
      const double* row = run.LinearRows.data() + static_cast<std::size_t>(k - 1) * np;
      for (int j = 0; j < np; ++j) column[j] = static_cast<float>(row[j]);
      CC[static_cast<std::size_t>(i - 1)] =
          static_cast<float>(run.LinearValues[static_cast<std::size_t>(k - 1)]);
      continue;
    }
    ESGRADH(run, i, x, grad.data());
    double c = 0.0;
    for (int j = 0; j < np; ++j) {
      column[j] = static_cast<float>(grad[static_cast<std::size_t>(j)]);
      c += static_cast<double>(column[j]) * x[j];
    }
    CC[static_cast<std::size_t>(i - 1)] = static_cast<float>(c);
  }
}

}  // namespace zav
