// The record layout of one group in the group file DATSCR: which records
// RITEDA writes and READDA reads back, in this order, and their lengths.
// Both take every condition from here, so the two cannot drift apart.
//
//   1  variable permutation (0 first for the identity)   int x NVM
//   2  means, sum of the case weights, N                  real x NVT, real, int
//   3.. one record a case                                  real x case_columns
//   the univariate table, column by column                real x NVT x 4 (5)
//   either the two CV/RM lists (fitting order, generated   int x NVM, int x NVM
//     codes) of a CV or RM structure with the L letter
//   or the per-case labels                                int x N
//   MULTILEVEL=ML, even group: cluster variable, L and the L cluster values
//     (int x 2 + L); per-cluster ints (L); reals (NVMEAS2); ints (NVMEAS2);
//     ints (NVMEAS2); ints (NVM); reals (NVM); per-cluster vectors (NVM x L)
//   incomplete data: NPAT, incomplete cases, complete cases, observed
//     values (int x 4); the bit strings (int x W x NPAT); the pattern end
//     positions (int x NPAT); with ML or TS and several groups, per pattern
//     the case count, sums and packed cross-product sums (real x
//     1 + PP + PP(PP+1)/2, NPAT records)
//   categorical block: R (int); categories per variable (int x C);
//     thresholds (real x C x R); the packed block (real x K(K+1)/2)
// Records 1 to the cases exist for raw data only; the univariate table and
// everything after it, unless the run is in a generated replication or
// mixture state 1; after the CV/RM lists come no label, multilevel or
// pattern records. The categorical block follows for any matrix type.
#pragma once

#include "common/run.h"

namespace zav {

struct DataScratchLayout {
  bool raw = false;            // records 1, 2 and the case records
  int case_columns = 0;        // NV, or NV + 2 (ML or TS with the /SAVE option LI)
  bool statistics = false;     // the univariate table
  int statistics_columns = 4;  // 4 for complete data, else 5
  bool cvrm_lists = false;     // the two CV/RM lists (then the group's raw records end)
  bool labels = false;         // the per-case labels
  bool multilevel = false;     // the eight multilevel records
  bool patterns = false;       // pattern counts, bit strings, end positions
  bool pattern_sums = false;   // the per-pattern sums, NPAT records
  int pattern_order = 0;       // PP of the per-pattern sums
  bool categorical = false;    // the four categorical records
};

// The layout of the current group: raw (MATRIX=RAW), nv (NV, the case
// record's columns), nvt (the moment-matrix order), ncat (categorical
// variables of the group).
inline DataScratchLayout data_scratch_layout(const Run& run, bool raw, int nv, int nvt, int ncat) {
  DataScratchLayout l;
  const int missing = run.SPECIFICATIONS.MissingMode;
  const bool complete = missing == kMissingComplete;
  const bool ml = run.SPECIFICATIONS.MultilevelMode == kMultilevelML;
  // The estimation of a model-based bootstrap's sample, before its
  // replications, reads the records the sample's data pass wrote.
  const bool generated = run.SimPresent && run.SIMINF.CURREP > 0 && run.SIMINF.MBB != -1;
  const bool later = !raw || (!generated && run.MixtureState != 1);
  l.raw = raw;
  l.case_columns = (missing == kMissingML || missing == kMissingTS) && run.SAVOPT.SVLISW != 0 ? nv + 2 : nv;
  if (raw && later) {
    l.statistics = true;
    l.statistics_columns = complete ? 4 : 5;
    const bool cvrm = run.BWVARS.IANALY >= 10 && run.BWVARS.IANALY <= 12;
    l.cvrm_lists = complete && !ml && cvrm && (run.CvRmSettings.CvL || run.CvRmSettings.RmL);
    l.labels = !l.cvrm_lists;
    l.multilevel = !l.cvrm_lists && ml && run.IGROUP % 2 == 0;
  }
  // The patterns of incomplete data are written in generated replications
  // too: the estimation of each replication's incomplete data reads them.
  if (raw && (generated || run.MixtureState != 1)) {
    l.patterns = !l.cvrm_lists && !complete && !ml;
    l.pattern_sums = l.patterns && (missing == kMissingML || missing == kMissingTS) && run.NGRDEF > 1;
    const int kind = run.BWVARS.IANALY;
    const bool constant = constant_in_variables(kind);
    l.pattern_order = constant ? nvt - 1 : nvt;
  }
  l.categorical = ncat > 0 && later;
  return l;
}

}  // namespace zav
