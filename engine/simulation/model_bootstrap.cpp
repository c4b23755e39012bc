// The cases of a model-based bootstrap (Beran and Srivastava 1985; Bollen
// and Stine 1992): every case's centred values y over the m observed
// variables of its pattern are carried to z = y T with T = R_S^-1 R_Sigma,
// R_S and R_Sigma the upper Cholesky factors of the pattern's block of the
// sample and of the target covariance matrix, so that
//   T' S T = R_Sigma' R_S^-T R_S' R_S R_S^-1 R_Sigma = Sigma
// and the written cases have the target covariance matrix with the divisor
// of S. The centre goes back on: the sample mean, or the target mean under
// the mean flag.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "base/base.h"
#include "datain/numeric_field.h"
#include "datain/sample_moments.h"
#include "numerics/numerics.h"
#include "simulation/simulation.h"

namespace zav {

namespace {

std::size_t packed(int i, int j) {  // 0-based, i >= j
  return static_cast<std::size_t>(i) * (i + 1) / 2 + j;
}

// The upper factor R (m x m, column-major, zeros below the diagonal) of the
// observed block of a packed matrix; false when it is not positive definite.
bool upper_factor(const double* A, const std::vector<int>& obs, std::vector<double>& R) {
  const int m = static_cast<int>(obs.size());
  std::vector<double> ap(static_cast<std::size_t>(m) * (m + 1) / 2);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j <= i; ++j) ap[packed(i, j)] = A[packed(obs[i], obs[j])];
  int info = 0;
  DPPFA(ap.data(), m, info);
  if (info != 0) return false;
  R.assign(static_cast<std::size_t>(m) * m, 0.0);
  // DPPFA leaves R's column j (rows 0..j) at the packed positions of row j.
  for (int j = 0; j < m; ++j)
    for (int i = 0; i <= j; ++i) R[static_cast<std::size_t>(j) * m + i] = ap[packed(j, i)];
  return true;
}

// The inverse of an upper triangular R with a positive diagonal, in place.
void invert_upper(std::vector<double>& R, int m) {
  std::vector<double> X(static_cast<std::size_t>(m) * m, 0.0);
  auto r = [&](int i, int j) { return R[static_cast<std::size_t>(j) * m + i]; };
  for (int j = 0; j < m; ++j) {
    X[static_cast<std::size_t>(j) * m + j] = 1.0 / r(j, j);
    for (int i = j - 1; i >= 0; --i) {
      double s = 0.0;
      for (int k = i + 1; k <= j; ++k) s += r(i, k) * X[static_cast<std::size_t>(j) * m + k];
      X[static_cast<std::size_t>(j) * m + i] = -s / r(i, i);
    }
  }
  R.swap(X);
}

// A case weight the data input counts: positive and not the missing mark.
bool weight_present(double w) { return w > 0.0 && w < MissingDataMark; }

int failure(Run& run, const char* first, const char* second) {
  if (SHOWMSG(run, 1, 28)) {
    report_blank(run);
    report(run, " *** ERROR *** MODEL-BASED BOOTSTRAPPING CANNOT BE DONE BECAUSE");
    if (first != nullptr) report(run, std::string(15, ' ') + first);
    report(run, std::string(15, ' ') + second);
  }
  return 1;
}

}  // namespace

int model_bootstrap_cases(Run& run, const ModelBootstrapInputs& in) {
  const int p = in.p;
  const std::size_t nn = static_cast<std::size_t>(p) * (p + 1) / 2;
  const bool incomplete = in.npatterns > 0;
  // Variants 1 and 2 centre each pattern on its own means and take its
  // covariances from its record: the count, the p sums, the packed
  // cross-product sums.
  const bool by_pattern = incomplete && in.variant >= 1;
  const std::size_t record_size = 1 + static_cast<std::size_t>(p) + nn;
  if (by_pattern && in.pattern_records == nullptr) return 1;
  std::vector<double> target(nn + (in.mean_flag ? static_cast<std::size_t>(p) : 0));
  for (std::size_t k = 0; k < target.size(); ++k) target[k] = in.difference[k] + in.S[k];
  std::vector<double> star;
  if (incomplete && in.variant == 2) {
    star.assign(nn, 0.0);
    const int status =
        BBSVKH(run, p, in.npatterns, in.observed, target.data(), in.pattern_records, star.data());
    if (status == 1) return failure(run, nullptr, "OF A SINGULAR MATRIX.");
    if (status != 0) {
      failure(run, nullptr, "OF FAILURE TO CONVERGE.");
      return -1;
    }
  }
  std::vector<double> record(static_cast<std::size_t>(in.record_length), 0.0), y, z, Rs, Rt, T;
  std::vector<double> centre(static_cast<std::size_t>(p)), cov(nn);
  // The written cases carry their case weights (each case's deviations
  // times its weight): the replications weight them alike, not again,
  // which a 0 at the weight's place would make them skip as unweighted.
  if (in.weight_position > 0 && in.weight_position <= in.record_length)
    record[static_cast<std::size_t>(in.weight_position - 1)] = 1.0;
  const int npat = incomplete ? in.npatterns : 1;
  int first = 0, written = 0;
  for (int q = 0; q < npat; ++q) {
    const int last = incomplete ? in.pattern_end[q] : in.ncases;
    // A pattern without its case weight (the weight missing or not
    // positive) holds cases the moments left out: none of them is
    // written, and the replications draw from the cases written.
    if (incomplete && in.weight_position > 0 && in.weights != nullptr && first < last &&
        !weight_present(in.weights[first])) {
      first = last;
      continue;
    }
    std::vector<int> obs;
    for (int i = 0; i < p; ++i) {
      if (!incomplete || in.observed[static_cast<std::size_t>(q) * p + i] != 0)
        obs.push_back(i);
      else
        record[static_cast<std::size_t>(in.positions[i] - 1)] = MissingDataMark;
    }
    const int m = static_cast<int>(obs.size());
    std::copy(in.means, in.means + p, centre.begin());
    const double* sample = in.S;
    if (by_pattern) {
      const double* rec = in.pattern_records + record_size * q;
      const double n = rec[0];
      for (int i : obs) centre[static_cast<std::size_t>(i)] = n > 0.0 ? rec[1 + i] / n : 0.0;
      for (int i : obs)
        for (int j : obs)
          if (j <= i)
            cov[packed(i, j)] = n > 0.0 ? rec[1 + p + packed(i, j)] / n - centre[i] * centre[j] : 0.0;
      sample = cov.data();
    }
    if (m > 0 && incomplete && in.variant == 2) {
      T.assign(static_cast<std::size_t>(m) * m, 0.0);
      GETOBS(m, obs.data(), star.data(), T.data());
    } else if (m > 0) {
      if (!upper_factor(sample, obs, Rs))
        return failure(run, by_pattern ? "FOR ONE OR MORE PATTERNS," : nullptr,
                       "THE SAMPLE COVARIANCE MATRIX IS NOT POSITIVE DEFINITE.");
      invert_upper(Rs, m);
      if (!upper_factor(target.data(), obs, Rt))
        return failure(run, nullptr, "THE MODEL  COVARIANCE MATRIX IS NOT POSITIVE DEFINITE.");
      T.assign(static_cast<std::size_t>(m) * m, 0.0);
      MTXP(ProductShape{m, m, m}, Rs.data(), Rt.data(), T.data(), StorageDimensions{m, m, m, m, m, m});
    }
    y.assign(static_cast<std::size_t>(m), 0.0);
    z.assign(static_cast<std::size_t>(m), 0.0);
    for (int c = first; c < last; ++c) {
      double w = 1.0;
      if (in.weights != nullptr) w = in.weights[c] * (in.case_robust ? in.weight_scale : 1.0);
      for (int i = 0; i < m; ++i)
        y[static_cast<std::size_t>(i)] =
            (in.cases[static_cast<std::size_t>(obs[i]) * in.ld + c] - centre[obs[i]]) * w /
            (in.scales != nullptr ? in.scales[obs[i]] : 1.0);
      for (int j = 0; j < m; ++j) {
        double s = 0.0;
        for (int i = 0; i < m; ++i)
          s += y[static_cast<std::size_t>(i)] * T[static_cast<std::size_t>(j) * m + i];
        z[static_cast<std::size_t>(j)] = s;
      }
      for (int i = 0; i < m; ++i) {
        const double back = in.mean_flag ? target[nn + obs[i]] : in.means[obs[i]];
        const double scale = in.scales != nullptr ? in.scales[obs[i]] : 1.0;
        record[static_cast<std::size_t>(in.positions[obs[i]] - 1)] =
            z[static_cast<std::size_t>(i)] * scale + back;
      }
      run.units.write_unformatted(in.unit, record.data(), sizeof(double) * record.size());
      ++written;
    }
    first = last;
  }
  if (in.written != nullptr) *in.written = written;
  return 0;
}

namespace {

// The transformed cases of group g replace the case copy: group 1's from
// its start, a later group's after those of the groups before it, where
// the replications' draws read them. One group's replications draw from
// its `ncases`; several groups' take each group's count.
int onto_case_copy(Run& run, ModelBootstrapInputs& in, int g) {
  in.unit = run.IOUNIT.scratch27;
  if (g <= 1) run.units.rewind(in.unit);
  int written = 0;
  in.written = &written;
  const int status = model_bootstrap_cases(run, in);
  in.written = nullptr;
  if (status != 0) return status;
  // The replications draw from the cases written, which are fewer than
  // the group's when a pattern lacked its weight.
  PhaseWords& pw = run;
  pw.ModelBootstrapCopyCases[static_cast<std::size_t>(std::clamp(g, 1, kMaxGroups) - 1)] = written;
  if (run.NGRDEF <= 1) run.SPECIFICATIONS.KNNN = written;
  return status;
}

// Each pattern's observed flags (those of its first case) and its record
// as the data input writes it under MISSING=ML: the count, the sums of the
// p variables and their packed cross-product sums, over its cases; with
// case weights (`weights`, one a case, or null) the sum of the weights
// and the weighted sums, nothing for a pattern without its weight.
// The cases are `cases` by columns of `ld` rows, sorted by pattern.
void pattern_statistics(const double* cases, int ld, const std::vector<std::int32_t>& ends, int p,
                        const double* weights, std::vector<std::int32_t>& observed,
                        std::vector<double>& records) {
  const std::size_t npat = ends.size(), nn = static_cast<std::size_t>(p) * (p + 1) / 2;
  const std::size_t size = 1 + static_cast<std::size_t>(p) + nn;
  observed.assign(npat * p, 0);
  records.assign(npat * size, 0.0);
  auto x = [&](int i, int c) { return cases[static_cast<std::size_t>(i) * ld + c]; };
  int first = 0;
  for (std::size_t t = 0; t < npat; ++t) {
    const int last = ends[t];
    std::int32_t* seen = observed.data() + t * p;
    double* rec = records.data() + t * size;
    if (first < last)
      for (int i = 0; i < p; ++i) seen[i] = x(i, first) < MissingDataMark ? 1 : 0;
    const bool counted = weights == nullptr || (first < last && weight_present(weights[first]));
    for (int c = first; c < last && counted; ++c) {
      const double w = weights != nullptr ? weights[c] : 1.0;
      rec[0] += w;
      for (int i = 0; i < p; ++i) {
        if (seen[i] == 0) continue;
        rec[1 + i] += w * x(i, c);
        for (int j = 0; j <= i; ++j)
          if (seen[j] != 0) rec[1 + p + packed(i, j)] += w * x(i, c) * x(j, c);
      }
    }
    first = last;
  }
}

// The kept sample with its columns (cases, means, places, scales) in the
// order of the model's variables now, matched by their variable numbers;
// as kept when they are in that order already or do not all match.
ModelBootstrapSample in_order_of_moments(Run& run, const ModelBootstrapSample& k) {
  const int q = k.p;
  std::vector<int> now(static_cast<std::size_t>(std::max(run.BWVARS.NDV + run.BWVARS.NIV, q)) + 1, 0);
  SETDX(run, now.data());
  std::vector<int> from(static_cast<std::size_t>(q), -1);
  bool moved = false;
  for (int i = 0; i < q; ++i) {
    const auto at = std::find(k.positions.begin(), k.positions.end(), now[static_cast<std::size_t>(i)]);
    if (at == k.positions.end()) return k;
    from[static_cast<std::size_t>(i)] = static_cast<int>(at - k.positions.begin());
    moved = moved || from[static_cast<std::size_t>(i)] != i;
  }
  if (!moved) return k;
  ModelBootstrapSample m = k;
  const std::size_t n = static_cast<std::size_t>(k.ncases);
  for (int i = 0; i < q; ++i) {
    const std::size_t j = static_cast<std::size_t>(from[static_cast<std::size_t>(i)]);
    std::copy_n(k.cases.begin() + static_cast<std::ptrdiff_t>(j * n), n,
                m.cases.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(i) * n));
    m.means[static_cast<std::size_t>(i)] = k.means[j];
    m.positions[static_cast<std::size_t>(i)] = k.positions[j];
    if (!k.scales.empty()) m.scales[static_cast<std::size_t>(i)] = k.scales[j];
  }
  return m;
}

// The kept sample of group g carried to the model moments `sigma` (packed,
// order p, S's layout).
int carry_to_model(Run& run, int g, int p, const double* S, const double* sigma) {
  if (g < 1 || static_cast<std::size_t>(g) > run.MbbSamples.size()) return 1;
  const ModelBootstrapSample& k = run.MbbSamples[static_cast<std::size_t>(g - 1)];
  const int q = k.mean_structure ? p - 1 : p;
  if (!k.kept || k.p != q || k.ncases < 1) return 1;
  const std::size_t nn = static_cast<std::size_t>(q) * (q + 1) / 2;
  // The kept columns in the order of S's variables now: the chain of a
  // structure 3 in a computed order makes its head the independent V
  // after the data pass kept the sample, which moves that variable to the
  // end of S. The caller makes group g's lists the current ones.
  const ModelBootstrapSample moved = in_order_of_moments(run, k);
  // The moments of a mean structure are raw moments about zero with the
  // constant's row holding the means: the covariances are S(i,j) - S(c,i)
  // S(c,j), and the target's means follow its covariances (the mean flag:
  // the transformed cases are centred on the model's means).
  std::vector<double> sample(S, S + nn), difference(nn + (k.mean_structure ? q : 0));
  for (std::size_t i = 0; i < nn; ++i) difference[i] = sigma[i] - S[i];
  // Raw moments without the means' row (RA): the covariances are S(i,j) -
  // m_i m_j with the sample means, which the transformed cases keep, so
  // the target's covariances are sigma(i,j) - m_i m_j and the difference
  // stays sigma - S.
  if (k.raw_moments && !k.mean_structure)
    for (int i = 0; i < q; ++i)
      for (int j = 0; j <= i; ++j) sample[packed(i, j)] -= moved.means[i] * moved.means[j];
  // An RM analysis's block is the raw moments s + m m' taken as the
  // covariances of a moment structure, s + 2 m m' with the constant: its
  // covariances are S(i,j) - 2 S(c,i) S(c,j).
  if (k.mean_structure) {
    const double* sample_means = S + nn;
    const double* target_means = sigma + nn;
    const double f = k.raw_moments ? 2.0 : 1.0;
    for (int i = 0; i < q; ++i)
      for (int j = 0; j <= i; ++j) {
        const std::size_t at = packed(i, j);
        sample[at] = S[at] - f * sample_means[i] * sample_means[j];
        difference[at] = sigma[at] - f * target_means[i] * target_means[j] - sample[at];
      }
    for (int i = 0; i < q; ++i) {
      sample.push_back(sample_means[i]);
      difference[nn + i] = target_means[i] - sample_means[i];
    }
  }
  ModelBootstrapInputs in;
  in.ncases = k.ncases;
  in.cases = moved.cases.data();
  in.ld = k.ncases;
  in.p = q;
  in.positions = moved.positions.data();
  in.record_length = k.record_length;
  in.means = moved.means.data();
  in.S = sample.data();
  in.difference = difference.data();
  in.mean_flag = k.mean_structure;
  if (!moved.scales.empty()) in.scales = moved.scales.data();
  if (!k.weights.empty()) {
    in.weights = k.weights.data();
    in.case_robust = k.case_robust;
    in.weight_scale = k.weight_scale;
    in.weight_position = k.weight_position;
  }
  std::vector<std::int32_t> observed;
  std::vector<double> records;
  if (!k.pattern_ends.empty()) {
    pattern_statistics(moved.cases.data(), k.ncases, k.pattern_ends, q,
                       k.weight_position > 0 ? in.weights : nullptr, observed, records);
    in.npatterns = static_cast<int>(k.pattern_ends.size());
    in.observed = observed.data();
    in.pattern_end = k.pattern_ends.data();
    in.pattern_records = records.data();
    in.variant = k.variant;
  }
  return onto_case_copy(run, in, g);
}

}  // namespace

namespace {

// Whether the current group's cases carry case-robust weights: CROBUST of
// the specifications, or the group's case-robust constant of the
// simulation section.
bool case_robust(const Run& run) {
  return run.SPECIFICATIONS.CaseWeighting < 0 ||
         run.SIMINF.CaseRobustPair[static_cast<std::size_t>(std::max(run.IGROUP, 1) - 1)][0] > 0;
}

}  // namespace

const char* model_bootstrap_refusal(const Run& run, const CaseLoopData& d, int p) {
  bool means = false;
  for (int i = 0; i < p; ++i) means = means || d.SelectionList[i] == 999;
  const bool incomplete = run.SPECIFICATIONS.MissingMode != kMissingComplete;
  // A CV, RA or RM analysis is carried through its moments: the
  // coefficients of variation as the covariances of the cases over their
  // means, the raw moments as the covariances and means.
  const int analysis = run.BWVARS.IANALY;
  if (analysis >= 10 && analysis <= 12) {
    const CvRmSettingsRecord& cv = run.CvRmSettings;
    // These cannot be carried to a model: the R and C letters score the
    // 0-1 chain variables, which every replication checks to hold 0 or 1
    // alone (error 410), and the transformed cases no longer do; the L
    // letter's generated variables are such scores, made by the first
    // data pass and numbered past the variables read, so they have no
    // place in the case record; a product variable is formed by the data
    // input from its two base variables and has no place there either,
    // so the replications would form it anew from the carried base
    // values, whose products do not take the model's moments.
    const bool generated = cv.CvR || cv.RmR || cv.CvC || cv.RmC || cv.CvL || cv.RmL || cv.ProductTerms > 0;
    if (generated) return "THE MODEL-BASED BOOTSTRAP OF A CV, RA OR RM STRUCTURE";
  }
  if (incomplete && d.SortedCases.empty()) return "THE MODEL-BASED BOOTSTRAP OF INCOMPLETE DATA";
  if (means) return "THE MODEL-BASED BOOTSTRAP OF A MEAN STRUCTURE";
  // Case-robust weights of incomplete data do not arise: the reader
  // refuses CROBUST= with MISSING other than COMPLETE (error 383), and the
  // simulation's CROBUST requires complete data (error 392).
  return nullptr;
}

int keep_model_bootstrap_sample(Run& run, const CaseLoopData& d, int g) {
  const BWVarsRecord& b = run.BWVARS;
  int p = b.NV;
  // A moment analysis, the augmented moment matrix with V999 (AM) and a
  // correlation structure with means (CM) hold raw moments, the constant's
  // row the means (CM's central part the correlations).
  const bool moment_means = (b.IANALY == 1 || b.IANALY == 9 || b.IANALY == 3 || b.IANALY == 12) && p > 1 &&
                            d.SelectionList[p - 1] == 999;
  if (moment_means) --p;
  const char* refused = model_bootstrap_refusal(run, d, p);
  if (refused != nullptr) {
    not_available(run, refused, Unavailable::Note, true);
    return 1;
  }
  if (run.MbbSamples.size() < static_cast<std::size_t>(g)) run.MbbSamples.resize(static_cast<std::size_t>(g));
  ModelBootstrapSample& k = run.MbbSamples[static_cast<std::size_t>(g - 1)];
  const int n = d.Used;
  const bool incomplete = run.SPECIFICATIONS.MissingMode != kMissingComplete;
  const double* from = incomplete ? d.SortedCases.data() : d.CaseMatrix;
  k.kept = true;
  k.mean_structure = moment_means;
  k.ncases = n;
  k.p = p;
  k.record_length = run.SPECIFICATIONS.IVB;
  k.cases.assign(static_cast<std::size_t>(n) * p, 0.0);
  k.means.assign(d.Means, d.Means + p);
  k.positions.assign(d.SelectionList, d.SelectionList + p);
  for (int j = 0; j < p; ++j)
    for (int i = 0; i < n; ++i)
      k.cases[static_cast<std::size_t>(j) * n + i] = from[static_cast<std::size_t>(j) * d.LD + i];
  k.pattern_ends.clear();
  k.variant = 0;
  k.weights.clear();
  k.case_robust = false;
  k.weight_scale = 1.0;
  k.weight_position = 0;
  // A correlation structure (with or without means) analyses the
  // correlations: the transformation of S to the model's correlations
  // applies to the standardised cases.
  k.scales.clear();
  if (b.IANALY == 2 || b.IANALY == 3) k.scales.assign(d.SD, d.SD + p);
  // A CV analysis analyses the covariances of x_i / m_i: the cases are
  // divided by their means before the transformation and multiplied back.
  if (b.IANALY == 10) k.scales.assign(d.Means, d.Means + p);
  k.raw_moments = b.IANALY == 11 || b.IANALY == 12;
  if (case_robust(run)) {
    // The case loop left each case's case-robust weight in the last column
    // of the case matrix, the robust means and moments, and the scale.
    const double* w = d.CaseMatrix + static_cast<std::size_t>(b.NCASEV - 1) * d.LD;
    k.weights.assign(w, w + n);
    k.case_robust = true;
    k.weight_scale = d.WeightScale;
  } else if (run.SPECIFICATIONS.CaseWeighting > 0) {
    // The case weights, read into the last column of the case matrix (of
    // the pattern-sorted one for incomplete data, as the cases).
    const double* w =
        (incomplete ? d.SortedCases.data() : d.CaseMatrix) + static_cast<std::size_t>(b.NCASEV - 1) * d.LD;
    k.weights.assign(w, w + n);
    k.weight_position = run.SPECIFICATIONS.CaseWeighting;
  }
  if (incomplete) {
    k.pattern_ends = d.PatternEnds;
    // A variant the data input left at -1 (a pattern too thin for its own
    // covariances) takes the observed blocks of S.
    k.variant = std::max(run.SIMINF.MBBTYPE, 0);
  }
  return 0;
}

int model_bootstrap_sample(Run& run, int p, const double* S, const double* sigma) {
  return carry_to_model(run, 1, p, S, sigma);
}

void model_bootstrap_group(Run& run, int g, int p, const double* S, const double* residual) {
  if (run.IndependencePass || !run.SimPresent || run.NERR > 0) return;
  if (run.SIMINF.MBB >= 0 || run.SIMINF.MBB == -9999) return;
  const std::size_t nv2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  std::vector<double> sigma(nv2);
  for (std::size_t i = 0; i < nv2; ++i) sigma[i] = S[i] + residual[i];
  if (carry_to_model(run, g, p, S, sigma.data()) != 0) run.SIMINF.MBB = -9999;
}

int model_bootstrap_population(Run& run, const CaseLoopData& d, int g, int p, const double* target) {
  const std::size_t nn = static_cast<std::size_t>(p) * (p + 1) / 2;
  std::vector<double> difference(nn);
  for (std::size_t i = 0; i < nn; ++i) difference[i] = target[i] - d.Moments[i];
  ModelBootstrapInputs in;
  in.ncases = d.Used;
  in.cases = d.CaseMatrix;
  in.ld = d.LD;
  in.p = p;
  in.positions = d.SelectionList;
  in.record_length = run.SPECIFICATIONS.IVB;
  in.means = d.Means;
  in.S = d.Moments;
  in.difference = difference.data();
  // Incomplete data: the case loop's pattern-sorted cases, each pattern by
  // the variant chosen, S the data input's saturated EM moments.
  std::vector<std::int32_t> observed;
  std::vector<double> records;
  const bool incomplete = run.SPECIFICATIONS.MissingMode != kMissingComplete;
  if (incomplete && (d.SortedCases.empty() || d.PatternEnds.empty())) return 1;
  // Case weights: the last column of the case matrix (of the sorted one
  // for incomplete data), each case's deviations times its weight.
  if (run.SPECIFICATIONS.CaseWeighting > 0) {
    in.weights = (incomplete ? d.SortedCases.data() : d.CaseMatrix) +
                 static_cast<std::size_t>(run.BWVARS.NCASEV - 1) * d.LD;
    in.weight_position = run.SPECIFICATIONS.CaseWeighting;
  }
  if (incomplete) {
    pattern_statistics(d.SortedCases.data(), d.LD, d.PatternEnds, p, in.weights, observed, records);
    in.cases = d.SortedCases.data();
    in.npatterns = static_cast<int>(d.PatternEnds.size());
    in.observed = observed.data();
    in.pattern_end = d.PatternEnds.data();
    in.pattern_records = records.data();
    in.variant = std::max(run.SIMINF.MBBTYPE, 0);
  }
  return onto_case_copy(run, in, g);
}

}  // namespace zav
