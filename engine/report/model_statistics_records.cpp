// ZVIOUT: the model-statistics records.
#include "report/model_statistics_records.h"

#include <cmath>
#include <string>

#include "platform/edits.h"
#include "report/interface_file.h"

namespace zav {

void model_statistics_integers(const Run& run, int method, std::int32_t out[kStatisticIntegers]) {
  const ModelStatisticsStore& s = run.ModelStatistics;
  // The order here is the order of the record: a new integer in the middle would shift the fields
  // after it for any reader of the file.
  const std::int32_t values[kStatisticIntegers] = {method,          s.ConditionCount,    s.Convergence,
                                                   s.Iterations,    s.DegreesOfFreedom,  s.ConstraintCount,
                                                   s.DenominatorDf, s.StructuredMeansDf, s.MeanVarianceDf,
                                                   s.SkewnessDf,    s.PatternCount,      s.GlsDf[0],
                                                   s.GlsDf[1],      s.GlsDf[2]};
  for (int k = 0; k < kStatisticIntegers; ++k) out[k] = values[k];
}

void ZVIOUT(Run& run, int unit, int method) {
  ModelStatisticsStore& s = run.ModelStatistics;
  // A magnitude below 1E-99 would need a three-digit exponent. The zero is stored, not just
  // printed, so later users of the store see it too; a NaN fails the comparison and stays.
  for (int k = 1; k <= kStatisticSlots; ++k)
    if (!ModelStatisticsStore::outside_block(k) && std::fabs(s.S(k)) < 1.0e-99) s.S(k) = 0.0;
  for (int k = 1; k <= kProbabilitySlots; ++k)
    if (std::fabs(s.P(k)) < 1.0e-99) s.P(k) = 0.0;

  std::int32_t ints[kStatisticIntegers];
  model_statistics_integers(run, method, ints);
  // The unit number alone selects the form. The integer line is the same in both, 14 fields of 8
  // making 112 characters; only its header lines differ.
  const bool interface_form = unit == run.IOUNIT.interface;
  std::string line;
  if (interface_form) zvi_header(run, "INTEGERS FOR MODEL STATISTICS", "I", 1, kStatisticIntegers);
  for (int k = 0; k < kStatisticIntegers; ++k) line += edit_I(ints[k], 8);
  run.units.write_line(unit, line);

  line.clear();
  if (interface_form) {
    zvi_header(run, "PROBABILITIES FOR MODEL STATISTICS", "D", 1, kProbabilitySlots);
    for (int k = 1; k <= kProbabilitySlots; ++k) line += zvi_real(s.P(k), 5);
    run.units.write_line(unit, line);
    line.clear();
    zvi_header(run, "MODEL STATISTICS", "D", 1, kStatisticSlots);
    for (int k = 1; k <= kStatisticSlots; ++k) line += zvi_real(s.S(k), 5);
    run.units.write_line(unit, line);
    return;
  }
  // A line is written after every tenth field and after the last: 20 probabilities make two lines,
  // 83 statistics eight full lines and one of three. When the last slot is also a tenth, the
  // single test still writes it once.
  for (int k = 1; k <= kProbabilitySlots; ++k) {
    line += edit_F(s.P(k), 12, 5);
    if (k % 10 == 0 || k == kProbabilitySlots) {
      run.units.write_line(unit, line);
      line.clear();
    }
  }
  for (int k = 1; k <= kStatisticSlots; ++k) {
    line += " " + edit_G(s.S(k), 11, 5);
    if (k % 10 == 0 || k == kStatisticSlots) {
      run.units.write_line(unit, line);
      line.clear();
    }
  }
}

}  // namespace zav
