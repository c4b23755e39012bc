// The current-group record: RECVAR makes a group current from the per-group
// tables; SMPLNO finds the group of a parameter; GPLIST lists a group's free
// parameters with their default bounds.
#include <algorithm>

#include "base/base.h"

namespace zav {

namespace {
// Length of the packed lower triangle of a k by k symmetric matrix, diagonal included: 10 for k =
// 4.
int triangle(int k) { return (k + 1) * k / 2; }
}  // namespace

// Works on the group RECVAR last made current. With NV = 4 and IANALY 10 the constant adds a row,
// so p = 5 and the length is 15.
std::int64_t group_moment_length(const Run& run) {
  const BWVarsRecord& b = run.BWVARS;
  const std::int64_t p = b.NV + (run.SPECIFICATIONS.MissingMode == kMissingTS ? b.NAUX : 0) +
                         ((b.IANALY == 10 || b.IANALY == 11) ? 1 : 0);
  return p * (p + 1) / 2;
}

// `ig` counts from 1. Mode 0 loads only the counts and options and never touches `lists`. A
// positive mode also copies the variable lists in their given order, and a negative one puts the
// categorical variables first.
void RECVAR(Run& run, int ig, const std::int32_t* lists, int mode) {
  BWVarsRecord& b = run.BWVARS;
  const std::int32_t* c = run.GroupCounts[ig - 1];
  // The order of these pointers is the order of the first 24 items in a group's row of
  // GroupCounts. Inserting or moving one shifts every value after it into the wrong field.
  std::int32_t* fields[24] = {&b.NDV,   &b.NDF,    &b.NIV,    &b.NIF,    &b.NE,     &b.ND,
                              &b.NFPHI, &b.NFGAM,  &b.NFBET,  &b.NXPHI,  &b.NXGAM,  &b.NXBET,
                              &b.NFREE, &b.NFIXED, &b.NCONST, &b.NCASES, &b.IANALY, &b.NINEQ,
                              &b.MPHAI, &b.LGAM,   &b.LBET,   &b.HASIV,  &b.HASDV,  &b.BOFFD};
  for (int i = 0; i < 24; ++i) *fields[i] = c[i];
  run.SPECIFICATIONS.KKELS = c[GC_KKELS - 1];
  run.SPECIFICATIONS.KKEGL = c[GC_KKEGL - 1];
  run.SPECIFICATIONS.KKEML = c[GC_KKEML - 1];
  run.SPECIFICATIONS.ITF = c[GC_ITF - 1];
  b.IADF = c[GC_IADF - 1];
  run.SPECIFICATIONS.IVB = c[GC_IVB - 1];
  b.NAUX = run.GroupAuxCounts[ig - 1];

  b.HASCOV = 0;
  if (run.RELSTG != 1) {
    if (GOTSEC(run, 6, ig)) b.HASCOV = 1;
    if (b.NAUX > 0 && run.SPECIFICATIONS.MissingMode == 5) b.HASCOV = 1;
  }

  b.M = b.NDV + b.NDF;
  b.N = b.NIV + b.NIF + b.NE + b.ND;
  b.NV = b.NDV + b.NIV;
  b.NV2 = triangle(b.NV);
  b.M2 = triangle(b.M);
  b.N2 = triangle(b.N);

  b.NVOBS = b.NV - (constant_in_variables(b.IANALY) ? 1 : 0);
  b.NCASEV = b.NVOBS;
  if (run.SAVOPT.SVEXTV > 0) b.NCASEV += 1;
  if (run.SAVOPT.SVKURT != 0) b.NCASEV += 1;
  // At most one of these three cases applies, the first that matches, so the indicators take
  // precedence over a case weight.
  if (run.CvRmSettings.CvR || run.CvRmSettings.RmR || run.CvRmSettings.CvC || run.CvRmSettings.RmC) {
    b.NCASEV += run.CvRmSettings.IndicatorCount;
  } else if (run.SPECIFICATIONS.CaseWeighting != 0 || run.SIMINF.CaseRobustPair[ig - 1][0] > 0) {
    b.NCASEV += 1;
  } else if (run.SPECIFICATIONS.MissingMode == 6) {
    b.NCASEV = b.NAUX + b.NVOBS;
  }
  // Rounds up to blocks of 30: 30 values per case need one block, 31 need two.
  b.NCASEB = (b.NCASEV - 1) / 30 + 1;

  // Several options are packed into one integer: two bits, one bit, three bits, and the
  // categorical count in the rest. A word of 213 unpacks to 1, 1, 2 and 3, since 3 * 64 + 2 * 8 +
  // 1 * 4 + 1 = 213.
  const std::int32_t w = run.GroupOptionWords[ig - 1];
  run.SPECIFICATIONS.KanoCorrection = w % 4;
  run.SPECIFICATIONS.JROBST = (w / 4) % 2;
  run.SPECIFICATIONS.INDATA = (w / 8) % 8;
  const std::int32_t ncat = w / 64;
  // The slot just past the last list entry holds the count. It is set before the mode 0 return, so
  // the count is known even when no list is loaded.
  b.CategoricalList[kMaxListVariables] = ncat;

  if (GOTSEC(run, 9, 0)) {
    const std::int32_t* s = run.GroupSimulationWords[ig - 1];
    run.SIMINF.CONTAMINATE = s[0] % 2;
    run.SIMINF.NORM = (s[0] / 2) % 2;
    run.SIMINF.POPULATION = (s[0] / 4) % 4;
    run.SIMINF.JACKKNIFE = (s[0] / 16) % 2;
    run.SIMINF.SIMMODE = (s[0] / 32) % 4;
    run.SIMINF.BOOTSTRAP = s[0] / 128;
    run.SIMINF.NTHRESH = s[1] % 32768;
    run.SIMINF.NSIMVAR = s[1] / 32768;
    run.SPECIFICATIONS.WeightFileGiven = s[2] % 2;
    // Replaces the IVB taken from GroupCounts above, so this block has to come after that
    // assignment.
    run.SPECIFICATIONS.IVB = s[2] / 2;
  }

  b.NOBOFF = b.BOFFD == 0;
  b.NOINDV = b.HASIV == 0;
  b.NODEPV = b.HASDV == 0;

  if (mode == 0) return;

  // The group's lists follow those of every earlier group.
  long pos = 0;
  for (int g = 1; g < ig; ++g) {
    const std::int32_t* e = run.GroupCounts[g - 1];
    pos += e[0] + e[1] + e[2] + e[3] + e[4] + e[5] + run.GroupAuxCounts[g - 1];
  }
  const std::int32_t* p = lists + pos;
  int found = 0;
  for (int i = 0; i < b.NDV; ++i) {
    std::int32_t v = p[i];
    b.DVLIST[i] = v;
    if (v < 0) {
      // The bound keeps a long list from writing over the count slot at the end; `found` goes on
      // counting all the same.
      if (found < kMaxListVariables) b.CategoricalList[found] = -v;
      ++found;
      if (mode > 0) b.DVLIST[i] = -v;
    }
  }
  if (found > 0) b.CategoricalList[kMaxListVariables] = found;
  if (mode < 0 && found > 0) {
    // The negated categorical numbers sort first, most negative first;
    // reversing them with their signs dropped puts the categorical V's first
    // in ascending order, then the others in ascending order.
    std::sort(b.DVLIST, b.DVLIST + b.NDV);
    std::reverse(b.DVLIST, b.DVLIST + found);
    for (int i = 0; i < found; ++i) b.DVLIST[i] = -b.DVLIST[i];
  }
  // The lists lie one after another in this order, so `p` has to advance by each count before the
  // next copy.
  p += b.NDV;
  std::copy(p, p + b.NDF, b.DFLIST);
  p += b.NDF;
  std::copy(p, p + b.NIV, b.IVLIST);
  p += b.NIV;
  std::copy(p, p + b.NIF, b.IFLIST);
  p += b.NIF;
  std::copy(p, p + b.NE, b.ELIST);
  p += b.NE;
  std::copy(p, p + b.ND, b.DLIST);
  p += b.ND;
  std::copy(p, p + b.NAUX, b.AuxiliaryList);
  b.AuxiliaryList[kMaxListVariables] = b.NAUX;

  // Compares the negative entries met in the list with the count unpacked from the option word.
  // The error is counted even when the message gate holds the text back.
  if (found != ncat && run.NGRDEF > 1) {
    if (SHOWMSG(run, 1, 409)) report(run, " *** PROGRAM ERROR IN COUNTING CATEGORICAL VARIABLES.");
    run.NERR += 1;
  }
}

// Subtracts the counts of the earlier groups from K. With 3 and 4 parameters, K = 3 gives group 1,
// KLOC 3, and K = 5 gives group 2, KLOC 2. The search stops at the last group, so a K beyond the
// total comes back with a KLOC larger than that group's count.
void SMPLNO(Run& run, int k, int mode, int& ig, int& kloc) {
  int a = 0, g = 1;
  // Mode 0 counts the LM test's expanded model: LPGBM, item 4 of the
  // group's LMGRP record (0 for a group the LM phase has not numbered).
  auto count = [&](int grp) {
    if (mode == -1) return run.GroupCounts[grp - 1][GC_NFREE - 1];
    return grp <= static_cast<int>(run.LMGRP.size()) ? run.LMGRP[static_cast<std::size_t>(grp - 1)][3] : 0;
  };
  while (g < run.NGRDEF && a + count(g) < k) {
    a += count(g);
    ++g;
  }
  ig = g;
  kloc = k - a;
}

// RECVAR must have made group `ig` current, because the matrix sizes come from the current record.
// A code of 0 is skipped, a positive one is a free parameter and gets an entry, and a negative one
// is only counted as nonzero. The output arrays need room for every positive code.
void GPLIST(Run& run, const std::int32_t* isp, const std::int32_t* isg, const std::int32_t* isb,
            std::int32_t* plist, float* pmin, float* pmax, int ig, float big) {
  const BWVarsRecord& b = run.BWVARS;
  int k = 0;
  int phi_nonzero = 0, phi_diagonal = 0, lgam = 0, lbet = 0;
  int pos = 0;
  for (int i = 1; i <= b.N; ++i) {
    for (int j = 1; j <= i; ++j, ++pos) {
      const std::int32_t code = isp[pos];
      if (code == 0) continue;
      ++phi_nonzero;
      if (i == j) ++phi_diagonal;
      if (code > 0) {
        pmax[k] = big;
        // Diagonal elements of the first matrix get 0 as their lower bound, the others are open on
        // both sides. Row 3, column 2 is listed as 1003002.
        pmin[k] = i == j ? 0.0f : -big;
        plist[k] = 1000000 + i * 1000 + j;
        ++k;
      }
    }
  }
  // Gamma (M x N) and Beta (M x M) are column-major; both are walked by rows.
  for (int i = 1; i <= b.M; ++i) {
    for (int j = 1; j <= b.N; ++j) {
      const std::int32_t code = isg[(j - 1) * b.M + (i - 1)];
      if (code == 0) continue;
      ++lgam;
      if (code > 0) {
        pmin[k] = -big;
        pmax[k] = big;
        plist[k] = 2000000 + i * 1000 + j;
        ++k;
      }
    }
  }
  for (int i = 1; i <= b.M; ++i) {
    for (int j = 1; j <= b.M; ++j) {
      const std::int32_t code = isb[(j - 1) * b.M + (i - 1)];
      if (code == 0) continue;
      ++lbet;
      if (code > 0) {
        pmin[k] = -big;
        pmax[k] = big;
        plist[k] = 3000000 + i * 1000 + j;
        ++k;
      }
    }
  }
  // Fresh default bounds: ADJBND adjusts them again.
  run.BoundsHeld[ig - 1] = 0;
  // Only the lower triangle was walked, so off-diagonal elements count twice to give the nonzeros
  // of the full matrix. Three diagonal and two off-diagonal entries make 2 * 5 - 3 = 7.
  const int mphai = 2 * phi_nonzero - phi_diagonal;
  // Stored in the group's table as well as in the current record, because the next RECVAR reloads
  // the record from that table.
  run.GroupCounts[ig - 1][GC_MPHAI - 1] = mphai;
  run.GroupCounts[ig - 1][GC_LGAM - 1] = lgam;
  run.GroupCounts[ig - 1][GC_LBET - 1] = lbet;
  run.BWVARS.MPHAI = mphai;
  run.BWVARS.LGAM = lgam;
  run.BWVARS.LBET = lbet;
}

}  // namespace zav
