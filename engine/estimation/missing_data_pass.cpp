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
#include <cstring>
#include <functional>
#include <vector>

#include "datain/group_data_reread.h"
#include "estimation/pass_context.h"
#include "report/data_scratch_layout.h"
#include "robust/satorra_zavezed.h"

namespace zav {

bool incomplete_ml_route_built(const Run& run, bool corrected_statistics) {
  const BWVarsRecord& b = run.BWVARS;
  const bool elliptical =
      run.SPECIFICATIONS.KKELS == 1 || run.SPECIFICATIONS.KKEGL == 1 || run.SPECIFICATIONS.KKEML == 1;
  // The corrected statistics take the information of the saturated
  // moments in the form of the parameters' (SE=FISHER or OBSERVED; the
  // exact form of incomplete data is not built). A mean structure takes
  // the augmented moments whole (TEST=MOMENT) or, its means saturated,
  // the covariances alone (TEST=COVARIANCE; the reader counts the free
  // intercepts against the constraints and NDV, so a constraint there
  // binds intercepts or ties one to another parameter, and the means stay
  // saturated for every value of the covariances' parameters).
  const bool robust =
      run.SPECIFICATIONS.JROBST <= 0 || (corrected_statistics && run.SPECIFICATIONS.JROBST == 1);
  return (b.IANALY == 0 || b.IANALY == 1) && run.SPECIFICATIONS.ITI == 3 && run.SPECIFICATIONS.ITF == 3 &&
         robust && !elliptical && b.IADF <= 1 && run.SPECIFICATIONS.KanoCorrection <= 0 &&
         run.CorrelationStructureCount <= 0 && raw_cases_input(run);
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
  // A simulation's replication of a population matrix has cases too: the
  // case loop filed them as raw data.
  const bool generated_cases = run.SPECIFICATIONS.INDATA != 3 && raw_cases_input(run);
  area.generated_cases = generated_cases;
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
    area.generated_cases = generated_cases;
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

namespace {

void set_pattern_bit(std::int32_t* bits, int words, int v, bool observed) {
  std::int32_t& word = bits[words - 1 - (v - 1) / 30];
  const std::int32_t bit = static_cast<std::int32_t>(1) << ((v - 1) % 30);
  word = observed ? (word | bit) : (word & ~bit);
}

}  // namespace

void incomplete_data_order(Run& run, IncompleteMl& ml, const std::int32_t* order) {
  const int P = ml.model, N = ml.data.ld;
  if (order == nullptr || P < 2 || N <= 0 || static_cast<int>(ml.means.size()) < P) return;
  // from[i]: the model place of the pass's variable i + 1.
  std::vector<int> from(static_cast<std::size_t>(P));
  std::vector<bool> seen(static_cast<std::size_t>(P) + 1, false);
  bool same = true;
  for (int i = 0; i < P; ++i) {
    const int o = order[i];
    if (o < 1 || o > P || seen[o]) return;
    seen[o] = true;
    from[i] = o;
    same = same && o == i + 1;
  }
  if (same) return;
  const std::size_t n = static_cast<std::size_t>(N);
  const std::vector<double> columns(ml.cases.begin(), ml.cases.begin() + static_cast<std::ptrdiff_t>(n * P));
  for (int i = 0; i < P; ++i)
    std::copy_n(columns.begin() + static_cast<std::ptrdiff_t>(n * (from[i] - 1)), n,
                ml.cases.begin() + static_cast<std::ptrdiff_t>(n * i));
  const MissingPatterns& pt = ml.data.patterns;
  std::vector<bool> observed(static_cast<std::size_t>(P));
  for (int u = 0; u < pt.count; ++u) {
    std::int32_t* bits = ml.bits.data() + static_cast<std::size_t>(u) * pt.words;
    for (int v = 1; v <= P; ++v) observed[v - 1] = pattern_observed(bits, pt.words, v);
    for (int i = 0; i < P; ++i) set_pattern_bit(bits, pt.words, i + 1, observed[from[i] - 1]);
  }
  const std::vector<double> means(ml.means.begin(), ml.means.begin() + P);
  for (int i = 0; i < P; ++i) ml.means[i] = means[from[i] - 1];
  // Each pattern's record: its count, the sums of pp variables and their
  // packed cross-products (pp beyond P under MISSING=TS's auxiliaries,
  // which keep their places).
  const int unit = ml.data.unit;
  ml.model_order_sums.clear();
  run.units.rewind(unit);
  for (int u = 0; u < pt.count; ++u) {
    std::vector<unsigned char> r;
    if (!run.units.read_unformatted(unit, r)) break;
    ml.model_order_sums.push_back(std::move(r));
  }
  run.units.rewind(unit);
  const auto place = [&](int i) { return i <= P ? from[i - 1] : i; };
  for (const std::vector<unsigned char>& r : ml.model_order_sums) {
    const std::size_t values = r.size() / sizeof(double);
    int pp = 0;
    while (1 + (pp + 1) + static_cast<std::size_t>(pp + 1) * (pp + 2) / 2 <= values) ++pp;
    std::vector<double> x(values), y;
    std::memcpy(x.data(), r.data(), values * sizeof(double));
    y = x;
    if (pp >= P) {
      for (int i = 1; i <= pp; ++i) {
        y[i] = x[place(i)];
        for (int j = 1; j <= i; ++j)
          y[1 + pp + packed_place(i, j)] = x[1 + pp + packed_place(place(i), place(j))];
      }
    }
    run.units.write_unformatted(unit, y.data(), values * sizeof(double));
  }
  run.units.rewind(unit);
}

void incomplete_data_restore(Run& run, IncompleteMl& ml) {
  if (ml.model_order_sums.empty()) return;
  const int unit = ml.data.unit;
  run.units.rewind(unit);
  for (const std::vector<unsigned char>& r : ml.model_order_sums)
    run.units.write_unformatted(unit, r.data(), r.size());
  run.units.rewind(unit);
  ml.model_order_sums.clear();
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
