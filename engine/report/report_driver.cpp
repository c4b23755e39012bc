// OUTPUT, the report of one method for one group. It decides which
// sections appear, works out the standard errors, test statistics and
// model-based standard deviations the sections share, calls the section
// printers and writes the method's result tables to the interface file.
// Sections whose routines are not part of the engine yet are left out:
// the reliability coefficients of a group of several, the binary pattern
// summary and the model covariance matrix in the fitting order of a CV,
// RAW or RM analysis, the third-order moments of latent interactions, the
// reliability coefficient or user-defined function of a one-group run,
// and the Lagrange-multiplier scratch records.
#include "report/report_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "model/correlation_structure_errors.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/condition_codes.h"
#include "report/data_scratch_layout.h"
#include "report/effects.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/line_buffer.h"
#include "report/number_fields.h"
#include "report/parameter_correlations.h"
#include "report/parameter_printers.h"
#include "report/residual_analysis.h"
#include "report/symmetric_print.h"
#include "robust/corrected_rsquared.h"

namespace zav {

namespace {

// /PRINT TABLE= (JTABLE).
constexpr int kTableEquation = 0, kTableMatrix = 1, kTableCompact = 2;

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
      report(run, "  " + edit_F(args.intraclass[i], 8, 3) + "  " +
                      (args.labels != nullptr ? std::string(args.labels + 8 * i, 8) : std::string(8, ' ')));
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
    report(run,
           "  " + neyman + "=" + edit_F(s.S(76), 12, 3) + " ON" + edit_I(2 * u, 6) + " DEGREES OF FREEDOM");
    prob_line(run, s.P(17));
    cases_line();
  }
  if (s.S(81) != kStatisticMark) {
    const char* titles[3] = {" GLS TEST OF HOMOGENEITY OF MEANS",
                             " GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES",
                             " GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVARIANCES"};
    for (int k = 0; k < 3; ++k) {
      report_blank(run);
      report(run, titles[k]);
      report_blank(run);
      report(run, "  CHI-SQUARE = " + edit_F(s.S(81 + k), 12, 3) + " BASED ON" + edit_I(s.GlsDf[k], 8) +
                      " DEGREES OF FREEDOM");
      prob_line(run, s.P(18 + k));
      if (k == 1)
        report(run, "    NUMBER OF CASES USED FOR THE ABOVE STATISTIC IS" + edit_I(s.GlsCasesUsed, 13));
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

// What the parameter printers read of this call: the label lists of PASS,
// the estimates (Beta already in the B form), the standard errors and
// statistics, the standard deviations and R-squares.
ParameterPrintInput print_input(const OutputArguments& args, const OutputResults& out, const char* labels,
                                const std::vector<std::int32_t>& vlist,
                                const std::vector<std::int32_t>& flist, int first_between) {
  ParameterPrintInput in;
  in.p = out.w;
  in.labels = labels;
  in.vlist = vlist.data();
  in.nv = static_cast<int>(vlist.size());
  in.flist = flist.data();
  in.nf = static_cast<int>(flist.size());
  in.se = out.se.data();
  in.z = out.z.data();
  in.rse = out.rse.data();
  in.rz = out.rz.data();
  in.robust = out.robust;
  in.isp = args.isp;
  in.isg = args.isg;
  in.isb = args.isb;
  in.phir = args.phir;
  in.phir1 = args.phir1;
  in.gamr = args.gamr;
  in.gamr1 = args.gamr1;
  in.betr = args.betr;
  in.betr1 = args.betr1;
  in.sd_dep = out.sd_dep.data();
  in.sd_ind = out.sd_ind.data();
  in.rsquared = out.rsquared.data();
  in.first_between = first_between;
  in.moderation = args.moderation_list;
  in.method = args.method;
  in.group = args.theory;
  in.robust_kind = args.robust_kind;
  return in;
}

// INNFIX and INTFIX in mode 2 (standard error -1, shown as not
// calculated) or 3 (0) for the parameters that are functions of others.
void function_se(Run& run, const OutputArguments& args, double* se, int mode) {
  if (run.BWVARS.NFREE <= 0) return;
  if (args.innfix) INNFIX(run, args.isp, args.isg, args.isb, nullptr, nullptr, nullptr, se, nullptr, mode);
  if (args.intfix_marks != nullptr) INTFIX(run, args.intfix_marks, nullptr, nullptr, nullptr, se, mode);
}

// The second stage of a two-stage reliability model fixes what stage 1
// estimated; the notes under the equations and the variances say so.
void stage_two_note(Run& run, const OutputArguments& args, const char* first, const char* second) {
  if (!args.reliability_stage_two) return;
  report_blank(run);
  report(run, first);
  report(run, second);
}

// The group's univariate table as the data pass left it on the data
// scratch file (report/data_scratch_layout.h): past the variable order,
// the moments and the case records; rows x columns values, column after
// column, the rows following from the record's length. Empty when the
// group has no raw data there or a record is missing. The file holds the
// groups one after the other, so only a one-group run finds its group at
// the start.
std::vector<double> saved_univariate_table(Run& run, int columns) {
  const int unit = run.IOUNIT.scratch29;
  if (run.INDATA != 3 || run.NGRDEF > 1 || !run.units.is_open(unit)) return {};
  std::vector<unsigned char> rec;
  run.units.rewind(unit);
  bool ok = run.units.read_unformatted(unit, rec) && run.units.read_unformatted(unit, rec) &&
            rec.size() >= sizeof(std::int32_t);
  std::int32_t cases = 0;
  if (ok) std::memcpy(&cases, rec.data() + rec.size() - sizeof cases, sizeof cases);
  for (std::int32_t i = 0; ok && i < cases; ++i) ok = run.units.read_unformatted(unit, rec);
  ok = ok && run.units.read_unformatted(unit, rec);
  run.units.rewind(unit);
  const std::size_t rows = ok ? rec.size() / (sizeof(double) * columns) : 0;
  std::vector<double> table(rows * columns);
  if (rows > 0) std::memcpy(table.data(), rec.data(), table.size() * sizeof(double));
  return table;
}

// The univariate records of the technical data file: of the first p rows
// of the table (the measured variables in ascending order), one record of
// the means, one of the standard deviations, of the skewnesses (g1), of
// the kurtoses (g2) and, for incomplete data, of each variable's cases.
void univariate_records(Run& run, int p) {
  const BWVarsRecord& b = run.BWVARS;
  const DataScratchLayout layout = data_scratch_layout(run, run.INDATA == 3, b.NCASEV, b.NV, 0);
  if (!layout.statistics) return;
  // Five columns exactly when MissingMode is above COMPLETE.
  const int columns = layout.statistics_columns;
  const std::vector<double> table = saved_univariate_table(run, columns);
  const std::size_t rows = table.size() / columns;
  const std::size_t n = std::min<std::size_t>(rows, p);
  if (n == 0) return;
  for (int c = 0; c < columns; ++c) {
    const auto first = table.begin() + static_cast<std::ptrdiff_t>(c * rows);
    technical_record(run, std::vector<double>(first, first + static_cast<std::ptrdiff_t>(n)));
  }
}

}  // namespace

void technical_record(Run& run, const std::vector<double>& values) {
  std::string line;
  for (std::size_t k = 0; k < values.size(); ++k) {
    line += edit_D(values[k], 16, 8);
    if (k % 8 == 7 || k + 1 == values.size()) {
      run.units.write_line(run.IOUNIT.output_data, line);
      line.clear();
    }
  }
}

void OUTSTD(Run& run, const OutputArguments& args, const double* sd_dep, const double* sd_ind) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;
  std::vector<double> v;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::int32_t code = args.isp[packed(i, j) - 1];
      if (code == 0) continue;
      const double product = std::fabs(sd_ind[i - 1] * sd_ind[j - 1]);
      v.push_back(product != 0.0 ? VALP(i, j, args.isp, args.phir, b.N2, args.phir1) / product : 0.0);
    }
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const std::int32_t code = args.isg[static_cast<std::size_t>(j - 1) * M + i - 1];
      if (code == 0) continue;
      const double g = coded_value(code, args.gamr, args.gamr1);
      v.push_back(sd_dep[i - 1] != 0.0 ? g * std::fabs(sd_ind[j - 1] / sd_dep[i - 1]) : 0.0);
    }
  // Beta in the printed sign (the store is in the B form from step 14).
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      const std::int32_t code = args.isb[static_cast<std::size_t>(j - 1) * M + i - 1];
      if (i == j || code == 0) continue;
      double x = 0.0;
      if (sd_dep[i - 1] != 0.0) {
        x = std::fabs(sd_dep[j - 1] / sd_dep[i - 1]);
        if (code != -1) x *= coded_value(code, args.betr, args.betr1);
      }
      v.push_back(x);
    }
  technical_record(run, v);
}

void OUTEFF(Run& run, const EffectArrays& e, int M, int N) {
  for (int slab = 1; slab <= 2; ++slab)
    for (int i = 1; i <= M; ++i) {
      std::vector<double> v;
      for (int j = 1; j <= M; ++j)
        v.push_back(e.dd[(static_cast<std::size_t>(slab - 1) * M + (j - 1)) * M + (i - 1)]);
      for (int j = 1; j <= N; ++j)
        v.push_back(e.di[(static_cast<std::size_t>(slab - 1) * N + (j - 1)) * M + (i - 1)]);
      technical_record(run, v);
    }
}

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
  // Labels of the printed tables: blanks when the caller has none.
  const std::string blank_labels(8 * static_cast<std::size_t>(p + r), ' ');
  const char* labels = args.labels != nullptr ? args.labels : blank_labels.data();
  out.robust = k > 0;

  // 1. Several groups: the group's own tests.
  if (run.NGRDEF > 1 && !P) several_group_blocks(run, args, c, t);

  // 3. Sample size and the AGLS correction factor.
  double n = b.NCASES;
  if (run.MultilevelMode == kMultilevelML) n *= 0.5;
  if (run.CaseWeighting < 0) n = run.EstimationCases;
  out.sample_size = n;
  // The divisor of the standard errors is the estimation's: the sample
  // size less the number of groups (halved for two-level ML), or the case
  // count under case-robust weighting. The estimates' information was
  // scaled by it, and the reference standard errors with N - 1 agree.
  double divisor = run.GroupDivisor;
  if (run.MultilevelMode == kMultilevelML) divisor *= 0.5;
  if (run.CaseWeighting < 0) divisor = run.EstimationCases;
  const int ps = p * (p + 1) / 2;
  const double s = (kind == 1 || kind == 3 || kind == 12) ? ps : ps + 1;
  out.agls_factor = (c == 4 && n - s > 0.0) ? std::sqrt(n / (n - s)) : 0.0;
  const double a = out.agls_factor;

  out.se.assign(q, 0.0);
  out.rse.assign(q, 0.0);
  const bool moderation = run.TECH.MODERA != 0;
  // 8. The save gate (its notes also under P).
  const bool raw_data = args.save != nullptr && args.save->X != nullptr;
  const bool save_on =
      run.SAVOPT.SVCONT > 0 || run.SAVOPT.SVFSCO > 0 || run.SAVOPT.SVPOST != 0 || run.SAVOPT.SVSIMS != 0 ||
              run.SAVOPT.SVQUAS != 0 || run.SAVOPT.SVGUTT > 0
          ? SAVE_GATE(run, raw_data, run.SimPresent, r > 0, args.raw_analysis, run.item(OUT_LISTING) == 1)
          : false;
  if (!moderation) {
    // 4. Condition codes.
    CONDIT(run, args.status, args.constraint_status, args.names, run.ConditionFlag, t, c);
    // 5. Standard errors.
    if (!P && q > 0) {
      if (c == 1 && args.ls_se_switch != 1 && args.ls_se != nullptr) {
        std::copy(args.ls_se, args.ls_se + q, out.se.begin());
      } else if (args.cov != nullptr) {
        CSE(run, run.IOUNIT.report, divisor, out.se.data(), q, args.cov, args.names, 0);
      }
      if (!out.robust && a > 0.0) {
        out.robust = true;
        for (int j = 0; j < q; ++j) out.rse[j] = a * out.se[j];
      } else if (out.robust && args.robust_cov != nullptr) {
        CSE(run, run.IOUNIT.report, divisor, out.rse.data(), q, args.robust_cov, args.names, 0);
      }
      // The estimation differentiates the Beta terms with respect to B
      // (the printed sign), so its covariance matrix already pairs with
      // the printed estimates; STPARA works on a copy.
      if (run.PRTINF.JPARA != 0 && args.cov != nullptr) {
        std::vector<double> corr(args.cov, args.cov + static_cast<std::size_t>(q) * (q + 1) / 2);
        STPARA(run, corr.data(), args.names, c, t, q);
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
    // 7. Residuals: against the saturated model's moments of incomplete
    // data, then (moments turned into covariance form) against S.
    ResidualInput ri;
    ri.labels = labels;
    ri.S = args.S;
    ri.method = c;
    ri.theory = t;
    // A CV, RAW or RM analysis shows its residuals in its fitting order too.
    const std::vector<std::int32_t>& fitting = run.CvRmSettings.FittingOrder;
    if (static_cast<int>(fitting.size()) >= p) ri.order = fitting.data();
    std::vector<double> residual_work(static_cast<std::size_t>(p) * (p + 1) / 2 + 1, 0.0);
    if (args.incomplete && args.saturated != nullptr && args.residual != nullptr && !P) {
      std::vector<double> saturated(args.saturated, args.saturated + p * (p + 1) / 2);
      RESDMIS(run, ri, args.residual, saturated.data(), residual_work.data());
    }
    if (Mc && args.S != nullptr && args.residual != nullptr) {
      std::vector<double> v(p);
      MMANDS(args.residual, args.S, v.data(), p, 4);
    }
    if (!P && args.S != nullptr && args.residual != nullptr && p > 0)
      RESID(run, ri, args.residual, residual_work.data());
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
      PRISYM(run, args.model_cov, labels, out.ordered_cov.data(), out.codes.data(), out.perm.data(), m, pr);
    // 11. The factor score coefficients for the save file.
    if (run.SAVOPT.SVFSCO > 0 && r > 0 && args.model_cov != nullptr) {
      const int mode = Cf || kind == 3 ? 1 : 0;
      out.score_weights.assign(static_cast<std::size_t>(r) * p, 0.0);
      // Under a mean structure the row of the constant V999 (the last
      // measured variable in ascending order) holds means, not covariances:
      // the scores regress the factors on the deviations from the means
      // only, so V999 enters the weights as a variable of its own, unrelated
      // to the others (its weights are then 0).
      std::vector<double> joint = out.ordered_cov;
      const bool constant = Mn && std::find(b.IVLIST, b.IVLIST + b.NIV, 999) != b.IVLIST + b.NIV;
      if (constant)
        for (int j = 1; j <= pr; ++j)
          if (j != p) joint[packed(p, j) - 1] = 0.0;
      if (!FACOEF(run, joint.data(), p, r, mode, args.S, out.perm.data(), out.score_weights.data()))
        out.score_weights.clear();
    }
    // 12. The matrices' interface records and the correlation matrix.
    if (!P && args.model_cov != nullptr && pr > 0) {
      const int size = pr * (pr + 1) / 2;
      if (run.PRTINF.JPRCOV != 0)
        ZVIDBL(run, "MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", out.ordered_cov.data(), 1,
               size);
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
        PRISYM(run, corr.data(), labels, corr.data(), out.codes.data(), out.perm.data(), 0, pr);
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

  // 13. The save file (no file when factor scores were asked and their
  // coefficients could not be computed).
  if (save_on && args.save != nullptr && !(run.SAVOPT.SVFSCO > 0 && out.score_weights.empty())) {
    SaveDataInput in = *args.save;
    in.labels = labels;
    // The saved columns hold the m measured variables of the case records;
    // the constant V999 (last in ascending order) is not one of them, so the
    // factor labels follow the first m labels.
    std::string save_labels;
    if (in.measured < p) {
      save_labels.assign(labels, 8 * static_cast<std::size_t>(std::max(in.measured, 0)));
      save_labels.append(labels + 8 * static_cast<std::size_t>(p), 8 * static_cast<std::size_t>(r));
      in.labels = save_labels.data();
    }
    in.factors = r;
    in.score_weights = out.score_weights.empty() ? nullptr : out.score_weights.data();
    in.variable_order = out.variable_order.empty() ? nullptr : out.variable_order.data();
    SAVDAT(run, in);
  }

  // 14. Beta into the B form.
  if (b.BOFFD == 1) {
    for (int j = 1; j <= M; ++j)
      for (int i = 1; i <= M; ++i) {
        const int code = args.isb[static_cast<std::size_t>(j - 1) * M + i - 1];
        double* v = nullptr;
        if (code > 0)
          v = &args.betr[code - 1];
        else if (code < -1)
          v = &args.betr1[-code - 2];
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

  // 2. The standard errors of the effects, with the store in the B form
  // they are differentiated by: indirect, then total; robust ones too.
  const bool effects = run.PRTINF.JEFFCT != 0 || run.item(OUT_EFFECTS) != 0;
  EffectModel em;
  if (effects && M > 0) {
    em.isg = args.isg;
    em.isb = args.isb;
    em.gamr = args.gamr;
    em.gamr1 = args.gamr1;
    em.betr = args.betr;
    em.betr1 = args.betr1;
    effect_totals(run, em);
    if (run.PRTINF.JEFFCT != 0) {
      EffectArrays& e = out.effects;
      SE4EFF(run, em, args.cov, divisor, true, e.se_indirect_dd, e.se_indirect_di);
      SE4EFF(run, em, args.cov, divisor, false, e.se_total_dd, e.se_total_di);
      if (k > 0) {
        SE4EFF(run, em, args.robust_cov, divisor, true, e.rse_indirect_dd, e.rse_indirect_di);
        SE4EFF(run, em, args.robust_cov, divisor, false, e.rse_total_dd, e.rse_total_di);
      }
    }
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
    if (a > 0.0 || out.robust)
      out.rz[j] = std::fabs(out.rse[j]) > 1.0e-38 ? estimates[j] / out.rse[j] : 1.0e38;
  }

  // 17. Fit summary, the parameter records and the parameter tables.
  std::vector<std::int32_t> vlist, flist;
  int first_between = 0;
  VarianceEntries entries;
  // The group's covariance flag (RECVAR): a /COVARIANCES section, or
  // auxiliary variables under MISSING=ML.
  const bool covariances = b.HASCOV != 0;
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
      if (run.PRTINF.JEFFCT != 0 && M > 0) {
        const EffectArrays& e = out.effects;
        auto width = [&](const std::vector<double>& v) {
          return FMTPGB(v.data(), static_cast<int>(v.size()), d);
        };
        out.w = std::max({out.w, width(e.se_total_di), width(e.se_indirect_di)});
        if (b.NFBET > 0) out.w = std::max({out.w, width(e.se_total_dd), width(e.se_indirect_dd)});
        if (b.BOFFD == 1 && args.reduced_form != nullptr)
          out.w = std::max(out.w, FMTPGB(args.reduced_form, M * N, d));
        if (out.robust && !e.rse_total_di.empty())
          out.w = std::max({out.w, width(e.rse_total_di), width(e.rse_indirect_di), width(e.rse_total_dd),
                            width(e.rse_indirect_dd)});
      }
      // 17d. The label lists, the first between-level equation and the
      // parameters shown without a standard error.
      PASS(run, vlist, flist);
      if (run.MultilevelMode == kMultilevelMUML && run.IGROUP % 2 == 0)
        first_between = N1BTWN(args.isg, M, N, b.NIV);
      function_se(run, args, out.se.data(), 2);
      // 17e. A moderation analysis prints its equations in equation form.
      if (moderation && run.PRTINF.JTABLE != 0) {
        if (SHOWMSG(run, 3, 104)) {
          report_blank(run);
          report(run, " *** NOTE *** MODERATOR EQUATIONS FORCE TABLE = EQUATION.");
        }
        run.PRTINF.JTABLE = 0;
      }
      // 17f. The equations.
      ParameterPrintInput in = print_input(args, out, labels, vlist, flist, first_between);
      if (run.PRTINF.JTABLE == kTableMatrix) {
        PRIEQM(run, in);
      } else if (run.PRTINF.JTABLE == kTableEquation) {
        PRIEQU(run, in, 0);
        if (b.NDF > 0) PRIEQU(run, in, 1);
      }
      if (run.PRTINF.JTABLE != kTableCompact)
        stage_two_note(run, args, " FREE LOADINGS OF DEPENDENT MEASURE VARIABLES ON F1 ABOVE, ARE",
                       " FIXED AT THE VALUES ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
      // 17g. The variances and covariances of the independent variables.
      if (!moderation || c == 3) {
        if (run.PRTINF.JTABLE == kTableMatrix) {
          PRIVRM(run, in);
          if (covariances) PPVC(run, args.isp, entries, 1);
        } else if (run.PRTINF.JTABLE == kTableEquation) {
          PRIVAR(run, in, entries, 0);
          if (covariances) PRIVAR(run, in, entries, 1);
        }
        if (run.PRTINF.JTABLE != kTableCompact)
          stage_two_note(run, args, " FREE ERROR VARIANCES ABOVE, ARE FIXED AT THE VALUES",
                         " ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
      }
    }
  }

  // 19. Standard deviations of the independent variables.
  out.sd_ind.assign(N, 0.0);
  for (int j = 1; j <= N; ++j)
    out.sd_ind[j - 1] = signed_root(VALP(j, j, args.isp, args.phir, b.N2, args.phir1));
  if (!P) {
    ZVIDBL(run, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.", out.sd_dep.data(), 1, M);
    ZVIDBL(run, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS.", out.sd_ind.data(), 1, N);
  }
  // 20. The effects and their decomposition.
  if (effects && M > 0) {
    em.sd_dep = out.sd_dep.data();
    em.sd_ind = out.sd_ind.data();
    EFFCALC(run, em, out.effects);
  }
  if (a > 0.0) out.robust = false;
  if (run.PRTINF.JEFFCT != 0 && M > 0 && run.PRTINF.JTABLE != kTableCompact && !P) {
    ParameterPrintInput in = print_input(args, out, labels, vlist, flist, first_between);
    EFFECT(run, in, out.effects);
  }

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

  // 22. This method's records of the technical data file, when /OUTPUT
  // has opened it.
  if (run.item(OUT_PRESENT) > 0 && run.units.is_open(run.IOUNIT.output_data) &&
      (run.ClusterVariable <= 0 || run.MultilevelMode == kMultilevelML)) {
    if (run.item(OUT_EFFECTS) != 0 && M > 0 && !out.effects.dd.empty()) OUTEFF(run, out.effects, M, N);
    if (run.item(OUT_SSOLUTION) != 0) OUTSTD(run, args, out.sd_dep.data(), out.sd_ind.data());
    if (run.item(OUT_RSQUARE) != 0 && !out.rsquared.empty()) technical_record(run, out.rsquared);
    // The factor means of a potential structured means model, when the
    // fit statistics could form them (a negative test degrees of freedom
    // carries the reasons why not).
    const PstatArguments& fs = args.statistics;
    if (run.item(OUT_FM) != 0 && run.ModelStatistics.StructuredMeansDf >= 0 && fs.factor_means != nullptr &&
        fs.nfactors > 0)
      technical_record(run, std::vector<double>(fs.factor_means, fs.factor_means + fs.nfactors));
    if (run.item(OUT_UNIVARIATE) != 0) univariate_records(run, p);
    technical_record(run, out.sd_dep);
    technical_record(run, out.sd_ind);
  }

  // 24. The compact tables or the standardized solution, then the end
  // banner.
  if (!P) {
    ParameterPrintInput in = print_input(args, out, labels, vlist, flist, first_between);
    if (run.PRTINF.JTABLE == kTableCompact) {
      CompactWidths cw{out.w_estimates, out.w_se, out.w_z, out.w_rse, out.w_rz};
      PRIZAV(run, in, cw);
      if (c == 3 || !moderation) PRIVRS(run, in, cw);
      if (run.PRTINF.JEFFCT != 0 && M > 0 && !out.effects.dd.empty()) EFFCTS(run, in, out.effects, cw);
    } else if (c == 3 || !moderation) {
      out.robust = false;
      in.robust = false;
      in.p = std::max(out.w_estimates, 1);
      PRIEQU(run, in, 2);
      if (covariances) PRIVAR(run, in, entries, 2);
    }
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
  // 25. The standard errors set aside in step 17d back to 0.
  function_se(run, args, out.se.data(), 3);
  // S back into moment form.
  if (!moderation && Mc && args.S != nullptr) {
    std::vector<double> v(p);
    MMANDS(args.residual, args.S, v.data(), p, 1);
  }
}

}  // namespace zav
