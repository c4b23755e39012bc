// OUTPUT, the report of one method for one group. It decides which
// sections appear, works out the standard errors, test statistics and
// model-based standard deviations the sections share, calls the section
// printers and writes the method's result tables to the interface file.
// Sections whose printers are not part of the engine yet (the parameter
// tables, residuals, effects, reliability, the save file and the technical
// data file) are left out.
#include "report/report_driver.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/driver.h"
#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/condition_codes.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/number_fields.h"
#include "report/symmetric_print.h"
#include "robust/corrected_rsquared.h"

namespace zav {

namespace {

int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

double signed_root(double v) {
  if (v > 0.0) return std::sqrt(v);
  if (v >= -1.0e-6) return 0.0;
  return -std::sqrt(-v);
}

void prob_line(Run& run, double p) {
  report(run, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS" + edit_F(p, 12, 5));
}

// Step 1 of OUTPUT: intraclass correlations of a two-level group, the
// Anderson-Darling and Neyman tests and the GLS homogeneity tests.
void several_group_blocks(Run& run, const OutputArguments& args, int c, int t) {
  BWVarsRecord& b = run.BWVARS;
  ModelStatisticsStore& s = run.ModelStatistics;
  GAJO(run, c, t);
  const int p = b.NDV + b.NIV;
  if ((run.MultilevelMode == kMultilevelML || run.MultilevelMode == kMultilevelMUML) && run.IGROUP % 2 == 1 &&
      args.intraclass != nullptr) {
    report_blank(run);
    report(run, "  MODEL-BASED INTRACLASS CORRELATIONS");
    report(run, "  -----------------------------------");
    for (int i = 0; i < p; ++i)
      report(run, "  " + edit_F(args.intraclass[i], 8, 3) + "  " + std::string(args.labels + 8 * i, 8));
  }
  if (run.MissingMode != kMissingML && run.MissingMode != kMissingTS) return;
  const int u = s.PatternCount, m = s.PatternThreshold;
  auto cases_line = [&]() {
    report_blank(run);
    if (s.PatternCasesUsed < b.NCASES) {
      report(run, " " + edit_I(s.PatternCasesUsed, 6) + " CASES OUT OF" + edit_I(b.NCASES, 6) +
                      " WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS,");
      report(run, "        AFTER ERASING PATTERNS HAVING" + edit_I(m, 2) + " OR FEWER CASES.");
    } else {
      report(run, "  ALL" + edit_I(b.NCASES, 7) + " CASES WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS.");
    }
  };
  report_blank(run);
  if (u < 0) {
    report(run, "  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED");
    report(run, "  BECAUSE OF A SINGULAR MATRIX.");
    cases_line();
  } else if (u < 2) {
    report(run, "  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED");
    report(run, "  BECAUSE ONLY" + edit_I(u, 2) + " PATTERN HAS MORE THAN" + edit_I(m, 2) + " CASES.");
  } else {
    std::string name = "ANDERSON-DARLING NORMALIZED TEST STATISTIC";
    name.resize(43, ' ');
    report(run, "  " + name + "=" + edit_F(s.S(75), 7, 3) + " BASED ON" + edit_I(u, 4) + " PATTERNS");
    report(run, "  PROBABILITY VALUE FOR THE ABOVE STATISTIC IS" + edit_F(s.P(16), 18, 5));
    report_blank(run);
    std::string neyman = "COMBINED NEYMAN TEST OF UNIFORMITY";
    neyman.resize(37, ' ');
    report(run, "  " + neyman + "=" + edit_F(s.S(76), 12, 3) + " ON" + edit_I(2 * u, 6) + " DEGREES OF FREEDOM");
    prob_line(run, s.P(17));
    cases_line();
  }
  if (s.S(81) != kStatisticMark) {
    const char* titles[3] = {" GLS TEST OF HOMOGENEITY OF MEANS", " GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES",
                             " GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVARIANCES"};
    for (int k = 0; k < 3; ++k) {
      report_blank(run);
      report(run, titles[k]);
      report_blank(run);
      report(run, "  CHI-SQUARE = " + edit_F(s.S(81 + k), 12, 3) + " BASED ON" + edit_I(s.GlsDf[k], 8) +
                      " DEGREES OF FREEDOM");
      prob_line(run, s.P(18 + k));
      if (k == 1) report(run, "    NUMBER OF CASES USED FOR THE ABOVE STATISTIC IS" + edit_I(s.GlsCasesUsed, 13));
    }
    const double chi[3] = {s.S(81), s.S(82), s.S(83)};
    const double prob[3] = {s.P(18), s.P(19), s.P(20)};
    ZVIDBL(run, "GLS TESTS OF HOMOGENEITY", chi, 1, 3);
    ZVIINT(run, "DEGREES OF FREEDOM FOR GLS TESTS", s.GlsDf, 1, 3);
    ZVIDBL(run, "PROBABILITY VALUES FOR GLS TESTS", prob, 1, 3);
  } else if (SHOWMSG(run, 2, 36)) {
    report_blank(run);
    report(run, " *** WARNING *** GLS TESTS OF HOMOGENEITY CANNOT BE CALCULATED");
    report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX");
  }
}

}  // namespace

void ZROROW(double* A, int p) {
  for (int j = 1; j <= p; ++j) A[packed(p, j) - 1] = 0.0;
}

int N1BTWN(const std::int32_t* isg, int M, int N, int niv) {
  (void)N;
  for (int i = 1; i <= M; ++i)
    if (isg[static_cast<std::size_t>(niv - 1) * M + i - 1] != 0) return i;
  return M + 1;
}

void PASS(Run& run, std::vector<std::int32_t>& measured, std::vector<std::int32_t>& factors) {
  const BWVarsRecord& b = run.BWVARS;
  measured.assign(b.DVLIST, b.DVLIST + b.NDV);
  measured.insert(measured.end(), b.IVLIST, b.IVLIST + b.NIV);
  if (b.NDV > 0 && b.NIV > 0) std::sort(measured.begin(), measured.end());
  factors.assign(b.IFLIST, b.IFLIST + b.NIF);
  factors.insert(factors.end(), b.DFLIST, b.DFLIST + b.NDF);
  if (b.NIF > 0 && b.NDF > 0) std::sort(factors.begin(), factors.end());
}

void OUTPUT(Run& run, OutputArguments& args, OutputResults& out) {
  BWVarsRecord& b = run.BWVARS;
  const int c = args.method, t = args.theory, k = args.robust_kind;
  const int q = b.NFREE;
  const int M = b.NDV + b.NDF, N = b.NIV + b.NIF + b.NE + b.ND;
  const int p = b.NDV + b.NIV;
  const int r = args.factors;
  const int kind = b.IANALY;
  const bool P = run.item(OUT_LISTING) != 1 || run.DTSTAGE >= 4;
  const bool Mn = kind == 1 || kind == 3 || kind == 12 || kind == 9;
  const bool Mc = kind == 1 || kind == 12 || (kind == 3 && run.IGROUP != 1);
  const bool Cf = b.CategoricalList[kMaxListVariables] > 0 || run.CorrelationStructureCount > 0;
  if (Cf) run.PRTINF.JPRCOR = 1;
  out.robust = k > 0;

  // 1. Several groups: the group's own tests.
  if (run.NGRDEF > 1 && !P) several_group_blocks(run, args, c, t);

  // 3. Sample size and the AGLS correction factor.
  double n = b.NCASES;
  if (run.MultilevelMode == kMultilevelML) n *= 0.5;
  if (run.CaseWeighting < 0) n = run.EstimationCases;
  out.sample_size = n;
  const int ps = p * (p + 1) / 2;
  const double s = (kind == 1 || kind == 3 || kind == 12) ? ps : ps + 1;
  out.agls_factor = (c == 4 && n - s > 0.0) ? std::sqrt(n / (n - s)) : 0.0;
  const double a = out.agls_factor;

  out.se.assign(q, 0.0);
  out.rse.assign(q, 0.0);
  const bool moderation = run.TECH.MODERA != 0;
  if (!moderation) {
    // 4. Condition codes.
    CONDIT(run, args.status, args.constraint_status, args.names, run.ConditionFlag, t, c);
    // 5. Standard errors.
    if (!P && q > 0) {
      if (c == 1 && args.ls_se_switch != 1 && args.ls_se != nullptr) {
        std::copy(args.ls_se, args.ls_se + q, out.se.begin());
      } else if (args.cov != nullptr) {
        CSE(run, run.IOUNIT.report, n, out.se.data(), q, args.cov, args.names, 0);
      }
      if (!out.robust && a > 0.0) {
        out.robust = true;
        for (int j = 0; j < q; ++j) out.rse[j] = a * out.se[j];
      } else if (out.robust && args.robust_cov != nullptr) {
        CSE(run, run.IOUNIT.report, n, out.rse.data(), q, args.robust_cov, args.names, 0);
      }
    }
    // 6. The run's accumulated ML function value.
    ModelStatisticsStore& st = run.ModelStatistics;
    if (c == 3 && run.MissingMode != kMissingML) {
      if (run.IGROUP <= 1) st.AccumulatedMlFunction = 0.0;
      st.AccumulatedMlFunction += (b.NCASES - 1.0) * args.ml_function;
    } else {
      st.AccumulatedMlFunction = kStatisticMark;
    }
    // 7. Moments into covariance form for the residual printers.
    if (Mc && args.S != nullptr && args.residual != nullptr) {
      std::vector<double> v(p);
      MMANDS(args.residual, args.S, v.data(), p, 4);
    }
    // 9. The model covariance matrix in ascending variable order.
    const int pr = p + r;
    out.ordered_cov.assign(static_cast<std::size_t>(pr) * (pr + 1) / 2, 0.0);
    out.codes.assign(pr, 0);
    out.perm.assign(pr, 0);
    int m = -2;
    if (!P && run.PRTINF.JPRCOV != 0) {
      GAJO(run, c, t);
      HTMWRI(run, 15);
      report_blank(run);
      report_blank(run);
      report(run, "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES");
      report_blank(run);
      m = 2;
    }
    if (args.model_cov != nullptr && pr > 0)
      PRISYM(run, args.model_cov, args.labels, out.ordered_cov.data(), out.codes.data(), out.perm.data(), m, pr);
    // 12. The matrices' interface records and the correlation matrix.
    if (!P && args.model_cov != nullptr && pr > 0) {
      const int size = pr * (pr + 1) / 2;
      if (run.PRTINF.JPRCOV != 0)
        ZVIDBL(run, "MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", out.ordered_cov.data(), 1, size);
      if (run.PRTINF.JPRCOR != 0) {
        GAJO(run, c, t);
        HTMWRI(run, 16);
        std::vector<double> corr = out.ordered_cov;
        std::vector<int> kd(pr + 1);
        STAND(corr.data(), pr, kd.data(), out.ordered_cov.data());
        if (Mn) ZROROW(corr.data(), p);
        report_blank(run);
        report_blank(run);
        report(run, "  MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES");
        report_blank(run);
        PRISYM(run, corr.data(), args.labels, corr.data(), out.codes.data(), out.perm.data(), 0, pr);
        ZVIDBL(run, "MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES", corr.data(), 1, size);
      }
    }
  }

  // 10. Variable order of the case records.
  if (b.NDV > 0 && b.NIV > 0) {
    const int nv = std::max(p, b.NCASEV);
    std::vector<int> dx(p), q(p);
    SETDX(run, dx.data());
    SORTIV(dx.data(), p, q.data());
    out.variable_order.assign(nv, 0);
    for (int i = 0; i < p; ++i) out.variable_order[i] = q[i];
    for (int i = p; i < nv; ++i) out.variable_order[i] = i + 1;
  }

  // 14. Beta into the B form.
  if (b.BOFFD == 1) {
    for (int j = 1; j <= M; ++j)
      for (int i = 1; i <= M; ++i) {
        const int code = args.isb[static_cast<std::size_t>(j - 1) * M + i - 1];
        double* v = nullptr;
        if (code > 0) v = &args.betr[code - 1];
        else if (code < -1) v = &args.betr1[-code - 2];
        if (v == nullptr) continue;
        *v = i == j ? 1.0 - *v : 0.0 - *v;
      }
    // The estimates now hold Beta in the printed sign; the next pass turns
    // it back only when this flag says so.
    run.BetaPrintedSign = true;
  }

  // 15. Standard deviations of the dependent variables.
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
    if (Mn && b.NIV > 0) {
      const double g = gstar(i, b.NIV);
      v -= g * g;
    }
    out.sd_dep[i - 1] = signed_root(v);
  }

  // 16. Test statistics.
  std::vector<double> estimates;
  estimates.insert(estimates.end(), args.phir, args.phir + b.NFPHI);
  estimates.insert(estimates.end(), args.gamr, args.gamr + b.NFGAM);
  estimates.insert(estimates.end(), args.betr, args.betr + b.NFBET);
  out.z.assign(q, 0.0);
  out.rz.assign(q, 0.0);
  for (int j = 0; j < q; ++j) {
    out.z[j] = std::fabs(out.se[j]) > 1.0e-38 ? estimates[j] / out.se[j] : 1.0e38;
    if (a > 0.0 || out.robust) out.rz[j] = std::fabs(out.rse[j]) > 1.0e-38 ? estimates[j] / out.rse[j] : 1.0e38;
  }

  // 17. Fit summary and the parameter records.
  if (run.item(OUT_LISTING) == 1) {
    if (run.NGRDEF <= 1) {
      GAJO(run, c, t);
      PstatArguments st = args.statistics;
      st.condition_flag = run.ConditionFlag;
      st.method_code = c;
      st.elliptical = t;
      st.correction_kind = k;
      PSTAT(run, st);
    }
    if (!P) {
      ZVIINT(run, "PHI MATRIX", args.isp, 1, b.N2 > 0 ? b.N2 : N * (N + 1) / 2);
      ZVIINT(run, "GAMMA MATRIX", args.isg, M, N);
      ZVIINT(run, "BETA MATRIX", args.isb, M, M);
      std::vector<double> fixed;
      fixed.insert(fixed.end(), args.phir1, args.phir1 + b.NXPHI);
      fixed.insert(fixed.end(), args.gamr1, args.gamr1 + b.NXGAM);
      fixed.insert(fixed.end(), args.betr1, args.betr1 + b.NXBET);
      ZVIDBL(run, "FIXED PARAMETER VALUES", fixed.data(), 1, static_cast<int>(fixed.size()));
      if (q > 0) {
        ZVIDBL(run, "FREE PARAMETER VALUES", estimates.data(), 1, q);
        ZVIDBL(run, "PARAMETER STANDARD ERRORS", out.se.data(), 1, q);
        if (out.robust) ZVIDBL(run, "PARAMETER ROBUST STANDARD ERRORS", out.rse.data(), 1, q);
      }
      const int d = run.PRTINF.JDIGIT;
      out.w_fixed = FMTPGB(fixed.data(), static_cast<int>(fixed.size()), d);
      out.w_estimates = std::max(out.w_fixed, FMTPGB(estimates.data(), q, d));
      out.w_se = FMTPGB(out.se.data(), q, d);
      out.w_z = FMTPGB(out.z.data(), q, d);
      out.w = std::max({out.w_estimates, out.w_se, out.w_z});
      if (out.robust) {
        out.w_rse = FMTPGB(out.rse.data(), q, d);
        out.w_rz = FMTPGB(out.rz.data(), q, d);
        out.w = std::max({out.w, out.w_rse, out.w_rz});
      }
      if (moderation && run.PRTINF.JTABLE != 0 && SHOWMSG(run, 3, 104)) {
        report_blank(run);
        report(run, " *** NOTE *** MODERATOR EQUATIONS FORCE TABLE = EQUATION.");
        run.PRTINF.JTABLE = 0;
      }
    }
  }

  // 19. Standard deviations of the independent variables.
  out.sd_ind.assign(N, 0.0);
  for (int j = 1; j <= N; ++j) out.sd_ind[j - 1] = signed_root(VALP(j, j, args.isp, args.phir, b.N2, args.phir1));
  if (!P) {
    ZVIDBL(run, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.", out.sd_dep.data(), 1, M);
    ZVIDBL(run, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS.", out.sd_ind.data(), 1, N);
  }
  if (a > 0.0) out.robust = false;

  // 21. Corrected R-squares (the free Beta values back in the I - B form).
  if (!P || run.item(OUT_RSQUARE) != 0) {
    out.rsquared.assign(M, 0.0);
    std::vector<double> beta_ib(args.betr, args.betr + b.NFBET);
    for (double& v : beta_ib) v = 0.0 - v;
    std::vector<double> fixed;
    fixed.insert(fixed.end(), args.phir1, args.phir1 + b.NXPHI);
    fixed.insert(fixed.end(), args.gamr1, args.gamr1 + b.NXGAM);
    fixed.insert(fixed.end(), args.betr1, args.betr1 + b.NXBET);
    if (M > 0)
      CORRSQ(run, args.phir, args.gamr, beta_ib.data(), fixed.data(), args.isp, args.isg, args.isb,
             kind == 1 || kind == 3 || kind == 12, out.rsquared.data(), 0);
  }

  // 24. The end banner.
  if (!P) {
    for (int i = 0; i < 8; ++i) report_blank(run);
    if (run.PRTINF.JPROUT == 1) {
      report(run, " " + std::string(79, '-'));
      report(run, std::string(27, ' ') + "E N D    O F    M E T H O D");
      report(run, " " + std::string(79, '-'));
    } else {
      report(run, " " + std::string(130, '-'));
      report(run, std::string(54, ' ') + "E N D    O F    M E T H O D");
      report(run, " " + std::string(130, '-'));
    }
  }
  // 25. S back into moment form.
  if (!moderation && Mc && args.S != nullptr) {
    std::vector<double> v(p);
    MMANDS(args.residual, args.S, v.data(), p, 1);
  }
}

}  // namespace zav
