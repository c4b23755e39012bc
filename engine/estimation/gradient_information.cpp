// Gradient (CGSTAR) and information matrix (CH) of the normal-theory fit
// functions of the current group.
//
// Every first derivative of Sigma is a symmetric rank-two matrix,
//   dSigma_k = s_k (x_k y_k' + y_k x_k'),
// (Phi(i, j): x = t_i, y = t_j, s = 1, or 1/2 for a variance; Gamma(i, j):
// x = a_i, y = d_j; Beta(i, j): x = -a_i, y = e_j, see
// model_derivatives.cpp). Hence, with Q = W R W,
//   G*_k    = tr(Q dSigma_k)  = 2 s_k x_k' Q y_k,
//   trace_k = tr(W dSigma_k)  = 2 s_k x_k' W y_k,
//   tr(W dSigma_a W dSigma_b) = 2 s_a s_b [(x_a'W x_b)(y_a'W y_b)
//                                         + (x_a'W y_b)(y_a'W x_b)],
// so neither routine forms the NV2 x NPAR derivative matrix: CGSTAR keeps
// x, y, W x and W y of every parameter in the product area and CH builds
// the information from their inner products (the Gauss-Newton information
// of Joreskog 1969, Browne 1974).
//
// Heterogeneous kurtosis with means: the covariance block is weighted by
// W = (K o V)^-1 and the means by Wm = V^-1 (see weight_matrices.cpp). In
// the central form dC_k = [[d Sigma_c, d mu], [d mu', 0]], so with the
// constant's corner of W set to 0 the products give the covariance part
// alone, and the means' part is added with Wm: 2 e_mu' Wm d mu_k to G*,
// 2 d mu_a' Wm d mu_b to the information, d mu_k = s_k (x_q y + y_q x)
// from the central factors (q the constant's place).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "model/code_matrices.h"
#include "numerics/elementwise.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

inline long pk(long i, long j) { return i >= j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i; }

// Layout of the product area.
struct Products {
  double* base;
  int npar, nv;
  double* x(int k) const { return base + 2 + static_cast<long>(k - 1) * (4L * nv + 1); }
  double* y(int k) const { return x(k) + nv; }
  double* wx(int k) const { return x(k) + 2L * nv; }
  double* wy(int k) const { return x(k) + 3L * nv; }
  double& s(int k) const { return x(k)[4L * nv]; }
};

double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// y := W x for packed W of order n.
void packed_times(const double* W, const double* x, double* y, int n) {
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int j = 1; j <= n; ++j) s += W[pk(i, j) - 1] * x[j - 1];
    y[i - 1] = s;
  }
}

// The places of the nonzero elements of x (of n).
void nonzero_places(const double* x, int n, std::vector<int>& places) {
  places.clear();
  for (int i = 0; i < n; ++i)
    if (x[i] != 0.0) places.push_back(i);
}

// x' y over the nonzero places of x: the terms of dot() that are not exact
// zeros, in the same order, so the same sum.
double sparse_dot(const double* x, const std::vector<int>& places, const double* y) {
  double s = 0.0;
  for (const int i : places) s += x[i] * y[i];
  return s;
}

// The distinct pairs (v, W v) of factors and their W-products, each with
// the places of the nonzero elements of v; pairs equal to the bit share
// one number.
class FactorClasses {
 public:
  explicit FactorClasses(int n) : n_(n) {}
  int of(const double* v, const double* wv) {
    std::uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < n_; ++i) {
      std::uint64_t bits;
      std::memcpy(&bits, v + i, 8);
      h = (h ^ bits) * 1099511628211ULL;
    }
    std::vector<int>& same = by_hash_[h];
    for (const int c : same)
      if (std::memcmp(v_[c], v, bytes()) == 0 && std::memcmp(wv_[c], wv, bytes()) == 0) return c;
    const int c = static_cast<int>(v_.size());
    v_.push_back(v);
    wv_.push_back(wv);
    places_.emplace_back();
    nonzero_places(v, n_, places_.back());
    same.push_back(c);
    return c;
  }
  std::size_t size() const { return v_.size(); }
  const double* vector(int c) const { return v_[c]; }
  const double* product(int c) const { return wv_[c]; }
  const std::vector<int>& places(int c) const { return places_[c]; }

 private:
  std::size_t bytes() const { return static_cast<std::size_t>(n_) * sizeof(double); }
  int n_;
  std::vector<const double*> v_, wv_;
  std::vector<std::vector<int>> places_;
  std::unordered_map<std::uint64_t, std::vector<int>> by_hash_;
};

// The packed symmetric W of order n as a whole n x n array.
std::vector<double> unpacked(const double* W, int n) {
  std::vector<double> f(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j)
      f[static_cast<std::size_t>(i) * n + j] = f[static_cast<std::size_t>(j) * n + i] =
          W[pk(i + 1, j + 1) - 1];
  return f;
}

// y := W x for the whole symmetric W of order n: the sums of packed_times,
// term by term in the same order, run down the columns and pass over the
// zero elements of x (which add exact zeros), so the results are the same
// to the bit.
void symmetric_times(const double* Wf, const double* x, double* __restrict y, int n) {
  std::fill(y, y + n, 0.0);
  for (int j = 0; j < n; ++j) {
    const double xj = x[j];
    if (xj == 0.0) continue;
    add_multiple(y, Wf + static_cast<std::size_t>(j) * n, xj, n);
  }
}

// d mu_k, the constant's row of the central derivative s (x y' + y x').
void mean_derivative(const Products& p, int k, double* d) {
  const int q = p.nv - 1;
  const double* x = p.x(k);
  const double* y = p.y(k);
  for (int i = 0; i < q; ++i) d[i] = p.s(k) * (x[q] * y[i] + y[q] * x[i]);
}

bool own_mean_weight(const Run& run, const CorrectionTerms* ct) {
  return ct != nullptr && run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis() &&
         ct->mean_weight != nullptr;
}

}  // namespace

long long gradient_products_size(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  return 2 + static_cast<long long>(b.NFREE) * (4LL * b.NV + 1) + 2LL * b.NV * (b.N + b.M) + 2LL * b.NV;
}

bool moment_form(const Run& run) {
  const int k = run.BWVARS.IANALY;
  return k == 1 || k == 3 || k == 12;
}

void central_moment_form(Run& run, int method, const double* R, const double* S, const double* W, double* Rc,
                         double* Wc, double* work) {
  const int NV = run.BWVARS.NV, NV2 = run.BWVARS.NV2;
  double* Sc = work;
  std::copy(R, R + NV2, Rc);
  std::copy(S, S + NV2, Sc);
  MMANDS(Rc, Sc, work + NV2, NV, 4);
  if (method <= 1) {
    IDENTY(Wc, NV);
    return;
  }
  std::copy(W, W + NV2, Wc);
  const long row = static_cast<long>(NV) * (NV - 1) / 2;
  for (int j = 0; j < NV - 1; ++j) Wc[row + j] = 0.0;
  Wc[NV2 - 1] = 1.0;
}

void CGSTAR(Run& run, const GroupModel& g, const double* R, const double* W, double* gstar, double* trace,
            double* products, const CorrectionTerms* ct, bool central) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, N = b.N, M = b.M, NDV = b.NDV, NIV = b.NIV;
  const int NPHI = b.NFPHI, NGAM = b.NFGAM, NPAR = b.NFREE;
  Products p{products, NPAR, NV};
  products[0] = NPAR;
  products[1] = NV;
  double* D = products + 2 + static_cast<long>(NPAR) * (4L * NV + 1);  // NV x N
  double* E = D + static_cast<long>(NV) * N;                           // NV x M
  double* v1 = E + static_cast<long>(NV) * M;                          // NV
  double* v2 = v1 + NV;                                                // NV
  const double* phir = g.PHIR(run);
  const double* phir1 = g.PHIR1(run);

  auto T = [&](int r, int l) -> double {
    if (r <= NDV) {
      if (b.NOBOFF) return VALG(r, l, g.ISG, g.GAMR(run), M, g.GAMR1(run));
      return g.CNU[(r - 1) * N + (l - 1)];
    }
    return r - NDV == l ? 1.0 : 0.0;
  };
  auto A = [&](int r, int i) -> double {
    if (r > NDV) return 0.0;
    if (b.NOBOFF) return r == i ? 1.0 : 0.0;
    return g.BINV[(i - 1) * M + (r - 1)];
  };
  // T by columns and Phi, whole, so the loops below index arrays.
  std::vector<double> Tm(static_cast<std::size_t>(NV) * N), Ph(static_cast<std::size_t>(N) * N);
  for (int l = 1; l <= N; ++l)
    for (int r = 1; r <= NV; ++r) Tm[static_cast<std::size_t>(l - 1) * NV + (r - 1)] = T(r, l);
  for (int l = 1; l <= N; ++l)
    for (int m = 1; m <= N; ++m)
      Ph[static_cast<std::size_t>(l - 1) * N + (m - 1)] = VALP(m, l, g.ISP, phir, 0, phir1);
  // D = T Phi over the nonzero elements of each column of Phi, in order.
  std::vector<int> nz;
  for (int l = 1; l <= N; ++l) {
    const double* ph = Ph.data() + static_cast<std::size_t>(l - 1) * N;
    nz.clear();
    for (int m = 0; m < N; ++m)
      if (ph[m] != 0.0) nz.push_back(m);
    double* Dl = D + static_cast<long>(l - 1) * NV;
    for (int r = 0; r < NV; ++r) {
      double s = 0.0;
      for (const int m : nz) s += Tm[static_cast<std::size_t>(m) * NV + r] * ph[m];
      Dl[r] = s;
    }
  }
  // E serves only the Beta parameters.
  bool betas = false;
  for (long c = 0; c < static_cast<long>(M) * M && !betas; ++c) betas = g.ISB[c] > 0;
  if (betas)
    for (int h = 1; h <= M; ++h)
      for (int r = 1; r <= NV; ++r) {
        double s = 0.0;
        for (int m = 1; m <= N; ++m) s += D[(m - 1) * NV + (r - 1)] * g.CNU[(h - 1) * N + (m - 1)];
        E[(h - 1) * NV + (r - 1)] = s;
      }

  // The rank-two factors of every parameter, each with the column it is
  // taken from (T, A, D, -A or E), so parameters sharing a column share
  // its products below.
  std::vector<int> xsrc(static_cast<std::size_t>(NPAR) + 1, -1), ysrc(static_cast<std::size_t>(NPAR) + 1, -1);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::int32_t k = g.ISP[pk(i, j) - 1];
      if (k <= 0) continue;
      for (int r = 1; r <= NV; ++r) {
        p.x(k)[r - 1] = Tm[static_cast<std::size_t>(i - 1) * NV + (r - 1)];
        p.y(k)[r - 1] = Tm[static_cast<std::size_t>(j - 1) * NV + (r - 1)];
      }
      p.s(k) = i == j ? 0.5 : 1.0;
      xsrc[k] = i - 1;
      ysrc[k] = j - 1;
    }
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      const std::int32_t c = g.ISG[(j - 1) * M + (i - 1)];
      if (c <= 0) continue;
      const int k = NPHI + c;
      for (int r = 1; r <= NV; ++r) {
        p.x(k)[r - 1] = A(r, i);
        p.y(k)[r - 1] = D[(j - 1) * NV + (r - 1)];
      }
      p.s(k) = 1.0;
      xsrc[k] = N + i - 1;
      ysrc[k] = N + M + j - 1;
    }
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= M; ++j) {
      const std::int32_t c = g.ISB[(j - 1) * M + (i - 1)];
      if (c <= 0) continue;
      const int k = NPHI + NGAM + c;
      for (int r = 1; r <= NV; ++r) {
        p.x(k)[r - 1] = -A(r, i);
        p.y(k)[r - 1] = E[(j - 1) * NV + (r - 1)];
      }
      p.s(k) = 1.0;
      xsrc[k] = 2 * N + M + i - 1;
      ysrc[k] = 2 * N + 2 * M + j - 1;
    }
  // Central form: with L the unit lower triangle that puts the model means
  // mu in the constant's column, the raw moment matrix is L Sigma_c+ L'
  // and the central derivative L^-1 dSigma L'^-1, whose rank-two factors
  // are L^-1 x = x - mu x_NV and L^-1 y (the same for the same column).
  // mu is the constant's column of T Phi T', T Phi's column of the
  // constant: T's own column only while no other independent variable has
  // a mean (a Phi element with V999).
  if (central && NIV > 0) {
    for (int r = 1; r < NV; ++r) v2[r - 1] = D[static_cast<long>(NIV - 1) * NV + (r - 1)];
    for (int k = 1; k <= NPAR; ++k)
      for (double* f : {p.x(k), p.y(k)}) {
        const double c = f[NV - 1];
        if (c != 0.0)
          for (int r = 1; r < NV; ++r) f[r - 1] -= v2[r - 1] * c;
      }
  }

  // G*_k = 2 s (W x)' R (W y), trace_k = 2 s x' W y. W x and R W y are
  // formed once for each column the factors come from.
  const std::vector<double> Wf = unpacked(W, NV), Rf = unpacked(R, NV);
  const int sources = 2 * N + 3 * M;
  std::vector<int> w_of(static_cast<std::size_t>(sources), 0), rw_of(static_cast<std::size_t>(sources), 0);
  std::vector<double> rw;  // R W y of each y column met, in order
  int rw_count = 0;
  for (int k = 1; k <= NPAR; ++k) {
    const int sx = xsrc[k], sy = ysrc[k];
    if (sx < 0 || w_of[sx] == 0) {
      symmetric_times(Wf.data(), p.x(k), p.wx(k), NV);
      if (sx >= 0) w_of[sx] = 2 * k;
    } else {
      const int from = w_of[sx];
      const double* src = (from & 1) ? p.wy(from / 2) : p.wx(from / 2);
      std::copy(src, src + NV, p.wx(k));
    }
    if (sy < 0 || w_of[sy] == 0) {
      symmetric_times(Wf.data(), p.y(k), p.wy(k), NV);
      if (sy >= 0) w_of[sy] = 2 * k + 1;
    } else {
      const int from = w_of[sy];
      const double* src = (from & 1) ? p.wy(from / 2) : p.wx(from / 2);
      std::copy(src, src + NV, p.wy(k));
    }
    const double* rwy = nullptr;
    if (sy >= 0 && rw_of[sy] > 0) {
      rwy = rw.data() + static_cast<std::size_t>(rw_of[sy] - 1) * NV;
    } else {
      symmetric_times(Rf.data(), p.wy(k), v1, NV);
      if (sy >= 0) {
        rw.insert(rw.end(), v1, v1 + NV);
        rw_of[sy] = ++rw_count;
        rwy = rw.data() + rw.size() - NV;
      } else {
        rwy = v1;
      }
    }
    gstar[k - 1] = 2.0 * p.s(k) * dot(p.wx(k), rwy, NV);
    trace[k - 1] = 2.0 * p.s(k) * dot(p.x(k), p.wy(k), NV);
  }
  if (ct == nullptr) return;
  // Correlation-structure and heterogeneous-kurtosis terms.
  if (run.CorrelationStructureCount > 0 && run.SPECIFICATIONS.SmoothingMode != 2 && ct->correlation() &&
      ct->X != nullptr) {
    for (int k = 1; k <= NPAR; ++k) {
      const double* Z = ct->X + static_cast<long>(k - 1) * NV;
      if (ct->method == 1) {
        gstar[k - 1] -= 0.5 * dot(Z, ct->gcor, NV);
      } else {
        packed_times(ct->Ccor, ct->gcor, v1, NV);
        gstar[k - 1] -= dot(Z, v1, NV);
      }
    }
  }
  if (run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis() && ct->pairs != nullptr) {
    const double* c = ct->Chk;
    const double hm0 = c[0] * ct->u[0] + c[1] * ct->u[1], hm1 = c[1] * ct->u[0] + c[2] * ct->u[1];
    for (int k = 1; k <= NPAR; ++k)
      gstar[k - 1] += ct->pairs[2 * (k - 1)] * hm0 + ct->pairs[2 * (k - 1) + 1] * hm1;
  }
  // The means with their own weight: d(e_mu' Wm e_mu) = 2 e_mu' Wm d mu_k.
  if (central && own_mean_weight(run, ct) && NV > 1) {
    const int q = NV - 1;
    packed_times(ct->mean_weight, R + static_cast<long>(NV) * q / 2, v1, q);
    for (int k = 1; k <= NPAR; ++k) {
      mean_derivative(p, k, v2);
      gstar[k - 1] += 2.0 * dot(v1, v2, q);
    }
  }
}

void CH(Run& run, const double* products, double* H, int C, float D, const CorrectionTerms* ct) {
  const int NPAR = static_cast<int>(products[0]);
  const int NV = static_cast<int>(products[1]);
  Products p{const_cast<double*>(products), NPAR, NV};
  const double scale = D;
  // Every term is u' W v for a factor u and the W-product of a factor v.
  // Many parameters share a factor (the loadings of one factor share its
  // column of T Phi), so the distinct pairs (v, W v) are found once and
  // each u' W v is formed once for each pair of them, over the nonzero
  // elements of u only, in order: the same sums as the whole inner
  // products, so the same to the bit.
  FactorClasses classes(NV);
  std::vector<int> cx(static_cast<std::size_t>(NPAR) + 1), cy(static_cast<std::size_t>(NPAR) + 1);
  for (int a = 1; a <= NPAR; ++a) {
    cx[a] = classes.of(p.x(a), p.wx(a));
    cy[a] = classes.of(p.y(a), p.wy(a));
  }
  const std::size_t nc = classes.size();
  std::vector<double> memo(nc * nc);
  std::vector<unsigned char> known(nc * nc, 0);
  auto uwv = [&](int cu, int cv) -> double {
    const std::size_t k = static_cast<std::size_t>(cu) * nc + static_cast<std::size_t>(cv);
    if (!known[k]) {
      memo[k] = sparse_dot(classes.vector(cu), classes.places(cu), classes.product(cv));
      known[k] = 1;
    }
    return memo[k];
  };
  for (int a = 1; a <= NPAR; ++a)
    for (int b = 1; b <= a; ++b) {
      const double xx = uwv(cx[a], cx[b]), yy = uwv(cy[a], cy[b]);
      const double xy = uwv(cx[a], cy[b]), yx = uwv(cy[a], cx[b]);
      H[static_cast<long>(C) * a + static_cast<long>(a) * (a - 1) / 2 + b - 1] =
          scale * 2.0 * p.s(a) * p.s(b) * (xx * yy + xy * yx);
    }
  if (ct == nullptr) return;
  if (own_mean_weight(run, ct) && NV > 1) {
    // The means' part 2 d mu_a' Wm d mu_b.
    const int q = NV - 1;
    std::vector<double> dmu(static_cast<std::size_t>(q) * NPAR), wd(q);
    for (int a = 1; a <= NPAR; ++a) mean_derivative(p, a, dmu.data() + static_cast<long>(a - 1) * q);
    for (int a = 1; a <= NPAR; ++a) {
      packed_times(ct->mean_weight, dmu.data() + static_cast<long>(a - 1) * q, wd.data(), q);
      for (int b = 1; b <= a; ++b)
        H[static_cast<long>(C) * a + static_cast<long>(a) * (a - 1) / 2 + b - 1] +=
            scale * 2.0 * dot(wd.data(), dmu.data() + static_cast<long>(b - 1) * q, q);
    }
  }
  const bool corr = run.CorrelationStructureCount > 0 && run.SPECIFICATIONS.SmoothingMode != 2 &&
                    ct->correlation() && ct->X;
  const bool hk = run.SPECIFICATIONS.KanoCorrection > 0 && ct->kurtosis() && ct->pairs != nullptr;
  std::vector<double> oz(NV);
  for (int a = 1; a <= NPAR; ++a) {
    const double* Za = corr ? ct->X + static_cast<long>(a - 1) * NV : nullptr;
    if (corr && ct->method != 1) packed_times(ct->Ccor, Za, oz.data(), NV);
    for (int b = 1; b <= a; ++b) {
      double sub = 0.0;
      if (corr) {
        const double* Zb = ct->X + static_cast<long>(b - 1) * NV;
        sub += ct->method == 1 ? 0.5 * dot(Za, Zb, NV) : dot(oz.data(), Zb, NV);
      }
      if (hk) {
        const double* La = ct->pairs + 2 * (a - 1);
        const double* Lb = ct->pairs + 2 * (b - 1);
        const double* c = ct->Chk;
        sub += La[0] * (c[0] * Lb[0] + c[1] * Lb[1]) + La[1] * (c[1] * Lb[0] + c[2] * Lb[1]);
      }
      H[static_cast<long>(C) * a + static_cast<long>(a) * (a - 1) / 2 + b - 1] -= scale * sub;
    }
  }
}

void kurtosis_gradient(Run& run, const GroupModel& g, const KurtosisGradient& k, double* gstar, double* trace,
                       double* products) {
  const int NV2 = run.BWVARS.NV2;
  DERIV(run, g, true, k.KD, k.delta, k.d, k.e, CorrelationRule{}, NV2);
  double lnsigma = 0.0;
  int code = 0;
  WSIGMA(run, 3, FitMoments{k.residual, k.W, k.S}, k.method, run.IterationCount, lnsigma, code, k.work, k.ct,
         k.delta);
  *k.halved = *k.ct;
  for (double& c : k.halved->Chk) c *= 0.5;
  if (k.central_r != nullptr) {
    // The central form with the constant's corner 0: W weights the
    // covariance block alone, the means take their own weight.
    central_moment_form(run, k.method, k.residual, k.S, k.W, k.central_r, k.central_w, k.central_work);
    k.central_w[NV2 - 1] = 0.0;
    CGSTAR(run, g, k.central_r, k.central_w, gstar, trace, products, k.halved, true);
  } else {
    CGSTAR(run, g, k.residual, k.W, gstar, trace, products, k.halved);
  }
}

}  // namespace zav
