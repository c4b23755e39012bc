// The room the grouped continuous model's thresholds take in group 1's
// weight matrix, when AGLS estimates them with the model (ANALYSIS=CM).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/driver/job_fixture.h"

namespace zav {
namespace {

// ord2: a 2 x 2 table, two items of two categories, so T = 2 thresholds.
// With V999 the group has NV = 3 measured variables and NV2 = 6 moments.
std::string ord2_job(testing::JobRun& t, const std::string& method, const std::string& options) {
  std::string data;
  const std::pair<const char*, int> cells[] = {{"1 1", 40}, {"1 2", 10}, {"2 1", 10}, {"2 2", 40}};
  for (const auto& [row, n] : cells)
    for (int i = 0; i < n; ++i) data += std::string(row) + "\n";
  t.write("x.dat", data);
  return "/TITLE\n ORD2\n/SPECIFICATIONS\n DATA='x.dat'; VARIABLES=2; CASES=100; MATRIX=RAW; METHOD=" +
         method + "; ANALYSIS=CM;\n CATEGORY=V1,V2; " + options +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n F1 = 0V999 + D1;\n/VARIANCES\n D1 = 1;\n E1 TO E2 "
         "= "
         "*;\n/END\n";
}

// The weight matrix is packed of order K: K = NV2 + 1 = 7 without the
// thresholds (AGLS on the polychoric correlations), and T + NV2 + 1 = 9
// when AGLS with GCM estimates them, so K(K + 1)/2 = 28 or 45 reals.
TEST(ThresholdWeights, GroupOneWeightMatrixHoldsTheThresholds) {
  struct Case {
    const char* method;
    const char* options;
    int size;
  } const cases[] = {
      {"AGLS", "GCM;", 45},
      {"AGLS", "", 28},
  };
  for (const Case& c : cases) {
    testing::JobRun t("");
    t.write("m.zav", ord2_job(t, c.method, c.options));
    // The data file is named relative to the job's folder.
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(t.path("m.zav")).parent_path());
    t.go();
    std::filesystem::current_path(here);
    EXPECT_EQ(t.run.GroupWeightSizes[0], c.size) << c.method << " " << c.options;
  }
}

}  // namespace
}  // namespace zav
