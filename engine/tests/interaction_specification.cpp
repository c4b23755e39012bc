// The interaction records of a group as the rest of the engine reads them:
// INTCNT (counts by kind), INTPAT (the factor pair behind each product
// disturbance), INTDIR (flags of the product (co)variances), INTSIM1 and
// INTSIM2 (the simulation's view of the F records and its undoing).
#include <algorithm>
#include <string>

#include "base/base.h"
#include "model/code_matrices.h"
#include "platform/edits.h"
#include "tests/interactions.h"

namespace zav {

namespace {

std::int32_t word(const std::int32_t* records, int k, int w) { return records[4 * (k - 1) + (w - 1)]; }

// Packed position (1-based) of (i, j) in the lower triangle by rows.
long long packed(int i, int j) {
  const int hi = std::max(i, j), lo = std::min(i, j);
  return static_cast<long long>(hi) * (hi - 1) / 2 + lo;
}

}  // namespace

// INTCNT: the F records come first (word 4 negative), then the V records
// (word 4 zero or below), then the third-order records (word 4 positive).
void INTCNT(Run& run, int& count, const std::int32_t* records) {
  run.INTCOM.FProductCount = run.INTCOM.VProductCount = run.INTCOM.ThirdOrderCount =
      run.INTCOM.LargestVProduct = 0;
  run.INTCOM.NAUG = run.BWVARS.N;
  if (count <= 0 || records == nullptr) return;
  int k = 1;
  while (k <= count && word(records, k, 4) < 0) ++k;
  run.INTCOM.FProductCount = k - 1;
  if (k > count) return;
  for (; k <= count; ++k) {
    if (word(records, k, 4) > 0) {
      run.INTCOM.VProductCount = k - run.INTCOM.FProductCount - 1;
      run.INTCOM.ThirdOrderCount = count - k + 1;
      return;
    }
    run.INTCOM.LargestVProduct = std::max(run.INTCOM.LargestVProduct, word(records, k, 1));
  }
  run.INTCOM.VProductCount = count - run.INTCOM.FProductCount;
}

// INTPAT: the factors of an F record are independent indices already; they
// are taken as they stand (phase 0 refuses F products unless V999 is the
// group's only independent V, where the index arithmetic of the moments
// holds).
void INTPAT(Run& run, const std::int32_t* records, int count, const std::int32_t* isg, std::int32_t* pairs) {
  const BWVarsRecord& b = run.BWVARS;
  const int n = b.N;
  for (int j = 1; j <= n; ++j) {
    pairs[2 * (j - 1)] = j;
    pairs[2 * (j - 1) + 1] = 0;
  }
  int nrec = count;
  INTCNT(run, nrec, records);
  for (int k = 1; k <= run.INTCOM.FProductCount; ++k) {
    const int d = GETED(run, word(records, k, 1), isg, b.M, n);
    if (d > 0) {
      pairs[2 * (d - 1)] = word(records, k, 2);
      pairs[2 * (d - 1) + 1] = word(records, k, 3);
    }
  }
  if (b.NIV > 0 && n > 0) pairs[0] = 0;
}

void INTLBL(Run& run, std::string& line, int i, int j, bool dependent_f) {
  const BWVarsRecord& b = run.BWVARS;
  auto independent = [&](int k) {
    if (k <= b.NIV) return "V" + std::to_string(b.IVLIST[k - 1]);
    if (k <= b.NIV + b.NIF) return "F" + std::to_string(b.IFLIST[k - b.NIV - 1]);
    if (k <= b.NIV + b.NIF + b.NE) return "E" + std::to_string(b.ELIST[k - b.NIV - b.NIF - 1]);
    return "D" + std::to_string(b.DLIST[k - b.NIV - b.NIF - b.NE - 1]);
  };
  line += "(";
  if (run.NGRDEF > 1) line += std::to_string(run.IGROUP) + ",";
  line += dependent_f ? "F" + std::to_string(b.DFLIST[i - b.NDV - 1]) : independent(i);
  line += "," + independent(j) + ")";
}

void INTCON(Run& run, int mode, const std::int32_t* records, int count, std::int32_t* pairs,
            const std::int32_t* isp, const std::int32_t* isg, const double* phir1,
            const ConstraintColumns& out) {
  float *ct = out.ct, *rhs = out.rhs;
  const int offset = out.offset;
  const BWVarsRecord& b = run.BWVARS;
  INTPAT(run, records, count, isg, pairs);
  if (mode == 1 && run.INTCOM.FProductCount > 0 && (b.NIV != 1 || b.IVLIST[0] != 999)) {
    if (SHOWMSG(run, 1, 423)) {
      report_blank(run);
      report(run, " *** ERROR *** F INTERACTIONS REQUIRE V999 AS THE ONLY INDEPENDENT V.");
    }
    run.NERR += 1;
    return;
  }
  if (b.NIV < 1) return;
  for (int i = b.NDV + 1; i <= b.M; ++i) {
    const std::int32_t c = isg[static_cast<long long>(b.NIV - 1) * b.M + (i - 1)];
    if (c <= 0) continue;
    const int d = GETED(run, i, isg, b.M, b.N);
    if (d < 1 || pairs[2 * (d - 1) + 1] <= 0) continue;
    run.INTCOM.NINCON += 1;
    if (mode == 1) continue;
    float* column = ct + static_cast<long long>(run.INTCOM.NINCON - 1) * std::max(run.RunTotals.JLPGB, 0);
    column[offset + b.NFPHI + c - 1] = 1.0f;
    std::string line;
    INTLBL(run, line, i, b.NIV, true);
    line += " = ";
    const int a1 = pairs[2 * (d - 1)], a2 = pairs[2 * (d - 1) + 1];
    const std::int32_t v = isp[packed(a1, a2) - 1];
    rhs[run.INTCOM.NINCON - 1] = 0.0f;
    if (v > 0) {
      column[offset + v - 1] = -1.0f;
      INTLBL(run, line, a1, a2, false);
      report(run, " " + line);
      continue;
    }
    if (v == 0) {
      line += "0";
    } else if (v == -1) {
      rhs[run.INTCOM.NINCON - 1] = 1.0f;
      line += "1";
    } else {
      rhs[run.INTCOM.NINCON - 1] = static_cast<float>(phir1[-v - 2]);
      line += edit_G(phir1[-v - 2], 11, 4);
    }
    line.resize(35, ' ');
    report(run, " " + line);
  }
}

int INTDIR(Run& run, const std::int32_t* pairs, const std::int32_t* isp, std::int32_t* flags, bool counting) {
  const int n = run.BWVARS.N;
  int counted = 0;
  for (int i = 1; i <= n; ++i) {
    if (pairs[2 * (i - 1) + 1] == 0) continue;
    for (int j = 1; j <= i; ++j) {
      if (pairs[2 * (j - 1) + 1] == 0) continue;
      const std::int32_t c = isp[packed(i, j) - 1];
      if (c <= 0) continue;
      flags[c - 1] = 1;
      if (counting) ++counted;
    }
  }
  return counted;
}

void INTSIM1(Run& run, std::int32_t* records, int count, const std::int32_t* isp, const std::int32_t* isg,
             const double* phir, const double* phir1, double* means) {
  const BWVarsRecord& b = run.BWVARS;
  int nrec = count;
  INTCNT(run, nrec, records);
  for (int k = 1; k <= run.INTCOM.FProductCount; ++k) {
    std::int32_t* r = records + 4 * (k - 1);
    means[k - 1] = VALP(r[1], r[2], isp, phir, b.N2, phir1);
    int column = 0;
    for (int j = 1; j <= b.N; ++j)
      if (isg[static_cast<long long>(j - 1) * b.M + (r[0] - 1)] != 0) column = j;
    r[3] = column;
  }
}

// INTSIM2 leaves the counts as INTSIM1 found them: nothing may count the
// records between the two calls, when word 4 holds a column.
void INTSIM2(Run& run, std::int32_t* records, int count) {
  for (int k = 1; k <= std::min(count, run.INTCOM.FProductCount); ++k) records[4 * (k - 1) + 3] = kFProduct;
}

}  // namespace zav
