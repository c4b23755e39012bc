// DOELIM, INDXIT and SUBSTU: parameters dropped from the model, the rest
// renumbered in scan order and every run vector compacted with them.
#include "model/parameter_elimination.h"

#include <vector>

#include "base/base.h"
#include "model/index_lists.h"

namespace zav {

// Removes parameters from the model by building an old-to-new index map and pushing it through the
// run's data in place. INDXIT flags every old index, clears the dropped ones and numbers the rest,
// so duplicate or out-of-range entries in DROP have no effect; dropping 2 of 4 gives 1, 0, 2, 3.
// DOELIM applies that map to the vectors and constraint rows first, because SUBSTU then overwrites
// it with per-matrix numbers while recoding each group.
void INDXIT(int NDROP, const std::int32_t* DROP, int NOLD, int& NNEW, std::int32_t* MAP) {
  for (int i = 1; i <= NOLD; ++i) MAP[i - 1] = 1;
  for (int k = 1; k <= NDROP; ++k)
    if (DROP[k - 1] >= 1 && DROP[k - 1] <= NOLD) MAP[DROP[k - 1] - 1] = 0;
  NNEW = 0;
  for (int i = 1; i <= NOLD; ++i)
    if (MAP[i - 1] != 0) MAP[i - 1] = ++NNEW;
}

void SUBSTU(Run& run, int KIND, std::int32_t* CODES, std::int32_t& NCOUNT, int& OFF, int& KEPT,
            std::int32_t* MAP, int& NNZ) {
  const BWVarsRecord& b = run.BWVARS;
  const int size = KIND == 1 ? b.N2 : KIND == 2 ? b.M * b.N : b.M * b.M;
  int kept = 0;
  for (int c = 1; c <= NCOUNT; ++c) {
    std::int32_t& m = MAP[OFF + c - 1];
    if (m > 0) {
      // Makes the run-wide index local to this matrix. With map 1, 0, 2, 3 and two parameters per
      // matrix, the second matrix has KEPT 1, so its 2, 3 become 1, 2.
      m -= KEPT;
      ++kept;
    }
  }
  NNZ = 0;
  for (int p = 0; p < size; ++p) {
    // Zero and negative codes bypass the map; cells sharing a code share the new one.
    if (CODES[p] > 0) CODES[p] = MAP[OFF + CODES[p] - 1];
    if (CODES[p] != 0) ++NNZ;
  }
  // OFF moves by the old count and KEPT by the new one, so NCOUNT must be overwritten last.
  OFF += NCOUNT;
  KEPT += kept;
  NCOUNT = kept;
}

void DOELIM(Run& run, std::int32_t* CODES, const EliminatedVectors& vectors,
            const ConstraintMatrix& constraints, const RunIndexLists& index, std::int32_t* MAP,
            const std::int32_t* DROP, int NDROP, const std::int32_t* lists, std::int32_t& DROPPED) {
  double* X = vectors.X;
  const double* XOLD = vectors.XOLD;
  float *V1 = vectors.V1, *V2 = vectors.V2, *PMIN = vectors.PMIN, *PMAX = vectors.PMAX;
  float *CE = constraints.CE, *C4 = constraints.CSA;
  std::int32_t *A3N = index.A3N, *A2M = index.A2M, *AIPP = index.AIPP, *ALG = index.ALG, *ALB = index.ALB;
  DROPPED = 0;
  if (NDROP <= 0) return;
  const int old_jl = run.RunTotals.JLPGB, old_nc = run.RunTotals.JNCON;
  int new_jl = 0;
  INDXIT(NDROP, DROP, old_jl, new_jl, MAP);
  DROPPED = old_jl - new_jl;
  // Reached when no DROP entry lies in 1..old_jl; the model is still untouched.
  if (DROPPED == 0) return;

  // The free parameters and the vectors beside them.
  for (int i = 1; i <= old_jl; ++i) {
    const int m = MAP[i - 1];
    if (m <= 0) continue;
    X[m - 1] = XOLD[i - 1];
    // The new index never exceeds the old, so this ascending pass overwrites only entries already
    // read.
    V1[m - 1] = V1[i - 1];
    V2[m - 1] = V2[i - 1];
    PMIN[m - 1] = PMIN[i - 1];
    PMAX[m - 1] = PMAX[i - 1];
  }

  // Constraint rows: a dropped parameter is a fixed zero in the row, which
  // keeps its other columns; a row with no parameter left goes.
  std::vector<float> row(static_cast<std::size_t>(old_jl));
  int kept_rows = 0;
  for (int w = 1; w <= old_nc; ++w) {
    const float* old_row = CE + static_cast<long>(w - 1) * old_jl;
    // Copied out because the rows shrink in place: going from 4 columns to 3, new row 2 fills
    // offsets 3 to 5 while old row 2 starts at 4, so zeroing would erase unread coefficients.
    row.assign(old_row, old_row + old_jl);
    bool any = false;
    for (int i = 1; i <= old_jl; ++i) any = any || (MAP[i - 1] > 0 && row[i - 1] != 0.0f);
    if (!any) continue;
    ++kept_rows;
    float* new_row = CE + static_cast<long>(kept_rows - 1) * new_jl;
    for (int i = 1; i <= new_jl; ++i) new_row[i - 1] = 0.0f;
    for (int i = 1; i <= old_jl; ++i)
      if (MAP[i - 1] > 0) new_row[MAP[i - 1] - 1] = row[i - 1];
    C4[kept_rows - 1] = C4[w - 1];
    // Row entries follow the parameter entries, so they move down by the dropped parameters plus
    // the rows removed so far.
    V1[new_jl + kept_rows - 1] = V1[old_jl + w - 1];
    V2[new_jl + kept_rows - 1] = V2[old_jl + w - 1];
  }

  // Codes, counts and index lists, group by group.
  int off = 0, kept = 0, fixed_total = 0;
  long codes = 0;
  long a3 = 0, a2 = 0, ap = 0, ag = 0, ab = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    if (run.NGRDEF > 1) RECVAR(run, g, lists, lists ? 1 : 0);
    BWVarsRecord& b = run.BWVARS;
    std::int32_t* isp = CODES + codes;
    std::int32_t* isg = isp + b.N2;
    std::int32_t* isb = isg + b.M * b.N;
    int nnz = 0;
    SUBSTU(run, 1, isp, b.NFPHI, off, kept, MAP, nnz);
    SUBSTU(run, 2, isg, b.NFGAM, off, kept, MAP, nnz);
    // Taken now because the next SUBSTU call overwrites nnz.
    b.LGAM = nnz;
    SUBSTU(run, 3, isb, b.NFBET, off, kept, MAP, nnz);
    b.NFREE = b.NFPHI + b.NFGAM + b.NFBET;
    std::int32_t* saved = run.GroupCounts[g - 1];
    saved[GC_NFPHI - 1] = b.NFPHI;
    saved[GC_NFGAM - 1] = b.NFGAM;
    saved[GC_NFBET - 1] = b.NFBET;
    saved[GC_NFREE - 1] = b.NFREE;
    saved[GC_LGAM - 1] = b.LGAM;
    const int N = b.N, M = b.M;
    // Must follow the recoding, since the new LGAM sets where the second ALG list starts.
    CINDEX(run, isp, isg, isb,
           IndexLists{A3N + a3, A3N + a3 + N, A3N + a3 + 2 * N, A2M + a2, A2M + a2 + M, ALG + ag,
                      ALG + ag + b.LGAM, ALB + ab, AIPP + ap},
           g);
    a3 += 3 * N;
    a2 += 2 * M;
    ap += b.MPHAI;
    ag += 2 * b.LGAM;
    ab += b.LBET;
    codes += b.N2 + M * N + M * M;
    fixed_total += b.NFIXED;
  }

  // The fixed values close the gap behind the shortened free vector; ascending order keeps the
  // overlapping move correct.
  for (int i = 1; i <= fixed_total; ++i) X[new_jl + i - 1] = X[old_jl + i - 1];
  run.RunTotals.JLPGB = new_jl;
  run.RunTotals.JNCON = kept_rows;
  run.EliminatedConstraints = old_nc - kept_rows;
}

}  // namespace zav
