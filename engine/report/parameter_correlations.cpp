// STPARA and FACOEF.
#include "report/parameter_correlations.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {

namespace {

int packed(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

std::string pair_name(const char* names, int k) {
  if (names == nullptr) return "    ,    ";
  return std::string(names + 8 * static_cast<std::size_t>(k - 1), 4) + "," +
         std::string(names + 8 * static_cast<std::size_t>(k - 1) + 4, 4);
}

}  // namespace

void STPARA(Run& run, double* cov, const char* names, int method, int theory, int r) {
  if (r < 1) return;
  std::vector<int> kd(r + 1);
  STAND(cov, r, kd.data(), cov);
  HTMWRI(run, 10);
  report_blank(run);
  report(run, "  CORRELATIONS OF PARAMETER ESTIMATES");
  const int C = run.PRTINF.JPROUT == 1 ? 6 : 10;
  const double limit = 1.0010000467300415;  // 1.001 in single precision
  for (int j1 = 1; j1 <= r; j1 += C) {
    const int j2 = std::min(j1 + C - 1, r);
    report_blank(run);
    report_blank(run);
    std::string numbers(10, ' '), heads(14, ' ');
    for (int j = j1; j <= j2; ++j) {
      numbers += edit_I(j, 10);
      heads += " " + pair_name(names, j);
    }
    report(run, numbers);
    report(run, heads);
    int lines = 7;
    for (int i = j1; i <= r; ++i) {
      ++lines;
      const int last = std::min(i, j2);
      std::string values;
      char marker = ' ';
      for (int j = j1; j <= last; ++j) {
        const double v = cov[packed(i, j)];
        if (v > limit || v < -limit) marker = '#';
        values += edit_F(v, 9, 3) + " ";
      }
      report(run, edit_I(i, 4) + marker + pair_name(names, i) + values);
      if (lines > 56) {
        GAJO(run, method, theory);
        report_blank(run);
        report(run, "  CORRELATIONS OF PARAMETER ESTIMATES (CONTINUED)");
        lines = 7;
      }
    }
  }
  GAJO(run, method, theory);
  ZVIDBL(run, "CORRELATIONS OF PARAMETER ESTIMATES", cov, 1, r * (r + 1) / 2);
}

bool FACOEF(Run& run, const double* joint, int p, int r, int mode, const double* S, const std::int32_t* perm,
            double* W) {
  const int n = p + r, size = n * (n + 1) / 2;
  const bool gls = mode < 0 || run.SAVOPT.SVFSCO == 1;
  std::vector<double> A(joint, joint + size), w(n), d(n);
  std::vector<int> ipv(n);
  bool sample = false;
  for (;;) {
    for (int i = 1; i <= r; ++i)
      for (int j = 1; j <= i; ++j) A[packed(p + i, p + j)] = 0.0;
    for (int k = 0; k < n; ++k) ipv[k] = k < p ? 1 : 0;
    int nleft = 0;
    double logdet = 0.0;
    bool neg = false, posdef = true;
    PVTSYM(n, A.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
    bool failed = nleft > 0;
    if (!failed && gls) {
      // The factor block holds -Phi L' Sigma^-1 L Phi: negative pivots are
      // expected here.
      for (int k = 0; k < n; ++k) ipv[k] = k < p ? 0 : 1;
      PVTSYM(n, A.data(), ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
      failed = nleft > 0;
    }
    if (!failed) break;
    if (mode == 0 && !sample && S != nullptr) {
      sample = true;
      A.assign(joint, joint + size);
      const bool permuted = perm != nullptr && perm[0] > 0;
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j)
          A[packed(i, j)] = permuted ? S[packed(perm[i - 1], perm[j - 1])] : S[packed(i, j)];
      continue;
    }
    if (mode >= 0) {
      if (sample && SHOWMSG(run, 3, 21)) {
        report_blank(run);
        report(run, " *** NOTE *** FACTOR SCORES CANNOT BE CALCULATED BECAUSE");
        report(run, std::string(14, ' ') + "BOTH THE MODEL COVARIANCE MATRIX AND SAMPLE COVARIANCE");
        report(run, std::string(14, ' ') + "MATRIX ARE SINGULAR.  NO FILE WILL BE SAVED.");
      } else if (!sample && SHOWMSG(run, 3, 20)) {
        report_blank(run);
        report(run, " *** NOTE *** FACTOR SCORES CANNOT BE CALCULATED BECAUSE THE");
        report(run, std::string(14, ' ') + "MODEL COVARIANCE MATRIX IS SINGULAR AND THE SAMPLE");
        report(run, std::string(14, ' ') + "COVARIANCE MATRIX IS UNAVAILABLE.  NO FILE WILL BE SAVED.");
      }
    }
    return false;
  }
  std::vector<double> phi(static_cast<std::size_t>(r) * (r + 1) / 2);
  for (int i = 1; i <= r; ++i) {
    for (int j = 1; j <= p; ++j) {
      const double v = A[packed(p + i, j)];
      W[static_cast<std::size_t>(j - 1) * r + i - 1] = gls ? 0.0 - v : v;
    }
    for (int j = 1; j <= i; ++j) phi[packed(i, j)] = joint[packed(p + i, p + j)];
  }
  if (gls) {
    std::vector<double> column(r);
    for (int j = 0; j < p; ++j) {
      double* wj = W + static_cast<std::size_t>(j) * r;
      MLPSVC(r, phi.data(), wj, column.data());
      std::copy(column.begin(), column.end(), wj);
    }
  }
  if (sample && mode >= 0 && SHOWMSG(run, 3, 19)) {
    report_blank(run);
    report(run, " *** NOTE *** FACTOR SCORES ARE CALCULATED USING THE SAMPLE");
    report(run, std::string(14, ' ') + "COVARIANCE MATRIX BECAUSE THE MODEL COVARIANCE MATRIX IS");
    report(run, std::string(14, ' ') + "SINGULAR.");
  }
  return true;
}

}  // namespace zav
