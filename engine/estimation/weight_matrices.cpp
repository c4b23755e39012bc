// Weight matrices of the normal-theory methods (WSIGMA) and the elliptical
// correction of gradient and information (ELLCOR).
//
// W is the identity for LS, S^-1 for GLS (and the regularised matrix's
// inverse for RGLS), Sigma^-1 for ML and RLS, inverted by pivoting sweeps.
// Browne's elliptical function (Browne 1984, eq. 4.2),
//   F = Q / (kappa + 1) - delta [tr W (Sigma - S)]^2,
// has gradient a g - delta t z and Gauss-Newton information a H - delta t t'
// with t_k = tr(W dSigma_k), z = -tr(W (Sigma - S)) and a = 1/(kappa + 1).
//
// Heterogeneous kurtosis of a group in moment form (V999 last, the means
// in its row). The kurtosis factors scale the fourth-order moments of the
// data, that is the covariance of the sample covariances, but not the
// covariance of the sample means, Sigma / n whatever the kurtosis, and
// the means are uncorrelated with the covariances for symmetric data. So
// the function is the covariance-only one on the central moments plus
// the GLS (RLS) part of the means,
//   F = 1/2 tr[(e_c W)^2] - 1/4 u' Chk u + e_mu' V^-1 e_mu,
// e_c = Sigma_c - S_c, e_mu = mu - xbar, V = S_c or Sigma_c, W = (K o V)^-1
// over the measured variables, u and Chk from e_c, W and V of that order.
// Taking W, u and Chk over the raw moment matrix instead would make the
// covariance estimates depend on the origin of the variables, keep free
// intercepts away from the sample means, and weight the means by K,
// giving them standard errors sqrt(K_ii) too large.
#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// Full n x n from packed.
void unpack(const double* A, double* F, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const int m = i > j ? i : j, c = i > j ? j : i;
      F[(j - 1) * n + (i - 1)] = A[m * (m - 1) / 2 + c - 1];
    }
}

// C = A B for full n x n matrices.
void multiply(const double* A, const double* B, double* C, int n) {
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += A[k * n + i] * B[j * n + k];
      C[j * n + i] = s;
    }
}

double trace_full(const double* A, int n) {
  double t = 0.0;
  for (int i = 0; i < n; ++i) t += A[i * n + i];
  return t;
}

// tr(A B) of full n x n matrices.
double trace_product(const double* A, const double* B, int n) {
  double t = 0.0;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) t += A[k * n + i] * B[i * n + k];
  return t;
}

// WSIGMA for a moment-form group under heterogeneous kurtosis: the
// covariance block centred (S_c = S - xbar xbar', Sigma_c = Sigma - mu mu';
// DERIV gives a mean structure's derivatives in central form already,
// d Sigma_c in the leading block), WSIGMA of that order, W put
// back with the constant's row zero and 1 in the corner, and the means'
// weight V^-1 where W is rebuilt.
void central_kurtosis(Run& run, int mode, const FitMoments& moments, int type, int iteration, double& lnsigma,
                      int& code, const KernelWork& space, CorrectionTerms* ct, const double* delta) {
  double *sigma = moments.sigma, *W = moments.W, *work = space.work;
  const double* S = moments.S;
  int* iwork = space.iwork;
  BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, q = NV - 1, q2 = q * (q + 1) / 2;
  const long row = static_cast<long>(NV) * (NV - 1) / 2;
  std::vector<double> raw(NV2), Sc(q2), Sigc(q2), Wc(W, W + q2);
  for (int r = 0; r < NV2; ++r) raw[r] = mode == 3 ? sigma[r] + S[r] : sigma[r];
  for (int i = 0, k = 0; i < q; ++i)
    for (int j = 0; j <= i; ++j, ++k) {
      Sc[k] = S[k] - S[row + i] * S[row + j];
      Sigc[k] = raw[k] - raw[row + i] * raw[row + j];
    }
  std::vector<double> dc;
  if ((mode == 3 || mode == 4) && delta != nullptr) {
    dc.resize(static_cast<std::size_t>(q2) * std::max<int>(b.NFREE, 1));
    for (int c = 0; c < b.NFREE; ++c)
      std::copy(delta + static_cast<long>(c) * NV2, delta + static_cast<long>(c) * NV2 + q2,
                dc.data() + static_cast<long>(c) * q2);
  }
  std::vector<double> inner(Sigc);
  if (mode == 3)
    for (int k = 0; k < q2; ++k) inner[k] -= Sc[k];
  {
    const std::int32_t nv = b.NV, nv2 = b.NV2, nvobs = b.NVOBS, kind = b.IANALY;
    b.NV = q;
    b.NV2 = q2;
    b.NVOBS = q;
    b.IANALY = 0;
    WSIGMA(run, mode, FitMoments{inner.data(), Wc.data(), Sc.data()}, type, iteration, lnsigma, code,
           KernelWork{iwork, work}, ct, dc.empty() ? nullptr : dc.data());
    b.NV = nv;
    b.NV2 = nv2;
    b.NVOBS = nvobs;
    b.IANALY = kind;
  }
  const bool rebuild = mode != 3 && (mode != 2 || type == 3 || run.SPECIFICATIONS.MissingMode == kMissingML);
  if (rebuild) {
    std::copy(Wc.begin(), Wc.end(), W);
    for (int j = 0; j < q; ++j) W[row + j] = 0.0;
    W[NV2 - 1] = 1.0;
    if (mode == 0) return;
    double* Wm = ct->mean_weight;
    const std::vector<double>& V = type == 3 ? Sigc : Sc;
    std::copy(V.begin(), V.end(), Wm);
    if (code == 0) {
      std::vector<int> pivots(NV);
      std::vector<double> sweep(2 * static_cast<std::size_t>(NV));
      double det = 0.0, logdet = 0.0;
      INVSYM(run, q, Wm, {pivots.data(), sweep.data(), sweep.data() + NV}, run.TECH.TOL, iteration,
             "W_CFUNCT", logdet, det, code);
    }
    if (code != 0) {
      for (int r = 0; r < NV2; ++r) W[r] = 0.0;
      std::fill(Wm, Wm + q2, 0.0);
      if (type == 3) lnsigma = 0.0;
    }
  }
  for (int r = 0; r < NV2; ++r) sigma[r] = raw[r] - S[r];
}

}  // namespace

void WSIGMA(Run& run, int mode, const FitMoments& moments, int type, int iteration, double& lnsigma,
            int& code, const KernelWork& space, CorrectionTerms* ct, const double* delta) {
  double *sigma = moments.sigma, *W = moments.W, *work = space.work;
  const double* S = moments.S;
  int* iwork = space.iwork;
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2;
  const int hk = run.SPECIFICATIONS.KanoCorrection;
  const bool kurtosis = hk > 0 && ct != nullptr && ct->kurtosis();
  code = 0;
  if (kurtosis && (type == 2 || type == 3) && ct->mean_weight != nullptr && moment_form(run) && NV > 1) {
    central_kurtosis(run, mode, moments, type, iteration, lnsigma, code, space, ct, delta);
    return;
  }
  if (mode == 3) {
    if (!kurtosis) return;
    for (int r = 0; r < NV2; ++r) sigma[r] += S[r];
  }
  const bool rebuild = mode != 3 && (mode != 2 || type == 3 || run.SPECIFICATIONS.MissingMode == kMissingML);
  bool identity = false;
  if (rebuild && type != -1) {
    const bool regularised = type == 2 && run.SPECIFICATIONS.RGLSSW != 0;
    if (type <= 1) {
      IDENTY(W, NV);
      identity = true;
    } else if (!regularised) {
      const double* v = type == 3 ? sigma : S;
      for (int r = 0; r < NV2; ++r) W[r] = v[r];
      if (hk > 0 && ct != nullptr && ct->v != nullptr)
        for (int i = 1; i <= NV; ++i)
          for (int j = 1; j <= i; ++j) {
            const double f = hk == 1 ? ct->v[i - 1] * ct->v[j - 1] : ct->v[i - 1] + ct->v[j - 1];
            W[i * (i - 1) / 2 + j - 1] *= f;
          }
    }
    if (!identity) {
      if (mode == 0) return;
      double det = 0.0, logdet = 0.0;
      INVSYM(run, NV, W, {iwork, work, work + NV}, run.TECH.TOL, iteration, "W_CFUNCT", logdet, det, code);
      if (type == 3) lnsigma = logdet;
      if (code != 0) {
        for (int r = 0; r < NV2; ++r) W[r] = 0.0;
        if (type == 3) lnsigma = 0.0;
      }
    }
  }
  // Kurtosis terms (Kano, Berkane and Zavezed weighting), for the GLS and
  // ML weights alone: LS keeps its identity weight and its own function.
  double* P1 = work + 2 * NV;
  double* P2 = P1 + NV * NV;
  double* P = P2 + NV * NV;
  const bool terms = kurtosis && mode != 1 && (type == 2 || type == 3);
  if (terms) {
    double* Wf = P;
    unpack(W, Wf, NV);
    const double* V = type == 3 ? sigma : S;
    double* Vf = P1;
    unpack(V, Vf, NV);
    // P2 = V W, P1 = W V.
    multiply(Vf, Wf, P2, NV);
    std::vector<double> tmp(static_cast<std::size_t>(NV) * NV);
    multiply(Wf, Vf, tmp.data(), NV);
    std::copy(tmp.begin(), tmp.end(), P1);
    const double h = 0.5 * NV;
    double C[3] = {1.0 - h, h, -1.0 - h};
    if (code == 0) {
      double c[3] = {h + 1.0, 0.5 * trace_full(P1, NV), 0.5 * trace_product(P1, P1, NV) - 1.0};
      if (c[2] > 0.0 && c[2] <= 4.0 * h) {
        int status = 0;
        INVSM2(c, 0.01f, status);
        if (status != 1 && std::fabs(c[2]) <= 4.0 * h) std::copy(c, c + 3, C);
      }
    }
    std::copy(C, C + 3, ct->Chk);
  }
  for (int r = 0; r < NV2; ++r) sigma[r] -= S[r];
  if (!terms) return;
  // u = (-tr(e W), -tr(e W V W)).
  double* Ef = P;
  std::vector<double> EW(static_cast<std::size_t>(NV) * NV), Wf(static_cast<std::size_t>(NV) * NV);
  unpack(sigma, Ef, NV);
  unpack(W, Wf.data(), NV);
  multiply(Ef, Wf.data(), EW.data(), NV);
  ct->u[0] = -trace_full(EW.data(), NV);
  ct->u[1] = -trace_product(EW.data(), P2, NV);
  if ((mode == 3 || mode == 4) && delta != nullptr && ct->pairs != nullptr) {
    for (int k = 1; k <= b.NFREE; ++k) {
      unpack(delta + static_cast<long>(k - 1) * NV2, Ef, NV);
      multiply(Ef, Wf.data(), EW.data(), NV);
      ct->pairs[2 * (k - 1)] = trace_full(EW.data(), NV);
      ct->pairs[2 * (k - 1) + 1] = trace_product(EW.data(), P2, NV);
    }
  }
}

void ELLCOR(double* H, double* g, int n, double delta, double z, const double* t, double a, int shift) {
  for (int i = 1; i <= n; ++i) {
    g[i - 1] = a * g[i - 1] - delta * t[i - 1] * z;
    const long row = static_cast<long>(shift) * i + static_cast<long>(i) * (i - 1) / 2;
    for (int j = 1; j <= i; ++j) H[row + j - 1] = a * H[row + j - 1] - delta * t[i - 1] * t[j - 1];
  }
}

}  // namespace zav
