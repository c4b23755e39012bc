// Listing forms shared by the constraint and bound routines: the echo of a
// refused statement and the diagnostic lines of 4-byte real vectors.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "common/run.h"
#include "model/diagnostic_print.h"
#include "platform/edits.h"

namespace zav::constraint_report {

using model_print::lists_on;

// An empty line, the message after one blank, then (with `caret`) the
// indented "AT OR NEAR" line, the statement after one blank (at most 80
// characters) and, with `caret`, a "^" under statement position `at`.
inline void echo(Run& run, const std::string& message, const char* stmt, int len, int at, bool caret) {
  report_blank(run);
  report(run, " " + message);
  if (caret) report(run, std::string(15, ' ') + "THE ERROR WAS FOUND AT OR NEAR THE ^-SIGN.");
  report(run, " " + std::string(stmt, static_cast<std::size_t>(std::clamp(len, 0, 80))));
  if (caret) report(run, std::string(static_cast<std::size_t>(std::clamp(at, 1, 81)), ' ') + "^");
}
inline void syntax_error(Run& run, const std::string& message, const char* stmt, int len, int at) {
  echo(run, message, stmt, len, at, true);
}

// `label` then the values in `per_line` fields Fw.d (`exponent`: Ew.d);
// continuation lines are indented by the label's width.
inline void floats(Run& run, std::string_view label, const float* v, int n, int per_line, int w, int d,
                   bool exponent = false) {
  std::string line(label);
  const std::string indent(label.size(), ' ');
  for (int k = 0; k < n; ++k) {
    if (k > 0 && k % per_line == 0) {
      report(run, line);
      line = indent;
    }
    line += exponent ? edit_E(v[k], w, d) : edit_F(v[k], w, d);
  }
  report(run, line);
}

}  // namespace zav::constraint_report
