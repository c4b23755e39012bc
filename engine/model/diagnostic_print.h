// Diagnostic prints of the model-structure routines: the print level and
// the line forms of the lists and vectors they write to the listing.
// Level 2 or 9 prints index lists and run totals; 7 or 9 the implied
// moments and their building blocks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run.h"
#include "platform/edits.h"

namespace zav::model_print {

inline int level(const Run& run) { return run.IDEBUG; }
inline bool lists_on(const Run& run) { return level(run) == 2 || level(run) == 9; }
inline bool moments_on(const Run& run) { return level(run) == 7 || level(run) == 9; }

// `label` followed by the integers in 20I4, 20 to a line; continuation
// lines are indented by the label's width.
inline void integers(Run& run, std::string_view label, const std::int32_t* v, int n) {
  std::string line(label);
  const std::string indent(label.size(), ' ');
  for (int k = 0; k < n; ++k) {
    if (k > 0 && k % 20 == 0) {
      report(run, line);
      line = indent;
    }
    line += edit_I(v[k], 4);
  }
  report(run, line);
}

// `label` followed by the reals in `per_line` fields Dw.d; continuation
// lines are indented by the label's width.
inline void reals(Run& run, std::string_view label, const double* v, int n, int per_line, int w, int d) {
  std::string line(label);
  const std::string indent(label.size(), ' ');
  for (int k = 0; k < n; ++k) {
    if (k > 0 && k % per_line == 0) {
      report(run, line);
      line = indent;
    }
    line += edit_D(v[k], w, d);
  }
  report(run, line);
}

}  // namespace zav::model_print
