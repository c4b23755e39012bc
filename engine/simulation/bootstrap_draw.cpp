// The bootstrap draw: B case numbers drawn uniformly with replacement from
// the N cases of the case copy (Efron 1979, "Bootstrap methods: another
// look at the jackknife", Ann. Statist. 7, 1-26), sorted, and copied from
// the copy to the replication's data file in one sequential pass, a case
// drawn k times written k times in a row.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "simulation/simulation.h"

namespace zav {

void TRAP(Run& run, int ncases, int b, int v, double* draws, double* buffer, int copy_unit, int out_unit) {
  RANDU(run, b, draws);
  // The case numbers take the storage of the deviates already used: case
  // j (4 bytes at byte 4j) never passes deviate j (8 bytes at byte 8j).
  auto* cases = reinterpret_cast<std::int32_t*>(draws);
  for (int j = 0; j < b; ++j) {
    const double u = draws[j];
    const auto k = static_cast<std::int32_t>(ncases * u) + 1;
    std::memcpy(cases + j, &k, sizeof k);
  }
  std::sort(cases, cases + b);
  const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(v);
  int last = 0;
  for (int j = 0; j <= b; ++j) {
    const int target = j < b ? cases[j] : ncases;
    for (; last < target; ++last)
      if (run.units.read_unformatted(copy_unit, buffer, bytes) < 0) break;
    last = std::max(last, target);
    if (j < b) write_case_records(run, v, out_unit, buffer);
  }
}

}  // namespace zav
