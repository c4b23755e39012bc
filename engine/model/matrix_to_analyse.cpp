// BENWEE: the matrix to be analysed of one group and the Zavezed-Zivid
// representation. The moments become the matrix estimation fits (a
// correlation matrix for ANALYSIS=CORRELATION, covariances with means for
// CM), with ridge or principal-components smoothing of correlation
// structures and the cross-validated regularisation of the covariance or
// weight matrix when asked; the matrix is printed under its heading and
// written to the interface file, followed by the variable lists and the
// parameter counts. The CV, RA and RM analyses carry the weight matrix of
// the sample moments over to the coefficients or raw moments they fit.
//
// The CV, RA and RM analyses of complete raw data write the group's data
// scratch records here rather than in the case loop: the records carry the
// fitting order, and the structure rewrite of a computed order may have
// moved the variables of the means and the cases.
//
// Options whose routines this build does not have (the AM analysis, the
// parts of the CV, RA and RM analyses that missing_cvrm_option names,
// categorical variables, MISSING=TS of matrix input, third-order moments of
// interactions) end the group with one listing line naming the
// option and NERR raised; nothing is approximated. Under MISSING=ML the
// saturated EM means and covariances (PRMISS) take the place of the
// matrix's print.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/datain.h"
#include "factor/factor.h"
#include "missing/missing.h"
#include "model/cvrm_structures.h"
#include "model/model.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/data_scratch.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"
#include "tests/interactions.h"

namespace zav {

namespace {

constexpr int kHeadingLength = 46;

std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

bool cvrm_analysis(int analysis) { return analysis >= 10 && analysis <= 12; }

bool computed_order(const Run& run) { return run.BWVARS.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0; }

// A CV or RM structure that the mixture start cannot give each component
// (WT=MIXTURE). The four forms in the user's order (with Q too), the first
// in a computed order and RM without a structure take only their fitting
// order, generated constraints and start values (and the fourth form its
// simplex transformation) from the data pass's matrix, which the start
// forms again from each component's matrix; the estimation needs nothing
// else. The forms 2 to 4 of CV and RA in a computed order rewrite only
// codes and lists along the order (CVGEN2 moves fixed unit loadings,
// CVGEN3 makes the chain's head the independent V with its moments,
// CVGEN4 moves the free error covariances to the neighbours), which the
// start does along each component's order on its matrix; until then
// every group keeps the user's lists. Not so:
// - the forms 2 to 4 of ANALYSIS=RM in a computed order, whose rewrite
//   ties the intercepts to the chain (a generated constraint of the first
//   variable's intercept and its factor's variance, or every variable
//   dependent with free intercepts): their fit of each component has no
//   check yet;
// - the R, C and L letters, whose generated variables are scores of each
//   case's 0-1 items: the start gives a case a posterior in every
//   component, not membership of one, so no component has cases to score
//   and no score of a component is defined;
// - the N letter, whose start values are not formed from a component (a
//   trial stopped with no valid step) and whose fit of each component
//   under its group's nonlinear constraints has no check yet;
// - the product variables of ANALYSIS=CV,2 (RA,2, RM,2), whose moments
//   would be the normal components' of the product columns and whose
//   order merges into the ranking of the data pass's matrix.
bool cvrm_from_data_matrix(const Run& run) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int analysis = run.BWVARS.IANALY;
  const int form = analysis == 10 ? cv.CvForm : cv.RmForm;
  return (form >= 2 && analysis == 12 && computed_order(run)) || cv.CvR || cv.RmR || cv.CvC || cv.RmC ||
         cv.CvL || cv.RmL || run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0 ||
         run.SPECIFICATIONS.CvRmVariant == 2;
}

// The analyses whose matrix is built from the moments and means: CV, RA
// and RM, and the augmented moment matrix (AM).
bool moment_matrix(int analysis) { return analysis == 8 || analysis == 9 || cvrm_analysis(analysis); }

// The part of a CV, RA or RM analysis that needs a routine not built yet,
// or "". The R letter's regressions, and the C letter's two (each block's
// score regressed on the other block's items), are built for each group
// of complete raw data under structures 1 to 4, whose parameters the
// regression gives (structure 1 the factors' variances and covariances,
// structures 2 and 3 the variance each variable adds along the chain,
// also along a computed order whose structure-3 rewrite makes the chain's
// first variable the independent V). The L letter's generated variables are built for each
// group of complete raw data: the first of a group's two passes writes
// the block scores into the generated variables' columns of the case
// matrix, and the second takes those cases as they stand (a replication's
// data step runs both passes on its own cases); a /DEFINE section's
// statements give the blocks in place of the default, for the R and C
// letters too (the running values walk the statements' list, the
// increments the fitting order that Phi's pattern follows). Under
// structure 4 (the successive differences along the fitting order) each
// variable's own F takes its increment, an RM analysis's intercepts the
// model means; with the N letter under structures 2 and 3 the variances
// as without it and the loadings 1. Incomplete raw data as complete
// (their missing chain values stop the group with ERROR 410). Not
// built: a matrix's, which holds no cases.
std::string missing_cvrm_option(Run& run) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  // The L letter's generated variables are its block scores, each case's
  // share of the cases with fewer ones: a matrix holds no cases to score.
  // Raw data with missing values (MISSING=PAIR; ML and TS do not take
  // these analyses) are scored as they stand, a missing chain value being
  // a value other than 0 and 1 (ERROR 410).
  if ((cv.CvL || cv.RmL) && run.SPECIFICATIONS.INDATA != 3)
    return "THE L LETTER OF A CV OR RM STRUCTURE WITHOUT RAW DATA";
  if (cv.CvR || cv.RmR || cv.CvC || cv.RmC) {
    const std::string letter = cv.CvC || cv.RmC ? "THE C LETTER" : "THE R LETTER";
    // Each case's score is regressed on its items: as for the L letter.
    if (run.SPECIFICATIONS.INDATA != 3) return letter + " OF A CV OR RM STRUCTURE WITHOUT RAW DATA";
  }
  return "";
}

// The generated variables of the L letter that lead the measured
// variables while the first of its two passes leaves them untouched.
int generated_lead(const Run& run, const BenweeArguments& a) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  return a.Pass == 1 && (cv.CvL || cv.RmL) ? std::clamp(cv.IndicatorCount, 0, run.BWVARS.NVOBS) : 0;
}

// The labels of the measured variables in the order of S (dependent V's,
// then independent V's), taken from the label list, which is in ascending
// variable order.
std::string measured_labels(Run& run, const char* labels) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NDV + b.NIV;
  std::vector<int> list(static_cast<std::size_t>(p));
  SETDX(run, list.data());
  std::vector<int> sorted(list);
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const int v : list) {
    const auto place = std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin();
    out.append(labels + 8 * place, 8);
  }
  return out;
}

// The option of this group that needs a routine not built yet, or "".
std::string missing_option(Run& run, const BenweeArguments& a) {
  switch (run.BWVARS.IANALY) {
    case 10:
    case 11:
    case 12: {
      const std::string cvrm = missing_cvrm_option(run);
      if (!cvrm.empty()) return cvrm;
      break;
    }
    default:
      break;
  }
  // Maximum likelihood with missing data, and the two-stage method, work
  // on the cases: of raw data, or of a simulation's replication generated
  // from a population matrix (the case loop has read them, its patterns
  // and EM moments stand). A matrix read as the data holds no cases, and
  // the reader refuses MISSING=ML or TS with it outside a simulation.
  const bool cases = run.SPECIFICATIONS.INDATA == 3 || (run.SimPresent && a.CaseData != nullptr);
  if (run.SPECIFICATIONS.MissingMode == kMissingML && !cases) return "MISSING=ML";
  if (run.SPECIFICATIONS.MissingMode == kMissingTS && !cases) return "MISSING=TS";
  // A MUML job restarted from its generated model file analyses matrices;
  // an HLM job analyses each level's cases as one sample; the pairs of an
  // ML job go to the several-group phase, which checks their route. A MUML
  // job does not come here before its restart: the job driver stops it
  // when it has no /MODEL section (error 108) and otherwise restarts it
  // from the generated file first.
  return "";
}

// The memory message: the words needed beyond the free part of WORK (both
// counted in 8-byte reals, two words each).
void memory_message(Run& run, std::int64_t need, std::int64_t free) {
  const std::int64_t len = run.WORK.LEN();
  report_blank(run);
  report_blank(run);
  report(run,
         "  THIS MODEL REQUIRES AT LEAST" + edit_words(len + 2 * (need - free), 9) + " WORDS OF MEMORY.");
  report(run, "  PROGRAM ALLOCATED " + edit_words(len, 9) + " WORDS.");
  run.NERR = 1;
}

// `need` reals of scratch after the space check: the caller's free area,
// or the heap when the caller gave none; null after the memory message.
double* checked_scratch(Run& run, const BenweeArguments& a, std::int64_t need, std::vector<double>& heap) {
  if (a.FreeDoubles < need) {
    memory_message(run, need, a.FreeDoubles);
    return nullptr;
  }
  if (a.FreeArea) return a.FreeArea;
  heap.assign(static_cast<std::size_t>(need), 0.0);
  return heap.data();
}

// Why the covariance or weight matrix was kept (result code 1 or 2).
void not_regularised(Run& run, const std::string& what, int code) {
  if (code == 1) {
    report(run, " " + what + " MATRIX COULD NOT BE REGULARIZED BECAUSE OF");
    report(run, " A NEGATIVE EIGENVALUE.");
  } else {
    report(run, " " + what + " MATRIX COULD NOT BE REGULARIZED BECAUSE");
    report(run, " EIGENVALUES AND EIGENVECTORS COULD NOT BE CALCULATED.");
  }
}

// S printed in ascending variable order, the order its labels come in.
void print_matrix(Run& run, const BenweeArguments& a, const double* S, int p) {
  std::vector<std::int32_t> codes(p + 1), perm(p + 1);
  PRISYM(run, S, a.Labels, a.Work, codes.data(), perm.data(), -3, p);
  PRISYM(run, a.Work, a.Labels, a.Work, codes.data(), perm.data(), 0, p);
}

// One list of the representation: the label, then the numbers 10 to a
// line in fields of 5, every line after 12 blanks with the label again.
void print_list(Run& run, const std::string& label, const std::int32_t* list, int n) {
  for (int first = 0; first < n; first += 10) {
    std::string line = std::string(12, ' ') + label;
    for (int i = first; i < std::min(n, first + 10); ++i) line += edit_I(list[i], 5);
    report(run, line);
  }
}

void representation(Run& run, BenweeArguments& a, bool print) {
  BWVarsRecord& b = run.BWVARS;
  if (print) {
    if (run.SPECIFICATIONS.MixtureCount > 0) GAJO(run, 0, 0);
    HTMWRI(run, 5);
    report_blank(run);
    report_blank(run);
    report_blank(run);
    report(run, "  ZAVEZED-ZIVID STRUCTURAL REPRESENTATION:");
    report_blank(run);
    report(run, std::string(8, ' ') + "NUMBER OF DEPENDENT VARIABLES =" + edit_I(b.M, 3));
    print_list(run, "DEPENDENT V'S : ", b.DVLIST, b.NDV);
    print_list(run, "DEPENDENT F'S : ", b.DFLIST, b.NDF);
    report(run, std::string(8, ' ') + "NUMBER OF INDEPENDENT VARIABLES =" + edit_I(b.N, 3));
    print_list(run, "INDEPENDENT V'S : ", b.IVLIST, b.NIV);
    print_list(run, "INDEPENDENT F'S : ", b.IFLIST, b.NIF);
    print_list(run, "INDEPENDENT E'S : ", b.ELIST, b.NE);
    print_list(run, "INDEPENDENT D'S : ", b.DLIST, b.ND);
  }
  int nfix = 0, nfvar = 0;
  FIXPAR(run, a.ISB, a.ISG, a.ISP, b.NIV, nfix, nfvar);
  run.RunFixedNonzero += nfix;
  run.RunFixedVariances += nfvar;
  if (b.IANALY == 2 || b.IANALY == 3) {
    std::int32_t fixed_errors = 0;
    INNFIX(run, a.ISP, a.ISG, a.ISB, nullptr, &fixed_errors, nullptr, nullptr, nullptr, 9);
    run.RunFixedErrorVariances += fixed_errors;
  }
  if (!print) return;
  ZVIBEN1(run);
  report(run, std::string(8, ' ') + "NUMBER OF FREE PARAMETERS =" + edit_I(b.NFREE - a.FreeSubtraction, 4));
  report(run, std::string(8, ' ') + "NUMBER OF FIXED NONZERO PARAMETERS =" + edit_I(nfix, 4));
  const bool ml =
      run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
  CHKIND(run, a.ISG, ml && constant_in_variables(b.IANALY) ? b.NIV : 0);
  // The sample third moments of an interaction model.
  if (run.INTCOM.ThirdOrderCount > 0 && a.ThirdOrderList != nullptr && a.ThirdOrderValues != nullptr) {
    const int first = run.INTCOM.FProductCount + run.INTCOM.VProductCount;
    INT3RD(run, 1, a.ThirdOrderList + 4 * first, a.ThirdOrderValues + 2 * first);
  }
}

// The heading of the matrix (step 14 of the layout) and the name of its
// interface record.
// The line after the heading of a categorical run that names how its
// correlations were estimated, with the published source.
void categorical_method_line(Run& run) {
  report(run, "");
  if (run.SPECIFICATIONS.BinaryList) {
    report(run, "  TETRACHORIC CORRELATIONS BY THE APPROXIMATION OF BONETT AND PRICE (2005).");
  } else if (run.SPECIFICATIONS.GroupedContinuous) {
    report(run,
           "  POLYCHORIC/POLYSERIAL CORRELATIONS BY MAXIMUM PAIRWISE LIKELIHOOD (KATSIKATSOU ET AL., 2012).");
  } else if (run.SPECIFICATIONS.TwoStep) {
    report(run, "  POLYCHORIC/POLYSERIAL CORRELATIONS BASED ON TWO-STEP METHOD.");
  } else {
    report(
        run,
        "  POLYCHORIC/POLYSERIAL CORRELATIONS BY THE PARTITION METHOD (OLSSON, 1979; OLSSON ET AL., 1982).");
  }
  if (run.SPECIFICATIONS.MissingMode == kMissingPair) {
    report(run, "");
    report(run, "PAIRWISE-PRESENT METHOD WAS USED (MISSING=PAIR).");
  }
}

std::string matrix_heading(Run& run, int analysis, int p, const std::string& title) {
  const std::int32_t n = run.BWVARS.NCASES;
  const std::string selected =
      " VARIABLES (SELECTED FROM" + edit_I(run.SPECIFICATIONS.IVB, 4) + " VARIABLES)";
  if (cvrm_analysis(analysis)) {
    static const char* const kWords[3] = {"COEFFICIENTS OF VARIATION/COVARIATION ", "RAW MOMENT MATRIX ",
                                          "RAW MOMENT/MEAN MATRIX "};
    static const char* const kRecords[3] = {"COEFFICIENTS OF COVARIATION ", "RAW MOMENT MATRIX ",
                                            "RAW MOMENT/MEAN MATRIX "};
    report(run, std::string("  ") + kWords[analysis - 10] + title);
    report(run, "  " + edit_I(analysis == 12 ? p - 1 : p, 4) + selected + ", BASED ON" + edit_count(n, 6) +
                    " CASES.");
    return kRecords[analysis - 10];
  }
  if (analysis == 8 || analysis == 9) {
    const char* word = analysis == 9 ? "AUGMENTED MOMENT/MEAN MATRIX " : "AUGMENTED MOMENT MATRIX ";
    report(run, std::string("  ") + word + title);
    report(run, "  " + edit_I(analysis == 9 ? p - 1 : p, 4) + selected + ", BASED ON" + edit_count(n, 6) +
                    " CASES.");
    return word;
  }
  if (constant_in_variables(analysis)) {
    report(run, "  MATRIX CONTAINS SPECIAL VARIABLE V999, THE UNIT CONSTANT.");
    report(run, "  COVARIANCE MATRIX IS IN TRIANGLE ABOVE MEANS.");
    report(run, "  MEANS ARE IN BOTTOM ROW OF MATRIX.");
    report(run, "  COVARIANCE/MEAN MATRIX " + title);
    report(run, "  " + edit_I(p - 1, 4) + selected + ", BASED ON" + edit_count(n, 6) + " CASES.");
    return "COVARIANCE/MEAN MATRIX ";
  }
  const bool correlation = analysis != 0 && analysis != -2;
  const std::string word = correlation ? "CORRELATION" : "COVARIANCE ";
  if (!correlation && run.SPECIFICATIONS.CaseWeighting < 0) {
    report(run, "  " + word + " MATRIX TO BE ANALYZED IS PRINTED ABOVE.");
    return "";
  }
  report(run, "  " + word + " MATRIX " + title + edit_I(p, 4) + selected);
  report(run, "  BASED ON" + edit_count(n, 6) + " CASES.");
  return correlation ? "CORRELATION MATRIX " : "COVARIANCE MATRIX ";
}

// True when the group carries the weight matrix of the sample moments
// (packed, order p* + p) for a distribution-free method or robust
// statistics.
bool carries_weights(const Run& run, const BenweeArguments& a) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.IADF <= 1 && run.SPECIFICATIONS.JROBST <= 0) return false;
  return run.GroupWeightSizes[run.IGROUP - 1] > 0 && a.Weights && a.MeansSD;
}

// The structure rewrite of a computed order (structures 2, 3, 4). False
// after the memory message.
bool cvrm_rewrite(Run& run, BenweeArguments& a, std::int32_t* order) {
  const BWVarsRecord& b = run.BWVARS;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int analysis = b.IANALY;
  const int form = analysis == 10 ? cv.CvForm : cv.RmForm;
  auto* isg = const_cast<std::int32_t*>(a.ISG);
  auto* isb = const_cast<std::int32_t*>(a.ISB);
  auto* isp = const_cast<std::int32_t*>(a.ISP);
  const bool nletter = run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0;
  if (form == 2 && isg) {
    CVGEN2(run, constant_in_variables(analysis), nletter, order, isg);
  } else if (form == 3 && isg && isb) {
    const int p = b.NDV + b.NIV;
    const std::int64_t q = static_cast<std::int64_t>(b.NVOBS) * (b.NVOBS + 1) / 2;
    if (!cv.QSuffix && a.FreeDoubles < q * (q + 1) / 4) {
      memory_message(run, q * (q + 1) / 4, a.FreeDoubles);
      return false;
    }
    Cvgen3Data data;
    data.Means = a.MeansSD;
    data.SD = a.MeansSD && a.NV >= p ? a.MeansSD + a.NV : nullptr;
    data.S = a.S;
    data.Cases = run.SPECIFICATIONS.INDATA == 3 ? a.CaseData : nullptr;
    data.CaseRows = a.CaseLD;
    if (carries_weights(run, a)) {
      data.Weights = a.Weights;
      data.WeightOrder = static_cast<std::int32_t>(q + b.NVOBS);
    }
    CVGEN3(run, constant_in_variables(analysis), cv.QSuffix, nletter, order, isg, isb, data);
  } else if (form == 4 && isp) {
    CVGEN4(run, order, isp);
  }
  return true;
}

// The fitting order of a CV, RA or RM analysis (the user's order from the
// /MODEL statement in IntWork, or the computed one, with the structure
// rewritten to follow it), kept for the constraint and start-value
// generators; a fitting order other than the variable order is shown as
// the permuted matrix. The matrix analysed stays in the variable order of
// the lists: the generated constraints carry the order. False after the
// memory message.
bool cvrm_order(Run& run, BenweeArguments& a, bool shown) {
  const BWVarsRecord& b = run.BWVARS;
  // Under the L letter the order is the chain's, the variables after the
  // generated ones that lead S, in both passes; the second computes it
  // silently.
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int lead = (cv.CvL || cv.RmL) ? std::clamp(cv.IndicatorCount, 0, b.NVOBS) : 0;
  const int r = b.NVOBS - lead;
  const int p = b.IANALY == 12 ? r + 1 : r;
  std::vector<std::int32_t> order(static_cast<std::size_t>(r + 2));
  for (int i = 0; i <= r; ++i) order[static_cast<std::size_t>(i)] = i + 1;
  if (a.IntWork)
    for (int i = 0; i < r; ++i)
      if (a.IntWork[i] >= 1 && a.IntWork[i] <= r) order[static_cast<std::size_t>(i)] = a.IntWork[i];
  std::vector<double> row_mean(static_cast<std::size_t>(r)), row_sd(static_cast<std::size_t>(r));
  std::vector<std::int32_t> ranking(static_cast<std::size_t>(r)), ranks(static_cast<std::size_t>(r));
  int permute = 0;
  std::vector<double> no_means(a.MeansSD ? 0 : static_cast<std::size_t>(r), 0.0);
  const std::string labels = measured_labels(run, a.Labels).substr(8 * static_cast<std::size_t>(lead));
  std::vector<double> chain;
  if (lead > 0)
    for (int i = lead + 1; i <= b.NVOBS; ++i)
      for (int j = lead + 1; j <= i; ++j) chain.push_back(a.S[i * (i - 1) / 2 + j - 1]);
  CVROWS(run,
         CvRowInput{lead > 0 ? chain.data() : a.S, a.MeansSD ? a.MeansSD + lead : no_means.data(),
                    labels.data(), r},
         RowStatistics{row_mean.data(), row_sd.data()},
         RowOrdering{ranking.data(), ranks.data(), order.data()}, b.IANALY, run.IOUNIT.report, permute,
         !shown || a.Pass == 2);
  const bool computed = b.IANALY == 10 ? run.CVSWFR != 0 : run.RMSWFR != 0;
  if (a.Pass == 2) {
    order[static_cast<std::size_t>(r)] = r + 1;
  } else if (computed && run.SPECIFICATIONS.CvRmVariant != 2 && run.WTSWM == 0) {
    // Under the mixture start the structure follows each component's
    // order, which the start writes; every group keeps the user's lists
    // until then, as the start's components share them.
    if (!cvrm_rewrite(run, a, order.data())) return false;
    permute = 0;
    for (int k = 2; k <= r; ++k)
      if (order[static_cast<std::size_t>(k - 1)] < order[static_cast<std::size_t>(k - 2)]) permute = -1;
  }
  run.CvRmSettings.FittingOrder.assign(order.begin(), order.begin() + p);
  std::vector<std::vector<std::int32_t>>& kept = run.CvRmSettings.GroupFittingOrders;
  if (run.IGROUP >= 1) {
    if (kept.size() < static_cast<std::size_t>(run.IGROUP)) kept.resize(static_cast<std::size_t>(run.IGROUP));
    kept[static_cast<std::size_t>(run.IGROUP - 1)] = run.CvRmSettings.FittingOrder;
  }
  if (permute != -1 || !shown || lead > 0) return true;
  // The labels and numbers of the variables in the (possibly rewritten)
  // variable order of S.
  const std::string now = measured_labels(run, a.Labels);
  std::vector<int> numbers(static_cast<std::size_t>(b.NDV + b.NIV));
  SETDX(run, numbers.data());
  std::string permuted_labels;
  std::vector<std::int32_t> codes(static_cast<std::size_t>(p) + 1), perm(static_cast<std::size_t>(p) + 1);
  for (int i = 0; i < p; ++i) {
    const int place = order[static_cast<std::size_t>(i)];
    permuted_labels.append(now, 8 * static_cast<std::size_t>(place - 1), 8);
    codes[static_cast<std::size_t>(i)] = numbers[static_cast<std::size_t>(place - 1)];
  }
  std::vector<double> permuted(static_cast<std::size_t>(p) * (p + 1) / 2);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) {
      const int u = order[static_cast<std::size_t>(i - 1)], v = order[static_cast<std::size_t>(j - 1)];
      permuted[static_cast<std::size_t>(i * (i - 1) / 2 + j - 1)] =
          a.S[std::max(u, v) * (std::max(u, v) - 1) / 2 + std::min(u, v) - 1];
    }
  report_blank(run);
  report(run, "  ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:");
  std::vector<double> printed(permuted);
  PRISYM(run, permuted.data(), permuted_labels.data(), printed.data(), codes.data(), perm.data(), 0, p);
  ZVIDBL(run, padded("ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:", kHeadingLength),
         permuted.data(), 1, p * (p + 1) / 2);
  return true;
}

// The set-up of the R letter's regressions: the chain of every measured
// variable in NSPGEN's one block, checked for values other than 0 and 1 (ERROR 410 ends
// the group) on a copy of the cases with room for the blocks' score
// columns; the regressions before estimation derive the scores again from
// the group file's cases. False after the error or the memory message.
bool cvrm_generated_setup(Run& run, const BenweeArguments& a);

// RMREGR1's common input: the V numbers in model order and its moments,
// the analysed matrix of the measured variables followed by their means.
// False after the memory message.
struct ScoreSetup {
  std::vector<std::int32_t> vnumbers;
  std::vector<double> moments;
  RmScoreInput in;
};
bool score_setup(Run& run, const BenweeArguments& a, ScoreSetup& s) {
  const BWVarsRecord& b = run.BWVARS;
  const int n = b.NCASES, nm = b.NVOBS;
  const std::int64_t need = static_cast<std::int64_t>(n) + nm + 2;
  if (a.FreeDoubles < need) {
    memory_message(run, need, a.FreeDoubles);
    return false;
  }
  s.vnumbers.assign(static_cast<std::size_t>(b.NDV + b.NIV + 1), 0);
  SETDX(run, s.vnumbers.data());
  s.moments.assign(static_cast<std::size_t>(nm) * (nm + 1) / 2 + nm, 0.0);
  std::copy(a.S, a.S + static_cast<std::ptrdiff_t>(nm) * (nm + 1) / 2, s.moments.begin());
  if (a.MeansSD) std::copy(a.MeansSD, a.MeansSD + nm, s.moments.end() - nm);
  s.in.n = n;
  s.in.nvt = nm;
  s.in.code = b.IANALY;
  s.in.moments = s.moments.data();
  s.in.vnumbers = s.vnumbers.data();
  return true;
}

bool cvrm_regression_setup(Run& run, const BenweeArguments& a) {
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  if (a.Pass == 1) return cvrm_generated_setup(run, a);
  if (!(cv.CvR || cv.RmR || cv.CvC || cv.RmC) || !a.CaseData) return true;
  const BWVarsRecord& b = run.BWVARS;
  const int n = b.NCASES, nm = b.NVOBS, blocks_count = regression_blocks(cv);
  ScoreSetup s;
  if (!score_setup(run, a, s)) return false;
  std::vector<double> cases(static_cast<std::size_t>(n) * (nm + blocks_count), 0.0);
  for (int j = 0; j < nm; ++j)
    std::copy(a.CaseData + static_cast<std::ptrdiff_t>(j) * a.CaseLD,
              a.CaseData + static_cast<std::ptrdiff_t>(j) * a.CaseLD + n,
              cases.begin() + std::ptrdiff_t{j} * n);
  const std::vector<std::int32_t> blocks = rm_group_blocks(run, nm, blocks_count);
  s.in.data = cases.data();
  s.in.ld = n;
  s.in.blocks = blocks.data();
  s.in.nblocks = blocks_count;
  return RMREGR1(run, s.in);
}

// The first pass of the L letter: the block scores of the chain (the
// variables after the generated ones, NSPGEN's default blocks along the
// fitting order) go into the generated variables' own columns of the case
// matrix, which the second pass takes as its cases; LATVARS lists the
// blocks. False after ERROR 410 or the memory message.
bool cvrm_generated_setup(Run& run, const BenweeArguments& a) {
  const int lead = generated_lead(run, a);
  if (lead < 1 || !a.CaseData) return true;
  const int nm = run.BWVARS.NVOBS, c = nm - lead;
  ScoreSetup s;
  if (!score_setup(run, a, s)) return false;
  const std::vector<std::int32_t>& order = run.CvRmSettings.FittingOrder;
  std::vector<std::int32_t> places(static_cast<std::size_t>(std::max(c, 1)));
  for (int k = 0; k < c; ++k) {
    const int place = static_cast<int>(order.size()) > k ? order[static_cast<std::size_t>(k)] : 0;
    places[static_cast<std::size_t>(k)] = place >= 1 && place <= c ? place : k + 1;
  }
  std::vector<std::int32_t> blocks(static_cast<std::size_t>(std::max(c, 1)));
  if (a.GeneratedCodes != nullptr)
    // The /DEFINE section's sets, statement g the block of generated
    // variable g: each chain variable by its rank among the model's V
    // numbers, which the generated variables follow.
    std::copy(a.GeneratedCodes, a.GeneratedCodes + c, blocks.begin());
  else
    NSPGEN(c, lead, places.data(), blocks.data());
  s.in.data = a.CaseData;
  s.in.ld = a.CaseLD;
  s.in.r = lead;
  s.in.blocks = blocks.data();
  s.in.nblocks = lead;
  if (!RMREGR1(run, s.in)) return false;
  // LATVARS names each generated variable's chain variables by their
  // ranks among the model's V numbers.
  const std::vector<std::int32_t>& vnumbers = s.vnumbers;
  std::vector<std::int32_t> codes(blocks);
  for (std::int32_t& code : codes) {
    const int v = vnumbers[static_cast<std::size_t>(lead + code % 1000 - 1)];
    const int rank = static_cast<int>(
        std::count_if(vnumbers.begin(), vnumbers.begin() + nm, [v](std::int32_t w) { return w <= v; }));
    code = code / 1000 * 1000 + rank;
  }
  LATVARS(run, codes.data(), c, a.Labels);
  return true;
}

// The group's data scratch records (RITEDA) with the two CV/RM lists: the
// fitting order and the generated-variable codes, nv entries each (zeros
// beyond the codes the group has). The means are BENWEE's copy, which a
// structure rewrite keeps in the variable order of the lists. False after
// a failed write (NERR raised, the unit's message listed).
bool cvrm_records(Run& run, const BenweeArguments& a) {
  DataScratchGroup g = *a.DataScratch;
  const int nv = g.nv;
  const std::vector<std::int32_t>& fitting = run.CvRmSettings.FittingOrder;
  std::vector<std::int32_t> order(static_cast<std::size_t>(2 * std::max(nv, 1)), 0);
  std::vector<std::int32_t> lists(static_cast<std::size_t>(2 * std::max(nv, 1)), 0);
  std::copy(fitting.begin(), fitting.begin() + std::min<std::size_t>(fitting.size(), nv), lists.begin());
  if (a.GeneratedCodes) {
    const CvRmSettingsRecord& cv = run.CvRmSettings;
    const int codes = (cv.CvL || cv.RmL) ? run.BWVARS.NIV : run.BWVARS.NVOBS;
    std::copy(a.GeneratedCodes, a.GeneratedCodes + std::min(codes, nv), lists.begin() + nv);
  }
  if (a.MeansSD && a.NV >= g.p) g.means = a.MeansSD;
  g.order = order.data();
  g.cvrm_order = lists.data();
  g.generated_codes = lists.data() + nv;
  return RITEDA(run, g, run.IOUNIT.scratch29);
}

// The weight matrix of the sample moments (packed, order p* + p: the
// covariances, then the means of the n_m measured variables, as the case
// loop leaves it) becomes, by the delta method, the weight matrix of the
// analysed coefficients of variation (order p*) or raw moments (p*, or
// p* + p with the means of an RM analysis). It is formed whenever the
// group carries the matrix for a distribution-free method or robust
// statistics, whether or not the report is on: estimation in a later
// replication needs it just as much. With CV=M the estimation phase
// forms the CV weight matrix itself. The fourth form's is then carried
// through the simplex transformation of the analysed moments. False after
// the memory message.
bool cvrm_weights(Run& run, const BenweeArguments& a) {
  const BWVarsRecord& b = run.BWVARS;
  const int analysis = b.IANALY;
  if (!carries_weights(run, a)) return true;
  if (analysis == 10 && run.CVSWM != 0) return true;
  const int p = b.NVOBS;
  const std::int64_t q = static_cast<std::int64_t>(p) * (p + 1) / 2;
  const std::int64_t k = p + q;
  const std::int64_t m = analysis == 12 ? k : q;
  const std::int64_t need = m * (m + 1) / 2 + k * m + 1;
  std::vector<double> heap;
  double* area = checked_scratch(run, a, need, heap);
  if (!area) return false;
  if (analysis == 10)
    CVWGT(a.S, a.MeansSD, a.Weights, area, area + k * m, p);
  else
    RMWGT(a.MeansSD, a.Weights, area, area + k * m, p, static_cast<int>(m));
  // The fourth form fits the moments after the simplex transformation
  // (along the fitting order just set); their weight follows them.
  if (simplex_transformed(run)) simplex_weights(run, a.Weights, static_cast<int>(m));
  return true;
}

}  // namespace

void BENWEE(Run& run, BenweeArguments& a) {
  BWVarsRecord& b = run.BWVARS;
  const int g = run.IGROUP;
  const int analysis = b.IANALY;
  const bool means = constant_in_variables(analysis);
  const int p = b.NV;
  const int nm = b.NVOBS;
  const bool raw = run.SPECIFICATIONS.INDATA == 3;
  const bool report_on = run.item(OUT_LISTING) != 0 || (run.SIMINF.CURREP <= 1 && run.DataPass <= 1);
  const bool mixture_ok = run.SPECIFICATIONS.MixtureCount == 0 || run.MixtureState < 0;
  // The mixture start (WT=MIXTURE) replaces every group's matrix by its
  // component's, whose covariance matrix its EM has inverted: the matrices
  // of this pass are not analysed, and a later group's, which reads no
  // data of its own, is empty and cannot be smoothed.
  const bool smoothing = run.SPECIFICATIONS.SmoothingMode >= 1 && run.SPECIFICATIONS.SmoothingMode <= 3 &&
                         (analysis == 2 || analysis == 3) && run.WTSWM == 0;
  const bool case_robust = run.SPECIFICATIONS.CaseWeighting < 0;
  const std::string title = smoothing ? "BEFORE SMOOTHING:" : "TO BE ANALYZED:  ";
  const bool show_representation =
      report_on && run.SIMINF.CURREP <= 1 && !(run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage > 1);

  // Set-up.
  if (g == 1) {
    run.RunFixedNonzero = 0;
    run.RunFixedVariances = 0;
    run.RunFixedErrorVariances = 0;
  }
  const std::string option = missing_option(run, a);
  if (!option.empty()) {
    not_available(run, option, Unavailable::Plain, true);
    return;
  }

  // The constant of a CM analysis is the first independent V.
  if (analysis == 3 && b.NIV > 0) b.IVLIST[0] = 999;

  // Heterogeneous kurtosis factors.
  const bool hk =
      run.SPECIFICATIONS.KanoCorrection > 0 || run.SPECIFICATIONS.HkgChosen || run.SPECIFICATIONS.HkrChosen;
  if (hk && a.HKFactors && a.Kurtosis) {
    if (a.KurtosisSection && GOTSEC(run, SEC_KURTOSIS, g))
      std::copy(a.KurtosisSection, a.KurtosisSection + p, a.Kurtosis);
    for (int i = 0; i < a.NV; ++i) a.HKFactors[i] = std::sqrt((a.Kurtosis[i] + 3.0) / 3.0);
    if (means && p >= 1 && p <= a.NV) a.HKFactors[p - 1] = 1.0;
  }
  // Means given as a section: the last row of S.
  if (!raw && means && a.ModelMeans && GOTSEC(run, SEC_MEANS, g))
    for (int i = 1; i < p; ++i) a.ModelMeans[i - 1] = a.S[(p - 1) * p / 2 + i - 1];

  // Report header and the sample statistics.
  if (a.Pass != 1 && report_on && raw && mixture_ok) {
    GAJO(run, 0, 0);
    if (cvrm_analysis(analysis) && run.SPECIFICATIONS.CvRmVariant == 2)
      PRODV2(run, run.SPECIFICATIONS.IVB, nm - run.CvRmSettings.ProductTerms, a.Labels);
    // Each pass of an HLM run names its level.
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelHLM && run.DataPass >= 1 &&
        run.DataPass <= static_cast<int>(run.LevelValues.size())) {
      report_blank(run);
      report(run, "  *** GROUP" + edit_I(run.DataPass, 4) +
                      " OF HIERARCHICAL RUN.  VALUE OF CLUSTER VARIABLE IS" +
                      edit_I(run.LevelValues[static_cast<std::size_t>(run.DataPass) - 1], 8));
    }
    if (!case_robust) {
      const BenweeKurtosisReport& k = a.KurtosisReport;
      if (k.UnivariateTable) {
        const KurtosisStatistics s{k.Mardia,    k.NormalizedMardia, k.MardiaKappa, k.MeanScaledKurtosis,
                                   k.LsKappa,   k.MeanKappa,        k.TopCases,    k.Top,
                                   k.KappaUsed, k.KappaChoice};
        KAPAPT(run, a.Labels, k.UnivariateTable, s, k.Work, k.IntWork, k.KurtosisSection, nm, p);
      }
    }
  }
  if (!case_robust && mixture_ok && report_on) GAJO(run, 0, 0);

  // CV and raw-moment matrices from the moments.
  if (moment_matrix(analysis) && a.MeansSD) {
    const double* mean = a.MeansSD;
    const std::string labels = measured_labels(run, a.Labels);
    // The first pass of the L letter leaves the generated variables, whose
    // block scores are not yet written, as they are.
    const int lead = generated_lead(run, a);
    const char* tested = labels.data() + 8 * static_cast<std::ptrdiff_t>(lead);
    // Under the mixture start (WT=MIXTURE) the pooled cases of the first
    // group are shown as the job's sample; the start then replaces every
    // group's matrix by its component's, transformed alike. A later group
    // reads no data: it has no means to test or divide by. A CV or RM
    // structure that takes its fitting order, generated variables or
    // transformed moments from this matrix, before the start has formed
    // the components, stops the job here, in its first group, with the
    // note.
    const bool mixture_start = run.WTSWM != 0 && cvrm_analysis(analysis);
    if (mixture_start && cvrm_from_data_matrix(run)) {
      if (g == 1) not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
    } else if (!(mixture_start && g > 1)) {
      if (analysis == 10)
        CVMAT(run, a.S, mean, mean + lead, a.MeansSD + a.NV + lead, tested, nm, lead, run.IOUNIT.report);
      else
        RMMAT(run, a.S, mean, mean + lead, analysis, tested, nm, lead, run.IOUNIT.report);
    }
  }

  // Categorical variables: the correlations (and their weight matrix) come
  // from the categorical stage continuous variables first; they go into
  // ascending variable order.
  const int ncat = b.CategoricalList[kMaxListVariables];
  const bool categorical = ncat > 0 && !(run.SPECIFICATIONS.MixtureCount > 0 && run.MixtureStage > 1);
  if (categorical) {
    const std::int64_t q = static_cast<std::int64_t>(p) * (p + 1) / 2;
    const std::int64_t need = q * (q + 1) / 4 + q;
    if (need > a.FreeDoubles) {
      memory_message(run, need, a.FreeDoubles);
      return;
    }
    std::vector<std::int32_t> others;
    for (int i = 0; i < b.NDV; ++i) {
      const std::int32_t v = std::abs(b.DVLIST[i]);
      if (!std::binary_search(b.CategoricalList, b.CategoricalList + ncat, v)) others.push_back(v);
    }
    std::sort(others.begin(), others.end());
    std::copy(b.CategoricalList, b.CategoricalList + ncat, b.DVLIST);
    std::copy(others.begin(), others.end(), b.DVLIST + ncat);
    const bool weights = a.Weights != nullptr && run.GroupWeightSizes[g - 1] > 0;
    SRTWGT(run, b.DVLIST, p, a.S, weights ? a.Weights : nullptr, a.WeightCompanion);
  }

  // Analysis 3: the means go to the last row.
  if (analysis == 3 && a.MeansSD) {
    const double* mean = a.MeansSD;
    for (int i = 1; i <= nm; ++i) a.S[(p - 1) * p / 2 + i - 1] = mean[i - 1];
    a.S[p * (p + 1) / 2 - 1] = 1.0;
  }
  // Variance check.
  if (raw && a.MeansSD)
    SRATIO(run, nm, a.MeansSD + a.NV);
  else
    VRATIO(run, nm, a.S);
  if (hk && a.HKFactors) {
    for (int i = 0; i < a.NV; ++i) {
      if (run.SPECIFICATIONS.KanoCorrection == 1)
        a.HKFactors[i] = std::sqrt(a.HKFactors[i]);
      else if (run.SPECIFICATIONS.KanoCorrection == 2)
        a.HKFactors[i] *= 0.5;
    }
  }
  // The saturated EM estimates of incomplete data (ML and the two-stage
  // method), in place of the matrix.
  const bool incomplete_ml =
      run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
  if (incomplete_ml && raw && report_on && mixture_ok && a.MeansSD)
    PRMISS(run, a.Labels, a.MeansSD, a.S, nm, false, false);
  if (run.NERR > 0 || incomplete_ml) {
    // The EM moments of centred cases (MISSING=TS) are analysed as
    // covariances.
    if (incomplete_ml && analysis < 0) {
      b.IANALY = 0;
      run.count(g, GC_IANALY) = 0;
    }
    representation(run, a, show_representation);
    return;
  }

  // A correlation structure is fitted to the correlations; with means
  // (analysis 3) they are the block above the means, which stay as they
  // are.
  if (analysis == 2 || (analysis == 3 && a.MeansSD)) {
    const int order = analysis == 3 ? p - 1 : p;
    std::vector<int> kd(order + 1);
    STAND(a.S, order, kd.data(), a.S);
  }
  const bool shown = report_on && mixture_ok;
  std::string record;
  if (shown) {
    HTMWRI(run, 4);
    report(run, "  ");
    record = matrix_heading(run, analysis, p, title);
    if (categorical && analysis != 1) categorical_method_line(run);
  }
  if (analysis < 0) {
    b.IANALY = 0;
    run.count(g, GC_IANALY) = 0;
  }
  if (shown && run.SPECIFICATIONS.WeightFileGiven)
    report(run, "  REPLACE AGLS WEIGHT MATRIX BY USER DEFINED MATRIX");
  if (case_robust && b.IANALY == 0) {
    // The case-robust covariance matrix was printed with the case weights.
    representation(run, a, show_representation);
    return;
  }
  if (shown && categorical) {
    std::vector<std::int32_t> codes(p + 1), perm(p + 1);
    std::copy(a.S, a.S + static_cast<std::int64_t>(p) * (p + 1) / 2, a.Work);
    PRISYM(run, a.S, a.Labels, a.Work, codes.data(), perm.data(), -1, p);
    ZVIDBL(run, padded(record + title, kHeadingLength), a.Work, 1, p * (p + 1) / 2);
  } else if (shown) {
    print_matrix(run, a, a.S, p);
    ZVIDBL(run, padded(record + title, kHeadingLength), a.Work, 1, p * (p + 1) / 2);
  }

  const std::int64_t packed = static_cast<std::int64_t>(p) * (p + 1) / 2;
  if (smoothing) {
    int flag = -1;
    const int order = analysis == 3 ? p - 1 : p;
    if (run.SPECIFICATIONS.SmoothingMode == 2) {
      int refuse = 0;
      CHKRIDG(run, a.ISG, b.NIV, refuse);
      if (refuse == 0)
        for (int i = 1; i <= order; ++i) a.S[i * (i + 1) / 2 - 1] = 1.0 + run.SPECIFICATIONS.RidgeConstant;
    } else {
      if (a.SCopy) std::copy(a.S, a.S + packed, a.SCopy);
      const std::int64_t order2 = static_cast<std::int64_t>(order) * (order + 1) / 2;
      std::int64_t need = smoothing_room(order, run.SPECIFICATIONS.SmoothingMode) + order2;
      std::vector<double> heap;
      double* area = checked_scratch(run, a, need, heap);
      if (!area) return;
      SmoothingResult smoothed;
      int& status = smoothed.status;
      const int first_flag = flag;
      SmoothingArea room{area + order2, need - order2};
      SMUTHR(run, a.S, order, "SAMPLCOR", area, smoothed, room, flag);
      // Minimum trace factor analysis that failed before changing the
      // matrix gives way to principal components on the original matrix.
      if (status != 0 && flag == 0 && run.SPECIFICATIONS.SmoothingMode == 1) {
        report(run, " *** MTFA SMOOTHING FAILED, SO PCA SMOOTHING WILL BE ATTEMPTED.");
        run.SPECIFICATIONS.SmoothingMode = 3;
        if (a.SCopy) std::copy(a.SCopy, a.SCopy + packed, a.S);
        flag = first_flag;
        need = smoothing_room(order, run.SPECIFICATIONS.SmoothingMode) + order2;
        room = SmoothingArea{area + order2, need - order2};
        SMUTHR(run, a.S, order, "SAMPLCOR", area, smoothed, room, flag);
      }
      if (status != 0) {
        report(run, " *** ZOD-ZUVU-ZAVEZED MATRIX COULD NOT BE SMOOTHED.");
        run.NERR = 1;
        return;
      }
    }
    if (shown) {
      report_blank(run);
      report_blank(run);
      if (flag != 0) {
        report(run, " SMOOTHED CORRELATION MATRIX TO BE ANALYZED:");
        print_matrix(run, a, a.S, p);
      } else {
        report(run, " MATRIX TO BE ANALYZED IS PRINTED ABOVE; NO SMOOTHING WAS NEEDED.");
      }
    }
  } else if ((run.TECH.REGCOV != 0 || run.SPECIFICATIONS.RGLSSW != 0) && raw && a.CaseData) {
    // The regularised matrix is of the covariances alone: it cannot weight
    // the moments of a mean structure, whose GLS weight is of one order
    // more (the means and the constant's row beside them).
    if (run.SPECIFICATIONS.RGLSSW != 0 && means) {
      not_available(run, "RGLS OF A MEAN STRUCTURE", Unavailable::Note, true);
      return;
    }
    const std::int64_t need = covreg_need(b.NCASES, nm);
    std::vector<double> heap;
    double* area = checked_scratch(run, a, need, heap);
    if (!area) return;
    std::int64_t used = 0;
    int code = 0;
    COVREG(run, a.S, a.RegularisedCopy, RegularisedCases{a.CaseData, a.CaseLD, b.NCASES, nm},
           RegularisationScratch{area, need}, used, code);
    // RGLS weights by the regularised matrix: it stays in the output copy
    // for the estimation, also when it replaced S.
    if (code == 0 && run.SPECIFICATIONS.RGLSSW != 0) {
      if (run.TECH.REGCOV != 0)
        std::copy(a.S, a.S + static_cast<std::int64_t>(nm) * (nm + 1) / 2, a.RegularisedCopy);
      a.Regularised = true;
    }
    if (code == 1 || code == 2) {
      report_blank(run);
      not_regularised(run, "COVARIANCE", code);
    } else if (run.TECH.REGCOV != 0 && shown) {
      report_blank(run);
      report_blank(run);
      report(run, " REGULARIZED COVARIANCE MATRIX TO BE ANALYZED:");
      print_matrix(run, a, a.S, p);
    }
  }
  if (run.TECH.REGWGT != 0) {
    report_blank(run);
    if (run.GroupWeightSizes[g - 1] <= 0 || !a.Weights || !a.CaseData) {
      report(run, " REGULARIZED WEIGHT MATRIX WAS REQUESTED, BUT THE WEIGHT MATRIX IS NOT USED.");
    } else {
      const std::int64_t need = weitreg_need(b.NCASES, nm, means);
      std::vector<double> heap;
      double* area = checked_scratch(run, a, need, heap);
      if (!area) return;
      std::int64_t used = 0;
      int code = 0;
      WEITREG(run, a.Weights, a.MeansSD, means, RegularisedCases{a.CaseData, a.CaseLD, b.NCASES, nm},
              RegularisationScratch{area, need}, used, code);
      if (code == 0)
        report(run, " ORIGINAL WEIGHT MATRIX IS REPLACED BY REGULARIZED MATRIX.");
      else
        not_regularised(run, "WEIGHT", code);
    }
  }
  if (cvrm_analysis(analysis)) {
    // A later group of the mixture start has no matrix of its own to order;
    // a computed order is each component's, shown once the start has
    // formed it.
    if (!cvrm_order(run, a, shown && !(run.WTSWM != 0 && (g > 1 || computed_order(run))))) return;
    if (!cvrm_regression_setup(run, a)) return;
    // The first pass of the L letter ends with the block scores.
    if (a.Pass == 1) return;
    if (a.DataScratch && !cvrm_records(run, a)) return;
    if (!cvrm_weights(run, a)) return;
  }
  representation(run, a, show_representation);
}

}  // namespace zav
