// The two-level normal likelihood of a within and a between group: the
// simultaneous diagonalisation of the two covariance matrices (TDELTA),
// the EM step (SWSB) and its iteration to the saturated two-level model
// (LEESAT), the fit function of given matrices over the raw cases
// (LEEFIT), the expected information of a model's parameters (ASCOVP),
// the information and cluster scores of the saturated estimates (ASCSAT), the clusters' score products in a
// model's parameters (MMLINF), and the MUML correction of a pair's parameter matrix (MUMLINF).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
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

// W(A) = D' (A (x) A) D / 2 for the inverse A of a symmetric matrix of
// order n (packed), D the duplication matrix: packed of order n(n+1)/2,
// the information of a normal covariance matrix in its distinct elements.
std::vector<double> information_of(const std::vector<double>& A, int n) {
  const int m = n * (n + 1) / 2;
  auto a = [&](int i, int j) { return A[IDSYMM(i, j) - 1]; };
  std::vector<double> W(static_cast<std::size_t>(m) * (m + 1) / 2, 0.0);
  int r = 0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      ++r;
      int c = 0;
      for (int k = 1; k <= n; ++k)
        for (int l = 1; l <= k; ++l) {
          if (++c > r) continue;
          // The sum over the D entries of (i, j) and (k, l).
          const int ri[2] = {i, j}, rj[2] = {j, i}, ck[2] = {k, l}, cl[2] = {l, k};
          double v = 0.0;
          for (int x = 0; x < (i == j ? 1 : 2); ++x)
            for (int y = 0; y < (k == l ? 1 : 2); ++y) v += a(ri[x], ck[y]) * a(rj[x], cl[y]);
          W[IDSYMM(r, c) - 1] = 0.5 * v;
        }
    }
  return W;
}

// Packed S (order m) times the vector x.
std::vector<double> packed_times(const std::vector<double>& S, const std::vector<double>& x) {
  const int m = static_cast<int>(x.size());
  std::vector<double> y(x.size(), 0.0);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) y[i - 1] += S[IDSYMM(i, j) - 1] * x[j - 1];
  return y;
}

// A copy of packed S (order n) inverted; `code` INVSYM's.
std::vector<double> inverse_of(Run& run, std::vector<double> S, int n, std::string_view tag, int& code) {
  std::vector<int> ipv(static_cast<std::size_t>(n), 0);
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0.0, det = 0.0;
  INVSYM(run, n, S.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, tag, logdet, det, code);
  return S;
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
  MTXP(ProductShape{q, q, q}, out.L.data(), V.data(), out.T.data(), StorageDimensions{q, q, q, q, q, q});
  INVSQM(run, out.T.data(), q, 0.0, ierr, ip.data(), -1);
  if (ierr != 0) {
    tdelta_error(run, 7);
    return 7;
  }
  for (int i = pw; i < q; ++i) out.lambda[i] = 0.0;
  return 0;
}

bool SWSB(Run& run, const TwoLevelMoments& pair, const std::vector<double>& sigma_w,
          const std::vector<double>& sigma_b, std::vector<double>& new_w, std::vector<double>& new_b) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  const int G = static_cast<int>(pair.sizes.size());
  const double N = pair.cases, dG = G;
  std::vector<double> B = joint_between(sigma_b, pair.perm);
  auto bj = [&](int i, int j) { return B[IDSYMM(i + 1, j + 1) - 1]; };
  std::vector<double> mu(static_cast<std::size_t>(q), 0.0);
  if (pair.mean_structure)
    for (int i = 0; i < q; ++i) mu[i] = bj(p - 1, i);
  TwoLevelTransform t;
  if (TDELTA(run, q, pw, sigma_w, B, {}, t) != 0) return false;
  const auto& T = t.T;  // T(i, k) at k * q + i
  const std::size_t nq = static_cast<std::size_t>(q);
  std::vector<double> AB(nq * (q + 1) / 2, 0.0), AW(AB.size(), 0.0), M(nq * q, 0.0), e(nq, 0.0);
  std::vector<double> c(nq, 1.0), d(nq), w(nq), cw(nq);
  for (int g = 0; g < G; ++g) {
    const int n = pair.sizes[g];
    for (int i = 0; i < pw; ++i) c[i] = n / (n + t.lambda[i]);
    for (int i = 0; i < q; ++i) d[i] = pair.cluster_means[static_cast<std::size_t>(g) * q + i] - mu[i];
    for (int i = 0; i < q; ++i) {
      w[i] = 0.0;
      for (int k = 0; k < q; ++k) w[i] += T[k * nq + i] * d[k];
      cw[i] = c[i] * w[i];
    }
    // e += T' diag(c) T d; R = d (c w)'; U = (c w)(c w)'.
    if (pair.mean_structure)
      for (int k = 0; k < q; ++k)
        for (int i = 0; i < q; ++i) e[k] += T[k * nq + i] * cw[i];
    for (int i = 1; i <= q; ++i) {
      for (int j = 1; j <= i; ++j) {
        const double u = cw[i - 1] * cw[j - 1];
        AW[IDSYMM(i, j) - 1] += n * u;
        AB[IDSYMM(i, j) - 1] += u;
      }
      AB[IDSYMM(i, i) - 1] -= c[i - 1];
      AW[IDSYMM(i, i) - 1] -= n * c[i - 1];
      const double weight = i <= pw ? n : 1.0;
      for (int j = 0; j < q; ++j) M[j * nq + (i - 1)] += weight * d[i - 1] * cw[j];
    }
  }
  // H = T F(., 1..pw), K = M H; with means e becomes the within mean shift.
  std::vector<double> H(nq * pw, 0.0), K(nq * pw, 0.0);
  for (int j = 0; j < pw; ++j)
    for (int i = 0; i < q; ++i)
      for (int k = 0; k < q; ++k) H[j * nq + i] += T[k * nq + i] * bj(k, j);
  for (int j = 0; j < pw; ++j)
    for (int i = 0; i < q; ++i)
      for (int k = 0; k < q; ++k) K[j * nq + i] += M[k * nq + i] * H[j * nq + k];
  std::vector<double> shift(static_cast<std::size_t>(pw), 0.0);
  if (pair.mean_structure)
    for (int i = 0; i < pw; ++i)
      for (int k = 0; k < q; ++k) shift[i] += bj(i, k) * e[k] / dG;
  // H' A H (i, j).
  auto hah = [&](const std::vector<double>& A, int i, int j) {
    double v = 0.0;
    for (int k = 0; k < q; ++k)
      for (int l = 0; l < q; ++l) v += H[i * nq + k] * A[IDSYMM(k + 1, l + 1) - 1] * H[j * nq + l];
    return v;
  };
  const auto& m = pair.mean_vector;
  new_w.assign(static_cast<std::size_t>(pw) * (pw + 1) / 2, 0.0);
  std::vector<double> nb(B.size(), 0.0);
  for (int i = 0; i < pw; ++i)
    for (int j = 0; j <= i; ++j) {
      double vw = pair.total[IDSYMM(i + 1, j + 1) - 1] + bj(i, j) +
                  (hah(AW, i, j) - K[j * nq + i] - K[i * nq + j]) / N;
      double vb = bj(i, j) + hah(AB, i, j) / dG;
      if (pair.mean_structure) {
        vw += mu[i] * mu[j] - mu[i] * m[j] - mu[j] * m[i];
        vb -= shift[i] * shift[j];
      }
      new_w[IDSYMM(i + 1, j + 1) - 1] = vw;
      nb[IDSYMM(i + 1, j + 1) - 1] = vb;
    }
  for (int i = pw; i < q; ++i) {
    for (int j = 0; j < pw; ++j)
      nb[IDSYMM(i + 1, j + 1) - 1] =
          K[j * nq + i] / dG + (pair.mean_structure ? (mu[i] - m[i]) * shift[j] : 0.0);
    for (int j = pw; j <= i; ++j) {
      double v = 0.0;
      for (int g = 0; g < G; ++g)
        v += pair.cluster_means[static_cast<std::size_t>(g) * q + i] *
             pair.cluster_means[static_cast<std::size_t>(g) * q + j];
      nb[IDSYMM(i + 1, j + 1) - 1] = v / dG - (pair.mean_structure ? m[i] * m[j] : 0.0);
    }
  }
  if (pair.mean_structure) {
    for (int i = 0; i < q; ++i) nb[IDSYMM(p, i + 1) - 1] = i < pw ? mu[i] + shift[i] : m[i];
    nb[IDSYMM(p, p) - 1] = 1.0;
  }
  // Back into the between group's order.
  new_b.assign(nb.size(), 0.0);
  if (pair.perm.empty()) {
    new_b = nb;
  } else {
    PRMCDV(nb.data(), static_cast<int>(nb.size()), pair.perm.data(), true, new_b.data());
  }
  return true;
}

bool SWSB(Run& run, const TwoLevelMoments& pair, PairSlots& slots) {
  const int p = pair.p;
  std::vector<double>&rw = slots.residual_w, &rb = slots.residual_b, &sw = slots.sample_w,
  &sb = slots.sample_b;
  std::vector<double> v(static_cast<std::size_t>(p), 0.0);
  // The moments in central form first, so that residual plus sample is the
  // model's covariance matrix with its means in the last row.
  if (pair.mean_structure) MMANDS(rb.data(), sb.data(), v.data(), p, 4);
  for (std::size_t k = 0; k < rb.size(); ++k) rb[k] += sb[k];
  for (std::size_t k = 0; k < rw.size(); ++k) rw[k] += sw[k];
  std::vector<double> new_w, new_b;
  if (!SWSB(run, pair, rw, rb, new_w, new_b)) return false;
  for (std::size_t k = 0; k < rb.size(); ++k) rb[k] -= new_b[k];
  for (std::size_t k = 0; k < rw.size(); ++k) rw[k] -= new_w[k];
  sw = new_w;
  sb = new_b;
  if (pair.mean_structure) MMANDS(rb.data(), sb.data(), v.data(), p, 2);
  return true;
}

int LEESAT(Run& run, const TwoLevelMoments& pair, const std::vector<double>& start_w,
           const std::vector<double>& start_b, std::vector<double>& sat_w, std::vector<double>& sat_b,
           int& iterations) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  std::vector<double> prev_w(start_w.begin(),
                             start_w.begin() + static_cast<std::ptrdiff_t>(pw) * (pw + 1) / 2);
  std::vector<double> prev_b(static_cast<std::size_t>(p) * (p + 1) / 2, 0.0);
  std::copy(start_b.begin(), start_b.begin() + static_cast<std::ptrdiff_t>(q) * (q + 1) / 2, prev_b.begin());
  if (pair.mean_structure) {
    // The mean vector is in the joint order: it is placed there and the
    // start carried back to the between group's order.
    std::vector<double> joint = joint_between(prev_b, pair.perm);
    for (int i = 0; i < q; ++i) joint[IDSYMM(p, i + 1) - 1] = pair.mean_vector[i];
    joint[IDSYMM(p, p) - 1] = 1.0;
    if (pair.perm.empty() || pair.perm[0] <= 0)
      prev_b = joint;
    else
      PRMCDV(joint.data(), static_cast<int>(joint.size()), pair.perm.data(), true, prev_b.data());
  }
  sat_w = prev_w;
  sat_b = prev_b;
  const double limit = static_cast<double>(run.TECH.CONVCR) * (prev_b.size() + prev_w.size());
  bool ok = true, converged = false;
  iterations = 0;
  while (true) {
    ++iterations;
    ok = SWSB(run, pair, prev_w, prev_b, sat_w, sat_b);
    if (!ok) break;
    double change = 0.0;
    for (std::size_t k = 0; k < sat_w.size(); ++k) change += std::fabs(sat_w[k] - prev_w[k]);
    for (std::size_t k = 0; k < sat_b.size(); ++k) change += std::fabs(sat_b[k] - prev_b[k]);
    prev_w = sat_w;
    prev_b = sat_b;
    converged = change <= limit;
    if (converged || iterations >= run.TECH.ITENOR) break;
  }
  if (!ok) {
    if (SHOWMSG(run, 2, 25)) {
      report_blank(run);
      report(run, " *** WARNING *** SATURATED MODEL COULD NOT BE CALCULATED");
      report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX.");
    }
    return 2;
  }
  if (!converged) {
    if (SHOWMSG(run, 2, 26)) {
      report_blank(run);
      report(run, std::string(" *** WARNING *** ") + "CALCULATION OF SATURATED MODEL DID NOT CONVERGE.");
      report(run, std::string(17, ' ') + "YOU MAY WANT TO INCREASE THE CONVERGENCE");
      report(run, std::string(17, ' ') + "CRITERION OR THE NUMBER OF ITERATIONS.");
    }
    return 1;
  }
  return 0;
}

int LEEFIT(Run& run, const TwoLevelPair& pair, const std::vector<int>& map,
           const std::vector<double>& sigma_w, const std::vector<double>& sigma_b, double& fit) {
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
  std::vector<double> mean(static_cast<std::size_t>(pw)), dev(static_cast<std::size_t>(pw));
  int previous = 0, N = 0, next_case = 0;
  double ell = 0.0;
  for (int g = 0; g < G; ++g) {
    const int n = pair.sizes[g];
    if (n != previous) {
      ell = 0.0;
      for (int i = 0; i < pw; ++i) ell += std::log(t.lambda[i] / n + 1.0);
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
    // The cluster's cross-products about its own means, X (I - 11'/n) X',
    // summed case by case: nothing of order n^2 is formed, so a cluster of
    // any size needs no more room than its means.
    auto value = [&](int m, int i) {
      const int col = map[i], cas = pair.case_order[next_case + m];
      return col == 0 ? 1.0 : pair.data[static_cast<std::size_t>(col - 1) * pair.cases + (cas - 1)];
    };
    std::fill(mean.begin(), mean.end(), 0.0);
    for (int m = 0; m < n; ++m)
      for (int i = 0; i < pw; ++i) mean[i] += value(m, i) / n;
    for (int m = 0; m < n; ++m) {
      for (int i = 0; i < pw; ++i) dev[i] = value(m, i) - mean[i];
      for (int i = 1; i <= pw; ++i)
        for (int j = 1; j <= i; ++j) W[IDSYMM(i, j) - 1] += dev[i - 1] * dev[j - 1];
    }
    next_case += n;
    N += n;
  }
  std::vector<double> inverse(B.begin(), B.begin() + static_cast<std::ptrdiff_t>(q) * (q + 1) / 2);
  std::vector<int> ipv(static_cast<std::size_t>(q) + pw, 0);
  std::vector<double> w1(ipv.size()), w2(ipv.size());
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, q, inverse.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "_SIGMAB_", logdet,
         det, code);
  if (code != 0) return code;
  fit += G * logdet;
  inverse.assign(sigma_w.begin(), sigma_w.begin() + static_cast<std::ptrdiff_t>(W.size()));
  INVSYM(run, pw, inverse.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "_SIGMAW_", logdet,
         det, code);
  if (code != 0) return code;
  fit += (N - G) * logdet + TRACE(inverse.data(), W.data(), pw);
  return 0;
}

namespace {

// One cluster's part of the two-level likelihood at given matrices: the
// covariance matrix of its mean vector Sigma_J = Sigma_B + Sigma_W* / n,
// its inverse and information W(Sigma_J), and the cluster's score in the
// saturated parameters (the within covariances, the between covariances,
// with a mean structure the means).
struct ClusterScore {
  std::vector<double> SJ, SJ_inv, WJ, h;
};

// The clusters in order, each handed to fn(g, n, score). `map` gives the
// within variables' columns of the case data (0: the constant), `B` is the
// between matrix in the joint order, `WW` the within information W(Sigma_W).
// `singular` is set when some Sigma_J is singular.
template <class Fn>
void for_each_cluster(Run& run, const TwoLevelMoments& pair, const std::vector<int>& map,
                      const std::vector<double>& sw, const std::vector<double>& B,
                      const std::vector<double>& WW, bool& singular, Fn fn) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  const int mw = pw * (pw + 1) / 2, mb = q * (q + 1) / 2;
  const int d = mw + mb + (pair.mean_structure ? q : 0);
  const int G = static_cast<int>(pair.sizes.size());
  int next_case = 0, code = 0;
  ClusterScore c;
  for (int g = 0; g < G; ++g) {
    const int n = pair.sizes[g];
    c.SJ.assign(B.begin(), B.begin() + mb);
    for (int k = 0; k < mw; ++k) c.SJ[k] += sw[k] / n;
    c.SJ_inv = inverse_of(run, c.SJ, q, "_SIGMAJ_", code);
    if (code == 1) singular = true;
    c.WJ = information_of(c.SJ_inv, q);
    // The within cross-products about the cluster mean less (n - 1) Sigma_W.
    std::vector<double> s(static_cast<std::size_t>(mw), 0.0);
    for (int m = 0; m < n; ++m) {
      const int cas = pair.case_order[next_case + m];
      std::vector<double> dev(static_cast<std::size_t>(pw), 0.0);
      for (int i = 0; i < pw; ++i) {
        const int col = map[i];
        if (col == 0) continue;
        const double mean = pair.cluster_means[static_cast<std::size_t>(g) * q + i] +
                            (pair.mean_structure ? 0.0 : pair.mean_vector[i]);
        dev[i] = pair.data[static_cast<std::size_t>(col - 1) * pair.cases + (cas - 1)] - mean;
      }
      for (int i = 1; i <= pw; ++i)
        for (int j = 1; j <= i; ++j) s[IDSYMM(i, j) - 1] += dev[i - 1] * dev[j - 1];
    }
    next_case += n;
    for (int k = 0; k < mw; ++k) s[k] -= (n - 1) * sw[k];
    std::vector<double> u(static_cast<std::size_t>(q)), t(static_cast<std::size_t>(mb));
    for (int i = 0; i < q; ++i)
      u[i] = pair.cluster_means[static_cast<std::size_t>(g) * q + i] -
             (pair.mean_structure ? B[IDSYMM(p, i + 1) - 1] : 0.0);
    for (int i = 1; i <= q; ++i)
      for (int j = 1; j <= i; ++j) t[IDSYMM(i, j) - 1] = u[i - 1] * u[j - 1] - c.SJ[IDSYMM(i, j) - 1];
    const std::vector<double> gt = packed_times(c.WJ, t);
    const std::vector<double> gs = packed_times(WW, s);
    c.h.assign(static_cast<std::size_t>(d), 0.0);
    for (int k = 0; k < mw; ++k) c.h[k] = gs[k] + gt[k] / n;
    for (int k = 0; k < mb; ++k) c.h[mw + k] = gt[k];
    if (pair.mean_structure) {
      const std::vector<double> gu = packed_times(c.SJ_inv, u);
      for (int k = 0; k < q; ++k) c.h[mw + mb + k] = gu[k];
    }
    fn(g, n, c);
  }
}

}  // namespace

int ASCSAT(Run& run, const TwoLevelMoments& pair, const std::vector<int>& map,
           const std::vector<double>& sat_w, const std::vector<double>& sat_b, SaturatedCovariance& out) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  const int mw = pw * (pw + 1) / 2, mb = q * (q + 1) / 2;
  const int d = mw + mb + (pair.mean_structure ? q : 0);
  const int G = static_cast<int>(pair.sizes.size());
  const std::size_t packed_d = static_cast<std::size_t>(d) * (d + 1) / 2;
  out.information.assign(packed_d, 0.0);
  out.scores.assign(packed_d, 0.0);
  int code = 0;
  bool singular = false;
  const std::vector<double> B = joint_between(sat_b, pair.perm);
  const std::vector<double> sw(sat_w.begin(), sat_w.begin() + mw);
  const std::vector<double> sw_inv = inverse_of(run, sw, pw, "_SIGMAW_", code);
  if (code == 1) singular = true;
  const std::vector<double> WW = information_of(sw_inv, pw);
  auto add_block = [&](std::vector<double>& M, int row0, int col0, const std::vector<double>& block, int m,
                       double f) {
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= m; ++j)
        if (row0 + i >= col0 + j) M[IDSYMM(row0 + i, col0 + j) - 1] += f * block[IDSYMM(i, j) - 1];
  };
  // The within information of the cases about their cluster means.
  add_block(out.information, 0, 0, WW, mw, static_cast<double>(pair.cases - G));
  for_each_cluster(run, pair, map, sw, B, WW, singular, [&](int, int n, const ClusterScore& c) {
    // Information: the between block, its within part through Sigma_W / n,
    // and the means.
    for (int i = 1; i <= mb; ++i)
      for (int j = 1; j <= i; ++j) {
        const double v = c.WJ[IDSYMM(i, j) - 1];
        out.information[IDSYMM(mw + i, mw + j) - 1] += v;
        if (j <= mw) out.information[IDSYMM(mw + i, j) - 1] += v / n;
        if (i <= mw) out.information[IDSYMM(i, j) - 1] += v / (static_cast<double>(n) * n);
        if (i <= mw && j < i) out.information[IDSYMM(mw + j, i) - 1] += v / n;
      }
    if (pair.mean_structure) add_block(out.information, mw + mb, mw + mb, c.SJ_inv, q, 1.0);
    for (int i = 1; i <= d; ++i)
      for (int j = 1; j <= i; ++j) out.scores[IDSYMM(i, j) - 1] += c.h[i - 1] * c.h[j - 1];
  });
  for (std::size_t k = 0; k < packed_d; ++k) out.information[k] /= G, out.scores[k] /= G;
  const std::vector<double> gamma_inv = inverse_of(run, out.scores, d, "GAMMAHAT", code);
  if (code == 1) singular = true;
  out.result.assign(packed_d, 0.0);
  auto a = [&](int i, int j) { return out.information[IDSYMM(i, j) - 1]; };
  for (int i = 1; i <= d; ++i)
    for (int j = 1; j <= i; ++j) {
      double v = 0.0;
      for (int k = 1; k <= d; ++k)
        for (int l = 1; l <= d; ++l) v += a(i, k) * gamma_inv[IDSYMM(k, l) - 1] * a(l, j);
      out.result[IDSYMM(i, j) - 1] = v;
    }
  return singular ? 1 : 0;
}

bool MMLINF(Run& run, const TwoLevelMoments& pair, const std::vector<int>& map,
            const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
            const PairDerivatives& delta, int k0, std::vector<double>& params) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  const int mw = pw * (pw + 1) / 2, mb = q * (q + 1) / 2, mp = p * (p + 1) / 2;
  const int nW = delta.within_count, nB = delta.between_count, nT = nW + nB;
  int code = 0;
  bool singular = false;
  const std::vector<double> B = joint_between(sigma_b, pair.perm);
  // The between derivatives in the joint order, column by column.
  std::vector<double> dB(static_cast<std::size_t>(mp) * nB);
  for (int k = 0; k < nB; ++k) {
    const std::vector<double> column(delta.between.begin() + static_cast<std::ptrdiff_t>(k) * mp,
                                     delta.between.begin() + static_cast<std::ptrdiff_t>(k + 1) * mp);
    const std::vector<double> joint = joint_between(column, pair.perm);
    std::copy(joint.begin(), joint.end(), dB.begin() + static_cast<std::ptrdiff_t>(k) * mp);
  }
  const std::vector<double> sw(sigma_w.begin(), sigma_w.begin() + mw);
  const std::vector<double> sw_inv = inverse_of(run, sw, pw, "_SIGMAW_", code);
  if (code == 1) singular = true;
  const std::vector<double> WW = information_of(sw_inv, pw);
  std::vector<double> score(static_cast<std::size_t>(nT));
  for_each_cluster(run, pair, map, sw, B, WW, singular, [&](int, int, const ClusterScore& c) {
    // The model parameters' score: the saturated score through the
    // derivatives, the within ones reading the within rows, the between
    // ones the covariance rows and the means row.
    std::fill(score.begin(), score.end(), 0.0);
    for (int k = 0; k < nW; ++k)
      for (int r = 0; r < mw; ++r) score[k] += delta.within[static_cast<std::size_t>(k) * mw + r] * c.h[r];
    for (int k = 0; k < nB; ++k) {
      const double* col = dB.data() + static_cast<std::size_t>(k) * mp;
      double v = 0.0;
      for (int r = 0; r < mb; ++r) v += col[r] * c.h[mw + r];
      if (pair.mean_structure)
        for (int i = 0; i < q; ++i) v += col[mb + i] * c.h[mw + mb + i];
      score[nW + k] = v;
    }
    for (int i = 1; i <= nT; ++i)
      for (int j = 1; j <= i; ++j) params[IDSYMM(k0 + i, k0 + j) - 1] += score[i - 1] * score[j - 1];
  });
  if (singular && SHOWMSG(run, 2, 29)) {
    report_blank(run);
    report(run, " *** WARNING *** YUAN-ZAVEZED ROBUST STANDARD ERRORS");
    report(run, std::string(17, ' ') + "ARE NOT ACCURATE BECAUSE OF A SINGULAR MATRIX.");
  }
  return !singular;
}

namespace {

// SYMZRO: packed S of order m into the upper left corner of an otherwise
// zero n x n matrix (column-major).
std::vector<double> SYMZRO(const double* S, int m, int n) {
  std::vector<double> F(static_cast<std::size_t>(n) * n, 0.0);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= m; ++j) F[static_cast<std::size_t>(j - 1) * n + (i - 1)] = S[IDSYMM(i, j) - 1];
  return F;
}

// T F T' for the q x q matrices T and F (column-major): a derivative of
// the between or within matrix in the coordinates of the diagonalisation.
std::vector<double> transformed(const std::vector<double>& T, const std::vector<double>& F, int q) {
  const std::size_t nq = static_cast<std::size_t>(q);
  std::vector<double> TF(nq * q, 0.0), out(nq * q, 0.0);
  for (int j = 0; j < q; ++j)
    for (int k = 0; k < q; ++k)
      for (int i = 0; i < q; ++i) TF[j * nq + i] += T[k * nq + i] * F[j * nq + k];
  for (int j = 0; j < q; ++j)
    for (int k = 0; k < q; ++k)
      for (int i = 0; i < q; ++i) out[j * nq + i] += TF[k * nq + i] * T[k * nq + j];
  return out;
}

// The weights n / (n + lambda_i) of a cluster of size n (1 past pw).
std::vector<double> cluster_weights(const std::vector<double>& lambda, int pw, int n) {
  std::vector<double> c(lambda.size(), 1.0);
  for (int i = 0; i < pw; ++i) c[i] = n / (n + lambda[i]);
  return c;
}

// GETDEE: E = sum over clusters of c_g c_g' / n_g^(e - 1) (q x q,
// column-major), the weights recomputed only when the size changes.
std::vector<double> GETDEE(int e, const std::vector<int>& sizes, const std::vector<double>& lambda, int pw) {
  const int q = static_cast<int>(lambda.size());
  std::vector<double> E(static_cast<std::size_t>(q) * q, 0.0), c;
  double f = 0.0;
  int last = -1;
  for (const int n : sizes) {
    if (n != last) {
      c = cluster_weights(lambda, pw, n);
      f = 1.0 / std::pow(static_cast<double>(n), e - 1);
      last = n;
    }
    for (int j = 0; j < q; ++j)
      for (int i = 0; i < q; ++i) E[static_cast<std::size_t>(j) * q + i] += f * c[i] * c[j];
  }
  return E;
}

// GETDBR: d = sum over clusters of c_g.
std::vector<double> GETDBR(const std::vector<int>& sizes, const std::vector<double>& lambda, int pw) {
  std::vector<double> d(lambda.size(), 0.0), c;
  int last = -1;
  for (const int n : sizes) {
    if (n != last) c = cluster_weights(lambda, pw, n), last = n;
    for (std::size_t i = 0; i < d.size(); ++i) d[i] += c[i];
  }
  return d;
}

// ATDB: C = A' diag(d) B for A and B of m rows and n columns (column-major);
// C is n x n.
std::vector<double> ATDB(const std::vector<double>& A, const std::vector<double>& d,
                         const std::vector<double>& B, int n, int m) {
  std::vector<double> C(static_cast<std::size_t>(n) * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double v = 0.0;
      for (int r = 0; r < m; ++r)
        v += A[static_cast<std::size_t>(i) * m + r] * d[r] * B[static_cast<std::size_t>(j) * m + r];
      C[static_cast<std::size_t>(j) * n + i] = v;
    }
  return C;
}

}  // namespace

// ASCOVP: the expected information from the simultaneous diagonalisation
// of the model's matrices: in its coordinates a cluster's Sigma_J^-1 is
// T' diag(c_g) T, so tr(Sigma_J^-1 dA Sigma_J^-1 dB) is the sum over the
// entries of T dA T' and T dB T' weighted by c c'; the clusters enter only
// through the sums of c c' (GETDEE) and of c (GETDBR). Every term is
// divided by N, the within information of the cases about their cluster
// means weighted by N - G: the matrix is 2 / N times the information of
// the whole sample, whether or not there is a mean structure.
bool ASCOVP(Run& run, const TwoLevelPair& pair, const std::vector<double>& sigma_w,
            const std::vector<double>& sigma_b, const PairDerivatives& delta, int k0,
            std::vector<double>& params) {
  const int p = pair.p, pw = pair.pw, q = pair.mean_structure ? p - 1 : p;
  const int mw = pw * (pw + 1) / 2, mb = q * (q + 1) / 2, mp = p * (p + 1) / 2;
  const int nW = delta.within_count, nB = delta.between_count, nT = nW + nB;
  const double N = pair.cases, G = static_cast<double>(pair.sizes.size());
  const std::size_t nqq = static_cast<std::size_t>(q) * q;
  int code = 0;
  const std::vector<double> sw(sigma_w.begin(), sigma_w.begin() + mw);
  const std::vector<double> sw_inv = inverse_of(run, sw, pw, "_SIGMAW_", code);
  const bool singular = code == 1;
  const std::vector<double> B = joint_between(sigma_b, pair.perm);
  TwoLevelTransform t;
  if (TDELTA(run, q, pw, sw, B, {}, t) != 0) return false;
  // The within information of the cases about their cluster means,
  // tr(Sigma_W^-1 dW_k Sigma_W^-1 dW_l), and the transformed derivatives:
  // A_W's columns T dW* T', A_B's T dB T' (covariance rows in the joint
  // order), each q x q.
  const std::vector<double> Winv = SYMZRO(sw_inv.data(), pw, pw);
  std::vector<std::vector<double>> SdW(static_cast<std::size_t>(nW));
  std::vector<double> AW(nqq * nT, 0.0), AB(nqq * nT, 0.0), dmu(static_cast<std::size_t>(q) * nT, 0.0);
  for (int k = 0; k < nW; ++k) {
    const double* col = delta.within.data() + static_cast<std::size_t>(k) * mw;
    const std::vector<double> F = SYMZRO(col, pw, pw);
    SdW[k].assign(static_cast<std::size_t>(pw) * pw, 0.0);
    for (int j = 0; j < pw; ++j)
      for (int l = 0; l < pw; ++l)
        for (int i = 0; i < pw; ++i) SdW[k][j * pw + i] += Winv[l * pw + i] * F[j * pw + l];
    const std::vector<double> A = transformed(t.T, SYMZRO(col, pw, q), q);
    std::copy(A.begin(), A.end(), AW.begin() + static_cast<std::ptrdiff_t>(k * nqq));
  }
  for (int k = 0; k < nB; ++k) {
    const std::vector<double> column(delta.between.begin() + static_cast<std::ptrdiff_t>(k) * mp,
                                     delta.between.begin() + static_cast<std::ptrdiff_t>(k + 1) * mp);
    const std::vector<double> joint = joint_between(column, pair.perm);
    const std::vector<double> A = transformed(t.T, SYMZRO(joint.data(), q, q), q);
    std::copy(A.begin(), A.end(), AB.begin() + static_cast<std::ptrdiff_t>((nW + k) * nqq));
    if (pair.mean_structure)
      for (int i = 0; i < q; ++i) dmu[static_cast<std::size_t>(nW + k) * q + i] = joint[mb + i];
  }
  // The clusters' weights: E_1 = sum c c', E_2 = sum c c' / n, E_3 = sum
  // c c' / n^2; their products with the transformed derivatives give
  // sum over clusters of tr(Sigma_J^-1 dSigma_J Sigma_J^-1 dSigma_J), with
  // dSigma_J = dB + dW* / n.
  const std::vector<double> E1 = GETDEE(1, pair.sizes, t.lambda, pw),
                            E2 = GETDEE(2, pair.sizes, t.lambda, pw),
                            E3 = GETDEE(3, pair.sizes, t.lambda, pw);
  const int m = static_cast<int>(nqq);
  const std::vector<double> XWW = ATDB(AW, E3, AW, nT, m), XBW = ATDB(AB, E2, AW, nT, m),
                            XBB = ATDB(AB, E1, AB, nT, m);
  // With a mean structure Q_mu = T' diag(sum c) T = sum over clusters of
  // Sigma_J^-1.
  std::vector<double> Q(nqq, 0.0);
  if (pair.mean_structure) {
    const std::vector<double> d = GETDBR(pair.sizes, t.lambda, pw);
    for (int j = 0; j < q; ++j)
      for (int i = 0; i < q; ++i)
        for (int r = 0; r < q; ++r) Q[j * q + i] += t.T[i * q + r] * d[r] * t.T[j * q + r];
  }
  for (int i = 1; i <= nT; ++i) {
    for (int j = 1; j <= k0; ++j) params[IDSYMM(k0 + i, j) - 1] = 0.0;
    for (int j = 1; j <= i; ++j) {
      const std::size_t ij = static_cast<std::size_t>(j - 1) * nT + (i - 1),
                        ji = static_cast<std::size_t>(i - 1) * nT + (j - 1);
      double v = XWW[ij] + XBW[ij] + XBW[ji] + XBB[ij];
      if (i <= nW) {
        double tr = 0.0;
        for (int a = 0; a < pw; ++a)
          for (int b = 0; b < pw; ++b) tr += SdW[i - 1][b * pw + a] * SdW[j - 1][a * pw + b];
        v += (N - G) * tr;
      }
      if (pair.mean_structure)
        for (int a = 0; a < q; ++a)
          for (int b = 0; b < q; ++b)
            v += 2.0 * dmu[static_cast<std::size_t>(i - 1) * q + a] * Q[b * q + a] *
                 dmu[static_cast<std::size_t>(j - 1) * q + b];
      params[IDSYMM(k0 + i, k0 + j) - 1] = v / N;
    }
  }
  if (singular && SHOWMSG(run, 2, 2)) {
    report_blank(run);
    report(run, " *** WARNING *** ASYMPTOTIC STANDARD ERRORS ARE NOT ACCURATE");
    report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX.");
  }
  return true;
}

namespace {

// The means' part of MUMLINF's between block: the two-group information
// takes the grand means for the mean of G cases of S = Sigma_W + c
// Sigma_B, whereas the clusters' grand mean has the variance V (see
// MUMLINF), so the variance of the means' score (G - 1) d' S^-1 (xbar -
// mu) is (G - 1)^2 d' S^-1 V S^-1 d. The between block already holds
// G (G - 1)^-1 times the information's (G - 1) d' S^-1 d.
void muml_mean_scores(int p, const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
                      const std::vector<double>& S_inv, const PairDerivatives& delta,
                      const MumlCorrection& muml, int k0, std::vector<double>& params) {
  const int nW = delta.within_count, nB = delta.between_count;
  const double N = muml.total_cases, G = muml.between_cases, c = muml.scale;
  const double squares = 1.0 - c * (G - 1.0) / N;  // sum n_g^2 / N^2
  auto at = [&](const std::vector<double>& A, int i, int j) { return A[IDSYMM(i + 1, j + 1) - 1]; };
  std::vector<double> V(static_cast<std::size_t>(p) * (p + 1) / 2), K(V.size());
  for (std::size_t e = 0; e < V.size(); ++e) V[e] = squares * sigma_b[e] + sigma_w[e] / N;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      double v = 0.0;
      for (int a = 0; a < p; ++a)
        for (int b = 0; b < p; ++b) v += at(S_inv, i, a) * at(V, a, b) * at(S_inv, b, j);
      K[IDSYMM(i + 1, j + 1) - 1] = v;
    }
  auto form = [&](const std::vector<double>& A, const double* x, const double* y) {
    double v = 0.0;
    for (int a = 0; a < p; ++a)
      for (int b = 0; b < p; ++b) v += x[a] * at(A, a, b) * y[b];
    return v;
  };
  for (int i = 1; i <= nB; ++i)
    for (int j = 1; j <= i; ++j) {
      const double* di = delta.between_means.data() + static_cast<std::size_t>(i - 1) * p;
      const double* dj = delta.between_means.data() + static_cast<std::size_t>(j - 1) * p;
      params[IDSYMM(k0 + nW + i, k0 + nW + j) - 1] +=
          ((G - 1.0) * (G - 1.0) * form(K, di, dj) - G * form(S_inv, di, dj)) / (N - 2.0);
    }
}

}  // namespace

bool MUMLINF(Run& run, int p, const std::vector<double>& sigma_w, const std::vector<double>& sigma_b,
             const PairDerivatives& delta, const MumlCorrection& muml, int k0, std::vector<double>& params) {
  const int m = p * (p + 1) / 2;
  const int nW = delta.within_count, nB = delta.between_count, nT = nW + nB;
  const double scale = muml.between_cases / (muml.between_cases - 1.0);
  for (int i = nW + 1; i <= nT; ++i)
    for (int j = nW + 1; j <= i; ++j) params[IDSYMM(k0 + i, k0 + j) - 1] *= scale;
  auto warn = [&]() {
    if (SHOWMSG(run, 2, 30)) {
      report_blank(run);
      report(run, " *** WARNING *** STANDARD ERRORS CANNOT BE CORRECTED");
      report(run, std::string(17, ' ') + "BECAUSE OF A SINGULAR MATRIX.");
    }
    return false;
  };
  int code = 0;
  std::vector<double> SC(static_cast<std::size_t>(m));
  for (int k = 0; k < m; ++k) SC[k] = sigma_w[k] + muml.scale * sigma_b[k];
  const std::vector<double> SC_inv = inverse_of(run, SC, p, "_SIGMAC_", code);
  if (code == 1) return warn();
  const std::vector<double> WC = information_of(SC_inv, p);
  // F = W_C Delta_C: the within derivatives as they are, the between ones
  // scaled by c.
  std::vector<double> F(static_cast<std::size_t>(m) * nT, 0.0);
  for (int k = 0; k < nT; ++k) {
    std::vector<double> column(static_cast<std::size_t>(m), 0.0);
    for (int r = 0; r < m; ++r)
      column[r] = k < nW ? delta.within[static_cast<std::size_t>(k) * m + r]
                         : muml.scale * delta.between[static_cast<std::size_t>(k - nW) * m + r];
    const std::vector<double> f = packed_times(WC, column);
    std::copy(f.begin(), f.end(), F.begin() + static_cast<std::ptrdiff_t>(k) * m);
  }
  const std::vector<double> sb_inv =
      inverse_of(run, {sigma_b.begin(), sigma_b.begin() + m}, p, "_SIGMAB_", code);
  if (code == 1) return warn();
  const std::vector<double> WB_inv = inverse_of(run, information_of(sb_inv, p), m, "___WC___", code);
  if (code == 1) return warn();
  const double f =
      static_cast<double>(muml.between_cases) * muml.between_cases * muml.dispersion / muml.total_cases;
  for (int i = 1; i <= nT; ++i) {
    const std::vector<double> Fi(F.begin() + static_cast<std::ptrdiff_t>(i - 1) * m,
                                 F.begin() + static_cast<std::ptrdiff_t>(i) * m);
    const std::vector<double> wf = packed_times(WB_inv, Fi);
    for (int j = 1; j <= i; ++j) {
      double v = 0.0;
      for (int r = 0; r < m; ++r) v += wf[r] * F[static_cast<std::size_t>(j - 1) * m + r];
      params[IDSYMM(k0 + i, k0 + j) - 1] += f * v;
    }
  }
  if (!delta.between_means.empty()) muml_mean_scores(p, sigma_w, sigma_b, SC_inv, delta, muml, k0, params);
  return true;
}

}  // namespace zav
