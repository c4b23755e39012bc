// zavcalc on a coefficient-of-variation analysis of D10 with product
// variables (ANALYSIS=CV,2): the case loop appends V4 = V1 V2, V5 = V1 V3
// and V6 = V2 V3, the matrix set-up lists them, analyses the 6 x 6 matrix
// of coefficients, fits in the order that keeps each base variable with
// its products, and the constraints of the product structure follow. RA,2
// analyses the raw moments of the six; RM,2 adds the means and constrains
// the intercepts.
//
// Hand computation, divisor N = 10. D10: V1 = 2 4 3 5 6 4 7 5 3 6, V2 = 3 5
// 4 6 7 5 8 5 4 6, V3 = 1 3 2 4 6 3 5 4 2 5. The products by case:
//   V4 = 6 20 12 30 42 20 56 25 12 36   sum 259, mean 25.9
//   V5 = 2 12 6 20 36 12 35 20 6 30     sum 179, mean 17.9
//   V6 = 3 15 8 24 42 15 40 20 8 30     sum 205, mean 20.5
// Sums of cross products (lower triangle by rows): 225; 259, 301; 179,
// 205, 145; 1379, 1577, 1106, 8845; 977, 1106, 799, 6288, 4585; 1106,
// 1261, 903, 7114, 5154, 5827. s_ij = sum/10 - m_i m_j and the coefficient
// s_ij / (m_i m_j), e.g. s_44 = 884.5 - 670.81 = 213.69, 213.69 / 670.81 =
// 0.318555; s_41 = 137.9 - 116.55 = 21.35, 21.35 / 116.55 = 0.183183. The
// whole matrix to six decimals:
//   V1 0.111111
//   V2 0.085954 0.071556
//   V3 0.136508 0.105121 0.183673
//   V4 0.183183 0.148831 0.220077 0.318555
//   V5 0.212911 0.165806 0.275339 0.356312 0.430979
//   V6 0.198916 0.160607 0.258537 0.339863 0.404551 0.386556
// Row means (diagonal included): 0.154764, 0.122979, 0.196543, 0.261137,
// 0.307650, 0.291505, so the ranking by means is V2 V1 V3 V4 V6 V5; the
// row standard deviations 0.051209, 0.040626, 0.067429, 0.088236,
// 0.106871, 0.100942 rank the same, and so do the rank sums 4, 2, 6, 8, 12,
// 10. The fitting order takes the base variables in the user's order V1,
// V2, V3, each with its products not yet placed, in ranking order: V1
// with V4 (1 x 2) and V5 (1 x 3), then V2 with V6 (2 x 3), then V3.
//
// The constraints take that order in blocks of 3, 2 and 1 positions (a base
// variable and its products). At the start of a block the block is sorted
// ascending and so is the rest: block 1 gives F1 F4 F5 | F2 F3 F6, block 2
// F2 F6 | F3. Each product factor's variance equals its base factor's,
// (F1,F1)=(F4,F4), (F1,F1)=(F5,F5), (F2,F2)=(F6,F6), ahead of its own
// chain; every position then chains its variance to its covariances with
// all later positions: (Fb,Fb)=(Fb,Fc1), (Fb,Fc1)=(Fb,Fc2), ... That is
// 3 + 5 + 4 + 3 + 2 + 1 = 18 constraints.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../driver/zavcalc_fixture.h"
#include "d10_cases.h"

namespace {

using zav::testing::find_line;
using zav::testing::find_prefix;

using CvProductZavcalc = zav::testing::Zavcalc;

const char* const kD10 = zav::testing::kD10Cases;

std::string product_job(const std::string& analysis = "CV", const std::string& structure = "CV1") {
  return "/TITLE\n d10 cv products\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=RAW; DATA='d10.dat';"
         " ANALYSIS=" +
         analysis + ",2;\n/MODEL\n " + structure + " V1 TO V3;\n/END\n";
}

// The 8-character label of a variable without a label of its own.
std::string label(const std::string& name) { return "   " + name + std::string(5 - name.size(), ' '); }

// Five labels to a line: 16 blanks, then 3 blanks and the label of each.
std::string label_line(const std::vector<std::string>& names) {
  std::string line(16, ' ');
  for (const std::string& n : names) line += "   " + label(n);
  return line;
}

// The line after `from` that begins with `text`, compared with its
// trailing blanks removed.
void expect_line_after(const std::vector<std::string>& out, int from, const std::string& text) {
  ASSERT_GE(from, 0) << text;
  ASSERT_LT(from + 1, static_cast<int>(out.size())) << text;
  std::string got = out[from + 1], want = text;
  while (!got.empty() && got.back() == ' ') got.pop_back();
  while (!want.empty() && want.back() == ' ') want.pop_back();
  EXPECT_EQ(got, want);
}

// The matrix under `heading`: 6 variables of 3 read, and its rows (the
// label, then three decimals); the heading's line, or -1.
int expect_matrix(const std::vector<std::string>& out, const std::string& heading,
                  const std::vector<std::string>& rows) {
  const int head = find_line(out, heading);
  EXPECT_GE(head, 0) << heading;
  if (head < 0) return head;
  EXPECT_EQ(out[head + 1], "     6 VARIABLES (SELECTED FROM   3 VARIABLES), BASED ON    10 CASES.");
  for (const std::string& row : rows) EXPECT_GE(find_prefix(out, row, head), 0) << row;
  return head;
}

TEST_F(CvProductZavcalc, ProductVariablesThroughTheMatrix) {
  write("d10.dat", kD10);
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(product_job(), 1);
  EXPECT_EQ(find_prefix(out, " *** PRODUCT VARIABLES"), -1);

  // The products listed with their components.
  const int list = find_line(out, " NEW VARIABLES ARE GENERATED AS PRODUCTS OF RAW VARIABLES");
  ASSERT_GE(list, 0);
  EXPECT_EQ(out[list + 2], " PRODUCT");
  EXPECT_EQ(out[list + 3], " VARIABLE   COMPONENT VARIABLES");
  // A blank, the product's 4-character name, 7 blanks, the two labels
  // 2 blanks apart.
  const char* const products[3][3] = {{"V4", "V1", "V2"}, {"V5", "V1", "V3"}, {"V6", "V2", "V3"}};
  for (int k = 0; k < 3; ++k)
    expect_line_after(out, list + 4 + k,
                      std::string(" ") + products[k][0] + "  " + std::string(7, ' ') + label(products[k][1]) +
                          "  " + label(products[k][2]));

  // The matrix of coefficients, three decimals.
  const int head =
      expect_matrix(out, "  COEFFICIENTS OF VARIATION/COVARIATION TO BE ANALYZED:  ",
                    {"      V1           0.111", "      V2           0.086      0.072",
                     "      V3           0.137      0.105      0.184",
                     "      V4           0.183      0.149      0.220      0.319",
                     "      V5           0.213      0.166      0.275      0.356      0.431",
                     "      V6           0.199      0.161      0.259      0.340      0.405      0.387"});
  ASSERT_GT(head, list);

  // The rankings and the fitting order.
  const int means = find_line(out, " LOW TO HIGH ORDERING OF VARIABLES BASED ON ROW/COLUMN MEANS:", head);
  expect_line_after(out, means, label_line({"V2", "V1", "V3", "V4", "V6"}));
  expect_line_after(out, means + 1, label_line({"V5"}));
  const int fit = find_line(out, " THE ORDER BELOW IS USED IN FITTING THE MODEL.", head);
  ASSERT_GT(fit, means);
  EXPECT_EQ(out[fit - 1], "");
  expect_line_after(out, fit, label_line({"V1", "V4", "V5", "V2", "V6"}));
  expect_line_after(out, fit + 1, label_line({"V3"}));
  EXPECT_GE(find_line(out, "  ABOVE MATRIX PERMUTED TO ORDER USED IN MODEL FITTING:", fit), 0);

  // The constraints of the product structure.
  const char* const chains[] = {
      "(F1  ,F1  )=(F1  ,F4  );", "(F1  ,F4  )=(F1  ,F5  );", "(F1  ,F5  )=(F1  ,F2  );",
      "(F1  ,F2  )=(F1  ,F3  );", "(F1  ,F3  )=(F1  ,F6  );", "(F1  ,F1  )=(F4  ,F4  );",
      "(F4  ,F4  )=(F4  ,F5  );", "(F4  ,F5  )=(F4  ,F2  );", "(F4  ,F2  )=(F4  ,F3  );",
      "(F4  ,F3  )=(F4  ,F6  );", "(F1  ,F1  )=(F5  ,F5  );", "(F5  ,F5  )=(F5  ,F2  );",
      "(F5  ,F2  )=(F5  ,F3  );", "(F5  ,F3  )=(F5  ,F6  );", "(F2  ,F2  )=(F2  ,F6  );",
      "(F2  ,F6  )=(F2  ,F3  );", "(F2  ,F2  )=(F6  ,F6  );", "(F6  ,F6  )=(F6  ,F3  );",
  };
  const int k = find_line(out, " CONSTRAINTS GENERATED", fit);
  ASSERT_GE(k, 0);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out[k + 1 + i], std::string(" ") + chains[i]) << i;
  EXPECT_EQ(find_prefix(out, " (", k + 19), -1);
}

// The raw moments s_ij + m_i m_j are the sums of cross products above
// divided by N = 10.
TEST_F(CvProductZavcalc, RawMomentsWithProducts) {
  write("d10.dat", kD10);
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(product_job("RA", "RM1"), 1);
  const int head =
      expect_matrix(out, "  RAW MOMENT MATRIX TO BE ANALYZED:  ",
                    {"      V1          22.500", "      V2          25.900     30.100",
                     "      V3          17.900     20.500     14.500",
                     "      V4         137.900    157.700    110.600    884.500",
                     "      V5          97.700    110.600     79.900    628.800    458.500",
                     "      V6         110.600    126.100     90.300    711.400    515.400    582.700"});
  ASSERT_GE(head, 0);
  EXPECT_GE(find_line(out, " CONSTRAINTS GENERATED", head), 0);
}

// RM,2: the raw moments of the six (as for RA,2) and the means, with the
// constant V999 last: its row holds the means 4.5, 5.3, 3.5, 25.9, 17.9,
// 20.5 and its own element is 1. Row sums of the 6 x 6 raw moments:
// V1 22.5+25.9+17.9+137.9+97.7+110.6 = 412.5, mean 68.750; V2 470.9,
// 78.483; V3 333.7, 55.617; V4 2630.9, 438.483; V5 1890.9, 315.150; V6
// 2136.5, 356.083. The ranking by means is V3 V1 V2 V5 V6 V4. The row
// standard deviations, sqrt(sum (x - mean)^2 / 5) over the six elements
// (V1: deviations -46.25, -42.85, -50.85, 69.15, 28.95, 41.85, squares
// summing to 13932.155, sd 52.787), are 52.787, 60.070, 42.807, 342.442,
// 246.371, 278.130: the same ranking, so the rank sums 2, 4, ..., 12 have
// no ties. The fitting order takes V1 with its products
// V4 and V5 in ranking order (V5 before V4), then V2 with V6, then V3:
// V1 V5 V4 V2 V6 V3.
//
// The constraints: each base variable's intercept equals its factor's
// variance, along the order, (Vk,V999)=(Fk,Fk); a product (Vk=Fk) has no
// intercept, so none for V5, V4, V6; then the chain of each factor with all
// later ones along the order. That is 3 + 5 + 4 + 3 + 2 + 1 = 18
// constraints and no constraint of the products: the raw-moment structure
// has none.
TEST_F(CvProductZavcalc, RawMomentsAndMeansWithProducts) {
  write("d10.dat", kD10);
  // The estimation of these moments stops (no valid step): exit status 1.
  const std::vector<std::string> out = run_job(product_job("RM", "RM1"), 1);
  EXPECT_EQ(find_prefix(out, " *** PRODUCT VARIABLES"), -1);
  const int head =
      expect_matrix(out, "  RAW MOMENT/MEAN MATRIX TO BE ANALYZED:  ",
                    {"      V1          22.500", "      V2          25.900     30.100",
                     "      V3          17.900     20.500     14.500",
                     "      V4         137.900    157.700    110.600    884.500",
                     "      V5          97.700    110.600     79.900    628.800    458.500",
                     "      V6         110.600    126.100     90.300    711.400    515.400    582.700",
                     "      V999         4.500      5.300      3.500     25.900     17.900     20.500",
                     "      V999         1.000"});
  ASSERT_GE(head, 0);
  const int sums =
      find_line(out, " ROW/COLUMN MEANS OF RAW MOMENT MATRIX, INCLUDING DIAGONAL ELEMENTS", head);
  ASSERT_GT(sums, head);
  expect_line_after(out, sums + 1, label_line({"V1", "V2", "V3", "V4", "V5"}));
  expect_line_after(out, sums + 2, "                    68.750     78.483     55.617    438.483    315.150");
  expect_line_after(out, sums + 4, label_line({"V6"}));
  expect_line_after(out, sums + 5, "                   356.083");
  const int sds =
      find_line(out, " ROW/COLUMN STANDARD DEVIATIONS OF ABOVE MATRIX, INCLUDING DIAGONAL ELEMENTS", sums);
  ASSERT_GT(sds, sums);
  expect_line_after(out, sds + 2, "                    52.787     60.070     42.807    342.442    246.371");
  expect_line_after(out, sds + 5, "                   278.130");

  const int means = find_line(out, " LOW TO HIGH ORDERING OF VARIABLES BASED ON ROW/COLUMN MEANS:", head);
  expect_line_after(out, means, label_line({"V3", "V1", "V2", "V5", "V6"}));
  expect_line_after(out, means + 1, label_line({"V4"}));
  const int fit = find_line(out, " THE ORDER BELOW IS USED IN FITTING THE MODEL.", head);
  ASSERT_GT(fit, means);
  expect_line_after(out, fit, label_line({"V1", "V5", "V4", "V2", "V6"}));
  expect_line_after(out, fit + 1, label_line({"V3"}));

  const char* const constraints[] = {
      "(V1  ,V999)=(F1  ,F1  );", "(V2  ,V999)=(F2  ,F2  );", "(V3  ,V999)=(F3  ,F3  );",
      "(F1  ,F1  )=(F1  ,F5  );", "(F1  ,F5  )=(F1  ,F4  );", "(F1  ,F4  )=(F1  ,F2  );",
      "(F1  ,F2  )=(F1  ,F6  );", "(F1  ,F6  )=(F1  ,F3  );", "(F5  ,F5  )=(F5  ,F4  );",
      "(F5  ,F4  )=(F5  ,F2  );", "(F5  ,F2  )=(F5  ,F6  );", "(F5  ,F6  )=(F5  ,F3  );",
      "(F4  ,F4  )=(F4  ,F2  );", "(F4  ,F2  )=(F4  ,F6  );", "(F4  ,F6  )=(F4  ,F3  );",
      "(F2  ,F2  )=(F2  ,F6  );", "(F2  ,F6  )=(F2  ,F3  );", "(F6  ,F6  )=(F6  ,F3  );",
  };
  const int k = find_line(out, " CONSTRAINTS GENERATED", fit);
  ASSERT_GE(k, 0);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(out[k + 1 + i], std::string(" ") + constraints[i]) << i;
  EXPECT_EQ(find_prefix(out, " (", k + 19), -1) << "no unfilled template";
}

// A matrix has no cases to form the products from: their means stay 0 and
// each product is refused as a variable whose mean is not positive.
TEST_F(CvProductZavcalc, AMatrixInputHasNoProducts) {
  const std::vector<std::string> out = run_job(
      "/TITLE\n d10 cv products\n/SPECIFICATIONS\n VARIABLES=3; CASES=10; MATRIX=COVARIANCE; ANALYSIS=CV,2;\n"
      "/MODEL\n CV1 V1 TO V3;\n/MATRIX\n 2.25\n 2.05 2.01\n 2.15 1.95 2.25\n/MEANS\n 4.5 5.3 3.5\n/END\n",
      1);
  // The matrix's labels are the names, left-aligned in 8 characters.
  for (const std::string v : {"V4", "V5", "V6"})
    EXPECT_GE(find_line(out, " *** ERROR *** THE MEAN OF " + v + "       IS NOT POSITIVE."), 0) << v;
  EXPECT_EQ(find_prefix(out, " *** ERROR *** THE MEAN OF V1"), -1);
  EXPECT_EQ(find_prefix(out, "  COEFFICIENTS OF VARIATION/COVARIATION"), -1);
  EXPECT_EQ(find_line(out, " CONSTRAINTS GENERATED"), -1);
}

}  // namespace
