// The pairs of a MULTILEVEL=ML run in the several-group phase. The groups
// are fitted to the expected complete-data within and between matrices of
// the two-level model at the current estimates, which each outer step
// recomputes: an EM algorithm whose fixed point is the two-level maximum
// likelihood. The model's test compares its two-level fit value with that
// of the saturated two-level model.
#include "estimation/two_level_pairs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "estimation/one_group_steps.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/symmetric_print.h"
#include "robust/residual_tests.h"

namespace zav {

namespace {

// The message of a pair that cannot be estimated; NERR + 1.
bool cannot_proceed(Run& run) {
  report_blank(run);
  report(run, " *** ZAVEZED-LIANG ML ANALYSIS CANNOT PROCEED.");
  report(run, "  SEE ERROR MESSAGES ABOVE.");
  run.NERR += 1;
  return false;
}

std::vector<double> copy_of(const double* x, int nv) {
  return std::vector<double>(x, x + static_cast<std::ptrdiff_t>(nv) * (nv + 1) / 2);
}

// ln|S| of a packed matrix of order nv into run.LogDetS of group g.
void log_determinant(Run& run, const std::vector<double>& S, int nv, int g, const char* name) {
  std::vector<double> work(S.size() + static_cast<std::size_t>(nv) + 1);
  double det = 0.0, logdet = 0.0;
  int info = 0;
  DPPDET(run, S.data(), nv, name, work.data(), det, logdet, info);
  run.LogDetS[g - 1] = logdet;
}

}  // namespace

const char* two_level_route_not_built(const Run& run) {
  if (run.SPECIFICATIONS.MultilevelMode != kMultilevelML) return nullptr;
  // Missing data and case weights never reach a pair: the specification
  // reader refuses MISSING= other than COMPLETE and WT= in multilevel runs
  // (errors 387 and 389, and the keywords it refuses under MULTILEVEL=ML),
  // the pre-pass leaves out the cases with a missing value, and the
  // two-level likelihood is of complete, unweighted clusters. The methods
  // never reach one either: the reader allows METHOD=ML or ML,ROBUST alone
  // (error 377). What is left is a job of an odd number of groups (GROUPS=
  // given without a /MODEL section): its last group has no partner, and a
  // within group without its between group has no two-level likelihood,
  // so the run is refused. The test keeps the route to what that
  // likelihood is.
  const bool built = run.SPECIFICATIONS.MissingMode == kMissingComplete && run.SPECIFICATIONS.ITF == 3 &&
                     run.SPECIFICATIONS.ITI == 3 &&
                     (run.SPECIFICATIONS.JROBST == 0 || run.SPECIFICATIONS.JROBST == 1) &&
                     run.SPECIFICATIONS.CaseWeighting == 0 && run.NGRDEF % 2 == 0;
  return built ? nullptr : "MULTILEVEL";
}

double two_level_cases(const Run& run) {
  double n = 0.0;
  for (int g = 1; g <= run.NGRDEF; g += 2) n += run.count(g, GC_NCASES);
  return n;
}

double two_level_group_weight(const Run& run, int g) {
  const double N = two_level_cases(run);
  if (g % 2 == 0) return 0.5 * run.count(g, GC_NCASES) / N;
  const double J = g < run.NGRDEF ? run.count(g + 1, GC_NCASES) : 0.0;
  return 0.5 * (run.count(g, GC_NCASES) - J) / N;
}

bool two_level_outer_step(Run& run, const std::vector<TwoLevelPairSlots>& pairs) {
  for (std::size_t k = 0; k < pairs.size() && k < run.TwoLevelPairs.size(); ++k) {
    const TwoLevelPairSlots& s = pairs[k];
    PairSlots slots{copy_of(s.within.residual, s.within.nv), copy_of(s.between.residual, s.between.nv),
                    copy_of(s.within.sample, s.within.nv), copy_of(s.between.sample, s.between.nv)};
    if (!SWSB(run, run.TwoLevelPairs[k], slots)) return cannot_proceed(run);
    std::copy(slots.residual_w.begin(), slots.residual_w.end(), s.within.residual);
    std::copy(slots.residual_b.begin(), slots.residual_b.end(), s.between.residual);
    std::copy(slots.sample_w.begin(), slots.sample_w.end(), s.within.sample);
    std::copy(slots.sample_b.begin(), slots.sample_b.end(), s.between.sample);
    log_determinant(run, slots.sample_w, s.within.nv, s.within.g, "WTHNCOVA");
    log_determinant(run, slots.sample_b, s.between.nv, s.between.g, "BTWNCOVA");
  }
  return true;
}

namespace {

// The central form of a packed moment matrix of order p whose last
// variable is the constant (entry (i, p) the mean of variable i): the
// covariances M_ij - M_ip M_jp, the means left in the last row. Its
// derivative d M goes to dM_ij - dM_ip M_jp - M_ip dM_jp when `dM` is
// given.
void central_moments(const std::vector<double>& M, int p, const double* dM, double* out) {
  const auto at = [](int i, int j) { return i * (i + 1) / 2 + j; };
  const int c = p - 1;
  for (int i = 0; i < p; ++i)
    for (int j = 0; j <= i; ++j) {
      const int e = at(i, j);
      if (i == c) {
        out[e] = dM ? dM[e] : M[e];
      } else if (dM) {
        out[e] = dM[e] - dM[at(c, i)] * M[at(c, j)] - M[at(c, i)] * dM[at(c, j)];
      } else {
        out[e] = M[e] - M[at(c, i)] * M[at(c, j)];
      }
    }
}

// The model's matrices of a pair: Sigma_W, the between moment matrix and
// Sigma_B (its central form with a mean structure), each residual + sample.
struct PairModel {
  int pw = 0, p = 0;
  std::size_t mw = 0, mp = 0;
  std::vector<double> sigma_w, moments, sigma_b;
};

PairModel pair_model(const TwoLevelPairSlots& s, bool mean_structure) {
  PairModel m;
  m.pw = s.within.nv;
  m.p = s.between.nv;
  m.mw = static_cast<std::size_t>(m.pw) * (m.pw + 1) / 2;
  m.mp = static_cast<std::size_t>(m.p) * (m.p + 1) / 2;
  m.sigma_w.resize(m.mw);
  m.moments.resize(m.mp);
  m.sigma_b.resize(m.mp);
  for (std::size_t e = 0; e < m.mw; ++e) m.sigma_w[e] = s.within.residual[e] + s.within.sample[e];
  for (std::size_t e = 0; e < m.mp; ++e) m.moments[e] = s.between.residual[e] + s.between.sample[e];
  if (mean_structure)
    central_moments(m.moments, m.p, nullptr, m.sigma_b.data());
  else
    m.sigma_b = m.moments;
  return m;
}

}  // namespace

bool two_level_information(Run& run, const TwoLevelPairSlots& s, std::size_t k, const double* within_columns,
                           int nw, const double* between_columns, int nb, int k0, double* H,
                           std::vector<double>* meat) {
  if (k >= run.TwoLevelPairs.size()) return cannot_proceed(run);
  const TwoLevelMoments& pair = run.TwoLevelPairs[k];
  const PairModel m = pair_model(s, pair.mean_structure);
  PairDerivatives delta;
  delta.within_count = nw;
  delta.between_count = nb;
  delta.within.assign(within_columns, within_columns + m.mw * static_cast<std::size_t>(nw));
  delta.between.assign(between_columns, between_columns + m.mp * static_cast<std::size_t>(nb));
  if (pair.mean_structure)
    for (int j = 0; j < nb; ++j)
      central_moments(m.moments, m.p, between_columns + m.mp * static_cast<std::size_t>(j),
                      delta.between.data() + m.mp * static_cast<std::size_t>(j));
  const int n = k0 + nw + nb;
  std::vector<double> params(static_cast<std::size_t>(n) * (n + 1) / 2, 0.0);
  if (!ASCOVP(run, pair, m.sigma_w, m.sigma_b, delta, k0, params)) return cannot_proceed(run);
  // ASCOVP's rows are 2/N_k times the information, N_k the pair's own
  // cases; the phase inverts the run's matrix with the divisor of all the
  // pairs' cases, so each pair's rows are carried to that scale (a pair's
  // standard errors do not depend on the other pairs' data).
  const double N = two_level_cases(run), scale = N > 0.0 ? pair.cases / N : 1.0;
  for (int i = k0 + 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::size_t e = static_cast<std::size_t>(i) * (i - 1) / 2 + static_cast<std::size_t>(j) - 1;
      H[e] = scale * params[e];
    }
  if (meat == nullptr || meat->empty()) return true;
  std::fill(params.begin(), params.end(), 0.0);
  if (!MMLINF(run, pair, XTRPRM(run, pair.perm, m.p, m.p), m.sigma_w, m.sigma_b, delta, k0, params) ||
      meat->size() < static_cast<std::size_t>(n) * (n + 1) / 2) {
    meat->clear();
    return true;
  }
  for (int i = k0 + 1; i <= n; ++i)
    for (int j = 1; j <= i; ++j) {
      const std::size_t e = static_cast<std::size_t>(i) * (i - 1) / 2 + static_cast<std::size_t>(j) - 1;
      (*meat)[e] += params[e];
    }
  return true;
}

double two_level_residual_statistic(Run& run, const TwoLevelPairSlots& s, std::size_t k,
                                    const double* within_columns, int nw, const double* between_columns,
                                    int nb) {
  if (k >= run.TwoLevelPairs.size()) return -9.0;
  const TwoLevelMoments& pair = run.TwoLevelPairs[k];
  const PairModel m = pair_model(s, pair.mean_structure);
  // ASCSAT lays the between moments out in the joint order (the within
  // variables first, in their order), so the saturated and the model's
  // between matrices and the between derivative columns are gathered into
  // it; the statistic does not depend on the order of the moments.
  const int none = 0;
  const int* perm = !pair.perm.empty() && pair.perm[0] > 0 ? pair.perm.data() : &none;
  const auto joint = [&](const double* x, double* out) {
    PRMCDV(x, static_cast<int>(m.mp), perm, false, out);
  };
  std::vector<double> sw = copy_of(s.within.sample, s.within.nv),
                      sb = copy_of(s.between.sample, s.between.nv);
  if (pair.mean_structure) {
    std::vector<double> rb = copy_of(s.between.residual, s.between.nv), v(static_cast<std::size_t>(m.p));
    MMANDS(rb.data(), sb.data(), v.data(), m.p, 4);
  }
  std::vector<double> sat_w, sat_b;
  int iterations = 0;
  if (LEESAT(run, pair, sw, sb, sat_w, sat_b, iterations) != 0) return -9.0;
  SaturatedCovariance cov;
  int status = ASCSAT(run, pair, XTRPRM(run, pair.perm, m.p, m.p), sat_w, sat_b, cov);
  // Within covariances, between covariances, then the means (the between
  // matrix's last row without the constant's own entry).
  const std::size_t mw = m.mw, mb = pair.mean_structure ? m.mp - 1 : m.mp, d = mw + mb;
  const int q = nw + nb;
  if (cov.result.size() != d * (d + 1) / 2 || sat_w.size() < mw || sat_b.size() < m.mp) return -9.0;
  std::vector<double> sample(d), sigma(d), delta(d * static_cast<std::size_t>(q), 0.0), column(m.mp),
      ordered(m.mp), sat_joint(m.mp), sigma_joint(m.mp);
  joint(sat_b.data(), sat_joint.data());
  joint(m.sigma_b.data(), sigma_joint.data());
  for (std::size_t e = 0; e < mw; ++e) {
    sample[e] = sat_w[e];
    sigma[e] = m.sigma_w[e];
  }
  for (std::size_t e = 0; e < mb; ++e) {
    sample[mw + e] = sat_joint[e];
    sigma[mw + e] = sigma_joint[e];
  }
  for (int j = 0; j < nw; ++j)
    std::copy(within_columns + mw * static_cast<std::size_t>(j), within_columns + mw * (j + 1U),
              delta.begin() + static_cast<std::ptrdiff_t>(d * static_cast<std::size_t>(j)));
  for (int j = 0; j < nb; ++j) {
    const double* dm = between_columns + m.mp * static_cast<std::size_t>(j);
    if (pair.mean_structure)
      central_moments(m.moments, m.p, dm, column.data());
    else
      column.assign(dm, dm + m.mp);
    joint(column.data(), ordered.data());
    std::copy(ordered.begin(), ordered.begin() + static_cast<std::ptrdiff_t>(mb),
              delta.begin() + static_cast<std::ptrdiff_t>(d * static_cast<std::size_t>(nw + j) + mw));
  }
  double statistic = -9.0;
  YUANTEE(run, {delta.data(), static_cast<int>(d), static_cast<int>(d), q}, cov.result.data(), sample.data(),
          sigma.data(), static_cast<int>(pair.sizes.size()), status, statistic);
  return statistic;
}

namespace {

// Packed (lower triangle by rows) position of (i, j), from 1.
std::size_t packed_index(long i, long j) {
  return static_cast<std::size_t>(i >= j ? i * (i - 1) / 2 + j - 1 : j * (j - 1) / 2 + i - 1);
}

// M B M over the pivoted parameters only (packed NP): one on a bound or
// held out has no sampling variance.
std::vector<double> pivoted_sandwich(const double* M, const std::int32_t* status, int NP,
                                     const std::vector<double>& meat) {
  const std::size_t size = static_cast<std::size_t>(NP) * (NP + 1) / 2;
  std::vector<double> inverse(size, 0.0), cov(size, 0.0), work(static_cast<std::size_t>(NP) + 1);
  for (int i = 1; i <= NP; ++i)
    for (int j = 1; j <= i; ++j)
      if (status[i - 1] == -20 && status[j - 1] == -20) inverse[packed_index(i, j)] = M[packed_index(i, j)];
  std::vector<int> kd(static_cast<std::size_t>(NP) + 1);
  INITKD(kd.data(), NP);
  MLPMTX(meat.data(), cov.data(), inverse.data(), kd.data(), NP, work.data());
  return cov;
}

}  // namespace

int two_level_robust(Run& run, std::vector<RobustGroup>& groups, const double* M, const std::int32_t* status,
                     int NP, const std::vector<double>& meat, std::vector<double>& run_covariance) {
  const std::size_t size = static_cast<std::size_t>(NP) * (NP + 1) / 2;
  const double N = standard_error_divisor(run);
  run_covariance.clear();
  if (groups.empty() || NP < 1 || meat.size() < size || !(N > 0.0)) return 0;
  const std::vector<double> cov = pivoted_sandwich(M, status, NP, meat);
  run_covariance.resize(size);
  for (std::size_t k = 0; k < size; ++k) run_covariance[k] = cov[k] / N;
  run.Traces = RobustTraces{-9.0, -9.0, -9.0, -9.0, -9.0, -9.0, -9.0};
  for (RobustGroup& rg : groups) {
    make_group_current(run, rg.g);
    std::vector<double> block(static_cast<std::size_t>(rg.np) * (rg.np + 1) / 2, 0.0);
    for (int i = 1; i <= rg.np; ++i)
      for (int j = 1; j <= i; ++j) block[packed_index(i, j)] = cov[packed_index(rg.k0 + i, rg.k0 + j)] / N;
    keep_robust_covariance(run, *rg.phase, block);
    rg.phase->robust_kind = 1;
  }
  make_group_current(run, groups.front().g);
  return 1;
}

std::vector<double> two_level_intraclass(Run& run, const TwoLevelPairSlots& s, std::size_t k) {
  if (k >= run.TwoLevelPairs.size()) return {};
  const TwoLevelMoments& pair = run.TwoLevelPairs[k];
  const PairModel m = pair_model(s, pair.mean_structure);
  const std::vector<double> icc =
      MBINTR(run, static_cast<int>(m.mp), m.pw, m.sigma_w.data(), m.sigma_b.data(), pair.perm, kMultilevelML);
  // MBINTR's values follow the within group's model order (its dependent
  // variables first); the report pairs them with labels in ascending
  // variable order, so they are sorted by variable number.
  std::vector<int> codes(static_cast<std::size_t>(run.BWVARS.NDV + run.BWVARS.NIV));
  if (codes.size() != icc.size()) return icc;
  SETDX(run, codes.data());
  std::vector<std::size_t> place(icc.size());
  for (std::size_t i = 0; i < place.size(); ++i) place[i] = i;
  std::stable_sort(place.begin(), place.end(),
                   [&](std::size_t a, std::size_t b) { return codes[a] < codes[b]; });
  std::vector<double> ascending(icc.size());
  for (std::size_t i = 0; i < place.size(); ++i) ascending[i] = icc[place[i]];
  return ascending;
}

bool two_level_totals(Run& run, const std::vector<TwoLevelPairSlots>& pairs, TwoLevelTotals& out) {
  out = TwoLevelTotals();
  bool failed = false;
  const int current = run.IGROUP;
  for (std::size_t k = 0; k < pairs.size() && k < run.TwoLevelPairs.size(); ++k) {
    const TwoLevelPairSlots& s = pairs[k];
    const TwoLevelMoments& pair = run.TwoLevelPairs[k];
    // The cases are read through the variable map, formed with the within
    // group current.
    make_group_current(run, s.within.g);
    const std::vector<int> map = XTRPRM(run, pair.perm, s.between.nv, s.between.nv);
    std::vector<double> rw = copy_of(s.within.residual, s.within.nv),
                        sw = copy_of(s.within.sample, s.within.nv);
    std::vector<double> rb = copy_of(s.between.residual, s.between.nv),
                        sb = copy_of(s.between.sample, s.between.nv);
    // The between matrices in central form, the means in the last row.
    if (pair.mean_structure) {
      std::vector<double> v(static_cast<std::size_t>(s.between.nv));
      MMANDS(rb.data(), sb.data(), v.data(), s.between.nv, 4);
    }
    std::vector<double> sat_w, sat_b;
    int iterations = 0;
    if (LEESAT(run, pair, sw, sb, sat_w, sat_b, iterations) != 0) failed = true;
    double fit = 0.0;
    if (LEEFIT(run, pair, map, sat_w, sat_b, fit) != 0) failed = true;
    out.saturated += fit;
    for (std::size_t e = 0; e < rw.size(); ++e) rw[e] += sw[e];
    for (std::size_t e = 0; e < rb.size(); ++e) rb[e] += sb[e];
    if (LEEFIT(run, pair, map, rw, rb, fit) != 0) failed = true;
    out.model += fit;
    out.saturated_w.push_back(sat_w);
    out.saturated_b.push_back(sat_b);
  }
  if (current >= 1 && run.IGROUP != current) make_group_current(run, current);
  return failed ? cannot_proceed(run) : true;
}

void two_level_saturated_report(Run& run, const TwoLevelTotals& totals, std::size_t k,
                                const TwoLevelLabels& within, const TwoLevelLabels& between, bool means) {
  if (k >= totals.saturated_w.size() || k >= totals.saturated_b.size()) return;
  // With several pairs the heading names the pair.
  if (run.NGRDEF > 2) GAJO(run, 0, 0);
  auto matrix = [&](const std::string& title, const std::vector<double>& source, const TwoLevelLabels& l) {
    const int n = static_cast<int>(l.codes.size());
    if (source.size() < static_cast<std::size_t>(n) * (n + 1) / 2) return;
    report_blank(run);
    report_blank(run);
    report(run, "  " + title);
    std::vector<double> shown(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n) * (n + 1) / 2);
    std::vector<std::int32_t> codes(l.codes), perm(static_cast<std::size_t>(n) + 1, 0);
    PRISYM(run, shown.data(), l.labels.data(), shown.data(), codes.data(), perm.data(), 0, n);
    ZVIDBL(run, title, shown.data(), 1, static_cast<int>(shown.size()));
  };
  matrix(std::string("ESTIMATED WITHIN") + "-CLUSTERS COVARIANCE" + " MATRIX FOR SATURATED MODEL",
         totals.saturated_w[k], within);
  matrix(std::string("ESTIMATED BETWEEN") + "-CLUSTERS COVARIANCE" + (means ? "/MEAN" : "") +
             " MATRIX FOR SATURATED MODEL",
         totals.saturated_b[k], between);
}

std::vector<int> XTRPRM(const Run& run, const std::vector<int>& perm, int n, int m) {
  std::vector<int> map(static_cast<std::size_t>(std::max(n, 0)));
  const std::size_t packed = static_cast<std::size_t>(std::max(m, 0)) * (m + 1) / 2;
  for (int i = 1; i <= n; ++i) {
    if (perm.empty() || perm[0] <= 0) {
      map[i - 1] = i;
      continue;
    }
    // Variable i's diagonal element, and the variable whose diagonal the
    // permutation puts there; a position past the vector has none.
    const std::size_t diagonal = static_cast<std::size_t>(i) * (i + 1) / 2;
    const int target = diagonal <= perm.size() && diagonal <= packed ? perm[diagonal - 1] : 0;
    int j = 1;
    while (j <= m && j * (j + 1) / 2 != target) ++j;
    map[i - 1] = j;
  }
  if (n >= 1 && constant_in_variables(run.BWVARS.IANALY)) map[n - 1] = 0;
  return map;
}

std::vector<double> MBINTR(Run& run, int npack, int p, const double* W, const double* B,
                           const std::vector<int>& perm, int mode) {
  std::vector<double> work(B, B + npack);
  if (mode == kMultilevelML && !perm.empty() && perm[0] > 0) {
    std::vector<int> ip(perm);
    PRMUDV(run, work.data(), npack, ip.data());
  }
  std::vector<double> icc(static_cast<std::size_t>(p), 0.0);
  for (int i = 1; i <= p; ++i) {
    const int k = i * (i + 1) / 2 - 1;
    icc[i - 1] = work[k] / (work[k] + W[k]);
  }
  return icc;
}

}  // namespace zav

namespace zav {

bool muml_run(const Run& run) {
  return run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML && run.GeneratedModelRead;
}

bool muml_correction(Run& run, const TwoLevelPairSlots& s, const double* between_columns, int nw, int nb,
                     int k0, std::vector<double>& meat) {
  // The between group of the generated file holds the constant last when
  // it carries the means (its central form's first p(p+1)/2 entries are
  // the covariances); the within group may hold a constant of zero means.
  const int pb = s.between.nv, pw = s.within.nv;
  const int p = pb > pw ? pw : pb;
  if (p < 1 || pb - p > 1 || pw - p > 1) return false;
  const std::size_t m = static_cast<std::size_t>(p) * (p + 1) / 2,
                    mb = static_cast<std::size_t>(pb) * (pb + 1) / 2;
  const double c = run.MumlScaleTable[s.between.g];
  if (!(c > 0.0)) return false;
  std::vector<double> moments(mb), central(mb), within(static_cast<std::size_t>(pw) * (pw + 1) / 2),
      sigma_b(m), column(mb);
  for (std::size_t e = 0; e < mb; ++e) moments[e] = s.between.residual[e] + s.between.sample[e];
  for (std::size_t e = 0; e < within.size(); ++e) within[e] = s.within.residual[e] + s.within.sample[e];
  if (pb > p)
    central_moments(moments, pb, nullptr, central.data());
  else
    central = moments;
  std::vector<double> sigma_w(within.begin(), within.begin() + static_cast<std::ptrdiff_t>(m));
  if (pw > p) {
    std::vector<double> w(within.size());
    central_moments(within, pw, nullptr, w.data());
    sigma_w.assign(w.begin(), w.begin() + static_cast<std::ptrdiff_t>(m));
  }
  // The between group's matrix is already Sigma_W + c Sigma_B: MUMLINF is
  // given the between level's own matrix and the between group's
  // derivatives over c, so that its Sigma_C and Delta_C are the group's
  // own; the within group's sample matrix keeps its Wishart variance, so
  // its columns add nothing.
  for (std::size_t e = 0; e < m; ++e) sigma_b[e] = (central[e] - sigma_w[e]) / c;
  PairDerivatives delta;
  delta.within_count = nw;
  delta.between_count = nb;
  delta.within.assign(m * static_cast<std::size_t>(nw), 0.0);
  delta.between.assign(m * static_cast<std::size_t>(nb), 0.0);
  for (int j = 0; j < nb; ++j) {
    const double* dm = between_columns + mb * static_cast<std::size_t>(j);
    if (pb > p)
      central_moments(moments, pb, dm, column.data());
    else
      column.assign(dm, dm + mb);
    for (std::size_t e = 0; e < m; ++e) delta.between[m * static_cast<std::size_t>(j) + e] = column[e] / c;
    // The constant's row of the column: the derivatives of the means.
    if (pb > p)
      for (int v = 0; v < p; ++v) delta.between_means.push_back(dm[static_cast<std::size_t>(p) * pb / 2 + v]);
  }
  MumlCorrection muml;
  muml.scale = c;
  muml.dispersion = run.MumlDispersionTable[s.between.g];
  for (int g = 1; g <= run.NGRDEF; ++g) muml.total_cases += run.count(g, GC_NCASES);
  muml.between_cases = static_cast<int>(run.count(s.between.g, GC_NCASES));
  if (muml.between_cases < 2) return false;
  return MUMLINF(run, p, sigma_w, sigma_b, delta, muml, k0, meat);
}

void muml_sandwich(double* M, const std::int32_t* status, int NP, const std::vector<double>& meat) {
  const std::size_t size = static_cast<std::size_t>(NP) * (NP + 1) / 2;
  if (NP < 1 || meat.size() < size) return;
  // The sweep leaves minus the inverse; the product's sign is restored.
  const std::vector<double> cov = pivoted_sandwich(M, status, NP, meat);
  for (int i = 1; i <= NP; ++i)
    for (int j = 1; j <= i; ++j)
      if (status[i - 1] == -20 && status[j - 1] == -20) M[packed_index(i, j)] = -cov[packed_index(i, j)];
}

}  // namespace zav
