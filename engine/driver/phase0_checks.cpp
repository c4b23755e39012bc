// The checks of the job driver after phase 0: CHKNLC (NONLINEAR against the
// reduced-gradient method and interactions), ADDPROB (the lambda4 heading
// of the statistics name table) and the optimizer mode of the job.
#include <string>

#include "base/base.h"
#include "driver/phase0.h"
#include "platform/edits.h"
#include "reader/reader.h"
#include "tests/nonlinear.h"

namespace zav {

void CHKNLC(Run& run, int nonlin, int& ncon) {
  if (nonlin <= 0) return;
  if (run.REDGRD != 0) {
    run.NERR = 1;
    report_blank(run);
    report(run, std::string(" *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW REDUCED") + " GRADIENT METHOD.");
  } else if (GOTSEC(run, SEC_INTERACTION, 0)) {
    run.NERR = 1;
    report_blank(run);
    report(run, " *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW INTERACTIONS.");
  } else if (GOTSEC(run, SEC_FUNCTION, run.NGRDEF)) {
    // The optimizer evaluates either the constraints or the function; with
    // both the function's value would be the first constraint's.
    run.NERR = 1;
    report_blank(run);
    report(run, " *** ERROR *** NONLINEAR CONSTRAINTS DISALLOW A FUNCTION SECTION.");
  }
  ncon = 0;
}

// The value in F10.8, trailing zeros dropped (at least 3 characters kept),
// and ")" go directly after the first "(" of the text.
void ADDPROB(std::string& text, double value, int n) {
  std::string number = edit_F(value, 10, 8);
  int kept = 10;
  while (kept > 3 && number[static_cast<std::size_t>(kept - 1)] == '0') --kept;
  number.resize(static_cast<std::size_t>(kept));
  // Leading blanks of the field are not part of the number.
  const std::size_t first = number.find_first_not_of(' ');
  number = number.substr(first == std::string::npos ? 0 : first) + ")";
  if (static_cast<int>(text.size()) < n) text.resize(static_cast<std::size_t>(n), ' ');
  const int limit = 59 - kept;
  const std::size_t open = text.find('(');
  if (open == std::string::npos || static_cast<int>(open) >= limit) return;
  text.replace(open + 1, std::min(number.size(), text.size() - open - 1), number);
}

int optimizer_mode(Run& run) {
  int mode = 0;
  if (GOTSEC(run, SEC_FUNCTION, run.NGRDEF))
    mode = 2;
  else if (run.SPECIFICATIONS.ConstraintOptimizerSwitch != 0)
    mode = 1;
  if (mode != 0 && run.RunTotals.JLPGB > 1000) {
    // The optimizer's arrays hold 1000 variables; the job ends here, the
    // report and the later jobs intact.
    run.NERR = 1;
    report_blank(run);
    report(run, " *** ERROR *** THE CONSTRAINT OPTIMIZER ALLOWS AT MOST 1000 FREE PARAMETERS.");
    return 0;
  }
  if (mode == 0 && run.NGRDEF == 1 && GOTSEC(run, SEC_RELIABILITY, 1)) {
    // The generated coefficient rho knows only the plain one-factor model
    // (factor variance, p error variances, p - 1 loadings, in that order);
    // any other model keeps the reliability coefficients without it.
    const int p = run.count(1, GC_NDV);
    if (run.count(1, GC_NDF) == 0 && run.count(1, GC_NFREE) == 2 * p && 2 * p <= 1000) {
      mode = 2;
      NLGENR(run, p);
    }
  }
  return mode;
}

}  // namespace zav
