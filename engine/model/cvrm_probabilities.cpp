// BINPROB: after a CV, RA or RM fit, one value per variable that, for a
// variable coded 0 and 1 with P(x = 1) = pi, is the probability 1 - pi of
// the value 0: the raw second moment and the mean both equal pi, and the
// squared coefficient of variation c equals (1 - pi) / pi.
#include <algorithm>
#include <vector>

#include "model/code_matrices.h"
#include "model/cvrm_common.h"
#include "model/model.h"
#include "numerics/numerics.h"

namespace zav {

void BINPROB(Run& run, double* fitted, const std::int32_t* order, const double* first, const double* second,
             const BinaryModel& model, const BinaryResults& results, const BinaryWork& work) {
  const std::int32_t *isp = model.isp, *isg = model.isg;
  const double* free_values = model.free_values;
  double *prob = results.prob, *before = results.before;
  std::int32_t *list = work.list, *perm = work.perm;
  const BWVarsRecord& b = run.BWVARS;
  const CvRmSettingsRecord& cv = run.CvRmSettings;
  const int kanal = b.IANALY;
  // The measured variables without the constant V999. After a structure-3
  // fit in a computed order the head of the chain is the independent V, so
  // this is NDV + 1 there and NDV otherwise.
  const int p = b.NVOBS;
  const int g = p - cv.ProductTerms;
  const long pstar = static_cast<long>(p) * (p + 1) / 2;
  const bool form4 = cv.CvForm == 4 || cv.RmForm == 4;
  auto summed = [&](long k) { return first[k - 1] + second[k - 1]; };
  SETDX(run, list);
  SORTIV(list, g, perm);

  if (cv.CvR || cv.RmR || cv.CvC || cv.RmC) {
    // From the fitted matrix as passed, in ascending variable order.
    for (int i = 1; i <= g; ++i) {
      const long l = perm[i - 1], ll = l * (l + 1) / 2;
      if (kanal == 10)
        prob[i - 1] = fitted[ll - 1] / (fitted[ll - 1] + 1.0);
      else if (kanal == 11)
        prob[i - 1] = 1.0 - fitted[ll - 1];
      else
        prob[i - 1] = 1.0 - fitted[pstar + l - 1];
    }
    for (long k = 1; k <= pstar; ++k) fitted[k - 1] = summed(k);
  } else {
    // The moments of the summed matrix in list order.
    for (int i = 1; i <= g; ++i)
      prob[i - 1] = kanal == 12 ? summed(pstar + i) : summed(static_cast<long>(i) * (i + 1) / 2);
    if (kanal == 12 && form4)
      for (int k = g; k >= 2; --k) prob[order[k - 1] - 1] -= prob[order[k - 2] - 1];
    if (cv.QSuffix)
      for (int i = 1; i <= g; ++i) {
        const int l = GETED(run, i, isg, b.M, b.N);
        if (l > 0) {
          const int k = isp[cvrm::packed(l, l) - 1];
          if (k > 0) prob[i - 1] -= free_values[k - 1];
        }
        before[i - 1] = prob[i - 1];
      }
    if (form4)
      for (int k = 2; k <= g; ++k) prob[order[k - 1] - 1] += prob[order[k - 2] - 1];
    for (int i = 1; i <= g; ++i)
      prob[i - 1] = kanal == 10 ? prob[i - 1] / (prob[i - 1] + 1.0) : 1.0 - prob[i - 1];
  }
  // The end mark after the probabilities.
  prob[g] = 1.000001;
}

}  // namespace zav
