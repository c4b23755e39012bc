// The data of an interaction model: INTPRP copies a group's cases to a
// binary scratch file with the means of its input variables, and INTFLL
// forms the V products of each case as the case loop reads it back.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/datain.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "tests/interactions.h"

namespace zav {

namespace {

// The unit of the copy when the data come from the command file itself,
// which must stay open for the sections that follow.
constexpr int kCopyUnit = 34;

bool missing(double x) { return !(std::fabs(x) < MissingDataMark); }

}  // namespace

// INTPRP. A case enters the means when it is not deleted, some model V
// that is an input variable is observed, and (under MISSING=COMPLETE) none
// is missing; each input variable's mean runs over the cases of these that
// observe it, so that a missing value never enters a mean. Every case read
// is copied, the skipped ones too, so the case loop numbers and skips the
// cases as it would from the data file; a case the reader finds invalid is
// copied as an empty record, which the case loop reports as invalid data.
int INTPRP(Run& run, const std::int32_t* format) {
  const BWVarsRecord& b = run.BWVARS;
  const int nvar = std::max(run.SPECIFICATIONS.IVB, 0);
  const int nlisted = b.NDV + b.NIV;
  std::vector<int> listed(static_cast<std::size_t>(nlisted) + 1);
  SETDX(run, listed.data());
  const int wanted = run.SPECIFICATIONS.KNNN < 1 ? 100000 : run.SPECIFICATIONS.KNNN;

  std::vector<std::vector<double>> cases;
  std::vector<double> means(static_cast<std::size_t>(nvar), 0.0);
  std::vector<double> seen(static_cast<std::size_t>(nvar), 0.0);
  std::vector<double> x(static_cast<std::size_t>(std::max(nvar, 1)));
  std::string rec;
  const auto del_end =
      run.SPECIFICATIONS.NDEL.begin() +
      std::clamp(run.SPECIFICATIONS.NODEL, 0, static_cast<int>(run.SPECIFICATIONS.NDEL.size()));
  for (int c = 1; c <= wanted; ++c) {
    int ieof = 0;
    if (run.SPECIFICATIONS.IFMT == 1) {
      REDFRE(run, x.data(), nvar, run.SPECIFICATIONS.IUNIT, rec, kRecordLimit, ieof);
    } else if (run.SPECIFICATIONS.IFMT == 2) {
      REDFMT(run, x.data(), nvar, run.SPECIFICATIONS.IUNIT, rec, format, ieof);
    } else {
      const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(nvar);
      const long long got = run.units.read_unformatted(run.SPECIFICATIONS.IUNIT, x.data(), bytes);
      ieof = got < 0 ? 1 : got < static_cast<long long>(bytes) ? 2 : 0;
    }
    if (ieof == 1) break;
    if (ieof == 2) {
      cases.emplace_back();
      continue;
    }
    cases.emplace_back(x.begin(), x.begin() + nvar);
    if (std::find(run.SPECIFICATIONS.NDEL.begin(), del_end, c) != del_end) continue;
    bool any_observed = false, any_missing = false;
    for (int i = 0; i < nlisted; ++i) {
      const int v = listed[static_cast<std::size_t>(i)];
      if (v < 1 || v > nvar) continue;
      if (missing(x[static_cast<std::size_t>(v - 1)]))
        any_missing = true;
      else
        any_observed = true;
    }
    if (!any_observed || (any_missing && run.SPECIFICATIONS.MissingMode == kMissingComplete)) continue;
    for (int v = 0; v < nvar; ++v) {
      const double value = x[static_cast<std::size_t>(v)];
      if (missing(value)) continue;
      double m2 = 0, m3 = 0, m4 = 0;
      MOMNTS(value, seen[static_cast<std::size_t>(v)], 1, means[static_cast<std::size_t>(v)], m2, m3, m4);
      seen[static_cast<std::size_t>(v)] += 1.0;
    }
  }
  run.InteractionMeans = means;

  const int unit = run.SPECIFICATIONS.IUNIT == run.IOUNIT.command ? kCopyUnit : run.SPECIFICATIONS.IUNIT;
  if (unit == run.SPECIFICATIONS.IUNIT) run.units.close(run.SPECIFICATIONS.IUNIT);
  const std::string name = "JUNK&&" + std::to_string(run.IGROUP) + ".DAT";
  if (!run.units.open(unit, run.units.private_path(name), UnitStatus::Unknown, UnitForm::Unformatted)) {
    if (SHOWMSG(run, 1, 122)) report(run, "*** ERROR *** TRYING TO OPEN A FILE.");
    run.NERR += 1;
    return static_cast<int>(cases.size());
  }
  run.units.rewind(unit);
  for (const std::vector<double>& c : cases)
    run.units.write_unformatted(unit, c.data(), c.size() * sizeof(double));
  run.units.rewind(unit);
  run.SPECIFICATIONS.IUNIT = unit;
  run.SPECIFICATIONS.IFMT = 3;
  return static_cast<int>(cases.size());
}

void INTFLL(int nvint, const std::int32_t* records, const double* weights, const double* means, double mark,
            int ninput, double* x) {
  for (int k = 0; k < nvint; ++k) {
    const std::int32_t* r = records + 4 * k;
    double& product = x[r[0] - 1];
    product = mark;
    double a = x[r[1] - 1], b = x[r[2] - 1];
    if (!(std::fabs(a) < mark) || !(std::fabs(b) < mark)) continue;
    if (r[1] <= ninput) a -= means[r[1] - 1];
    if (r[2] <= ninput) b -= means[r[2] - 1];
    product = (weights[2 * k] * a) * (weights[2 * k + 1] * b);
  }
}

}  // namespace zav
