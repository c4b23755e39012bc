// The terms of the auxiliary variables (AUX= of /SPECIFICATIONS): each
// auxiliary Vk has its own equation Vk = [*V999 +] Ek (AUXISG, in the
// interim codes of the equations decoding), and its error term Ek
// correlates freely with every independent V and every other E (AUXISP, in
// the interim codes of the Phi decoding). Nothing is added under
// MISSING=TS.
#include <string>

#include "base/base.h"
#include "reader/model_sections.h"
#include "reader/reader.h"
#include "report/labels.h"

namespace zav {

// AUXISG: j is the running value number of the equations pass. False when
// the values do not fit.
bool AUXISG(Run& run, std::int32_t* isg, double* values, int& j, int value_room) {
  BWVarsRecord& b = run.BWVARS;
  if (b.NAUX <= 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) return true;
  const int m = b.M;
  for (int a = 0; a < b.NAUX; ++a) {
    const int row = dependent_place(run, 1, b.AuxiliaryList[a]);
    const int col = independent_index(run, 3, b.AuxiliaryList[a]);
    if (row == 0 || col == 0) continue;
    if (mean_structure_analysis(run) && b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999) {
      if (j >= value_room) return false;
      values[j++] = 0.0;
      isg[static_cast<std::size_t>(b.NIV - 1) * m + row - 1] = j;
      b.NFGAM += 1;
    }
    if (j >= value_room) return false;
    values[j++] = 1.0;
    isg[static_cast<std::size_t>(col - 1) * m + row - 1] = -j;
    b.NXGAM += 1;
  }
  return true;
}

// AUXISP: the error term Ek of each auxiliary variable Vk correlates freely
// with every independent V (V999 excepted) and every other E; the model
// must not specify any of these elements itself (ERROR 96).
void AUXISP(Run& run, std::int32_t* isp, double* values, PhiDecoding& state) {
  const BWVarsRecord& b = run.BWVARS;
  if (b.NAUX <= 0 || run.SPECIFICATIONS.MissingMode == kMissingTS) return;
  const int nv = mean_structure_analysis(run) && b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999 ? b.NIV - 1 : b.NIV;
  for (int a = 0; a < b.NAUX; ++a) {
    const int c = independent_index(run, 3, b.AuxiliaryList[a]);
    if (c == 0) continue;
    auto later_aux_error = [&](int number) {
      for (int k = a + 1; k < b.NAUX; ++k)
        if (b.AuxiliaryList[k] == number) return true;
      return false;
    };
    auto add_free = [&](int r, double start) {
      if (state.running >= state.value_room) {
        state.overflow = true;
        return false;
      }
      phi_element(isp, r, c) = ++state.running;
      values[state.running - 1] = start;
      return true;
    };
    bool broken = false;
    for (int v = 1; v <= nv && !broken; ++v) {
      if (phi_element(isp, v, c) != 0)
        broken = true;
      else if (!add_free(v, -9999.0))
        return;
    }
    for (int e = 0; e < b.NE && !broken; ++e) {
      if (later_aux_error(b.ELIST[e])) continue;
      const int r = b.NIV + b.NIF + e + 1;
      if (r == c) {
        const std::int32_t d = phi_element(isp, c, c);
        if (!(d > 0 && (d <= state.value_room ? values[d - 1] : 0.0) == -9999.0)) broken = true;
        continue;
      }
      if (phi_element(isp, r, c) != 0)
        broken = true;
      else if (!add_free(r, 0.0))
        return;
    }
    if (!broken) continue;
    run.NERR += 1;
    if (SHOWMSG(run, 1, 96)) {
      report_blank(run);
      report(run, " *** ERROR *** " + SNGLAB(run, c, 1, 1) + " IS THE ERROR TERM FOR AN AUXILIARY");
      report(run, std::string(15, ' ') + "VARIABLE.  ITS VARIANCE, AND ITS COVARIANCE(S) WITH");
      report(run, std::string(15, ' ') + "OTHER VARIABLES, MUST BE REMOVED FROM THE MODEL.");
    }
  }
}

}  // namespace zav
