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

// A cluster variable's known groups pin their cases. Case 1 (0 in the
// second column) pinned to group 2, by hand: the one cluster splits at 6
// into {0, 1, 2} and {10, 11, 12, 6} (the pin names no cluster yet); then
// case 1 is a candidate of cluster 2 only, so the means become 1.5 and
// 7.8, and the 6 stays in cluster 2 (1.8 against 4.5). Known groups that
// were not read for every case give the note and no partition.
TEST(MixturePartitionService, KnownGroupsPinTheirCases) {
  struct Case {
    const char* name;
    std::vector<int> known;
    std::vector<std::int32_t> want;
    int nerr;
  };
  const Case cases[] = {{"case 1 pinned", {2, 0, 0, 0, 0, 0, 0}, {2, 1, 1, 2, 2, 2, 2}, 0},
                        {"not read", {}, {0, 0, 0, 0, 0, 0, 0}, 1}};
  for (const Case& c : cases) {
    ListingRun t;
    t.run.NGRDEF = 2;
    t.run.SPECIFICATIONS.ClusterVariable = 3;
    t.run.SPECIFICATIONS.MixtureVariableList[0] = 2;
    t.run.SPECIFICATIONS.MixtureVariableList[kMaxListVariables] = 1;
    t.run.MixtureKnown = c.known;
    std::vector<std::int32_t> membership(7, 0);
    KBUILD(t.run, kCases.data(), 7, 2, membership.data(), nullptr);
    EXPECT_EQ(membership, c.want) << c.name;
    EXPECT_EQ(t.run.NERR, c.nerr) << c.name;
    const std::vector<std::string> lines = t.trimmed_lines();
    EXPECT_EQ(std::find(lines.begin(), lines.end(),
                        " *** NOTE *** MIXTURE MODELS IS NOT AVAILABLE IN THIS VERSION.") != lines.end(),
              c.nerr == 1)
        << c.name;
  }
}

}  // namespace
}  // namespace zav
