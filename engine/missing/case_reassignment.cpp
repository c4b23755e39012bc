// The posterior probabilities of the cases of a normal mixture and their
// reassignment to its components (REASIGN); the E-step of a finite normal
// mixture (McLachlan and Peel 2000, section 2.8) and, in classification
// mode, a stochastic reassignment by thresholds on the posteriors
// (Celeux and Diebolt 1985).
//
// The posteriors are formed from log densities less each case's largest,
// tau_ij = exp(l_ij - l_i*) / sum_k exp(l_ik - l_i*) with l_ij = ln pi_j +
// ln f_ij, and the case's log-likelihood is l_i* + ln sum_k exp(l_ik -
// l_i*): a case far from every component keeps a finite likelihood and
// posteriors that sum to 1, where the densities themselves underflow to 0.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/numerics.h"
#include "simulation/simulation.h"

namespace zav {

std::vector<double> mixture_log_densities(Run& run, const MixtureCases& x,
                                          const std::vector<MixtureComponent>& comps, std::string_view tag) {
  const int K = static_cast<int>(comps.size()), m = static_cast<int>(x.positions.size());
  std::vector<double> out(static_cast<std::size_t>(x.N) * K);
  std::vector<double> d(m);
  for (int j = 0; j < K; ++j) {
    std::vector<double> inv(comps[j].cov);
    std::vector<int> ipv(m);
    std::vector<double> w1(m), w2(m);
    double logdet = 0.0, det = 0.0;
    int code = 0;
    INVSYM(run, m, inv.data(), {ipv.data(), w1.data(), w2.data()}, 0.0f, -1, tag, logdet, det, code);
    const double lc = -0.5 * m * std::log(2.0 * M_PI) - 0.5 * std::log(std::fabs(det));
    for (int i = 0; i < x.N; ++i) {
      for (int a = 0; a < m; ++a)
        d[a] = x.values[static_cast<std::size_t>(i) * x.M + static_cast<std::size_t>(x.positions[a] - 1)] -
               comps[j].means[a];
      out[static_cast<std::size_t>(i) * K + j] = lc - 0.5 * QFORM(d.data(), inv.data(), m);
    }
  }
  return out;
}

namespace {

constexpr double kPosteriorFloor = 1.0e-4;
// Single-precision 0.01, the classification uncertainty's floor.
constexpr double kUncertaintyFloor = 0.009999999776482582;

}  // namespace

ReassignmentResult REASIGN(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                           MixtureTables& st, bool likelihood_mode, int swap, bool skip) {
  const int N = x.N, K = static_cast<int>(comps.size());
  ReassignmentResult r;
  st.posterior.resize(static_cast<std::size_t>(N) * K, 0.0);
  st.fractions.resize(K, 0.0);
  auto tau = [&](int i, int j) -> double& { return st.posterior[static_cast<std::size_t>(i) * K + j]; };
  // 1. The swap of two groups.
  if (swap > 0 && K == 2) {
    r.shifts = N;
    int first = 0;
    for (int& a : st.assignment) {
      first += a == 1 ? 1 : 0;
      a = a == 1 ? 2 : 1;
    }
    st.fractions[0] = static_cast<double>(first) / N;
    st.fractions[1] = 1.0 - st.fractions[0];
    // The swap back (2) returns too: the components of this pass were
    // fitted to the swapped groups, and posteriors under them would
    // classify the cases straight back into the swapped labelling; the
    // next pass fits the groups on the first labelling again.
    return r;
  }
  if (!(swap == 0 && skip)) {
    // 3-4. Posteriors, likelihood and fractions.
    const std::vector<double> lf = mixture_log_densities(run, x, comps, "MODLSGMA");
    std::vector<double> l(K);
    std::vector<double> sums(K, 0.0);
    for (int i = 0; i < N; ++i) {
      double top = -HUGE_VAL;
      for (int j = 0; j < K; ++j) {
        l[j] = std::log(comps[j].fraction) + lf[static_cast<std::size_t>(i) * K + j];
        top = std::max(top, l[j]);
      }
      double s = 0.0;
      for (int j = 0; j < K; ++j) s += std::exp(l[j] - top);
      r.L += top + std::log(s);
      double collected = 0.0;
      int largest = 0;
      for (int j = 0; j < K; ++j) {
        tau(i, j) = std::exp(l[j] - top) / s;
        if (tau(i, j) > tau(i, largest)) largest = j;
      }
      for (int j = 0; j < K; ++j)
        if (tau(i, j) < kPosteriorFloor) {
          collected += tau(i, j);
          tau(i, j) = 0.0;
        }
      if (collected > 0.0) tau(i, largest) += collected;
      for (int j = 0; j < K; ++j) sums[j] += tau(i, j);
    }
    for (int j = 0; j < K; ++j) st.fractions[j] = sums[j] / N;
    // 5.
    if (likelihood_mode) return r;
  }
  // 6. Classification passes.
  double e = 0.0;
  bool first = true;
  std::vector<double> a(K), t(K), column(N);
  std::vector<int> order(N);
  for (;;) {
    std::fill(a.begin(), a.end(), 0.0);
    std::fill(st.fractions.begin(), st.fractions.end(), 0.0);
    for (int i = 0; i < N; ++i) {
      st.fractions[st.assignment[i] - 1] += 1.0 / N;
      double top = 0.0;
      for (int j = 0; j < K; ++j) {
        a[j] += tau(i, j);
        top = std::max(top, tau(i, j));
      }
      if (first) e += 1.0 - top;
    }
    if (first) e /= N;
    first = false;
    const int w = std::min(N, 30), c = std::min(K, 6), step = w / c;
    bool flag = true;
    for (int j = 0; j < K; ++j) {
      for (int i = 0; i < N; ++i) column[i] = tau(i, j);
      SRTDWN(column.data(), N, order.data());
      // The ranks address the sorted list: both kept inside 1 .. N.
      const int r1 = std::clamp(std::max(3, static_cast<int>(a[j]) - step), 1, N);
      const int r2 = std::clamp(static_cast<int>(a[j] + 0.5), 1, N);
      const double g = column[order[r2 - 1] - 1];
      t[j] = g + (0.95 - g) / K;
      if (e != 0.0) {
        const double h = column[order[r1 - 1] - 1] - e;
        if (h < std::min(0.95, t[j])) {
          t[j] = h;
          flag = false;
        }
      }
    }
    if (flag) e = 0.0;
    int shifts = 0, draws = 0;
    for (int i = 0; i < N; ++i) {
      int to = 0;
      if (st.known_switch && st.known[i] > 0) {
        to = st.known[i];
      } else {
        int hits = 0;
        for (int j = 0; j < K; ++j)
          if (tau(i, j) >= t[j]) {
            ++hits;
            to = j + 1;
          }
        if (hits != 1) {
          double u = 0.0;
          RANDU(run, 1, &u);
          ++draws;
          to = K;
          double cum = 0.0;
          for (int j = 0; j < K - 1; ++j) {
            cum += tau(i, j);
            if (cum >= u) {
              to = j + 1;
              break;
            }
          }
        }
        if (to != st.assignment[i]) ++shifts;
      }
      st.assignment[i] = to;
    }
    r.shifts = shifts;
    r.draws += draws;
    if (std::max(draws, shifts) >= 10 || e == 0.0) break;
    e /= 2;
    if (e < kUncertaintyFloor) e = 0.0;
  }
  return r;
}

}  // namespace zav
