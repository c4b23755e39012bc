// The two-level normal likelihood of a within and a between group: the
// simultaneous diagonalisation of the two covariance matrices (TDELTA)
// and the fit function of given matrices over the raw cases (LEEFIT).
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

void tdelta_error(Run& run, int number) {
  if (!SHOWMSG(run, 1, number)) return;
  report_blank(run);
  switch (number) {
    case 6:
      report(run,
             std::string(" *** ERROR *** IN ZAVEZED-LIANG ML ANALYSIS, THE MODEL") + " COVARIANCE MATRIX");
      report(run, std::string(15, ' ') + "IS NOT POSITIVE DEFINITE.");
      break;
    case 7:
      report(run, std::string(" *** ERROR *** IN ZAVEZED-LIANG ML ANALYSIS, A MATRIX") + " IS SINGULAR.");
      break;
    default:
      report(run,
             std::string(" *** ERROR *** IN ZAVEZED-LIANG ML ANALYSIS,") + " EIGENVALUES AND EIGENVECTORS");
      report(run, std::string(15, ' ') + "CANNOT BE CALCULATED.");
      break;
  }
}

// The between matrix in the joint order: gathered through the packed
// permutation, or copied when there is none.
std::vector<double> joint_between(const std::vector<double>& sigma_b, const std::vector<int>& perm) {
  std::vector<double> out(sigma_b.size());
  const int none = 0;
  PRMCDV(sigma_b.data(), static_cast<int>(sigma_b.size()), perm.empty() ? &none : perm.data(), false,
         out.data());
  return out;
}

}  // namespace

int TDELTA(Run& run, int q, int pw, const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
           const std::vector<int>& perm, TwoLevelTransform& out) {
  const std::size_t qq = static_cast<std::size_t>(q) * q;
  std::vector<double> R = joint_between(sigma_b, perm);
  R.resize(static_cast<std::size_t>(q) * (q + 1) / 2);
  int info = 0;
  DPPFA(R.data(), q, info);
  if (info != 0) {
    tdelta_error(run, 6);
    return 6;
  }
  // L = R' as a full lower triangle (column-major).
  out.L.assign(qq, 0.0);
  for (int r = 1; r <= q; ++r)
    for (int c = 1; c <= r; ++c) out.L[(c - 1) * q + (r - 1)] = R[IDSYMM(r, c) - 1];
  std::vector<double> Linv = out.L;
  std::vector<double> D(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
  for (int k = 0; k < pw * (pw + 1) / 2; ++k) D[k] = sigma_w[k];
  std::vector<int> ip(static_cast<std::size_t>(q), 0);
  int ierr = 0;
  INVSQM(run, Linv.data(), q, 0.0, ierr, ip.data(), -1);
  if (ierr != 0) {
    tdelta_error(run, 7);
    return 7;
  }
  std::vector<double> C(D.size());
  ABAT(Linv.data(), D.data(), C.data(), q, q, 0, 0);
  std::vector<double> V(qq), fv1(q), fv2(q);
  out.lambda.assign(static_cast<std::size_t>(q), 0.0);
  EIGSYM(q, q, static_cast<int>(C.size()), C.data(), out.lambda.data(), 1, V.data(), fv1.data(), fv2.data(),
         ierr);
  if (ierr != 0) {
    tdelta_error(run, 8);
    return 8;
  }
  out.T.assign(qq, 0.0);
  MTXP(q, q, q, out.L.data(), V.data(), out.T.data(), q, q, q, q, q, q);
  INVSQM(run, out.T.data(), q, 0.0, ierr, ip.data(), -1);
  if (ierr != 0) {
    tdelta_error(run, 7);
    return 7;
  }
  for (int i = pw; i < q; ++i) out.lambda[i] = 0.0;
  return 0;
}

int LEEFIT(Run& run, const TwoLevelPair& pair, const std::vector<double>& sigma_w,
           const std::vector<double>& sigma_b, double& fit) {
  const int q = pair.mean_structure ? pair.p - 1 : pair.p;
  const int pw = pair.pw;
  const int G = static_cast<int>(pair.sizes.size());
  fit = 0.0;
  TwoLevelTransform t;
  if (const int status = TDELTA(run, q, pw, sigma_w, sigma_b, pair.perm, t); status != 0) return status;
  // The means are read in the joint order, as the EM step reads them.
  const std::vector<double> B = joint_between(sigma_b, pair.perm);
  std::vector<double> W(static_cast<std::size_t>(pw) * (pw + 1) / 2, 0.0);
  std::vector<double> d(static_cast<std::size_t>(q)), w(static_cast<std::size_t>(q));
  std::vector<double> J, X, XJX(W.size());
  int previous = 0, N = 0, next_case = 0;
  double ell = 0.0;
  for (int g = 0; g < G; ++g) {
    const int n = pair.sizes[g];
    if (n != previous) {
      ell = 0.0;
      for (int i = 0; i < pw; ++i) ell += std::log(t.lambda[i] / n + 1.0);
      J.assign(static_cast<std::size_t>(n) * (n + 1) / 2, -1.0 / n);
      for (int i = 1; i <= n; ++i) J[IDSYMM(i, i) - 1] += 1.0;
      previous = n;
    }
    for (int i = 0; i < q; ++i)
      d[i] = pair.cluster_means[static_cast<std::size_t>(g) * q + i] -
             (pair.mean_structure ? B[IDSYMM(pair.p, i + 1) - 1] : 0.0);
    double quad = 0.0;
    for (int i = 0; i < q; ++i) {
      w[i] = 0.0;
      for (int k = 0; k < q; ++k) w[i] += t.T[static_cast<std::size_t>(k) * q + i] * d[k];
      quad += i < pw ? w[i] * w[i] * n / (n + t.lambda[i]) : w[i] * w[i];
    }
    fit += ell + quad;
    X.assign(static_cast<std::size_t>(pw) * n, 0.0);
    for (int m = 0; m < n; ++m) {
      const int cas = pair.case_order[next_case + m];
      for (int i = 0; i < pw; ++i) {
        const int col = pair.columns[i];
        X[static_cast<std::size_t>(m) * pw + i] =
            col == 0 ? 1.0 : pair.data[static_cast<std::size_t>(col - 1) * pair.cases + (cas - 1)];
      }
    }
    next_case += n;
    N += n;
    ABAT(X.data(), J.data(), XJX.data(), pw, n, 0, 0);
    for (std::size_t k = 0; k < W.size(); ++k) W[k] += XJX[k];
  }
  std::vector<double> inverse(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(q) * (q + 1) / 2);
  std::vector<int> ipv(static_cast<std::size_t>(q) + pw, 0);
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, q, inverse.data(), ipv.data(), w1.data(), w2.data(), run.TECH.TOL, -1, "_SIGMAB_", logdet, det,
         code);
  if (code != 0) return code;
  fit += G * logdet;
  inverse.assign(sigma_w.begin(), sigma_w.begin() + static_cast<std::ptrdiff_t>(W.size()));
  INVSYM(run, pw, inverse.data(), ipv.data(), w1.data(), w2.data(), run.TECH.TOL, -1, "_SIGMAW_", logdet, det,
         code);
  if (code != 0) return code;
  fit += (N - G) * logdet + TRACE(inverse.data(), W.data(), pw);
  return 0;
}

}  // namespace zav
