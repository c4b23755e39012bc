// RESID, RESMEAN, DIAGON, SRTABS, LARGE, PLTRES, RESDMIS: the residual
// section of one method and group.
#include "report/residual_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "numerics/numerics.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"

namespace zav {

namespace {

// The kinds whose packed matrix carries the means along with the covariances, which selects the
// titles in RESID and the extra MMANDS step in RESDMIS. Kinds 10 and 11 are left out: their means
// appear through RESMEAN instead, when the fitting order is shown.
bool mean_kind(int kind) { return kind == 1 || kind == 3 || kind == 12; }

// p without the constant V999 of a mean-structure or augmented analysis.
int observed(int p, int kind) { return constant_in_variables(kind) ? p - 1 : p; }

// Pads with blanks, and would also cut a longer text, so a record title has the same width
// whichever wording was chosen.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

void titled(Run& run, const std::string& title) {
  for (int k = 0; k < 3; ++k) report_blank(run);
  report(run, "  " + title);
}

// Packed row of 1-based position t: the smallest i with i(i+1)/2 >= t.
int packed_row(int t, int p) {
  // For p = 3, t = 5 passes i = 1 (1) and i = 2 (3) and falls through to row 3; LARGE then gets
  // the column as 5 - 3 = 2.
  for (int i = 1; i < p; ++i)
    if (i * (i + 1) / 2 >= t) return i;
  return p;
}

// The length comes from the position PUTLAB advances, so the buffer needs no terminator.
std::string name_of(int code) {
  char text[16];
  int pos = 0;
  PUTLAB(code, text, pos);
  return std::string(text, pos);
}

// The residual matrices shown a second time in a CV, RAW or RM analysis's
// fitting order. The order vector counts places in the model's order of the
// variables (that of D and S), while the printed residuals and the labels
// are in ascending variable order; the places are turned into ascending
// positions through the reordering PRISYM returned (perm: model place of
// each ascending position), so that the permuted print, the mean residuals
// and the names of the largest residuals all speak of the same variables.
struct FittingView {
  std::vector<std::int32_t> order;    // ascending position of each printed row
  std::vector<std::int32_t> source;   // variable number of each ascending position
  std::vector<std::int32_t> numbers;  // variable number of each printed row
  std::string model_labels;           // the labels in model order
};

// True for a CV, RAW or RM analysis whose /MODEL form does not carry the
// L letter (as a flag or as the form in force): its residuals are shown in
// the fitting order as well.
bool cvrm_ordering(const Run& run) {
  // Either flag is enough to rule the second view out, whichever kind runs; the form in force is
  // taken from CvForm for kind 10 and from RmForm for kinds 11 and 12, a negative value meaning
  // the L letter.
  const int kind = run.BWVARS.IANALY;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const bool l_form = cv.CvL || cv.RmL || (kind == 10 ? cv.CvForm : cv.RmForm) < 0;
  return kind >= 10 && kind <= 12 && !l_form;
}

// True when the order vector holds each of the places 1..p once.
bool whole_order(const std::int32_t* order, int p) {
  // Signs are ignored here as in fitting_view and RESMEAN. Range and duplicates are checked
  // because the places index arrays there; RESID drops the fitting-order view when this fails.
  std::vector<bool> seen(p + 1, false);
  for (int i = 0; i < p; ++i) {
    const int place = std::abs(order[i]);
    if (place < 1 || place > p || seen[place]) return false;
    seen[place] = true;
  }
  return true;
}

// codes, perm: as PRISYM's reordering left them.
FittingView fitting_view(const ResidualInput& in, const std::int32_t* codes, const std::int32_t* perm,
                         int p) {
  FittingView fit;
  std::vector<std::int32_t> ascending(p + 1, 0);
  // Inverts perm. With perm = {2, 3, 1}, places 1, 2, 3 sit at ascending positions 3, 1, 2, so an
  // order vector of {1, 2, 3} gives printed rows 3, 1, 2.
  for (int k = 0; k < p; ++k) ascending[perm[k]] = k + 1;
  fit.source.assign(codes, codes + p);
  for (int i = 0; i < p; ++i) {
    const int position = ascending[std::abs(in.order[i])];
    fit.order.push_back(position);
    fit.numbers.push_back(codes[position - 1]);
  }
  // The labels arrive in ascending order, 8 characters each without separators. RESMEAN looks them
  // up by model place, so they are laid out again in that order.
  for (int place = 1; place <= p; ++place)
    fit.model_labels.append(in.labels + 8 * static_cast<std::size_t>(ascending[place] - 1), 8);
  return fit;
}

// PRMUSYM on `matrix` (ascending order, permuted in place into the fitting
// order).
void show_in_fitting_order(Run& run, const ResidualInput& in, const FittingView& fit, double* matrix, int p) {
  // PRMUSYM gets a copy of the order because RESID uses the same view twice, for the raw and then
  // for the standardized residuals; codes and perm are scratch and are dropped afterwards.
  std::vector<std::int32_t> order(fit.order), codes(p, 0), perm(p * (p + 1) / 2, 0);
  PRMUSYM(run, in.labels, matrix, order.data(), codes.data(), perm.data(), p, fit.source.data());
}

}  // namespace

// D and work take turns as source and target: raw residuals go from D to work, are standardized in
// place in D, copied to work and printed back into D. From then on D holds the matrix in printed
// order, which DIAGON, LARGE and PLTRES build on. D gets its entry values back at the end, while
// work keeps the standardized residuals in the order of S.
void RESID(Run& run, const ResidualInput& in, double* D, double* work) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NDV + b.NIV, e = p * (p + 1) / 2;
  const int kind = b.IANALY, v = observed(p, kind);
  const bool M = mean_kind(kind);
  if (p < 1) return;
  const bool P = cvrm_ordering(run) && in.order != nullptr && whole_order(in.order, p);
  std::vector<double> save(D, D + e);
  std::vector<std::int32_t> codes(p, 0), perm(e + p, 0);
  double* R = D;
  // D arrives as Sigma - S and the section reports S - Sigma. Subtracting from 0.0 rather than
  // negating keeps an exact zero from becoming a negative zero.
  for (int k = 0; k < e; ++k) R[k] = 0.0 - save[k];

  // Two-level ML: the generalized sample matrix of the level first.
  if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML) {
    std::string title = "GENERALIZED SAMPLE WITHIN COVARIANCE MATRIX :";
    if (run.IGROUP > 1)
      title = M ? "GENERALIZED SAMPLE BETWEEN COVARIANCES/MEANS :"
                : "GENERALIZED SAMPLE BETWEEN COVARIANCE MATRIX :";
    titled(run, title);
    PRISYM(run, in.S, in.labels, work, codes.data(), perm.data(), 1, p);
    ZVIDBL(run, padded(title, 46), work, 1, e);
  }

  HTMWRI(run, 11);
  std::string title = "RESIDUAL COVARIANCE MATRIX  (S-SIGMA) :";
  if (kind == 9)
    title = "RESIDUAL AUGMENTED MOMENT MATRIX (S-SIGMA) :";
  else if (M)
    title = "RESIDUAL COVARIANCE/MEAN MATRIX  (S-SIGMA) :";
  titled(run, title);
  const int mode = P ? -2 : 1;
  PRISYM(run, R, in.labels, work, codes.data(), perm.data(), mode, p);
  ZVIDBL(run, padded(title, 46), work, 1, e);
  FittingView fit;
  if (P) {
    // This must follow PRISYM, which fills codes and perm, and precede the in-place permutation of
    // work. RESMEAN in turn needs work already in fitting order, since it reads the diagonal by
    // printed row. Kind 12 skips it, its means being part of the matrix itself.
    fit = fitting_view(in, codes.data(), perm.data(), p);
    show_in_fitting_order(run, in, fit, work, p);
    if (kind != 12) RESMEAN(run, work, in.S, p, kind, fit.model_labels.data(), in.order);
  }
  if (in.third_order) in.third_order();

  std::int32_t classes[12] = {};
  // Runs on the raw residuals before STAND overwrites them. With kind 0 the class counts stay
  // zero; the call after standardization fills them for PLTRES.
  DIAGON(run, R, p, v, classes, 0);
  std::vector<int> kd(p + 1);
  STAND(R, p, kd.data(), in.S);
  std::copy(R, R + e, work);

  // With more than 12 variables GAJO is called before each of the three standardized sections;
  // with 12 or fewer, just once, before the largest residuals.
  if (p > 12) GAJO(run, in.method, in.theory);
  HTMWRI(run, 12);
  titled(run, "STANDARDIZED RESIDUAL MATRIX:");
  PRISYM(run, work, in.labels, R, codes.data(), perm.data(), mode, p);
  ZVIDBL(run, padded("STANDARDIZED RESIDUAL MATRIX:", 46), R, 1, e);
  if (P) show_in_fitting_order(run, in, fit, R, p);
  DIAGON(run, R, p, v, classes, 1);

  if (p <= 12) GAJO(run, in.method, in.theory);
  HTMWRI(run, 13);
  // The variable numbers must be in the same order as the rows of R, hence the fitting-order
  // numbers once R has been permuted. LARGE also rearranges R, so nothing after it may read R as a
  // matrix.
  LARGE(run, R, p, P ? fit.numbers.data() : codes.data());

  if (p > 12) GAJO(run, in.method, in.theory);
  HTMWRI(run, 14);
  for (int k = 0; k < 3; ++k) report_blank(run);
  report(run, "  DISTRIBUTION OF STANDARDIZED RESIDUALS");
  for (int k = 0; k < 3; ++k) report_blank(run);
  PLTRES(run, classes);

  std::copy(save.begin(), save.end(), D);
}

void RESMEAN(Run& run, const double* R, const double* S, int p, int kind, const char* labels,
             const std::int32_t* order) {
  report_blank(run);
  report(run, " MEAN RESIDUALS");
  report(run, " " + std::string(14, '-'));
  for (int i = 1; i <= p; ++i) {
    // Two indexes are at work: i is the printed row, which locates the residual in R, and k is the
    // model place, which locates the entry of S and the label. Without an order vector they
    // coincide.
    const int k = order != nullptr ? std::abs(order[i - 1]) : i;
    double m = R[i * (i + 1) / 2 - 1];
    // For kind 10 the diagonal residual is scaled by one plus the sample diagonal: 0.06 with a
    // sample value of 0.5 prints as 0.0400.
    if (kind == 10) m /= 1.0 + S[k * (k + 1) / 2 - 1];
    const std::string label = labels != nullptr ? std::string(labels + 8 * (k - 1), 8) : std::string(8, ' ');
    report(run, " " + edit_F(m, 11, 4) + "  " + label);
  }
}

void DIAGON(Run& run, const double* R, int p, int v, std::int32_t* classes, int kind) {
  double T = 0.0, G = 0.0;
  int K = 0;
  for (int c = 0; c < 12; ++c) classes[c] = 0;
  for (int i = 1; i <= p; ++i) {
    // Columns stop at v, so the constant's row contributes its entries against the observed
    // variables but not its own diagonal. With p = 3 and v = 2, K is 5, of which K - v = 3 are
    // off-diagonal.
    const int last = std::min(i, v);
    for (int j = 1; j <= last; ++j) {
      const double x = R[i * (i - 1) / 2 + j - 1];
      T += std::fabs(x);
      ++K;
      if (i <= v && j == i) G += std::fabs(x);
      if (kind == 1) {
        // Classes are 0.1 wide: x = 0.23 gives f = 9.3 and class 9, the range 0.2 to 0.3. The ends
        // are clamped before the conversion to int, so class 1 takes everything below -0.5 and
        // class 12 everything from 0.5 up.
        const double f = 10.0 * x + 7.0;
        const int c = f < 2.0 ? 1 : (f >= 12.0 ? 12 : static_cast<int>(std::floor(f)));
        ++classes[c - 1];
      }
    }
  }
  if (p <= 1) return;
  const double averages[2] = {T / K, K - v > 0 ? (T - G) / (K - v) : 0.0};
  report_blank(run);
  if (kind == 1) {
    report(run, std::string(8, ' ') +
                    "             AVERAGE ABSOLUTE STANDARDIZED RESIDUAL =" + edit_F(averages[0], 15, 4));
    report(run, std::string(8, ' ') +
                    "AVERAGE OFF-DIAGONAL ABSOLUTE STANDARDIZED RESIDUAL =" + edit_F(averages[1], 15, 4));
  } else {
    report(run, std::string(8, ' ') +
                    "                          AVERAGE ABSOLUTE RESIDUAL =" + edit_F(averages[0], 15, 4));
    report(run, std::string(8, ' ') +
                    "             AVERAGE OFF-DIAGONAL ABSOLUTE RESIDUAL =" + edit_F(averages[1], 15, 4));
  }
  const std::string word = kind == 1 ? "STANDARDIZED" : " COVARIANCE ";
  ZVIDBL(run, "AVERAGE ABSOLUTE " + word + " RESIDUALS AND AVERAGE OFF-DIAGONAL", averages, 1, 2);
}

// Sorts the 1-based positions in idx by descending absolute value and leaves x untouched. It is a
// quicksort without recursion: il and iu stack the pending ranges, B picks the pivot, C
// partitions, E pops a range, F chooses the next step and G finishes short ranges by insertion.
void SRTABS(int n, const double* x, std::int32_t* idx) {
  for (int k = 0; k < n; ++k) idx[k] = k + 1;
  if (n < 2) return;
  // 1-based views; "a before b" is |a| > |b|.
  auto key = [&](int pos) { return std::fabs(x[idx[pos - 1] - 1]); };
  auto at = [&](int pos) -> std::int32_t& { return idx[pos - 1]; };
  int il[24], iu[24];
  int m = 1, i = 1, j = n, k = 0, l = 0, ij = 0;
  std::int32_t t = 0, tt = 0;
  enum { A, B, C, E, F, G } step = A;
  for (;;) {
    switch (step) {
      case A:
        step = i >= j ? E : B;
        break;
      case B: {
        // The median of the first, middle and last entries into the middle.
        k = i;
        ij = (j + i) / 2;
        t = at(ij);
        auto exchange = [&](int end) {
          at(ij) = at(end);
          at(end) = t;
          t = at(ij);
        };
        if (key(i) < std::fabs(x[t - 1])) exchange(i);
        l = j;
        if (key(j) > std::fabs(x[t - 1])) {
          exchange(j);
          if (key(i) < std::fabs(x[t - 1])) exchange(i);
        }
        step = C;
        break;
      }
      case C: {
        const double tv = std::fabs(x[t - 1]);
        // The inner scans need no bounds check: after the median step the first key is not below
        // the pivot and the last not above it, so each scan stops at the range's ends at the
        // latest. Equal keys stop both scans.
        do --l;
        while (key(l) < tv);
        tt = at(l);
        do ++k;
        while (key(k) > tv);
        if (k <= l) {
          at(l) = at(k);
          at(k) = tt;
          break;  // C again
        }
        // The longer part is stacked and the shorter one handled first, which keeps the stack to
        // about log2(n) levels, within the 24 slots.
        if (l - i > j - k) {
          il[m - 1] = i;
          iu[m - 1] = l;
          i = k;
        } else {
          il[m - 1] = k;
          iu[m - 1] = j;
          j = l;
        }
        ++m;
        step = F;
        break;
      }
      case E:
        --m;
        if (m == 0) return;
        i = il[m - 1];
        j = iu[m - 1];
        step = F;
        break;
      case F:
        // Ranges of at most 11 entries go to insertion, except one starting at position 1.
        // Insertion relies on the entry just before the range as a stopper, and position 1 has
        // none, so that range is partitioned down to single entries.
        if (j - i >= 11) {
          step = B;
        } else if (i == 1) {
          step = A;
        } else {
          --i;
          step = G;
        }
        break;
      case G:
        ++i;
        if (i == j) {
          step = E;
          break;
        }
        t = at(i + 1);
        if (key(i) < std::fabs(x[t - 1])) {
          const double tv = std::fabs(x[t - 1]);
          k = i;
          // The shift ends at the latest at the entry before the range, whose key is at least as
          // large as those inside it.
          do {
            at(k + 1) = at(k);
            --k;
          } while (tv > key(k));
          at(k + 1) = t;
        }
        break;
    }
  }
}

void residual_cell(int row, int column, char cell[8], char& separator) {
  const std::string first = name_of(row), second = name_of(column);
  std::string left = first;
  separator = ' ';
  // The comma goes inside the four-character field when there is room, else into the separator: V2
  // gives "V2, " and a blank, V123 gives "V123" and a comma.
  if (first.size() < 4)
    left += ",";
  else
    separator = ',';
  left.resize(4, ' ');
  std::string right = second;
  right.resize(4, ' ');
  std::copy(left.begin(), left.end(), cell);
  std::copy(right.begin(), right.end(), cell + 4);
}

void LARGE(Run& run, double* R, int p, const std::int32_t* codes) {
  const int e = p * (p + 1) / 2;
  std::vector<std::int32_t> idx(e);
  SRTABS(e, R, idx.data());
  // R is put in the order of idx, so that R[k] and the cell built from idx[k] describe the same
  // residual. The idx entries still count packed positions of the matrix as passed in.
  PRMUDV(run, R, e, idx.data());
  const int count = std::min(e, 20);
  std::vector<char> cells(8 * static_cast<std::size_t>(count), ' ');
  std::vector<char> separators(count, ' ');
  for (int k = 0; k < count; ++k) {
    const int t = idx[k];
    const int i = packed_row(t, p), j = t - i * (i - 1) / 2;
    residual_cell(codes[i - 1], codes[j - 1], &cells[8 * static_cast<std::size_t>(k)], separators[k]);
  }
  ZVIDBL(run, "LARGEST STANDARDIZED RESIDUALS:", R, 1, count);
  ZVIALF(run, "PARAMETERS FOR LARGEST RESIDUALS", cells.data(), count);

  report_blank(run);
  report_blank(run);
  report(run, "  LARGEST STANDARDIZED RESIDUALS:");
  report_blank(run);
  auto entry = [&](int k) {
    const char* c = &cells[8 * static_cast<std::size_t>(k - 1)];
    return std::string(6, ' ') + edit_I(k, 2) + std::string(5, ' ') + std::string(c, 4) + separators[k - 1] +
           std::string(c + 4, 4) + edit_F(R[k - 1], 11, 3);
  };
  const std::string head = "      NO.    PARAMETER   ESTIMATE", rule = "      ---    ---------   --------";
  if (e <= 10) {
    report(run, head);
    report(run, rule);
    for (int k = 1; k <= count; ++k) report(run, entry(k));
    return;
  }
  report(run, head + head);
  report(run, rule + rule);
  // Two columns of ten, the second holding ranks 11 to 20. Five variables give 15 residuals, so
  // rows 6 to 10 print one entry.
  for (int k = 1; k <= 10; ++k) report(run, k + 10 <= count ? entry(k) + entry(k + 10) : entry(k));
}

void PLTRES(Run& run, const std::int32_t* classes) {
  int total = 0, largest = 0;
  for (int c = 0; c < 12; ++c) {
    total += classes[c];
    largest = std::max(largest, static_cast<int>(classes[c]));
  }
  float percent[12];
  for (int c = 0; c < 12; ++c)
    percent[c] = total > 0 ? 100.0f * static_cast<float>(classes[c]) / static_cast<float>(total) : 0.0f;
  // u is the number of residuals per star, chosen to fit the tallest bar into the 21 rows. A
  // largest count of 45 gives q = 2, u = 3 and a bar of 15; a count of 8 rounds to 3 stars, a
  // count of 1 to none.
  const int q = largest / 20;
  int u = q + (2 * (largest - 20 * q) >= q ? 1 : 0);
  if (u < 1) u = 1;
  int h[12];
  for (int c = 0; c < 12; ++c) {
    h[c] = classes[c] / u;
    if (2 * (classes[c] - h[c] * u) >= u) ++h[c];
  }
  static const char* const kLegend[12] = {"1   -0.5  -  --  ", "2   -0.4  -  -0.5", "3   -0.3  -  -0.4",
                                          "4   -0.2  -  -0.3", "5   -0.1  -  -0.2", "6    0.0  -  -0.1",
                                          "7    0.1  -   0.0", "8    0.2  -   0.1", "9    0.3  -   0.2",
                                          "A    0.4  -   0.3", "B    0.5  -   0.4", "C     ++  -   0.5"};
  const bool narrow = run.PRTINF.JPROUT == 1;
  std::string buf(81, ' ');  // positions 1..80
  auto put = [&](int pos, const std::string& s) {
    for (std::size_t k = 0; k < s.size() && pos + static_cast<int>(k) <= 80; ++k) buf[pos + k] = s[k];
  };
  auto span = [&](int a, int z) { return buf.substr(a, z - a + 1); };
  // The chart is printed from the top, rows 22 and 0 being the frame and rows 21 to 1 the bars.
  // The class table beside it shares the lines: rows 14 to 3 carry classes 1 to 12, whatever the
  // bar heights.
  for (int f = 22; f >= 0; --f) {
    if (f == 22 || f == 0) {
      put(4, std::string(40, '-'));
    } else if (f == 20 || f == 15 || f == 10 || f == 5) {
      const int value = f * u, hundreds = value / 100;
      if (hundreds > 0 && hundreds < 10) buf[1] = static_cast<char>('0' + hundreds);
      if (value >= 10) buf[2] = static_cast<char>('0' + (value / 10) % 10);
      buf[3] = static_cast<char>('0' + value % 10);
      buf[4] = '-';
      buf[43] = '-';
    } else {
      buf[4] = '!';
      buf[43] = '!';
    }
    if (f >= 1 && f <= 21)
      for (int c = 1; c <= 12; ++c)
        if (h[c - 1] >= f) buf[3 * c + 4] = '*';
    if (f == 16) put(62, "        RANGE    ");
    const int c = 15 - f;  // class of the legend line
    if (f >= 3 && f <= 14) put(62, kLegend[c - 1]);
    std::string line;
    if (narrow) {
      // The narrow listing leaves out the empty positions between the frame and the legend so that
      // the table still fits beside the chart.
      if (f == 16)
        line = "  " + span(1, 45) + span(60, 80) + "FREQ PERCENT";
      else if (f >= 3 && f <= 14)
        line = "  " + span(1, 45) + span(60, 78) + edit_I(classes[c - 1], 6) + " " +
               edit_F(percent[c - 1], 6, 2) + "%";
      else if (f == 2)
        line = "  " + span(1, 45) + "  " + std::string(31, '-');
      else if (f == 1)
        line = "  " + span(1, 45) + std::string(10, ' ') + "TOTAL" + "  " + edit_I(total, 8) + " " +
               edit_F(100.0, 6, 2) + "%";
      else
        line = "  " + span(1, 45) + span(60, 78);
    } else {
      if (f == 2)
        line = std::string(15, ' ') + span(1, 45) + std::string(21, ' ') + std::string(32, '-');
      else if (f == 1)
        line = std::string(15, ' ') + span(1, 45) + std::string(25, ' ') + "TOTAL" + std::string(4, ' ') +
               edit_I(total, 8) + std::string(4, ' ') + edit_F(100.0, 6, 2) + "%";
      else {
        line = std::string(15, ' ') + span(1, 80);
        if (f == 16) line += "    FREQ    PERCENT";
        if (f >= 3 && f <= 14)
          line += edit_I(classes[c - 1], 7) + std::string(4, ' ') + edit_F(percent[c - 1], 6, 2) + "%";
      }
    }
    report(run, line);
    buf.assign(81, ' ');
  }
  const char marks[] = "123456789ABC";
  for (int c = 1; c <= 12; ++c) buf[3 * c + 4] = marks[c - 1];
  if (narrow)
    report(run, "  " + span(1, 43) + " EACH \"*\" REPRESENTS" + edit_I(u, 5) + " RESIDUALS");
  else
    report(run, std::string(15, ' ') + span(1, 43) + "               NOTE  :  EACH \"*\" REPRESENTS " +
                    edit_I(u, 5) + " RESIDUAL(S)");
}

// The counterpart of RESID's first part with the saturated-model matrix in place of S; it neither
// standardizes nor lists the largest residuals. The reordered matrix stays in result, and D is
// restored.
void RESDMIS(Run& run, const ResidualInput& in, double* D, double* saturated, double* result) {
  const BWVarsRecord& b = run.BWVARS;
  const int p = b.NDV + b.NIV, e = p * (p + 1) / 2;
  const int kind = b.IANALY, v = observed(p, kind);
  if (p < 1) return;
  std::vector<double> save(D, D + e);
  // Swaps the sample matrix inside the difference: with Sigma 2.1, S 2.0 and saturated 1.9, D goes
  // from 0.1 to 0.2, and the sign change below makes it -0.2, which is saturated minus Sigma.
  for (int k = 0; k < e; ++k) D[k] += in.S[k] - saturated[k];
  if (mean_kind(kind)) {
    std::vector<double> work(p);
    MMANDS(D, saturated, work.data(), p, 4);
  }
  for (int k = 0; k < e; ++k) D[k] = 0.0 - D[k];
  const std::string title = "RESIDUAL COVARIANCE MATRIX (S-SIGMA) USING S FROM SATURATED MODEL";
  titled(run, title);
  std::vector<std::int32_t> codes(p, 0), perm(e + p, 0);
  PRISYM(run, D, in.labels, result, codes.data(), perm.data(), 1, p);
  ZVIDBL(run, padded(title, 69), result, 1, e);
  std::int32_t classes[12] = {};
  DIAGON(run, D, p, v, classes, 0);
  std::copy(save.begin(), save.end(), D);
}

}  // namespace zav
