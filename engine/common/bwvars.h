// BWVARS, the current-group record, and the per-group tables it is loaded
// from (GroupCounts, GroupOptionWords, GroupSimulationWords, GroupAuxCounts).
// At most 100 groups and 200 variables of each kind.
#pragma once

#include <cstdint>

namespace zav {

inline constexpr int kMaxGroups = 100;
inline constexpr int kMaxListVariables = 200;
inline constexpr int kGroupCountItems = 30;

// The analyses whose last measured variable is the unit constant V999:
// MOMENT (1), CM (3), AM with V999 (9) and RM (12).
inline constexpr bool constant_in_variables(int analysis) {
  return analysis == 1 || analysis == 3 || analysis == 9 || analysis == 12;
}

// The column of the unit constant among the independent variables (the
// last independent V) under such an analysis, else 0.
inline constexpr int constant_column(int analysis, int independent_vs) {
  return constant_in_variables(analysis) && independent_vs > 0 ? independent_vs : 0;
}

// Items of a group's GroupCounts row (1-based, as the table is described).
enum GroupCountItem : int {
  GC_NDV = 1,
  GC_NDF,
  GC_NIV,
  GC_NIF,
  GC_NE,
  GC_ND,
  GC_NFPHI,
  GC_NFGAM,
  GC_NFBET,
  GC_NXPHI,
  GC_NXGAM,
  GC_NXBET,
  GC_NFREE,
  GC_NFIXED,
  GC_NCONST,
  GC_NCASES,
  GC_IANALY,
  GC_NINEQ,
  GC_MPHAI,
  GC_LGAM,
  GC_LBET,
  GC_HASIV,
  GC_HASDV,
  GC_BOFFD,
  GC_KKELS,
  GC_KKEGL,
  GC_KKEML,
  GC_ITF,
  GC_IADF,
  GC_IVB
};

struct GroupTables {
  // GroupCounts[g-1][item-1]
  std::int32_t GroupCounts[kMaxGroups][kGroupCountItems] = {};
  std::int32_t GroupOptionWords[kMaxGroups] = {};
  std::int32_t GroupSimulationWords[kMaxGroups][3] = {};
  std::int32_t GroupAuxCounts[kMaxGroups] = {};
  // Per group ADJBND's adjustment word: 0 once GPLIST has written the
  // default bounds, 1 after ADJBND has turned them into bounds on the held
  // values (a later call of the same data pass leaves them as they are).
  std::int32_t BoundsHeld[kMaxGroups] = {};

  std::int32_t& count(int group, int item) { return GroupCounts[group - 1][item - 1]; }
  std::int32_t count(int group, int item) const { return GroupCounts[group - 1][item - 1]; }
};

struct BWVarsRecord {
  // Items 1-24 of GroupCounts, then the group's IADF.
  std::int32_t NDV = 0, NDF = 0, NIV = 0, NIF = 0, NE = 0, ND = 0;
  std::int32_t NFPHI = 0, NFGAM = 0, NFBET = 0, NXPHI = 0, NXGAM = 0, NXBET = 0;
  std::int32_t NFREE = 0, NFIXED = 0, NCONST = 0, NCASES = 0, IANALY = 0, NINEQ = 0;
  std::int32_t MPHAI = 0, LGAM = 0, LBET = 0, HASIV = 0, HASDV = 0, BOFFD = 0;
  std::int32_t IADF = 0;
  // Derived sizes.
  std::int32_t M = 0, N = 0, NV = 0, NV2 = 0, M2 = 0, N2 = 0;
  std::int32_t NVOBS = 0, NCASEV = 0, NCASEB = 0;
  std::int32_t HASCOV = 0;
  bool NOBOFF = true, NOINDV = true, NODEPV = true;
  std::int32_t NAUX = 0;
  // Variable lists (1-based use: DVLIST[0] is the first entry).
  std::int32_t DVLIST[kMaxListVariables] = {};
  std::int32_t DFLIST[kMaxListVariables] = {};
  std::int32_t IVLIST[kMaxListVariables] = {};
  std::int32_t IFLIST[kMaxListVariables] = {};
  std::int32_t ELIST[kMaxListVariables] = {};
  std::int32_t DLIST[kMaxListVariables] = {};
  // 200 entries, the count in element 201.
  std::int32_t AuxiliaryList[kMaxListVariables + 1] = {};
  std::int32_t CategoricalList[kMaxListVariables + 1] = {};
};

}  // namespace zav
