// Robust statistics and fit indices: the services the job driver calls at
// the start of the run and around the independence model.
//
// The routines of this subsystem read the print fields JFIT, JFMEAN,
// IRELPR, JKOABR and JPROUT, OUTFLG, WLDINF.WCOMPR, TECH (CILEVL, LIUCHS,
// REDGRD, TOL, CONVCR, the iteration limits), and TestMoment,
// TestStructure, TestKurtosis and RmseaScaled of the specification words.
// The driver fills in two headings of their statistics name table before
// phase 0 and per pass ("SPLIT HALF RELIABILITY LAMBDA4 (" and the first 7
// characters of "SATORRA-ZAVEZED SCALING FACTOR").
//
// Declarations only: no source file defines these services.
#pragma once

#include "common/run.h"

namespace zav {

// LIUINIT: prepares the Liu chi-square tables, sets LIUCHS to 0 and resets
// the run words of the constraint-optimizer binding (a zero word and the
// two reals 9999 and -1). Called once at the start of the run, so a
// /TECHNICAL OP=LI... setting holds for the later jobs.
void LIUINIT(Run& run);

// INDMDL: replaces the model of every group by its independence model in
// the estimation regions beginning at word `first` of WORK, so that the
// next estimation pass estimates it; rewrites items 7, 8, 10 and 11 of the
// groups' GroupCounts. The driver restores the user's model with RECMOD.
void INDMDL(Run& run, int first, int room);

}  // namespace zav
