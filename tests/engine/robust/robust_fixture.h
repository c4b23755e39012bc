// Test support for the fit statistics: the CFA4 case (four variables, one
// factor, N = 200, correlation input) and the hs9 reference case.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../report/report_fixture.h"
#include "numerics/numerics.h"

namespace zav::testing {

inline int pk(int i, int j) { return i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1; }

// Packed lower triangle of a full p x p row-major matrix.
inline std::vector<double> pack(const std::vector<double>& full, int p) {
  std::vector<double> a(p * (p + 1) / 2);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= i; ++j) a[pk(i, j)] = full[(i - 1) * p + j - 1];
  return a;
}

// CFA4's group record and code matrices: V1..V4 on F1, F1's variance fixed,
// loadings (Gamma 1..4) and error variances (Phi 1..4) free.
inline void cfa4_structure(Run& run, std::vector<std::int32_t>& isp, std::vector<std::int32_t>& isg,
                           std::vector<std::int32_t>& isb) {
  one_factor_group(run, 4);
  BWVarsRecord& b = run.BWVARS;
  b.NFPHI = 4;
  b.NFGAM = 4;
  b.NFREE = 8;
  b.N2 = 15;
  isp.assign(15, 0);
  isp[pk(1, 1)] = -1;
  for (int k = 2; k <= 5; ++k) isp[pk(k, k)] = k - 1;
  isg.assign(20, 0);
  for (int i = 1; i <= 4; ++i) {
    isg[i - 1] = i;
    isg[static_cast<std::size_t>(i) * 4 + i - 1] = -1;
  }
  isb.assign(16, 0);
  for (int i = 0; i < 4; ++i) isb[i * 4 + i] = -1;
}

// CFA4's correlation matrix.
inline std::vector<double> cfa4_S() {
  return pack({1, .6, .35, .3, .6, 1, .32, .28, .35, .32, 1, .55, .3, .28, .55, 1}, 4);
}
// Sigma = l l' + diag(theta) at the ML estimates computed with R's optim.
inline std::vector<double> cfa4_Sigma() {
  const double l[4] = {.758519, .726205, .526907, .478895};
  const double th[4] = {.424648, .472626, .722369, .770659};
  std::vector<double> a(10);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= i; ++j) a[pk(i, j)] = l[i - 1] * l[j - 1] + (i == j ? th[i - 1] : 0.0);
  return a;
}

// Inverse (packed, in place) and log-determinant by the engine's sweep.
inline double invert(Run& run, std::vector<double>& a, int p) {
  std::vector<int> ipv(p + 1);
  std::vector<double> w1(p + 1), w2(p + 1);
  double logdet = 0.0, det = 0.0;
  int code = 0;
  INVSYM(run, p, a.data(), {ipv.data(), w1.data(), w2.data()}, 1e-12f, -1, "TESTMATR", logdet, det, code);
  return logdet;
}

inline std::string reference_path(const std::string& name) {
  return std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name;
}

// hs9.cov (full, 9 x 9) packed.
inline std::vector<double> hs9_S() {
  std::ifstream in(reference_path("hs9.cov"));
  std::vector<double> full;
  double v;
  while (in >> v) full.push_back(v);
  return pack(full, 9);
}

// The hs9 model-implied matrix at the reference estimates: three factors of
// three indicators each, factor variances 1.
inline std::vector<double> hs9_Sigma() {
  std::ifstream in(reference_path("hs9_cfa_ml.estimates.csv"));
  std::string line;
  std::getline(in, line);
  std::vector<double> est;
  while (std::getline(in, line)) {
    std::stringstream ss(line);
    std::string cell;
    for (int k = 0; k < 5; ++k) std::getline(ss, cell, ',');
    est.push_back(std::stod(cell));
  }
  double L[9][3] = {};
  for (int i = 0; i < 9; ++i) L[i][i / 3] = est[i];
  double Phi[3][3] = {{1, est[18], est[19]}, {est[18], 1, est[20]}, {est[19], est[20], 1}};
  std::vector<double> a(45);
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= i; ++j) {
      double s = 0;
      for (int f = 0; f < 3; ++f)
        for (int g = 0; g < 3; ++g) s += L[i - 1][f] * Phi[f][g] * L[j - 1][g];
      if (i == j) s += est[9 + i - 1];
      a[pk(i, j)] = s;
    }
  return a;
}

inline double reference_value(const std::string& file, const std::string& measure) {
  std::ifstream in(reference_path(file));
  std::string line;
  while (std::getline(in, line)) {
    const auto c = line.find(',');
    if (line.substr(0, c) == measure) return std::stod(line.substr(c + 1));
  }
  ADD_FAILURE() << "no " << measure << " in " << file;
  return 0.0;
}

}  // namespace zav::testing
