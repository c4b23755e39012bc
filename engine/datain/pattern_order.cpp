// Ordering of incomplete cases by missing-data pattern (ORDER, ORDRML,
// ORDCMP): complete cases first, then patterns each as close as possible
// to the one before (fewest differing columns, then most missing entries),
// with the check that a sort variable is constant within a pattern group.
//
// MISS is the N x NV missing-mark matrix (column-major, leading dimension
// LD) indexed by the case's row in DATA; ORDERLIST holds row numbers
// (1-based) in the new order; PATEND(k) is the last position of pattern k.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/base.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "platform/edits.h"

namespace zav {
namespace {

int missing_count(const std::int32_t* MISS, int LD, int NV, int row) {
  int m = 0;
  for (int j = 0; j < NV; ++j) m += MISS[static_cast<long>(j) * LD + row - 1];
  return m;
}

int difference(const std::int32_t* MISS, int LD, int NV, int a, int b) {
  int d = 0;
  for (int j = 0; j < NV; ++j)
    d += MISS[static_cast<long>(j) * LD + a - 1] != MISS[static_cast<long>(j) * LD + b - 1];
  return d;
}

}  // namespace

// ORDCMP: moves the complete cases (no missing mark) to the front of
// ORDERLIST (set to 1..N here) and makes them one pattern, or with SORTFLAG
// one pattern per sort value (SORTVAL, by row). With SORTFLAG an incomplete
// case met after a complete case of the same sort value is error 57, and
// ORDERLIST(1) = -1.
void ORDCMP(Run& run, int LD, int N, int NV, const std::int32_t* MISS, PatternOrder& order) {
  std::int32_t *ORDERLIST = order.ORDERLIST, *PATEND = order.PATEND, *SORTVAL = order.SORTVAL;
  int &NFULL = order.NFULL, &NPAT = order.NPAT;
  const bool SORTFLAG = order.SORTFLAG;
  for (int i = 0; i < N; ++i) ORDERLIST[i] = i + 1;
  NFULL = 0;
  NPAT = 0;
  for (;;) {
    bool taken = false;
    std::int32_t current = 0;
    for (int pos = NFULL + 1; pos <= N; ++pos) {
      const int row = ORDERLIST[pos - 1];
      const bool examined = !taken || !SORTFLAG || SORTVAL[row - 1] == current;
      if (!examined) continue;
      if (missing_count(MISS, LD, NV, row) > 0) {
        if (SORTFLAG && taken) {
          if (SHOWMSG(run, 1, 57)) {
            report_blank(run);
            report(run, "*** ERROR *** SOME CASES WITH THE SORT VARIABLE =" + edit_I(current, 6));
            report(run, std::string(15, ' ') + "ARE COMPLETE AND SOME HAVE MISSING DATA.");
          }
          ORDERLIST[0] = -1;
          return;
        }
        continue;
      }
      ++NFULL;
      std::swap(ORDERLIST[pos - 1], ORDERLIST[NFULL - 1]);
      if (SORTFLAG) current = SORTVAL[row - 1];
      taken = true;
    }
    if (!taken) return;
    ++NPAT;
    PATEND[NPAT - 1] = NFULL;
    if (!SORTFLAG) return;
  }
}

// ORDRML: the missing-mark matrix MISS of the N rows of DATA (a value at or
// above MARK; in the weight column WCOL, when above 0, also a weight <= 0),
// the complete cases first (ORDCMP), then the incomplete ones pattern by
// pattern: the first reference is the case with the most missing entries;
// each next pattern is the remaining case differing from the reference in
// the fewest columns (ties: more missing entries). Cases equal to the
// reference join its pattern. With SORTFLAG a differing case of the scan's
// sort value is error 56 (ORDERLIST(1) = -1). NOBS: the
// present entries of the first incomplete reference plus the differences
// of the later ones.
void ORDRML(Run& run, const double* DATA, int LD, int N, int NV, double MARK, int WCOL, std::int32_t* MISS,
            int& NOBS, PatternOrder& order) {
  std::int32_t *ORDERLIST = order.ORDERLIST, *PATEND = order.PATEND, *SORTVAL = order.SORTVAL;
  int &NFULL = order.NFULL, &NPAT = order.NPAT;
  const bool SORTFLAG = order.SORTFLAG;
  for (int j = 1; j <= NV; ++j)
    for (int r = 1; r <= N; ++r) {
      const double x = DATA[static_cast<long>(j - 1) * LD + r - 1];
      bool miss = !(x < MARK);
      if (j == WCOL && x <= 0) miss = true;
      MISS[static_cast<long>(j - 1) * LD + r - 1] = miss ? 1 : 0;
    }
  ORDCMP(run, LD, N, NV, MISS, order);
  if (ORDERLIST[0] < 0) return;
  NOBS = 0;
  if (NFULL < N) {
    int best = NFULL + 1, most = -1;
    for (int pos = NFULL + 1; pos <= N; ++pos) {
      const int m = missing_count(MISS, LD, NV, ORDERLIST[pos - 1]);
      if (m > most) {
        most = m;
        best = pos;
      }
    }
    std::swap(ORDERLIST[best - 1], ORDERLIST[NFULL]);
    int ref = NFULL + 1;
    NOBS = NV - most;
    for (;;) {
      if (NPAT > 0) PATEND[NPAT - 1] = ref - 1;
      ++NPAT;
      if (ref == N) break;
      const int refrow = ORDERLIST[ref - 1];
      int last = ref;
      int candidate = 0, cdiff = 0, cmiss = 0;
      bool first = true;
      std::int32_t scanvalue = 0;
      for (int pos = ref + 1; pos <= N; ++pos) {
        const int row = ORDERLIST[pos - 1];
        if (!first && SORTFLAG && SORTVAL[row - 1] != scanvalue) continue;
        const bool was_first = first;
        if (first) {
          scanvalue = SORTFLAG ? SORTVAL[row - 1] : 0;
          first = false;
        }
        const int m = missing_count(MISS, LD, NV, row);
        const int diff = difference(MISS, LD, NV, row, refrow);
        if (SORTFLAG && diff > 0 && !was_first) {
          if (SHOWMSG(run, 1, 56)) {
            report_blank(run);
            report(run, "*** ERROR *** CASES WITH THE SORT VARIABLE =" + edit_I(SORTVAL[row - 1], 6));
            report(run, std::string(15, ' ') + "HAVE DIFFERENT MISSING DATA PATTERNS.");
          }
          ORDERLIST[0] = -1;
          return;
        }
        if (diff == 0) {
          ++last;
          std::swap(ORDERLIST[pos - 1], ORDERLIST[last - 1]);
          continue;
        }
        if (candidate == 0 || diff < cdiff || (diff == cdiff && m > cmiss)) {
          candidate = row;
          cdiff = diff;
          cmiss = m;
        }
      }
      if (candidate == 0) break;
      NOBS += cdiff;
      const int at = static_cast<int>(std::find(ORDERLIST + last, ORDERLIST + N, candidate) - ORDERLIST) + 1;
      ++last;
      std::swap(ORDERLIST[at - 1], ORDERLIST[last - 1]);
      ref = last;
    }
  }
  if (NPAT > 0) PATEND[NPAT - 1] = N;
}

// ORDER: orders the run.BWVARS.NCASES rows of DATA (leading dimension LD,
// NV = run.BWVARS.NCASEV columns) by missing-data pattern into YDATA (same
// layout) and builds each pattern's bit string in PATTERNS
// (run.BWVARS.NCASEB words a pattern, the first column in the lowest bit of
// the last word, 30 bits a word; the weight column's bit is set for a
// weight below MissingDataMark and positive, the kurtosis column's never).
// ORDERLIST: the sort values (SORTFLAG) on entry, the order on exit. Under
// MISSING=ML or TS every pattern's count (or weight sum), sums and packed
// cross-product sums of the P (plus auxiliary) variables go as one record
// to run.IOUNIT.scratch28; SIMFLAG 1 becomes -1 for a pattern with no more
// cases than present variables. NFULL, NPAT (in `order`, with ORDERLIST,
// PATEND and SORTFLAG) and OBSERVED (cases times present variables) are
// returned; IERR 1 after error 56 or 57, else 0. `work`: CP, SUMS of
// PP(PP+1)/2 and PP reals; PRESENT, NV flags.
void ORDER(Run& run, const double* DATA, int LD, double* YDATA, std::int32_t* PATTERNS, PatternOrder& order,
           std::int32_t& SIMFLAG, int& IERR, long& OBSERVED, const OrderWork& work) {
  std::int32_t *ORDERLIST = order.ORDERLIST, *PATEND = order.PATEND;
  int& NPAT = order.NPAT;
  double *CP = work.CP, *SUMS = work.SUMS;
  bool* PRESENT = work.PRESENT;
  const BWVarsRecord& b = run.BWVARS;
  const int N = b.NCASES, NV = b.NCASEV;
  const bool weighted = run.SPECIFICATIONS.CaseWeighting > 0;
  const int wcol = weighted ? NV : 0;
  const int kcol = run.SAVOPT.SVKURT != 0 ? (weighted ? NV - 1 : NV) : 0;
  IERR = 0;
  std::vector<std::int32_t> sortval(ORDERLIST, ORDERLIST + N);
  std::vector<std::int32_t> miss(static_cast<std::size_t>(LD) * NV);
  int nobs = 0;
  order.SORTVAL = sortval.data();
  ORDRML(run, DATA, LD, N, NV, MissingDataMark, wcol, miss.data(), nobs, order);
  order.SORTVAL = nullptr;  // the sort values' copy ends here
  if (ORDERLIST[0] < 0) {
    IERR = 1;
    return;
  }
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < NV; ++j)
      YDATA[static_cast<long>(j) * LD + i] = DATA[static_cast<long>(j) * LD + ORDERLIST[i] - 1];
  const bool sums =
      run.SPECIFICATIONS.MissingMode == kMissingML || run.SPECIFICATIONS.MissingMode == kMissingTS;
  const int pp = b.NVOBS + (run.SPECIFICATIONS.MissingMode == kMissingTS ? b.NAUX : 0);
  const int nwords = std::max<int>(b.NCASEB, (NV + 29) / 30);
  if (sums) run.units.rewind(run.IOUNIT.scratch28);
  OBSERVED = 0;
  int first = 1;
  for (int k = 1; k <= NPAT; ++k) {
    const int last = PATEND[k - 1];
    std::int32_t* bits = PATTERNS + static_cast<long>(k - 1) * nwords;
    std::fill(bits, bits + nwords, 0);
    int word = nwords - 1, value = 1, present = 0;
    for (int j = 1; j <= NV; ++j) {
      const double x = YDATA[static_cast<long>(j - 1) * LD + first - 1];
      bool set = false;
      if (j == wcol) {
        set = x < MissingDataMark && x > 0;
      } else if (j != kcol) {
        set = x < MissingDataMark;
        if (set) ++present;
      }
      PRESENT[j - 1] = set;
      if (set) bits[word] += value;
      value *= 2;
      if (value == (1 << 30)) {
        --word;
        value = 1;
      }
    }
    const int cases = last - first + 1;
    OBSERVED += static_cast<long>(cases) * present;
    if (sums) {
      const long ncp = static_cast<long>(pp) * (pp + 1) / 2;
      std::fill(SUMS, SUMS + pp, 0.0);
      std::fill(CP, CP + ncp, 0.0);
      double count = cases;
      const bool with_weight = !weighted || PRESENT[wcol - 1];
      if (weighted) count = 0;
      if (SIMFLAG == 1 && cases <= present) SIMFLAG = -1;
      if (with_weight) {
        for (int i = first; i <= last; ++i) {
          const double w = weighted ? YDATA[static_cast<long>(wcol - 1) * LD + i - 1] : 1.0;
          if (weighted) count += w;
          for (int j = 1; j <= pp; ++j) {
            if (!PRESENT[j - 1]) continue;
            const double xj = YDATA[static_cast<long>(j - 1) * LD + i - 1];
            const double v = xj * w;
            SUMS[j - 1] += v;
            for (int l = 1; l <= j; ++l)
              if (PRESENT[l - 1])
                CP[static_cast<long>(j) * (j - 1) / 2 + l - 1] +=
                    v * YDATA[static_cast<long>(l - 1) * LD + i - 1];
          }
        }
      }
      std::vector<double> rec(1 + pp + ncp);
      rec[0] = count;
      std::copy(SUMS, SUMS + pp, rec.begin() + 1);
      std::copy(CP, CP + ncp, rec.begin() + 1 + pp);
      run.units.write_unformatted(run.IOUNIT.scratch28, rec.data(), sizeof(double) * rec.size());
    }
    first = last + 1;
  }
}

}  // namespace zav
