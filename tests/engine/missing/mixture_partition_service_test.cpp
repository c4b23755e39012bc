// KBUILD as phase 2 calls it: the case matrix column after column, the
// partition over the mixture variables only.
//
// By hand (K = 2, the second column 0 1 2 10 11 12 6): one cluster of
// mean 6, split at its centre into {0, 1, 2} (mean 1) and {10, 11, 12, 6}
// (mean 9.75); the 6 stays nearer 9.75 (3.75 against 5), so the passes end
// there. The first column (+-100 alternately) would split the cases
// otherwise: by it alone cases 1, 3, 5, 7 and 2, 4, 6 form the groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "missing/missing.h"
#include "support/listing_run.h"

namespace zav {
namespace {

using test::ListingRun;

const std::vector<double> kCases = {100, -100, 100, -100, 100, -100, 100,  // column 1
                                    0,   1,    2,   10,   11,  12,   6};   // column 2

TEST(MixturePartitionService, PartitionsOnTheMixtureVariables) {
  struct Case {
    const char* name;
    std::vector<int> positions;  // MixtureVariableList
    std::vector<std::int32_t> want;
  };
  const Case cases[] = {{"second column", {2}, {1, 1, 1, 2, 2, 2, 2}},
                        {"first column", {1}, {2, 1, 2, 1, 2, 1, 2}}};
  for (const Case& c : cases) {
    ListingRun t;
    t.run.NGRDEF = 2;
    for (std::size_t k = 0; k < c.positions.size(); ++k)
      t.run.SPECIFICATIONS.MixtureVariableList[k] = c.positions[k];
    t.run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables] = static_cast<int>(c.positions.size());
    std::vector<std::int32_t> membership(7, 0);
    KBUILD(t.run, kCases.data(), 7, 2, membership.data(), nullptr);
    EXPECT_EQ(membership, c.want) << c.name;
    EXPECT_EQ(t.run.NERR, 0) << c.name;
  }
}

// A cluster variable's known memberships are not read: the note, no
// partition.
TEST(MixturePartitionService, KnownMembershipsKeepTheNote) {
  ListingRun t;
  t.run.NGRDEF = 2;
  t.run.SPECIFICATIONS.ClusterVariable = 3;
  std::vector<std::int32_t> membership(7, 0);
  KBUILD(t.run, kCases.data(), 7, 2, membership.data(), nullptr);
  EXPECT_EQ(membership, std::vector<std::int32_t>(7, 0));
  EXPECT_EQ(t.run.NERR, 1);
  const std::vector<std::string> lines = t.trimmed_lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(), " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION."),
      lines.end());
}

}  // namespace
}  // namespace zav
