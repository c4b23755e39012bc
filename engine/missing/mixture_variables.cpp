// The variables of a mixture or partition run (SAMEVRS): every group must
// measure the same variables in the same order, and the mixture variables
// become positions within that list.
#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"

namespace zav {

namespace {

// The current group's measured variables in model order.
std::vector<int> measured(Run& run, int g, const std::int32_t* lists) {
  RECVAR(run, g, lists, lists ? 1 : 0);
  std::vector<int> v(static_cast<std::size_t>(run.BWVARS.NDV + run.BWVARS.NIV));
  SETDX(run, v.data());
  return v;
}

// Errors 141 and 142: variable `number`, at 1-based `position` of the
// current group's list, is in group `owner` only (1 or g).
void mismatch(Run& run, int g, int number, int position, bool of_group_g) {
  const bool independent = position > run.BWVARS.NDV;
  if (SHOWMSG(run, 1, independent ? 142 : 141)) {
    report_blank(run);
    report(run, " *** ERROR *** VARIABLE NUMBER" + edit_I(number, 4) +
                    (independent ? " IS AN INDEPENDENT" : " IS A DEPENDENT"));
    report(run, std::string(15, ' ') + (of_group_g
                                            ? "VARIABLE IN GROUP" + edit_I(g, 3) + " BUT NOT IN GROUP 1."
                                            : "VARIABLE IN GROUP 1, BUT NOT IN GROUP" + edit_I(g, 3) + "."));
  }
  report(run, " FOR MIXTURE MODELING OR PARTITIONING, THE LISTS OF");
  report(run, " MEASURE VARIABLES IN EACH GROUP MUST BE IDENTICAL.");
  run.NERR = 1;
}

}  // namespace

void SAMEVRS(Run& run, const std::int32_t* lists, std::int32_t* /*a*/, std::int32_t* /*b*/) {
  const int K = std::max(1, run.NGRDEF);
  const std::vector<int> first = measured(run, 1, lists);
  for (int g = 2; g <= K; ++g) {
    const std::vector<int> other = measured(run, g, lists);
    const std::size_t shorter = std::min(first.size(), other.size());
    std::size_t k = 0;
    while (k < shorter && first[k] == other[k]) ++k;
    if (k < shorter) {
      // The smaller number is the variable the other group lacks.
      const bool of_group_g = first[k] > other[k];
      mismatch(run, g, of_group_g ? other[k] : first[k], static_cast<int>(k) + 1, of_group_g);
      return;
    }
    if (first.size() != other.size()) {
      const bool of_group_g = other.size() > first.size();
      mismatch(run, g, of_group_g ? other[k] : first[k], static_cast<int>(k) + 1, of_group_g);
      return;
    }
  }
  // The constant of a mean structure is not a mixture variable.
  const int code = run.SPECIFICATIONS.IANALY;
  const int n = static_cast<int>(first.size()) - (code == 1 || code == 3 || code == 9 || code == 12 ? 1 : 0);
  auto& list = run.SPECIFICATIONS.MixtureVariableList;
  const int m = list[kMaxListVariables];
  if (m > 0 && m < n) {
    std::vector<int> positions;
    for (int j = 0; j < n; ++j)
      if (std::find(list.begin(), list.begin() + m, first[j]) != list.begin() + m) positions.push_back(j + 1);
    if (positions.empty()) {
      if (SHOWMSG(run, 1, 143)) {
        report_blank(run);
        report(run, " *** ERROR *** THERE ARE NO VALID MIXTURE VARIABLES.");
      }
      run.NERR = 1;
      return;
    }
    std::fill(list.begin(), list.end(), 0);
    std::copy(positions.begin(), positions.end(), list.begin());
    list[kMaxListVariables] = static_cast<int>(positions.size());
    return;
  }
  std::fill(list.begin(), list.end(), 0);
  for (int j = 0; j < n; ++j) list[j] = j + 1;
  list[kMaxListVariables] = n;
}

}  // namespace zav
