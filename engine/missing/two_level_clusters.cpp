// The clusters of a two-level ML pair as its report and its estimation
// see them: the table of cluster sizes (LVPRINT), the joint order of
// the within and between variables (LVPREP1), and the cluster sizes,
// cluster means and total moments the two-level estimation works on
// (LVPREP).
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/interface_file.h"

namespace zav {

namespace {

// A line of the cluster table: to the interface file, then the listing.
void table_line(Run& run, const std::string& line, bool listing_first = false) {
  const bool zvi = interface_on(run);
  if (listing_first) report(run, line);
  if (zvi) zvi_line(run, line);
  if (!listing_first) report(run, line);
}

}  // namespace

void LVPRINT(Run& run, const std::vector<int>& sizes, const std::vector<std::int32_t>& ids) {
  const int G = static_cast<int>(sizes.size());
  if (interface_on(run)) zvi_header(run, "TABLE OF CLUSTER SIZES", "C132", -1, 1);
  table_line(run, "");
  table_line(run, "");
  table_line(run, " FOR ZAVEZED-LIANG MAXIMUM LIKELIHOOD ANALYSIS, THERE ARE" + edit_I(G, 4) + " CLUSTERS.");
  table_line(run, " CLUSTERS ARE DETERMINED BY VARIABLE" + edit_I(run.SPECIFICATIONS.ClusterVariable, 4));
  table_line(run, "");
  table_line(run, " SIZE (S)    CLUSTER ID WITH SIZE S");
  table_line(run, "");
  // One entry for each run of equal sizes, ten identifiers a line.
  long long total = 0;
  for (int j = 0; j < G;) {
    int k = j;
    while (k + 1 < G && sizes[k + 1] == sizes[j]) ++k;
    total += static_cast<long long>(k - j + 1) * sizes[j];
    for (int first = j; first <= k; first += 10) {
      std::string line = first == j ? edit_I(sizes[j], 9) : std::string(9, ' ');
      for (int c = first; c <= std::min(first + 9, k); ++c) line += edit_I(ids[c], 7);
      table_line(run, line);
    }
    j = k + 1;
  }
  const double average = G > 0 ? static_cast<double>(total) / G : 0.0;
  table_line(run, "", true);
  table_line(run, " AVERAGE CLUSTER SIZE IS" + edit_F(average, 10, 3), true);
  table_line(run, "", true);
}

namespace {

// ERROR 123, NERR + 1; false.
bool within_not_in_between(Run& run) {
  if (SHOWMSG(run, 1, 123)) {
    report_blank(run);
    report(run, std::string(" *** ERROR *** SOME VARIABLES IN THE WITHIN-MODEL ARE") +
                    " NOT IN THE BETWEEN-MODEL.");
  }
  run.NERR += 1;
  return false;
}

}  // namespace

bool LVPREP1(Run& run, const std::vector<int>& within, const std::vector<int>& between, JointOrder& out) {
  const int pw = static_cast<int>(within.size()), p = static_cast<int>(between.size());
  out.order = within;
  out.map.assign(static_cast<std::size_t>(pw), 0);
  for (int a = 1; a <= p; ++a) {
    const int v = between[static_cast<std::size_t>(a) - 1];
    const auto at = std::find(within.begin(), within.end(), v);
    if (at != within.end()) {
      out.map[static_cast<std::size_t>(at - within.begin())] = a;
    } else if (static_cast<int>(out.order.size()) < p) {
      out.order.push_back(v);
      out.map.push_back(a);
    } else {
      // The appended between-only variables would outgrow the between
      // list: some within variable is not in it.
      return within_not_in_between(run);
    }
  }
  // A within variable no between variable matched, also when there is no
  // between-only variable to outgrow the list.
  if (std::find(out.map.begin(), out.map.end(), 0) != out.map.end()) return within_not_in_between(run);
  out.permuted = false;
  for (std::size_t k = 0; k < out.map.size(); ++k)
    if (out.map[k] != static_cast<int>(k) + 1) out.permuted = true;
  return true;
}

bool LVPREP(Run& run, const TwoLevelCases& in, const std::vector<int>& within,
            const std::vector<int>& between, bool mean_structure, TwoLevelMoments& out) {
  JointOrder joint;
  if (!LVPREP1(run, within, between, joint)) return false;
  const int p = static_cast<int>(between.size()), pw = static_cast<int>(within.size());
  const int q = mean_structure ? p - 1 : p, N = in.cases;
  const std::size_t nq = static_cast<std::size_t>(q);
  // The clusters with cases, numbered anew in their order.
  std::vector<int> count(static_cast<std::size_t>(in.clusters), 0), number(count.size(), 0);
  for (int c = 0; c < N; ++c) count[in.cluster[c] - 1] += 1;
  int G = 0;
  std::vector<std::int32_t> ids;
  for (std::size_t g = 0; g < count.size(); ++g)
    if (count[g] > 0) {
      number[g] = ++G;
      if (g < in.ids.size()) ids.push_back(in.ids[g]);
    }
  std::vector<int> cluster(static_cast<std::size_t>(N));
  for (int c = 0; c < N; ++c) cluster[c] = number[in.cluster[c] - 1];
  out = TwoLevelMoments();
  out.ids = ids;
  out.p = p;
  out.pw = pw;
  out.cases = N;
  out.mean_structure = mean_structure;
  if (joint.permuted) {
    out.perm.assign(static_cast<std::size_t>(p) * (p + 1) / 2, 0);
    PRMCOV(joint.map.data(), p, out.perm.data());
  }
  // The case values of between variable k (from 0), case c (from 0).
  auto value = [&](int c, int k) { return in.data[static_cast<std::size_t>(k) * in.ld + c]; };
  // Sizes and means of the clusters, rows in the joint order; without a
  // mean structure centred at the grand means.
  out.sizes.assign(static_cast<std::size_t>(G), 0);
  out.cluster_means.assign(nq * G, 0.0);
  for (int c = 0; c < N; ++c) {
    const int g = cluster[c] - 1;
    out.sizes[g] += 1;
    for (int i = 0; i < q; ++i) out.cluster_means[g * nq + i] += value(c, joint.map[i] - 1);
  }
  for (int g = 0; g < G; ++g)
    for (int i = 0; i < q; ++i) {
      double& m = out.cluster_means[g * nq + i];
      m /= out.sizes[g];
      if (!mean_structure) m -= in.grand_means[joint.map[i] - 1];
    }
  // The mean vector: grand means of the within variables, the clusters'
  // average of each between-only variable.
  out.mean_vector.assign(static_cast<std::size_t>(p), 0.0);
  for (int i = 0; i < q; ++i) {
    if (i < pw) {
      out.mean_vector[i] = in.grand_means[joint.map[i] - 1];
      continue;
    }
    for (int g = 0; g < G; ++g) out.mean_vector[i] += out.cluster_means[g * nq + i];
    out.mean_vector[i] /= G;
  }
  if (mean_structure) out.mean_vector[p - 1] = 1.0;
  // The total moments: divisor N, raw with a mean structure, in the joint
  // order.
  std::vector<double> total(in.total, in.total + static_cast<std::ptrdiff_t>(p) * (p + 1) / 2);
  for (int k = 0; k < q * (q + 1) / 2; ++k) total[k] *= (N - 1.0) / N;
  if (mean_structure) {
    std::vector<double> v(nq + 1);
    MMANDS(nullptr, total.data(), v.data(), p, 1);
  }
  out.total.assign(total.size(), 0.0);
  const int none = 0;
  PRMCDV(total.data(), static_cast<int>(total.size()), out.perm.empty() ? &none : out.perm.data(), false,
         out.total.data());
  // The cases cluster by cluster.
  for (int g = 1; g <= G; ++g)
    for (int c = 0; c < N; ++c)
      if (cluster[c] == g) out.case_order.push_back(c + 1);
  out.data.assign(nq * N, 0.0);
  for (int k = 0; k < q; ++k)
    for (int c = 0; c < N; ++c) out.data[static_cast<std::size_t>(k) * N + c] = value(c, k);
  return true;
}

}  // namespace zav
