// The values the report of a pass formats, worked out after convergence
// and handed to the report in its records: the standard errors and test
// statistics of the estimates, Beta turned into the printed sign, the
// model-based standard deviations of the standardized solution, the total
// and indirect effects with their standard errors, the corrected
// R-squares, the factor score coefficients (OUTPUT's results), and the standard errors of the technical
// data file (INFOR's arguments).
#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/effect_values.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "model/correlation_structure_errors.h"
#include "robust/corrected_rsquared.h"

namespace zav {

namespace {

double signed_root(double v) {
  if (v > 0.0) return std::sqrt(v);
  if (v >= -1.0e-6) return 0.0;
  return -std::sqrt(-v);
}

}  // namespace

void turn_beta_sign(const std::int32_t* isb, double* betr, double* betr1, int M) {
  for (int j = 1; j <= M; ++j)
    for (int i = 1; i <= M; ++i) {
      const int code = isb[static_cast<std::size_t>(j - 1) * M + i - 1];
      double* v = nullptr;
      if (code > 0)
        v = &betr[code - 1];
      else if (code < -1)
        v = &betr1[-code - 2];
      if (v == nullptr) continue;
      *v = i == j ? 1.0 - *v : 0.0 - *v;
    }
}

double standard_error_divisor(const Run& run) {
  double divisor = run.GroupDivisor;
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) divisor *= 0.5;
  if (run.SPECIFICATIONS.CaseWeighting < 0) divisor = run.EstimationCases;
  return divisor;
}

namespace {

// The sample size n, the divisor of the standard errors and the AGLS
// correction factor a = sqrt(n / (n - s)). The divisor is the
// estimation's: the sample size less the number of groups (halved for
// two-level ML), or the case count under case-robust weighting. The
// estimates' information was scaled by it, and the reference standard
// errors with N - 1 agree.
void sample_size_and_agls_factor(Run& run, const OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int kind = b.IANALY, p = b.NDV + b.NIV;
  double n = b.NCASES;
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) n *= 0.5;
  if (run.SPECIFICATIONS.CaseWeighting < 0) n = run.EstimationCases;
  out.sample_size = n;
  out.divisor = standard_error_divisor(run);
  // An interaction model's moments include its third-order ones.
  const int ps = p * (p + 1) / 2 + (args.third_order ? run.INTCOM.ThirdOrderCount : 0);
  const double s = (kind == 1 || kind == 3 || kind == 12) ? ps : ps + 1;
  out.agls_factor = (args.method == 4 && n - s > 0.0) ? std::sqrt(n / (n - s)) : 0.0;
}

// The standard errors of the estimates, and their robust form: from the
// covariance matrix of the estimates (a variance that is not positive is
// set to 0 there and its line written by the report), the LS sandwich
// errors as the estimation prepared them, or the normal-theory errors
// times the AGLS factor. Only for a report that prints them.
void standard_errors(Run& run, const OutputArguments& args, OutputResults& out) {
  const int q = run.BWVARS.NFREE;
  out.se.assign(q, 0.0);
  out.rse.assign(q, 0.0);
  out.robust = args.robust_kind > 0;
  if (printing_suppressed(run) || q <= 0) return;
  const double a = out.agls_factor;
  if (args.method == 1 && args.ls_se_switch != 1 && args.ls_se != nullptr) {
    std::copy(args.ls_se, args.ls_se + q, out.se.begin());
  } else if (args.cov != nullptr) {
    out.se_zeroed = covariance_standard_errors(out.divisor, out.se.data(), q, args.cov, 0);
  }
  if (!out.robust && a > 0.0) {
    out.robust = true;
    for (int j = 0; j < q; ++j) out.rse[j] = a * out.se[j];
  } else if (out.robust && args.robust_cov != nullptr) {
    out.rse_zeroed = covariance_standard_errors(out.divisor, out.rse.data(), q, args.robust_cov, 0);
  }
}

// The run's accumulated ML function value over the groups of one method.
void accumulated_ml_function(Run& run, const OutputArguments& args) {
  ModelStatisticsStore& st = run.ModelStatistics;
  if (args.method == 3 && run.SPECIFICATIONS.MissingMode != kMissingML) {
    if (run.IGROUP <= 1) st.AccumulatedMlFunction = 0.0;
    st.AccumulatedMlFunction += (run.BWVARS.NCASES - 1.0) * args.ml_function;
  } else {
    st.AccumulatedMlFunction = kStatisticMark;
  }
}

// Beta from the stored I - B form into B, the printed sign: v becomes -v,
// 1 - v on the diagonal. The estimates then hold Beta in the printed sign;
// the next pass turns it back only when BetaPrintedSign says so.
void beta_in_printed_sign(Run& run, OutputArguments& args) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.BOFFD != 1) return;
  turn_beta_sign(args.isb, args.betr, args.betr1, b.NDV + b.NDF);
  run.BetaPrintedSign = true;
}

// The model-based standard deviations of the dependent variables:
// v_i = sum_j sum_l G*_ij G*_il Phi_jl, G* the reduced form (I - B)^-1 Gamma
// when Beta has paths, else Gamma; under a mean structure less the square
// of the path from the constant V999.
void dependent_deviations(Run& run, const OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int c = constant_column(b.IANALY, b.NIV);
  out.sd_dep.assign(M, 0.0);
  const bool beta_paths = b.BOFFD == 1 && args.reduced_form != nullptr;
  auto gstar = [&](int i, int j) {
    return beta_paths ? args.reduced_form[static_cast<std::size_t>(j - 1) * M + i - 1]
                      : VALG(i, j, args.isg, args.gamr, M, args.gamr1);
  };
  for (int i = 1; i <= M; ++i) {
    double v = 0.0;
    for (int j = 1; j <= N; ++j) {
      const double gij = gstar(i, j);
      if (gij == 0.0) continue;
      for (int l = 1; l <= N; ++l) {
        const double phi = VALP(j, l, args.isp, args.phir, b.N2, args.phir1);
        if (phi != 0.0) v += gij * gstar(i, l) * phi;
      }
    }
    // Under a mean structure v is the raw second moment: less the squared
    // model mean, which reaches the variable through the constant's paths
    // and through the independent variables' covariances with it (a
    // factor's mean given as its covariance with V999).
    if (c > 0) {
      double mean = 0.0;
      for (int j = 1; j <= N; ++j) {
        const double gij = gstar(i, j);
        if (gij != 0.0) mean += gij * VALP(j, c, args.isp, args.phir, b.N2, args.phir1);
      }
      v -= mean * mean;
    }
    out.sd_dep[i - 1] = signed_root(v);
  }
}

// The model-based standard deviations of the independent variables: the
// signed roots of Phi's diagonal, about the means under a mean structure
// (the constant keeps its own 1, its terms being shown as 0).
void independent_deviations(Run& run, const OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int N = b.NIV + b.NIF + b.NE + b.ND;
  const int c = constant_column(b.IANALY, b.NIV);
  out.sd_ind.assign(N, 0.0);
  for (int j = 1; j <= N; ++j) {
    const double v = j == c ? VALP(j, j, args.isp, args.phir, b.N2, args.phir1)
                            : central_phi(j, j, args.isp, args.phir, args.phir1, c);
    out.sd_ind[j - 1] = signed_root(v);
  }
}

bool effects_requested(const Run& run) { return run.PRTINF.JEFFCT != 0 || run.item(OUT_EFFECTS) != 0; }

// The effect model with T = (I - B)^-1 and the totals G (Beta in the
// printed sign), and the standard errors of the effects that /PRINT
// EFFECT=YES shows: indirect, then total; robust ones too.
void effect_standard_errors(Run& run, const OutputArguments& args, OutputResults& out, EffectModel& em) {
  em.isg = args.isg;
  em.isb = args.isb;
  em.gamr = args.gamr;
  em.gamr1 = args.gamr1;
  em.betr = args.betr;
  em.betr1 = args.betr1;
  effect_totals(run, em);
  if (run.PRTINF.JEFFCT == 0) return;
  EffectArrays& e = out.effects;
  SE4EFF(run, em, args.cov, out.divisor, true, e.se_indirect_dd, e.se_indirect_di);
  SE4EFF(run, em, args.cov, out.divisor, false, e.se_total_dd, e.se_total_di);
  if (args.robust_kind > 0) {
    SE4EFF(run, em, args.robust_cov, out.divisor, true, e.rse_indirect_dd, e.rse_indirect_di);
    SE4EFF(run, em, args.robust_cov, out.divisor, false, e.rse_total_dd, e.rse_total_di);
  }
}

// The test statistics estimate / standard error (10^38 for a standard
// error of about 0), robust ones when they exist.
void test_statistics(Run& run, const OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const int q = b.NFREE;
  std::vector<double> estimates;
  estimates.insert(estimates.end(), args.phir, args.phir + b.NFPHI);
  estimates.insert(estimates.end(), args.gamr, args.gamr + b.NFGAM);
  estimates.insert(estimates.end(), args.betr, args.betr + b.NFBET);
  out.z.assign(q, 0.0);
  out.rz.assign(q, 0.0);
  for (int j = 0; j < q; ++j) {
    out.z[j] = std::fabs(out.se[j]) > 1.0e-38 ? estimates[j] / out.se[j] : 1.0e38;
    if (out.agls_factor > 0.0 || out.robust)
      out.rz[j] = std::fabs(out.rse[j]) > 1.0e-38 ? estimates[j] / out.rse[j] : 1.0e38;
  }
}

// The standard errors as the parameter tables show them: -1 (not
// calculated) for the parameters that are functions of others, the error
// parameters of a correlation structure (INNFIX) and the interaction
// variances (INTFIX).
void shown_standard_errors(Run& run, const OutputArguments& args, OutputResults& out) {
  out.se_shown = out.se;
  if (run.BWVARS.NFREE <= 0) return;
  if (args.innfix)
    INNFIX(run, args.isp, args.isg, args.isb, nullptr, nullptr, nullptr, out.se_shown.data(), nullptr, 2);
  if (args.intfix_marks != nullptr)
    INTFIX(run, args.intfix_marks, nullptr, nullptr, nullptr, out.se_shown.data(), 2);
}

// The corrected R-squares of the dependent variables (the free Beta
// values back in the I - B form), for the standardized solution, the
// technical data file and the interface record the report writes.
void corrected_rsquares(Run& run, const OutputArguments& args, OutputResults& out) {
  if (printing_suppressed(run) && run.item(OUT_RSQUARE) == 0) return;
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.NDV + b.NDF, kind = b.IANALY;
  out.rsquared.assign(M, 0.0);
  std::vector<double> beta_ib(args.betr, args.betr + b.NFBET);
  for (double& v : beta_ib) v = 0.0 - v;
  std::vector<double> fixed;
  fixed.insert(fixed.end(), args.phir1, args.phir1 + b.NXPHI);
  fixed.insert(fixed.end(), args.gamr1, args.gamr1 + b.NXGAM);
  fixed.insert(fixed.end(), args.betr1, args.betr1 + b.NXBET);
  if (M > 0)
    CORRSQ(run, args.phir, args.gamr, beta_ib.data(), fixed.data(), {args.isp, args.isg, args.isb},
           kind == 1 || kind == 3 || kind == 12, out.rsquared.data(), -1);
  // A moderation analysis: the moderator equations after the intercept's
  // (its pair (Vd,V999) first) take the moderated regression's R-squares.
  if (run.TECH.MODERA != 0 && args.moderation_rsquared != nullptr && args.moderation_list != nullptr) {
    const int first = b.NDV + (args.moderation_list[1] == 999 ? 1 : 0);
    for (int i = first; i < M; ++i) out.rsquared[i] = args.moderation_rsquared[i];
  }
}

// The standard errors of one inverted information matrix for the
// technical data file: the LS errors of the estimation for an LS pass,
// else from a copy of the matrix scaled by `scale`.
StandardErrors technical_errors(const InforArguments& ia, const double* inverse, int q, double scale) {
  StandardErrors se;
  se.values.assign(static_cast<std::size_t>(q), 0.0);
  if (ia.method == 1 && ia.ls_se != nullptr && inverse == ia.inverse) {
    std::copy(ia.ls_se, ia.ls_se + q, se.values.begin());
    return se;
  }
  std::vector<double> cov(inverse, inverse + static_cast<long long>(q) * (q + 1) / 2);
  se.zeroed = covariance_standard_errors(scale, se.values.data(), q, cov.data(), 0);
  return se;
}

}  // namespace

void report_values(Run& run, OutputArguments& args, OutputResults& out) {
  const BWVarsRecord& b = run.BWVARS;
  const bool moderation = run.TECH.MODERA != 0;
  const int M = b.NDV + b.NDF;
  sample_size_and_agls_factor(run, args, out);
  if (!moderation) {
    standard_errors(run, args, out);
    accumulated_ml_function(run, args);
    beta_in_printed_sign(run, args);
  } else {
    out.se.assign(b.NFREE, 0.0);
    out.rse.assign(b.NFREE, 0.0);
    if (args.moderation_se) std::copy(args.moderation_se, args.moderation_se + b.NFREE, out.se.begin());
    if (args.moderation_rse) std::copy(args.moderation_rse, args.moderation_rse + b.NFREE, out.rse.begin());
    out.robust = args.robust_kind > 0;
  }
  dependent_deviations(run, args, out);
  EffectModel em;
  const bool effects = effects_requested(run) && M > 0;
  if (effects) effect_standard_errors(run, args, out, em);
  test_statistics(run, args, out);
  shown_standard_errors(run, args, out);
  independent_deviations(run, args, out);
  if (effects) {
    em.sd_dep = out.sd_dep.data();
    em.sd_ind = out.sd_ind.data();
    EFFCALC(run, em, out.effects);
  }
  corrected_rsquares(run, args, out);
  factor_score_weights(run, args, out);
}

void technical_standard_errors(Run& run, InforArguments& ia) {
  const BWVarsRecord& b = run.BWVARS;
  const int q = b.NFPHI + b.NFGAM + b.NFBET;
  double scale = static_cast<double>(static_cast<float>(run.GroupDivisor));
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) scale *= 0.5;
  if (b.CategoricalList[kMaxListVariables] > 0 && ia.statistics_sample_size > 0)
    scale = ia.statistics_sample_size;
  if (ia.inverse != nullptr) ia.se = technical_errors(ia, ia.inverse, q, scale);
  if (ia.robust_inverse != nullptr) ia.robust_se = technical_errors(ia, ia.robust_inverse, q, scale);
}

}  // namespace zav
