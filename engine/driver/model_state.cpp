// RECMOD saves and restores the model state between estimation passes.
#include "driver/model_state.h"

#include <vector>

#include "base/base.h"

namespace zav {

// Saving and restoring both start at the head of the unit, so it holds one state at a time. The
// records go group tables, run totals, work words and, for a single group, the variable lists. The
// reads follow the same order, so a restore needs the nwords and NGRDEF of its save.
void RECMOD(Run& run, bool save, int unit, std::int32_t* work, int nwords) {
  // A negative count would become a huge byte count in the size_t casts below. As zero, the work
  // record keeps its place in the sequence.
  if (nwords < 0) nwords = 0;
  run.units.rewind(unit);
  std::vector<std::int32_t> tables;
  if (save) {
    tables.push_back(run.LISTPOS);
    for (int g = 0; g < kMaxGroups; ++g)
      for (int i = 0; i < kGroupCountItems; ++i) tables.push_back(run.GroupCounts[g][i]);
    for (int g = 0; g < kMaxGroups; ++g) tables.push_back(run.GroupOptionWords[g]);
    for (int g = 0; g < kMaxGroups; ++g)
      for (int i = 0; i < 3; ++i) tables.push_back(run.GroupSimulationWords[g][i]);
    run.units.write_unformatted(unit, tables.data(), tables.size() * 4);
    run.units.write_unformatted(unit, &run.RunTotals, sizeof run.RunTotals);
    run.units.write_unformatted(unit, work, static_cast<std::size_t>(nwords) * 4);
    if (run.NGRDEF == 1) {
      std::vector<std::int32_t> l;
      for (const std::int32_t* list : {run.BWVARS.DVLIST, run.BWVARS.DFLIST, run.BWVARS.IVLIST,
                                       run.BWVARS.IFLIST, run.BWVARS.ELIST, run.BWVARS.DLIST})
        l.insert(l.end(), list, list + kMaxListVariables);
      run.units.write_unformatted(unit, l.data(), l.size() * 4);
    }
    return;
  }
  std::vector<unsigned char> rec;
  // Per group there are kGroupCountItems counts, one option word and three simulation words, hence
  // the + 4; the leading 1 is LISTPOS. A record of any other size leaves the tables as they are.
  if (run.units.read_unformatted(unit, rec) && rec.size() == 4u * (1 + kMaxGroups * (kGroupCountItems + 4))) {
    const std::int32_t* t = reinterpret_cast<const std::int32_t*>(rec.data());
    run.LISTPOS = *t++;
    for (int g = 0; g < kMaxGroups; ++g)
      for (int i = 0; i < kGroupCountItems; ++i) run.GroupCounts[g][i] = *t++;
    for (int g = 0; g < kMaxGroups; ++g) run.GroupOptionWords[g] = *t++;
    for (int g = 0; g < kMaxGroups; ++g)
      for (int i = 0; i < 3; ++i) run.GroupSimulationWords[g][i] = *t++;
  }
  // Read into a local first, so a short read cannot leave RunTotals half overwritten.
  RunTotalsRecord totals;
  if (run.units.read_unformatted(unit, &totals, sizeof totals) == static_cast<long long>(sizeof totals))
    run.RunTotals = totals;
  run.units.read_unformatted(unit, work, static_cast<std::size_t>(nwords) * 4);
  if (run.NGRDEF == 1) {
    std::vector<std::int32_t> l(6 * kMaxListVariables);
    run.units.read_unformatted(unit, l.data(), l.size() * 4);
    std::int32_t* lists[6] = {run.BWVARS.DVLIST, run.BWVARS.DFLIST, run.BWVARS.IVLIST,
                              run.BWVARS.IFLIST, run.BWVARS.ELIST,  run.BWVARS.DLIST};
    for (int i = 0; i < 6; ++i)
      std::copy(l.begin() + i * kMaxListVariables, l.begin() + (i + 1) * kMaxListVariables, lists[i]);
    // Comes last, so that RECVAR runs with the restored LISTPOS, counts and lists in place.
    RECVAR(run, 1, run.WORK.data(), 0);
  }
}

}  // namespace zav
