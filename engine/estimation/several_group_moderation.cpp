// The moderation analysis of a job of several groups: each group's
// moderated regressions are fitted to that group's own cases, method by
// method (LS, then ML), and each group is reported on its own.
#include <algorithm>
#include <vector>

#include "base/base.h"
#include "datain/group_data_reread.h"
#include "estimation/one_group_steps.h"
#include "tests/tests.h"

namespace zav {

// The group file holds the groups' case records one after another: after
// the rewind, the records of the groups before the current one are read
// past, each with its own counts, and the current group is made current
// again.
void rewind_group_file(Run& run, int unit, bool generated_cases) {
  run.units.rewind(unit);
  const int g = run.IGROUP;
  if (run.NGRDEF < 2 || g < 2) return;
  const std::int32_t kept_cases = run.SPECIFICATIONS.KNNN;
  for (int i = 1; i < g; ++i) {
    RECVAR(run, i, nullptr, 0);
    run.IGROUP = i;
    GroupDataArea area;
    area.nvt = area.nvm = run.BWVARS.NV;
    area.nv = run.BWVARS.NCASEV;
    // A group of categorical variables has its block after its records.
    area.ncat = run.BWVARS.CategoricalList[kMaxListVariables];
    area.want_categorical = false;
    area.generated_cases = generated_cases;
    READDA(run, area, unit);
  }
  RECVAR(run, g, nullptr, 0);
  run.IGROUP = g;
  run.SPECIFICATIONS.KNNN = kept_cases;
}

// The groups are fitted one after another, so each group's regressions
// count their own terms (MODCNT) before they run, and each group's first
// generated constraint ties its own error variance to its own intercept
// disturbance. The run's constraint rows span all groups' parameters.
bool several_group_moderation(Run& run, std::vector<ModerationGroup>& groups, const float* constraints,
                              int nfree) {
  const int step = std::max(run.SPECIFICATIONS.ITM, 1);
  // The groups may differ in their variables: each group is made current
  // with its own lists, and the record is given back as it came.
  const BWVarsRecord entry = run.BWVARS;
  const std::int32_t entry_group = run.IGROUP;
  bool ok = true;
  for (int m = run.SPECIFICATIONS.ITI; ok && m <= run.SPECIFICATIONS.ITF; m += step) {
    for (ModerationGroup& mg : groups) {
      RECVAR(run, mg.g, run.WORK.IP(1), 1);
      run.IGROUP = mg.g;
      OneGroupPhase& s = *mg.s;
      s.first = run.SPECIFICATIONS.ITI;
      s.last = run.SPECIFICATIONS.ITF;
      s.stepm = step;
      const std::size_t gi = static_cast<std::size_t>(mg.g - 1);
      MethodPass mp;
      mp.m = mp.method = m;
      s.p.method = m;
      ok = gi < run.ModerationPairs.size();
      if (ok) MODRTR1(run, run.ModerationPairs[gi].data(), s.a.ISG);
      ok = ok && moderation_pass(run, s, mp);
      if (!ok) break;
      if (mg.nconst > 0 && constraints != nullptr)
        MDRCON3(constraints + static_cast<long long>(mg.c0) * nfree + mg.k0, s.NP, s.a.CE,
                s.moderation_se.data(), s.moderation_rse.data());
      report_block(run, s, mp);
    }
  }
  run.BWVARS = entry;
  run.IGROUP = entry_group;
  return ok;
}

}  // namespace zav
