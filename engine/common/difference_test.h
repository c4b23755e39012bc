// The difference-test state of /DTEST: a nesting and equivalence test spans
// two passes of the job loop (the first model, the second model, the test),
// so DFTINF.DTSTAGE is set to 0 once when the run starts, not per job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zav {

inline constexpr int kDtFileLength = 256;

// DFTINF: the state of a difference test, shared by the /DTEST reader,
// the job driver and the nesting and equivalence test.
struct DtestStateRecord {
  std::int32_t DTSTAGE = 0;  // 0 no /DTEST; 1 section read; the driver raises it through 2, 3, 4
  std::int32_t DTSECOND =
      0;  // 1 a second model is given (file or constraints); -1 independence-model check only
  std::string DTFILE = std::string(kDtFileLength, ' ');  // second model's file: FILE= name or the .dft file
  std::int32_t DTRUNS = 0;  // runs announced: 3, or 2 for the independence-model check
};

struct DifferenceTestState {
  DtestStateRecord DFTINF;
  // Records of the command file read (since its last rewind) before the
  // current job began: the .dft copy passes over them. Set by the job loop.
  std::int32_t DtJobStartRecords = 0;
  // The first model's moments, group after group, as the last stage of
  // the test keeps them (DFTMDL).
  std::vector<double> DifferenceTestMoments;
};

}  // namespace zav
