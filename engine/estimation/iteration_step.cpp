// One iteration of the estimates (MINVAL): the scoring step under bounds
// and constraints (under nonlinear constraints the constraint optimizer's
// step, with the penalty of violated constraints added to the function),
// the convergence test on the mean absolute step, and the line search
// along the step, with the function summed over the groups.
// A trial whose weight matrix could not be inverted is invalid, and a NaN
// is never a decrease.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "base/base.h"
#include "estimation/pass_context.h"
#include "platform/edits.h"
#include "tests/nonlinear.h"

namespace zav {

namespace {

// Evaluation of the function at the current estimates; false when some
// group's value is invalid. Under MISSING=ML also -2 ln L of the observed
// data at Sigma = residual + S, whose difference from the saturated
// model's goes to `lr`; a singular pattern block makes the trial invalid.
bool evaluate(Run& run, PassContext& p, int k, float& value, float& lr) {
  if (p.evaluate_groups) return p.evaluate_groups(run, k, value, lr);
  EstimationArrays& a = *p.a;
  run.IGROUP = 1;
  // The distribution-free function weights by the swept fourth-order
  // moments.
  double* weight = p.method == 4 && a.FourthMoments != nullptr ? a.FourthMoments : a.W;
  const FunctionValue f =
      CFUNCT(run, p.g, FitMoments{a.Sigma, weight, a.S, run.LogDetS[0]}, p.method, k,
             EllipticalScaling{p.ell_a, p.ell_delta, p.elliptical}, p.IWORK, p.FWORK, p.ct);
  value = f.value;
  p.weight_singular = !f.valid;
  run.GroupFunctionValue[0] = f.value;
  bool valid = f.valid && !std::isnan(f.value);
  if (p.ml != nullptr) {
    const int NV2 = run.BWVARS.NV2;
    std::vector<double> sigma(static_cast<std::size_t>(NV2));
    for (int e = 0; e < NV2; ++e) sigma[e] = a.Sigma[e] + a.S[e];
    bool bad = false;
    p.ml->value = incomplete_value(run, *p.ml, sigma.data(), p.ml->means.data(), k, bad);
    p.ml->bad = bad;
    if (bad) p.ml->singular = true;
    lr = static_cast<float>(p.ml->value - p.ml->saturated);
    valid = valid && !bad && !std::isnan(lr);
  }
  return valid;
}

// The expectation step after an iteration: the expected moments at the
// current Sigma replace S, the residual follows them.
void expectation(Run& run, PassContext& p, int k) {
  if (p.expect_groups) {
    p.expect_groups(run, k);
    return;
  }
  EstimationArrays& a = *p.a;
  const int NV2 = run.BWVARS.NV2;
  std::vector<double> sigma(static_cast<std::size_t>(NV2));
  for (int e = 0; e < NV2; ++e) sigma[e] = a.Sigma[e] + a.S[e];
  if (expectation_step(run, *p.ml, sigma.data(), p.ml->means.data(), a.S) == 1)
    report(run,
           " *** AT ITERATION NUMBER" + edit_I(k, 4) + ", CROSS-PRODUCT MATRIX IS NOT POSITIVE DEFINITE.");
  for (int e = 0; e < NV2; ++e) a.Sigma[e] = sigma[e] - a.S[e];
}

// The nonlinear constraints of the optimizer (mode 1); the independence
// model ignores them.
bool nonlinear_constraints(const Run& run) {
  return run.DONLC1.NLMODE == 1 && run.DONLC1.NLNH + run.DONLC1.NLNG > 0 && !run.IndependencePass;
}

// How the line search of a step ended: a point accepted, no valid point
// (MinvalStatus 2), or the single evaluation of the final pass.
enum class SearchEnd { Accepted, Failed, Final };

// The three slots of the line search NEWALF keeps: the step lengths sa,
// the function values sf and whether each was evaluated, sok.
struct SearchSlots {
  float* sa = nullptr;
  float* sf = nullptr;
  bool* sok = nullptr;
};
// The line the search runs along: n parameters, the trial point x, the
// start x0 and the step d.
struct SearchLine {
  int n = 0;
  double* x = nullptr;
  const double* x0 = nullptr;
  const double* d = nullptr;
};

// The line search along the step d from x0 (n parameters): trial points
// x = x0 + alpha d, moved into the estimates by `place` (when given) before
// each evaluation; slot 1 of the history gets alpha, slot 2 the value.
SearchEnd line_search(Run& run, PassContext& p, int k, bool final_pass, float FOLD, float Dk,
                      const SearchSlots& slots, const SearchLine& line, const std::function<void()>& place,
                      int& count) {
  float *sa = slots.sa, *sf = slots.sf;
  bool* sok = slots.sok;
  const int n = line.n;
  double* x = line.x;
  const double *x0 = line.x0, *d = line.d;
  const bool missing_ml = p.ml != nullptr;
  float& alpha = p.history(1, k);
  float& Fk = p.history(2, k);
  count = 0;
  bool stop = false;
  bool first_evaluation = k == 1 && !final_pass;
  bool search = k >= 2 && !final_pass;
  for (;;) {
    if (search) {
      NEWALF(0.001f, count, sa, sf, sok, alpha);
      if (count < 1) {
        stop = true;
        if (missing_ml) {
          // No decrease of the incomplete-data likelihood: back to the
          // previous estimates, as converged; no valid point at all is a
          // failed step.
          if (count == -1) {
            run.MinvalStatus = 2;
            return SearchEnd::Failed;
          }
          alpha = 0.0f;
        } else if (count == -2) {
          break;
        } else if (count == -1) {
          run.MinvalStatus = 2;
          return SearchEnd::Failed;
        } else {
          alpha = sa[2];
        }
      }
      for (int i = 0; i < n; ++i) {
        double v = x0[i] + static_cast<double>(alpha) * d[i];
        if (std::fabs(v) <= 1.0e-7) v = 0.0;
        x[i] = v;
      }
    }
    search = true;
    if (place) place();
    float FNEW = 0.0f, LNEW = 0.0f;
    const bool valid = evaluate(run, p, k, FNEW, LNEW);
    // The penalty of the violated constraints, added in single precision.
    if (nonlinear_constraints(run) && !final_pass) FNEW += static_cast<float>(DPNLTY(run, p.a->CE));
    Fk = FNEW;
    // Under MISSING=ML the search compares -2 ln L of the observed data
    // (history segment 4); segment 2 keeps the function of the expected
    // moments.
    if (p.ml != nullptr && valid) {
      p.history(4, k) = LNEW;
      FNEW = LNEW;
    }
    if (final_pass) return SearchEnd::Final;
    if (!valid) {
      sok[1] = false;
      if (first_evaluation) {
        first_evaluation = false;
        sok[0] = false;
      }
      continue;
    }
    if (first_evaluation) {
      first_evaluation = false;
      sf[0] = FNEW;
      sok[0] = true;
      continue;
    }
    sf[1] = FNEW;
    sok[1] = true;
    if (!stop) {
      bool decrease;
      if (k >= 2)
        decrease = FNEW < FOLD;
      else
        decrease = !sok[0] || FNEW < sf[0];
      if (!decrease) {
        if (Dk >= 0.001f) continue;
        stop = true;
      }
    }
    break;
  }
  return SearchEnd::Accepted;
}

// MINVAL under the reduced-gradient elimination: the step is taken for the
// r independent parameters on the reduced information and gradient, the
// dependent ones follow from the constraints at every evaluation, and the
// codes (and in the final pass the swept matrix) return to all n
// parameters. The constraints hold exactly: their rows count as imposed.
void minval_reduced(Run& run, PassContext& p, int k, bool final_pass) {
  EstimationArrays& a = *p.a;
  const ReducedSpace& x = *p.reduced;
  const int n = x.n, r = x.r, q = x.q;
  // MISSING=ML: the search compares -2 ln L of the observed data (history
  // segment 4) and each accepted step is followed by the expectation step,
  // as in the bordered step below.
  const bool missing_ml = p.ml != nullptr;
  float& Lk = p.history(4, k);
  float sa[3] = {0.0f, 0.0f, 0.0f}, sf[3] = {0.0f, 0.0f, 0.0f};
  bool sok[3] = {false, false, false};
  float FOLD = 0.0f;
  if (k >= 2) {
    FOLD = missing_ml ? p.history(4, k - 1) : p.history(2, k - 1);
    if (missing_ml) Lk = FOLD;
    sf[0] = FOLD;
    sok[0] = true;
  } else if (missing_ml) {
    Lk = 999999.0f;
  }
  if (!final_pass) {
    run.MinvalStatus = 0;
    if (k >= p.limit) run.MinvalStatus = 1;
  }
  std::vector<double> xr(static_cast<std::size_t>(r) + 1), x0r(static_cast<std::size_t>(r) + 1);
  std::vector<std::int32_t> st(static_cast<std::size_t>(r) + 2, 20);
  for (int j = 0; j < r; ++j) {
    xr[j] = a.CE[x.perm[j] - 1];
    st[j] = a.INN[x.perm[j] - 1];
  }
  // The final pass leaves the swept matrix over all n parameters; the
  // gradient read with it (the LS chi-square's one-step term) is the
  // natural one, g'(T P T')g being the reduced g_r' P g_r.
  std::vector<double> natural_gradient;
  if (final_pass) natural_gradient.assign(a.GST, a.GST + n);
  REDUCEM(x, a.H, a.GST);
  auto finish = [&]() {
    XPNDIN(x, st.data(), a.INN);
    for (int i = 0; i < q; ++i) a.INN[n + i] = -30;
    if (final_pass) {
      XPNDH(x, a.H);
      std::copy(natural_gradient.begin(), natural_gradient.end(), a.GST);
    }
  };

  float& alpha = p.history(1, k);
  alpha = 1.0f;
  StepArguments s;
  s.A = a.H;
  s.X = xr.data();
  s.G = a.GST;
  s.PMIN = a.PMIN;
  s.PMAX = a.PMAX;
  s.STATUS = st.data();
  s.DELTA = a.DELTA;
  s.DIAG = p.DIAG;
  s.TOLER = p.TOLER;
  s.ROW = p.ROW;
  s.KD = a.KD;
  s.NPAR = r;
  s.NCON = 0;
  s.NPC = r;
  s.NSTEP = r + 1;
  s.NCORNER = (r + 1) * (r + 2) / 2;
  s.CORNER = 0.0;
  s.TOL = run.TECH.TOL;
  s.LDC = std::max(r, 1);
  s.MODE = final_pass ? -1 : 0;
  s.EXEMPT = false;
  STEP(run, s);

  float& Dk = p.history(3, k);
  Dk = 0.0f;
  if (!final_pass) {
    for (int i = 0; i < r; ++i) {
      if (p.limit == 0 || st[i] == 50) a.DELTA[i] = 0.0;
      Dk += static_cast<float>(std::fabs(a.DELTA[i]));
      x0r[i] = xr[i];
    }
    if (r > 0) Dk /= static_cast<float>(r);
    if (k >= 2 && Dk <= p.criterion) run.MinvalStatus = -1;
  }

  int count = 0;
  const auto place = [&]() { XPNDCE(x, xr.data(), a.CE); };
  if (line_search(run, p, k, final_pass, FOLD, Dk, SearchSlots{sa, sf, sok},
                  SearchLine{r, xr.data(), x0r.data(), a.DELTA}, place, count) != SearchEnd::Accepted) {
    finish();
    return;
  }
  place();
  if (alpha != 1.0f)
    for (int i = 0; i < r; ++i) {
      if (st[i] == 21 || st[i] == 22) st[i] = 20;
      if (st[i] == -21 || st[i] == -22) st[i] = -20;
    }
  finish();
  if (missing_ml && !final_pass) {
    if (count < 0) run.MinvalStatus = -1;
    expectation(run, p, k);
  }
}

}  // namespace

void FREBETA(Run& run, int ngroups, const std::int32_t* lists) {
  const std::size_t room = run.BETFLG.size();
  std::fill(run.BETFLG.begin(), run.BETFLG.end(), 0);
  std::size_t k = 0;
  for (int grp = 1; grp <= std::max(ngroups, 1); ++grp) {
    if (ngroups > 1) RECVAR(run, grp, lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    k += static_cast<std::size_t>(b.NFPHI + b.NFGAM);
    for (int j = 1; j <= b.NFBET && k + static_cast<std::size_t>(j) < room; ++j)
      run.BETFLG[k + static_cast<std::size_t>(j)] = 1;
    k += static_cast<std::size_t>(b.NFBET);
  }
  if (ngroups > 1) RECVAR(run, 1, lists, 0);
}

// The linear constraint rows of a pass under the constraint optimizer (the
// thresholds' own, which follow the nonlinear rows' columns of C), held as
// the optimizer's further equalities for one iteration.
class LinearEqualities {
 public:
  LinearEqualities(Run& run, const EstimationArrays& a, int np, int ldc, int first, int count) : run_(run) {
    if (count <= 0 || a.C == nullptr || a.CC == nullptr) return;
    run.LinearRows.assign(static_cast<std::size_t>(np) * count, 0.0);
    run.LinearValues.assign(static_cast<std::size_t>(count), 0.0);
    for (int c = 0; c < count; ++c) {
      const float* column = a.C + static_cast<std::size_t>(first + c) * ldc;
      for (int j = 0; j < np; ++j) run.LinearRows[static_cast<std::size_t>(c) * np + j] = column[j];
      run.LinearValues[static_cast<std::size_t>(c)] = a.CC[first + c];
    }
  }
  ~LinearEqualities() {
    run_.LinearRows.clear();
    run_.LinearValues.clear();
  }
  LinearEqualities(const LinearEqualities&) = delete;
  LinearEqualities& operator=(const LinearEqualities&) = delete;

 private:
  Run& run_;
};

void MINVAL(Run& run, PassContext& p, int k, bool final_pass) {
  if (p.reduced != nullptr && p.reduced->q > 0) {
    minval_reduced(run, p, k, final_pass);
    return;
  }
  EstimationArrays& a = *p.a;
  // The thresholds estimated with the model step with its parameters.
  const int NP = run.RunTotals.JLPGB + p.thresholds;
  const int NCON = p.ncon;
  const int NPC = NP + NCON, NSTEP = NPC + 1;
  const bool missing_ml = p.ml != nullptr;
  float& Lk = p.history(4, k);
  const bool nonlinear = nonlinear_constraints(run);
  // Linear rows beside the nonlinear ones (the final pass borders with
  // both) enter the optimizer's set: its step would not keep them.
  const int rows = nonlinear ? run.DONLC1.NLNH : 0;
  const LinearEqualities linear(run, a, NP, p.constraint_rows > 0 ? p.constraint_rows : NP, rows,
                                nonlinear ? NCON - (final_pass ? rows : 0) : 0);

  float sa[3] = {0.0f, 0.0f, 0.0f}, sf[3] = {0.0f, 0.0f, 0.0f};
  bool sok[3] = {false, false, false};
  float FOLD = 0.0f;
  if (k == 1 && nonlinear) FREBETA(run, p.groups, run.WORK.IP(1));
  if (k >= 2) {
    FOLD = missing_ml ? p.history(4, k - 1) : p.history(2, k - 1);
    if (missing_ml) Lk = FOLD;
    sf[0] = FOLD;
    sok[0] = true;
  } else if (missing_ml) {
    Lk = 999999.0f;
  }
  if (!final_pass) {
    run.MinvalStatus = 0;
    if (k >= p.limit) run.MinvalStatus = 1;
  }

  // The step.
  float& alpha = p.history(1, k);
  alpha = 1.0f;
  StepArguments s;
  s.A = a.H;
  s.C = a.C;
  s.CC = a.CC;
  s.X = a.CE;
  s.G = a.GST;
  s.PMIN = a.PMIN;
  s.PMAX = a.PMAX;
  s.STATUS = a.INN;
  s.DELTA = a.DELTA;
  s.DIAG = p.DIAG;
  s.TOLER = p.TOLER;
  s.ROW = p.ROW;
  s.KD = a.KD;
  s.NPAR = NP;
  s.NCON = NCON;
  s.NPC = NPC;
  s.NSTEP = NSTEP;
  s.NCORNER = NSTEP * (NSTEP + 1) / 2;
  s.CORNER = 0.0;
  s.TOL = run.TECH.TOL;
  s.LDC = p.constraint_rows > 0 ? p.constraint_rows : NP;
  s.MODE = final_pass ? -1 : 0;
  s.EXEMPT = false;
  s.EXFLAG = a.Flags;
  std::vector<float> linearised, constants;
  if (nonlinear) {
    // The optimizer's step from the estimates under the constraints, for
    // the quadratic model of the information matrix and the gradient.
    SETUPN(run, NP);
    DONLP1(run, a.CE, a.DELTA, a.H, a.GST, 1, nullptr);
    if (!final_pass) {
      for (int i = 0; i <= NP; ++i) a.INN[i] = 0;
    } else if (NCON > 0) {
      // The final pass borders the information matrix with the equality
      // constraints linearised at the estimates (and met there).
      linearised_constraints(run, a.CE, NP, NCON, linearised, constants);
      s.C = linearised.data();
      s.CC = constants.data();
    }
  }
  if (!nonlinear || final_pass) STEP(run, s);

  // Convergence measure: the mean absolute step, a 4-byte sum.
  float& Dk = p.history(3, k);
  Dk = 0.0f;
  if (!final_pass) {
    for (int i = 1; i <= NP; ++i) {
      if (p.limit == 0 || a.INN[i - 1] == 50) a.DELTA[i - 1] = 0.0;
      Dk += static_cast<float>(std::fabs(a.DELTA[i - 1]));
      a.X0[i - 1] = a.CE[i - 1];
    }
    if (NP > 0) Dk /= static_cast<float>(NP);
    if (k >= 2 && Dk <= p.criterion) run.MinvalStatus = -1;
  }

  int count = 0;
  if (line_search(run, p, k, final_pass, FOLD, Dk, SearchSlots{sa, sf, sok},
                  SearchLine{NP, a.CE, a.X0, a.DELTA}, nullptr, count) != SearchEnd::Accepted)
    return;

  // Accepted. After a shortened step no parameter is held on its bound.
  if (alpha != 1.0f)
    for (int i = 0; i < NP; ++i) {
      if (a.INN[i] == 21 || a.INN[i] == 22) a.INN[i] = 20;
      if (a.INN[i] == -21 || a.INN[i] == -22) a.INN[i] = -20;
    }
  if (missing_ml && !final_pass) {
    if (count < 0) run.MinvalStatus = -1;
    expectation(run, p, k);
  }
}

}  // namespace zav
