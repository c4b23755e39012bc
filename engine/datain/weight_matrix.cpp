// A user-given weight matrix (RDWEIG) and the case-weighted mean vector and
// covariance matrix of the stored cases (WTCOV).
//
// WTCOV updates the weighted moments in one pass (West 1979, Commun. ACM 22,
// 532): with S the weight sum including case h, d_i = W_h (x_i - mean_i),
// mean_i += d_i / S and C_ij += d_i (x_j - mean_j) with mean_j already
// updated; C / S is the weighted second moment about the mean.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/case_readers.h"
#include "datain/data_format.h"
#include "datain/group_data_reread.h"
#include "datain/sample_moments.h"
#include "platform/edits.h"

namespace zav {
namespace {

constexpr int kWeightUnit = 10;

std::string trimmed(const std::string& s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

}  // namespace

// RDWEIG: reads the weight matrix W (packed, order n = run.BWVARS.NV2, the
// number of sample moments of the group) from the file
// run.SPECIFICATIONS.WeightFileName on unit 10, in free format or under run.SPECIFICATIONS.WeightFormat.
// Each row is read as r values from its packed position, so the first i
// values of row i stay: r = n, or n - 1 for the analyses with a mean
// structure (1, 3, 9, 12), whose last row becomes (0, ..., 0, 1). The file
// keeps its order. Failures (open, FORMAT, end of data: error 137, read
// error: error 138) raise NERR by one and leave W incomplete. PERM is not
// needed while the file's order is kept.
void RDWEIG(Run& run, double* W, int ANALYSIS, std::int32_t* FMTKOD, std::int32_t* /*PERM*/, std::string& REC,
            int MAXCOL) {
  const int n = run.BWVARS.NV2;
  const std::string name = trimmed(run.SPECIFICATIONS.WeightFileName);
  if (!run.units.open(kWeightUnit, input_file_name(name), UnitStatus::Old)) {
    report(run, " ERROR OPENING WEIGHT MATRIX FILE");
    report_name_matches(run, name);
    ++run.NERR;
    return;
  }
  const bool means = constant_in_variables(ANALYSIS);
  const int r = means ? n - 1 : n;
  const bool formatted = run.SPECIFICATIONS.WeightFormatGiven != 0;
  if (formatted) {
    int ierr = 0;
    GETFMT(run, run.SPECIFICATIONS.WeightFormat, r, MAXCOL, FMTKOD, ierr);
    if (ierr != 0) {
      ++run.NERR;
      run.units.close(kWeightUnit);
      return;
    }
  }
  std::vector<double> values(std::max(r, 1));
  for (int i = 1; i <= r; ++i) {
    int ieof = 0;
    if (formatted) {
      REDFMT(run, values.data(), r, kWeightUnit, REC, FMTKOD, ieof);
    } else {
      REDFRE(run, values.data(), r, kWeightUnit, REC, MAXCOL, ieof);
    }
    if (ieof != 0) {
      const int number = ieof == 1 ? 137 : 138;
      if (SHOWMSG(run, 1, number)) {
        report_blank(run);
        report(run, ieof == 1 ? "*** UNEXPECTED EOF FOUND WHILE READING WEIGHT MATRIX"
                              : "*** ERROR READING WEIGHT MATRIX");
        report(run, "     AT CASE" + edit_I(i, 6) + ".");
      }
      run.units.close(kWeightUnit);
      ++run.NERR;
      return;
    }
    // Row i keeps its first i values; the rest is the upper part of the
    // square matrix, which the next row overwrites (or which lies past W).
    const long start = static_cast<long>(i) * (i - 1) / 2;
    const long room = static_cast<long>(n) * (n + 1) / 2 - start;
    std::copy(values.begin(), values.begin() + std::min<long>(r, room), W + start);
  }
  if (means && r + 1 <= n) {
    double* last = W + static_cast<long>(r) * (r + 1) / 2;
    std::fill(last, last + r, 0.0);
    last[r] = 1;
  }
  run.units.close(kWeightUnit);
}

// WTCOV: the weighted means MEAN and packed covariance matrix C of the
// P = run.BWVARS.NVOBS variables of the run.BWVARS.NCASES case records
// (run.BWVARS.NCASEV reals each) on the data unit run.SPECIFICATIONS.IUNIT, case h
// weighted by WGT(h); a case of weight 1.0E-6 or less does not count. With
// a mean structure (run.BWVARS.IANALY 1, 3, 9, 12) C has a last row of the
// means and 1, and MEAN a last entry 1. WEIGHTSUM returns the weight sum S;
// the case count (run.SPECIFICATIONS.KNNN, run.BWVARS.NCASES) becomes the rounded S, or 1
// below 2. X: a case buffer of NCASEV reals. A record that cannot be read:
// error 5, NERR = 1, no moments.
void WTCOV(Run& run, double* X, const double* WGT, double* MEAN, double* C, std::int32_t* /*PERM*/,
           double& WEIGHTSUM) {
  BWVarsRecord& b = run.BWVARS;
  const int m = b.NVOBS;
  const bool means = constant_in_variables(b.IANALY);
  const int order = means ? m + 1 : m;
  std::fill(MEAN, MEAN + order, 0.0);
  std::fill(C, C + static_cast<long>(order) * (order + 1) / 2, 0.0);
  if (means) MEAN[m] = 1;
  const int stored = b.NCASES;
  const std::size_t bytes = sizeof(double) * std::max(b.NCASEV, m);
  run.units.rewind(run.SPECIFICATIONS.IUNIT);
  double S = 0;
  for (int h = 0; h < stored; ++h) {
    if (run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, X, bytes) < 0) {
      scratch_data_unreadable(run);
      WEIGHTSUM = S;
      return;
    }
    const double w = WGT[h];
    if (!(w > 1.0e-6)) continue;
    S += w;  // once per case, before the variables
    for (int i = 1; i <= m; ++i) {
      const double d = w * (X[i - 1] - MEAN[i - 1]);
      MEAN[i - 1] += d / S;
      double* row = C + static_cast<long>(i) * (i - 1) / 2;
      for (int j = 1; j <= i; ++j) row[j - 1] += d * (X[j - 1] - MEAN[j - 1]);
    }
  }
  if (S > 0) {
    const long nc = static_cast<long>(m) * (m + 1) / 2;
    for (long k = 0; k < nc; ++k) C[k] *= 1 / S;
  }
  if (means) {
    double* row = C + static_cast<long>(m) * (m + 1) / 2;
    for (int j = 0; j < m; ++j) row[j] = MEAN[j];
    row[m] = 1;
  }
  const long rounded = static_cast<long>(std::floor(S + 0.5));
  b.NCASES = rounded < 2 ? 1 : static_cast<std::int32_t>(rounded);
  run.SPECIFICATIONS.KNNN = b.NCASES;
  WEIGHTSUM = S;
}

}  // namespace zav
