// The start of a mixture of normal distributions: the k-means partition of
// the cases (KBUILD, KMEANS, SINGLE), the EM fit of an unstructured
// K-component normal mixture from that partition and from random
// subsamples of it (MIXSGMA, MIXRAND), the posterior ratio (FJRATIO) and
// the log-likelihood (MIXLOG). The EM steps are those of a finite normal
// mixture (McLachlan and Peel 2000, section 2.8): posteriors tau_ij =
// pi_j f_j(x_i) / sum_k pi_k f_k(x_i), then fractions as mean posteriors
// and each component's weighted means and covariances (divisor the total
// weight, MIXCOV).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "missing/missing_internal.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

// The single-precision 174.65: the largest exponent taken, and ln 0.
constexpr double kExponentCut = 174.64999389648438;
// A value at or above this counts as absent in the k-means steps; it is also the distance a
// cluster must not exceed to be chosen.
constexpr double kMissingMark = 1.0e30;
constexpr double kHalfLog2Pi = 0.9189385332046728;

// Variable v is 0-based within the mixture variables, while positions holds 1-based columns of the
// record, hence the -1.
double value(const MixtureCases& x, int i, int v) {
  return x.values[static_cast<std::size_t>(i) * x.M + static_cast<std::size_t>(x.positions[v] - 1)];
}

// -0.5 (ln det Sigma_j + d' Sigma_j^-1 d), d = x_i - mu_j.
double half_log_kernel(const MixtureCases& x, const MixtureFit& fit, int i, int j, std::vector<double>& d) {
  const int p = static_cast<int>(x.positions.size());
  const std::size_t ps = static_cast<std::size_t>(p) * (p + 1) / 2;
  // d is scratch of length p supplied by the caller, so the loops over cases and groups do not
  // allocate on every call.
  for (int a = 0; a < p; ++a) d[a] = value(x, i, a) - fit.means[static_cast<std::size_t>(j) * p + a];
  return -0.5 * (fit.log_det[j] + QFORM(d.data(), fit.inverse.data() + j * ps, p));
}

}  // namespace

// Adds x to running statistics without keeping the earlier values. A count of 0 overwrites all the
// others, so a caller restarts a cluster by clearing the count alone.
void SINGLE(double x, double& count, double& mean, double& sd, double& min, double& max, double& ss) {
  if (count == 0.0) {
    count = 1.0;
    mean = min = max = x;
    ss = sd = 0.0;
    return;
  }
  count += 1.0;
  mean += (x - mean) / count;
  // The mean is already the new one here, and count / (count - 1) makes up for that. Values 2 then
  // 4 give mean 3 and ss = 2 * 1 / 1 = 2, hence sd = sqrt(2 / 2) = 1.
  ss += count * (x - mean) * (x - mean) / (count - 1.0);
  sd = std::sqrt(ss / count);
  min = std::min(min, x);
  max = std::max(max, x);
}

// Puts one case in its nearest cluster and adds it to that cluster's statistics. A positive
// assigned on entry fixes the cluster; 0 searches clusters 1 to KC. Distances use the centres in
// row 1 of stats, while the updates go to rows 2 to 7 (count, mean, sd, min, max, sum of squares),
// so the centres stand still during a pass.
double KMEANS(const double* row, int KC, double missing, ClusterStatistics& stats, int& assigned) {
  const int p = stats.p;
  const int first = assigned > 0 ? assigned : 1, last = assigned > 0 ? assigned : KC;
  double best = missing;
  int chosen = first;
  for (int c = first; c <= last; ++c) {
    double sum = 0.0, count = 0.0;
    for (int v = 1; v <= p; ++v) {
      if (row[v - 1] >= missing) continue;
      const double d = row[v - 1] - stats.at(1, v, c);
      sum += d * d;
      count += 1.0;
    }
    // Root mean square over the values present, so cases with different numbers of missing values
    // compare on one scale. The tiny addend avoids 0 / 0 for a case with nothing present: its
    // distance is 0 to every cluster, and the tie rule sends it to the last one.
    const double dist = std::sqrt(sum / (count + 2.22e-16));
    // Not greater: ties go to the later cluster.
    if (dist <= best) {
      best = dist;
      chosen = c;
    }
  }
  assigned = chosen;
  for (int v = 1; v <= p; ++v)
    if (row[v - 1] < missing)
      SINGLE(row[v - 1], stats.at(2, v, chosen), stats.at(3, v, chosen), stats.at(4, v, chosen),
             stats.at(5, v, chosen), stats.at(6, v, chosen), stats.at(7, v, chosen));
  return best;
}

// Grows the partition from one cluster to K. For each KC the cases are reassigned until the
// centres stop moving or pass_limit is reached, then one cluster is split to give the starting
// centres for KC + 1. known, if given, needs an entry for every case.
std::vector<int> kmeans_partition(const MixtureCases& x, int K, int pass_limit,
                                  const std::vector<int>* known) {
  const int p = static_cast<int>(x.positions.size()), N = x.N;
  ClusterStatistics st;
  st.p = p;
  st.clusters = K + 1;
  st.A.assign(static_cast<std::size_t>(7) * p * (K + 1), 0.0);
  std::vector<double> rows(static_cast<std::size_t>(N) * p);
  for (int i = 0; i < N; ++i)
    for (int v = 0; v < p; ++v) rows[static_cast<std::size_t>(i) * p + v] = value(x, i, v);
  // A known group takes effect once its cluster exists: a case known to be in group 3 is placed
  // freely while KC is 1 or 2 and pinned from KC = 3 on.
  auto fixed = [&](int i, int KC) {
    const int k = known ? (*known)[i] : 0;
    return k >= 1 && k <= KC ? k : 0;
  };
  std::vector<int> assignment(N, 0);
  for (int KC = 1; KC <= K; ++KC) {
    for (int pass = 1; pass <= pass_limit; ++pass) {
      // Row 1 holds the centres the last pass used and row 3 the means it produced. Exact equality
      // can be reached because unchanged assignments add the same cases in the same order and so
      // repeat the same means.
      if (pass > 1) {
        bool settled = true;
        for (int c = 1; c <= KC && settled; ++c)
          for (int v = 1; v <= p; ++v)
            if (st.at(1, v, c) != st.at(3, v, c)) {
              settled = false;
              break;
            }
        if (settled) break;
      }
      for (int c = 1; c <= KC; ++c)
        for (int v = 1; v <= p; ++v) {
          // Clearing the count makes SINGLE start afresh, while the old mean survives until the
          // first case arrives. A cluster that receives no case therefore keeps its centre.
          st.at(2, v, c) = 0.0;
          st.at(1, v, c) = st.at(3, v, c);
        }
      for (int i = 0; i < N; ++i) {
        // Has to be reset in every pass: KMEANS would take the cluster left from the previous pass
        // as a pin, and no case could move.
        assignment[i] = fixed(i, KC);
        KMEANS(rows.data() + static_cast<std::size_t>(i) * p, KC, kMissingMark, st, assignment[i]);
      }
    }
    if (KC == K) break;
    // The split: the cluster holding the largest standard deviation (ties
    // to the later in the scan) is divided at its centre, variable by
    // variable; pinned cases stay in it.
    int split = 1;
    // Below any standard deviation, so a cluster is still chosen when all of them are 0.
    double largest = -1.0;
    for (int v = 1; v <= p; ++v)
      for (int c = 1; c <= KC; ++c)
        if (st.at(4, v, c) >= largest) {
          largest = st.at(4, v, c);
          split = c;
        }
    const int added = KC + 1;
    // Rows 2 and 3 are reused to gather the two halves' means. Row 1 of the split cluster is left
    // alone because it is the dividing point below.
    for (int v = 1; v <= p; ++v)
      for (int c : {split, added}) st.at(2, v, c) = st.at(3, v, c) = 0.0;
    for (int i = 0; i < N; ++i) {
      if (assignment[i] != split) continue;
      const bool pinned = fixed(i, KC) == split;
      for (int v = 1; v <= p; ++v) {
        const double xv = rows[static_cast<std::size_t>(i) * p + v - 1];
        if (xv >= kMissingMark) continue;
        // Each variable is divided separately, so one case can feed both halves. With centre (5,
        // 5), the case (7, 3) gives its 7 to the added cluster and its 3 to the split one. Only
        // starting centres come from this; the next pass assigns the cases.
        const int c = !pinned && xv >= st.at(1, v, split) ? added : split;
        st.at(2, v, c) += 1.0;
        st.at(3, v, c) += xv;
      }
    }
    for (int v = 1; v <= p; ++v)
      for (int c : {split, added})
        if (st.at(2, v, c) != 0.0) st.at(3, v, c) /= st.at(2, v, c);
  }
  return assignment;
}

// Returns f_j / sum_k pi_k f_k for case i without the factor pi_j, which mixture_em multiplies in.
// Working with differences of log kernels cancels the 2 pi constant and keeps tiny densities from
// underflowing. With two equal fractions and equal kernels S = 0.5 + 0.5 = 1, and the posterior is
// 0.5 * 1.
double FJRATIO(const MixtureCases& x, const MixtureFit& fit, int i, int j) {
  const int K = static_cast<int>(fit.fractions.size());
  std::vector<double> d(x.positions.size());
  const double aj = half_log_kernel(x, fit, i, j, d);
  double S = 0.0;
  for (int k = 0; k < K; ++k) {
    if (!(fit.fractions[k] > 0.0)) continue;
    if (k == j) {
      S += fit.fractions[j];
      continue;
    }
    const double e = half_log_kernel(x, fit, i, k, d) - aj;
    // Another component is so much denser at this case that the ratio is 0 for practical purposes,
    // and the exponential is not taken.
    if (e > kExponentCut) return 0.0;
    S += fit.fractions[k] * std::exp(e);
  }
  return 1.0 / S;
}

double MIXLOG(const MixtureCases& x, const MixtureFit& fit) {
  const int K = static_cast<int>(fit.fractions.size()), p = static_cast<int>(x.positions.size());
  std::vector<double> l(K), c(K), d(p);
  // A component of fraction 0 gets a large negative finite logarithm in place of minus infinity.
  for (int j = 0; j < K; ++j) l[j] = fit.fractions[j] > 0.0 ? std::log(fit.fractions[j]) : -kExponentCut;
  double L = 0.0;
  for (int i = 0; i < x.N; ++i) {
    // Less the case's largest term, not less a fixed floor: a case far
    // from every component keeps a finite likelihood.
    double m = -HUGE_VAL;
    for (int j = 0; j < K; ++j) {
      c[j] = l[j] + half_log_kernel(x, fit, i, j, d);
      m = std::max(m, c[j]);
    }
    double s = 0.0;
    // The largest term contributes exp(0) = 1, so s lies between 1 and K and its logarithm is
    // finite. For c = (-1000, -1001) both plain exponentials would underflow to 0; here s = 1.3679
    // and the case adds -1000 + 0.3133.
    for (int j = 0; j < K; ++j) s += std::exp(c[j] - m);
    L += m + std::log(s);
  }
  return L - kHalfLog2Pi * p * x.N;
}

// Draws a random subsample of each cluster by giving the cases left out a negative sign. The
// cluster number survives in the absolute value, so the next call starts again from the full
// partition. Returns 1, with no case marked, when a cluster has fewer than p + 1 cases, the least
// that can give a nonsingular covariance matrix of p variables.
int MIXRAND(Run& run, int p, int K, std::vector<int>& assignment) {
  const int m0 = p + 1;
  std::vector<int> target(K, 0), remaining(K, 0);
  for (int& a : assignment) {
    a = std::abs(a);
    if (a >= 1 && a <= K) ++remaining[a - 1];
  }
  for (int j = 0; j < K; ++j) {
    if (remaining[j] < m0) return 1;
    double u = 0.0;
    RANDU(run, 1, &u);
    // Between p + 1 cases and the smaller of 10 (p + 1) and the whole cluster. With p = 2, 50
    // cases and u = 0.5: 3 + 0.5 * 27 = 16.5, cut to 16.
    target[j] = static_cast<int>(m0 + u * (std::min(10 * m0, remaining[j]) - m0));
  }
  // Sequential selection: exactly target_j of cluster j's cases stay.
  for (int& a : assignment) {
    if (a < 1 || a > K) continue;
    const int j = a - 1;
    double u = 0.0;
    RANDU(run, 1, &u);
    // The chance is the cases still wanted over the cases not yet visited. To keep 2 of 4, the
    // first stays with chance 1/2; the next then has 1/3 if it stayed and 2/3 if it did not.
    if (u > static_cast<double>(target[j]) / remaining[j])
      a = -a;
    else
      --target[j];
    --remaining[j];
  }
  return 0;
}

namespace {

void cannot_proceed(Run& run, int number, const std::string& first, const std::vector<std::string>& more) {
  // Set before the message is considered, so the failure is recorded even when SHOWMSG suppresses
  // the text.
  run.NERR = 1;
  if (!SHOWMSG(run, 1, number)) return;
  report_blank(run);
  report(run, " *** ERROR *** MIXTURE SEM CANNOT PROCEED BECAUSE " + first);
  for (const std::string& line : more) report(run, std::string(15, ' ') + line);
}

}  // namespace

// Runs EM from a partition into f and L. Cases with a negative sign count neither in the starting
// fractions nor in the first moments, but from the second iteration on every case enters through
// its posteriors. Returns false when a component's covariance matrix cannot be inverted; f is then
// only partly renewed. Reaching 100 iterations still returns true.
bool mixture_em(Run& run, const MixtureCases& x, int K, const std::vector<int>& assignment, MixtureFit& f,
                double& L, double& Lprev) {
  const int N = x.N, p = static_cast<int>(x.positions.size());
  const std::size_t ps = static_cast<std::size_t>(p) * (p + 1) / 2;
  f.fractions.assign(K, 0.0);
  f.means.assign(static_cast<std::size_t>(p) * K, 0.0);
  f.cov.assign(ps * K, 0.0);
  f.inverse.assign(ps * K, 0.0);
  f.log_det.assign(K, 0.0);
  int positive = 0;
  for (int a : assignment)
    if (a > 0) {
      ++positive;
      if (a <= K) f.fractions[a - 1] += 1.0;
    }
  for (double& pi : f.fractions) pi /= positive;
  std::vector<double> tau(static_cast<std::size_t>(N) * K, 0.0), mean, cov;
  std::vector<int> ipv(p);
  std::vector<double> w1(p), w2(p);
  for (int t = 0; t < 100; ++t) {
    for (int j = 0; j < K; ++j) {
      // tau keeps one column of N cases per group, so a group's weights are a contiguous slice. At
      // t = 0 it is still all zero and the assignment is used instead.
      MIXCOV(x, j + 1, assignment, t > 0, tau.data() + static_cast<std::size_t>(j) * N, mean, cov);
      std::copy(mean.begin(), mean.end(), f.means.begin() + static_cast<std::ptrdiff_t>(j) * p);
      std::copy(cov.begin(), cov.end(), f.cov.begin() + static_cast<std::ptrdiff_t>(j * ps));
      // INVSYM inverts in place, so it works on a copy and f.cov keeps the matrix itself for the
      // caller.
      std::copy(cov.begin(), cov.end(), f.inverse.begin() + static_cast<std::ptrdiff_t>(j * ps));
      double det = 0.0;
      int code = 0;
      INVSYM(run, p, f.inverse.data() + j * ps, {ipv.data(), w1.data(), w2.data()}, run.TECH.TOL, -1,
             "SIGMAJ  ", f.log_det[j], det, code);
      if (code != 0) return false;
    }
    // Every posterior from the fractions of this iteration, then the new
    // fractions.
    for (int j = 0; j < K; ++j)
      for (int i = 0; i < N; ++i)
        tau[static_cast<std::size_t>(j) * N + i] = f.fractions[j] * FJRATIO(x, f, i, j);
    // Kept apart from the loop above because FJRATIO reads the fractions of all groups; renewing
    // one earlier would change the posteriors of the groups after it.
    for (int j = 0; j < K; ++j) {
      double s = 0.0;
      for (int i = 0; i < N; ++i) s += tau[static_cast<std::size_t>(j) * N + i];
      f.fractions[j] = s / N;
    }
    L = MIXLOG(x, f);
    if (std::fabs(L - Lprev) < 1.0e-8 * std::fabs(Lprev)) break;
    Lprev = L;
  }
  return true;
}

// Fits the mixture from the full k-means partition and then from up to 999 random subsamples of
// it, and returns the fit of largest likelihood. On failure it sets run.NERR and returns an empty
// fit. The assignment handed back carries the negative marks of the last subsample.
MixtureFit fit_mixture_start(Run& run, const MixtureCases& x, int K, const double* sample_cov,
                             std::vector<int>& assignment) {
  const int p = static_cast<int>(x.positions.size());
  {
    std::vector<double> work(static_cast<std::size_t>(p) * (p + 1) / 2);
    double det = 0.0, logdet = 0.0;
    int info = 0;
    DPPDET(run, sample_cov, p, "SIGMAJ  ", work.data(), det, logdet, info);
    if (info != 0) {
      cannot_proceed(run, 26, "THE SAMPLE", {"COVARIANCE MATRIX IS SINGULAR OR NOT POSITIVE DEFINITE."});
      return {};
    }
  }
  assignment = kmeans_partition(x, K, 100, nullptr);
  // Fixed random starts, the job's own stream left where it was.
  const UniformGeneratorState saved = save_uniform_state(run);
  double seed = 987654321.0;
  // The fixed seed makes the starts the same in every run. Between here and restore_uniform_state
  // the loop leaves by break, not by return, so the job's stream is put back on the failing paths
  // too.
  FMRGI(run, 0, seed);
  MixtureFit best, f;
  // Far below any likelihood met in practice, so the first convergence test fails: a difference
  // near 1e20 stands against a tolerance of 1e12.
  double bestL = -1.0e20, Lprev = -1.0e20;
  bool any = false, too_small = false;
  for (int s = 0; s < 1000; ++s) {
    // The cluster sizes are the same in every call, so a cluster that is too small shows up at s =
    // 1. The fit of start 0 is then discarded as well.
    if (s > 0 && MIXRAND(run, p, K, assignment) != 0) {
      too_small = true;
      break;
    }
    double L = 0.0;
    if (!mixture_em(run, x, K, assignment, f, L, Lprev)) continue;
    any = true;
    // Strictly greater, so the earliest of equally good starts is kept.
    if (L > bestL) {
      bestL = L;
      best = f;
    }
  }
  restore_uniform_state(run, saved);
  if (too_small) {
    cannot_proceed(run, 27, "THE",
                   {"K-MEANS CLUSTERING PRODUCED A CLUSTER HAVING AT MOST" + edit_I(p, 4), "CASES"});
    return {};
  }
  if (!any) {
    cannot_proceed(run, 27, "NO START GAVE", {"NONSINGULAR COMPONENT COVARIANCE MATRICES."});
    return {};
  }
  return best;
}

}  // namespace zav

namespace zav {

// Writes each case's cluster number, 1 to NGRDEF, to membership. Null pointers or empty dimensions
// return at once, and a mismatch in the known groups gives a note; membership is left unwritten in
// both situations.
void KBUILD(Run& run, const double* cases, int ncases, int nvalues, std::int32_t* membership,
            double* /*work*/) {
  if (cases == nullptr || membership == nullptr || ncases < 1 || nvalues < 1) return;
  // A cluster variable's known groups pin their cases, which the case loop
  // read for every case of the case file.
  const bool pinned = run.SPECIFICATIONS.ClusterVariable > 0;
  if (pinned && static_cast<int>(run.MixtureKnown.size()) != ncases) {
    not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
    return;
  }
  // The cases one record after another, as the partition reads them.
  std::vector<double> records(static_cast<std::size_t>(ncases) * nvalues);
  // The input holds one variable after another, the partition wants one case after another: with
  // 10 cases, variable 1 of case 0 moves from index 10 to index 1.
  for (int i = 0; i < ncases; ++i)
    for (int v = 0; v < nvalues; ++v)
      records[static_cast<std::size_t>(i) * nvalues + v] = cases[static_cast<std::size_t>(v) * ncases + i];
  MixtureCases x{records.data(), ncases, nvalues, {}};
  const int m = run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables];
  // A list longer than the record is passed over entirely, and the fallback below then takes all
  // the variables.
  for (int k = 0; k < m && m <= nvalues; ++k) {
    const int at = run.SPECIFICATIONS.MixtureVariableList[static_cast<std::size_t>(k)];
    if (at >= 1 && at <= nvalues) x.positions.push_back(at);
  }
  if (x.positions.empty())
    for (int v = 1; v <= nvalues; ++v) x.positions.push_back(v);
  const std::vector<int> partition =
      kmeans_partition(x, run.NGRDEF, 100, pinned ? &run.MixtureKnown : nullptr);
  std::copy(partition.begin(), partition.end(), membership);
}

// Reads N records of M doubles from the start of the unit and rewinds it afterwards, after a
// failed read too, so calls can follow one another. values is resized even on failure, so the
// result has to be tested before it is used.
bool read_case_records(Run& run, int unit, int N, int M, std::vector<double>& values) {
  values.assign(static_cast<std::size_t>(std::max(N, 0)) * std::max(M, 0), 0.0);
  bool read = run.units.is_open(unit) && M >= 1 && N >= 1;
  if (!read) return false;
  run.units.rewind(unit);
  for (int i = 0; i < N && read; ++i)
    read = run.units.read_unformatted(unit, values.data() + static_cast<std::size_t>(i) * M,
                                      sizeof(double) * M) >= 0;
  run.units.rewind(unit);
  return read;
}

bool read_case_scratch(Run& run, std::vector<double>& values) {
  const BWVarsRecord& b = run.BWVARS;
  // MIXSGMA takes columns 1 to NVOBS of records NCASEV long, so a larger NVOBS would reach into
  // the next case.
  if (b.NVOBS < 1 || b.NVOBS > b.NCASEV) return false;
  return read_case_records(run, run.IOUNIT.scratch11, run.SPECIFICATIONS.KNNN, b.NCASEV, values);
}

// Reads the cases, fits the starting mixture to the measured variables and copies the result into
// work at the offsets of mixture_start_tables. A fit that failed leaves work untouched.
void MIXSGMA(Run& run, double* work, int /*room*/) {
  // The cases of the data pass from the case scratch, one record each.
  const BWVarsRecord& b = run.BWVARS;
  const int N = run.SPECIFICATIONS.KNNN, M = b.NCASEV, p = b.NVOBS, K = run.NGRDEF;
  std::vector<double> values;
  if (!read_case_scratch(run, values)) {
    not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
    return;
  }
  MixtureCases x{values.data(), N, M, {}};
  for (int v = 1; v <= p; ++v) x.positions.push_back(v);
  // The sample covariance matrix of the cases (divisor N).
  std::vector<double> mean, cov;
  // With every case assigned to group 1 and weighted false, each case has weight 1 and the null
  // weights pointer is not read.
  MIXCOV(x, 1, std::vector<int>(static_cast<std::size_t>(N), 1), false, nullptr, mean, cov);
  std::vector<int> assignment;
  const MixtureFit fit = fit_mixture_start(run, x, K, cov.data(), assignment);
  if (run.NERR != 0 || work == nullptr) return;
  // The fractions, means and covariance matrices for MIXRITE.
  const MixtureStartTables t = mixture_start_tables(run);
  const std::size_t p2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  if (fit.fractions.size() < static_cast<std::size_t>(K) ||
      fit.means.size() < static_cast<std::size_t>(K) * p || fit.cov.size() < K * p2)
    return;
  std::copy(fit.fractions.begin(), fit.fractions.begin() + K, work + t.fractions);
  std::copy(fit.means.begin(), fit.means.begin() + static_cast<std::ptrdiff_t>(K) * p, work + t.means);
  // Each group takes one packed triangle of p (p + 1) / 2 entries: with p = 3, group 2 starts 6
  // entries after group 1.
  std::copy(fit.cov.begin(), fit.cov.begin() + static_cast<std::ptrdiff_t>(K * p2), work + t.moments);
}

}  // namespace zav
