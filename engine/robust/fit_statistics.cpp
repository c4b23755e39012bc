// INFOUT, INDSAV and AICSUM.
//
// With T the model chi-square, T0 the independence chi-square on d0
// degrees of freedom, q the chi-square of the indices cut to [0, T0], d
// the model degrees of freedom, de = d - a, N the sample size, n the fit
// multiplier and G the groups:
//   NFI = 1 - q/T0 (Bentler and Bonett 1980); NNFI = (T0 - d0 q/de)/(T0 -
//   d0); CFI = 1 - (q - de)/(T0 - d0) cut to [0, 1] (Bentler 1990); IFI =
//   (T0 - q)/(T0 - de) (Bollen 1989); MFI = exp(-(q - de)/(2N)) (McDonald
//   1989); AGFI = 1 - (m*/de)(1 - GFI); RMSEA = sqrt(G (q/de - 1)/n), 0
//   when not positive (Steiger and Lind 1980), its bounds sqrt(lambda G /
//   (N de)) from the noncentrality bounds of CBOUND; AIC = T - 2d, CAIC =
//   T - (ln N + 1) d (Bozdogan 1987); the log-likelihood criteria
//   -2 ln L + 2t and -2 ln L + t ln N.
//
// AICSUM's -2 ln L term of a group is (N_g - 1)(ln|Sigma| + tr(S Sigma^-1))
// over its p measured variables. A group with a mean structure carries the
// constant V999 as its last variable: A = [[S_c + xbar xbar', xbar],
// [xbar', 1]] holds the raw moments and B is the inverse of the model
// moments M = [[Sigma + mu mu', mu], [mu', 1]], that is
// B = [[Sigma^-1, -Sigma^-1 mu], [-mu' Sigma^-1, 1 + mu' Sigma^-1 mu]],
// and ln|M| = ln|Sigma| (the Schur complement of the constant's 1). Then,
// with d = xbar - mu,
//   tr(A B) = tr(S_c Sigma^-1) + xbar' Sigma^-1 xbar - 2 xbar' Sigma^-1 mu
//             + 1 + mu' Sigma^-1 mu = tr((S_c + d d') Sigma^-1) + 1,
// so the trace over all variables less the constant's 1 is the term of
// the central moments and the mean residuals, and p leaves the constant
// out.
#include "robust/fit_statistics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "factor/factor.h"
#include "numerics/distributions.h"
#include "numerics/numerics.h"
#include "robust/rmsea_interval.h"
#include "tests/nonlinear.h"

namespace zav {

namespace {

constexpr double kTraceFloor = 0.0001;

int selector(int s) { return s <= 1 ? 0 : (s == 2 ? 1 : 2); }

bool mean_structure(const Run& run) {
  const int k = run.BWVARS.IANALY;
  return k == 1 || k == 3 || k == 12;
}

// Statistics that the estimation phase supplies before INFOUT.
bool supplied(int k, int method) {
  switch (k) {
    case 1:
    case 2:
    case 3:
    case 10:
    case 11:
    case 15:
    case 19:
    case 75:
    case 76:
    case 81:
    case 82:
    case 83:
      return true;
    case 71:
      return method == 3;
    default:
      return false;
  }
}

double sa01ad(double x, int d) {
  double p = -1.0;
  SA01AD(x, d, p);
  return p;
}

// sqrt(lambda G / (N d)) for both bounds; false when the upper bound was not found.
bool rmsea_bounds(double x, int d, double level, int G, int N, double& lower, double& upper,
                  double divisor = 1.0) {
  int status = 0;
  double lu = 0.0, ll = 0.0;
  CBOUND(lu, ll, x, d, level, status);
  if (status < 0) {
    lower = upper = -9.0;
    return false;
  }
  lu /= divisor;
  ll /= divisor;
  upper = std::sqrt(lu * G / (static_cast<double>(N) * d));
  lower = std::sqrt(ll * G / (static_cast<double>(N) * d));
  return true;
}

double rmsea_point(double value, int G) { return value > 0.0 ? std::sqrt(value * G) : 0.0; }

}  // namespace

void INDSAV(Run& run, int& df, double& chi, double& robust, int pass, int keep, int s1, int s2) {
  IndependenceStoreRecord& st = run.IndependenceStore;
  const int i = selector(s1), j = selector(s2);
  if (pass & 1) {
    st.ConstraintCount = run.ModelStatistics.IndependenceConstraintCount;
    st.Df[i][j] = df;
    st.ChiSquare[i][j] = chi;
    st.RobustChiSquare[i][j] = robust;
    return;
  }
  df = st.Df[i][j];
  if (keep & 1) return;
  chi = st.ChiSquare[i][j];
  robust = st.RobustChiSquare[i][j];
}

void AICSUM(Run& run, const double* A, const double* B, int method, int pass, double lndet) {
  if ((pass & 1) || method != 3) return;
  ModelStatisticsStore& s = run.ModelStatistics;
  if (run.IGROUP <= 1) {
    s.AicSampleVariables = 0;
    s.S(71) = 0.0;
  }
  const BWVarsRecord& b = run.BWVARS;
  const int variables = b.NDV + b.NIV;
  const bool constant = constant_in_variables(b.IANALY);
  const int p = constant ? variables - 1 : variables;
  double trace = TRACE(A, B, variables);
  if (constant) trace -= 1.0;  // the constant's own moment; see the header
  const int Ng = b.NCASES;
  s.AicSampleVariables += Ng * p;
  s.S(71) += (Ng - 1) * (lndet + trace);
}

void INFOUT(Run& run, InfoutArguments& args) {
  ModelStatisticsStore& s = run.ModelStatistics;
  const bool independence_pass = (args.pass_flag & 1) != 0;
  const bool failed = (args.failed_constraints & 1) != 0;
  const int method = args.method;
  const int kind = args.correction_kind;
  const int N = s.SampleSize;
  const int G = s.GroupCount;
  const double n = static_cast<double>(s.FitMultiplier);
  const double level = static_cast<double>(run.TECH.CILEVL);
  const double lnN1 = std::log(static_cast<double>(N)) + 1.0;
  const bool means = mean_structure(run);
  const int t = args.free_parameters;

  // 1. Set-up.
  // The rho items of the lower-bound stages 2 and 4 survive to the stages
  // that follow.
  for (int k = 1; k <= kStatisticSlots; ++k)
    if (!supplied(k, method) && !(k >= 32 && k <= 40 && run.RELINF.RELSTAGE > 1) &&
        !(k == 60 && run.SPECIFICATIONS.MultilevelMode == kMultilevelML))
      s.S(k) = kStatisticMark;
  for (int k = 1; k <= 15; ++k) s.P(k) = kProbabilityMark;
  s.MeanMfi = s.MeanRmsea = s.MeanRmseaLower = s.MeanRmseaUpper = kStatisticMark;
  s.RobustMeanMfi = s.RobustMeanRmsea = s.RobustMeanRmseaLower = s.RobustMeanRmseaUpper = kStatisticMark;
  s.S(58) = args.F;
  s.ConditionCount = 0;
  s.IndependenceState = 0;
  s.RobustState = 0;
  s.DependentConstraints = 0;
  s.OtherConstraints = 0;
  s.DenominatorDf = 0;
  s.StructuredMeansDf = 0;
  s.MeanVarianceDf = 0;
  s.SkewnessDf = 0;
  int trace_index = 1;
  double trace = run.Traces.UGammaTrace;

  // 2. Independence values.
  double T0 = s.S(1);
  double T0r = kStatisticMark;
  int d0 = args.independence_df;
  bool scan = true;
  if (independence_pass) {
    if (s.Convergence != 0) s.IndependenceConstraintCount = 0;
  } else if (!args.closed_form) {
    double chi = T0, robust = T0r;
    INDSAV(run, d0, chi, robust, 0, failed ? 1 : 0, args.selector1, args.selector2);
    if (!failed) {
      T0 = chi;
      T0r = robust;
      s.S(1) = T0;
    }
    args.independence_df = d0;
  }
  if (!independence_pass) {
    if (s.ReplacementConstraintCount >= 0) {
      s.DependentConstraints = s.ReplacementConstraintCount;
      scan = false;
    }
  }

  // 3. Counts.
  if (scan) {
    for (int j = 0; j < t; ++j)
      if (args.status[j] != -20) ++s.ConditionCount;
    if (!args.scan_off) {
      for (int i = 0; i < args.constraints; ++i) {
        const int cs = args.status[t + i];
        if (cs == -30) continue;
        if (cs == 30)
          ++s.DependentConstraints;
        else
          ++s.OtherConstraints;
      }
    }
  }

  // 4. Degrees of freedom.
  int d = args.constraints + s.MomentCount - t - s.DependentConstraints - args.df_deduction;
  if (run.BWVARS.IANALY != 2) d += s.DfIncrement;
  if (run.BWVARS.IANALY >= 10 && run.BWVARS.IANALY <= 12) d -= run.BinaryDfReduction;
  s.DegreesOfFreedom = d;
  s.ConstraintCount = args.constraints;
  const int a = s.DfAdjustment;
  const int de = d - a;

  // 5. Model chi-square. One the estimation phase could not form (a
  // singular or indefinite Sigma at an ML fit's final evaluation, a residual-based
  // statistic of an interaction model that failed) keeps its mark, and
  // nothing that rests on it is formed: its probability, the model's
  // information criteria, RMSEA, the fit indices and the statistics that
  // scale it stay marked.
  double T = s.S(2);
  const bool two_level = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  bool formed = true;
  if (run.SPECIFICATIONS.MissingMode == kMissingML || two_level) {
    T = s.LikelihoodRatioChiSquare;
    if (n > 0.0) s.S(58) = T / n;
  } else if (T == kStatisticMark) {
    formed = false;
  } else if (G > 1 && !(!independence_pass && args.multigroup_switch == 1)) {
    T = n * args.F;
  } else if (method == 1 && n > 0.0) {
    s.S(58) = T / n;
  }
  s.S(2) = T;
  if (!means) args.q = T;
  double q = args.q;
  const double T_LS = static_cast<double>(args.ls_chisquare);
  // The LS statistics scale the LS chi-square, which an interaction model
  // forms apart from its residual-based model chi-square.
  const bool scaled_formed = method == 1 ? T_LS != kStatisticMark : formed;
  double Ts = kStatisticMark;
  double k_scale = 0.0;

  if (!independence_pass) {
    // 6. Information criteria.
    s.S(63) = T0 - 2.0 * d0;
    s.S(64) = T0 - lnN1 * d0;
    if (formed) {
      s.S(65) = T - 2.0 * d;
      s.S(66) = T - lnN1 * d;
    }
    const double C = 0.9189385332046728 * 2.0 * s.AicSampleVariables;
    if (run.SPECIFICATIONS.MissingMode == kMissingML) {
      s.UnstructuredM2LnL += C;
      if (method == 3) s.S(71) = s.LikelihoodRatioChiSquare + s.UnstructuredM2LnL;
    } else if (method == 3) {
      s.S(71) = s.S(71) + C;
    }
    // The -2 ln L of ML takes ln|Sigma| and Sigma^-1, which an unformed
    // chi-square lacked.
    if (method == 3 && !formed) {
      s.S(71) = s.S(72) = kStatisticMark;
    } else if (method == 3) {
      s.S(72) = s.S(71) + t * std::log(static_cast<double>(N));
      s.S(71) = s.S(71) + 2.0 * t;
    }

    // 7. RMSEA.
    if (formed && d > a && n > 0.0) {
      rmsea_bounds(q, de, level, G, N, s.S(13), s.S(14));
      s.S(12) = rmsea_point((q / de - 1.0) / n, G);
    }

    // 8. Probabilities and test statistics.
    if (d > 0) {
      if (formed) s.P(1) = sa01ad(T, d);
      s.P(2) = sa01ad(s.S(15), d);
      const double R = s.S(15) >= 0.0 ? s.S(15) : kStatisticMark;
      if (formed && means && n > 0.0) {
        rmsea_bounds(T, d, level, G, N, s.MeanRmseaLower, s.MeanRmseaUpper);
        s.MeanRmsea = rmsea_point(s.S(58) / d - 1.0 / n, G);
      }
      int dd = N - d;
      const double N1 = N - 1.0;
      if (two_level) {
        if (s.S(60) != kStatisticMark) {
          const double J = run.TwoLevelClusters;
          s.P(11) = sa01ad(s.S(60), d);
          s.S(61) = s.S(60) / (s.S(60) / J + 1.0);
          s.P(12) = sa01ad(s.S(61), d);
          dd = run.TwoLevelClusters - d;
          if (dd > 0) {
            s.S(62) = s.S(60) * dd / ((J - 1.0) * d);
            s.P(13) = FTAIL(s.S(62), d, dd);
          }
        }
      } else if (method == 4) {
        if (formed && dd > 0) {
          s.S(17) = T * dd / (N1 * d);
          s.P(4) = FTAIL(s.S(17), d, dd);
        }
      } else if (R > kStatisticMark) {
        s.S(16) = R * N1 * N1 / (N1 * N1 + R * N);
        s.P(3) = sa01ad(s.S(16), d);
        if (dd > 0) {
          s.S(18) = R * dd / (N1 * d);
          s.P(5) = FTAIL(s.S(18), d, dd);
        }
      }
      s.DenominatorDf = dd;
    }

    // 9. Fit indices (the GFI-type ones, AGFI, RMR and SRMR, rest on the
    // residuals alone).
    if (formed) {
      q = std::min(T0, std::max(0.0, q));
      args.q = q;
      s.S(6) = std::exp(-(q - de) / (2.0 * N));
      if (means) s.MeanMfi = std::exp(-(T - d) / (2.0 * N));
      if (T0 >= 0.0 && T0 != de) s.S(5) = (T0 - q) / (T0 - de);
    } else {
      s.S(19) = kStatisticMark;  // the AGLS reference value becomes no index
    }
    double D = T0 - d0;
    if (d == 0 || d0 == 0) {
      s.IndependenceState = 2;
    } else if (D <= 0.0) {
      s.IndependenceState = 3;
    } else if (de > 0) {
      s.IndependenceState = failed ? 5 : 1;
      if (formed) {
        s.S(8) = (T0 - d0 * q / de) / D;
        s.S(9) = std::clamp(1.0 - (q - de) / D, 0.0, 1.0);
      }
      if (formed && method == 4) {
        if (s.S(19) > 0.0001) s.S(19) = 1.0 - (q / n) / s.S(19);
        const double N1 = N - 1.0;
        s.S(59) = T * N1 / (T + N1);
        const double T0c = T0 * N1 / (T0 + N1);
        s.P(10) = sa01ad(s.S(59), d);
        D = std::max(s.S(59) - de, T0c - d0);
        s.S(21) = 1.0 - std::max(0.0, s.S(59) - de) / D;
      } else {
        s.S(19) = kStatisticMark;
      }
    }
    if (T0 > 0.0001) {
      if (formed) s.S(7) = 1.0 - q / T0;
    } else {
      s.IndependenceState = 0;
    }
    if (d > 0 && de > 0) {
      if (s.S(3) != kStatisticMark)
        s.S(4) = 1.0 - (static_cast<double>(args.gfi_moments) / de) * (1.0 - s.S(3));
      if (s.S(19) > 0.0) s.S(20) = 1.0 - (static_cast<double>(s.MomentCount) / de) * (1.0 - s.S(19));
    }
    if (d > 0) {
      if (run.SPECIFICATIONS.CaseWeighting < 0) {
        trace_index = 2;
        trace = run.Traces.CaseRobustTrace;
        if (formed && trace > kTraceFloor) {
          k_scale = d / trace;
          s.S(54) = T * k_scale;
          Ts = s.S(54);
          s.P(7) = sa01ad(s.S(54), d);
        }
      } else if (run.Traces.YuanTrace > kTraceFloor) {
        trace_index = 3;
        trace = run.Traces.YuanTrace;
        k_scale = d / trace;
        s.S(80) = k_scale;
        if (formed) {
          s.S(55) = T * k_scale;
          s.P(8) = sa01ad(s.S(55), d);
          Ts = s.S(55);
        }
      }
    }
    if (args.gfi_moments >= 1) {
      s.S(10) = std::sqrt(s.S(10) / args.gfi_moments);
      s.S(11) = std::sqrt(s.S(11) / args.gfi_moments);
    } else {
      s.S(10) = s.S(11) = kStatisticMark;
    }
    const bool pattern_method =
        run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
    if (!(pattern_method && G == 1 && s.PatternCount > 1)) {
      s.S(75) = s.S(76) = kStatisticMark;
      s.P(16) = s.P(17) = kProbabilityMark;
    }
    if (!(pattern_method && G == 1 && s.S(81) >= 0.0)) {
      s.S(81) = s.S(82) = s.S(83) = kStatisticMark;
      s.P(18) = s.P(19) = s.P(20) = kProbabilityMark;
      s.GlsDf[0] = s.GlsDf[1] = s.GlsDf[2] = 0;
    }

    // 10. Difference-test values.
    if (run.DFTINF.DTSTAGE > 0) {
      DifferenceTestRecord& dt = run.DifferenceTest;
      dt.Df[1] = d;
      dt.ChiSquare[1] = method == 1 ? T_LS : T;
      dt.Residual[1] = s.S(15);
      dt.YuanResidual[1] = s.S(16);
      if (run.DFTINF.DTSTAGE == 1) {
        dt.Df[0] = dt.Df[1];
        dt.ChiSquare[0] = dt.ChiSquare[1];
        dt.Residual[0] = dt.Residual[1];
        dt.YuanResidual[0] = dt.YuanResidual[1];
      }
    }
  }

  if (kind != 0) {
    // 11. Scaled statistics.
    if (kind == 2 && independence_pass) run.Traces.UGammaTrace = run.Traces.YuanTrace;
    if (trace_index == 1) trace = run.Traces.UGammaTrace;
    if (trace_index == 1 && run.Traces.UGammaTrace > kTraceFloor) {
      k_scale = d / run.Traces.UGammaTrace;
      s.S(80) = k_scale;
      if (scaled_formed) {
        if (method == 1) {
          s.S(45) = T_LS * k_scale;
          if (T > 0.0) s.S(80) = s.S(45) / T;
        } else {
          s.S(45) = T * k_scale;
        }
        Ts = s.S(45);
      }
    }
    if (run.IndependenceTrace > kTraceFloor && (formed || !independence_pass) &&
        (failed || kind == 2 || T0r < Ts)) {
      const double base = independence_pass ? T * d : T0 * d0;
      T0r = std::max(T0r, base / run.IndependenceTrace);
    }
    const bool compares_independence = run.DFTINF.DTSTAGE > 0 && run.DifferenceTest.FirstIsIndependence;
    bool leave = independence_pass && !compares_independence;
    if (!leave && run.DFTINF.DTSTAGE > 0 && (trace_index == 1 || trace_index == 3) && d > 0) {
      DifferenceTestRecord& dt = run.DifferenceTest;
      const double c = trace / d;
      if (run.DFTINF.DTSTAGE == 1) dt.C1 = c;
      if (run.DFTINF.DTSTAGE == 2 && dt.Df[0] > dt.Df[1]) {
        dt.C2 = c;
        dt.Cd = (dt.C1 * dt.Df[0] - dt.C2 * dt.Df[1]) / (dt.Df[0] - dt.Df[1]);
      }
    }
    if (independence_pass) leave = true;

    if (!leave) {
      // 12. Liu, kurtosis and robust criteria.
      if (run.LiuStatistic >= 0.0 && run.LiuNoncentrality >= 0.0 && run.LiuDF > 0.0) {
        int fault = 0;
        double cdf = 0.0;
        CHI2(run.LiuStatistic, run.LiuDF, run.LiuNoncentrality, fault, cdf);
        run.LiuProbability = 1.0 - cdf;
        s.S(60) = run.LiuStatistic;
        s.P(11) = run.LiuProbability;
        s.S(61) = run.LiuDF;
        s.P(12) = run.LiuNoncentrality;
      }
      // A kurtosis trace that could not be formed gives no kurtosis.
      if (kind == 2 && run.SPECIFICATIONS.TestKurtosis != 0 && s.S(54) == kStatisticMark &&
          run.KurtosisTrace != kStatisticMark) {
        const int pk = means ? args.measured_variables - 1 : args.measured_variables;
        s.S(54) = 2.0 * run.KurtosisTrace - pk * (pk + 2.0);
      }
      if (T0r > 0.0) {
        if (run.SPECIFICATIONS.MissingMode == kMissingML)
          s.S(56) = T0r;
        else
          s.S(44) = T0r;
      }
      const double T0x = kind == 2 ? s.S(56) : s.S(44);
      s.S(67) = T0x - 2.0 * d0;
      s.S(68) = T0x - lnN1 * d0;
      if (Ts != kStatisticMark) {
        s.S(69) = Ts - 2.0 * d;
        s.S(70) = Ts - lnN1 * d;
      }

      // 13. Robust RMSEA and MFI.
      const bool scaled_rmsea = run.SPECIFICATIONS.RmseaScaled == 1;
      double qs = 0.0;
      const bool trace_ok = trace > kTraceFloor;
      if (trace_ok) {
        const double kk = d / trace;
        qs = q * kk;
        if (formed && d > a && n > 0.0 && (!scaled_rmsea || kk > 0.0)) {
          rmsea_bounds(qs, de, level, G, N, s.S(52), s.S(53), scaled_rmsea ? kk : 1.0);
          double v = (qs / de - 1.0) / n;
          if (scaled_rmsea) v /= kk;
          s.S(51) = rmsea_point(v, G);
        }
        if (formed) s.S(47) = std::exp(-(qs - de) / (2.0 * N));
        if (means && Ts != kStatisticMark) s.RobustMeanMfi = std::exp(-(Ts - d) / (2.0 * N));
        if (d > 0) {
          if (trace_index == 1 && s.S(45) != kStatisticMark) s.P(6) = sa01ad(s.S(45), d);
          if (n > 0.0 && Ts != kStatisticMark) {
            rmsea_bounds(Ts, d, level, G, N, s.RobustMeanRmseaLower, s.RobustMeanRmseaUpper,
                         scaled_rmsea ? kk : 1.0);
            double v = (Ts / d - 1.0) / n;
            if (scaled_rmsea) v /= kk;
            s.RobustMeanRmsea = rmsea_point(v, G);
          }
        }
      }

      // 14. Adjusted statistics.
      const RobustTraces& tr = run.Traces;
      // [73] multiplies by the trace in use: never by its failure mark.
      if (scaled_formed && tr.UGammaTraceSq > kTraceFloor && tr.UGamma2Trace > kTraceFloor &&
          trace > kTraceFloor) {
        const double r = tr.UGammaTraceSq / tr.UGamma2Trace;
        int df = static_cast<int>(std::min(r + 0.5, 2.0e9));
        if (df < 2) df = 1;
        s.MeanVarianceDf = df;
        s.S(73) = (method == 1 ? T_LS : T) * trace / tr.UGamma2Trace;
        s.P(14) = sa01ad(s.S(73), df);
      }
      if (scaled_formed && tr.UGamma2TraceCubed > kTraceFloor && tr.UGamma3TraceSq > kTraceFloor &&
          trace > kTraceFloor) {
        const double r = tr.UGamma2TraceCubed / tr.UGamma3TraceSq;
        int df = static_cast<int>(std::min(r + 0.5, 2.0e9));
        if (df < 2) df = 1;
        s.SkewnessDf = df;
        s.S(74) = (method == 1 ? T_LS : T) * r / trace;
        s.P(15) = sa01ad(s.S(74), df);
      }

      // 15. Robust indices.
      double D = T0 - d0;
      // The two-stage method's statistics are the robust ones, ROBUST or not.
      if (run.SPECIFICATIONS.JROBST == 1 || run.SPECIFICATIONS.MissingMode == kMissingTS) D = T0r - d0;
      if (de <= 0 || d0 == 0)
        s.RobustState = 2;
      else if (D <= 0.0)
        s.RobustState = 3;
      else if (T0r == kStatisticMark)
        s.RobustState = 0;
      else {
        s.RobustState = 1;
        if (trace_ok && formed) {
          s.S(49) = (T0r - d0 * qs / de) / D;
          s.S(50) = std::clamp(1.0 - (qs - de) / D, 0.0, 1.0);
        }
      }
      if (trace_ok && formed) {
        if (T0r > 0.0001) s.S(48) = 1.0 - std::min(T0r, qs) / T0r;
        if (T0r >= 0.0 && T0r != de) s.S(46) = (T0r - std::min(T0r, qs)) / (T0r - de);
      }
    }
  }

  if (!independence_pass) {
    // 16. Imhof probability.
    if (run.ImhofStatus == 0 && run.ImhofProbability >= 0.0) s.P(10) = run.ImhofProbability;
    // 17. Structured-means test: its reasons, then N Q/(Q+1) on p - k df.
    if (run.PRTINF.JFMEAN != 0 || run.item(OUT_FM) != 0) {
      int df = 0;
      if (args.factors < 1) df = -2;
      if (!args.means_available) df -= 4;
      if (run.BWVARS.IANALY != 0) df -= 8;
      if (G > 1) df -= 16;
      if (df >= 0 && args.structured_means == 1) df = -1;
      const int p = args.measured_variables, k = args.factors;
      if (df >= 0 && args.structured_means == 2 && k < p) {
        df = p - k;
        const double Q = args.structured_means_q;
        s.S(57) = s.SampleSize * Q / (Q + 1.0);
        s.P(9) = sa01ad(s.S(57), df);
      }
      s.StructuredMeansDf = df;
      if (df < 0) run.item(OUT_FM) = 0;
    }
    // 18. The reliability block of a one-group job.
    if (G == 1 && args.reliability != nullptr) INFOUTG(run, *args.reliability);
    // 19. The user-defined function and its delta-method standard errors.
    if (run.DONLC1.NLMODE == 2 && args.estimates != nullptr && args.covariance != nullptr && t > 0 &&
        args.divisor > 0.0) {
      SETUPN(run, t);
      std::vector<double> x(args.estimates, args.estimates + t), g(static_cast<std::size_t>(t), 0.0);
      double value = 0.0;
      DONLP1(run, x.data(), &value, args.covariance, g.data(), 1, nullptr);
      s.S(77) = value;
      s.S(78) = std::sqrt(std::fabs(QFORM(g.data(), args.covariance, t)) / args.divisor);
      if (kind > 0 && args.robust_covariance != nullptr)
        s.S(79) = std::sqrt(std::fabs(QFORM(g.data(), args.robust_covariance, t)) / args.divisor);
    }
  } else {
    // 20. Independence pass end.
    if (s.Convergence != 0) {
      T = kStatisticMark;
      s.S(45) = kStatisticMark;
    }
    double robust = s.S(45);
    INDSAV(run, d, T, robust, 1, 0, args.selector1, args.selector2);
  }
  // 21.
  if (method == 1 && n > 0.0 && scaled_formed) s.S(58) = static_cast<float>(T_LS / n);
  // The value of an evaluation without W^-1 is no minimised function.
  if (!scaled_formed) s.S(58) = kStatisticMark;
}

}  // namespace zav
