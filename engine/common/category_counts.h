// Category counts of the categorical variables, written by the raw-data
// reader and read by the threshold parsers and the categorical estimation.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/bwvars.h"

namespace zav {

struct CategoryCounts {
  // Per place in the categorical list: its number of categories.
  std::array<std::int32_t, kMaxListVariables> Categories{};
  // The largest number of categories (at least 1).
  std::int32_t CMAX = 1;
  // The run's number of thresholds: the sum of (categories - 1).
  std::int32_t ThresholdTotal = 0;
  // Correlations among the categorical variables, thresholds and
  // continuous-categorical correlations of the group: NCATV(NCATV-1)/2 +
  // ThresholdTotal + NCONT NCATV.
  std::int32_t CategoricalParameterCount = 0;
  // Every group's /TCONSTRAINTS under the grouped continuous model, group
  // g at index g - 1: their count, each row's CategoricalParameterCount
  // coefficients (correlations, then thresholds) and the right-hand sides.
  std::vector<std::int32_t> ThresholdConstraintCount;
  std::vector<std::vector<float>> ThresholdConstraintRows, ThresholdConstraintValues;
  // The AGLS fit with the thresholds as parameters as its LM test reads
  // it, group g at index g - 1: the group's sample thresholds, their
  // estimates, its categories less one per item and its moment weight
  // block with the thresholds' weights merged (packed, order NV2 - 1 +
  // ThresholdTotal, not swept); and the constraints that bind thresholds
  // alone (GCMCON's equalities across the groups, /TCONSTRAINTS), each a
  // row of groups x ThresholdTotal coefficients, group after group. Empty
  // until such a fit ends.
  struct RouteGroupFit {
    std::vector<double> sample, estimates, weight;
    std::vector<std::int32_t> counts;
  };
  std::vector<RouteGroupFit> RouteFit;
  std::vector<std::vector<double>> RouteThresholdConstraints;
};

}  // namespace zav
