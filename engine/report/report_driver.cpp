// OUTPUT, the report of one method for one group. It decides which
// sections appear, works out the standard errors, test statistics and
// model-based standard deviations the sections share, calls the section
// printers and writes the method's result tables to the interface file.
// Sections whose routines are not part of the engine yet are left out:
// the reliability coefficients of a group of several, the
// reliability coefficient or user-defined function of a one-group run,
// and the Lagrange-multiplier scratch records.
#include "report/report_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "factor/factor.h"
#include "model/code_matrices.h"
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

void prob_line(Run& run, double p) {
  report(run, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS" + edit_F(p, 12, 5));
}

// Step 1 of OUTPUT: intraclass correlations of a two-level group, the
// Anderson-Darling and Neyman tests and the GLS homogeneity tests.
void several_group_blocks(Run& run, const OutputArguments& args, int c, int t, bool printing) {
  BWVarsRecord& b = run.BWVARS;
  ModelStatisticsStore& s = run.ModelStatistics;
  // The group's reliability coefficients: the measured variables less the
  // constant (under a mean structure or ANALYSIS=AM), or the dependent V's
  // of a covariate model.
  if (args.reliability != nullptr) INFOUTG(run, *args.reliability);
  if (!printing) return;
  GAJO(run, c, t);
  const int p = b.NDV + b.NIV;
  if (args.reliability != nullptr && args.labels != nullptr && run.TECH.MODERA == 0) {
    const bool constant = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
    PSTATG(run, args.labels, run.RELINF.COVBASED ? b.NDV : p - (constant ? 1 : 0));
  }
  if ((run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
       run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML) &&
      run.IGROUP % 2 == 1 && args.intraclass != nullptr) {
    report_blank(run);
    report(run, "  MODEL-BASED INTRACLASS CORRELATIONS");
    report(run, "  -----------------------------------");
    for (int i = 0; i < p; ++i)
      report(run, "  " + edit_F(args.intraclass[i], 8, 3) + "  " +
                      (args.labels != nullptr ? std::string(args.labels + 8 * i, 8) : std::string(8, ' ')));
  }
  if (run.SPECIFICATIONS.MissingMode != kMissingML && run.SPECIFICATIONS.MissingMode != kMissingTS) return;
  const int u = s.PatternCount, m = s.PatternThreshold;
  auto cases_line = [&]() {
    report_blank(run);
    if (s.PatternCasesUsed < b.NCASES) {
      report(run, " " + edit_words(s.PatternCasesUsed, 6) + " CASES OUT OF" + edit_count(b.NCASES, 6) +
                      " WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS,");
      report(run, "        AFTER ERASING PATTERNS HAVING" + edit_I(m, 2) + " OR FEWER CASES.");
    } else {
      report(run,
             "  ALL" + edit_count(b.NCASES, 7) + " CASES WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS.");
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
  in.se = out.se_shown.data();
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
  if (run.SPECIFICATIONS.INDATA != 3 || run.NGRDEF > 1 || !run.units.is_open(unit)) return {};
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
  const DataScratchLayout layout =
      data_scratch_layout(run, run.SPECIFICATIONS.INDATA == 3, b.NCASEV, b.NV, 0);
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
      const double central =
          central_phi(i, j, args.isp, args.phir, args.phir1, constant_column(b.IANALY, b.NIV));
      v.push_back(product != 0.0 ? central / product : 0.0);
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

namespace {

// What every step of one call reads: the method c, the theory t, the
// robust kind k, the sizes, P (the report prints nothing), Mn (a mean
// structure), Mc (moments in moment form), Cf (categorical variables or a
// correlation structure), the moderation switch and the labels of the
// printed tables (blanks when the caller has none).
struct OutputCall {
  int c = 3, t = 0, k = 0, q = 0, M = 0, N = 0, p = 0, r = 0, kind = 0;
  bool P = false, Mn = false, Mc = false, Cf = false, moderation = false;
  std::string blank_labels;
  const char* labels = nullptr;
};

OutputCall output_call(Run& run, const OutputArguments& args) {
  const BWVarsRecord& b = run.BWVARS;
  OutputCall o;
  o.c = args.method;
  o.t = args.theory;
  o.k = args.robust_kind;
  o.q = b.NFREE;
  o.M = b.NDV + b.NDF;
  o.N = b.NIV + b.NIF + b.NE + b.ND;
  o.p = b.NDV + b.NIV;
  o.r = args.factors;
  o.kind = b.IANALY;
  o.P = printing_suppressed(run);
  o.Mn = o.kind == 1 || o.kind == 3 || o.kind == 12 || o.kind == 9;
  o.Mc = o.kind == 1 || o.kind == 3 || o.kind == 12;
  o.Cf = b.CategoricalList[kMaxListVariables] > 0 || run.CorrelationStructureCount > 0;
  o.moderation = run.TECH.MODERA != 0;
  o.blank_labels.assign(8 * static_cast<std::size_t>(o.p + o.r), ' ');
  o.labels = args.labels != nullptr ? args.labels : o.blank_labels.data();
  return o;
}

// 8. The save gate (its notes also under P).
bool save_gate(Run& run, const OutputArguments& args, const OutputCall& o) {
  const bool raw_data = args.save != nullptr && args.save->X != nullptr;
  const SaveOptions& so = run.SAVOPT;
  if (!(so.SVCONT > 0 || so.SVFSCO > 0 || so.SVPOST != 0 || so.SVSIMS != 0 || so.SVQUAS != 0 ||
        so.SVGUTT > 0))
    return false;
  return SAVE_GATE(run, raw_data, run.SimPresent, o.r > 0, args.raw_analysis, run.item(OUT_LISTING) == 1);
}

// 5. The lines of the standard errors set to 0, and the correlations of
// the estimates (/PRINT PARAMETERS=YES).
void standard_error_notes(Run& run, const OutputArguments& args, const OutputResults& out,
                          const OutputCall& o) {
  if (o.P || o.q <= 0) return;
  zero_variance_lines(run, run.IOUNIT.report, args.names, out.se_zeroed);
  zero_variance_lines(run, run.IOUNIT.report, args.names, out.rse_zeroed);
  // The estimation differentiates the Beta terms with respect to B (the
  // printed sign), so its covariance matrix already pairs with the printed
  // estimates; STPARA works on a copy.
  if (run.PRTINF.JPARA != 0 && args.cov != nullptr) {
    std::vector<double> corr(args.cov, args.cov + static_cast<std::size_t>(o.q) * (o.q + 1) / 2);
    STPARA(run, corr.data(), args.names, o.c, o.t, o.q);
  }
}

// 7. Residuals: against the saturated model's moments of incomplete data,
// then (moments turned into covariance form) against S.
void residuals(Run& run, const OutputArguments& args, const OutputCall& o) {
  const int p = o.p;
  ResidualInput ri;
  ri.labels = o.labels;
  ri.S = args.S;
  ri.method = o.c;
  ri.theory = o.t;
  // A CV, RAW or RM analysis shows its residuals in its fitting order too.
  const std::vector<std::int32_t>& fitting = run.CvRmSettings.FittingOrder;
  if (static_cast<int>(fitting.size()) >= p) ri.order = fitting.data();
  if (args.third_order) ri.third_order = [&args] { args.third_order(3); };
  std::vector<double> residual_work(static_cast<std::size_t>(p) * (p + 1) / 2 + 1, 0.0);
  if (args.incomplete && args.saturated != nullptr && args.residual != nullptr && !o.P) {
    std::vector<double> saturated(args.saturated, args.saturated + p * (p + 1) / 2);
    RESDMIS(run, ri, args.residual, saturated.data(), residual_work.data());
  }
  if (o.Mc && args.S != nullptr && args.residual != nullptr) {
    std::vector<double> v(p);
    MMANDS(args.residual, args.S, v.data(), p, 4);
  }
  if (!o.P && args.S != nullptr && args.residual != nullptr && p > 0)
    RESID(run, ri, args.residual, residual_work.data());
}

// 9. The model covariance matrix in ascending variable order (printed
// under /PRINT COVARIANCE=YES).
void model_covariance_matrix(Run& run, const OutputArguments& args, OutputResults& out, const OutputCall& o) {
  const int pr = o.p + o.r;
  out.ordered_cov.assign(static_cast<std::size_t>(pr) * (pr + 1) / 2, 0.0);
  out.codes.assign(pr, 0);
  out.perm.assign(pr, 0);
  int m = -2;
  if (!o.P && run.PRTINF.JPRCOV != 0) {
    GAJO(run, o.c, o.t);
    HTMWRI(run, 15);
    report_blank(run);
    report_blank(run);
    report(run, "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES");
    report_blank(run);
    m = 2;
  }
  if (args.model_cov != nullptr && pr > 0)
    PRISYM(run, args.model_cov, o.labels, out.ordered_cov.data(), out.codes.data(), out.perm.data(), m, pr);
  if (m == 2 && args.third_order) args.third_order(2);
}

// 11. The note of the factor score coefficients for the save file
// (computed with the other values before the report).
void factor_score_coefficients(Run& run, const OutputResults& out) {
  if (run.SAVOPT.SVFSCO > 0) factor_score_note(run, out.score_outcome);
}

// 12, first: the binary pattern summary of a CV, RAW or RM analysis whose
// model does not carry the L letter, from the probabilities of the value 0
// that the estimation left (the pattern variables by ascending V number,
// then the end mark) and the group's cases, copied with room for the six
// score columns after the case-record columns.
void binary_pattern_summary(Run& run, const OutputArguments& args, OutputResults& out, const OutputCall& o) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool l_form = cv.CvL || cv.RmL || (o.kind == 10 ? cv.CvForm : cv.RmForm) < 0;
  if (o.kind < 10 || o.kind > 12 || l_form || args.pattern_cases == nullptr) return;
  const SaveDataInput& c = *args.pattern_cases;
  const int nb = static_cast<int>(cv.BinaryProbabilities.size()) - 1;
  if (nb < 1 || nb > o.p || c.X == nullptr || c.cases <= 0 || c.columns < nb) return;
  const int n = c.cases, nv = c.columns;
  std::vector<double> X(static_cast<std::size_t>(n) * (nv + 6), 0.0);
  std::copy(c.X, c.X + static_cast<std::size_t>(n) * nv, X.begin());
  std::vector<double> Q(cv.BinaryProbabilities), LO(static_cast<std::size_t>(nb) + 1),
      HI(static_cast<std::size_t>(nb) + 1), variation(static_cast<std::size_t>(nb), 0.0);
  if (cv.QSuffix)
    std::copy_n(cv.BinaryUntransformed.begin(), std::min<std::size_t>(cv.BinaryUntransformed.size(), nb),
                variation.begin());
  std::vector<int> vnums(static_cast<std::size_t>(std::max(o.p, 1)));
  SETDX(run, vnums.data());
  BinaryPatternInputs in;
  in.n = n;
  in.nb = nb;
  in.nv = nv;
  in.vnums = vnums.data();
  in.quasi = cv.QSuffix;
  const bool scored = PRPATB(run, n, X.data(), Q.data(), variation.data(), LO.data(), HI.data(), in) == 0;
  // The scores the save step writes after the case-record columns.
  if (scored && (run.SAVOPT.SVSIMS != 0 || run.SAVOPT.SVQUAS != 0))
    out.pattern_scores.assign(X.begin() + static_cast<std::ptrdiff_t>(n) * nv, X.end());
}

// The fitting order of a CV, RAW or RM analysis whose model lists its
// measured variables out of ascending order (the computed order's rewrite
// of structure 3 made the chain's first variable the independent V): for
// each place of that order the ascending position of its variable, as
// PRMUSYM takes it; empty otherwise. The factors follow the variables of
// the same rank, so a model with more factors than variables keeps the
// ascending print alone.
std::vector<std::int32_t> permuted_order(Run& run, const OutputResults& out, const OutputCall& o) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool l_form = cv.CvL || cv.RmL || (o.kind == 10 ? cv.CvForm : cv.RmForm) < 0;
  const std::vector<std::int32_t>& fitting = cv.FittingOrder;
  const int p = o.p;
  if (o.kind < 10 || o.kind > 12 || l_form || p < 1 || o.r > p || static_cast<int>(fitting.size()) < p ||
      static_cast<int>(out.perm.size()) < p)
    return {};
  std::vector<int> listed(static_cast<std::size_t>(p));
  SETDX(run, listed.data());
  if (std::is_sorted(listed.begin(), listed.end())) return {};
  std::vector<std::int32_t> ascending(static_cast<std::size_t>(p) + 1, 0), order;
  for (int k = 0; k < p; ++k)
    if (out.perm[k] >= 1 && out.perm[k] <= p) ascending[out.perm[k]] = k + 1;
  for (int i = 0; i < p; ++i) {
    const int place = fitting[static_cast<std::size_t>(i)];
    if (place < 1 || place > p || ascending[place] == 0) return {};
    order.push_back(ascending[place]);
  }
  std::vector<std::int32_t> seen(order);
  std::sort(seen.begin(), seen.end());
  for (int i = 0; i < p; ++i)
    if (seen[static_cast<std::size_t>(i)] != i + 1) return {};
  return order;
}

// 12. The matrices' interface records and the correlation matrix; with a
// permuted order (above) the covariance matrix is shown once more in it,
// and the records and the correlation matrix follow it.
void model_matrices(Run& run, const OutputArguments& args, OutputResults& out, const OutputCall& o) {
  const int pr = o.p + o.r;
  if (!o.P) binary_pattern_summary(run, args, out, o);
  if (o.P || args.model_cov == nullptr || pr <= 0) return;
  const int size = pr * (pr + 1) / 2;
  std::vector<std::int32_t> order = permuted_order(run, out, o);
  std::vector<std::int32_t> order_codes(static_cast<std::size_t>(pr), 0),
      order_perm(static_cast<std::size_t>(size), 0);
  const bool permuted = !order.empty() && run.PRTINF.JPRCOV != 0;
  if (permuted) {
    report_blank(run);
    report_blank(run);
    report(run, "  MODEL COVARIANCE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:");
    report_blank(run);
    PRMUSYM(run, o.labels, out.ordered_cov.data(), order.data(), order_codes.data(), order_perm.data(), pr,
            out.codes.data());
  }
  if (run.PRTINF.JPRCOV != 0)
    ZVIDBL(run, "MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", out.ordered_cov.data(), 1, size);
  if (run.PRTINF.JPRCOR == 0) return;
  GAJO(run, o.c, o.t);
  HTMWRI(run, 16);
  std::vector<double> corr = out.ordered_cov;
  std::vector<int> kd(pr + 1);
  STAND(corr.data(), pr, kd.data(), out.ordered_cov.data());
  if (o.Mn) ZROROW(corr.data(), o.p);
  report_blank(run);
  report_blank(run);
  report(run, "  MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES");
  report_blank(run);
  if (order.empty()) {
    PRISYM(run, corr.data(), o.labels, corr.data(), out.codes.data(), out.perm.data(), 0, pr);
  } else {
    // Already in the fitting order when the covariance matrix was shown
    // in it; otherwise PRMUSYM puts it there.
    if (permuted) order[0] = -order[0];
    PRMUSYM(run, o.labels, corr.data(), order.data(), order_codes.data(), order_perm.data(), pr,
            out.codes.data());
  }
  ZVIDBL(run, "MODEL CORRELATION MATRIX FOR MEASURED AND LATENT VARIABLES", corr.data(), 1, size);
}

// 10. Variable order of the case records.
void variable_order(Run& run, OutputResults& out, const OutputCall& o) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = o.p;
  if (b.NDV <= 0 || b.NIV <= 0) return;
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
void save_file(Run& run, const OutputArguments& args, const OutputResults& out, const OutputCall& o) {
  if (args.save == nullptr || (run.SAVOPT.SVFSCO > 0 && out.score_weights.empty())) return;
  const int p = o.p, r = o.r;
  SaveDataInput in = *args.save;
  in.labels = o.labels;
  // The saved columns hold the m measured variables of the case records;
  // the constant V999 (last in ascending order) is not one of them, so the
  // factor labels follow the first m labels.
  std::string save_labels;
  if (in.measured < p) {
    save_labels.assign(o.labels, 8 * static_cast<std::size_t>(std::max(in.measured, 0)));
    save_labels.append(o.labels + 8 * static_cast<std::size_t>(p), 8 * static_cast<std::size_t>(r));
    in.labels = save_labels.data();
  }
  in.factors = r;
  in.score_weights = out.score_weights.empty() ? nullptr : out.score_weights.data();
  in.variable_order = out.variable_order.empty() ? nullptr : out.variable_order.data();
  // The pattern scores of a CV, RAW or RM analysis exist only when its
  // binary pattern summary computed them: a model with the L letter has
  // no summary, and one whose pattern variables hold a value other than 0
  // and 1 stops it with its message. The scores are then values of
  // nothing (the cases' ranks against the model's Guttman patterns were
  // never formed), so the file is not written rather than filled.
  const bool pattern_kind = o.kind >= 10 && o.kind <= 12;
  if (pattern_kind && (run.SAVOPT.SVSIMS != 0 || run.SAVOPT.SVQUAS != 0) && run.SAVOPT.SVFSCO <= 0 &&
      !(run.SAVOPT.SVGUTT > 0 && in.binaries > 0) && run.SAVOPT.SVPOST == 0) {
    if (out.pattern_scores.empty()) {
      not_available(run, "SAVING PATTERN SCORES WITHOUT THE BINARY PATTERN SUMMARY", Unavailable::Note,
                    false);
      return;
    }
    in.extra_block = out.pattern_scores.data();
  }
  SAVDAT(run, in);
}

// What the parameter tables print in this call.
struct ParameterTables {
  std::vector<std::int32_t> vlist, flist;
  int first_between = 0;
  VarianceEntries entries;
};

// 17a. One group: the heading and the fit summary (PSTAT). A moderation
// analysis fits each group on its own: each group has its summary.
void fit_summary(Run& run, const OutputArguments& args, const OutputCall& o) {
  if (run.NGRDEF > 1 && run.TECH.MODERA == 0) return;
  GAJO(run, o.c, o.t);
  PstatArguments st = args.statistics;
  st.condition_flag = run.ConditionFlag;
  st.method_code = o.c;
  st.elliptical = o.t;
  st.correction_kind = o.k;
  PSTAT(run, st);
}

// 18. One group: the user-defined function, or the reliability
// coefficient rho, with its standard errors.
void function_results(Run& run) {
  const ModelStatisticsStore& st = run.ModelStatistics;
  if (run.NGRDEF > 1 || st.S(78) == kStatisticMark) return;
  const int items = st.S(79) != kStatisticMark ? 3 : 2;
  auto padded = [](std::string t, std::size_t width) {
    t.resize(width, ' ');
    return t;
  };
  report_blank(run);
  if (GOTSEC(run, SEC_FUNCTION, run.NGRDEF)) {
    const char* names[3] = {"USER-DEFINED FUNCTION", "STANDARD ERROR OF USER-DEFINED FUNCTION",
                            "CORRECTED STANDARD ERROR OF USER-DEFINED FUNCTION"};
    report(run, "  RESULTS FOR USER-DEFINED FUNCTION");
    report(run, "  " + std::string(33, '-'));
    for (int k = 0; k < items; ++k)
      report(run, "  " + padded(names[k], 50) + "=" + edit_F(st.S(77 + k), 12, 4));
  } else {
    const char* names[3] = {"RHO", "STANDARD ERROR", "CORRECTED STANDARD ERROR"};
    report(run, "  RESULTS FOR RELIABILITY COEFFICIENT RHO");
    report(run, "  " + std::string(39, '-'));
    for (int k = 0; k < items; ++k)
      report(run, "  " + padded(names[k], 24) + " =" + edit_F(st.S(77 + k), 12, 4));
  }
}

// 17b. The interface records of the codes, the fixed and free values and
// the standard errors; 17c the print widths.
void parameter_records_and_widths(Run& run, const OutputArguments& args, OutputResults& out,
                                  const OutputCall& o) {
  const BWVarsRecord& b = run.BWVARS;
  const int M = o.M, N = o.N, q = o.q;
  ZVIINT(run, "PHI MATRIX", args.isp, 1, b.N2 > 0 ? b.N2 : N * (N + 1) / 2);
  ZVIINT(run, "GAMMA MATRIX", args.isg, M, N);
  ZVIINT(run, "BETA MATRIX", args.isb, M, M);
  std::vector<double> fixed;
  fixed.insert(fixed.end(), args.phir1, args.phir1 + b.NXPHI);
  fixed.insert(fixed.end(), args.gamr1, args.gamr1 + b.NXGAM);
  fixed.insert(fixed.end(), args.betr1, args.betr1 + b.NXBET);
  std::vector<double> estimates;
  estimates.insert(estimates.end(), args.phir, args.phir + b.NFPHI);
  estimates.insert(estimates.end(), args.gamr, args.gamr + b.NFGAM);
  estimates.insert(estimates.end(), args.betr, args.betr + b.NFBET);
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
}

// 17d-g. The label lists and the first between-level equation; the
// equations and the variances and covariances of the independent
// variables in the form /PRINT TABLE= asks for.
void parameter_tables(Run& run, const OutputArguments& args, const OutputResults& out, const OutputCall& o,
                      ParameterTables& t) {
  const BWVarsRecord& b = run.BWVARS;
  PASS(run, t.vlist, t.flist);
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML && run.IGROUP % 2 == 0)
    t.first_between = N1BTWN(args.isg, o.M, o.N, b.NIV);
  // A moderation analysis prints its equations in equation form.
  if (o.moderation && run.PRTINF.JTABLE != 0) {
    if (SHOWMSG(run, 3, 104)) {
      report_blank(run);
      report(run, " *** NOTE *** MODERATOR EQUATIONS FORCE TABLE = EQUATION.");
    }
    run.PRTINF.JTABLE = 0;
  }
  ParameterPrintInput in = print_input(args, out, o.labels, t.vlist, t.flist, t.first_between);
  if (run.PRTINF.JTABLE == kTableMatrix) {
    PRIEQM(run, in);
  } else if (run.PRTINF.JTABLE == kTableEquation) {
    PRIEQU(run, in, 0);
    if (b.NDF > 0) PRIEQU(run, in, 1);
  }
  if (run.PRTINF.JTABLE != kTableCompact)
    stage_two_note(run, args, " FREE LOADINGS OF DEPENDENT MEASURE VARIABLES ON F1 ABOVE, ARE",
                   " FIXED AT THE VALUES ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
  if (o.moderation && o.c != 3) return;
  // The group's covariance flag (RECVAR): a /COVARIANCES section, or
  // auxiliary variables under MISSING=ML.
  const bool covariances = b.HASCOV != 0;
  if (run.PRTINF.JTABLE == kTableMatrix) {
    PRIVRM(run, in);
    if (covariances) PPVC(run, args.isp, t.entries, 1);
  } else if (run.PRTINF.JTABLE == kTableEquation) {
    PRIVAR(run, in, t.entries, 0);
    if (covariances) PRIVAR(run, in, t.entries, 1);
  }
  if (run.PRTINF.JTABLE != kTableCompact)
    stage_two_note(run, args, " FREE ERROR VARIANCES ABOVE, ARE FIXED AT THE VALUES",
                   " ESTIMATED IN STAGE 1 RELIABILITY MODEL, ABOVE.");
}

// 19. The interface records of the model-based standard deviations.
void deviation_records(Run& run, const OutputResults& out, const OutputCall& o) {
  if (o.P) return;
  ZVIDBL(run, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS.", out.sd_dep.data(), 1, o.M);
  ZVIDBL(run, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS.", out.sd_ind.data(), 1, o.N);
}

// LMHPOS: unit 1 positioned behind the records the estimation wrote for
// the Lagrange multiplier test (the information matrix twice and, with
// equality constraints, the constraint rows, the multipliers' matrix and
// the multipliers, then the rows of the middle matrix when the robust
// statistics or the LS solution's estimation wrote them).
void LMHPOS(Run& run) {
  const int unit = run.IOUNIT.job_scratch;
  run.units.rewind(unit);
  std::vector<unsigned char> skip;
  const int q = information_constraint_rows(run);
  const int records = 2 + (q > 0 ? 2 * q + 1 : 0) + (run.LmMiddleMatrices() ? run.RunTotals.JLPGB : 0);
  for (int k = 0; k < records; ++k) run.units.read_unformatted(unit, skip);
}

// 23. The model-based standard deviations behind them, which the LM test
// reads for its standardized changes.
void lm_scratch_records(Run& run, const OutputResults& out, const OutputCall& o) {
  if (!run.LMTON || o.P || !run.units.is_open(run.IOUNIT.job_scratch)) return;
  if (run.IGROUP <= 1) LMHPOS(run);
  std::vector<double> dep(out.sd_dep.begin(), out.sd_dep.end()), ind(out.sd_ind.begin(), out.sd_ind.end());
  dep.resize(static_cast<std::size_t>(std::max(o.M, 0)), 0.0);
  ind.resize(static_cast<std::size_t>(std::max(o.N, 0)), 0.0);
  run.units.write_unformatted(run.IOUNIT.job_scratch, dep.data(), dep.size() * sizeof(double));
  run.units.write_unformatted(run.IOUNIT.job_scratch, ind.data(), ind.size() * sizeof(double));
}

// 20. The decomposition of effects (EFFECT=YES, not TABLE=COMPACT).
void effects_section(Run& run, const OutputArguments& args, OutputResults& out, const OutputCall& o,
                     const ParameterTables& t) {
  if (out.agls_factor > 0.0) out.robust = false;
  if (run.PRTINF.JEFFCT == 0 || o.M <= 0 || run.PRTINF.JTABLE == kTableCompact || o.P) return;
  ParameterPrintInput in = print_input(args, out, o.labels, t.vlist, t.flist, t.first_between);
  EFFECT(run, in, out.effects);
}

// 22. This method's records of the technical data file, when /OUTPUT has
// opened it and no model-based bootstrap is still estimating on the
// sample (MBB -1, or -9999 after its transformation failed).
void technical_data_records(Run& run, const OutputArguments& args, const OutputResults& out,
                            const OutputCall& o) {
  if (run.item(OUT_PRESENT) <= 0 || run.SIMINF.MBB < 0 || !run.units.is_open(run.IOUNIT.output_data) ||
      (run.SPECIFICATIONS.ClusterVariable > 0 && run.SPECIFICATIONS.MultilevelMode != kMultilevelML))
    return;
  const int M = o.M;
  if (run.item(OUT_EFFECTS) != 0 && M > 0 && !out.effects.dd.empty()) OUTEFF(run, out.effects, M, o.N);
  if (run.item(OUT_SSOLUTION) != 0) OUTSTD(run, args, out.sd_dep.data(), out.sd_ind.data());
  if (run.item(OUT_RSQUARE) != 0 && !out.rsquared.empty()) technical_record(run, out.rsquared);
  // The factor means of a potential structured means model, when the fit
  // statistics could form them (a negative test degrees of freedom carries
  // the reasons why not).
  const PstatArguments& fs = args.statistics;
  if (run.item(OUT_FM) != 0 && run.ModelStatistics.StructuredMeansDf >= 0 && fs.factor_means != nullptr &&
      fs.nfactors > 0)
    technical_record(run, std::vector<double>(fs.factor_means, fs.factor_means + fs.nfactors));
  if (run.item(OUT_UNIVARIATE) != 0) univariate_records(run, o.p);
  technical_record(run, out.sd_dep);
  technical_record(run, out.sd_ind);
}

// 24. The compact tables or the standardized solution, then the end
// banner.
void standardized_solution_and_end(Run& run, const OutputArguments& args, OutputResults& out,
                                   const OutputCall& o, ParameterTables& t) {
  if (o.P) return;
  const bool covariances = run.BWVARS.HASCOV != 0;
  ParameterPrintInput in = print_input(args, out, o.labels, t.vlist, t.flist, t.first_between);
  if (run.PRTINF.JTABLE == kTableCompact) {
    CompactWidths cw{out.w_estimates, out.w_se, out.w_z, out.w_rse, out.w_rz};
    PRIZAV(run, in, cw);
    if (o.c == 3 || !o.moderation) PRIVRS(run, in, cw);
    if (run.PRTINF.JEFFCT != 0 && o.M > 0 && !out.effects.dd.empty()) EFFCTS(run, in, out.effects, cw);
  } else if (o.c == 3 || !o.moderation) {
    out.robust = false;
    in.robust = false;
    in.p = std::max(out.w_estimates, 1);
    PRIEQU(run, in, 2);
    if (covariances) PRIVAR(run, in, t.entries, 2);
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

}  // namespace

void OUTPUT(Run& run, OutputArguments& args, OutputResults& out) {
  const OutputCall o = output_call(run, args);
  if (o.Cf) run.PRTINF.JPRCOR = 1;
  if (run.NGRDEF > 1) several_group_blocks(run, args, o.c, o.t, !o.P);  // 1
  const bool save_on = save_gate(run, args, o);                         // 8
  if (!o.moderation) {
    CONDIT(run, args.status, args.constraint_status, args.names, run.ConditionFlag, o.t, o.c);  // 4
    standard_error_notes(run, args, out, o);                                                    // 5
    residuals(run, args, o);                                                                    // 7
    model_covariance_matrix(run, args, out, o);                                                 // 9
    factor_score_coefficients(run, out);                                                        // 11
    model_matrices(run, args, out, o);                                                          // 12
  }
  variable_order(run, out, o);                // 10
  if (save_on) save_file(run, args, out, o);  // 13
  ParameterTables tables;
  if (run.item(OUT_LISTING) == 1) {  // 17
    fit_summary(run, args, o);
    if (!o.P) {
      parameter_records_and_widths(run, args, out, o);
      parameter_tables(run, args, out, o, tables);
    }
  }
  function_results(run);                                                                // 18
  deviation_records(run, out, o);                                                       // 19
  effects_section(run, args, out, o, tables);                                           // 20
  if (!out.rsquared.empty()) corrected_rsquared_record(run, out.rsquared.data(), o.M);  // 21
  technical_data_records(run, args, out, o);                                            // 22
  lm_scratch_records(run, out, o);                                                      // 23
  standardized_solution_and_end(run, args, out, o, tables);                             // 24
  // 25. S back into moment form.
  if (!o.moderation && o.Mc && args.S != nullptr) {
    std::vector<double> v(o.p);
    MMANDS(args.residual, args.S, v.data(), o.p, 1);
  }
}

}  // namespace zav
