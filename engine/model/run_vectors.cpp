// IASAY: the run totals and the free and fixed run vectors of all groups,
// with every Beta value negated so that the element routines read I - B.
#include <cstring>

#include "base/base.h"
#include "model/diagnostic_print.h"
#include "model/index_lists.h"

namespace zav {

namespace {

// A free Beta start value below this mark chains the parameter to one of an
// earlier group (-10000 - j); FILLEQ resolves it after the run vectors are
// built, so it must reach FILLEQ unnegated.
constexpr double kChainMark = -10000.0;

void copy(const double* from, double* to, int n, bool negate, bool keep_chain_marks) {
  for (int k = 0; k < n; ++k) {
    const double v = from[k];
    if (!negate || (keep_chain_marks && v < kChainMark))
      to[k] = v;
    else
      to[k] = -v;
  }
}

}  // namespace

void IASAY(Run& run, const std::int32_t* lists, int& NTOT, double* X, double* FREE, double* FIXED, int& FLAG,
           int& JLPGBX) {
  long f = 0;   // free values placed so far
  long x0 = 0;  // fixed values placed so far
  NTOT = 0;
  FLAG = 0;
  run.RunTotals.JNCON = 0;
  int dependent_vs = 0;
  for (int g = 1; g <= run.NGRDEF; ++g) {
    RECVAR(run, g, lists, 0);
    const BWVarsRecord& b = run.BWVARS;
    const double* block = X + f + x0;
    const long phir1 = b.NFPHI;
    const long gamr = phir1 + b.NXPHI;
    const long gamr1 = gamr + b.NFGAM;
    const long betr = gamr1 + b.NXGAM;
    const long betr1 = betr + b.NFBET;
    copy(block, FREE + f, b.NFPHI, false, false);
    copy(block + gamr, FREE + f + b.NFPHI, b.NFGAM, false, false);
    copy(block + betr, FREE + f + b.NFPHI + b.NFGAM, b.NFBET, true, true);
    copy(block + phir1, FIXED + x0, b.NXPHI, false, false);
    copy(block + gamr1, FIXED + x0 + b.NXPHI, b.NXGAM, false, false);
    copy(block + betr1, FIXED + x0 + b.NXPHI + b.NXGAM, b.NXBET, true, false);
    f += b.NFREE;
    x0 += b.NXPHI + b.NXGAM + b.NXBET;
    NTOT += b.NV + b.NDF + b.NIF;
    run.RunTotals.JNCON += b.NCONST;
    dependent_vs += b.NDV;
    if (b.IADF > 1) FLAG = 1;
  }
  run.RunTotals.JLPGB = static_cast<std::int32_t>(f);
  JLPGBX = static_cast<int>(x0);
  if (f > 0) std::memcpy(X, FREE, static_cast<std::size_t>(f) * sizeof(double));
  if (x0 > 0) std::memcpy(X + f, FIXED, static_cast<std::size_t>(x0) * sizeof(double));
  run.CorrelationStructureCount = run.CorrelationStructureCount != 0 ? dependent_vs : 0;

  if (!model_print::lists_on(run)) return;
  const BWVarsRecord& b = run.BWVARS;
  report(run, " NDFS+NINFS   =" + edit_I(b.NDF + b.NIF, 4));
  report(run, " IR+NDFS+NINFS=" + edit_I(NTOT, 4));
  report(run, " JNCON        =" + edit_I(run.RunTotals.JNCON, 4));
  report(run, " JLPGB        =" + edit_I(run.RunTotals.JLPGB, 4));
  report(run, " JLPGBX       =" + edit_I(JLPGBX, 4));
}

}  // namespace zav
