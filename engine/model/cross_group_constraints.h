// Cross-group equality constraints from the SET commands and the
// exemptions "(X,Y)=*;" of the last group's /CONSTRAINTS section.
//
// Submatrices are numbered 1-22 in the fixed order PVV PFV PFF PEV PEF PEE
// PDV PDF PDE PDD GVV GVF GVE GVD GFV GFF GFE GFD BVV BVF BFV BFF. CODES
// holds every group's ISP, ISG, ISB group after group; VALUES the decoded
// values of every group, each group's block PHIR, PHIR1, GAMR, GAMR1,
// BETR, BETR1 with the signs as written (9999 or -9999: no start value).
#pragma once

#include <cstdint>

#include "common/run.h"

namespace zav {

// XPNCON: reads the NSTMT statements (LENGTHS, TEXT, each ending in ";")
// and writes the statements kept (neither SET nor exemption) followed by
// the generated equalities "(g1,X,Y)-(g2,X,Y)=0;", one per parameter and
// pair of consecutive groups in which it is free and not exempt, as NNEW
// statements into NEWLENGTHS and NEWTEXT (NEWLEN characters). CAPACITY is
// the room in NEWTEXT; it becomes -1, and the expansion stops, when the
// text does not fit. EXEMPT (NEXEMPT run indices, ascending) receives the
// exempt parameters. A later group's copy without a start value starts
// from the previous copy of the chain (VALUES gets -10000 - its run
// index). GENERATED is set once a statement or the "NO ADDITIONAL" note
// was written. With REPLICATED (group replication) the section's own list
// (LENGTHS, TEXT) is compacted to the statements that are neither SET nor
// name a group, NKEPT of them. Syntax errors go through CONERR (1, 3-6).
// Leaves the last group current. The statements come in `in`, everything
// generated goes to `out`.
// The section's statements XPNCON reads (NSTMT of them, LENGTHS and TEXT)
// and, with REPLICATED, compacts in place to NKEPT.
struct ConstraintStatements {
  int NSTMT = 0;
  std::int32_t* LENGTHS = nullptr;
  char* TEXT = nullptr;
  int NKEPT = 0;  // out
};
// What XPNCON generates: the NNEW equalities in NEWLENGTHS and NEWTEXT
// (NEWLEN characters of the CAPACITY), the NEXEMPT exempt parameters in
// EXEMPT, and GENERATED.
struct GeneratedConstraints {
  std::int32_t* NEWLENGTHS = nullptr;
  char* NEWTEXT = nullptr;
  int NNEW = 0;
  int NEWLEN = 0;
  int CAPACITY = 0;  // in: the room; out: -1 when it did not suffice
  std::int32_t* EXEMPT = nullptr;
  int NEXEMPT = 0;
  bool GENERATED = false;  // in and out
};
void XPNCON(Run& run, ConstraintStatements& in, GeneratedConstraints& out, const std::int32_t* lists,
            const std::int32_t* CODES, double* VALUES, bool REPLICATED, const char* labels, int nlabels);

// PARELT: positions of the variables PAIR = {type, number, type, number}
// (1 V, 2 F, 3 E, 4 D) in the current group: a V or F among the dependent
// variables (KIND 2) if it is one, else among the independent ones (KIND
// 1); an E or D is independent. Two independent positions are ordered
// larger first. ERR is 1 when a variable is not in the group.
void PARELT(Run& run, const int PAIR[4], int& I, int& J, int& KIND_I, int& KIND_J, int& ERR);

// PARLIM: the row and column kinds of submatrix K and the ascending union
// over the NGROUPS groups of the numbers of variables of each kind
// (dependent and independent alike). Makes each group current.
void PARLIM(Run& run, int K, int NGROUPS, const std::int32_t* lists, int& ROWKIND, std::int32_t* ROWLIST,
            int& NROW, int& COLKIND, std::int32_t* COLLIST, int& NCOL);

// REPCON: removes from the NSTMT statements (LENGTHS, TEXT) every SET
// command and every statement whose first "(" is followed by a digit,
// compacting both in place; NKEPT is the number kept.
void REPCON(int NSTMT, std::int32_t* LENGTHS, char* TEXT, int& NKEPT);

}  // namespace zav
