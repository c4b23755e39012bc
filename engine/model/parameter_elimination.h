// Parameter elimination: the model re-estimated without the parameters a
// Wald test found it could drop.
#pragma once

#include <cstdint>

#include "common/run.h"
#include "model/constraints.h"

namespace zav {

// The run vectors DOELIM compacts with the kept parameters: X (the free
// run vector, then the fixed one), XOLD (the free values kept), the
// driver's two 4-byte vectors V1, V2 and the bounds PMIN, PMAX.
struct EliminatedVectors {
  double* X = nullptr;
  const double* XOLD = nullptr;
  float* V1 = nullptr;
  float* V2 = nullptr;
  float* PMIN = nullptr;
  float* PMAX = nullptr;
};
// The five index-list arrays of all groups, each group's lists after the
// previous group's.
struct RunIndexLists {
  std::int32_t* A3N = nullptr;   // LOWER, NPRH, NGC
  std::int32_t* A2M = nullptr;   // NGR, NBR
  std::int32_t* AIPP = nullptr;  // IPP
  std::int32_t* ALG = nullptr;   // LPGR, LPGC
  std::int32_t* ALB = nullptr;   // LPBR
};

// DOELIM: the NDROP run indices DROP become fixed zeros in every group.
// CODES holds every group's ISP, ISG, ISB, group after group; X the free
// run vector then the fixed one; XOLD the free values kept (the estimated
// model's); V1, V2 the driver's two 4-byte vectors of JLPGB + JNCON
// entries; PMIN, PMAX the bounds; CE (JNCON rows of JLPGB) and C4 (one per
// row) the constraint system; A3N, A2M, AIPP, ALG, ALB the five index-list
// arrays of all groups (see CINDEX), rebuilt group by group; MAP a scratch
// vector of the old JLPGB. The kept free parameters are renumbered in old
// order and every run vector is compacted with them. A dropped parameter
// leaves each constraint row as a fixed zero; the row stays on its kept
// columns, and only a row left with no parameter goes. Updates JLPGB,
// JNCON, each group's free counts (items 7-9 and 13) and lists, and
// EliminatedConstraints (rows removed); DROPPED receives the number of
// parameters removed (0 when none). `lists` goes to RECVAR. The vectors
// come in `EliminatedVectors`, the constraint system in `ConstraintMatrix`
// (C4 its constants CSA), the index lists in `RunIndexLists`.
void DOELIM(Run& run, std::int32_t* CODES, const EliminatedVectors& vectors,
            const ConstraintMatrix& constraints, const RunIndexLists& index, std::int32_t* MAP,
            const std::int32_t* DROP, int NDROP, const std::int32_t* lists, std::int32_t& DROPPED);

// INDXIT: MAP(1..NOLD) is 0 for the NDROP entries of DROP and the new run
// index (1, 2, ... in old order) for the others; NNEW the number kept.
void INDXIT(int NDROP, const std::int32_t* DROP, int NOLD, int& NNEW, std::int32_t* MAP);

// SUBSTU: renumbers one code matrix of the current group (KIND 1 ISP with
// N2 codes, 2 ISG with M x N, 3 ISB with M x M) through MAP. OFF is the map
// position before this matrix's NCOUNT free parameters, KEPT the number
// kept in the earlier matrices of all groups; both advance, NCOUNT becomes
// the new count and NNZ the number of non-zero codes left. A dropped
// parameter's code becomes 0; fixed codes stay.
void SUBSTU(Run& run, int KIND, std::int32_t* CODES, std::int32_t& NCOUNT, int& OFF, int& KEPT,
            std::int32_t* MAP, int& NNZ);

}  // namespace zav
