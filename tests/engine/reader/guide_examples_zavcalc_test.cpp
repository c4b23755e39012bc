// The examples of the guide's section pages, run: each page's example is
// added to the nine-test factor model of examples/hs9_cfa.zav (or put in
// place of its model sections, for the sections that build a model of
// their own), and the run must report no error.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../driver/zavcalc_fixture.h"

namespace {

using zav::testing::Zavcalc;

std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first fenced block after the page's "## Example" heading.
std::string page_example(const std::string& page) {
  const std::string text = slurp(std::string(ZAV_GUIDE_DIR) + "/sections/" + page + ".md");
  const std::size_t heading = text.find("\n## Example\n");
  if (heading == std::string::npos) return {};
  const std::size_t open = text.find("```\n", heading);
  const std::size_t close = text.find("\n```", open + 4);
  if (open == std::string::npos || close == std::string::npos) return {};
  return text.substr(open + 4, close - open - 3);
}

struct Case {
  const char* page;
  bool replaces_model;  // the section builds the model itself
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.page; }

class GuideExample : public Zavcalc, public ::testing::WithParamInterface<Case> {};

TEST_P(GuideExample, RunsWithoutAnError) {
  const Case& c = GetParam();
  const std::string example = page_example(c.page);
  ASSERT_FALSE(example.empty()) << c.page << " has no example";
  std::string job = slurp(std::string(ZAV_EXAMPLES_DIR) + "/hs9_cfa.zav");
  if (c.replaces_model) {
    const std::size_t from = job.find("/EQUATIONS"), to = job.find("/TECHNICAL");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
    job.erase(from, to - from);
  }
  const std::size_t end = job.find("/END");
  ASSERT_NE(end, std::string::npos);
  job.insert(end, example);
  write("hs9.dat", slurp(std::string(ZAV_EXAMPLES_DIR) + "/hs9.dat"));
  const auto report = run_job(job);
  ASSERT_FALSE(report.empty());
  for (const std::string& line : report) EXPECT_EQ(line.find("*** ERROR"), std::string::npos) << line;
}

const Case kCases[] = {
    {"print", false},        {"technical", false}, {"lmtest", false},     {"wtest", false},
    {"save", false},         {"output", false},    {"simulation", false}, {"constraints", false},
    {"inequalities", false}, {"guttman", false},   {"factor", true},      {"reliability", true},
    {"model", true},
};

INSTANTIATE_TEST_SUITE_P(Pages, GuideExample, ::testing::ValuesIn(kCases));

}  // namespace
