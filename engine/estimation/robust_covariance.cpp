// The robust covariance matrix of the estimates of several groups: the
// sandwich H B H of the inverse information H and the block-diagonal
// middle matrix B that the corrected-statistics routines leave on the
// information file, one block per group.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "numerics/numerics.h"

namespace zav {

namespace {

// Reads the next record of `count` reals; false at an end of file or when
// the record is shorter.
bool read_reals(Run& run, int unit, double* data, long long count) {
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
  return run.units.read_unformatted(unit, data, bytes) >= static_cast<long long>(bytes);
}

// Reads the next record as row i of a group's block: its last `count`
// reals, so that a record carrying the row's columns of the earlier groups
// as well (the run's rows, which the robust LM test reads) gives the same
// block. False at an end of file or when the record is shorter.
bool read_row(Run& run, int unit, double* data, int count) {
  std::vector<unsigned char> record;
  const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(double);
  if (!run.units.read_unformatted(unit, record) || record.size() < bytes) return false;
  std::memcpy(data, record.data() + (record.size() - bytes), bytes);
  return true;
}

void skip_record(Run& run, int unit) {
  std::vector<unsigned char> record;
  run.units.read_unformatted(unit, record);
}

}  // namespace

void HMATRS(Run& run, const HmatrsArguments& x, int& robust_kind) {
  const int unit = x.unit;
  const long long npack = x.npack;
  const bool multilevel = run.SPECIFICATIONS.MultilevelMode == kMultilevelML ||
                          run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML;
  std::vector<double> B(static_cast<std::size_t>(std::max<long long>(npack, 1)), 0.0);
  if (multilevel && !x.independence) {
    std::copy(x.H, x.H + npack, B.begin());
    if (run.SPECIFICATIONS.MultilevelMode == kMultilevelML)
      for (double& v : B) v *= 2.0 / static_cast<double>(run.GroupDivisor);
  }
  run.units.rewind(unit);
  read_reals(run, unit, x.H, npack);
  if (x.independence) return;
  if (run.SPECIFICATIONS.MultilevelMode < kMultilevelML) {
    if (x.previous_mode == 2)
      read_reals(run, unit, x.H, npack);
    else if (run.LMTON)
      skip_record(run, unit);
    if (robust_kind == 3) return;
    if (robust_kind == 0 && (x.previous_mode == 0 || run.SPECIFICATIONS.IADF > 1)) return;
    const int q = information_constraint_rows(run);
    if (run.LMTON && q > 0)
      for (int k = 0; k < 2 * q + 1; ++k) skip_record(run, unit);
    std::fill(B.begin(), B.end(), 0.0);
    int k0 = 0;
    std::vector<double> row;
    for (int g = 0; g < x.groups; ++g) {
      const int np = x.group_parameters[g];
      for (int i = 1; i <= np; ++i) {
        row.assign(static_cast<std::size_t>(i), 0.0);
        if (!read_row(run, unit, row.data(), i)) {
          // Whatever the middle matrix holds so far is no robust
          // covariance: the report and the Wald tests keep the
          // normal-theory matrix.
          const bool announced = robust_kind > 0;
          robust_kind = 0;
          if (announced) {
            report(run, " *** WARNING *** ROBUST STANDARD ERRORS ARE NOT COMPUTED BECAUSE THE");
            report(run, std::string(17, ' ') + "INFORMATION FILE IS INCOMPLETE.");
          }
          if (x.previous_mode == 2) {
            run.units.rewind(unit);
            read_reals(run, unit, x.H, npack);
          }
          return;
        }
        const long long r = k0 + i;
        std::copy(row.begin(), row.end(), B.begin() + r * (r - 1) / 2 + k0);
      }
      k0 += np;
    }
  }
  const int n = x.n;
  // The parameters that were not pivoted (linearly dependent, held out)
  // have no sampling variance: their rows of the swept matrix are cleared.
  // The codes are the final sweep's, in which a parameter held at its
  // bound was pivoted (free at its value).
  if (x.status != nullptr)
    for (int i = 1; i <= n; ++i)
      if (x.status[i - 1] != -20)
        for (int j = 1; j <= n; ++j)
          x.H[i >= j ? static_cast<long long>(i) * (i - 1) / 2 + j - 1
                     : static_cast<long long>(j) * (j - 1) / 2 + i - 1] = 0.0;
  std::vector<int> KD(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) KD[i - 1] = i * (i - 1) / 2;
  std::vector<double> work(static_cast<std::size_t>(n) + 1);
  std::fill(x.A, x.A + npack, 0.0);
  MLPMTX(B.data(), x.A, x.H, KD.data(), n, work.data());
  if (x.copy_back) {
    std::copy(x.A, x.A + npack, x.H);
  } else if (run.SPECIFICATIONS.MultilevelMode == kMultilevelMUML) {
    for (long long k = 0; k < npack; ++k) x.H[k] = -x.A[k];
  } else if (x.previous_mode == 2) {
    run.units.rewind(unit);
    read_reals(run, unit, x.H, npack);
  }
}

}  // namespace zav
