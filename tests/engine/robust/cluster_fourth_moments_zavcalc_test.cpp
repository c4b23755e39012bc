// The cluster-based fourth-order moments (/TECHNICAL WT=CLUSTER with
// CLUSTER=) under hs9_cfa_robust.zav's model: hs9.dat with a tenth column
// naming each case's cluster. Gamma is then sum over clusters of (u_c -
// mean)(u_c - mean)' / N, u_c the cluster's sum of vech(d d'), d the
// deviations from the means; the ML estimates do not depend on it.
// Expected values: with one case a cluster Gamma is the ordinary one, and
// the scaled chi-square the reference file's chisq.scaled (an independent
// SEM program); with clusters of two consecutive cases T 24 / tr(U
// Gamma_c), T the reference chisq, U = W + W Delta M Delta' W at the
// reference estimates and Gamma_c formed here from hs9.dat.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "../estimation/printed_checks.h"
#include "../reference/report_numbers.h"
#include "dense_test_matrices.h"
#include "hs9_robust_fixture.h"

namespace zav::testing {
namespace {

double reference_fit(const std::string& measure) {
  return read_fit(reference_file("hs9_cfa_ml.fit.csv"))[measure];
}

class ClusterRun : public Zavcalc {
 protected:
  // Slot 45 (the scaled chi-square) with case c (from 0) in cluster
  // cluster(c).
  template <class Cluster>
  double scaled_chisquare(Cluster cluster) {
    std::istringstream in(slurp("hs9.dat"));
    std::string data, line;
    for (int c = 0; std::getline(in, line); ++c)
      if (!line.empty()) data += line + " " + std::to_string(cluster(c)) + "\n";
    write("hs9c.dat", data);
    std::string text = slurp("hs9_cfa_robust.zav");
    text = edit(text, "DATA='hs9.dat'; VARIABLES=9;", "DATA='hs9c.dat'; VARIABLES=10;");
    text = edit(text, "METHOD=ML,ROBUST;", "METHOD=ML,ROBUST;\n CLUSTER=V10;");
    text = edit(text, "/TECHNICAL\n", "/PRINT\n ZVI;\n/TECHNICAL\n WT=CLUSTER;\n");
    write("x.zav", text);
    EXPECT_EQ(run({"IN=x.zav", "OUT=x.out"}).status, 0);
    const auto zvi = lines("x.zvi");
    const int at = find_line(zvi, ">MODEL STATISTICS");
    if (at < 0 || at + 2 >= static_cast<int>(zvi.size())) return NAN;
    std::istringstream values(zvi[at + 2]);
    std::vector<double> s;
    for (double x; values >> x;) s.push_back(x);
    return s.size() >= 45 ? s[44] : NAN;
  }
};

TEST_F(ClusterRun, OneCaseAClusterKeepsTheOrdinaryGamma) {
  const double expected = reference_fit("chisq.scaled");
  EXPECT_NEAR(scaled_chisquare([](int c) { return c + 1; }), expected, expected * 1e-4);
}

TEST_F(ClusterRun, PairsOfCasesSumTheirMoments) {
  const Hs9Robust& h = hs9();
  const int p = Hs9Robust::p, n = Hs9Robust::n, N = Hs9Robust::N, q = Hs9Robust::q;
  // Gamma_c of the clusters {1, 2}, {3, 4}, ..., {301}.
  const int clusters = (N + 1) / 2;
  std::vector<std::vector<double>> u(clusters, std::vector<double>(n, 0.0));
  for (int c = 0; c < N; ++c)
    for (int i = 1, k = 0; i <= p; ++i)
      for (int j = 1; j <= i; ++j, ++k) u[c / 2][k] += h.dev(c, i) * h.dev(c, j);
  std::vector<double> mean(n, 0.0);
  for (const auto& v : u)
    for (int k = 0; k < n; ++k) mean[k] += v[k] / clusters;
  Matrix G(static_cast<std::size_t>(n) * n, 0.0);
  for (const auto& v : u)
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b)
        G[static_cast<std::size_t>(b) * n + a] += (v[a] - mean[a]) * (v[b] - mean[b]) / N;
  const Matrix W = full(h.W, n);
  const Matrix WD = multiply(W, h.Delta, n, n, q);
  Matrix U = multiply(multiply(WD, full(h.M, q), n, q, q), transpose(WD, n, q), n, q, n);
  for (std::size_t k = 0; k < U.size(); ++k) U[k] += W[k];
  const Matrix UG = multiply(U, G, n, n, n);
  double trace = 0.0;
  for (int k = 0; k < n; ++k) trace += UG[static_cast<std::size_t>(k) * n + k];
  const double expected = reference_fit("chisq") * 24.0 / trace;
  EXPECT_NEAR(scaled_chisquare([](int c) { return c / 2 + 1; }), expected, expected * 1e-4);
}

}  // namespace
}  // namespace zav::testing
