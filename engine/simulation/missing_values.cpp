// Generated missing values and the missing-value record layout of the
// simulated-data file: missing completely at random over the eligible
// cells of a sample (sequential selection sampling, Fan, Muller and Rezucha
// 1962; Knuth, TAOCP 2, Algorithm S), or at random under a condition on
// another variable (MAR), and the 80-character records that carry the
// missing-value character.
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/numeric_field.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/labels.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

constexpr int kSlotsPerRecord = 6;
constexpr int kRecordLength = 80;

// One 13-character slot: a blank and a 12-character field.
std::string missing_layout_slot(const Run& run, double v) {
  if (v >= MissingDataMark) {
    std::string s(13, ' ');
    s[5] = run.SPECIFICATIONS.MissingChar;
    return s;
  }
  if (v >= -999.9999999 && v <= 9999.9999999) return " " + edit_F(v, 12, 7);
  return " " + edit_E(v, 12, 5);
}

// The numbers of the written variables, for the labels of GENMAR's
// warning: the measured variables in ascending order (POPULATION=MATRIX),
// else the independent measured variables in model order.
void mar_variable_numbers(Run& run, int population, int* numbers) {
  if (population == kPopulationMatrix) {
    SETDX(run, numbers);
    SORT(run.BWVARS.NDV + run.BWVARS.NIV, numbers);
  } else {
    for (int i = 0; i < run.BWVARS.NIV; ++i) numbers[i] = run.BWVARS.IVLIST[i];
  }
}

}  // namespace

void WRTMIS(Run& run, int n, int unit, const double* values) {
  std::string line;
  for (int j = 0; j < n; ++j) {
    line += missing_layout_slot(run, values[j]);
    if ((j + 1) % kSlotsPerRecord == 0 || j == n - 1) {
      line.resize(kRecordLength, ' ');
      run.units.write_line(unit, line);
      line.clear();
    }
  }
}

void SETMIS(Run& run, int n, int& missing, int& candidates, int unit, const std::int32_t* field,
            double* values) {
  for (int j = 0; j < n; ++j) {
    if (missing <= 0 || field[j] == 0) continue;
    const double p = static_cast<double>(missing) / static_cast<double>(candidates);
    --candidates;
    if (FMRGK(run) <= p) {
      --missing;
      values[j] = MissingDataMark;
    }
  }
  WRTMIS(run, n, unit, values);
}

int KRELAT(int relation, int k, int m, double constant, const double* values) {
  const double a = values[k - 1];
  const double b = m < 1 ? constant : values[m - 1];
  switch (relation) {
    case 1:
      return a > b ? 1 : 0;
    case 2:
      return a < b ? 1 : 0;
    case 3:
      return a == b ? 1 : 0;
    case 4:
      return a != b ? 1 : 0;
    default:
      return 0;
  }
}

void GENMAR(Run& run, const std::int32_t* field, const double* fraction, const double* constant,
            double* sample, int ncases, int n, int unit, int population, int* iwork) {
  // The conditions read the sample as generated: the cells chosen here are
  // marked first and made missing only after every variable has been
  // decided, so that a condition on an earlier variable never compares the
  // missing mark.
  std::vector<char> chosen(static_cast<std::size_t>(n) * static_cast<std::size_t>(ncases), 0);
  std::vector<char> candidate(static_cast<std::size_t>(ncases), 0);
  bool numbered = false;
  for (int i = 0; i < n; ++i) {
    if (!(fraction[i] > 0.0)) continue;
    const int code = field[i];
    const int relation = code / 1000000;
    const int k = (code / 1000) % 1000;
    const int m = code % 1000;
    int count = 0;
    for (int c = 0; c < ncases; ++c) {
      const double* values = sample + static_cast<std::ptrdiff_t>(c) * n;
      candidate[c] = relation == 0 || KRELAT(relation, k, m, constant[i], values) == 1;
      count += candidate[c];
    }
    int target = static_cast<int>(fraction[i] * ncases + 0.5);
    if (count < target) {
      if (SHOWMSG(run, 2, 19)) {
        if (!numbered) mar_variable_numbers(run, population, iwork);
        numbered = true;
        report_blank(run);
        report(run, " *** WARNING *** FOR VARIABLE " + SNGLAB(run, iwork[i], 0, 1) + "," + edit_I(target, 6) +
                        " MISSING VALUES");
        report(run, std::string(17, ' ') + "SHOULD BE GENERATED, BUT ONLY" + edit_I(count, 6) +
                        " MEET THE CONDITION.");
      }
      target = count;
    }
    for (int c = 0; c < ncases; ++c) {
      if (!candidate[c]) continue;
      const double p = static_cast<double>(target) / static_cast<double>(count);
      --count;
      if (FMRGK(run) < p) {
        chosen[static_cast<std::size_t>(c) * n + i] = 1;
        --target;
      }
    }
  }
  for (int c = 0; c < ncases; ++c) {
    double* values = sample + static_cast<std::ptrdiff_t>(c) * n;
    for (int i = 0; i < n; ++i)
      if (chosen[static_cast<std::size_t>(c) * n + i]) values[i] = MissingDataMark;
    WRTMIS(run, n, unit, values);
  }
}

}  // namespace zav
