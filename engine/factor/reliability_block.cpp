// The reliability block of every estimated model: the measured variables
// of the group (the dependent V's of a covariate model) taken as a scale,
// with Cronbach's alpha and rho always, lambda4 on request, the factor-model
// coefficients when the model is a factor model, and the short-scale alpha
// and the six lower bounds of minimum trace factor analysis when /PRINT
// asks for them and the work space allows. In a covariate model with
// bounds requested the estimation re-runs the model through the stages of
// RELSTAGE, and at stages 1 and 3 the free Betas take the bound's loadings.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "factor/factor.h"
#include "factor/reliability.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"
#include "robust/corrected_rsquared.h"

namespace zav {

namespace {

constexpr double kMark = -9.0;

int pk(int i, int j) { return i >= j ? i * (i + 1) / 2 + j : j * (j + 1) / 2 + i; }  // 0-based

// Statistics slots of the block.
enum : int {
  kAlpha = 22,
  kFreeAlpha = 23,
  kBasedAlpha = 24,
  kShortAlpha = 25,
  kBound1 = 26,  // the six lower bounds 26..31
  kRho = 32,     // rho 1..9 at 32..40
  kMaximal = 41,
  kLambda4 = 42,
  kLambda4Optimal = 43
};

// The packed submatrix of S over the selected variables.
std::vector<double> submatrix(const std::vector<double>& S, const std::vector<std::int32_t>& sel, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) {
    if (sel[i] == 0) continue;
    for (int j = 0; j <= i; ++j)
      if (sel[j] != 0) out.push_back(S[pk(i, j)]);
  }
  return out;
}

struct Bounds {
  Run& run;
  int n;
  const std::vector<double>& S;  // the scale's covariances (packed, n)
  std::int32_t* U;               // LowerBoundStatus
  double* V;                     // statistics 26..31
  std::vector<double> T;
  std::vector<double> work;
  std::vector<int> iact;

  Bounds(Run& r, int order, const std::vector<double>& s)
      : run(r), n(order), S(s), U(r.LowerBoundStatus), V(&r.ModelStatistics.STAT[kBound1]) {
    T.assign(static_cast<std::size_t>(n), 0.0);
    work.assign(static_cast<std::size_t>(mtfsub_reals(n)), 0.0);
    iact.assign(static_cast<std::size_t>(n * (n + 1) / 2 + n), 0);
  }

  // One pass on a copy of `A` (order k), which it returns.
  std::vector<double> pass(const std::vector<double>& A, int k, int which) {
    std::vector<double> copy = A;
    MTFSUB(run, k, copy.data(), work.data(), iact.data(), T.data(), U, V, which);
    return copy;
  }

  // The greatest lower bound of an optimal short scale: variables dropped
  // one at a time by the largest share of unique variance while the bound
  // of the rest improves.
  void short_scale(const std::vector<double>& glb_solution, std::vector<std::int32_t>& sel,
                   const std::vector<std::int32_t>& alpha_sel) {
    if (U[0] != 0 || glb_solution[0] < 0.0) {
      U[2] = 3;
      return;
    }
    // The unique variances of the last solution, by variable.
    std::vector<double> unique(glb_solution.begin(), glb_solution.begin() + n);
    bool have_unique = true;
    double best = V[0];
    bool improved = false;
    int min_size = n >= 20 ? n - 5 : 2;
    bool differs = std::count(alpha_sel.begin(), alpha_sel.end(), 1) != n;
    int dropped = -1;
    bool drop = true;
    for (;;) {
      if (drop) {
        dropped = -1;
        double ratio = 0.0;
        for (int i = 0; i < n; ++i) {
          if (sel[i] == 0) continue;
          const double r = unique[i] / S[pk(i, i)];
          if (dropped < 0 || r > ratio) {
            dropped = i;
            ratio = r;
          }
        }
        if (dropped < 0) return;
        sel[dropped] = 0;
      }
      drop = true;
      const int k = static_cast<int>(std::count(sel.begin(), sel.end(), 1));
      const std::vector<double> sub = submatrix(S, sel, n);
      const std::vector<double> solved = k >= 1 ? pass(sub, k, 3) : sub;
      if (k >= 1 && U[2] == 0 && V[2] > best) {
        best = V[2];
        if (k < 2 || solved[0] < 0.0) return;
        improved = true;
        for (int i = 0, c = 0; i < n; ++i)
          if (sel[i] != 0) unique[i] = solved[c++];
        have_unique = true;
        continue;
      }
      if (k >= 1 && U[2] == 0) have_unique = solved[0] >= 0.0;
      if (improved) {
        sel[dropped] = 1;
        V[2] = best;
        U[2] = 0;
        return;
      }
      if (k > min_size && have_unique) continue;
      if (differs) {
        differs = false;
        sel = alpha_sel;
        min_size = 2;
        drop = false;
        continue;
      }
      V[2] = V[0];
      U[2] = 0;
      std::fill(sel.begin(), sel.end(), 1);
      return;
    }
  }
};

}  // namespace

bool reliability_stage_model(Run& run, const std::int32_t* ISB) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF;
  const int f = run.RELINF.COVFACTOR;
  if (!run.RELINF.COVBASED || f <= b.NDV || f > M || b.NDV < 2 || b.NFBET != b.NDV - 1) return false;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      if (i == j) continue;
      const std::int32_t code = ISB[(j - 1) * M + (i - 1)];
      if (j == f && i == 1) {
        if (code != -1) return false;
      } else if (j == f && i <= b.NDV) {
        if (code != i - 1) return false;
      } else if (code > 0) {
        return false;
      }
    }
  return true;
}

bool reliability_stages_apply(Run& run, const std::int32_t* ISG, const std::int32_t* ISB) {
  if (run.PRTINF.IRELPR != -1 || run.NGRDEF > 1) return false;
  const BWVarsRecord& b = run.BWVARS;
  std::vector<int> iwork(static_cast<std::size_t>(b.NDV + b.NDF + 1), 0);
  ISCVRS(run, ISG, ISB, iwork.data(), false);
  return reliability_stage_model(run, ISB);
}

std::vector<double> reliability_first_stage(Run& run, const ReliabilityModel& model) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  std::vector<double> stage(static_cast<std::size_t>(2 * b.NDV), 0.0);
  if (b.NIF < 1) return stage;
  const int factor = b.NIV + 1;
  for (int i = 1; i <= b.NDV; ++i) {
    stage[i - 1] = VALG(i, factor, model.ISG, model.GAMR, M, model.GAMR1);
    const int e = GETED(run, i, model.ISG, M, N);
    if (e >= 1) stage[b.NDV + i - 1] = VALP(e, e, model.ISP, model.PHIR, 0, model.PHIR1);
  }
  return stage;
}

long long lower_bound_words(int n) {
  const long long m = n;
  return (4 * m * m * m + 41 * m * m + 103 * m + 6) / 2;
}

void INFOUTG(Run& run, const ReliabilityModel& model) {
  BWVarsRecord& b = run.BWVARS;
  ModelStatisticsStore& st = run.ModelStatistics;
  ReliabilitySettings& rel = run.RELINF;
  ReliabilityVectors& out = run.RELVEC;
  const int M = b.NDV + b.NDF;
  const int NV = b.NDV + b.NIV;
  std::vector<int> iwork(static_cast<std::size_t>(std::max(M, NV) + 1), 0);

  // 1.-2. The covariate-model test and the presets.
  ISCVRS(run, model.ISG, model.ISB, iwork.data());
  out.GlbSelection.assign(NV, 0);
  out.AlphaSelection.assign(NV, 0);
  out.OptimalSplit.assign(NV, 0);
  out.MaximalWeights.assign(NV, kMark);
  out.ShapiroWeights.assign(NV, kMark);
  out.ModelLoadings.assign(NV, kMark);
  out.BoundLoadings.assign(NV, kMark);
  for (int k = kAlpha; k <= kBound1 + 5; ++k) st.S(k) = kMark;
  st.S(kMaximal) = st.S(kLambda4) = st.S(kLambda4Optimal) = kMark;
  // The request stays in IRELPR; the statuses start from it at every call.
  for (std::int32_t& u : run.LowerBoundStatus) u = run.PRTINF.IRELPR;
  if (rel.RELSTAGE <= 1)
    for (int k = kRho; k <= kRho + 8; ++k) st.S(k) = kMark;

  // 3. The scale.
  const int p = NV - (model.constant ? 1 : 0);
  const int n = rel.COVBASED ? b.NDV : p;
  if (n < 1) return;

  // 4. Covariances: on a copy, so that the caller's moments keep their bits.
  std::vector<double> S(model.S, model.S + NV * (NV + 1) / 2);
  std::vector<double> sigma(model.sigma, model.sigma + NV * (NV + 1) / 2);
  if (model.moments) {
    MMANDS(nullptr, S.data(), nullptr, NV, 3);
    MMANDS(nullptr, sigma.data(), nullptr, NV, 3);
  }

  // 5. Room for the lower bounds.
  const bool bounds = run.PRTINF.IRELPR != -2 && model.integer_words >= lower_bound_words(n);

  // 6. Lambda4.
  if (rel.SPLITHALF) {
    std::vector<double> D(static_cast<std::size_t>(n * (n + 1) / 2)), t(n), ones(n);
    double results[2] = {kMark, kMark};
    SPLITRL(run, n, S.data(), D.data(), t.data(), ones.data(), iwork.data(), out.OptimalSplit.data(),
            results);
    st.S(kLambda4) = results[0];
    st.S(kLambda4Optimal) = results[1];
  }

  // 7.-8. Alpha and rho.
  std::vector<double> W(static_cast<std::size_t>(NV * (NV + 1) / 2 + 1), 0.0);
  int kind = 1;
  if (!rel.COVBASED) {
    st.S(kAlpha) = ALFCRON(S.data(), n);
  } else {
    double a[3] = {kMark, kMark, kMark};
    ALFCOVA(run, S.data(), p, b.NDV, W.data(), iwork.data(), a);
    st.S(kAlpha) = a[0];
    st.S(kFreeAlpha) = a[1];
    st.S(kBasedAlpha) = a[2];
    double r = 0.0;
    CORRSQ(run, model.PHIR, model.GAMR, model.BETR, model.FIXED, {model.ISP, model.ISG, model.ISB}, false, &r,
           rel.COVFACTOR);
    W[0] = r;
    kind = 3;
  }
  double rho[3] = {st.S(kRho), st.S(kRho + 1), st.S(kRho + 2)};
  BENRHO(run, model.PHIR, model.PHIR1, W.data(), sigma.data(), model.ISP, model.ISG, kind, rho);
  for (int k = 0; k < 3; ++k) st.S(kRho + k) = rho[k];
  if (kind == 1) st.S(kRho + 1) = st.S(kRho + 2) = kMark;

  if (rel.RELSTAGE == 2 || rel.RELSTAGE == 4) {
    const int to = rel.RELSTAGE == 2 ? kRho + 3 : kRho + 6;
    for (int k = 0; k < 3; ++k) st.S(to + k) = st.S(kRho + k);
  } else {
    // 10. A factor model.
    const int factors = ISFCTR(run, model.ISG);
    if (factors > 0) {
      if (factors == 1) {
        double r = kMark;
        MICREL(run, model.ISP, model.ISG, model.PHIR, model.PHIR1, model.GAMR, model.GAMR1, r,
               out.MaximalWeights.data());
        st.S(kMaximal) = r;
      }
      const int N = b.NIV + b.NIF + b.NE + b.ND;
      for (int i = 0; i < n; ++i) {
        if (i < b.NDV) {
          const int e = GETED(run, i + 1, model.ISG, M, N);
          out.ShapiroWeights[i] = e >= 1 ? VALP(e, e, model.ISP, model.PHIR, 0, model.PHIR1) : 0.0;
        } else {
          const int j = i - b.NDV + 1;
          out.ShapiroWeights[i] = VALP(j, j, model.ISP, model.PHIR, 0, model.PHIR1);
        }
      }
      std::vector<double> C(sigma.begin(), sigma.begin() + n * (n + 1) / 2), D(C.size()), ones(n);
      int status = 0;
      STNFAC(n, C.data(), out.ShapiroWeights.data(), out.ModelLoadings.data(), D.data(), ones.data(), status);
    }

    // 11.-12. The lower bounds.
    if (bounds) {
      Bounds lb(run, n, S);
      std::vector<double> scale(S.begin(), S.begin() + n * (n + 1) / 2);
      std::vector<double> diag(n), score(n);
      double alpha = kMark;
      ALFBTR(run, n, scale.data(), diag.data(), score.data(), iwork.data(), out.AlphaSelection.data(), alpha);
      st.S(kShortAlpha) = alpha;
      const int stage = rel.RELSTAGE;
      if (stage == 1 || stage == 3) {
        if (stage == 3) {
          // Pass 2 starts from pass 1's unique variances in T; this call's
          // T has none yet, so pass 1 runs first, its values left aside.
          std::int32_t status[6];
          double values[6];
          std::copy(run.LowerBoundStatus, run.LowerBoundStatus + 6, status);
          for (int k = 0; k < 6; ++k) values[k] = st.S(kBound1 + k);
          rel.RELSTAGE = 0;
          lb.pass(scale, n, 1);
          rel.RELSTAGE = stage;
          std::copy(status, status + 6, run.LowerBoundStatus);
          for (int k = 0; k < 6; ++k) st.S(kBound1 + k) = values[k];
        }
        const std::vector<double> solved = lb.pass(scale, n, stage == 1 ? 1 : 2);
        // The free Betas are the loadings of scale variables 2..n on the
        // factor, held with reversed sign.
        const int slot = stage == 1 ? 3 : 0;
        if (run.LowerBoundStatus[slot] == 0 && model.BETR != nullptr &&
            reliability_stage_model(run, model.ISB))
          for (int k = 0; k + 1 < n; ++k) model.BETR[k] = -solved[k + 1];
        return;
      }
      lb.pass(scale, n, 1);
      for (int i = 0; i < n; ++i) out.ShapiroWeights[i] = lb.T[i];
      if (run.LowerBoundStatus[3] == 0) {
        std::vector<double> D(scale.size()), ones(n);
        STNFAC(n, scale.data(), lb.T.data(), out.BoundLoadings.data(), D.data(), ones.data(),
               run.LowerBoundStatus[3]);
        if (run.LowerBoundStatus[3] != 0) {
          st.S(kBound1 + 3) = st.S(kBound1 + 4) = kMark;
          run.LowerBoundStatus[4] = run.LowerBoundStatus[3];
        }
      }
      const std::vector<double> glb = lb.pass(scale, n, 2);
      st.S(kBound1 + 2) = st.S(kBound1);
      std::vector<std::int32_t> sel(n, 1);
      std::vector<std::int32_t> alpha_sel(out.AlphaSelection.begin(), out.AlphaSelection.begin() + n);
      lb.short_scale(glb, sel, alpha_sel);
      for (int i = 0; i < n; ++i) out.GlbSelection[i] = sel[i];
      if (n >= 2) {
        lb.pass(scale, n, 4);
        if (run.LowerBoundStatus[5] == 0)
          for (int i = 0; i < n; ++i) out.ShapiroWeights[i] = lb.T[i];
      } else {
        run.LowerBoundStatus[5] = 3;
      }
    }
  }

  // 14. Into the order of the variable numbers.
  if (n > b.NDV) {
    std::vector<int> numbers(NV), order(NV);
    SETDX(run, numbers.data());
    SORTIV(numbers.data(), NV, order.data());
    PRMUIV(run, out.GlbSelection.data(), NV, order.data());
    PRMUIV(run, out.AlphaSelection.data(), NV, order.data());
    PRMUIV(run, out.OptimalSplit.data(), NV, order.data());
    PRMUDV(run, out.MaximalWeights.data(), NV, order.data());
    PRMUDV(run, out.ShapiroWeights.data(), NV, order.data());
    PRMUDV(run, out.ModelLoadings.data(), NV, order.data());
    PRMUDV(run, out.BoundLoadings.data(), NV, order.data());
  }
}

}  // namespace zav
