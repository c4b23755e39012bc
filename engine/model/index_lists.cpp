// CINDEX: sparse index lists of the non-zero elements of Phi, Gamma and
// Beta of the current group, so that the implied moments and the
// derivatives visit only non-zero elements.
#include "model/index_lists.h"

#include <algorithm>
#include <string>

#include "model/diagnostic_print.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// A code matrix with a column-number header (13 columns in, 20I4) and one
// line per row: 3X, the row number (I4), 6X, the row's codes (20I4).
void print_codes(Run& run, std::string_view title, int rows, int columns, auto code) {
  report(run, title);
  std::string header(13, ' ');
  for (int j = 1; j <= columns; ++j) {
    // The break comes before column 21, 41 and so on, so a matrix of exactly 20 columns gets no
    // empty second header line.
    if (j > 1 && (j - 1) % 20 == 0) {
      report(run, header);
      header = std::string(13, ' ');
    }
    header += edit_I(j, 4);
  }
  report(run, header);
  for (int i = 1; i <= rows; ++i) {
    std::string line = "   " + edit_I(i, 4) + std::string(6, ' ');
    // The row length comes from the accessor, so a packed symmetric matrix prints only its lower
    // triangle and a full one prints whole rows.
    const int n = code.row_length(i);
    for (int j = 1; j <= n; ++j) {
      if (j > 1 && (j - 1) % 20 == 0) {
        report(run, line);
        line = std::string(13, ' ');
      }
      line += edit_I(code(i, j), 4);
    }
    report(run, line);
  }
}

}  // namespace

// An element is listed when its code is non-zero, whatever its current value, so fixed elements
// are included and the lists stay valid while free values change. They must be rebuilt if a code
// changes between zero and non-zero.
void CINDEX(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            const IndexLists& lists, int IGROUP) {
  std::int32_t *LOWER = lists.LOWER, *NPRH = lists.NPRH, *NGC = lists.NGC, *NGR = lists.NGR, *NBR = lists.NBR;
  std::int32_t *LPGR = lists.LPGR, *LPGC = lists.LPGC, *LPBR = lists.LPBR, *IPP = lists.IPP;
  BWVarsRecord& b = run.BWVARS;
  const int M = b.M, N = b.N;

  b.HASIV = std::min(b.NIV, 1);
  b.HASDV = std::min(b.NDV, 1);
  const int factors = b.NDF + b.NIF;
  // Group 1 restarts the run maxima and later groups only raise them, so group 1 has to be
  // processed first.
  if (IGROUP == 1) {
    run.RunTotals.MaxM = M;
    run.RunTotals.MaxN = N;
    run.RunTotals.MaxNIFNDF = factors;
    run.RunTotals.MaxNFREE = b.NFREE;
  } else {
    run.RunTotals.MaxM = std::max(run.RunTotals.MaxM, M);
    run.RunTotals.MaxN = std::max(run.RunTotals.MaxN, N);
    run.RunTotals.MaxNIFNDF = std::max(run.RunTotals.MaxNIFNDF, factors);
    run.RunTotals.MaxNFREE = std::max(run.RunTotals.MaxNFREE, b.NFREE);
  }

  // LOWER counts row i up to the diagonal, while NPRH and IPP cover the full symmetric row, so an
  // off-diagonal element is listed twice. With N = 2 and all three codes non-zero, LOWER is 1, 2,
  // NPRH is 2, 2, IPP is 1, 2, 1, 2 and mphai is 4; IPP may need N * N places.
  int mphai = 0;
  for (int i = 1; i <= N; ++i) {
    LOWER[i - 1] = 0;
    for (int j = 1; j <= i; ++j)
      if (ISP[IDSYMM(i, j) - 1] != 0) ++LOWER[i - 1];
    NPRH[i - 1] = 0;
    for (int j = 1; j <= N; ++j) {
      if (ISP[IDSYMM(i, j) - 1] == 0) continue;
      IPP[mphai++] = j;
      ++NPRH[i - 1];
    }
  }

  // No row starts are stored: a reader finds a row by adding up the counts before it, so the
  // counts and the list must keep the same order.
  int lgam = 0;
  for (int i = 1; i <= M; ++i) {
    NGR[i - 1] = 0;
    for (int j = 1; j <= N; ++j) {
      if (ISG[(j - 1) * M + (i - 1)] == 0) continue;
      ++NGR[i - 1];
      LPGR[lgam++] = j;
    }
  }
  // The same Gamma elements by column, as total_effects walks them; k ends equal to lgam, so one
  // total serves both lists.
  int k = 0;
  for (int j = 1; j <= N; ++j) {
    NGC[j - 1] = 0;
    for (int i = 1; i <= M; ++i) {
      if (ISG[(j - 1) * M + (i - 1)] == 0) continue;
      ++NGC[j - 1];
      LPGC[k++] = i;
    }
  }

  int lbet = 0;
  int iboff = 0;
  for (int i = 1; i <= M; ++i) {
    NBR[i - 1] = 0;
    for (int j = 1; j <= M; ++j) {
      if (ISB[(j - 1) * M + (i - 1)] == 0) continue;
      ++NBR[i - 1];
      LPBR[lbet++] = j;
      // Diagonal codes are listed too, but only an off-diagonal one sets the flag that makes NU
      // invert and CSIGMA read CNU instead of Gamma.
      if (i != j) iboff = 1;
    }
  }

  b.MPHAI = mphai;
  b.LGAM = lgam;
  b.LBET = lbet;
  b.BOFFD = iboff;
  b.NOBOFF = iboff == 0;
  b.NOINDV = b.HASIV == 0;
  b.NODEPV = b.HASDV == 0;
  // The totals are also kept per group, since run.BWVARS is overwritten by the next call.
  std::int32_t* saved = run.GroupCounts[IGROUP - 1];
  saved[GC_MPHAI - 1] = mphai;
  saved[GC_LGAM - 1] = lgam;
  saved[GC_LBET - 1] = lbet;
  saved[GC_HASIV - 1] = b.HASIV;
  saved[GC_HASDV - 1] = b.HASDV;
  saved[GC_BOFFD - 1] = iboff;

  if (!model_print::lists_on(run)) return;
  report(run, " MPHAI=" + edit_I(mphai, 4) + "  LGAM=" + edit_I(lgam, 4) + "  LBET=" + edit_I(lbet, 4));
  struct PackedRows {
    const std::int32_t* c;
    int row_length(int i) const { return i; }
    std::int32_t operator()(int i, int j) const { return c[IDSYMM(i, j) - 1]; }
  };
  struct Full {
    const std::int32_t* c;
    int rows, columns;
    int row_length(int) const { return columns; }
    std::int32_t operator()(int i, int j) const { return c[(j - 1) * rows + (i - 1)]; }
  };
  print_codes(run, "  ISP (N2):", N, N, PackedRows{ISP});
  model_print::integers(run, " NPRH(N)-->", NPRH, N);
  model_print::integers(run, " IPP(MPHAI)-->", IPP, mphai);
  print_codes(run, "  ISG (M,N):", M, N, Full{ISG, M, N});
  model_print::integers(run, " NGR(M)-->", NGR, M);
  model_print::integers(run, " LPGR(LGAM)-->", LPGR, lgam);
  model_print::integers(run, " NGC(N)-->", NGC, N);
  model_print::integers(run, " LPGC(LGAM)-->", LPGC, lgam);
  print_codes(run, "  ISB (M,M):", M, M, Full{ISB, M, M});
  model_print::integers(run, " NBR(M)-->", NBR, M);
  model_print::integers(run, " LPBR(LBET)-->", LPBR, lbet);
}

}  // namespace zav
