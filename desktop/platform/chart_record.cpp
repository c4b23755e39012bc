/*
 * Addresses, resizes and compares one chart's data. An address outside a block reads as FLT_MAX,
 * so callers can ask first and test the answer with is_no_point.
 */
#include "platform/chart_record.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

bool is_no_point(double v) { return std::isnan(v) || std::fabs(v) >= static_cast<double>(FLT_MAX); }

double ChartValueBlock::at(std::int32_t s, std::int32_t p) const {
  if (!contains(s, p)) return static_cast<double>(FLT_MAX);
  return values[static_cast<std::size_t>(s) * static_cast<std::size_t>(points) + static_cast<std::size_t>(p)];
}

void ChartValueBlock::resize(std::int32_t new_series, std::int32_t new_points) {
  if (new_series == series && new_points == points) return;
  std::vector<double> fresh(static_cast<std::size_t>(new_series) * static_cast<std::size_t>(new_points),
                            static_cast<double>(FLT_MAX));
  const std::int32_t keep_series = std::min(series, new_series);
  const std::int32_t keep_points = std::min(points, new_points);
  for (std::int32_t s = 0; s < keep_series; ++s) {
    for (std::int32_t p = 0; p < keep_points; ++p) {
      // The stride changes with the point count, so values move: going from 3 points to 5, (1, 2)
      // goes from index 5 to index 7.
      fresh[static_cast<std::size_t>(s) * static_cast<std::size_t>(new_points) +
            static_cast<std::size_t>(p)] = at(s, p);
    }
  }
  values = std::move(fresh);
  // The counts change last, because at() above still reads the old layout through them.
  series = new_series;
  points = new_points;
}

bool ChartRecord::content_equal(const ChartRecord& other) const {
  ChartRecord a = *this;
  // Taking over the other's window fields makes them equal for the defaulted comparison; a NaN
  // among the values still makes the records differ.
  a.child_id = other.child_id;
  a.rect = other.rect;
  return a == other;
}

double ChartRecord::x_position(std::int32_t s, std::int32_t p) const {
  const double v = x.at(s, p);
  if (is_no_point(v)) return static_cast<double>(p) + 1.0;
  return v;
}

QString ChartRecord::title(std::int32_t w) const {
  const auto it = titles.find(w);
  return it == titles.end() ? QString() : it->second;
}

std::vector<ChartPrimitive> ChartRecord::primitives_of(std::int32_t group) const {
  std::vector<ChartPrimitive> out;
  for (const ChartPrimitive& p : primitives)
    if (p.group == group) out.push_back(p);
  return out;
}
