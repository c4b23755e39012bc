// LMTINF, the Lagrange multiplier test settings of /LMTEST, and the block
// and lag lists the LM test reads. LMIDX, NOSET and the block and lag lists
// keep their values across groups and jobs; the other fields are reset at
// every call of LMTSYN (JLMAPR and JLMFRE also at every job start).
#pragma once

#include <array>
#include <cstdint>

namespace zav {

inline constexpr int kLmSubmatrices = 22;
inline constexpr int kMaxLmBlocks = 15;

// Positions of LMIDX (P Phi, G Gamma, B Beta; row and column variable kind).
enum LmSubmatrix : int {
  LM_PVV = 1,
  LM_PFV,
  LM_PFF,
  LM_PEV,
  LM_PEF,
  LM_PEE,
  LM_PDV,
  LM_PDF,
  LM_PDE,
  LM_PDD,
  LM_GVV,
  LM_GVF,
  LM_GVE,
  LM_GVD,
  LM_GFV,
  LM_GFF,
  LM_GFE,
  LM_GFD,
  LM_BVV,
  LM_BVF,
  LM_BFV,
  LM_BFF
};

struct LmTestSettings {
  float PLMVAL = 0.05f;     // probability level of the LM tests (PVAL)
  std::int32_t JLMAPR = 0;  // 0 none, 1 APRIORI, 2 HAPRIORI
  std::int32_t NLMAPR = 0;  // number of a-priori parameters
  std::int32_t JLMFRE = 0;  // 1 when NOFREE was given
  std::int32_t NLMFRE = 0;  // number of NOFREE parameters
  std::int32_t IPROC = 1;   // PROCESS: 1 SIMULTANEOUS, 2 SEQUENTIAL, 3 SEPARATE
  // Per submatrix: 0 not tested, else stage x 1000 + position. At program
  // start PVV PFV PFF PDD GVV GVF GFV GFF BVF BFF are tested in stage 2.
  std::array<std::int32_t, kLmSubmatrices> LMIDX{2001, 2002, 2003, 0,    0,    0, 0, 0, 0,    2010, 2011,
                                                 2012, 0,    0,    2015, 2016, 0, 0, 0, 2020, 0,    2022};
  std::int32_t NPROC = 0;  // number of the last stage (2 under SIMULTANEOUS)
  std::int32_t NOSET = 0;  // 1 when SET=NO was given
};

struct LmBlockLists {
  std::int32_t NOYESV = 0;                         // 1 when at least one non-empty block was given
  std::int32_t IDXV = 0;                           // number of blocks
  std::array<std::int32_t, kMaxLmBlocks> IDXVL{};  // variables in each block
  std::int32_t LmBlockVariableTotal = 0;  // total of block variables (their list is in the work array)
  // LAG: number of lags; LIST: the lags ascending. More lags than blocks is
  // refused, so at most kMaxLmBlocks are kept.
  std::int32_t LAG = 0;
  std::array<std::int32_t, kMaxLmBlocks> LIST{};
};

}  // namespace zav
