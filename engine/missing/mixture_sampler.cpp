// One sample of an unstructured mixture run (REASINE): the cases'
// posterior probabilities under the groups' current normal distributions,
// a new assignment of every case drawn from its posteriors, the drawn
// groups relabelled to match the previous assignment (RENUMBR), and the
// running sums of the posteriors and assignment counts over the samples
// (a data-augmentation sampler of the assignments, Diebolt and Robert
// 1994).
//
// The posteriors are formed from log densities less each case's largest,
// so that a case far from every group keeps posteriors that sum to 1.
#include <algorithm>
#include <cmath>
#include <vector>

#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "simulation/simulation.h"

namespace zav {

int RENUMBR(int K, std::vector<int>& assignment, const std::vector<int>& drawn, bool known_switch) {
  const int N = static_cast<int>(assignment.size());
  std::vector<int> map(static_cast<std::size_t>(K) + 1);
  for (int k = 0; k <= K; ++k) map[k] = k;
  if (!known_switch) {
    // table(previous, drawn), 1-based.
    std::vector<int> table(static_cast<std::size_t>(K + 1) * (K + 1), 0);
    auto cell = [&](int prev, int draw) -> int& {
      return table[static_cast<std::size_t>(prev) * (K + 1) + draw];
    };
    for (int i = 0; i < N; ++i)
      if (assignment[i] >= 1 && assignment[i] <= K && drawn[i] >= 1 && drawn[i] <= K)
        ++cell(assignment[i], drawn[i]);
    std::vector<bool> prev_used(static_cast<std::size_t>(K) + 1, false), draw_used(prev_used);
    for (int step = 0; step < K; ++step) {
      int best = -1, bp = 0, bd = 0;
      for (int d = 1; d <= K; ++d) {
        if (draw_used[d]) continue;
        for (int p = 1; p <= K; ++p) {
          if (prev_used[p] || cell(p, d) <= best) continue;
          best = cell(p, d);
          bp = p;
          bd = d;
        }
      }
      map[bd] = bp;
      draw_used[bd] = prev_used[bp] = true;
    }
  }
  int shifts = 0;
  for (int i = 0; i < N; ++i) {
    const int now = drawn[i] >= 1 && drawn[i] <= K ? map[drawn[i]] : drawn[i];
    if (now != assignment[i]) {
      assignment[i] = now;
      ++shifts;
    }
  }
  return shifts;
}

MixtureSample mixture_sample(Run& run, const MixtureCases& x, const std::vector<MixtureComponent>& comps,
                             MixtureSamplerState& st, int sample) {
  const int N = x.N, K = static_cast<int>(comps.size());
  const std::size_t NK = static_cast<std::size_t>(N) * K;
  auto at = [&](int i, int k) { return static_cast<std::size_t>(k) * N + i; };
  if (sample < 2 || st.sums.size() != NK || st.counts.size() != NK) {
    st.sums.assign(NK, 0.0);
    st.counts.assign(NK, 0.0);
  }
  st.posterior.assign(NK, 0.0);
  // The posteriors from the log densities less each case's largest.
  const std::vector<double> lf = mixture_log_densities(run, x, comps, "MODLCOVA");
  for (int i = 0; i < N; ++i) {
    const double* l = lf.data() + static_cast<std::size_t>(i) * K;
    const double top = *std::max_element(l, l + K);
    double s = 0.0;
    for (int k = 0; k < K; ++k) s += comps[k].fraction * std::exp(l[k] - top);
    for (int k = 0; k < K; ++k)
      st.posterior[at(i, k)] = s > 0.0 ? comps[k].fraction * std::exp(l[k] - top) / s : comps[k].fraction;
  }
  // The draws: a known member stays in its group, every other case takes
  // the first group whose cumulative posterior reaches u.
  std::vector<int> drawn(static_cast<std::size_t>(N), K);
  const bool known = st.known_switch && st.known.size() == static_cast<std::size_t>(N);
  for (int i = 0; i < N; ++i) {
    if (known && st.known[i] > 0) {
      drawn[i] = st.known[i];
      continue;
    }
    double u = 0.0;
    RANDU(run, 1, &u);
    double cumulative = 0.0;
    for (int k = 0; k < K - 1; ++k) {
      cumulative += st.posterior[at(i, k)];
      if (cumulative >= u) {
        drawn[i] = k + 1;
        break;
      }
    }
  }
  st.assignment.resize(static_cast<std::size_t>(N), 0);
  MixtureSample r;
  r.shifts = RENUMBR(K, st.assignment, drawn, st.known_switch);
  r.fractions.assign(static_cast<std::size_t>(K), 0.0);
  for (int i = 0; i < N; ++i) {
    const int g = st.assignment[i];
    if (g >= 1 && g <= K) {
      r.fractions[g - 1] += 1.0;
      st.counts[at(i, g - 1)] += 1.0;
    }
    for (int k = 0; k < K; ++k) st.sums[at(i, k)] += st.posterior[at(i, k)];
  }
  if (N > 0)
    for (double& f : r.fractions) f /= N;
  return r;
}

}  // namespace zav
