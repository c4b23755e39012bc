// The clusters of an intraclass correlation: runs of equal values of a
// cluster variable over the used cases (the sheet is expected sorted by
// it), or the sizes listed by hand; and the order in which the run reads
// the cases, cluster by cluster grouped by size.
//
// A case missing on any chosen variable, or on the cluster variable, is
// left out before the runs are formed. The hand-listed total is 64 bits:
// clusters times their size may pass 2^31.
#include <new>

#include "datasheet/grid_doc.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "statistics/statistics.h"

namespace {

// Adds `count` clusters of size n to the size classes.
void add_size_class(IntraclassSettings& s, int n, std::int64_t count) {
  std::size_t k = 0;
  while (k < s.clusterSizes.size() && s.clusterSizes[k] != n) ++k;
  if (k == s.clusterSizes.size()) {
    s.clusterSizes.push_back(n);
    s.sizeClassCounts.push_back(0);
  }
  s.sizeClassCounts[k] += count;
}

}  // namespace

void define_clusters(IntraclassSettings& s, const std::vector<std::pair<int, int>>& entries, int cases) {
  s.clusterSizes.clear();
  s.sizeClassCounts.clear();
  s.perClusterSizes.clear();
  std::int64_t total = 0;
  for (const auto& [m, n] : entries) {
    if (static_cast<int>(s.perClusterSizes.size()) >= cases ||
        static_cast<int>(s.clusterSizes.size()) >= cases)
      break;
    add_size_class(s, n, m);
    total += static_cast<std::int64_t>(m) * n;
    for (int i = 0; i < m && static_cast<int>(s.perClusterSizes.size()) < cases; ++i)
      s.perClusterSizes.push_back(n);
  }
  s.caseCount = total;
  s.sizeClassCount = static_cast<std::int32_t>(s.clusterSizes.size());
  s.clusterCount = static_cast<std::int32_t>(s.perClusterSizes.size());
  s.clusterSpec = 0;
}

void OrderCasesByClusterSize(IntraclassSettings& s) {
  std::vector<std::int32_t> offsets;
  std::int32_t at = 0;
  for (const std::int32_t n : s.perClusterSizes) {
    offsets.push_back(at);
    at += n;
  }
  s.caseOrder.clear();
  for (const std::int32_t size : s.clusterSizes)
    for (std::size_t g = 0; g < s.perClusterSizes.size(); ++g)
      if (s.perClusterSizes[g] == size)
        for (std::int32_t i = 0; i < size; ++i) s.caseOrder.push_back(offsets[g] + i);
}

bool PrepareClusters(DataSheetAccess& sheet, IntraclassSettings& s) {
  if (s.withinCount == 0) {
    message_box(str::kIntraclassNoWithinVariable);
    return false;
  }
  if (s.clusterSpec < 0) {
    message_box(str::kIntraclassNoClusters);
    return false;
  }
  const int C = sheet.row_count();
  std::vector<double> values;
  try {
    values.resize(static_cast<std::size_t>(C));
    s.excludedCases.assign(static_cast<std::size_t>(C), 0);
  } catch (const std::bad_alloc&) {
    message_box(str::kIntraclassNoMemory);
    return false;
  }
  mark_missing_cases(sheet, s.excludedCases.data(), s.withinVariables.data(), C, s.withinCount, 1);
  if (s.betweenCount > 0)
    mark_missing_cases(sheet, s.excludedCases.data(), s.betweenVariables.data(), C, s.betweenCount, 1);
  bool ok = true;
  if (s.clusterSpec > 0) {
    mark_missing_cases(sheet, s.excludedCases.data(), nullptr, C, s.clusterSpec, 0);
    const int N = get_all_values(sheet, values.data(), s.clusterSpec, s.excludedCases.data());
    s.clusterSizes.clear();
    s.sizeClassCounts.clear();
    s.perClusterSizes.clear();
    for (int i = 0, start = 0; i < N; ++i) {
      if (i + 1 < N && values[static_cast<std::size_t>(i + 1)] == values[static_cast<std::size_t>(i)])
        continue;
      s.perClusterSizes.push_back(i + 1 - start);
      add_size_class(s, i + 1 - start, 1);
      start = i + 1;
    }
    s.caseCount = N;
    s.clusterCount = static_cast<std::int32_t>(s.perClusterSizes.size());
    s.sizeClassCount = static_cast<std::int32_t>(s.clusterSizes.size());
  } else {
    const int N = get_all_values(sheet, values.data(), s.withinVariables.front(), s.excludedCases.data());
    if (N != s.caseCount) {
      message_box(
          QString::fromStdString(c_format("Total clustered cases (%lld) must equal number of used cases (%d)",
                                          static_cast<long long>(s.caseCount), N)));
      ok = false;
    }
  }
  if (s.clusterCount < 2) {
    message_box(str::kIntraclassOneCluster);
    ok = false;
  }
  if (ok) OrderCasesByClusterSize(s);
  s.perClusterSizes.clear();
  return ok;
}
