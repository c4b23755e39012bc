// The category store: which of a group's measured variables are categorical
// (CLRCAT marks them in the group's variable list), the distinct codes of
// each and their recoding to category numbers 1..c (GETCAT, CATNUM), and the
// printed table of categories with its two interface-file records (CATHDR).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "datain/numeric_field.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// Codes must fit a 4-byte integer before they are truncated to one.
constexpr double kCodeLimit = 2147483648.0;  // 2^31

double& cell(double* X, int LDX, int row, int col) {
  return X[static_cast<std::size_t>(col) * static_cast<std::size_t>(LDX) + static_cast<std::size_t>(row)];
}

}  // namespace

double CATNUM(double X, const std::int32_t* CODES, int N) {
  // Written as a negation so that a NaN, which fails every comparison, also gives 0.
  if (!(X < MissingDataMark)) return 0.0;
  const double t = std::trunc(X);
  // The range is tested before the cast, because converting a double that does not fit an integer
  // is undefined.
  if (!(std::fabs(t) < kCodeLimit)) return 0.0;
  const auto v = static_cast<std::int32_t>(t);
  for (int j = 0; j < N - 1; ++j)
    if (v <= CODES[j]) return j + 1.0;
  return N >= 1 ? static_cast<double>(N) : 0.0;
}

// Works in two passes for each variable: the first gathers the distinct codes in ascending order,
// the second replaces the values of X by category numbers. The numbers cannot be given earlier,
// since a later case may bring a smaller code: 10, 30, 20 becomes 1, 3, 2.
void GETCAT(Run& run, std::int32_t* ICAT, double* X, int LDX, int NCASE, std::int32_t* NCAT, int NCATV,
            double XMISS) {
  const BWVarsRecord& b = run.BWVARS;
  for (int k = 0; k < NCATV; ++k) {
    // Each variable has NCASE places, enough even if every case has a different code. CATHDR steps
    // through ICAT with the same stride.
    std::int32_t* codes = ICAT + static_cast<std::size_t>(k) * static_cast<std::size_t>(std::max(NCASE, 1));
    int count = 0;
    bool reported = false;
    for (int i = 0; i < NCASE; ++i) {
      double& x = cell(X, LDX, i, k);
      if (!(x < XMISS)) continue;
      const double t = std::trunc(x);
      if (!(std::fabs(t) < kCodeLimit)) {
        // Such a value is no category; the job ends after the phase.
        if (!reported) {
          report_blank(run);
          report(run, " *** ERROR *** CATEGORICAL VARIABLE V" + edit_I(b.CategoricalList[k], 3) +
                          " HAS A CODE OUTSIDE THE INTEGER RANGE:" + edit_E(x, 12, 4));
          run.NERR += 1;
          reported = true;
        }
        // The second pass gives 0 for this value provided XMISS is not below MissingDataMark, the
        // limit that CATNUM tests.
        x = XMISS;
        continue;
      }
      const auto v = static_cast<std::int32_t>(t);
      std::int32_t* end = codes + count;
      std::int32_t* at = std::lower_bound(codes, end, v);
      if (at != end && *at == v) continue;
      // Opens a place for the new code. The ranges overlap, so the copy runs from the end: 5 added
      // to 1, 4, 7 first moves 7 up.
      std::copy_backward(at, end, end + 1);
      *at = v;
      ++count;
    }
    // Every value is made a category number, also when the codes already
    // are 1..c: a marked (missing) value becomes 0 and a fraction its code.
    for (int i = 0; i < NCASE; ++i) {
      double& x = cell(X, LDX, i, k);
      x = CATNUM(x, codes, count);
    }
    // Zero when every value of the variable is missing.
    NCAT[k] = count;
  }
}

// X must already hold the category numbers from GETCAT, since the frequencies are counted by
// number while the printed codes come from ICAT.
void CATHDR(Run& run, const std::int32_t* NCAT, int NCONT, int NCASE, const std::int32_t* ICAT, int LDX,
            const double* X, const char* LABELS, const std::int32_t* POS) {
  const BWVarsRecord& b = run.BWVARS;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  GAJO(run, 0, 0);
  HTMWRI(run, 2);
  for (int i = 0; i < 3; ++i) report_blank(run);
  report(run, "   YOUR MODEL HAS SPECIFIED CATEGORICAL VARIABLES");
  report_blank(run);
  report(run, "        TOTAL NUMBER OF VARIABLES ARE      " + edit_I(NCATV + NCONT, 4));
  report_blank(run);
  report(run, "        NUMBER OF CONTINUOUS VARIABLES ARE " + edit_I(NCONT, 4));
  report_blank(run);
  report(run, "        NUMBER OF DISCRETE   VARIABLES ARE " + edit_I(NCATV, 4));
  report_blank(run);
  report_blank(run);
  report(run, "        INFORMATION ON DISCRETE VARIABLES");
  report_blank(run);
  report(run, "   VARIABLE");
  report(run, "  NO.    NAME   CATEGORIES    CODE   FREQUENCY   PERCENT");
  bool low = false, too_many = false;
  for (int k = 0; k < NCATV; ++k) {
    report_blank(run);
    const int c = NCAT[k];
    if (c > 2) too_many = true;
    std::vector<std::int32_t> count(static_cast<std::size_t>(std::max(c, 1)), 0);
    for (int i = 0; i < NCASE; ++i) {
      const double v =
          X[static_cast<std::size_t>(k) * static_cast<std::size_t>(LDX) + static_cast<std::size_t>(i)];
      // Values are held within 0 to c so that the index stays inside count. A 0 marks a missing
      // value and is not counted.
      const int j = static_cast<int>(std::max(0.0, std::min(static_cast<double>(c), v)));
      if (j > 0) count[static_cast<std::size_t>(j - 1)] += 1;
    }
    const std::int32_t* codes =
        ICAT + static_cast<std::size_t>(k) * static_cast<std::size_t>(std::max(NCASE, 1));
    for (int j = 0; j < c; ++j) {
      // The base is all cases, missing ones included, so the percentages may add up to less than
      // 100. With 200 cases a count of 7 gives 3.5 and is marked, while 8 gives exactly 4 and is
      // not.
      const double percent = 100.0 * count[static_cast<std::size_t>(j)] / NCASE;
      const bool marked = percent < 4.0;
      low = low || marked;
      std::string line;
      if (j == 0) {
        // POS holds 1-based places in LABELS, one for each categorical variable.
        const char* label = LABELS + 8 * static_cast<std::size_t>(POS[k] - 1);
        line = "  " + edit_I(b.CategoricalList[k], 3) + "   " + std::string(label, 8) + edit_I(c, 5);
      } else {
        line = std::string(21, ' ');
      }
      line += edit_I(codes[j], 12) + edit_I(count[static_cast<std::size_t>(j)], 12) + edit_F(percent, 10, 3) +
              " " + (marked ? "*" : " ");
      report(run, line);
    }
  }
  if (low && SHOWMSG(run, 2, 63)) {
    report_blank(run);
    report(run, " *** WARNING *** MARGINALS MARKED WITH ASTERISKS (ABOVE) ARE");
    report(run, std::string(17, ' ') + "LESS THAN 4%.  IF SOME CORRELATIONS CANNOT BE CALCULATED,");
    report(run, std::string(17, ' ') + "YOU MAY NEED TO DELETE THESE VARIABLES.");
  }
  if (run.SPECIFICATIONS.BinaryList && too_many) {
    if (SHOWMSG(run, 1, 45)) {
      report_blank(run);
      report(run, " *** ERROR *** A BINARY CATEGORICAL VARIABLE (ABOVE)");
      report(run, std::string(15, ' ') + "HAS MORE THAN TWO GROUPS.");
    }
    // The error is counted even when SHOWMSG holds back its text.
    run.NERR += 1;
  }
  ZVIINT(run, "DISCRETE VARIABLES", b.CategoricalList, 1, NCATV);
  ZVIINT(run, "NUMBER OF CATEGORIES", NCAT, 1, NCATV);
}

// A constant counted in NV is not a measured variable and is taken off.
int categorical_stage_variables(const BWVarsRecord& b) {
  return constant_in_variables(b.IANALY) ? b.NV - 1 : b.NV;
}

void category_totals(Run& run) {
  const int NCATV = run.BWVARS.CategoricalList[kMaxListVariables];
  const int NCONT = categorical_stage_variables(run.BWVARS) - NCATV;
  run.CMAX = 1;
  run.ThresholdTotal = 0;
  for (int k = 0; k < NCATV; ++k) {
    run.CMAX = std::max(run.CMAX, run.Categories[static_cast<std::size_t>(k)]);
    run.ThresholdTotal += run.Categories[static_cast<std::size_t>(k)] - 1;
  }
  // One correlation per categorical pair, the thresholds, and one term for each continuous and
  // categorical pair. Variables of 3 and 4 categories with 2 continuous ones give 1 + 5 + 4 = 10.
  run.CategoricalParameterCount = NCATV * (NCATV - 1) / 2 + run.ThresholdTotal + NCONT * NCATV;
}

void CLRCAT(Run& run, int group, std::int32_t* lists) {
  const BWVarsRecord& b = run.BWVARS;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  long offset = 0;
  // The groups' lists stand end to end, so the start of this one is the sum of the six counts and
  // the auxiliary count of each group before it.
  for (int g = 1; g < group; ++g) {
    const std::int32_t* e = run.GroupCounts[static_cast<std::size_t>(g - 1)];
    offset += e[0] + e[1] + e[2] + e[3] + e[4] + e[5] + run.GroupAuxCounts[static_cast<std::size_t>(g - 1)];
  }
  // The dependent V's stand in equation order, not by number: each listed
  // variable is searched for among them.
  std::int32_t* dv = lists + offset;
  const int ndv = run.GroupCounts[static_cast<std::size_t>(group - 1)][0];
  bool all = true;
  for (int k = 0; k < NCATV; ++k) {
    // Comparing magnitudes also finds a variable that is already marked, and the marking below
    // leaves it negative, so a repeated call changes nothing.
    std::int32_t* at =
        std::find_if(dv, dv + ndv, [&](std::int32_t v) { return std::abs(v) == b.CategoricalList[k]; });
    // A variable that is not found does not stop the others from being marked; the error is
    // reported once, after the loop.
    if (at == dv + ndv) {
      all = false;
      continue;
    }
    *at = -std::abs(*at);
  }
  if (!all) {
    report(run, " *** PROGRAM ERROR IN STORING CATEGORICAL VARIABLES.");
    run.NERR += 1;
  }
}

}  // namespace zav
