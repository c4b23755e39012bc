// POLY, the categorical driver: which estimators run for a group's
// categorical variables and in which order, the carving of their storage
// with its checks, and the results that belong to no single estimator:
// the labels in data-column order (PRMLAB), the correlation matrix to be
// analysed (POLYCOV), the thresholds and polychoric table (CATCHO) and the
// weight matrix (COMPEN).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "categorical/categorical.h"
#include "categorical/pairwise.h"
#include "categorical/polychoric.h"
#include "categorical/two_step.h"
#include "estimation/estimation.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

// Regions of the free part of WORK, in words from its start; reals start
// on an even word.
struct Carver {
  std::int64_t end = 0;
  std::int64_t reals(std::int64_t n) {
    // An odd end is rounded up first: after words(7), reals(3) starts at word 8 and leaves end at
    // 14. A negative count takes no room.
    end += end % 2;
    const std::int64_t at = end;
    end += 2 * std::max<std::int64_t>(n, 0);
    return at;
  }
  std::int64_t words(std::int64_t n) {
    const std::int64_t at = end;
    end += std::max<std::int64_t>(n, 0);
    return at;
  }
};

// The shortfall message; Avail becomes -1.
bool fits(Run& run, PolyArguments& a, const Carver& c) {
  // The total reported adds the part of WORK already in use, LEN - Avail, to what is asked for
  // here. With LEN 1000, Avail 600 and end 700 the message says 1100. The -1 left in Avail tells
  // the caller that memory ran out.
  if (c.end <= a.Avail) return true;
  const std::int64_t needed = c.end + run.WORK.LEN() - a.Avail;
  report_blank(run);
  report_blank(run);
  report(run, "  POLY STAGE OF COMPUTATION REQUIRED " + edit_I(needed, 9) + " WORDS OF MEMORY.");
  report(run, "  PROGRAM ALLOCATED " + edit_I(run.WORK.LEN(), 9) + " WORDS.");
  a.Avail = -1;
  return false;
}

// The offset must come from Carver::reals, since a word from Carver::words may be odd and leave
// the double misaligned.
double* reals_at(PolyArguments& a, std::int64_t word) { return reinterpret_cast<double*>(a.Work + word); }

}  // namespace

// Labels are 8 characters each with no terminator, so OUTLAB needs 8 * n bytes. LABELS is in
// ascending order of variable number and OUTLAB in data-column order.
void PRMLAB(Run& run, int NCONT, const char* LABELS, char* OUTLAB) {
  const BWVarsRecord& b = run.BWVARS;
  const int n = NCONT + b.CategoricalList[kMaxListVariables];
  // The variable of each data column (the categorical list, then the other
  // measured variables ascending), and the label of each from its rank
  // among the ascending variable numbers.
  const int ncatv = b.CategoricalList[kMaxListVariables];
  std::vector<std::int32_t> sorted(b.DVLIST, b.DVLIST + b.NDV);
  sorted.insert(sorted.end(), b.IVLIST, b.IVLIST + b.NIV);
  // The lists can carry negative numbers, as CLRCAT makes them for categorical variables, so the
  // sign has to go before the sort and the searches.
  for (std::int32_t& v : sorted) v = std::abs(v);
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::int32_t> vars(b.CategoricalList, b.CategoricalList + ncatv);
  // The binary search relies on CategoricalList being ascending. With measured variables 1 to 5
  // and categorical 2 and 4, vars becomes 2, 4, 1, 3, 5.
  for (std::int32_t v : sorted)
    if (!std::binary_search(b.CategoricalList, b.CategoricalList + ncatv, v)) vars.push_back(v);
  vars.resize(static_cast<std::size_t>(std::max(n, 0)), 0);
  for (int i = 0; i < n; ++i) {
    // For variable numbers 1, 3, 6 the rank of 6 is 2, so its label is bytes 16 to 23 of LABELS.
    const auto rank =
        std::lower_bound(sorted.begin(), sorted.end(), vars[static_cast<std::size_t>(i)]) - sorted.begin();
    if (LABELS != nullptr) {
      std::memcpy(OUTLAB + 8 * static_cast<std::size_t>(i), LABELS + 8 * static_cast<std::size_t>(rank), 8);
    } else {
      // The prefix takes four of the eight characters, so numbers up to 9999 fit whole and shorter
      // ones are padded with blanks.
      std::string l = "   V" + std::to_string(vars[static_cast<std::size_t>(i)]);
      l.resize(8, ' ');
      std::memcpy(OUTLAB + 8 * static_cast<std::size_t>(i), l.data(), 8);
    }
  }
}

// Spreads ACOV, packed over the pairs i > j, into W, packed over all elements with the diagonal
// included, times SCALE. For NVAR 3 the pairs (2,1), (3,1), (3,2) are elements 2, 4, 5 of W's
// order and 1, 2, 3 of ACOV's. Rows of pairs within the first NFIX variables keep what W held on
// entry, apart from the columns of diagonal elements.
void COMPEN(const double* ACOV, double* W, double SCALE, int NVAR, int NFIX) {
  const std::int64_t m = static_cast<std::int64_t>(NVAR) * (NVAR + 1) / 2;
  auto packed = [](std::int64_t i, std::int64_t j) { return i * (i - 1) / 2 + j; };  // 1-based, i >= j
  std::int64_t k = 0;
  for (int i = 1; i <= NVAR; ++i)
    for (int j = 1; j < i; ++j) {
      ++k;
      const std::int64_t v = packed(i, j);
      // The pairs (t, u) up to (i, j) in packed order: row v of W's lower
      // triangle.
      std::int64_t w = 0;
      const auto fill_row = [&] {
        for (int t = 1; t <= NVAR; ++t)
          for (int u = 1; u < t; ++u) {
            const std::int64_t up = packed(t, u);
            // Elements come in ascending packed order, so the first one past v ends the whole row.
            if (up > v) return;
            if (i > NFIX || t > NFIX) W[packed(v, up) - 1] = SCALE * ACOV[packed(k, w + 1) - 1];
            // The column of ACOV advances even when the element is left alone; otherwise later
            // columns would be read from the wrong place.
            ++w;
          }
      };
      fill_row();
    }
  // The diagonal of a correlation matrix is fixed at 1 and has no sampling variance. Its rows and
  // columns in W are cleared and given a unit diagonal, because rows of zeros would make W
  // singular.
  for (int d = 1; d <= NVAR; ++d) {
    const std::int64_t dd = packed(d, d);
    for (std::int64_t e = 1; e <= m; ++e)
      W[(e >= dd ? packed(e, dd) : packed(dd, e)) - 1] = e == dd ? 1.0 : 0.0;
  }
}

// COV is packed with the continuous variables first. The continuous block and the polychoric block
// are written here; the cross block is left untouched, since the polyserial correlations are
// already there.
void POLYCOV(int NCONT, int NCATV, double* COV, const double* CCOV, const double* RPOLY) {
  const std::int64_t ncc = static_cast<std::int64_t>(NCONT) * (NCONT + 1) / 2;
  std::copy(CCOV, CCOV + ncc, COV);
  if (NCATV <= 1) return;
  for (int k = 1; k <= NCATV; ++k) {
    const std::int64_t row = NCONT + k;
    // With NCONT 2, k 2 and c 1 the row is 4, and RPOLY[1] goes to COV[8], which is element (4,3).
    for (int c = 1; c <= k; ++c) COV[row * (row - 1) / 2 + NCONT + c - 1] = RPOLY[k * (k - 1) / 2 + c - 1];
  }
}

// TH is stored by columns, NCATV rows deep, with column t holding threshold t. Column 0 is not
// printed.
void CATCHO(Run& run, const double* TH, const double* RPOLY, const std::int32_t* NCAT, int MAXTH,
            const char* OUTLAB) {
  const BWVarsRecord& b = run.BWVARS;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  GAJO(run, 0, 0);
  report_blank(run);
  report_blank(run);
  if (run.SPECIFICATIONS.GroupedContinuous) {
    report(run, "  USING ZOD-ZUVU-ZAVEZED RESULTS (ABOVE) AS INITIAL ESTIMATES,");
    report(run, "  MAXIMUM PAIRWISE LIKELIHOOD RESULTS BELOW");
  } else {
    report(run, "  RESULTS OF POLYCHORIC PARTITION");
  }
  report_blank(run);
  report_blank(run);
  report(run, "   VARIABLE");
  report(run, run.SPECIFICATIONS.GroupedContinuous ? "  NO.    NAME       THRESHOLDS"
                                                   : "  NO.    NAME       AVERAGE THRESHOLDS");
  report_blank(run);
  const bool zvi = interface_on(run);
  if (zvi) zvi_header(run, "AVERAGE THRESHOLDS OF DISCRETE VARIABLES", "D", NCATV, MAXTH);
  for (int k = 1; k <= NCATV; ++k) {
    const int nth = NCAT[k - 1] - 1;
    std::string line = "  " + edit_I(b.CategoricalList[k - 1], 3) + "   " +
                       std::string(OUTLAB + 8 * static_cast<std::size_t>(k - 1), 8) + " ";
    std::string row;
    for (int t = 1; t <= nth; ++t) {
      // Seven thresholds fit a line. The eighth starts a new one, indented by 17 blanks, the width
      // of the number and name columns.
      if (t > 1 && (t - 1) % 7 == 0) {
        report(run, line);
        line = std::string(17, ' ');
      }
      const double v = TH[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(t) * NCATV];
      line += edit_F(v, 9, 4);
      row += edit_G(v, 13, 5);
    }
    report(run, line);
    if (zvi) zvi_line(run, row);
  }
  report_blank(run);
  report_blank(run);
  report(run, "  POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES");
  report_blank(run);
  const std::int64_t np = static_cast<std::int64_t>(NCATV) * (NCATV + 1) / 2;
  // PRISYM gets its own copy to work on, so the interface file below still receives the estimates
  // themselves.
  std::vector<double> display(RPOLY, RPOLY + np);
  std::vector<std::int32_t> codes(b.CategoricalList, b.CategoricalList + NCATV),
      perm(static_cast<std::size_t>(NCATV) + 1);
  PRISYM(run, RPOLY, OUTLAB, display.data(), codes.data(), perm.data(), 0, NCATV);
  ZVIDBL(run, "POLYCHORIC CORRELATION MATRIX BETWEEN DISCRETE VARIABLES", RPOLY, 1, static_cast<int>(np));
}

// Turns W from categorical-first to continuous-first order, in place. The reordering acts twice:
// on the variables, and through them on the covariance elements that index W's rows and columns.
void SRTWEIT(double* W, int NCATV, int NCONT) {
  const int n = NCONT + NCATV;
  const std::int64_t m = static_cast<std::int64_t>(n) * (n + 1) / 2;
  // The old variable of each new place (continuous first), of each new
  // covariance element, and of each new element of W.
  std::vector<int> var(static_cast<std::size_t>(n));
  for (int i = 1; i <= NCONT; ++i) var[static_cast<std::size_t>(i - 1)] = NCATV + i;
  for (int i = 1; i <= NCATV; ++i) var[static_cast<std::size_t>(NCONT + i - 1)] = i;
  auto packed = [](std::int64_t i, std::int64_t j) {
    // Reordering can put the smaller index first, so both orders must lead to the same element.
    // With NCATV 1 and NCONT 2, new element (3,1) is old (1,2), which is packed element 2.
    return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i;
  };
  std::vector<std::int64_t> elem(static_cast<std::size_t>(m));
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j)
      elem[static_cast<std::size_t>(packed(i, j) - 1)] =
          packed(var[static_cast<std::size_t>(i - 1)], var[static_cast<std::size_t>(j - 1)]);
  const std::int64_t mm = m * (m + 1) / 2;
  // A full copy is needed because the permutation would otherwise overwrite elements still to be
  // read. For 10 variables m is 55 and the copy holds 1540 reals.
  std::vector<double> old(W, W + mm);
  for (std::int64_t e = 1; e <= m; ++e)
    for (std::int64_t f = 1; f <= e; ++f)
      W[packed(e, f) - 1] = old[static_cast<std::size_t>(
          packed(elem[static_cast<std::size_t>(e - 1)], elem[static_cast<std::size_t>(f - 1)]) - 1)];
}

// Storage is laid out as offsets, tested by fits, and only then turned into pointers. Regions
// needed by later steps are carved in cv; a step's own scratch is carved in a copy of cv, so the
// next step can use the same words again. A return before the end leaves either Avail at -1 or the
// results of the steps done so far.
void POLY(Run& run, PolyArguments& a) {
  const BWVarsRecord& b = run.BWVARS;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  const int NVAR = categorical_stage_variables(b);
  const int NCONT = NVAR - NCATV;
  const int MAXCAT = std::max(a.MAXCAT, 1);
  // Decides whether the covariance of the correlations is computed and W4 filled. Without it COV
  // is still produced.
  const bool want = b.IADF > 1 || run.SPECIFICATIONS.JROBST != 0;
  // m counts the elements with the diagonal and c those without. For 5 variables they are 15 and
  // 10, so W4 takes 120 reals and ACOV 55.
  const std::int64_t m = static_cast<std::int64_t>(NVAR) * (NVAR + 1) / 2;
  const std::int64_t c = static_cast<std::int64_t>(NVAR) * (NVAR - 1) / 2;
  const int NPAIR = NCATV * (NCATV - 1) / 2;
  // Kept at 1 or more so that the pair regions still have a size when there is a single
  // categorical variable.
  const std::int64_t npair1 = std::max(NPAIR, 1);

  // 1, 2, 3.
  Carver cv;
  cv.words(2 * static_cast<std::int64_t>(NVAR) + 1);
  if (!fits(run, a, cv)) return;
  PRMLAB(run, NCONT, a.Labels, a.OutputLabels);
  if (run.NERR > 0) return;

  // What every estimator reads of the group.
  CategoricalData data;
  data.NCATV = NCATV;
  data.NCONT = NCONT;
  data.MAXCAT = MAXCAT;
  data.NCASE = a.NCASE;
  data.LDX = a.LDX;
  data.NCAT = a.NCAT;
  data.X = a.X;
  // The case weights are the column of X just after the NVAR data columns.
  data.weights =
      run.SPECIFICATIONS.CaseWeighting > 0 ? a.X + static_cast<std::size_t>(NVAR) * a.LDX : nullptr;
  data.WeightTotal = a.WeightTotal;
  data.labels = a.OutputLabels;

  // 4. The binary branch.
  if (run.SPECIFICATIONS.BinaryList) {
    std::vector<int> kd(static_cast<std::size_t>(NVAR) + 1);
    STAND(a.COV, NVAR, kd.data(), a.COV);
    const bool weighted = run.SPECIFICATIONS.CaseWeighting > 0;
    // A cell takes two words when weights make its count a real and one word otherwise. Pairs,
    // triples and quadruples of binary variables have 4, 8 and 16 cells. Apart from acov the
    // offsets are dropped: those regions just add to the total that fits tests.
    const std::int64_t w = weighted ? 2 : 1, q = static_cast<std::int64_t>(NCONT) * NCATV;
    const std::int64_t npaird = static_cast<std::int64_t>(NCATV) * (NCATV + 1) / 2;
    Carver bc;
    bc.words(2 * static_cast<std::int64_t>(NVAR));
    bc.words(NVAR);
    bc.reals(2 * q);
    if (weighted)
      bc.reals(2 * q);
    else
      bc.words(2 * q);
    bc.reals(2 * q);
    bc.words(4 * w * npaird);
    // Combinations of three and four, each count stopping at 1,000,000.
    auto combinations = [&](int k) {
      if (NCATV < k) return std::int64_t{0};
      double v = 1.0;
      // For NCATV 5 and k 3 the product runs 5, 10, 10. Adding 0.5 makes the conversion round
      // instead of cutting off. With NCATV 200 the 1,313,400 triples are counted as 1,000,000.
      for (int i = 0; i < k; ++i) v = v * (NCATV - i) / (i + 1);
      return static_cast<std::int64_t>(std::min(v, 1.0e6) + 0.5);
    };
    const std::int64_t ntrip = want ? combinations(3) : 0, nquad = want ? combinations(4) : 0;
    std::int64_t acov = 0;
    if (want) {
      bc.words(8 * w * ntrip);
      bc.words(16 * w * nquad);
      acov = bc.reals(c * (c + 1) / 2);
      bc.reals(npaird);
    }
    if (!fits(run, a, bc)) return;
    BinaryArguments ba;
    static_cast<CategoricalData&>(ba) = data;
    ba.weighted = weighted;
    ba.WANT = want;
    ba.NTRIP = ntrip;
    ba.NQUAD = nquad;
    ba.COV = a.COV;
    ba.ACOV = want ? reals_at(a, acov) : nullptr;
    if (want) std::fill(ba.ACOV, ba.ACOV + c * (c + 1) / 2, 0.0);
    POLYBIN(run, ba);
    if (!want) return;
    // With NFIX 0 no block is kept, so the whole of W4 is written from ACOV.
    COMPEN(ba.ACOV, a.W4, a.WeightTotal, NVAR, 0);
    return;
  }

  // 5. The covariance of the continuous correlations from the fourth-order
  // moments, reordered continuous first.
  if (want && NCONT > 0) {
    Carver sc = cv;
    const std::int64_t scratch = sc.reals(m * (m + 1) / 2);
    if (!fits(run, a, sc)) return;
    std::vector<int> kd(static_cast<std::size_t>(NVAR) + 1);
    std::vector<double> sd(static_cast<std::size_t>(NVAR));
    // The roots are taken from the diagonal of COV before STAND, which writes its result over the
    // same array.
    for (int i = 1; i <= NVAR; ++i)
      sd[static_cast<std::size_t>(i - 1)] = std::sqrt(std::fabs(a.COV[i * (i + 1) / 2 - 1]));
    STAND(a.COV, NVAR, kd.data(), a.COV);
    STEIGER(NVAR, a.W4, a.COV, a.COV, a.SD != nullptr ? a.SD : sd.data(), reals_at(a, scratch), false);
    // W4 has followed the data columns, categorical first, up to here. The COMPEN call at the end
    // expects the continuous block to lead, as its NFIX is NCONT.
    SRTWEIT(a.W4, NCATV, NCONT);
  }

  // 6. Tolerance, limits and the block sizes.
  const double tolerance = run.SPECIFICATIONS.GroupedContinuous ? 0.005 : 0.0005;
  int nb = 0;
  // One block per categorical variable holds its thresholds and a slope for each continuous
  // variable: 4 categories and 3 continuous variables give 6.
  for (int k = 0; k < NCATV; ++k) a.Blocks[nb++] = NCONT > 0 ? a.NCAT[k] + NCONT - 1 : 0;
  // One block per pair holds both sets of thresholds and one correlation: 3 and 4 categories give
  // 2 + 3 + 1 = 6.
  for (int i = 2; i <= NCATV; ++i)
    for (int j = 1; j < i; ++j) a.Blocks[nb++] = a.NCAT[j - 1] + a.NCAT[i - 1] - 1;
  if (NCONT >= 2) a.Blocks[nb++] = NCONT * (NCONT - 1) / 2;

  // 7. The principal regions.
  cv = Carver{};
  cv.words(2 * static_cast<std::int64_t>(NCATV));
  // Carving has started again at word 0, so these regions overlie the earlier scratch. Their
  // offsets stay valid to the end of the routine.
  const std::int64_t means = cv.reals(NCONT);
  const std::int64_t ccov = cv.reals(static_cast<std::int64_t>(NCONT) * (NCONT + 1) / 2);
  const std::int64_t rpoly = cv.reals(static_cast<std::int64_t>(NCATV) * (NCATV + 1) / 2);
  const std::int64_t covxy = cv.reals(static_cast<std::int64_t>(NCATV) * NCONT);
  const std::int64_t slopes = cv.reals(static_cast<std::int64_t>(NCATV) * NCONT);
  const std::int64_t th = cv.reals(static_cast<std::int64_t>(NCATV) * (MAXCAT + 1));
  const std::int64_t thpar = cv.reals(static_cast<std::int64_t>(NCATV) * (MAXCAT + 1));
  cv.reals(NCONT);
  const std::int64_t cells = static_cast<std::int64_t>(MAXCAT) * MAXCAT;
  // Each pair has up to 2 * MAXCAT - 1 parameters, two sets of MAXCAT - 1 thresholds and a
  // correlation, with a value for every cell. MAXCAT 3 gives 9 * 5 = 45 reals a pair.
  const std::int64_t pd = cv.reals(cells * (2 * MAXCAT - 1) * npair1);
  const std::int64_t pp = cv.reals(cells * npair1);
  // A packed triangle of order MAXCAT + NCONT - 1 for each categorical variable. MAXCAT 4 and
  // NCONT 2 give order 5 and 15 reals.
  const std::int64_t info =
      cv.reals(static_cast<std::int64_t>(NCATV) * (MAXCAT + NCONT) * (MAXCAT + NCONT - 1) / 2);
  // A packed triangle of order 2 * MAXCAT - 1 for each pair: MAXCAT 3 gives 15 reals.
  const std::int64_t pi = cv.reals(npair1 * MAXCAT * (2 * MAXCAT - 1));
  cv.reals(2 * 501);
  cv.reals(cells);
  // The 0 is a placeholder, not a region; acov may be used only where want holds.
  const std::int64_t acov = want ? cv.reals(c * (c + 1) / 2) : 0;
  if (!fits(run, a, cv)) return;

  // 8. The variable numbers of the data columns: the categorical list, then
  // the other measured variables ascending.
  std::vector<std::int32_t> numbers(b.CategoricalList, b.CategoricalList + NCATV);
  {
    std::vector<std::int32_t> sorted(b.DVLIST, b.DVLIST + b.NDV);
    sorted.insert(sorted.end(), b.IVLIST, b.IVLIST + b.NIV);
    for (std::int32_t& v : sorted) v = std::abs(v);
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t v : sorted)
      if (!std::binary_search(b.CategoricalList, b.CategoricalList + NCATV, v)) numbers.push_back(v);
  }
  double* R = reals_at(a, rpoly);
  double* TH = reals_at(a, th);
  std::fill(TH, TH + static_cast<std::int64_t>(NCATV) * (MAXCAT + 1), 0.0);
  // The pair loops' view of the categorical columns.
  PolychoricArguments pc;
  static_cast<CategoricalData&>(pc) = data;
  pc.TH = TH;
  pc.R = R;
  if (run.SPECIFICATIONS.TwoStep) {
    Carver sc = cv;
    sc.reals(cells);
    if (!fits(run, a, sc)) return;
    POLYC1(run, pc, a.COV);
  } else {
    // With a single categorical variable POLYC is not run, and this identity is what CATCHO and
    // POLYCOV then receive.
    IDENTY(R, NCATV);
  }

  // 9. The polyserial partition; the correlations go into COV.
  std::vector<double> sd(static_cast<std::size_t>(NCONT), 1.0);
  if (NCONT > 0) {
    // The cases grouped by category and the iteration's matrices.
    Carver sc = cv;
    sc.reals(static_cast<std::int64_t>(MAXCAT) * a.NCASE * NCONT);
    const std::int64_t np = MAXCAT + NCONT - 1;
    sc.reals(4 * np * np + 6 * np + 2 * 501);
    if (!fits(run, a, sc)) return;
    PolyserialArguments ps;
    static_cast<CategoricalData&>(ps) = data;
    ps.criterion = tolerance;
    ps.numbers = numbers.data();
    ps.means = reals_at(a, means);
    ps.CCOV = reals_at(a, ccov);
    ps.COVXY = reals_at(a, covxy);
    ps.B = reals_at(a, slopes);
    // The correlations are written straight into COV's cross block. They must stay there, as the
    // two-step errors and the final matrix both take them from it.
    ps.R = a.COV;
    ps.TH = TH;
    ps.A = reals_at(a, thpar);
    ps.INFO = reals_at(a, info);
    ps.SD = sd.data();
    POLYS(run, ps);
    if (run.NERR > 0) return;
  }

  // 10. The polychoric partition.
  if (NCATV >= 2) {
    // These are carved in cv itself, so the room for them stays reserved in the steps that follow.
    cv.reals(cells * (2 * MAXCAT + 2));  // the pair's table, probabilities and work
    cv.reals(cells * (2 * MAXCAT - 1) + static_cast<std::int64_t>(MAXCAT) * (2 * MAXCAT - 1));
    if (!fits(run, a, cv)) return;
    pc.criterion = tolerance;
    pc.PairP = reals_at(a, pp);
    pc.PairD = reals_at(a, pd);
    pc.PairI = reals_at(a, pi);
    POLYC(run, pc);
    if (run.NERR > 0) return;
    if (run.SPECIFICATIONS.TwoStep) {
      // The two-step standard errors: the parameter vector, the per-case
      // functions, A with its inverse, B and the sandwich.
      const std::int64_t q = static_cast<std::int64_t>(NCATV + 2) * NCONT + run.ThresholdTotal +
                             static_cast<std::int64_t>(NCONT) * (NCONT - 1) / 2 + npair1;
      Carver tc = cv;
      // For two variables of 3 categories and one continuous, q is 4 + 4 + 0 + 1 = 9. The vector
      // takes 18 words, the full matrices 162 and each packed triangle 90. ThresholdTotal must
      // have been set by category_totals.
      tc.words(2 * q);
      tc.words(2 * q * q);
      tc.words(q * (q + 1));
      tc.words(q * (q + 1));
      if (!fits(run, a, tc)) return;
      // Copies the cross block of COV into a full matrix, categorical by continuous, stored by
      // columns. With NCONT 2, k 2 and j 1, COV[6] goes to ps[1].
      std::vector<double> ps(static_cast<std::size_t>(NCATV) * static_cast<std::size_t>(NCONT));
      for (int k = 1; k <= NCATV; ++k)
        for (int j = 1; j <= NCONT; ++j)
          ps[static_cast<std::size_t>(k - 1) + static_cast<std::size_t>(j - 1) * NCATV] =
              a.COV[static_cast<std::size_t>((NCONT + k - 1) * (NCONT + k) / 2 + j - 1)];
      TwoStepArguments ts;
      static_cast<CategoricalData&>(ts) = data;
      ts.TH = TH;
      ts.R = R;
      ts.CCOV = reals_at(a, ccov);
      ts.PS = ps.data();
      ts.s = sd.data();
      ts.numbers = numbers.data();
      POLYTWO(run, ts);
    }
  }

  // 11. The joint covariance of the correlations.
  if (want) {
    JointArguments j;
    static_cast<CategoricalData&>(j) = data;
    // The continuous columns of X start after the NCATV categorical ones. The other regions given
    // to POLYM are those handed to POLYS and POLYC above, so it has to run after both.
    j.Z = a.X + static_cast<std::size_t>(NCATV) * a.LDX;
    j.S = reals_at(a, ccov);
    j.A = reals_at(a, thpar);
    j.B = reals_at(a, slopes);
    j.INFO = reals_at(a, info);
    j.PairP = reals_at(a, pp);
    j.PairD = reals_at(a, pd);
    j.PairI = reals_at(a, pi);
    j.ACOV = reals_at(a, acov);
    cv.reals(m * (m + 1) / 2 > 0 ? c * c : 0);
    if (!fits(run, a, cv)) return;
    POLYM(run, j);
    if (run.NERR > 0) return;
  }

  // 12. The pairwise likelihood from the partition's estimates.
  if (run.SPECIFICATIONS.GroupedContinuous) {
    PairwiseArguments g;
    static_cast<CategoricalData&>(g) = data;
    // TH, R and COV are the partition's own arrays, so the table and the final matrix below are
    // made from what POLYGCM leaves in them.
    g.TH = TH;
    g.R = R;
    g.COV = a.COV;
    g.StartValues = a.StartThresholds;
    g.StartCodes = a.StartTable;
    g.NCON = a.ConstraintRows;
    g.A = a.Constraints;
    g.b = a.ConstraintValues;
    // The count is taken from g, so the fields above are set first. The system is enlarged by a
    // row for each constraint and one more.
    const std::int64_t npar = pairwise_parameters(g), nb = npar + g.NCON + 1;
    Carver gc = cv;
    gc.reals(nb);
    gc.words(3 * nb);
    gc.reals(nb * (nb + 1) / 2 + 5 * nb);
    gc.words(nb);
    gc.reals(npar * npar);
    const std::int64_t cov = gc.reals(npar * (npar + 1) / 2);
    const std::int64_t weights = gc.reals(static_cast<std::int64_t>(NCONT) * NCATV);
    gc.words(cells * npair1);
    if (!fits(run, a, gc)) return;
    g.V = reals_at(a, cov);
    g.W = reals_at(a, weights);
    g.ACOV = want ? reals_at(a, acov) : nullptr;
    POLYGCM(run, g);
    if (run.NERR > 0) return;
    if (run.units.is_open(run.IOUNIT.scratch29) && !RITEGCM(run, run.IOUNIT.scratch29, g, g.V)) return;
  }

  // 13, 14.
  if (!run.SPECIFICATIONS.TwoStep) CATCHO(run, TH, R, a.NCAT, MAXCAT - 1, a.OutputLabels);
  // R is final only now, after the last estimator that can change it.
  POLYCOV(NCONT, NCATV, a.COV, reals_at(a, ccov), R);
  // COV is complete here whether or not weights are wanted. The last step fills the rows of W4
  // that involve a categorical variable, and NFIX = NCONT preserves the continuous block that
  // SRTWEIT put in front.
  if (!want) return;
  // 15.
  COMPEN(reals_at(a, acov), a.W4, a.WeightTotal, NVAR, NCONT);
}

}  // namespace zav
