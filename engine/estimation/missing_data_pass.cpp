// The incomplete data of a MISSING=ML pass: read back from the group file,
// the model's -2 ln L at the current moments (FUNSUB) and the expectation
// step that gives the iteration its moments (CEXPECT).
//
// The iteration minimises the normal-theory ML function of the expected
// moments of the last expectation step; its gradient at the current
// estimates is that of the observed-data likelihood (Dempster, Laird and
// Rubin 1977, the Fisher identity), and the line search compares -2 ln L of
// the observed data, so each accepted step raises the likelihood. Without
// a mean structure the means are saturated and take their expectation at
// every step.
#include <algorithm>
#include <functional>
#include <vector>

#include "datain/group_data_reread.h"
#include "estimation/pass_context.h"
#include "report/data_scratch_layout.h"

namespace zav {

bool incomplete_ml_route_built(const Run& run, bool corrected_statistics) {
  const BWVarsRecord& b = run.BWVARS;
  const bool elliptical =
      run.SPECIFICATIONS.KKELS == 1 || run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
  // The corrected statistics take the information of the saturated
  // moments in the form of the parameters' (SE=FISHER or OBSERVED; the
  // exact form of incomplete data is not built). A mean structure takes
  // the augmented moments whole (TEST=MOMENT).
  const bool moments = b.IANALY == 0 || (b.IANALY == 1 && run.SPECIFICATIONS.TestMoment == 1);
  const bool robust =
      run.SPECIFICATIONS.JROBST <= 0 || (corrected_statistics && run.SPECIFICATIONS.JROBST == 1 && moments &&
                                         b.NAUX == 0 && run.SPECIFICATIONS.ISEOPT != 3);
  return (b.IANALY == 0 || b.IANALY == 1) && run.SPECIFICATIONS.ITI == 3 && run.SPECIFICATIONS.ITF == 3 &&
         robust && !elliptical && b.IADF <= 1 && run.SPECIFICATIONS.KanoCorrection <= 0 &&
         run.CorrelationStructureCount <= 0 && run.SPECIFICATIONS.INDATA == 3 &&
         !(run.REDGRD != 0 && run.RunTotals.JNCON > 0);
}

bool incomplete_data_load(Run& run, IncompleteMl& ml, const std::function<void()>& position) {
  const BWVarsRecord& b = run.BWVARS;
  const int unit = run.IOUNIT.scratch29;
  if (!run.units.is_open(unit)) return false;
  const int nv = b.NCASEV, nvt = b.NV;
  const DataScratchLayout layout = data_scratch_layout(run, true, nv, nvt, 0);
  const std::int32_t kept_cases = run.SPECIFICATIONS.KNNN;
  const int words = std::max<int>(b.NCASEB, (nv + 29) / 30);
  GroupDataArea area;
  area.nvt = area.nvm = nvt;
  area.nv = nv;
  area.want_categorical = false;
  const auto to_group = [&] {
    if (position)
      position();
    else
      run.units.rewind(unit);
  };
  to_group();
  READDA(run, area, unit);
  const int N = area.ncases, patterns = area.npatterns;
  if (area.ok && N > 0 && patterns > 0) {
    ml.cases.assign(static_cast<std::size_t>(N) * std::max(layout.case_columns, nv), 0.0);
    ml.bits.assign(static_cast<std::size_t>(words) * patterns, 0);
    ml.ends.assign(static_cast<std::size_t>(patterns), 0);
    ml.means.assign(static_cast<std::size_t>(nvt) + 1, 0.0);
    area = GroupDataArea{};
    area.nvt = area.nvm = nvt;
    area.nv = nv;
    area.ld = N;
    area.want_categorical = false;
    area.cases = ml.cases.data();
    area.means = ml.means.data();
    area.pattern_words = words;
    area.pattern_bits = ml.bits.data();
    area.pattern_ends = ml.ends.data();
    to_group();
    READDA(run, area, unit);
  }
  run.units.rewind(unit);
  run.SPECIFICATIONS.KNNN = kept_cases;
  if (!area.ok || N <= 0 || patterns <= 0) return false;
  ml.columns = nv;
  ml.model = b.NVOBS;
  ml.moment = moment_form(run);
  ml.data.cases = ml.cases.data();
  ml.data.ld = N;
  ml.data.patterns = MissingPatterns{ml.bits.data(), words, ml.ends.data(),
                                     patterns,       nv,    run.SPECIFICATIONS.CaseWeighting > 0 ? nv : 0};
  ml.data.complete_cases = area.complete;
  ml.data.weight_total = area.weight_total;
  ml.data.unit = run.IOUNIT.scratch28;
  return true;
}

void incomplete_moments(const IncompleteMl& ml, const double* sigma, const double* means,
                        std::vector<double>& mu, std::vector<double>& cov) {
  const int P = ml.model;
  mu.assign(static_cast<std::size_t>(P) + 1, 0.0);
  cov.assign(static_cast<std::size_t>(P) * (P + 1) / 2 + 1, 0.0);
  for (int i = 1; i <= P; ++i) mu[i - 1] = ml.moment ? sigma[packed_place(P + 1, i)] : means[i - 1];
  for (int i = 1; i <= P; ++i)
    for (int j = 1; j <= i; ++j)
      cov[packed_place(i, j)] = sigma[packed_place(i, j)] - (ml.moment ? mu[i - 1] * mu[j - 1] : 0.0);
}

double incomplete_value(Run& run, IncompleteMl& ml, const double* sigma, const double* means, int iteration,
                        bool& bad) {
  const int P = ml.model;
  std::vector<double> mu, cov;
  incomplete_moments(ml, sigma, means, mu, cov);
  return FUNSUB(run, ml.data, ml.columns, P, mu.data(), cov.data(), iteration, bad);
}

int expectation_step(Run& run, IncompleteMl& ml, const double* sigma, double* means, double* S) {
  const int P = ml.model, h = ml.moment ? P + 1 : P;
  const std::size_t h2 = static_cast<std::size_t>(h) * (h + 1) / 2;
  std::vector<double> m(static_cast<std::size_t>(h) + 1), cross(h2 + 1), moments(sigma, sigma + h2);
  if (ml.moment) moments[h2 - 1] = 1.0;
  if (!ml.moment) std::copy(means, means + P, m.begin());
  const int status = CEXPECT(run, ml.data, h, P, ml.moment, false, moments.data(), m.data(), cross.data(), S);
  if (!ml.moment) std::copy(m.begin(), m.begin() + P, means);
  return status;
}

}  // namespace zav
