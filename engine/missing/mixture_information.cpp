// The asymptotic covariance matrix of the parameters of an unstructured
// normal mixture (MIXGAMA): the sandwich A^-1 B A^-1 of the average
// Hessian A and the average outer product B of the cases' gradients of
// ln sum_j pi_j f_j (White 1982; McLachlan and Peel 2000, section 2.15).
//
// With L_i = sum_j pi_j f_j(x_i) and pi_K = 1 - the others, the Hessian of
// ln L_i is M - g g': g holds tau_j s_j in component j's block (s_j the
// gradient of ln f_j in its sigma_j and mu_j) and r_j - r_K at pi_j
// (r_j = f_j / L_i, tau_j = pi_j r_j); M holds tau_j (H_j + s_j s_j') in
// the diagonal block of component j (H_j the Hessian of ln f_j) and, in
// the row of pi_k, r_k s_k in block k and -r_K s_K in block K. For a
// parameter sigma_u of Sigma (dSigma/dsigma_u = E_u, symmetric), with
// S = Sigma^-1 and R = S d: the gradient is 0.5 (R'E_u R - tr(S E_u)),
// H(sigma_u, sigma_v) = 0.5 tr(S E_u S E_v) - (E_u R)' S (E_v R),
// H(mu, sigma_u) = -S E_u R and H(mu, mu) = -S. The ratios r_j are formed
// from log densities less the case's largest, so none overflows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// The (row, column) pairs (0-based) of E_u for packed element u: (a, c) and
// (c, a), or (a, a) alone.
struct Unit {
  int a, c;
};

std::vector<Unit> packed_units(int p) {
  std::vector<Unit> u;
  for (int a = 0; a < p; ++a)
    for (int c = 0; c <= a; ++c) u.push_back({a, c});
  return u;
}

// tr(S E_u S E_v) for S full (p x p, row-major).
double trace_pair(const std::vector<double>& S, int p, Unit u, Unit v) {
  const Unit us[2] = {{u.a, u.c}, {u.c, u.a}}, vs[2] = {{v.a, v.c}, {v.c, v.a}};
  const int nu = u.a == u.c ? 1 : 2, nv = v.a == v.c ? 1 : 2;
  double t = 0.0;
  // tr(S e_x e_y' S e_z e_w') = S(w, x) S(y, z).
  for (int i = 0; i < nu; ++i)
    for (int k = 0; k < nv; ++k) t += S[vs[k].c * p + us[i].a] * S[us[i].c * p + vs[k].a];
  return t;
}

inline std::size_t packed_index(int r, int c) {
  if (r < c) std::swap(r, c);
  return static_cast<std::size_t>(r) * (r + 1) / 2 + static_cast<std::size_t>(c);
}

}  // namespace

MixtureInformation MIXGAMA(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps) {
  const int K = static_cast<int>(comps.size()), p = static_cast<int>(x.positions.size());
  const int ps = p * (p + 1) / 2, block = ps + p + 1, q = K * block - 1;
  const std::vector<Unit> units = packed_units(p);
  MixtureInformation out;
  out.q = q;
  out.A.assign(packed_index(q - 1, q - 1) + 1, 0.0);
  out.B.assign(out.A.size(), 0.0);
  // 1. The inverses (full) and log determinants.
  std::vector<std::vector<double>> inverse(K, std::vector<double>(static_cast<std::size_t>(p) * p));
  out.log_det.assign(K, 0.0);
  for (int j = 0; j < K; ++j) {
    std::vector<double> inv(comps[j].cov);
    std::vector<int> ipv(p);
    std::vector<double> w1(p), w2(p);
    double det = 0.0;
    int code = 0;
    INVSYM(run, p, inv.data(), {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "SIGMAJ  ",
           out.log_det[j], det, code);
    for (int a = 0; a < p; ++a)
      for (int c = 0; c < p; ++c) inverse[j][a * p + c] = inv[packed_index(a, c)];
  }
  const double log2pi = std::log(2.0 * M_PI);
  std::vector<double> g(q), l(K), r(K), tau(K);
  std::vector<std::vector<double>> s(K, std::vector<double>(ps + p)), R(K, std::vector<double>(p));
  std::vector<double> d(p), eu(static_cast<std::size_t>(ps) * p);
  std::vector<double> H(static_cast<std::size_t>(q) * q);
  auto at = [&](int i, int k) -> double& { return H[static_cast<std::size_t>(i) * q + k]; };
  for (int i = 0; i < x.N; ++i) {
    const double* xi = x.values + static_cast<std::size_t>(i) * x.M;
    // The log densities and the ratios r_j = f_j / sum_k pi_k f_k.
    double top = -HUGE_VAL;
    for (int j = 0; j < K; ++j) {
      const std::vector<double>& S = inverse[j];
      for (int a = 0; a < p; ++a) d[a] = xi[x.positions[a] - 1] - comps[j].means[a];
      double qf = 0.0;
      for (int a = 0; a < p; ++a) {
        R[j][a] = 0.0;
        for (int c = 0; c < p; ++c) R[j][a] += S[a * p + c] * d[c];
        qf += d[a] * R[j][a];
      }
      l[j] = -0.5 * (p * log2pi + out.log_det[j] + qf);
      if (comps[j].fraction > 0.0) top = std::max(top, l[j]);
    }
    double sum = 0.0;
    for (int j = 0; j < K; ++j)
      if (comps[j].fraction > 0.0) sum += comps[j].fraction * std::exp(l[j] - top);
    for (int j = 0; j < K; ++j) {
      r[j] = std::exp(l[j] - top) / sum;
      tau[j] = comps[j].fraction * r[j];
    }
    std::fill(H.begin(), H.end(), 0.0);
    for (int j = 0; j < K; ++j) {
      const std::vector<double>& S = inverse[j];
      const std::vector<double>& Rj = R[j];
      const int base = j * block;
      // The gradient of ln f_j: sigma, then mu.
      for (int u = 0; u < ps; ++u) {
        const Unit e = units[u];
        s[j][u] =
            e.a == e.c ? 0.5 * (Rj[e.a] * Rj[e.a] - S[e.a * p + e.a]) : Rj[e.a] * Rj[e.c] - S[e.a * p + e.c];
        double* v = &eu[static_cast<std::size_t>(u) * p];
        std::fill(v, v + p, 0.0);
        v[e.a] = Rj[e.c];
        v[e.c] = Rj[e.a];
      }
      for (int a = 0; a < p; ++a) s[j][ps + a] = Rj[a];
      // tau_j (H_j + s_j s_j') in the diagonal block.
      for (int u = 0; u < ps; ++u) {
        const double* vu = &eu[static_cast<std::size_t>(u) * p];
        for (int v = 0; v <= u; ++v) {
          const double* vv = &eu[static_cast<std::size_t>(v) * p];
          double quad = 0.0;
          for (int a = 0; a < p; ++a)
            for (int c = 0; c < p; ++c) quad += vu[a] * S[a * p + c] * vv[c];
          at(base + u, base + v) =
              tau[j] * (0.5 * trace_pair(S, p, units[u], units[v]) - quad + s[j][u] * s[j][v]);
        }
        for (int a = 0; a < p; ++a) {
          double sv = 0.0;
          for (int c = 0; c < p; ++c) sv += S[a * p + c] * vu[c];
          at(base + ps + a, base + u) = tau[j] * (-sv + s[j][ps + a] * s[j][u]);
        }
      }
      for (int a = 0; a < p; ++a)
        for (int c = 0; c <= a; ++c)
          at(base + ps + a, base + ps + c) = tau[j] * (-S[a * p + c] + s[j][ps + a] * s[j][ps + c]);
      for (int u = 0; u < ps + p; ++u) g[base + u] = tau[j] * s[j][u];
      if (j < K - 1) g[base + ps + p] = r[j] - r[K - 1];
    }
    // The rows of pi_k: r_k s_k in block k, -r_K s_K in block K.
    for (int k = 0; k < K - 1; ++k) {
      const int row = k * block + ps + p;
      for (int u = 0; u < ps + p; ++u) {
        at(row, k * block + u) += r[k] * s[k][u];
        at((K - 1) * block + u, row) += -r[K - 1] * s[K - 1][u];
      }
    }
    // A += M - g g' and B += g g' (lower triangles).
    for (int a = 0; a < q; ++a)
      for (int c = 0; c <= a; ++c) {
        const std::size_t e = packed_index(a, c);
        out.A[e] += at(a, c) - g[a] * g[c];
        out.B[e] += g[a] * g[c];
      }
  }
  for (std::size_t e = 0; e < out.A.size(); ++e) {
    out.A[e] /= x.N;
    out.B[e] /= x.N;
  }
  // The sandwich. A, an average Hessian, is negative definite at the
  // mixture's maximum: -A is inverted (INVSYM would warn of A itself on
  // every start), which leaves the sandwich as it is.
  std::vector<double> inv(out.A);
  for (double& v : inv) v = -v;
  invert_packed(run, q, inv.data(), "MIXGAM_A");
  std::vector<double> left(static_cast<std::size_t>(q) * q, 0.0);
  for (int a = 0; a < q; ++a)
    for (int c = 0; c < q; ++c) {
      double t = 0.0;
      for (int b = 0; b < q; ++b) t += inv[packed_index(a, b)] * out.B[packed_index(b, c)];
      left[static_cast<std::size_t>(a) * q + c] = t;
    }
  out.covariance.assign(out.A.size(), 0.0);
  for (int a = 0; a < q; ++a)
    for (int c = 0; c <= a; ++c) {
      double t = 0.0;
      for (int b = 0; b < q; ++b) t += left[static_cast<std::size_t>(a) * q + b] * inv[packed_index(b, c)];
      out.covariance[packed_index(a, c)] = t;
    }
  return out;
}

void MIXGAMA(Run& run, double* work, int /*room*/) {
  // The cases again from the case scratch, the start's fit from its tables.
  std::vector<double> values;
  if (work == nullptr || !read_case_scratch(run, values)) return;
  const MixtureStartTables t = mixture_start_tables(run);
  const int G = run.NGRDEF, p = run.BWVARS.NVOBS;
  const std::size_t p2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  MixtureCases x{values.data(), run.SPECIFICATIONS.KNNN, run.BWVARS.NCASEV, {}};
  for (int v = 1; v <= p; ++v) x.positions.push_back(v);
  std::vector<MixtureComponent> comps(static_cast<std::size_t>(std::max(G, 0)));
  for (int g = 0; g < G; ++g) {
    MixtureComponent& c = comps[static_cast<std::size_t>(g)];
    c.fraction = work[t.fractions + g];
    const double* mu = work + t.means + static_cast<std::size_t>(g) * p;
    const double* sigma = work + t.moments + static_cast<std::size_t>(g) * p2;
    c.means.assign(mu, mu + p);
    c.cov.assign(sigma, sigma + p2);
  }
  const MixtureInformation info = MIXGAMA(run, x, comps);
  std::copy(info.covariance.begin(), info.covariance.end(), work + t.information);
}

}  // namespace zav
