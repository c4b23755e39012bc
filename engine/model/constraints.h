// Linear equality constraints over the free run vector and the bounds of
// the free parameters.
//
// CE holds one row of JLPGB 4-byte coefficients per constraint of the run:
// row r, run parameter k at CE[(r-1) * JLPGB + k - 1]; CSA[r-1] is the
// row's constant. A Beta coefficient is stored negated, so that the row
// holds for the held (sign-reversed) Beta values. PMIN and PMAX are 4-byte
// bounds over the free run vector; a magnitude of 1.0E30 is unbounded.
#pragma once

#include <cstdint>
#include <string>

#include "common/run.h"

namespace zav {

// The constraint rows EICON fills and INEQU spreads bounds along: the
// coefficients CE and the constants CSA.
struct ConstraintMatrix {
  float* CE = nullptr;
  float* CSA = nullptr;
};
// A section's statements: COUNT of them, their LENGTHS, and TEXT (stored
// one after the other, each ending in ";").
struct StatementTexts {
  int COUNT = 0;
  const std::int32_t* LENGTHS = nullptr;
  const char* TEXT = nullptr;
};
// The variable labels named in messages: nlabels of them (labels may be
// null, with nlabels 0).
struct LabelList {
  const char* labels = nullptr;
  int nlabels = 0;
};

// EICON: the current group's NCONS /CONSTRAINTS statements (LENGTHS, TEXT:
// stored one after the other, each ending in ";") become rows R0 + 1 ..
// R0 + NCONS of CE and CSA. KEYS holds every group's free-parameter
// descriptors (GPLIST), group after group; `lists` the groups' variable
// lists for RECVAR. K receives the number of statements that name a
// parameter paired with the constant V999. A term "(u,X,Y)" names group
// u's parameter, which leaves group u current. Errors 168-171: the
// statement's row is left empty and NERR raised.
// CE and CSA come in `rows`, NCONS, LENGTHS and TEXT in `statements`.
void EICON(Run& run, const ConstraintMatrix& rows, int R0, int& K, const std::int32_t* KEYS,
           const StatementTexts& statements, const std::int32_t* lists, const LabelList& names);

// INEQU: the current group's NINEQ /INEQUALITIES statements (LENGTHS,
// TEXT, each ending in ";") set bounds in PMIN and PMAX (run vectors) at the
// group's run positions. Forms: "(" names ")" rel number (names PVV ..
// BFF, or ALL), "(X,Y)" rel number {"," rel number}, and number rel "(X,Y)"
// [rel number]; rel is ">", "GT", "<" or "LT". A bound on a parameter
// spreads along each two-parameter row of CE (the earlier groups' rows,
// constants in CSA) through the row's linear relation. KEYS as for EICON (all groups).
// Errors 172-174 (and CONERR 4-6 for an unknown submatrix name) drop the
// statement and raise NERR.
// NINEQ, LENGTHS and TEXT come in `statements`, CE and CSA (only read) in
// `rows`.
void INEQU(Run& run, float* PMAX, float* PMIN, const std::int32_t* KEYS, const StatementTexts& statements,
           const ConstraintMatrix& rows, const std::int32_t* ISP, const std::int32_t* ISG,
           const std::int32_t* ISB, const LabelList& names);

// INXPAR: BOUND (the current group's block of PMIN when KIND is 1, of PMAX
// when 2) becomes VALUE for every free parameter in a flagged submatrix
// (FLAGS[0..21], PVV .. BFF); lists the value and the parameters.
void INXPAR(Run& run, float* BOUND, int KIND, double VALUE, const std::int32_t* ISP, const std::int32_t* ISG,
            const std::int32_t* ISB, const bool* FLAGS);

// INXPAR1: appends " X   ,Y   " for the pair (I, J) to LINE (KIND 1
// independent, 2 dependent positions), first writing LINE to the listing
// when COUNT labels (two a pair) have reached LIMIT.
void INXPAR1(Run& run, int I, int J, int KIND_I, int KIND_J, int& COUNT, int LIMIT, std::string& LINE);

// INDROWS, DEPROWS: positions FIRST..LAST of kind K (1 V, 2 F, 3 E, 4 D)
// among the current group's independent, respectively dependent (1 V,
// 2 F), variables; LAST < FIRST when the kind is empty.
void INDROWS(Run& run, int K, int& FIRST, int& LAST);
void DEPROWS(Run& run, int K, int& FIRST, int& LAST);

// ADJBND: the current group's block of PMIN and PMAX (NFREE entries) turned
// into bounds on the held values: each free Beta parameter's bounds are
// swapped and negated, and an unbounded side of a free covariance between
// two independent variables with fixed non-zero variances becomes
// -+ sqrt(|v_i| |v_j|). FIXED is the group's fixed values (PHIR1 first),
// BIG the unbounded mark. HELD is the group's adjustment word: 0 after
// GPLIST has written the default bounds; the Beta swap is done only while
// it is 0 and sets it to 1, so a second call (a replication) leaves the
// held Beta bounds as they are.
void ADJBND(Run& run, float* PMIN, float* PMAX, const double* FIXED, const std::int32_t* ISP, int IGROUP,
            float BIG, std::int32_t& HELD);

}  // namespace zav
