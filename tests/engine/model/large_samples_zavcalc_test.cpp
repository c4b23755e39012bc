// A sample of 200,000 cases (hs9.dat repeated): the heading of the matrix
// keeps a blank before the count, which fills the six columns the heading
// gives it (the routine itself is checked up to 2,147,483,647 cases in
// matrix_to_analyse_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"

namespace zav::testing {
namespace {

TEST_F(Zavcalc, TheHeadingOfTwoHundredThousandCases) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/hs9.dat");
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(' ') != std::string::npos) rows.push_back(line);
  ASSERT_EQ(rows.size(), 301u);
  std::string data;
  data.reserve(200000 * (rows[0].size() + 1));
  for (int i = 0; i < 200000; ++i) data += rows[static_cast<std::size_t>(i) % rows.size()] + "\n";
  write("big.dat", data);
  std::string model = folded_reference("hs9_cfa.zav");
  const std::string from = "DATA='hs9.dat'; VARIABLES=9; CASES=301;";
  ASSERT_NE(model.find(from), std::string::npos);
  model.replace(model.find(from), from.size(), "DATA='big.dat'; VARIABLES=9; CASES=200000;");
  write("big.zav", model);
  const Result r = run({"IN=big.zav", "OUT=big.out", "LEN=30000000"});
  EXPECT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> out = lines("big.out");
  const int head = find_prefix(out, "  COVARIANCE  MATRIX TO BE ANALYZED:");
  ASSERT_GE(head, 0);
  EXPECT_EQ(out[static_cast<std::size_t>(head) + 1], "  BASED ON 200000 CASES.");
}

}  // namespace
}  // namespace zav::testing
