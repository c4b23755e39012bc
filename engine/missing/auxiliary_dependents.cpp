// AUXDEP: the auxiliary variables of the current group enter its lists as
// dependent V's (each gets an equation of its own from the auxiliary
// terms); an auxiliary V that the model already has as a dependent V is
// refused (ERROR 95) unless MISSING=TS, under which no terms are added.
#include <string>

#include "base/base.h"
#include "missing/missing.h"
#include "reader/reader.h"
#include "report/labels.h"

namespace zav {

void AUXDEP(Run& run) {
  BWVarsRecord& b = run.BWVARS;
  if (b.NAUX < 1 || run.SPECIFICATIONS.MissingMode == kMissingTS) return;
  for (int a = 0; a < b.NAUX; ++a) {
    const int v = b.AuxiliaryList[a];
    int status = 0;
    UPDVAR(run, v, -1, status);
    if (status == 0) continue;
    run.NERR += 1;
    if (!SHOWMSG(run, 1, 95)) continue;
    report_blank(run);
    report(run, " *** ERROR *** AUXILIARY VARIABLE " + SNGLAB(run, v, 0, 1) + " IS A DEPENDENT");
    report(run, std::string(15, ' ') + "VARIABLE IN THE MODEL.  IT MUST BE REMOVED FROM THE");
    report(run, std::string(15, ' ') + "LIST OF AUXILIARY VARIABLES UNLESS MISSING=TS.");
  }
}

}  // namespace zav
