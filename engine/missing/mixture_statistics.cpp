// The mixture start's fit as the groups' sample statistics (MIXRITE): each
// group's weight total, univariate statistics (MIXSTAT) and estimated
// covariance matrix in the report and the interface file, and the hand-over
// of each component's moments and share of the cases to its group for the
// estimation.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/base.h"
#include "missing/missing.h"
#include "numerics/numerics.h"
#include "platform/edits.h"
#include "report/headings.h"
#include "report/interface_file.h"
#include "report/labels.h"
#include "report/symmetric_print.h"

namespace zav {

MixtureStartTables mixture_start_tables(const Run& run) {
  // The slices of the set-up in their order: the cases (K Q), a work
  // table (G max(7Q, Q(Q+1)/2)), work vectors (max(2G, Q) + Q), the
  // posteriors (G K), then the fractions, the means and the moments.
  const std::size_t Q = static_cast<std::size_t>(std::max(run.BWVARS.NVOBS, 0));
  const std::size_t Q2 = Q * (Q + 1) / 2, K = static_cast<std::size_t>(std::max(run.SPECIFICATIONS.KNNN, 0));
  const std::size_t G = static_cast<std::size_t>(std::max(run.NGRDEF, 0));
  MixtureStartTables t;
  t.fractions = K * Q + G * std::max(7 * Q, Q2) + std::max(2 * G, Q) + Q + G * K;
  t.means = t.fractions + G;
  t.moments = t.means + G * Q;
  t.information = t.moments + G * Q2 + (Q + 1) / 2 + (K + 1) / 2;
  return t;
}

void MIXSTAT(Run& run, const char* labels, const std::vector<double>& means, const std::vector<double>& sd,
             double size) {
  std::vector<int> list(static_cast<std::size_t>(run.BWVARS.NDV + run.BWVARS.NIV) + 1, 0);
  SETDX(run, list.data());
  const int v = static_cast<int>(std::min(means.size(), sd.size()));
  std::sort(list.begin(), list.begin() + v);
  report_blank(run);
  report(run, "  STATISTICS FROM MIXTURE SEM, SAMPLE SIZE IS" + edit_G(size, 9, 3));
  report_blank(run);
  report_blank(run);
  report(run, std::string(28, ' ') + "UNIVARIATE STATISTICS");
  report(run, std::string(28, ' ') + "---------------------");
  const int block = run.PRTINF.JPROUT != 0 ? 5 : 10;
  for (int first = 0; first < v; first += block) {
    const int last = std::min(v, first + block);
    report_blank(run);
    report_blank(run);
    std::string head = "   VARIABLE" + std::string(6, ' ');
    for (int i = first; i < last; ++i) head += "   " + std::string(labels + 8L * i, 8);
    report(run, head);
    if (run.LabelsDiffer) {
      std::string codes(16, ' ');
      for (int i = first; i < last; ++i) codes += std::string(7, ' ') + SNGLAB(run, list[i], 0, 2);
      report(run, codes);
    }
    std::string mean = "   MEAN          ", dev = "   STANDARD DEV. ";
    for (int i = first; i < last; ++i) {
      mean += edit_G(means[i], 11, 4);
      dev += edit_G(sd[i], 11, 4);
    }
    report_blank(run);
    report(run, mean);
    report_blank(run);
    report(run, dev);
  }
  ZVIDBL(run, "MEAN", means.data(), 1, v);
  ZVIDBL(run, "STANDARD DEV.", sd.data(), 1, v);
}

void MIXRITE(Run& run, const double* work, const char* labels) {
  if (work == nullptr) return;
  const MixtureStartTables t = mixture_start_tables(run);
  const int G = run.NGRDEF, p = run.BWVARS.NVOBS, N = run.SPECIFICATIONS.KNNN;
  const std::size_t p2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  const std::string blank(8 * static_cast<std::size_t>(std::max(p, 0)), ' ');
  const int current = run.IGROUP;
  std::size_t label = 0;
  for (int g = 1; g <= G; ++g) {
    run.IGROUP = g;
    RECVAR(run, g, nullptr, 0);
    const char* names = labels != nullptr ? labels + 8 * label : blank.c_str();
    label += static_cast<std::size_t>(run.BWVARS.NV + run.BWVARS.NDF + run.BWVARS.NIF);
    // The variables in model order and the permutation that sorts them.
    std::vector<int> list(static_cast<std::size_t>(run.BWVARS.NDV + run.BWVARS.NIV) + 1, 0);
    SETDX(run, list.data());
    std::vector<int> order(static_cast<std::size_t>(p) + 1, 0);
    SORTIV(list.data(), p, order.data());
    const double* mu = work + t.means + static_cast<std::size_t>(g - 1) * p;
    const double* sigma = work + t.moments + static_cast<std::size_t>(g - 1) * p2;
    std::vector<double> means(static_cast<std::size_t>(p)), sd(static_cast<std::size_t>(p));
    for (int i = 0; i < p; ++i) {
      const int k = order[i];
      means[i] = mu[k - 1];
      sd[i] = std::sqrt(sigma[k * (k + 1) / 2 - 1]);
    }
    GAJO(run, 0, 0);
    MIXSTAT(run, names, means, sd, N * work[t.fractions + g - 1]);
    report_blank(run);
    report_blank(run);
    report_blank(run);
    const std::string title = "ESTIMATED SAMPLE COVARIANCE MATRIX FROM MIXTURE SEM";
    report(run, "  " + title);
    std::vector<double> shown(p2 + 1);
    std::vector<std::int32_t> codes(static_cast<std::size_t>(p) + 1), perm(static_cast<std::size_t>(p) + 1);
    PRISYM(run, sigma, names, shown.data(), codes.data(), perm.data(), 1, p);
    ZVIDBL(run, title, shown.data(), 1, static_cast<int>(p2));
  }
  run.IGROUP = current;
  RECVAR(run, current >= 1 && current <= G ? current : G, nullptr, 0);
}

bool mixture_hand_over(Run& run, const std::int32_t* lists, const double* work, double* moments, double* sd,
                       double* means) {
  const int G = run.NGRDEF, Q = run.BWVARS.NVOBS, N = run.SPECIFICATIONS.KNNN, current = run.IGROUP;
  const std::size_t Q2 = static_cast<std::size_t>(std::max(Q, 0)) * (Q + 1) / 2;
  // Each group's moment vector must be its component's: complete data,
  // the same variables and the same analysis in every group, a covariance
  // or correlation structure (the covariance or correlation matrix), a
  // MOMENT or CM analysis (that matrix above the row of the means and the
  // constant's 1) or an AM one (the raw moments about zero, the covariances
  // plus the products of the means, with the constant V999 above that
  // row). A correlation structure is fitted to the component's own
  // correlations, as to the sample's, not to its covariances; an AM
  // analysis to its own raw moments, which the matrix routines formed from
  // the pooled cases before the start ran and phase 2 does not form. The
  // methods must rest on those moments alone: the robust, elliptical,
  // heterogeneous-kurtosis and distribution-free statistics would take
  // the fourth-order moments of the data pass, which are not the
  // components' (the start fits normal components: their means and
  // covariances, no fourth-order moments), and RGLS its weight matrix
  // regularised from the pooled cases. Case weights the start does not take, nor categorical
  // variables, whose correlations are not the normal components'. A CV,
  // RA or RM analysis is handed its component's covariance matrix (above
  // the row of its means for RM); the caller forms the coefficients of
  // variation or the raw moments from it with the component's means.
  bool fits =
      work != nullptr && moments != nullptr && run.SPECIFICATIONS.MissingMode == kMissingComplete && Q >= 1;
  int analysis = 0;
  std::vector<int> first;
  for (int g = 1; g <= G && fits; ++g) {
    RECVAR(run, g, lists, lists != nullptr ? 1 : 0);
    const BWVarsRecord& b = run.BWVARS;
    // The same variables in the same order as group 1's.
    std::vector<int> list(static_cast<std::size_t>(std::max(b.NDV + b.NIV, 0)) + 1, 0);
    SETDX(run, list.data());
    if (g == 1) {
      first = list;
      analysis = b.IANALY;
    }
    const bool normal = run.SPECIFICATIONS.JROBST == 0 && b.IADF <= 1 && run.SPECIFICATIONS.KKELS == 0 &&
                        run.SPECIFICATIONS.KKEGL == 0 && run.SPECIFICATIONS.KKEML == 0 &&
                        run.SPECIFICATIONS.KanoCorrection == 0 && run.SPECIFICATIONS.RGLSSW == 0;
    fits = normal && run.SPECIFICATIONS.CaseWeighting == 0 && b.CategoricalList[kMaxListVariables] == 0 &&
           ((b.IANALY >= 0 && b.IANALY <= 3) || (b.IANALY >= 8 && b.IANALY <= 12)) && b.IANALY == analysis &&
           b.NV == Q + (constant_in_variables(b.IANALY) ? 1 : 0) && (g == 1 || list == first);
  }
  const int restore = current >= 1 && current <= G ? current : G;
  RECVAR(run, restore, lists, lists != nullptr ? 1 : 0);
  if (!fits) {
    not_available(run, "MIXTURE MODELS", Unavailable::Note, true);
    return false;
  }
  const bool with_means = constant_in_variables(analysis);
  const bool correlations = analysis == 2 || analysis == 3;
  const bool raw = analysis == 8 || analysis == 9;
  const MixtureStartTables t = mixture_start_tables(run);
  const int p = Q + (with_means ? 1 : 0);
  const std::size_t P2 = static_cast<std::size_t>(p) * (p + 1) / 2;
  // A CV or RA group's slot of the moment table holds one row more.
  const std::size_t slot = analysis == 10 || analysis == 11 ? P2 + Q + 1 : P2;
  std::vector<int> kd(static_cast<std::size_t>(Q));
  for (int g = 0; g < G; ++g) {
    const double* mu = work + t.means + static_cast<std::size_t>(g) * Q;
    const double* sigma = work + t.moments + static_cast<std::size_t>(g) * Q2;
    double* group = moments + static_cast<std::size_t>(g) * slot;
    if (correlations)
      COVCOR(group, Q, kd.data(), sigma);
    else
      std::copy(sigma, sigma + Q2, group);
    if (raw)
      for (int i = 0; i < Q; ++i)
        for (int j = 0; j <= i; ++j) group[static_cast<std::size_t>(i) * (i + 1) / 2 + j] += mu[i] * mu[j];
    if (with_means) {
      std::copy(mu, mu + Q, group + Q2);
      group[P2 - 1] = 1.0;
    }
    // The constant's standard deviation and mean stay as the data pass
    // left them.
    for (int v = 0; v < Q; ++v) {
      const std::size_t at = static_cast<std::size_t>(g) * p + v;
      if (sd != nullptr) sd[at] = std::sqrt(sigma[static_cast<std::size_t>(v + 1) * (v + 2) / 2 - 1]);
      if (means != nullptr) means[at] = mu[v];
    }
    // The estimation's case count is whole: the weight total N pi_g to the
    // nearest case (it lies in 0 .. N).
    run.count(g + 1, GC_NCASES) = static_cast<std::int32_t>(std::lround(N * work[t.fractions + g]));
  }
  RECVAR(run, restore, lists, lists != nullptr ? 1 : 0);
  return true;
}

}  // namespace zav
