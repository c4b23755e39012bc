// Sparse index lists of a group's non-zero model elements and the run
// totals and run vectors of all groups.
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// The index lists of a group that CINDEX writes, each laid out as CINDEX
// says (the sizes are the room the caller gives).
struct IndexLists {
  std::int32_t* LOWER = nullptr;  // N, Phi
  std::int32_t* NPRH = nullptr;   // N, Phi
  std::int32_t* NGC = nullptr;    // N, Gamma
  std::int32_t* NGR = nullptr;    // M, Gamma
  std::int32_t* NBR = nullptr;    // M, Beta
  std::int32_t* LPGR = nullptr;   // M x N, Gamma
  std::int32_t* LPGC = nullptr;   // M x N, Gamma
  std::int32_t* LPBR = nullptr;   // M x M, Beta
  std::int32_t* IPP = nullptr;    // N x N, Phi
};

// CINDEX: the index lists of the current group (sizes from BWVARS; 1-based
// positions, 4-byte integers). A non-zero code is any code but 0.
//   LOWER(N): non-zero codes of Phi row i among columns 1..i.
//   NPRH(N), IPP(MPHAI): per Phi row the non-zero count over all N columns,
//     and the columns of the non-zero elements, row by row.
//   NGR(M), LPGR(LGAM): per Gamma row the count and the columns, by rows.
//   NGC(N), LPGC(LGAM): per Gamma column the count and the rows, by columns.
//   NBR(M), LPBR(LBET): per Beta row the count and the columns, diagonal
//     included.
// Sets MPHAI, LGAM, LBET, HASIV, HASDV, BOFFD in BWVARS and items 19-24 of
// group IGROUP's counts; keeps the run maxima MaxM, MaxN, MaxNIFNDF and
// MaxNFREE (IGROUP 1 starts them). The caller gives room for N, M and the
// full counts (N x N for IPP, M x N for LPGR and LPGC, M x M for LPBR).
// The lists are written through `IndexLists`.
void CINDEX(Run& run, const std::int32_t* ISP, const std::int32_t* ISG, const std::int32_t* ISB,
            const IndexLists& lists, int IGROUP);

// IASAY: once per job, after the per-group decoding. X holds the decoded
// values group after group, each group's block in the order PHIR, PHIR1,
// GAMR, GAMR1, BETR, BETR1 with the signs as written; on return it holds
// the free run vector (JLPGB values: per group PHIR, GAMR, BETR) followed
// by the fixed run vector (JLPGBX values: per group PHIR1, GAMR1, BETR1),
// every Beta value negated, except a free Beta value below -10000 (a mark
// chaining the start value to an earlier group's parameter, which FILLEQ
// resolves). FREE and FIXED are scratch vectors of those lengths. NTOT is
// the sum over groups of IR + NDFS + NINFS (the names the driver keeps
// room for); FLAG is 1 when some group's distribution code (IADF) exceeds
// 1. Sets JLPGB and JNCON; CorrelationStructureCount becomes the sum of
// NDVS over groups when it was non-zero, else 0. `lists` goes to RECVAR.
void IASAY(Run& run, const std::int32_t* lists, int& NTOT, double* X, double* FREE, double* FIXED, int& FLAG,
           int& JLPGBX);

}  // namespace zav
