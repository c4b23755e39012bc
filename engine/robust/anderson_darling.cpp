// The k-sample Anderson-Darling test (ANDERSN, VARA2KN, AKNTAIL). See
// anderson_darling.h.
//
// With the sorted values in runs of equal values (run j of l_j values),
// M_ij the number of values of sample i below run j plus half of those in
// it, and B_j the same over all samples, Scholz and Stephens' A2akN is
//   (N - 1)/N^2 sum_i 1/n_i sum_j l_j (N M_ij - n_i B_j)^2 /
//   (B_j (N - B_j) - N l_j / 4).
#include "robust/anderson_darling.h"

#include <cmath>
#include <vector>

#include "numerics/numerics.h"

namespace zav {

namespace {

struct TailLevel {
  double b0, b1, b2, logodds;
};

// Scholz and Stephens' Table 1 coefficients: t = b0 + b1/sqrt(m) + b2/m at
// alpha = 0.25, 0.10, 0.05, 0.025, 0.01, with ln((1 - alpha)/alpha).
constexpr TailLevel kLevels[5] = {
    {0.675, -0.245, -0.105, 1.0986123}, {1.281, 0.250, -0.305, 2.1972246}, {1.645, 0.678, -0.362, 2.944439},
    {1.960, 1.149, -0.391, 3.6635616},  {2.326, 1.822, -0.396, 4.5951199},
};

}  // namespace

double VARA2KN(int N, int k, const std::int32_t* n) {
  double H = 0.0, h = 0.0, g = 0.0;
  for (int i = 0; i < k; ++i) H += 1.0 / n[i];
  for (int i = 1; i <= N - 1; ++i) h += 1.0 / i;
  for (int i = 1; i <= N - 2; ++i)
    for (int j = i + 1; j <= N - 1; ++j) g += 1.0 / (static_cast<double>(N - i) * j);
  const double K = k;
  const double a = (4 * g - 6) * (K - 1) + (10 - 6 * g) * H;
  const double b = (2 * g - 4) * K * K + 8 * h * K + (2 * g - 14 * h - 4) * H - 8 * h + 4 * g - 6;
  const double c = (6 * h + 2 * g - 2) * K * K + (4 * h - 4 * g + 6) * K + (2 * h - 6) * H + 4 * h;
  const double d = (2 * h + 6) * K * K - 4 * h * K;
  const double NN = N;
  return (a * NN * NN * NN + b * NN * NN + c * NN + d) / ((NN - 1) * (NN - 2) * (NN - 3));
}

double AKNTAIL(int k, double T) {
  const double m = k - 1;
  double t[5];
  for (int j = 0; j < 5; ++j) t[j] = kLevels[j].b0 + kLevels[j].b1 / std::sqrt(m) + kLevels[j].b2 / m;
  int js = 0;
  for (int j = 0; j < 5; ++j)
    if (t[j] <= T) js = j;
  if (js > 3) js = 3;
  const double c = (T - t[js]) / (t[js + 1] - t[js]);
  const double L = c * kLevels[js + 1].logodds + (1.0 - c) * kLevels[js].logodds;
  return 1.0 / (1.0 + std::exp(L));
}

void ANDERSN(Run& run, const std::int32_t* E, int k, double* x, double& T, double& p, double* A2,
             double* sigma) {
  T = -9.0;
  p = -1.0;
  if (k < 2) return;
  const int N = E[k - 1];
  if (N < 4) return;
  // 1, 2. Labels and sample sizes; values and labels sorted together.
  std::vector<int> label(static_cast<std::size_t>(N)), order(static_cast<std::size_t>(N));
  std::vector<std::int32_t> n(static_cast<std::size_t>(k));
  for (int i = 0, start = 0; i < k; ++i) {
    n[i] = E[i] - start;
    for (int pos = start; pos < E[i]; ++pos) label[pos] = i + 1;
    start = E[i];
  }
  SORTDV(x, N, order.data());
  std::vector<int> copy = order;
  PRMUDV(run, x, N, order.data());
  PRMUIV(run, label.data(), N, copy.data());
  // 3, 4. The runs of equal values.
  std::vector<double> a(static_cast<std::size_t>(k), 0.0), M(a), c(a);
  double B = 0.0, lprev = 0.0;
  for (int s = 0; s < N;) {
    int e = s;
    while (e + 1 < N && x[e + 1] <= x[s]) ++e;
    const double l = e - s + 1;
    B += lprev / 2.0 + l / 2.0;
    for (int i = 0; i < k; ++i) {
      M[i] += a[i] / 2.0;
      a[i] = 0.0;
    }
    for (int pos = s; pos <= e; ++pos) a[label[pos] - 1] += 1.0;
    const double denominator = B * (N - B) - N * l / 4.0;
    // One run of all N values: the statistic is undefined.
    if (!(denominator > 0.0)) return;
    for (int i = 0; i < k; ++i) {
      M[i] += a[i] / 2.0;
      const double dev = N * M[i] - n[i] * B;
      c[i] += l * dev * dev / denominator;
    }
    lprev = l;
    s = e + 1;
  }
  // 5, 6.
  double sum = 0.0;
  for (int i = 0; i < k; ++i) sum += c[i] / n[i];
  const double A = (N - 1.0) / (static_cast<double>(N) * N) * sum;
  const double v = VARA2KN(N, k, n.data());
  if (!(v > 0.0)) return;
  const double sd = std::sqrt(v);
  T = (A - (k - 1)) / sd;
  p = AKNTAIL(k, T);
  if (!std::isfinite(T) || !std::isfinite(p)) {
    T = -9.0;
    p = -1.0;
    return;
  }
  if (A2) *A2 = A;
  if (sigma) *sigma = sd;
}

}  // namespace zav
