// The selection list of a group's measured variables.
#include <gtest/gtest.h>

#include <vector>

#include "common/run.h"
#include "datain/sample_moments.h"

namespace zav {
namespace {

TEST(Setdax, DependentThenIndependentWithAuxiliaryBeforeTheConstant) {
  struct Case {
    int missing;
    std::vector<std::int32_t> iv;
    std::vector<std::int32_t> expected;
  } table[] = {
      {kMissingTS, {2, 999}, {4, 1, 2, 7, 8, 999}},
      {kMissingTS, {2}, {4, 1, 2, 7, 8}},
      {kMissingML, {2, 999}, {4, 1, 2, 999}},  // the auxiliary list counts only under TS
  };
  // Dependents 4 and 1 keep their DVLIST order, then come independent 2, auxiliaries 7 and 8, and
  // the constant 999 last, although IVLIST names it before the auxiliaries are added.
  for (const Case& c : table) {
    zav::Run run;
    run.SPECIFICATIONS.MissingMode = c.missing;
    run.BWVARS.NDV = 2;
    run.BWVARS.DVLIST[0] = 4;
    run.BWVARS.DVLIST[1] = 1;
    run.BWVARS.NIV = static_cast<int>(c.iv.size());
    for (std::size_t k = 0; k < c.iv.size(); ++k) run.BWVARS.IVLIST[k] = c.iv[k];
    run.BWVARS.AuxiliaryList[0] = 7;
    run.BWVARS.AuxiliaryList[1] = 8;
    // The element after the last possible entry holds the number of auxiliary variables.
    run.BWVARS.AuxiliaryList[kMaxListVariables] = 2;
    std::vector<std::int32_t> list(8, -1);
    SETDAX(run, list.data());
    // Cuts off the unused tail, so only the leading entries are compared.
    list.resize(c.expected.size());
    EXPECT_EQ(list, c.expected);
  }
}

}  // namespace
}  // namespace zav
