// PSTAT: the goodness-of-fit summary. The values come from
// run.ModelStatistics (INFOUT and the robust statistics); PSTAT decides,
// item by item, whether and how each is printed. A probability of a
// difference on zero degrees of freedom is undefined and is reported as
// such; a negative scaling correction of a difference is no correction.
// The normalized kurtosis is Mardia's, over sqrt(8 p'(p' + 2)/N) with p'
// the measured variables without the constant.
#include "robust/fit_summary.h"

#include <cmath>
#include <cstring>
#include <string>

#include "base/base.h"
#include "factor/factor.h"
#include "numerics/distributions.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/model_statistics_records.h"
#include "robust/statistic_tables.h"

namespace zav {

namespace {

// Prints the goodness-of-fit report from statistics already stored in the run. PSTAT builds a
// Summary for one call, and its run_summary sets the flags that later steps read, then calls those
// steps in the order of the printed page. Nearly every item is guarded: kMark, or a negative value
// where the quantity cannot be negative, means that it was not formed. A moderation analysis
// leaves early with a short report, and a nesting test skips the indices. The Wald comparison
// alone also changes the run, because it stores chi-squares and counts them.
constexpr double kMark = -9.0;

// Right-justifies text in w columns, and keeps the first w characters when the text is as long or
// longer. With w = 24, "RHO" gets 21 leading blanks, while "CORRECTED STANDARD ERROR" fills the
// field exactly.
std::string A(const std::string& text, int w) {
  if (static_cast<int>(text.size()) >= w) return text.substr(0, w);
  return std::string(w - text.size(), ' ') + text;
}
// A name at its own length padded on the right to w (Aw of a w-character
// table entry).
std::string name_w(const std::string& text, int w) {
  std::string s = text;
  // resize cuts as well as pads, so the result has exactly w characters and the "=" after it falls
  // in the same column for every name.
  s.resize(w, ' ');
  return s;
}
// The width is only an upper limit here: a shorter name is not padded. Callers that need aligned
// columns pass the result on to name_w through index, chi37 and the like.
std::string stat_name(int k, int w) { return STATNM_statistic(k).substr(0, w); }

// Holds references to the run, its statistics and the arguments, not copies, so all three must
// outlive the object. The short methods at the top each print one kind of line in fixed columns;
// the steps below them choose what to print. The flags at the end have real values only after
// run_summary has set them, so no step should be called before it.
class Summary {
 public:
  Summary(Run& run, const PstatArguments& args) : run(run), s(run.ModelStatistics), args(args) {}

  void blank() { report_blank(run); }
  void line(const std::string& text) { report(run, text); }
  void prob(double p) { line("  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS" + edit_F(p, 13, 5)); }
  void prob_above(double p) { line("  PROBABILITY VALUE FOR THE ABOVE STATISTIC IS" + edit_F(p, 18, 5)); }
  // The name gets 36 columns whatever length was asked of stat_name, so a longer table name is cut
  // here. Names that need more room go through index51.
  void index(const std::string& name, double v) {
    line("  " + name_w(name, 36).substr(0, 36) + "=" + edit_F(v, 10, 3));
  }
  void index51(const std::string& name, double v) {
    line("  " + name_w(name, 51).substr(0, 51) + "=" + edit_F(v, 10, 3));
  }
  void chi37(const std::string& name, double v, int df) {
    blank();
    line("  " + name_w(name, 37).substr(0, 37) + "=" + edit_F(v, 12, 3) + " ON" + edit_I(df, 6) +
         " DEGREES OF FREEDOM");
  }
  void chi51(const std::string& name, double v, int df) {
    blank();
    line("  " + name_w(name, 51).substr(0, 51) + "=" + edit_F(v, 12, 3) + " ON" + edit_I(df, 6) + " D.F.");
  }
  // Pass leading = false when a title line has just been printed and the statistic must follow it
  // directly, as the structured means test does.
  void chi(double v, int df, bool leading = true) {
    if (leading) blank();
    line("  CHI-SQUARE =" + edit_F(v, 13, 3) + " BASED ON" + edit_I(df, 8) + " DEGREES OF FREEDOM");
  }
  // Two degrees of freedom go on one line, numerator first. The probability comes from the caller;
  // nothing is computed here.
  void ftest(const std::string& name, double v, int d1, int d2, double p) {
    blank();
    line("  " + name_w(name, 44).substr(0, 44) + "=" + edit_F(v, 11, 3));
    line("  DEGREES OF FREEDOM  =" + edit_I(d1, 28) + "," + edit_I(d2, 6));
    line("  PROBABILITY VALUE FOR THE F-STATISTIC IS" + edit_F(p, 16, 5));
  }
  void aic(double a1, double a2, double a3, double a4) {
    blank();
    line("  INDEPENDENCE AIC =" + edit_F(a1, 12, 3) + "   INDEPENDENCE CAIC =" + edit_F(a2, 12, 3));
    line("         MODEL AIC =" + edit_F(a3, 12, 3) + "          MODEL CAIC =" + edit_F(a4, 12, 3));
  }
  void ci(double lower, double upper) {
    // An RMSEA bound cannot be negative, so a negative lower value, the mark included, says that
    // the interval was not formed. The test is on the lower bound alone, and the message then
    // takes the place of the interval.
    if (lower < 0.0) {
      line("  CANNOT COMPUTE BOUNDARY OF CONFIDENCE INTERVAL");
      return;
    }
    line("  " + edit_I(run.TECH.CILEVL, 2) + "% CONFIDENCE INTERVAL OF RMSEA  (" + edit_F(lower, 12, 3) +
         "," + edit_F(upper, 14, 3) + ")");
  }
  void nonpositive() { line("  NONPOSITIVE DEGREES OF FREEDOM. PROBABILITY COMPUTATIONS ARE UNDEFINED."); }
  void dashes() { line("  " + std::string(78, '-')); }
  // The wording depends on two facts: whether the model has means, in which case these indices
  // cover the covariance part only, and whether constraints were added to the independence model.
  // It reads the flag means, so run_summary must have set it first.
  void fit_heading() {
    const bool modified = run.IndependenceStore.ConstraintCount > 0;
    blank();
    if (!means) {
      line(modified ? "  FIT INDICES (BASED ON MODIFIED INDEPENDENCE MODEL)" : "  FIT INDICES");
      line("  -----------");
    } else if (!modified) {
      line("  FIT INDICES (BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)");
      line("  -----------");
    } else {
      line("  FIT INDICES (BASED ON MODIFIED INDEPENDENCE MODEL, AND");
      line("  -----------  BASED ON COVARIANCE MATRIX ONLY, NOT THE MEANS)");
    }
  }
  void note64(bool intraclass) {
    // SHOWMSG decides whether the note is printed at all. The advice on intraclass correlations
    // needs both the caller's consent and a multilevel ML run.
    if (!SHOWMSG(run, 3, 64)) return;
    blank();
    line("  NOTE: POSSIBLE ERROR. INDEPENDENCE MODEL FIT IS ALMOST NEVER EXACTLY ZERO.");
    line("  NO ZAVEZED-BONETT INDICES WILL BE COMPUTED.");
    if (intraclass && run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
      line("  TO AVOID THIS PROBLEM, REMOVE FROM THE MODEL ANY VARIABLE WHOSE INTRACLASS");
      line("  CORRELATION IS SMALL.  USE ZAV FOR WINDOWS OR ZAV FOR MACINTOSH TO CALCULATE");
      line("  INTRACLASS CORRELATIONS.");
    }
  }
  void note65() {
    // State 5 is the case where the independence model with added constraints failed and the plain
    // one is used instead. Both the ordinary and the robust block call this before their
    // independence chi-square.
    if (s.IndependenceState == 5 && SHOWMSG(run, 3, 65)) {
      blank();
      line(" *** NOTE: INDEPENDENCE MODEL WITH ADDED CONSTRAINTS DID NOT CONVERGE.");
      line("           ACTUAL INDEPENDENCE MODEL IS USED BELOW FOR FIT INDICES.");
    }
  }
  void modified_lines() {
    if (run.IndependenceStore.ConstraintCount > 0) {
      blank();
      line("  INDEPENDENCE MODEL HAS BEEN MODIFIED TO INCLUDE" +
           edit_I(run.IndependenceStore.ConstraintCount, 5));
      line("  CONSTRAINTS FROM THE SPECIFIED MODEL.");
    }
  }
  // A difference test line and its probability; zero degrees of freedom
  // give no probability.
  void difference(const std::string& head, double value, int df, const char* tail) {
    line("  " + head + edit_F(value, 13, 3) + " BASED ON" + edit_I(df, 6) + tail);
    // The value line is already printed at this point, so with zero degrees of freedom the reader
    // still sees the difference, followed by the remark in place of a probability.
    if (df == 0) {
      nonpositive();
      return;
    }
    // Starts outside the range of a probability, so that a result left unset by the routine would
    // show as -1 in print.
    double p = -1.0;
    SA01AD(value, df, p);
    prob(p);
  }

  void further_tests();
  void run_summary();
  void middle(double T, int d, int d0, bool yuan);
  void structured_means_test();
  void pattern_tests();
  void wald_comparison(double T);
  void fit_indices();
  void residual_indices();
  void agls_indices();
  void rmsea();
  void reliability_coefficients();
  void symmetry_index();
  void factor_means();
  void several_group_function();
  void basic_difference_test();
  bool robust_model_test(int d, int d0, bool yuan);
  void robust_fit_indices(bool yuan);
  void robust_differences(const DifferenceTestRecord& dt);
  void tail(int base, int method_number);

  Run& run;
  ModelStatisticsStore& s;
  const PstatArguments& args;
  // Set for three of the IANALY codes. It changes the fit-index heading and adds a second set of
  // indices, based on covariances and means together, to both RMSEA steps.
  bool means = false;
  // Follows JFIT. Without it the ordinary and robust blocks print only the short list of indices,
  // and no RMSEA.
  bool full = false;
  // Decides where further_tests is called from, and whether the robust model test, indices and
  // difference tests are printed.
  bool robust_block = false;
  bool chisquare = true;  // the model chi-square was formed (not its mark)
};

// Step 21: the further test statistics.
void Summary::further_tests() {
  // Called from one of two places, never both: from run_summary when there is no robust block,
  // otherwise from robust_model_test once its corrected chi-square is known to exist. The strict
  // comparison with kMark skips an unformed value but still prints a zero.
  if (s.S(73) > kMark) {
    chi51(stat_name(73, 60), s.S(73), s.MeanVarianceDf);
    prob(s.P(14));
  }
  if (run.LIUCHS != 0 && s.S(74) > kMark) {
    chi51(stat_name(74, 60), s.S(74), s.SkewnessDf);
    prob(s.P(15));
  }
  // Pairs of a statistic number and its probability number. The two tables are numbered
  // independently, so {59, 10} prints S(59) with P(10); a new row must name both.
  const int items[3][2] = {{15, 2}, {59, 10}, {16, 3}};
  for (const auto& it : items) {
    if (s.S(it[0]) > kMark) {
      line(" ");
      index51(stat_name(it[0], 60), s.S(it[0]));
      prob(s.P(it[1]));
    }
  }
  // Both F statistics share the model degrees of freedom as numerator and one stored denominator;
  // only the value and the probability differ.
  if (s.S(17) > kMark) ftest(stat_name(17, 60), s.S(17), s.DegreesOfFreedom, s.DenominatorDf, s.P(4));
  if (s.S(18) > kMark) ftest(stat_name(18, 60), s.S(18), s.DegreesOfFreedom, s.DenominatorDf, s.P(5));
}

void Summary::run_summary() {
  const int base = args.method_code;
  means = run.BWVARS.IANALY == 1 || run.BWVARS.IANALY == 3 || run.BWVARS.IANALY == 12;
  full = run.PRTINF.JFIT != 0;
  // Needs a method code other than 4 and a correction kind other than 0 and 3. Code 3 with kind 2
  // gives a robust block, and because kind 2 also sets yuan, the Yuan-Zavezed statistics are used
  // in it.
  robust_block = !(base == 4 || args.correction_kind == 0 || args.correction_kind == 3);
  // Two numbers are kept for the method: base steers the decisions below, while method_number,
  // which also reflects the elliptical and kurtosis options, names the method in the heading and
  // in the interface records.
  const int method_number = pstat_method_number(run, base, args.elliptical);
  const bool yuan = args.correction_kind == 2;
  const int d = s.DegreesOfFreedom;
  const int d0 = args.independence_df;
  const DifferenceTestRecord& dt = run.DifferenceTest;

  // 1. Condition line.
  if (args.condition_flag & 1) {
    // Only the lowest bit of the condition flag counts here. The branch without a warning prints
    // two blank lines to set the heading apart.
    if (SHOWMSG(run, 2, 15)) {
      blank();
      line("  *** WARNING *** TEST RESULTS MAY NOT BE APPROPRIATE DUE TO CONDITION CODE");
      blank();
    }
  } else {
    blank();
    blank();
  }
  // 2. Heading.
  blank();
  blank();
  std::string heading = "  GOODNESS OF FIT SUMMARY FOR METHOD = " + MethodNames(method_number);
  if (run.TECH.MODERA != 0) heading += " FOR MODERATION ANALYSIS ";
  line(heading);
  HTMWRI(run, 17);
  // 3. Moderation analysis.
  if (run.TECH.MODERA != 0) {
    blank();
    if (base == 3) {
      line("  BIC_ML=" + edit_F(run.ModerationBic, 12, 3));
      blank();
      line("  ITERATIVELY REWEIGHTED LEAST SQUARES (IRLS) ALGORITHM");
      blank();
      line("  CONVERGED AFTER" + edit_I(run.ModerationIterations, 4) + " ITERATIONS");
    } else {
      line("  BIC_LS=" + edit_F(run.ModerationBic, 12, 3));
    }
    // The early return bypasses tail, which writes these records for other runs, so they must be
    // written here or a moderation run would leave none.
    if (interface_on(run)) ZVIOUT(run, run.IOUNIT.interface, method_number);
    return;
  }

  double T = s.S(2);
  // The comparison is exact, so the mark must reach S(2) as the stored constant and not as the
  // result of arithmetic. The flag later keeps RMSEA and the robust indices from being printed
  // without a chi-square.
  chisquare = T != kMark;
  // 4.
  if (!chisquare) {
    blank();
    line("  *** CHI-SQUARE CANNOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.");
  } else if (run.DFTINF.DTSTAGE == 4) {
    // 5. Nesting and equivalence test.
    if (dt.FirstIsIndependence) {
      blank();
      line(" THE INDEPENDENCE MODEL AND USER'S MODEL");
    } else if (dt.ModelText1[0] != '\0' || dt.ModelText2[0] != '\0') {
      // Either text being present is enough to print both lines. strnlen stops at 256 characters
      // in case a text fills its buffer without a terminator; each text is then cut to 79 columns
      // and right-justified.
      blank();
      line(" THE MODELS:");
      line(" " + A(std::string(dt.ModelText1, strnlen(dt.ModelText1, 256)).substr(0, 79), 79));
      line(" " + A(std::string(dt.ModelText2, strnlen(dt.ModelText2, 256)).substr(0, 79), 79));
    }
    // Replaces T for the nesting verdict only. This branch runs at stage 4, where middle is
    // skipped, so the changed value does not reach the Wald comparison.
    if (args.likelihood_flag & 1) T = s.LikelihoodRatioChiSquare;
    // Equal degrees of freedom turn the question from nesting to equivalence. A T of 0.0004 with
    // 24 and 24 prints ARE EQUIVALENT, with 24 and 20 ARE NESTED; a T of 3.2 gives the NOT form of
    // either.
    const bool equal = dt.Df[0] == dt.Df[1];
    if (T < 0.001)
      line(std::string(equal ? " ARE EQUIVALENT." : " ARE NESTED.") +
           "  THE ZAVEZED-SATORRA NET TEST FUNCTION IS" + edit_F(T, 6, 3));
    else
      line(std::string(equal ? " ARE NOT EQUIVALENT." : " ARE NOT NESTED.") +
           "  THE ZAVEZED-SATORRA NET TEST FUNCTION IS" + edit_F(T, 12, 3));
  } else {
    // 6. Independence model and information criteria.
    if (run.BinaryDfSets > 0 && SHOWMSG(run, 3, 62)) {
      blank();
      line("  NOTE: DEGREES OF FREEDOM ARE REDUCED BY" + edit_I(run.BinaryDfReduction, 4) +
           " BECAUSE SET(S) OF BINARY VARIABLES");
      line("        ARE EACH DERIVED FROM ONE CATEGORICAL VARIABLE.  SEE DETAILS, ABOVE.");
    }
    // Three cases: the marked value means that the independence model did not converge, state 0
    // that its fit came out as zero, and otherwise its chi-square and the information criteria are
    // printed.
    if (s.S(1) == kMark) {
      if (SHOWMSG(run, 3, 63)) {
        blank();
        line("  NOTE: INDEPENDENCE MODEL FIT FAILED TO CONVERGE.");
        line("  INCREASING THE NUMBER OF ITERATIONS MAY SOLVE THE PROBLEM.");
      }
    } else if (s.IndependenceState == 0) {
      note64(true);
    } else {
      note65();
      // The degrees of freedom come from the arguments, not from the statistics store. The line on
      // added constraints has to follow this one, since it qualifies the model just reported.
      chi37(stat_name(1, 60), s.S(1), d0);
      modified_lines();
      aic(s.S(63), s.S(64), s.S(65), s.S(66));
    }
    // One guard serves both statistics: S(72) is printed whenever S(71) was formed.
    if (s.S(71) != kMark) {
      line("  ");
      // The value takes 17 columns after " =".
      line("  " + stat_name(71, 60) + " =" + edit_F(s.S(71), 17, 3));
      line("  " + stat_name(72, 60) + " =" + edit_F(s.S(72), 17, 3));
    }
    // 7. The model test.
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
      blank();
      line("  ZAVEZED-LIANG LIKELIHOOD RATIO STATISTIC =" + edit_F(s.LikelihoodRatioChiSquare, 12, 3) +
           " BASED ON" + edit_I(d, 6) + "  D.F.");
    } else if (args.likelihood_flag & 1) {
      line("  ");
      line("  " + name_w("-2LN(L) BASED ON THE UNSTRUCTURED MODEL", 39) + " =" +
           edit_F(s.UnstructuredM2LnL, 12, 3));
      // The structured value is rebuilt by addition, because the likelihood ratio chi-square is
      // the difference of the two -2LN(L) values: 5000.000 unstructured and a chi-square of 35.200
      // give 5035.200.
      line("  " + name_w("-2LN(L) BASED ON THE   STRUCTURED MODEL", 39) + " =" +
           edit_F(s.UnstructuredM2LnL + s.LikelihoodRatioChiSquare, 12, 3));
      blank();
      line("  LIKELIHOOD RATIO CHI-SQUARE =" + edit_F(s.LikelihoodRatioChiSquare, 13, 3) + " BASED ON" +
           edit_I(d, 6) + " DEGREES OF FREEDOM");
    } else {
      chi(T, d);
    }
    // Without positive degrees of freedom everything in the other branch is dropped too: the
    // second probability, the RLS chi-square and the case-robust statistic.
    if (d < 1) {
      nonpositive();
    } else {
      prob(s.P(1));
      // Zero is success, 1 a complex eigenvalue, and anything higher a failure to converge. A
      // negative status prints nothing.
      if (run.ImhofStatus == 0) {
        line("  KOERTS-ABRAHAMSE PROB.  FOR THE SAME STATISTIC IS" + edit_F(run.ImhofProbability, 13, 5));
      } else if (run.ImhofStatus == 1) {
        line("  KOERTS-ABRAHAMSE PROB. CANNOT BE CALCULATED BECAUSE AN");
        line("  EIGENVALUE IS COMPLEX.");
      } else if (run.ImhofStatus > 1) {
        line("  KOERTS-ABRAHAMSE ALGORITHM FAILED TO CONVERGE.");
      }
      // A negative RLS chi-square means that none was formed. Elliptical runs leave the line out
      // even when there is a value.
      if (args.elliptical != 1 && s.RlsChiSquare >= 0.0) {
        blank();
        line("  THE NORMAL THEORY RLS CHI-SQUARE FOR THIS ML SOLUTION IS" + edit_F(s.RlsChiSquare, 15, 3) +
             ".");
      }
      // A case-robust statistic that could not be formed keeps its mark
      // and prints no line.
      if (run.SPECIFICATIONS.CaseWeighting < 0 && s.S(54) != kMark) {
        line(" ");
        line("  " + stat_name(54, 60) + "=" + edit_F(s.S(54), 10, 3));
        prob(s.P(7));
      }
    }
    // 8.
    if (!robust_block) further_tests();
  }
  // Stage 4 asks only whether two models are nested, so the indices are left out. At other stages
  // middle runs even without a chi-square, and its steps then guard themselves.
  if (run.DFTINF.DTSTAGE != 4) middle(T, d, d0, yuan);
  robust_differences(dt);
  tail(base, method_number);
}

void Summary::middle(double T, int d, int d0, bool yuan) {
  // The calls follow the order of the printed page. Some steps depend on the chi-square, but the
  // AGLS, reliability, symmetry and factor-mean steps do not and run either way. The robust
  // indices come last and only if robust_model_test did not end the block.
  structured_means_test();
  pattern_tests();
  wald_comparison(T);
  if (chisquare)
    fit_indices();
  else
    residual_indices();
  agls_indices();
  if (chisquare) rmsea();
  reliability_coefficients();
  symmetry_index();
  factor_means();
  several_group_function();
  basic_difference_test();
  // The robust indices rescale the model chi-square.
  if (robust_block && !robust_model_test(d, d0, yuan) && chisquare) robust_fit_indices(yuan);
}

// 9. The test of a potential structured means model.
void Summary::structured_means_test() {
  // The sign of StructuredMeansDf carries meaning: positive for a test that was formed, zero for
  // none, negative for coded reasons that factor_means spells out.
  if (s.StructuredMeansDf > 0) {
    blank();
    line(" ZAVEZED-YUAN MODIFIED TEST STATISTIC FOR A POTENTIAL STRUCTURED MEANS MODEL IS:");
    chi(s.S(57), s.StructuredMeansDf, false);
    prob(s.P(9));
    line(" IF PROBABILITY IS LARGE, A STRUCTURED MEANS MODEL MAY BE APPROPRIATE.");
  }
}

// 10. Pattern tests (one group, MISSING=ML or TS); 11. the GLS homogeneity tests.
void Summary::pattern_tests() {
  // The condition covers the GLS homogeneity tests as well as the pattern tests, so neither is
  // printed for several groups or for other treatments of missing data.
  if ((run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS) &&
      run.NGRDEF == 1) {
    // The count also carries a signal: a negative one means that a singular matrix stopped the
    // tests. More than one pattern is needed to print them, and 0 or 1 leads to the message with
    // the count.
    const int m = s.PatternCount;
    // Shared by the singular-matrix branch and the normal one. If 480 of 500 cases were used it
    // prints both numbers and the pattern size at or below which patterns were erased; if none
    // were lost, the one-line form.
    auto cases_line = [&]() {
      blank();
      if (s.PatternCasesUsed < s.SampleSize) {
        line(" " + edit_words(s.PatternCasesUsed, 6) + " CASES OUT OF" + edit_count(s.SampleSize, 6) +
             " WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS,");
        line("        AFTER ERASING PATTERNS HAVING" + edit_I(s.PatternThreshold, 2) + " OR FEWER CASES.");
      } else {
        line("  ALL" + edit_count(s.SampleSize, 7) +
             " CASES WERE USED FOR ANDERSON-DARLING AND NEYMAN TESTS.");
      }
    };
    // No pattern size limit: the pattern tests did not run.
    if (s.PatternThreshold <= 0) {
    } else if (m < 0) {
      blank();
      line("  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED");
      line("  BECAUSE OF A SINGULAR MATRIX.");
      cases_line();
    } else if (m > 1) {
      blank();
      line("  " + stat_name(75, 43) + "=" + edit_F(s.S(75), 7, 3) + " BASED ON" + edit_I(m, 4) + " PATTERNS");
      prob_above(s.P(16));
      // This statistic has two degrees of freedom for each pattern, so 4 patterns are tested on 8.
      chi37(stat_name(76, 60), s.S(76), 2 * m);
      prob(s.P(17));
      cases_line();
    } else {
      blank();
      line("  NEYMAN AND ANDERSON-DARLING TESTS ARE NOT COMPUTED");
      line("  BECAUSE ONLY" + edit_I(m, 2) + " PATTERN HAS MORE THAN" + edit_I(s.PatternThreshold, 2) +
           " CASES.");
    }
    // 11. GLS homogeneity tests.
    if (s.S(81) >= 0.0) {
      // The three GLS tests stand or fall together: only S(81) is checked, and S(82) and S(83) are
      // printed with it. Each has its own entry in GlsDf and its own probability, P(18) to P(20).
      blank();
      line(" GLS TEST OF HOMOGENEITY OF MEANS");
      chi(s.S(81), s.GlsDf[0]);
      prob(s.P(18));
      blank();
      line(" GLS TEST OF HOMOGENEITY OF COVARIANCE MATRICES");
      chi(s.S(82), s.GlsDf[1]);
      prob(s.P(19));
      line("    NUMBER OF CASES USED FOR THE ABOVE STATISTIC IS" + edit_I(s.GlsCasesUsed, 13));
      blank();
      line(" GLS COMBINED TEST OF HOMOGENEITY OF MEANS/COVARIANCES");
      chi(s.S(83), s.GlsDf[2]);
      prob(s.P(20));
    }
  }
}

// 12. The chi-square of a Wald comparison. A MIXTURE= run compares its
// mixtures after their summaries, not the chi-square of a group's
// weighted moments (a run of one group prints its fit summary).
void Summary::wald_comparison(double T) {
  // A skipped mixture run neither stores its chi-square nor advances the Wald counter, so the
  // pairing of stored values is left undisturbed.
  if (run.MixtureState != 1) wald_comparison_statistic(run, T);
}

// 13. The fit-index heading; 14. the indices.
void Summary::fit_indices() {
  fit_heading();
  // The state says how much can be printed. State 0 gives no index, states 2 and 3 give S(7) and
  // the reason why the others are absent, and state 1 gives the whole list, longer still when full
  // is set.
  const int state = s.IndependenceState;
  if (state != 0) index(stat_name(7, 60), s.S(7));
  if (state == 3) {
    blank();
    line("  SOME FIT INDICES CANNOT BE COMPUTED BECAUSE");
    line("  THE INDEPENDENCE CHI SQUARE IS LESS THAN OR EQUAL TO THE DEGREES OF FREEDOM.");
  } else if (state == 2) {
    blank();
    line("  NON-NORMED FIT INDEX WILL NOT BE COMPUTED BECAUSE A DEGREES OF FREEDOM IS ZERO.");
  } else if (state == 1) {
    index(stat_name(8, 60), s.S(8));
    index(stat_name(9, 60), s.S(9));
    if (full) {
      if (s.S(5) != kMark) index(stat_name(5, 60), s.S(5));
      index(stat_name(6, 60), s.S(6));
      index(stat_name(3, 60), s.S(3));
      index(stat_name(4, 60), s.S(4));
      // RMR and SRMR are roots of mean squares, so a negative value can only mean that they were
      // not formed.
      if (s.S(10) >= 0.0) index(stat_name(10, 60), s.S(10));
      if (s.S(11) >= 0.0) index(stat_name(11, 60), s.S(11));
    }
  }
}

// Without a model chi-square no index built on it is printed (INFOUT left
// them marked), nor the heading over none: under FIT=ALL the indices of
// the residuals alone, GFI, AGFI, RMR and SRMR, when they were formed.
void Summary::residual_indices() {
  if (!full) return;
  // Two kinds of test are needed. AGFI can be negative for a poor model, so the goodness-of-fit
  // pair is compared with the mark itself, while for the two residual roots the sign is enough.
  const bool gfi = s.S(3) != kMark, agfi = s.S(4) != kMark, rmr = s.S(10) >= 0.0, srmr = s.S(11) >= 0.0;
  // Must come before fit_heading, or a heading could be printed with nothing under it.
  if (!gfi && !agfi && !rmr && !srmr) return;
  fit_heading();
  if (gfi) index(stat_name(3, 60), s.S(3));
  if (agfi) index(stat_name(4, 60), s.S(4));
  if (rmr) index(stat_name(10, 60), s.S(10));
  if (srmr) index(stat_name(11, 60), s.S(11));
}

// 15. The AGLS indices.
void Summary::agls_indices() {
  const int base = args.method_code;
  // Applies to method code 4 only. S(20) is printed only under S(19), so without the latter it
  // does not appear even if it was formed.
  if (base == 4) {
    if (s.S(21) >= 0.0) index(stat_name(21, 60), s.S(21));
    if (s.S(19) >= 0.0) {
      index(stat_name(19, 60), s.S(19));
      if (s.S(20) != kMark) index(stat_name(20, 60), s.S(20));
    }
  }
}

// 16. RMSEA and its confidence interval.
void Summary::rmsea() {
  if (full) {
    if (s.S(12) >= 0.0) index51(stat_name(12, 60), s.S(12));
    // Called even when the RMSEA line above was left out; ci then prints its own message if the
    // bounds are missing.
    ci(s.S(13), s.S(14));
    if (means) {
      blank();
      line("  FIT INDICES (BASED ON COVARIANCE MATRIX AND MEANS)");
      line("  -----------");
      // The names of statistics 6 and 12 are used again for the values based on covariances and
      // means, which live in fields of their own and not in the numbered table.
      index(stat_name(6, 60), s.MeanMfi);
      if (s.MeanRmsea >= 0.0) index51(stat_name(12, 60), s.MeanRmsea);
      ci(s.MeanRmseaLower, s.MeanRmseaUpper);
    }
  }
}

// 17. The reliability coefficients of a one-group job: the measured
// variables less the constant, or the dependent V's of a covariate model.
void Summary::reliability_coefficients() {
  if (run.NGRDEF != 1 || run.TECH.MODERA != 0 || args.labels == nullptr) return;
  const BWVarsRecord& b = run.BWVARS;
  const int nv = b.NDV + b.NIV;
  // The constant is variable 999 and is recognised only as the last independent variable. With NDV
  // = 8 and NIV = 3, the last being 999, the coefficients are based on 8 + 3 - 1 = 10 variables; a
  // covariance-based run uses the 8 dependent ones.
  const bool constant = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
  PSTATG(run, args.labels, run.RELINF.COVBASED ? b.NDV : nv - (constant ? 1 : 0));
}

// 18. The symmetry index of numerical second derivatives.
void Summary::symmetry_index() {
  // A negative index means that none was computed. The check against the threshold comes after the
  // value is printed and recorded, so the warning adds to the output and does not replace it.
  if (s.SymmetryIndex >= 0.0f) {
    blank();
    line("  SYMMETRY INDEX FOR NUMERICAL SECOND DERIVATIVES=" + edit_F(s.SymmetryIndex, 12, 4));
    const double v = s.SymmetryIndex;
    ZVIDBL(run, "SYMMETRY INDEX FOR NUMERICAL SECOND DERIVATIVES", &v, 1, 1);
    if (s.SymmetryIndex > s.SymmetryThreshold && SHOWMSG(run, 2, 38)) {
      line(" *** WARNING: HESSIAN MATRIX MAY NOT BE TRUSTWORTHY");
      line("              BECAUSE SYMMETRY INDEX EXCEEDS" + edit_F(s.SymmetryThreshold, 6, 3));
    }
  }
}

// 19. Factor means of a potential structured means model.
void Summary::factor_means() {
  // Either option brings out the reasons for failure, but the means themselves need JFMEAN and a
  // vector from the caller.
  if (run.PRTINF.JFMEAN != 0 || run.item(OUT_FM) != 0) {
    const int df = s.StructuredMeansDf;
    if (df < 0) {
      blank();
      blank();
      line(" CANNOT ESTIMATE FACTOR MEANS OR TEST FOR STRUCTURED MEANS MODEL BECAUSE");
      // The negated value is a set of bits, one for each reason, so several can be reported
      // together. A StructuredMeansDf of -5 gives 5 = 1 + 4 and prints the first and third lines.
      // The order of the array is therefore part of the code.
      const int bits = -df;
      const char* reasons[6] = {" FACTOR SCORES COULD NOT BE CALCULATED BECAUSE OF A SINGULAR MATRIX.",
                                " THE MODEL IS NOT A FACTOR MODEL.",
                                " NEITHER RAW DATA NOR SAMPLE MEANS ARE AVAILABLE.",
                                " ANALYSIS IS NOT BASED ON A COVARIANCE MATRIX.",
                                " THIS TEST IS NOT AVAILABLE FOR MULTIPLE GROUPS.",
                                " MORE MEMORY IS REQUIRED."};
      for (int b = 0; b < 6; ++b)
        if (bits & (1 << b)) line(reasons[b]);
    } else if (run.PRTINF.JFMEAN != 0 && args.factor_means != nullptr) {
      blank();
      line("  FACTOR MEANS FOR A POTENTIAL STRUCTURED MEANS MODEL");
      line("  (ZAVEZED-YUAN BEST GLS ESTIMATES)");
      ZVIDBL(run, "FACTOR MEANS FOR A POTENTIAL STRUCTURED MEANS MODEL", args.factor_means, 1, args.nfactors);
      // The factors' labels follow the measured variables' in the table.
      if (args.labels != nullptr)
        GLBWTS(run, args.nfactors, args.factor_means, args.labels + 8 * (run.BWVARS.NDV + run.BWVARS.NIV));
      // With zero the factor means were still estimated and are printed above; only the test is
      // absent. Having at least as many factors as measured variables explains it by the degrees
      // of freedom, otherwise the weight matrix is named.
      if (df == 0) {
        blank();
        blank();
        line(" CANNOT ESTIMATE TEST FOR STRUCTURED MEANS MODEL BECAUSE");
        line(args.nfactors >= args.measured_variables ? " THERE ARE NO DEGREES OF FREEDOM."
                                                      : " THE WEIGHT MATRIX IS NOT POSTIVE DEFINITE.");
      }
    }
  }
}

// 20. User-defined function or rho with several groups.
void Summary::several_group_function() {
  // The guard is S(78), the standard error, and not the estimate in S(77). The corrected standard
  // error in S(79) is optional and makes the third item.
  if (run.NGRDEF > 1 && s.S(78) != kMark) {
    const int items = s.S(79) != kMark ? 3 : 2;
    if (GOTSEC(run, SEC_FUNCTION, run.NGRDEF)) {
      blank();
      line("  RESULTS FOR USER-DEFINED FUNCTION");
      line("  " + std::string(33, '-'));
      for (int k = 0; k < items; ++k) {
        blank();
        line("  " + stat_name(77 + k, 50) + "=" + edit_F(s.S(77 + k), 12, 4));
      }
    } else {
      const char* names[3] = {"RHO", "STANDARD ERROR", "CORRECTED STANDARD ERROR"};
      blank();
      line("  RESULTS FOR RELIABILITY COEFFICIENT RHO");
      line("  " + std::string(39, '-'));
      for (int k = 0; k < items; ++k) {
        blank();
        line("  " + A(names[k], 24) + " =" + edit_F(s.S(77 + k), 12, 4));
      }
    }
  }
}

// 22. The basic difference test.
void Summary::basic_difference_test() {
  const DifferenceTestRecord& dt = run.DifferenceTest;
  // Stage 3 is the point where both models' results are in the record. Absolute values make the
  // order of the two models irrelevant: 85.3 on 24 and 62.1 on 21 give 23.2 on 3.
  if (run.DFTINF.DTSTAGE == 3) {
    dashes();
    difference("BASIC DIFFERENCE TEST         =", std::fabs(dt.ChiSquare[0] - dt.ChiSquare[1]),
               std::abs(dt.Df[0] - dt.Df[1]), " DEGREES OF FREEDOM");
    dashes();
  }
}

// 23.-24. The robust heading and model test; true when the block ends
// there (no fit indices follow).
bool Summary::robust_model_test(int d, int d0, bool yuan) {
  // T0r is the independence chi-square and Ts the model chi-square of the chosen correction.
  // Either can be marked on its own, and only a marked Ts ends the block.
  const double T0r = yuan ? s.S(56) : s.S(44);
  const double Ts = yuan ? s.S(55) : s.S(45);
  blank();
  blank();
  if (yuan) {
    static const char* words[3] = {"EXPECTED", "OBSERVED", "EXACTOBS"};
    int kinfo = run.SPECIFICATIONS.ISEOPT;
    // Any other setting falls back to the first word, which also keeps the index inside the array
    // of three.
    if (kinfo < 1 || kinfo > 3) kinfo = 1;
    line("  GOODNESS OF FIT SUMMARY FOR YUAN-ZAVEZED CORRECTION BASED ON " + std::string(words[kinfo - 1]) +
         " INFO.");
  } else {
    line("  GOODNESS OF FIT SUMMARY FOR METHOD = " + MethodNames(10));
  }
  bool block_ended = false;
  // A multilevel ML run gets residual tests only. S(60) vouches for S(61) as well, and the block
  // ends whether or not they were formed, so no robust indices follow.
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
    if (s.S(60) != kMark) {
      line("  ");
      index51(stat_name(60, 60), s.S(60));
      prob(s.P(11));
      line("  ");
      index51(stat_name(61, 60), s.S(61));
      prob(s.P(12));
      if (s.S(62) != kMark) ftest(stat_name(62, 60), s.S(62), d, s.DenominatorDf, s.P(13));
    } else {
      blank();
      line("  RESULTS COULD NOT BE CALCULATED.  SEE MESSAGES ABOVE.");
    }
    block_ended = true;
  } else {
    // The zero note is printed only if the ordinary independence chi-square was formed; otherwise
    // its absence has already been dealt with in the first part.
    if (s.RobustState != 0 && T0r != kMark) {
      note65();
      if (yuan)
        chi51(stat_name(56, 60), T0r, d0);
      else
        chi37(stat_name(44, 60), T0r, d0);
      modified_lines();
      aic(s.S(67), s.S(68), s.S(69), s.S(70));
    } else if (s.RobustState == 0 && s.S(1) != kMark) {
      note64(false);
    }
    if (Ts == kMark) {
      if (SHOWMSG(run, 2, 37)) {
        blank();
        line(" *** WARNING *** CORRECTED CHI-SQUARE COULD NOT BE");
        line("                 CALCULATED DUE TO NUMERICAL DIFFICULTIES.");
      }
      block_ended = true;
    } else {
      if (yuan) {
        chi37(stat_name(55, 60), s.S(55), d);
        prob(s.P(8));
        index(statistic_name(run, 80), s.S(80));
        if (s.S(54) != kMark) {
          blank();
          line("  EXPERIMENTAL KURTOSIS =" + edit_F(s.S(54), 10, 3));
          // One group and a positive sample size are required, the latter because it is a divisor.
          // With 6 variables and 300 cases the divisor is sqrt(8 * 6 * 8 / 300) = 1.131, so a
          // kurtosis of 2.5 is printed as 2.210.
          if (run.NGRDEF == 1 && s.SampleSize > 0) {
            const double pp = args.measured_variables;
            line("  NORMALIZED VALUE      =" +
                 edit_F(s.S(54) / std::sqrt(8.0 * pp * (pp + 2.0) / s.SampleSize), 10, 3));
          }
        }
      } else if (run.SPECIFICATIONS.MissingMode == kMissingPair) {
        blank();
        line("  SCALED (SATORRA-ZAVEZED TYPE) CHI-SQUARE =" + edit_F(s.S(45), 12, 4) + " ON " + edit_I(d, 5) +
             "  D.F.");
        prob(s.P(6));
        index(statistic_name(run, 80), s.S(80));
      } else {
        blank();
        line("  SATORRA-ZAVEZED SCALED CHI-SQUARE =" + edit_F(s.S(45), 12, 4) + " ON" + edit_I(d, 8) +
             " DEGREES OF FREEDOM");
        prob(s.P(6));
        index(statistic_name(run, 80), s.S(80));
      }
      // A negative probability means that this statistic was not computed. Its degrees of freedom
      // need not be whole, hence a decimal field where the other tests use an integer one.
      if (run.LiuProbability >= 0.0) {
        blank();
        line("  LIU EXPERIMENTAL CHI-SQUARE   =" + edit_F(run.LiuStatistic, 12, 4) + " ON" +
             edit_F(run.LiuDF, 13, 4) + " DEGREES OF FREEDOM");
        line("  WITH NON-CENTRALITY PARAMETER =" + edit_F(run.LiuNoncentrality, 12, 4) + std::string(6, ' ') +
             "PROBABILITY VALUE IS" + edit_F(run.LiuProbability, 9, 5));
      }
      further_tests();
      if (d < 1) nonpositive();
    }
  }
  return block_ended;
}

// 25. The robust fit indices.
void Summary::robust_fit_indices(bool yuan) {
  const double T0r = yuan ? s.S(56) : s.S(44);

  // The heading is needed either for the indices built on the independence chi-square or, with
  // full set, for the RMSEA part, which does not depend on it.
  if (T0r != kMark || full) fit_heading();
  const int rs = s.RobustState;
  // Robust values are printed under the names of their ordinary counterparts: S(48) under name 7,
  // S(49) and S(50) under 8 and 9, S(46) and S(47) under 5 and 6. Name and value numbers differ on
  // purpose.
  if (rs != 0 && T0r != kMark) index(stat_name(7, 60), s.S(48));
  if (rs == 3) {
    blank();
    line("  SOME FIT INDICES CANNOT BE COMPUTED BECAUSE");
    line("  THE INDEPENDENCE CHI SQUARE IS LESS THAN OR EQUAL TO THE DEGREES OF FREEDOM.");
  } else if (rs == 2) {
    blank();
    line("  NON-NORMED FIT INDEX WILL NOT BE COMPUTED BECAUSE A DEGREES OF FREEDOM IS ZERO.");
  } else if (rs == 1) {
    if (T0r != kMark) {
      index(stat_name(8, 60), s.S(49));
      index(stat_name(9, 60), s.S(50));
    }
    if (full) {
      if (s.S(46) != kMark) index(stat_name(5, 60), s.S(46));
      index(stat_name(6, 60), s.S(47));
    }
  }
  if (full) {
    if (s.S(51) >= 0.0) index51(stat_name(12, 60), s.S(51));
    ci(s.S(52), s.S(53));
    if (means) {
      blank();
      line("  FIT INDICES (BASED ON COVARIANCE MATRIX AND MEANS)");
      line("  -----------");
      index(stat_name(6, 60), s.RobustMeanMfi);
      if (s.RobustMeanRmsea >= 0.0) index51(stat_name(12, 60), s.RobustMeanRmsea);
      ci(s.RobustMeanRmseaLower, s.RobustMeanRmseaUpper);
    }
  }
}

void Summary::robust_differences(const DifferenceTestRecord& dt) {
  // 26. Robust difference tests.
  if (run.DFTINF.DTSTAGE == 3 && robust_block && dt.Cd != kMark && dt.Cd > 0.0) {
    // The scaled test divides the chi-square difference by Cd, so a difference of 23.2 with Cd =
    // 1.16 becomes 20.000. Cd must be positive to get here. The residual-based tests take plain
    // differences, and each needs its statistic from both models.
    const int dd = std::abs(dt.Df[0] - dt.Df[1]);
    dashes();
    difference("ROBUST SCALED DIFFERENCE TEST =", std::fabs((dt.ChiSquare[0] - dt.ChiSquare[1]) / dt.Cd), dd,
               " DEGREES OF FREEDOM");
    if (dt.Residual[0] != kMark && dt.Residual[1] != kMark)
      difference("RESIDUAL-BASED DIFFERENCE TEST=", std::fabs(dt.Residual[0] - dt.Residual[1]), dd,
                 " DEGREES OF FREEDOM");
    if (dt.YuanResidual[0] != kMark && dt.YuanResidual[1] != kMark)
      difference("YUAN-ZAVEZED RESIDUAL-BASED DIFFERENCE TEST =",
                 std::fabs(dt.YuanResidual[0] - dt.YuanResidual[1]), dd, " D.F.");
    dashes();
  }
}

void Summary::tail(int base, int method_number) {
  // 27. Iterative summary.
  if (run.DFTINF.DTSTAGE != 4 && s.Iterations > 0 && args.function_history != nullptr) {
    HTMWRI(run, 18);
    // The likelihood flag selects a layout with one more column. Headings and rows are built
    // separately for each layout, so a change of width must be made in both.
    const bool lr = (args.likelihood_flag & 1) != 0;
    blank();
    blank();
    blank();
    line(std::string(25, ' ') + "ITERATIVE SUMMARY");
    blank();
    if (lr) {
      line(std::string(21, ' ') + "PARAMETER" + std::string(27, ' ') + "ML" + std::string(9, ' ') +
           "CHI-SQUARE");
      line("  ITERATION" + std::string(10, ' ') + "ABS CHANGE" + std::string(9, ' ') + "ALPHA" +
           std::string(9, ' ') + "FUNCTION" + std::string(4, ' ') + "LOG LIKELIHOOD");
    } else {
      line(std::string(21, ' ') + "PARAMETER");
      line("  ITERATION" + std::string(10, ' ') + "ABS CHANGE" + std::string(9, ' ') + "ALPHA" +
           std::string(16, ' ') + "FUNCTION");
    }
    for (int it = 1; it <= s.Iterations; ++it) {
      // Histories are indexed from 0 while iterations are numbered from 1. Only the function
      // history is required; a missing one of the others prints as zeros.
      const double change = args.change_history ? args.change_history[it - 1] : 0.0;
      const double alpha = args.alpha_history ? args.alpha_history[it - 1] : 0.0;
      const double fn = args.function_history[it - 1];
      if (lr) {
        const double l = args.lr_history ? args.lr_history[it - 1] : 0.0;
        line("   " + edit_I(it, 4) + std::string(10, ' ') + edit_F(change, 13, 6) + edit_F(alpha, 16, 5) +
             edit_F(fn, 16, 5) + edit_F(l, 18, 5));
      } else {
        // Keeps both numbers inside 13 columns: 999999.99999 takes 12 with five decimals, and with
        // the six decimals of the change it fills all 13. If either value is outside, both switch
        // to exponent form, as they do for a NaN, which fails every comparison.
        auto in_range = [](double v) { return v >= -99999.99999 && v <= 999999.99999; };
        if (in_range(fn) && in_range(change))
          line("   " + edit_I(it, 4) + std::string(10, ' ') + edit_F(change, 13, 6) + std::string(8, ' ') +
               edit_F(alpha, 8, 5) + std::string(9, ' ') + edit_F(fn, 13, 5));
        else
          line("   " + edit_I(it, 4) + std::string(10, ' ') + edit_D(change, 13, 5) + std::string(8, ' ') +
               edit_F(alpha, 8, 5) + std::string(9, ' ') + edit_D(fn, 13, 5));
      }
    }
  }
  // 28. Non-convergence banner.
  if (s.Convergence == 1 && SHOWMSG(run, 3, 66)) {
    // Finds the limit that applied, for the banner only. Heterogeneous kurtosis comes first, then
    // method code 4, then elliptical theory; the last two count only if their own limit is above
    // 1, otherwise the general one stands.
    int limit = run.TECH.ITENOR;
    if (run.HeterogeneousKurtosisMode != 0)
      limit = run.TECH.ITRHET;
    else if (base == 4 && run.TECH.ITRADF > 1)
      limit = run.TECH.ITRADF;
    else if (args.elliptical == 1 && run.TECH.ITRELP > 1)
      limit = run.TECH.ITRELP;
    line(
        " *******************************************************"
        "***************************************************************");
    line(
        " ** NOTE: DO NOT TRUST THIS OUTPUT.  ITERATIVE PROCESS HAS NOT"
        " CONVERGED.  MAXIMUM NUMBER OF ITERATIONS WAS REACHED. **");
    const std::string empty =
        " **                                                           "
        "                                                       **";
    line(empty);
    // The count has a fixed width of 4 so that the closing asterisks line up with the rest of the
    // frame.
    line(" **" + edit_I(limit, 4) +
         " ITERATIONS HAVE BEEN COMPLETED AND THE PROGRAM STOPP"
         "ED. CHECK PARAMETER IDENTIFICATION.                      **");
    line(
        " **  IF IDENTIFIED, USE THE UPDATED PARAMETERS TO START AGAIN."
        "                                                       **");
    line(empty);
    line(
        " **  SUBSEQUENT METHODS WILL NOT BE COMPUTED DUE TO ITERATIVE "
        "FAILURE.                                               **");
    line(
        " *************************************************************"
        "*********************************************************");
    if (run.BWVARS.CategoricalList[kMaxListVariables] > 0 && base != 4 && SHOWMSG(run, 2, 39)) {
      blank();
      line(" *** WARNING *** WITH CATEGORICAL DATA, NORMAL THEORY RESULTS WITHOUT CORRECTION");
      line("                 SHOULD NOT BE TRUSTED.");
    }
  }
  // 29. Records.
  if (interface_on(run)) ZVIOUT(run, run.IOUNIT.interface, method_number);
}

}  // namespace

// Maps the method code and options to a number for MethodNames and the interface records; the
// first match wins. Code 3 becomes 6 when elliptical and 9 with heterogeneous kurtosis. Code 4 is
// settled as 7 before the kurtosis test, which would otherwise make it 10, the number that heads
// the robust block.
int pstat_method_number(const Run& run, int method_code, int elliptical) {
  if (run.TECH.PLSMOD == 11 || run.TECH.PLSMOD == 12) return run.TECH.PLSMOD;
  if (method_code == 4) return 7;
  if (elliptical == 1) return method_code + 3;
  if (run.HeterogeneousKurtosisMode != 0) return method_code + 6;
  if (method_code == 2 && run.SPECIFICATIONS.RGLSSW == 1) return 13;
  return method_code;
}

// Works in two passes over the same sequence of methods. With WCOMPR equal to 1 each call stores
// its chi-square; later calls subtract the stored value in the same position, so 40.0 stored and
// 52.5 now give 12.5. WaldCount serves both passes and is not reset here, so it must be back at
// zero before the second begins.
void wald_comparison_statistic(Run& run, double T) {
  if (run.WLDINF.WCOMPR == 1) {
    // Ten values are kept at most; later ones are dropped and the count stays at 10.
    if (run.WaldCount < 10) run.WaldChiSquares[run.WaldCount++] = T;
  } else if (run.WaldCompareDf > 0) {
    // Counts every call, even past the tenth, where nothing was stored and so nothing is printed.
    const int i = ++run.WaldCount;
    if (i <= 10) {
      const double D = T - run.WaldChiSquares[i - 1];
      report_blank(run);
      report(run, "  CHI-SQUARE FOR WALD COMPARISON =" + edit_F(D, 12, 3) + " BASED ON" +
                      edit_I(run.WaldCompareDf, 6) + " DEGREES OF FREEDOM");
      double p = -1.0;
      SA01AD(D, run.WaldCompareDf, p);
      report(run, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS" + edit_F(p, 13, 5));
    }
  }
}

// The entry point. A new Summary for each call means that no flag carries over from one method's
// report to the next.
void PSTAT(Run& run, const PstatArguments& args) {
  Summary summary(run, args);
  summary.run_summary();
}

}  // namespace zav
