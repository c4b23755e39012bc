// The measured-variable selection list of the current group (SETDAX).
#include "datain/sample_moments.h"

namespace zav {

// SETDAX: LIST(1..nD) = the dependent V numbers of the current group in
// model order, LIST(nD+1..nD+nI) the independent V numbers (V999 is an
// independent V numbered 999). Under MISSING=TS the auxiliary variables
// (run.BWVARS.AuxiliaryList, count in element 201) follow the independent
// V's; when the last independent V is 999 they take its place and 999 is
// written again after them, so that V999 stays last.
void SETDAX(Run& run, std::int32_t* LIST) {
  const BWVarsRecord& b = run.BWVARS;
  int k = 0;
  for (int i = 0; i < b.NDV; ++i) LIST[k++] = b.DVLIST[i];
  for (int i = 0; i < b.NIV; ++i) LIST[k++] = b.IVLIST[i];
  const int naux = b.AuxiliaryList[kMaxListVariables];
  if (run.SPECIFICATIONS.MissingMode != kMissingTS || naux <= 0) return;
  const bool last999 = b.NIV > 0 && b.IVLIST[b.NIV - 1] == 999;
  if (last999) --k;
  for (int i = 0; i < naux; ++i) LIST[k++] = b.AuxiliaryList[i];
  if (last999) LIST[k++] = 999;
}

}  // namespace zav
