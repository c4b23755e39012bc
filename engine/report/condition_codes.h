// Condition codes of one group's solution and the notes of a run with
// several groups.
#pragma once

#include <cstdint>
#include <vector>

#include "common/run.h"

namespace zav {

struct PstatArguments;

// Standard errors worked out before the report is written, and the
// parameters (from 1) whose variance was not positive and was set to 0.
struct StandardErrors {
  std::vector<double> values;
  std::vector<int> zeroed;
};

// The zero-variance line of each parameter in `zeroed` (from 1): its two
// 4-character names (`names`, 8 characters per parameter; blanks when
// nullptr) and "VARIANCE OF PARAMETER ESTIMATE IS SET TO ZERO.", to `unit`.
void zero_variance_lines(Run& run, int unit, const char* names, const std::vector<int>& zeroed);

// CONDIT(status, constraint_status, names, flag, t, c): for the current
// group's q free parameters (status codes in parameter-vector order: -20
// regular, 21 at the lower bound of the stored value, 22 or more at the
// upper bound, 50 excluded, anything else linearly dependent) and k
// equality constraints (-30 imposed, 30 linearly dependent, anything else
// not imposed) prints the condition-code block into the report and the
// interface file ("CONDITION CODE INFORMATION") and sets `flag` true when
// a parameter has a code or a constraint was not imposed. `names` holds two
// 4-character names per parameter (DBLAB). t and c go to GAJO. Beta
// parameters are stored in the I - B form: their bound sides are reported
// the other way round.
void CONDIT(Run& run, const std::int32_t* status, const std::int32_t* constraint_status, const char* names,
            std::int32_t& flag, int t, int c);

// OUTG: the notes of several groups ("STATISTICS FOR MULTIPLE POPULATION
// ANALYSIS", report and interface file) and the fit summary of all groups.
// nd: linearly dependent constraints; nn: constraints not imposed;
// total_constraints: the sum of the groups' equality-constraint counts.
void OUTG(Run& run, const PstatArguments& statistics, int t, int nd, int nn, int c, int total_constraints);

}  // namespace zav
