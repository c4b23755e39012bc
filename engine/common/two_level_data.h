// The data of a two-level ML pair that its estimation works on, formed by
// the case loop of the pair's between group and kept for the run.
#pragma once

#include <cstdint>
#include <vector>

namespace zav {

// The data LEEFIT reads of an ML pair: p between variables in the joint
// order (the last the constant with a mean structure), the first pw of
// them within variables; cluster sizes in cluster order; cluster means
// (q values a cluster); the case numbers (from 1) cluster by cluster; the
// packed permutation from the between group's order to the joint order
// (empty: none); the case data, column by column `cases` values, one
// column a between variable in the between group's order (the constant
// left out), the columns that the permutation's variable map (XTRPRM)
// names.
struct TwoLevelPair {
  int p = 0, pw = 0, cases = 0;
  bool mean_structure = false;
  std::vector<int> sizes, case_order, perm;
  std::vector<double> cluster_means, data;
};

// What the EM step reads of an ML pair besides the cluster sizes, means
// and order of TwoLevelPair (its within and between variables, joint
// order, packed permutation): the total moments in the joint order
// (packed p, divisor N; raw second moments and the means in the last row
// with a mean structure) and the mean vector (p values); and the
// clusters' identifiers in the cluster order, for the report.
struct TwoLevelMoments : TwoLevelPair {
  std::vector<double> total, mean_vector;
  std::vector<std::int32_t> ids;
};

// MULTILEVEL=ML: the measured variables of the within group of the pair
// being read (the case loop of its between group takes them), and each
// pair's data, entry k for groups 2k + 1 and 2k + 2.
struct TwoLevelRecords {
  std::vector<std::int32_t> TwoLevelWithinList;
  std::vector<TwoLevelMoments> TwoLevelPairs;
};

}  // namespace zav
