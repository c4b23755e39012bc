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
  if (incomplete && in.variant >= 1) {
    not_available(run, "THIS MODEL-BASED BOOTSTRAP OF INCOMPLETE DATA", Unavailable::Note, true);
    return 1;
  }
  std::vector<double> target(nn + (in.mean_flag ? static_cast<std::size_t>(p) : 0));
  for (std::size_t k = 0; k < target.size(); ++k) target[k] = in.difference[k] + in.S[k];
  std::vector<double> record(static_cast<std::size_t>(in.record_length), 0.0), y, z, Rs, Rt, T;
  const int npat = incomplete ? in.npatterns : 1;
  int first = 0;
  for (int q = 0; q < npat; ++q) {
    const int last = incomplete ? in.pattern_end[q] : in.ncases;
    std::vector<int> obs;
    for (int i = 0; i < p; ++i) {
      if (!incomplete || in.observed[static_cast<std::size_t>(q) * p + i] != 0)
        obs.push_back(i);
      else
        record[static_cast<std::size_t>(in.positions[i] - 1)] = MissingDataMark;
    }
    const int m = static_cast<int>(obs.size());
    if (m > 0) {
      if (!upper_factor(in.S, obs, Rs))
        return failure(run, nullptr, "THE SAMPLE COVARIANCE MATRIX IS NOT POSITIVE DEFINITE.");
      invert_upper(Rs, m);
      if (!upper_factor(target.data(), obs, Rt))
        return failure(run, nullptr, "THE MODEL  COVARIANCE MATRIX IS NOT POSITIVE DEFINITE.");
      T.assign(static_cast<std::size_t>(m) * m, 0.0);
      MTXP(m, m, m, Rs.data(), Rt.data(), T.data(), m, m, m, m, m, m);
    }
    y.assign(static_cast<std::size_t>(m), 0.0);
    z.assign(static_cast<std::size_t>(m), 0.0);
    for (int c = first; c < last; ++c) {
      double w = 1.0;
      if (in.weights != nullptr) w = in.weights[c] * (in.case_robust ? in.weight_scale : 1.0);
      for (int i = 0; i < m; ++i)
        y[static_cast<std::size_t>(i)] =
            (in.cases[static_cast<std::size_t>(obs[i]) * in.ld + c] - in.means[obs[i]]) * w;
      for (int j = 0; j < m; ++j) {
        double s = 0.0;
        for (int i = 0; i < m; ++i)
          s += y[static_cast<std::size_t>(i)] * T[static_cast<std::size_t>(j) * m + i];
        z[static_cast<std::size_t>(j)] = s;
      }
      for (int i = 0; i < m; ++i) {
        const double centre = in.mean_flag ? target[nn + obs[i]] : in.means[obs[i]];
        record[static_cast<std::size_t>(in.positions[obs[i]] - 1)] = z[static_cast<std::size_t>(i)] + centre;
      }
      run.units.write_unformatted(in.unit, record.data(), sizeof(double) * record.size());
    }
    first = last;
  }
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
  const int status = model_bootstrap_cases(run, in);
  if (status == 0 && run.NGRDEF <= 1) run.KNNN = in.ncases;
  return status;
}

// The kept sample of group g carried to the model moments `sigma` (packed,
// order p, S's layout).
int carry_to_model(Run& run, int g, int p, const double* S, const double* sigma) {
  if (g < 1 || static_cast<std::size_t>(g) > run.MbbSamples.size()) return 1;
  const ModelBootstrapSample& k = run.MbbSamples[static_cast<std::size_t>(g - 1)];
  const int q = k.mean_structure ? p - 1 : p;
  if (!k.kept || k.p != q || k.ncases < 1) return 1;
  const std::size_t nn = static_cast<std::size_t>(q) * (q + 1) / 2;
  // The moments of a mean structure are raw moments about zero with the
  // constant's row holding the means: the covariances are S(i,j) - S(c,i)
  // S(c,j), and the target's means follow its covariances (the mean flag:
  // the transformed cases are centred on the model's means).
  std::vector<double> sample(S, S + nn), difference(nn + (k.mean_structure ? q : 0));
  for (std::size_t i = 0; i < nn; ++i) difference[i] = sigma[i] - S[i];
  if (k.mean_structure) {
    const double* sample_means = S + nn;
    const double* target_means = sigma + nn;
    for (int i = 0; i < q; ++i)
      for (int j = 0; j <= i; ++j) {
        const std::size_t at = packed(i, j);
        sample[at] = S[at] - sample_means[i] * sample_means[j];
        difference[at] = sigma[at] - target_means[i] * target_means[j] - sample[at];
      }
    for (int i = 0; i < q; ++i) {
      sample.push_back(sample_means[i]);
      difference[nn + i] = target_means[i] - sample_means[i];
    }
  }
  ModelBootstrapInputs in;
  in.ncases = k.ncases;
  in.cases = k.cases.data();
  in.ld = k.ncases;
  in.p = q;
  in.positions = k.positions.data();
  in.record_length = k.record_length;
  in.means = k.means.data();
  in.S = sample.data();
  in.difference = difference.data();
  in.mean_flag = k.mean_structure;
  return onto_case_copy(run, in, g);
}

}  // namespace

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
  in.record_length = run.IVB;
  in.means = d.Means;
  in.S = d.Moments;
  in.difference = difference.data();
  return onto_case_copy(run, in, g);
}

}  // namespace zav
