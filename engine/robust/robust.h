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
// The routines the others call are declared here and in the headers
// included below (README.md says which are not built yet).
#pragma once

#include "robust/case_robust.h"
#include "robust/case_robust_statistics.h"
#include "robust/corrected_rsquared.h"
#include "robust/fit_statistics.h"
#include "robust/fit_summary.h"
#include "robust/gfi.h"
#include "robust/independence_chisquare.h"
#include "robust/independence_model.h"
#include "robust/rmsea_interval.h"
#include "robust/statistic_tables.h"
#include "robust/weight_blocks.h"
#include "robust/weighted_chisquares.h"
