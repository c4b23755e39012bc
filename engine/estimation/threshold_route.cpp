// The set-up of the first group's distribution-free pass when the
// grouped continuous model's thresholds are parameters (see
// threshold_route.h).
#include "estimation/threshold_route.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "categorical/categorical.h"
#include "datain/group_data_reread.h"
#include "estimation/estimation.h"
#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

// Packed row nv starts at 0-based index nv(nv - 1)/2, and the loop stops one entry short of that
// row's end so the constant's own moment survives. With nv = 3 it clears S[3] and S[4] and leaves
// S[5].
void latent_means(double* S, int nv) {
  const long first_mean = static_cast<long>(nv) * (nv - 1) / 2;
  for (long j = 1; j < nv; ++j) S[first_mean + j - 1] = 0.0;
}

// The means are neutralised before the test on T, so a run without thresholds still gets zero
// means and unit mean rows. With thresholds, MOVTHD fills a.thresholds, and the weights built in A
// are then merged into W.
void threshold_route_setup(Run& run, const ThresholdRouteArrays& a) {
  const int T = run.ThresholdTotal;
  const int NCATV = run.BWVARS.CategoricalList[kMaxListVariables];
  const long nv = a.nv;
  // The means: row nv of S, moments nv(nv - 1)/2 + j of Gamma. The mean
  // rows are the last of the moments' block, so no other moment's row holds
  // a column of theirs.
  latent_means(a.S, a.nv);
  const long first_mean = nv * (nv - 1) / 2;
  // Moment k has its packed row at W[k(k - 1)/2] and its diagonal at W[k(k + 1)/2 - 1]. With nv =
  // 3 the mean moments are k = 4 and 5; for k = 4 the loop clears W[6] to W[8] and sets W[9] to 1.
  // Clearing every column below k also removes the covariances among the means themselves.
  for (long j = 1; j <= a.nobs; ++j) {
    const long k = first_mean + j;
    for (long c = 1; c < k; ++c) a.W[k * (k - 1) / 2 + c - 1] = 0.0;
    a.W[k * (k + 1) / 2 - 1] = 1.0;
  }
  if (T < 1) return;
  MOVTHD(run, a.NCAT, a.table, a.thresholds);
  // e0 counts the correlations among the nobs variables, so A is a packed matrix over the
  // correlations followed by the T thresholds. With nobs = 4 and T = 6, e0 is 6, the order is 12
  // and A holds 78 reals.
  const long e0 = static_cast<long>(a.nobs) * (a.nobs - 1) / 2;
  std::vector<double> A(static_cast<std::size_t>((e0 + T) * (e0 + T + 1) / 2));
  pairwise_threshold_weights(a.NCONT, NCATV, a.NCAT, a.cov, a.N, A.data());
  MERGWT(a.nobs, a.nv, T, A.data(), a.W);
}

void threshold_route_residuals(int NV2, int T, const double* moments, const double* model_thresholds,
                               const double* sample_thresholds, double* e) {
  // Both parts of e are model less sample, so they can share one quadratic form. With NV2 = 6 and
  // T = 2, e[0] to e[4] take the moments, e[5] and e[6] the thresholds; the sixth moment is not
  // copied.
  std::copy(moments, moments + NV2 - 1, e);
  for (int l = 0; l < T; ++l) e[NV2 - 1 + l] = model_thresholds[l] - sample_thresholds[l];
}

bool read_threshold_block(Run& run, int unit, int nvt, int nv, int estimates, ThresholdBlock& out) {
  const int C = run.BWVARS.CategoricalList[kMaxListVariables];
  // Every variable has a threshold, so none has more than T - C + 2
  // categories and the table no more than T + 2 columns.
  const int most = std::max(run.ThresholdTotal, C) + 2;
  // The lengths are kept at one or more so that data() gives usable pointers even with no
  // categorical variable. The table is sized for the widest case because the real number of
  // columns is known only after the read.
  out.NCAT.assign(static_cast<std::size_t>(std::max(C, 1)), 0);
  out.table.assign(static_cast<std::size_t>(std::max(C, 1)) * most, 0.0);
  out.cov.assign(static_cast<std::size_t>(estimates) * (estimates + 1) / 2, 0.0);
  GroupDataArea area;
  area.nvt = area.nvm = nvt;
  area.nv = nv;
  area.ncat = C;
  area.cat_block = static_cast<int>(out.cov.size());
  // The area borrows pointers into the vectors of out, so none of these may be resized until
  // READDA has returned.
  area.cat_counts = out.NCAT.data();
  area.thresholds = out.table.data();
  area.cat_moments = out.cov.data();
  rewind_group_file(run, unit);
  // KNNN is saved around the read and put back, so that reading this block again leaves the run's
  // own value as it was.
  const std::int32_t kept_cases = run.SPECIFICATIONS.KNNN;
  READDA(run, area, unit);
  run.SPECIFICATIONS.KNNN = kept_cases;
  // The rewind comes before the checks, so the unit is at its start for the next reader on failure
  // as well as on success.
  run.units.rewind(unit);
  if (!area.ok || area.cat_max < 1 || area.cat_max > most) return false;
  out.R = area.cat_max;
  // The table is stored by columns of C rows, so cutting its length to C times R keeps the first R
  // columns in place and drops the unused ones. The test above guarantees that R fits within the
  // columns allocated.
  out.table.resize(static_cast<std::size_t>(C) * out.R);
  out.weight_total = area.weight_total;
  return true;
}

bool group_threshold_start(Run& run, int nv, double* S, double* W, double* thresholds,
                           std::vector<std::int32_t>& counts) {
  const BWVarsRecord& b = run.BWVARS;
  const int NCATV = b.CategoricalList[kMaxListVariables];
  ThresholdBlock block;
  if (!read_threshold_block(run, run.IOUNIT.scratch29, b.NV, b.NCASEV, run.CategoricalParameterCount, block))
    return false;
  // t only points into block, which must therefore stay alive until threshold_route_setup returns;
  // S, W and thresholds belong to the caller and are written in place.
  ThresholdRouteArrays t;
  t.nobs = nv - 1;
  t.nv = nv;
  t.NCONT = t.nobs - NCATV;
  t.NCAT = block.NCAT.data();
  t.table = block.table.data();
  t.cov = block.cov.data();
  t.N = block.weight_total;
  t.S = S;
  t.W = W;
  t.thresholds = thresholds;
  threshold_route_setup(run, t);
  counts.assign(block.NCAT.begin(), block.NCAT.end());
  // An item with 4 categories has 3 thresholds between them, so each count is one less than its
  // categories.
  for (std::int32_t& c : counts) c -= 1;
  return true;
}

// With the correlation residuals e fixed, the form e'A_rr e + 2t'g + t'A_tt t is smallest at
// threshold residuals t = -A_tt^-1 g. Substituting this gives the value returned, so no iteration
// over the thresholds is needed.
double threshold_independence(Run& run, const ThresholdIndependenceInput& in, double multiplier) {
  const int m = in.NV2 - 1, T = in.T, n = m + T;
  if (in.swept == nullptr || in.length < static_cast<long long>(n) * (n + 1) / 2) return 0.0;
  auto place = [](int r, int c) {  // 1-based, either order
    // Only the lower triangle is stored, so a request above the diagonal is turned round. Both (2,
    // 3) and (3, 2) give index 3 * 2 / 2 + 1 = 4.
    if (r < c) std::swap(r, c);
    return static_cast<std::size_t>(r) * (r - 1) / 2 + static_cast<std::size_t>(c - 1);
  };
  auto A = [&](int r, int c) { return -in.swept[place(r, c)]; };
  std::vector<double> e(static_cast<std::size_t>(m) + 1, 0.0);
  // q follows the packed order of S while j < i skips the diagonal, and q <= m keeps the
  // constant's own moment out. The residuals here are sample values rather than model less sample;
  // the sign cancels because F is quadratic in e.
  for (int i = 1, q = 1; i <= in.NV; ++i)
    for (int j = 1; j <= i; ++j, ++q)
      if (q <= m && j < i) e[q] = in.S[q - 1];
  double F = 0.0;
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= m; ++c) F += e[r] * A(r, c) * e[c];
  std::vector<double> g(static_cast<std::size_t>(T) + 1, 0.0),
      block(static_cast<std::size_t>(T) * (T + 1) / 2);
  // g is the cross term between thresholds and moments, and block is a copy of the thresholds'
  // part of A, needed because the inversion below overwrites it while swept is read-only.
  for (int t = 1; t <= T; ++t) {
    for (int c = 1; c <= m; ++c) g[t] += A(m + t, c) * e[c];
    for (int u = 1; u <= t; ++u) block[place(t, u)] = A(m + t, m + u);
  }
  std::vector<int> pivots(static_cast<std::size_t>(T) + 1);
  std::vector<double> w1(static_cast<std::size_t>(T) + 1), w2(static_cast<std::size_t>(T) + 1);
  double logdet = 0.0, determinant = 0.0;
  int code = 0;
  INVSYM(run, T, block.data(), {pivots.data(), w1.data(), w2.data()}, run.TECH.TOL, -1, "GC_INDEP", logdet,
         determinant, code);
  if (code != 0) return 0.0;
  // After INVSYM block holds the inverse of A_tt, so this subtracts what the free thresholds can
  // absorb from the misfit.
  for (int t = 1; t <= T; ++t)
    for (int u = 1; u <= T; ++u) F -= g[t] * block[place(t, u)] * g[u];
  return multiplier * F;
}

void threshold_parameters_in(int free, int T, int fixed, int ncon, const double* CE, const float* PMIN,
                             const float* PMAX, const float* C, const double* thresholds,
                             ThresholdParameters& out) {
  constexpr float kUnbounded = 1.0e30f;
  // With free = 3, T = 2 and fixed = 1 the result is three model parameters, two thresholds, then
  // the fixed value, which moves from index 3 to index 5.
  out.CE.assign(CE, CE + free);
  if (thresholds != nullptr)
    out.CE.insert(out.CE.end(), thresholds, thresholds + T);
  else
    out.CE.insert(out.CE.end(), static_cast<std::size_t>(T), 0.0);
  out.CE.insert(out.CE.end(), CE + free, CE + free + fixed);
  auto bounds = [&](const float* from, float none, std::vector<float>& to) {
    to.assign(from, from + free);
    to.insert(to.end(), static_cast<std::size_t>(T), none);
    to.insert(to.end(), from + free, from + free + ncon);
  };
  bounds(PMIN, -kUnbounded, out.PMIN);
  bounds(PMAX, kUnbounded, out.PMAX);
  out.C.clear();
  if (C == nullptr) return;
  const std::size_t np = static_cast<std::size_t>(free) + T;
  out.C.assign(np * static_cast<std::size_t>(ncon > 0 ? ncon : 0), 0.0f);
  // The source columns are free entries apart and the copies np apart. With free = 3 and T = 2,
  // column 1 is read from C + 3 and written at index 5; its last two entries keep the zeros from
  // the assignment above.
  for (std::size_t k = 0; k < static_cast<std::size_t>(ncon > 0 ? ncon : 0); ++k)
    std::copy(C + k * free, C + (k + 1) * free, out.C.begin() + static_cast<std::ptrdiff_t>(k * np));
}

void threshold_constraints_in(int free, int T, int ncon, const float* CC, int count, int width,
                              const float* rows, const float* values, ThresholdParameters& out) {
  const std::size_t np = static_cast<std::size_t>(free) + T, n = static_cast<std::size_t>(std::max(ncon, 0));
  // threshold_parameters_in leaves C empty when it was given no matrix, so this fills in ncon zero
  // columns and the new rows still land after them. PMIN and PMAX are only appended to below, so a
  // repeated call needs fresh copies first or the bounds outgrow the columns.
  out.C.resize(np * n, 0.0f);
  out.CC.assign(n, 0.0f);
  if (CC != nullptr) std::copy(CC, CC + n, out.CC.begin());
  for (int r = 0; r < count; ++r) {
    // Only the last T coefficients of a row concern thresholds: with width = 10 and T = 4 the copy
    // starts at entry 6. The model parameters' part of the new column is filled with zeros
    // instead.
    const float* row = rows + static_cast<std::size_t>(r) * width + (width - T);
    out.C.insert(out.C.end(), static_cast<std::size_t>(free), 0.0f);
    out.C.insert(out.C.end(), row, row + T);
    out.CC.push_back(values[r]);
  }
  out.PMIN.insert(out.PMIN.end(), static_cast<std::size_t>(std::max(count, 0)), 0.0f);
  out.PMAX.insert(out.PMAX.end(), static_cast<std::size_t>(std::max(count, 0)), 0.0f);
}

void threshold_parameters_out(int free, int T, int fixed, const ThresholdParameters& in, double* CE,
                              double* thresholds) {
  const double* from = in.CE.data();
  std::copy(from, from + free, CE);
  if (thresholds != nullptr) std::copy(from + free, from + free + T, thresholds);
  // The fixed values are read from beyond the thresholds but written directly after the free ones,
  // undoing the shift made by threshold_parameters_in.
  std::copy(from + free + T, from + free + T + fixed, CE + free);
}

int group_threshold_parameters_in(Run& run, const GroupThresholdInput& in, ThresholdParameters& out) {
  constexpr float kUnbounded = 1.0e30f;
  const int T = run.ThresholdTotal, G = in.groups, ncon = std::max(in.ncon, 0);
  const int NCATV = run.BWVARS.CategoricalList[kMaxListVariables];
  int free = 0;
  for (int g = 0; g < G; ++g) free += run.GroupCounts[g][GC_NFREE - 1];
  const std::size_t np = static_cast<std::size_t>(free) + static_cast<std::size_t>(G) * T;
  out.CE.clear();
  out.PMIN.clear();
  out.PMAX.clear();
  // k walks the caller's vectors, which have no thresholds, while the output grows by P + T per
  // group. With two groups of 3 and 2 parameters and T = 2, np is 9 and the second group's slice
  // starts at index 5 although k is 3.
  for (int g = 0, k = 0; g < G; ++g) {
    const int P = run.GroupCounts[g][GC_NFREE - 1];
    out.CE.insert(out.CE.end(), in.CE + k, in.CE + k + P);
    if (in.thresholds != nullptr)
      out.CE.insert(out.CE.end(), in.thresholds + static_cast<std::ptrdiff_t>(g) * T,
                    in.thresholds + static_cast<std::ptrdiff_t>(g + 1) * T);
    else
      out.CE.insert(out.CE.end(), static_cast<std::size_t>(T), 0.0);
    out.PMIN.insert(out.PMIN.end(), in.PMIN + k, in.PMIN + k + P);
    out.PMIN.insert(out.PMIN.end(), static_cast<std::size_t>(T), -kUnbounded);
    out.PMAX.insert(out.PMAX.end(), in.PMAX + k, in.PMAX + k + P);
    out.PMAX.insert(out.PMAX.end(), static_cast<std::size_t>(T), kUnbounded);
    k += P;
  }
  out.CE.insert(out.CE.end(), in.CE + free, in.CE + free + in.fixed);
  out.PMIN.insert(out.PMIN.end(), in.PMIN + free, in.PMIN + free + ncon);
  out.PMAX.insert(out.PMAX.end(), in.PMAX + free, in.PMAX + free + ncon);
  // GCMCON: the user constraints over the route's rows and at most two
  // equations per item and later group.
  const int most = ncon + 2 * NCATV * std::max(G - 1, 0);
  // Zero arrays stand in for a null C or CC, so GCMCON receives valid pointers of the expected
  // shape either way.
  std::vector<float> zero(static_cast<std::size_t>(std::max(free, 1)) * std::max(ncon, 1), 0.0f),
      zero_rhs(static_cast<std::size_t>(std::max(ncon, 1)), 0.0f);
  out.C.assign(np * static_cast<std::size_t>(std::max(most, 1)), 0.0f);
  out.CC.assign(static_cast<std::size_t>(std::max(most, 1)), 0.0f);
  // columns goes in as the number of user constraints and comes back with the equalities added. C
  // and CC were allocated for the largest possible number, so they are trimmed to it afterwards,
  // which also makes the appends below land directly after the last real column.
  int columns = ncon;
  GCMCON(run, static_cast<int>(np), columns, G,
         {in.C != nullptr ? in.C : zero.data(), in.CC != nullptr ? in.CC : zero_rhs.data(), out.C.data(),
          out.CC.data()},
         in.one_for_others, in.NCAT, in.ISG, in.ISB);
  out.C.resize(np * static_cast<std::size_t>(columns));
  out.CC.resize(static_cast<std::size_t>(columns));
  out.PMIN.insert(out.PMIN.end(), static_cast<std::size_t>(columns - ncon), 0.0f);
  out.PMAX.insert(out.PMAX.end(), static_cast<std::size_t>(columns - ncon), 0.0f);
  // Each group's own threshold constraints.
  for (int g = 0, row0 = 0; g < G && in.tcon != nullptr; ++g) {
    const int P = run.GroupCounts[g][GC_NFREE - 1];
    const GroupThresholdConstraints& c = in.tcon[g];
    for (int r = 0; r < c.count; ++r) {
      const float* row = c.rows + static_cast<std::size_t>(r) * c.width + (c.width - T);
      const std::size_t at = out.C.size();
      out.C.resize(at + np, 0.0f);
      // The column is zero except at this group's thresholds, which start at row0 + P. For the
      // second of two groups with 3 and 2 parameters and T = 2, row0 is 5 and the coefficients go
      // to rows 7 and 8, counted from 0.
      std::copy(row, row + T, out.C.begin() + static_cast<std::ptrdiff_t>(at) + row0 + P);
      out.CC.push_back(c.values[r]);
      out.PMIN.push_back(0.0f);
      out.PMAX.push_back(0.0f);
      ++columns;
    }
    row0 += P + T;
  }
  return columns;
}

// All variances are checked and saved before anything is written. The correlations are formed next
// because the derivative step reads sigma as rho, and it takes the original variances from the
// saved copy.
bool standardised_correlations(int nv, int np, int ld, double* sigma, double* Delta) {
  const std::size_t n = static_cast<std::size_t>(std::max(nv, 0));
  auto at = [](std::size_t i, std::size_t j) { return i * (i + 1) / 2 + j; };  // 0-based, i >= j
  std::vector<double> s(n), variance(n);
  for (std::size_t i = 0; i < n; ++i) {
    variance[i] = sigma[at(i, i)];
    // Written as a negated comparison so that a variance that is not a number is refused too.
    if (!(variance[i] > 0.0)) return false;
    s[i] = std::sqrt(variance[i]);
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) sigma[at(i, j)] = i == j ? 1.0 : sigma[at(i, j)] / (s[i] * s[j]);
  std::vector<double> relative(n);
  for (int a = 0; a < np; ++a) {
    double* d = Delta + static_cast<std::size_t>(a) * static_cast<std::size_t>(ld);
    // The relative changes of the variances are collected first, since the loop below overwrites
    // the diagonal derivatives with 0. For variances 4 and 9 and covariance 3, rho is 0.5; if only
    // the first variance changes, with derivative 4, its relative change is 1 and the derivative
    // of rho is -0.25.
    for (std::size_t i = 0; i < n; ++i) relative[i] = d[at(i, i)] / variance[i];
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j <= i; ++j)
        d[at(i, j)] =
            i == j ? 0.0 : d[at(i, j)] / (s[i] * s[j]) - 0.5 * sigma[at(i, j)] * (relative[i] + relative[j]);
  }
  return true;
}

void group_threshold_parameters_out(const Run& run, int groups, int fixed, const ThresholdParameters& in,
                                    double* CE, double* thresholds) {
  const int T = run.ThresholdTotal;
  const double* from = in.CE.data();
  int k = 0;
  for (int g = 0; g < groups; ++g) {
    const int P = run.GroupCounts[g][GC_NFREE - 1];
    std::copy(from, from + P, CE + k);
    if (thresholds != nullptr)
      std::copy(from + P, from + P + T, thresholds + static_cast<std::ptrdiff_t>(g) * T);
    from += P + T;
    k += P;
  }
  // After the last group from has passed every threshold and points at the fixed values, and k
  // equals the total of free parameters.
  std::copy(from, from + fixed, CE + k);
}

// Pivot flags are 1 for the moments to be swept and 0 for the variances left out. On success the
// swept part holds the negated inverse, the sign that group_threshold_terms and
// threshold_independence expect.
bool sweep_threshold_block(Run& run, int NV, int n, double* gamma) {
  std::vector<int> ipv(static_cast<std::size_t>(std::max(n, 0)), 1);
  for (long i = 1; i < NV; ++i) {
    // The variance of response i is moment i(i + 1)/2. With NV = 4 these are moments 1, 3 and 6,
    // with diagonals at gamma[0], gamma[5] and gamma[20]; they are set to -1 to match the sign of
    // the swept block.
    const long k = i * (i + 1) / 2;
    if (k > n) break;
    ipv[static_cast<std::size_t>(k - 1)] = 0;
    gamma[k * (k + 1) / 2 - 1] = -1.0;
  }
  std::vector<double> w(static_cast<std::size_t>(std::max(n, 0)) + 1), d(w.size());
  int nleft = 0;
  double logdet = 0.0;
  bool neg = false, posdef = true;
  PVTSYM(n, gamma, ipv.data(), w.data(), d.data(), run.TECH.TOL, nleft, logdet, neg, posdef);
  return nleft == 0 && posdef;
}

// Residuals e and derivatives delta are built over the same n rows, moments first and thresholds
// after them, and then combined with the swept weights. Every failure returns before h or H is
// touched, so a caller adding up groups finds them as they were.
bool group_threshold_terms(Run& run, GroupThresholdTerms& x) {
  const BWVarsRecord& b = run.BWVARS;
  const int NV = b.NV, NV2 = b.NV2, P = b.NFREE, T = run.ThresholdTotal, nobs = NV - 1;
  const int n = NV2 - 1 + T, np = P + T;
  const GroupModel& g = *x.g;
  const GcmModel m{.ISP = g.ISP,
                   .PHIR = g.PHIR(run),
                   .PHIR1 = g.PHIR1(run),
                   .ISG = g.ISG,
                   .GAMR = g.GAMR(run),
                   .GAMR1 = g.GAMR1(run),
                   .ISB = g.ISB,
                   .BETR = g.BETR(run),
                   .BETR1 = g.BETR1(run)};
  std::vector<double> sigma(static_cast<std::size_t>(NV2)), delta(static_cast<std::size_t>(n) * np, 0.0),
      model(static_cast<std::size_t>(std::max(T, 1)));
  if (run.IGROUP <= 1) {
    std::vector<double> D(static_cast<std::size_t>(NV) * std::max(b.N, 1)),
        E(static_cast<std::size_t>(NV) * std::max(b.M, 1));
    model_sigma(run, g, sigma.data(), x.iteration, true);
    DERIV(run, g, true, x.KD, delta.data(), D.data(), E.data(),
          CorrelationRule{true, x.iteration >= 0, x.status}, n);
  } else {
    // The model covariances about the means, standardised.
    model_sigma(run, g, sigma.data(), x.iteration, false);
    MMANDS(nullptr, sigma.data(), nullptr, NV, 3);
    central_columns(run, g, x.iteration, P, NV2 - 1, delta.data(), n);
    if (!standardised_correlations(nobs, P, n, sigma.data(), delta.data())) return false;
    // The means are no moments of a later group's function.
    for (int r = nobs * (nobs + 1) / 2; r < NV2 - 1; ++r) {
      // Taking the sample value as the model value makes the residual exactly 0, and the cleared
      // derivatives keep these rows out of the gradient and information. With NV = 4 and NV2 = 10
      // they are rows 6 to 8.
      sigma[static_cast<std::size_t>(r)] = x.S[r];
      for (int a = 0; a < P; ++a) delta[static_cast<std::size_t>(a) * n + r] = 0.0;
    }
  }
  if (!model_thresholds(run, m, x.tau, x.counts, model.data())) return false;
  DRVGCM(run, n, m, x.tau, x.counts, delta.data());
  if (run.NERR > 0) return false;
  std::vector<double> e(static_cast<std::size_t>(n));
  for (int r = 0; r < NV2 - 1; ++r)
    e[static_cast<std::size_t>(r)] = sigma[static_cast<std::size_t>(r)] - x.S[r];
  for (int l = 0; l < T; ++l)
    e[static_cast<std::size_t>(NV2 - 1 + l)] = model[static_cast<std::size_t>(l)] - x.sample[l];
  auto G = [&](long r, long c) {  // 0-based, packed symmetric: -Gamma^-1
    if (r < c) std::swap(r, c);
    return x.swept[r * (r + 1) / 2 + c];
  };
  // ge is the negated inverse times e, which is why F is accumulated with a minus sign while the
  // gradient term below needs none: 2o delta'ge is already -o dF.
  std::vector<double> ge(static_cast<std::size_t>(n), 0.0);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) ge[static_cast<std::size_t>(r)] += G(r, c) * e[static_cast<std::size_t>(c)];
  double f = 0.0;
  for (int r = 0; r < n; ++r) f -= e[static_cast<std::size_t>(r)] * ge[static_cast<std::size_t>(r)];
  x.value = f;
  const double o2 = 2.0 * static_cast<double>(x.o);
  std::vector<double> y(static_cast<std::size_t>(n));
  for (int i = 1; i <= np; ++i) {
    const double* di = delta.data() + static_cast<std::size_t>(i - 1) * n;
    double he = 0.0;
    for (int r = 0; r < n; ++r) he += di[r] * ge[static_cast<std::size_t>(r)];
    x.h[i - 1] = o2 * he;
    if (x.H == nullptr) continue;
    // The product of the weights with column i is formed once and reused for every j up to i,
    // which saves a full double loop over n for each element of H.
    for (int r = 0; r < n; ++r) {
      double v = 0.0;
      for (int c = 0; c < n; ++c) v += G(r, c) * di[c];
      y[static_cast<std::size_t>(r)] = v;
    }
    for (int j = 1; j <= i; ++j) {
      const double* dj = delta.data() + static_cast<std::size_t>(j - 1) * n;
      double v = 0.0;
      for (int r = 0; r < n; ++r) v += y[static_cast<std::size_t>(r)] * dj[r];
      // v carries the negated inverse, so the minus sign makes the information positive. If H
      // points at element s(s + 1)/2 of a larger packed matrix, with s the shift, the group's
      // block falls on its diagonal: for s = 2, i = 2 and j = 1 the offset is 1 + 4 + 0 = 5,
      // element 8 overall, which is row 4, column 3.
      x.H[static_cast<long long>(i) * (i - 1) / 2 + static_cast<long long>(x.shift) * i + j - 1] = -o2 * v;
    }
  }
  return true;
}

}  // namespace zav
