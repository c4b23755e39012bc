// The hs9 case for the robust kernels: the raw data, the sample moments,
// Gamma of divisor N (the means of the deviation products less the
// products of the divisor-N covariances), the reference estimates with
// their standard errors, and Delta, W and M at the estimates, built here
// from the definitions and not by the engine's routines:
//   W = 1/2 D'(A (x) A)D, A = Sigma^-1, element ((i,j),(k,l)) =
//       1/2 (A_ik A_jl + A_il A_jk), halved once for i = j and once for
//       k = l;
//   M = -(Delta' W Delta)^-1.
// Parameters in the engine's order: the factor covariances F2,F1, F3,F1,
// F3,F2, the error variances E1..E9, the loadings of V1..V9.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "robust_fixture.h"

namespace zav::testing {

struct Hs9Robust {
  static constexpr int p = 9, n = 45, q = 21, N = 301;
  std::vector<double> X;                              // N x p, column-major
  std::vector<double> means;                          // p
  std::vector<double> S;                              // packed, divisor N - 1
  std::vector<double> Gamma;                          // packed n x n, divisor N
  std::vector<double> Sigma;                          // packed model moments
  std::vector<double> A;                              // packed Sigma^-1
  std::vector<double> W;                              // packed n x n
  std::vector<double> Delta;                          // n x q
  std::vector<double> M;                              // packed q x q
  std::vector<double> se, robust_se;                  // q, reference order of the parameters
  double lambda[9] = {}, theta[9] = {}, phi[3] = {};  // phi: F2F1, F3F1, F3F2

  Hs9Robust() {
    read_data();
    read_estimates();
    build_model();
  }

  static long P(long i, long j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

  void read_data() {
    std::ifstream in(reference_path("hs9.dat"));
    std::vector<double> rows;
    double v;
    while (in >> v) rows.push_back(v);
    X.assign(static_cast<std::size_t>(N) * p, 0.0);
    for (int c = 0; c < N; ++c)
      for (int i = 0; i < p; ++i)
        X[static_cast<std::size_t>(i) * N + c] = rows[static_cast<std::size_t>(c) * p + i];
    means.assign(p, 0.0);
    for (int i = 0; i < p; ++i) {
      for (int c = 0; c < N; ++c) means[i] += X[static_cast<std::size_t>(i) * N + c];
      means[i] /= N;
    }
    std::vector<double> SN(n, 0.0);
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j) {
        double s = 0;
        for (int c = 0; c < N; ++c) s += dev(c, i) * dev(c, j);
        SN[P(i, j)] = s / N;
      }
    S.resize(n);
    for (int k = 0; k < n; ++k) S[k] = SN[k] * N / (N - 1.0);
    Gamma.assign(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    std::vector<int> pi(n), pj(n);
    for (int i = 1, k = 0; i <= p; ++i)
      for (int j = 1; j <= i; ++j, ++k) {
        pi[k] = i;
        pj[k] = j;
      }
    for (int a = 0; a < n; ++a)
      for (int b = 0; b <= a; ++b) {
        double s = 0;
        for (int c = 0; c < N; ++c) s += dev(c, pi[a]) * dev(c, pj[a]) * dev(c, pi[b]) * dev(c, pj[b]);
        Gamma[P(a + 1, b + 1)] = s / N - SN[a] * SN[b];
      }
  }

  double dev(int c, int i) const { return X[static_cast<std::size_t>(i - 1) * N + c] - means[i - 1]; }

  void read_estimates() {
    std::ifstream in(reference_path("hs9_cfa_ml.estimates.csv"));
    std::string line;
    std::getline(in, line);
    std::vector<std::vector<double>> rows;
    while (std::getline(in, line)) {
      std::stringstream ss(line);
      std::string cell;
      std::vector<std::string> cells;
      while (std::getline(ss, cell, ',')) cells.push_back(cell);
      rows.push_back({std::stod(cells[4]), std::stod(cells[5]), std::stod(cells[7])});
    }
    // The file: loadings V1..V9, variances E1..E9, covariances F1F2,
    // F1F3, F2F3.
    for (int i = 0; i < 9; ++i) {
      lambda[i] = rows[i][0];
      theta[i] = rows[9 + i][0];
    }
    for (int f = 0; f < 3; ++f) phi[f] = rows[18 + f][0];
    const int order[21] = {18, 19, 20, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int k : order) {
      se.push_back(rows[k][1]);
      robust_se.push_back(rows[k][2]);
    }
  }

  double Phi(int f, int g) const {
    if (f == g) return 1.0;
    const int a = std::max(f, g), b = std::min(f, g);
    return a == 1 ? phi[0] : (b == 0 ? phi[1] : phi[2]);
  }

  void build_model() {
    auto L = [&](int i, int f) { return i / 3 == f ? lambda[i] : 0.0; };
    Sigma.assign(n, 0.0);
    for (int i = 1; i <= p; ++i)
      for (int j = 1; j <= i; ++j) {
        double s = 0;
        for (int f = 0; f < 3; ++f)
          for (int g = 0; g < 3; ++g) s += L(i - 1, f) * Phi(f, g) * L(j - 1, g);
        Sigma[P(i, j)] = s + (i == j ? theta[i - 1] : 0.0);
      }
    A = Sigma;
    Run run;
    invert(run, A, p);
    W.assign(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
    std::vector<int> pi(n), pj(n);
    for (int i = 1, k = 0; i <= p; ++i)
      for (int j = 1; j <= i; ++j, ++k) {
        pi[k] = i;
        pj[k] = j;
      }
    auto a = [&](int i, int j) { return A[P(i, j)]; };
    for (int x = 0; x < n; ++x)
      for (int y = 0; y <= x; ++y) {
        const int i = pi[x], j = pj[x], k = pi[y], l = pj[y];
        double w = a(i, k) * a(j, l) + a(i, l) * a(j, k);
        if (i == j) w *= 0.5;
        if (k == l) w *= 0.5;
        W[P(x + 1, y + 1)] = w;
      }
    // Delta.
    Delta.assign(static_cast<std::size_t>(n) * q, 0.0);
    auto D = [&](int col, int i, int j) -> double& {
      return Delta[static_cast<std::size_t>(col) * n + P(i, j)];
    };
    const int pairs[3][2] = {{1, 0}, {2, 0}, {2, 1}};
    for (int c = 0; c < 3; ++c) {
      const int f = pairs[c][0], g = pairs[c][1];
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j) D(c, i, j) = L(i - 1, f) * L(j - 1, g) + L(i - 1, g) * L(j - 1, f);
    }
    for (int i = 1; i <= p; ++i) D(3 + i - 1, i, i) = 1.0;
    for (int m = 1; m <= p; ++m) {
      const int f = (m - 1) / 3;
      for (int i = 1; i <= p; ++i)
        for (int j = 1; j <= i; ++j) {
          double v = 0;
          for (int g = 0; g < 3; ++g) {
            if (i == m) v += Phi(f, g) * L(j - 1, g);
            if (j == m) v += L(i - 1, g) * Phi(g, f);
          }
          D(12 + m - 1, i, j) = v;
        }
    }
    // M = -(Delta' W Delta)^-1.
    std::vector<double> info(static_cast<std::size_t>(q) * (q + 1) / 2, 0.0);
    for (int x = 0; x < q; ++x)
      for (int y = 0; y <= x; ++y) {
        double s = 0;
        for (int r = 1; r <= n; ++r)
          for (int t = 1; t <= n; ++t)
            s += Delta[static_cast<std::size_t>(x) * n + r - 1] * W[P(r, t)] *
                 Delta[static_cast<std::size_t>(y) * n + t - 1];
        info[P(x + 1, y + 1)] = s;
      }
    invert(run, info, q);
    M = info;
    for (double& v : M) v = -v;
  }

  // e = sigma - s.
  std::vector<double> residual() const {
    std::vector<double> e(n);
    for (int k = 0; k < n; ++k) e[k] = Sigma[k] - S[k];
    return e;
  }
};

// The case, built once per test program.
inline const Hs9Robust& hs9() {
  static const Hs9Robust h;
  return h;
}

}  // namespace zav::testing
