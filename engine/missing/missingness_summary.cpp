// The missingness summary of a group with incomplete data (PRPATT): the
// case and pattern counts and one line per missing-data pattern, in the
// listing and as the "MISSINGNESS SUMMARY" text record of the interface
// file.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"

namespace zav {
namespace {

// One line to the listing and, when it is open, to the interface file.
void both(Run& run, const std::string& line) {
  report(run, line);
  if (interface_on(run)) zvi_line(run, line);
}

// Lines of `lead` followed by `per_line` items of `item(k)` for k = 1..n;
// items beyond a line continue on a new line that repeats `lead`, and a
// lead without items is printed alone.
void repeated(Run& run, const std::string& lead, int n, int per_line,
              const std::function<std::string(int)>& item) {
  int k = 1;
  do {
    std::string line = lead;
    if (n > 0) line += "  ";
    for (int c = 0; c < per_line && k <= n; ++c, ++k) line += item(k);
    both(run, line);
  } while (k <= n);
}

}  // namespace

void PRPATT(Run& run, const MissingPatterns& pt, const std::int32_t* selection, int nselection,
            const MissingnessCounts& counts, std::int32_t& bootstrap_type) {
  GAJO(run, 0, 0);
  if (bootstrap_type == -1) {
    bootstrap_type = 2;
    if (SHOWMSG(run, 3, 60)) {
      report_blank(run);
      report(run, " *** NOTE *** V-KH TRANSFORMATION #2 IS USED, BECAUSE");
      report(run, std::string(14, ' ') + "SOME PATTERNS BELOW HAVE TOO FEW CASES.");
    }
  }

  // The displayed variables: case-record position and V number, in
  // ascending V number.
  std::vector<int> position, number;
  // A variable beyond the case record's columns (a score the run
  // generates from them) has no pattern of its own: it is not shown.
  const int columns = pt.weight_column > 0 ? pt.weight_column - 1 : pt.columns;
  for (int i = 0; i < nselection; ++i) {
    if (selection[i] == 999) continue;
    if (static_cast<int>(position.size()) + 1 > columns) break;
    position.push_back(static_cast<int>(position.size()) + 1);
    number.push_back(selection[i]);
  }
  if (pt.weight_column > 0 && run.SPECIFICATIONS.CaseWeighting > 0) {
    position.push_back(pt.weight_column);
    number.push_back(run.SPECIFICATIONS.CaseWeighting);
  }
  const int n = static_cast<int>(number.size());
  std::vector<int> order(static_cast<std::size_t>(std::max(n, 1)));
  SORTIV(number.data(), n, order.data());

  HTMWRI(run, 6);
  auto count_line = [](const char* label, int value) {
    std::string text(label);
    text.resize(38, ' ');
    return "  " + text + " = " + edit_I(value, 4);
  };
  const std::string lines[4] = {
      count_line("NUMBER OF CASES USED", counts.CaseCount),
      count_line("NUMBER OF CASES WITH POSITIVE WEIGHT", counts.PositiveWeightCaseCount),
      count_line("NUMBER OF CASES WITH MISSING DATA", counts.MissingCaseCount),
      count_line("NUMBER OF MISSING PATTERNS IN THE DATA", pt.count)};
  if (interface_on(run)) {
    zvi_header(run, "MISSINGNESS SUMMARY", "C132", -1, 1);
    for (const std::string& l : lines) zvi_line(run, l);
  }
  report_blank(run);
  for (const std::string& l : lines) report(run, l);
  report_blank(run);

  // Legend and column headings.
  both(run, "  IN THE SUMMARY OF MISSING PATTERNS, M REPRESENTS A MISSING VALUE");
  both(run, "");
  both(run, std::string(30, ' ') + "VARIABLES" + (n >= 100 ? std::string(90, ' ') + "1" : std::string()));
  repeated(run, " PAT-     #       #      %  ", n / 10, 10, [](int k) { return edit_I(k % 10, 10); });
  repeated(run, " TERN  MISSING  CASES  CASES", n, 100, [](int i) { return std::to_string(i % 10); });
  both(run, " ----  -------  -----  -----");

  // One line per pattern.
  std::vector<int> flags(static_cast<std::size_t>(std::max(pt.columns, 1)), 0);
  int previous = 0;
  for (int p = 1; p <= pt.count; ++p) {
    TENBIN(pt.bits + static_cast<long>(p - 1) * pt.words, flags.data(), pt.columns, pt.words);
    std::string symbols;
    int missing = 0;
    for (int k = 0; k < n; ++k) {
      const bool seen = flags[position[order[k] - 1] - 1] != 0;
      if (!seen) ++missing;
      symbols += seen ? ' ' : 'M';
    }
    const int cases = pt.ends[p - 1] - previous;
    previous = pt.ends[p - 1];
    const float percent =
        counts.PositiveWeightCaseCount > 0
            ? 100.0f * static_cast<float>(cases) / static_cast<float>(counts.PositiveWeightCaseCount)
            : 0.0f;
    both(run, " " + edit_I(p, 4) + edit_I(missing, 9) + edit_I(cases, 7) + edit_F(percent, 7, 2) + "  " +
                  symbols.substr(0, 100));
    for (int from = 100; from < n; from += 100) both(run, std::string(30, ' ') + symbols.substr(from, 100));
  }
}

}  // namespace zav
