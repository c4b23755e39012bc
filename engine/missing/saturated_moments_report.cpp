// The means and covariance matrix of incomplete data in the report
// (PRMISS): the saturated EM estimates that the data section shows, or
// the imputed estimates under the structured model after estimation; both
// also as interface-file records.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/symmetric_print.h"

namespace zav {

// means and cov arrive in the model's own variable order, the one SETDX lists, while labels are
// read by display position. The order array links the two, so a new column must take its values
// through order but its label directly. With noprint set or n not positive nothing is written,
// neither to the listing nor to the interface file.
void PRMISS(Run& run, const char* labels, const double* means, const double* cov, int n, bool noprint,
            bool structured) {
  if (noprint || n <= 0) return;
  // The model's variables (SETDX order) and their display order.
  std::vector<int> list(static_cast<std::size_t>(run.BWVARS.NDV + run.BWVARS.NIV) + 1, 0);
  SETDX(run, list.data());
  std::vector<int> order(static_cast<std::size_t>(n) + 1, 0);
  SORTIV(list.data(), n, order.data());
  // A line is a 16-character stub plus 11 characters a variable, so a full block takes 71
  // characters with 5 columns and 126 with 10.
  const int block = run.PRTINF.JPROUT != 0 ? 5 : 10;
  const std::string title =
      structured ? "IMPUTED ESTIMATES OF MEANS AND SAMPLE COVARIANCE MATRIX (S) BASED ON THE "
                   "STRUCTURED MODEL"
                 : "MAXIMUM LIKELIHOOD ESTIMATES OF MEANS AND COVARIANCE MATRIX (S) BASED ON THE "
                   "SATURATED (UNSTRUCTURED) MODEL";
  report_blank(run);
  report(run, "  " + title);
  std::vector<double> shown(static_cast<std::size_t>(n));
  // order holds 1-based positions: if its first entry is 3, the first mean shown is means[2].
  for (int i = 0; i < n; ++i) shown[i] = means[order[i] - 1];
  if (interface_on(run)) {
    zvi_header(run, title, "D", 1, n);
    std::string line;
    for (int i = 0; i < n; ++i) line += edit_G(shown[i], 13, 5);
    zvi_line(run, line);
  }
  // With n = 12 and blocks of 10, the first pass prints positions 0 to 9 and the second 10 and 11.
  for (int first = 0; first < n; first += block) {
    const int last = std::min(n, first + block);
    report_blank(run);
    std::string head = "  VARIABLE" + std::string(6, ' ');
    for (int i = first; i < last; ++i) head += "   " + std::string(labels + 8L * i, 8);
    report(run, head);
    if (run.LabelsDiffer) {
      std::string codes(15, ' ');
      for (int i = first; i < last; ++i) codes += std::string(7, ' ') + SNGLAB(run, list[order[i] - 1], 0, 2);
      report(run, codes);
    }
    std::string row = "  MEAN" + std::string(10, ' ');
    for (int i = first; i < last; ++i) row += edit_F(shown[i], 11, 4);
    report(run, row);
  }
  std::vector<double> display(static_cast<std::size_t>(n) * (n + 1) / 2 + 1);
  std::vector<std::int32_t> codes(static_cast<std::size_t>(n) + 1), perm(static_cast<std::size_t>(n) + 1);
  // PRISYM has to run before ZVIDBL, which sends on the n(n + 1)/2 elements left in display, 10 of
  // them for n = 4.
  PRISYM(run, cov, labels, display.data(), codes.data(), perm.data(), 1, n);
  ZVIDBL(run, "COVARIANCE MATRIX", display.data(), 1, n * (n + 1) / 2);
}

}  // namespace zav
