// Mardia's multivariate kurtosis of a group's complete data (MARDIA) and the
// running list of the five largest case contributions (EST5VS).
//
// With d_i the deviations of case i and S the covariance matrix with divisor
// N, b2,p = (1/N) sum (d_i' S^-1 d_i)^2 (Mardia 1970, Biometrika 57, 519).
// The case loop returns S with divisor N - 1, so the quadratic form is
// scaled by DNF = N/(N - 1). Case i contributes E_i = (w DNF D_i)^2 - p(p+2);
// G = b2,p - p(p+2) = sum E_i / N, the normalised estimate
// Z = sum E_i / sqrt(8 N p(p+2)) and the Mardia-based kappa
// KM = b2,p/(p(p+2)) - 1 (Bentler 1983, elliptical theory).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "numerics/numerics.h"

namespace zav {
namespace {

// Orders the filled slots (case number above 0) by ascending case number,
// each value moving with its case.
void sort_top(double* TOP, std::int32_t* TOPCASE) {
  int filled = 0;
  while (filled < 5 && TOPCASE[filled] > 0) ++filled;
  for (int i = 1; i < filled; ++i) {
    for (int j = i; j > 0 && TOPCASE[j - 1] > TOPCASE[j]; --j) {
      std::swap(TOPCASE[j - 1], TOPCASE[j]);
      std::swap(TOP[j - 1], TOP[j]);
    }
  }
}

}  // namespace

// EST5VS: offers VALUE of row I (1..N, in processing order) to the five
// slots TOP/TOPCASE, kept in descending value; the case number is CASENO(I).
// After the call with I = N the filled slots are ordered by case number.
void EST5VS(int I, int N, double VALUE, double* TOP, std::int32_t* TOPCASE, const std::int32_t* CASENO) {
  const int m = std::min(I, 5);
  int k = 0;
  while (k < m && !(TOP[k] < VALUE)) ++k;
  if (k < m) {
    for (int s = m - 1; s > k; --s) {
      TOP[s] = TOP[s - 1];
      TOPCASE[s] = TOPCASE[s - 1];
    }
    TOP[k] = VALUE;
    TOPCASE[k] = CASENO[I - 1];
  } else if (I <= 5) {
    TOP[I - 1] = VALUE;
    TOPCASE[I - 1] = CASENO[I - 1];
  }
  if (I == N) sort_top(TOP, TOPCASE);
}

// MARDIA: Mardia's coefficient G, its normalised estimate Z, the five
// largest normalised contributions TOP (initialised to -99999) with their
// case numbers TOPCASE (0), the Mardia-based kappa KM and the kappa chosen
// for elliptical methods KC with its CODE (2 Mardia-based, 3 the mean scaled
// univariate kurtosis K1, 1 its adjusted form K2), the first admissible one
// above the bound -2/(P+2) (single precision). CODE -9 on entry: note 40 and
// nothing else. DATA: the case matrix (leading dimension LD, N rows, the
// P = run.BWVARS.NVOBS measured values first); MEANS, COV (packed, divisor
// N - 1) of the group; CASENO the case numbers. With case weights
// (run.SPECIFICATIONS.CaseWeighting > 0, last column) a row of weight <= 0 or at or above
// MissingDataMark is passed over. With /SAVE kurtosis contributions
// (run.SAVOPT.SVKURT) the normalised E of every row goes to the column before
// the weight column, or the last column; a row passed over keeps
// MissingDataMark. DEV (P), SUB (P(P+1)/2) and WORK (2P) are work space.
// A singular covariance matrix gives warning 28; the results are kept.
void MARDIA(Run& run, const MardiaInputs& in, MardiaResults& out) {
  double* DATA = in.DATA;
  const int N = in.N, LD = in.LD;
  const std::int32_t* CASENO = in.CASENO;
  const double *MEANS = in.MEANS, *COV = in.COV;
  const double K1 = in.K1, K2 = in.K2;
  double *DEV = in.DEV, *SUB = in.SUB, *WORK = in.WORK;
  double* TOP = out.TOP;
  std::int32_t* TOPCASE = out.TOPCASE;
  double &G = out.G, &Z = out.Z, &KM = out.KM, &KC = out.KC;
  std::int32_t& CODE = out.CODE;
  const int p = run.BWVARS.NVOBS;
  const int width = run.BWVARS.NCASEV;
  const bool weighted = run.SPECIFICATIONS.CaseWeighting > 0;
  const bool save = run.SAVOPT.SVKURT != 0;
  double* contrib = save ? DATA + static_cast<long>((weighted ? width - 1 : width) - 1) * LD : nullptr;
  const double* wcol = weighted ? DATA + static_cast<long>(width - 1) * LD : nullptr;
  for (int k = 0; k < 5; ++k) {
    TOP[k] = -99999;
    TOPCASE[k] = 0;
  }
  if (save)
    for (int r = 0; r < N; ++r) contrib[r] = MissingDataMark;
  if (CODE == -9) {
    if (SHOWMSG(run, 3, 40)) {
      report_blank(run);
      report(run, "*** NOTE *** MULTIVARIATE KURTOSIS IS NOT CALCULATED");
      report(run, std::string(14, ' ') + "BECAUSE OF MISSING VALUES IN THE DATA.");
    }
    return;
  }
  const double dnf = N > 1 ? static_cast<double>(N) / (N - 1) : 1.0;
  const double pp2 = static_cast<double>(p) * (p + 2);
  const double s70 = N * pp2;
  const int np = p * (p + 1) / 2;
  std::copy(COV, COV + np, SUB);
  std::vector<int> ipv(std::max(p, 1));
  double logdet = 0, det = 0;
  int code = 0;
  INVSYM(run, p, SUB, {ipv.data(), WORK, WORK + p}, run.TECH.TOL, -1, "_MARDIA_", logdet, det, code);
  const bool singular = code != 0;

  // The quadratic forms of the rows taken, four rows at a time (the last
  // group padded with its first row); each is QFORM's sum to the bit.
  std::vector<int> rows;
  rows.reserve(N);
  for (int r = 1; r <= N; ++r)
    if (!weighted || !(wcol[r - 1] <= 0 || wcol[r - 1] >= MissingDataMark)) rows.push_back(r);
  std::vector<double> forms(rows.size() + 3);
  std::vector<double> lanes(4 * static_cast<std::size_t>(p));
  for (std::size_t g = 0; g < rows.size(); g += 4) {
    for (int l = 0; l < 4; ++l) {
      const int r = g + l < rows.size() ? rows[g + l] : rows[g];
      for (int i = 0; i < p; ++i) DEV[i] = DATA[static_cast<long>(i) * LD + r - 1] - MEANS[i];
      for (int i = 0; i < p; ++i) lanes[4 * static_cast<std::size_t>(i) + l] = DEV[i];
    }
    QFORM4(lanes.data(), SUB, p, forms.data() + g);
  }

  double s80 = 0;
  int last_done = 0;
  for (std::size_t t = 0; t < rows.size(); ++t) {
    const int r = rows[t];
    const double w = weighted ? wcol[r - 1] : 1;
    const double D = forms[t];
    const double wd = w * dnf * D;
    const double E = wd * wd - pp2;
    s80 += E;
    if (save) contrib[r - 1] = E;
    EST5VS(r, N, E, TOP, TOPCASE, CASENO);
    last_done = r;
  }
  // The case order of the list holds also when the last row was passed over.
  if (last_done != N) sort_top(TOP, TOPCASE);

  const double root = std::sqrt(8 * s70);
  Z = s80 / root;
  G = s80 / N;
  KM = G / (s70 / N);
  const float bound = -2.0f / static_cast<float>(p + 2);
  if (KM > bound) {
    KC = KM;
    CODE = 2;
  } else if (K1 > bound) {
    KC = K1;
    CODE = 3;
  } else {
    KC = K2;
    CODE = 1;
  }
  const double scale = root / N;
  for (int k = 0; k < 5; ++k)
    if (TOPCASE[k] > 0) TOP[k] /= scale;
  if (save)
    for (int r = 0; r < N; ++r)
      if (contrib[r] < MissingDataMark) contrib[r] /= scale;
  if (singular && SHOWMSG(run, 2, 28)) {
    report_blank(run);
    report(run, "*** WARNING *** MULTIVARIATE KURTOSIS MAY NOT BE");
    report(run, std::string(17, ' ') + "ACCURATE BECAUSE OF A SINGULAR MATRIX.");
  }
}

}  // namespace zav
