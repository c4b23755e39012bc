// zavcalc with /DTEST: the second model is read from the named file, its
// set-up is compared with the first model's, the difference test is
// printed, and the nesting and equivalence stage refuses a second model
// with more degrees of freedom. The chi-squares come from the reference
// fits (tests/data/reference: hs9_cfa_ml.fit.csv, 85.0221147 on 24
// degrees of freedom; hs9_orth_ml.fit.csv, 153.0170411 on 27), the
// messages' texts from the system's own message list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "report_job.h"

namespace zav::testing {
namespace {

const std::string kReference = ZAV_REFERENCE_DIR;

std::string with_dtest(const std::string& text, const std::string& file) {
  return before_end(text, "/DTEST\n FILE='" + file + "';\n");
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class NestingZavcalc : public ReportJob {
 protected:
  void SetUp() override {
    ReportJob::SetUp();
    write("hs9.dat", reference_text(kReference + "/hs9.dat"));
    write("hs9_cfa.zav", cfa());
    write("orth.zav", orth());
  }
  static std::string cfa() { return reference_text(kReference + "/hs9_cfa.zav"); }
  static std::string orth() { return reference_text(kReference + "/hs9_orth.zav"); }
  static int count(const std::vector<std::string>& out, const std::string& line) {
    int n = 0;
    for (const std::string& l : out) n += l == line ? 1 : 0;
    return n;
  }
};

const std::string k14(14, ' ');
const std::string k15(15, ' ');

TEST_F(NestingZavcalc, MissingSecondModelFile) {
  const std::vector<std::string> out = job(with_dtest(cfa(), "nofile.zav"), 1);
  const int at = find_line(out, "*** ERROR OPENING THE FILE IN THE DFTEST SECTION:");
  ASSERT_GE(at, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(at) + 1], " nofile.zav");
  EXPECT_LT(find_line(out, " *** THE SECOND MODEL FOR THE DIFFERENCE TEST IS READ FROM FILE"), 0);
}

// The basic difference test 153.0170411 - 85.0221147 = 67.9949264 on
// 27 - 24 = 3 degrees of freedom, whichever model comes first.
TEST_F(NestingZavcalc, DifferenceTestOfNestedModels) {
  struct Case {
    std::string first, second;
    bool refused;  // the second model has more degrees of freedom than the first
  } cases[] = {{orth(), "hs9_cfa.zav", false}, {cfa(), "orth.zav", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second);
    // A refused comparison is an error of the job.
    const std::vector<std::string> out = job(with_dtest(c.first, c.second), c.refused ? 1 : 0);
    const int read = find_line(out, " *** THE SECOND MODEL FOR THE DIFFERENCE TEST IS READ FROM FILE");
    ASSERT_GE(read, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(read) + 1], " " + c.second);
    const int test = find_prefix(out, "  BASIC DIFFERENCE TEST         =", read);
    ASSERT_GT(test, read);
    const std::string& line = out[static_cast<std::size_t>(test)];
    EXPECT_NEAR(std::stod(line.substr(33, 13)), 67.9949264, 0.002) << line;
    EXPECT_EQ(line.substr(46), " BASED ON     3 DEGREES OF FREEDOM");
    // No note of the comparison: the models are nested.
    for (const std::string& l : out) EXPECT_EQ(l.find("*** NOTE ***"), std::string::npos) << l;
    const int stage4 = find_line(out, " *** NESTING AND EQUIVALENCE TEST STARTS HERE", test);
    ASSERT_GT(stage4, test);
    const int error = find_line(out, " *** ERROR *** NESTING OR EQUIVALENCE TEST CANNOT BE DONE", stage4);
    EXPECT_EQ(error > stage4, c.refused);
    if (c.refused) {
      EXPECT_EQ(out[static_cast<std::size_t>(error) + 1],
                k15 + "WHEN THE SECOND MODEL HAS MORE DEGREES OF FREEDOM THAN THE FIRST.");
    }
    EXPECT_EQ(count(out, " *** ERROR *** NESTING OR EQUIVALENCE TEST CANNOT BE DONE"), c.refused ? 1 : 0);
  }
}

TEST_F(NestingZavcalc, NotesOfTheComparison) {
  // The first model frees V1 on F2, which hs9_cfa.zav (with fewer degrees
  // of freedom) fixes.
  {
    const std::string first = replaced(orth(), "V1 = *F1 + E1;", "V1 = *F1 + *F2 + E1;");
    const std::vector<std::string> out = job(with_dtest(first, "hs9_cfa.zav"));
    EXPECT_EQ(count(out, " *** NOTE *** THE ABOVE MODEL HAS FEWER DEGREES OF FREEDOM THAN THE FIRST"), 1);
    EXPECT_EQ(count(out, k14 + "MODEL, BUT A PARAMETER THAT IS FREE IN THE FIRST MODEL IS FIXED"), 1);
    EXPECT_EQ(count(out, k14 + "IN THE ABOVE MODEL IN THE GAMMA MATRIX IN GROUP  1."), 1);
    EXPECT_EQ(count(out, k14 + "MODELS MAY NOT BE NESTED."), 1);
  }
  // A copy that frees V1 on F2 and fixes the F1-F2 covariance at 0 has as
  // many degrees of freedom as hs9_cfa.zav.
  {
    std::string copy = replaced(cfa(), "V1 = *F1 + E1;", "V1 = *F1 + *F2 + E1;");
    copy = replaced(copy, " F1 TO F3 = *;", " F2,F1 = 0; F3,F1 = *; F3,F2 = *;");
    write("copy.zav", copy);
    const std::vector<std::string> out = job(with_dtest(cfa(), "copy.zav"));
    EXPECT_EQ(count(out, " *** NOTE *** THE MODELS HAVE THE SAME DEGREES OF FREEDOM."), 1);
    EXPECT_EQ(count(out, k14 + "ONLY THE NESTING OR EQUIVALENCE TEST WILL BE DONE."), 1);
    EXPECT_EQ(count(out, " *** ERROR *** NESTING OR EQUIVALENCE TEST CANNOT BE DONE"), 0);
    EXPECT_EQ(count(out, k14 + "MODELS MAY NOT BE NESTED."), 0);
  }
}

}  // namespace
}  // namespace zav::testing
