// The kernels of the exploratory factor analysis in-process: the sign,
// zero and ordering rules of the loading matrix, its printed layout, the
// histogram, the Newton system solver, the degrees of freedom, and the
// rotations against closed forms (a perfect simple structure rotated away
// and back) and against the reference quartimin solution of the nine
// ability tests (hs9.efa3.quartimin.csv: oblimin with gamma 0 and no row
// normalisation from the unrotated maximum likelihood loadings).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "factor/exploratory.h"
#include "support/listing_run.h"

namespace {

using zav::test::ListingRun;

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::vector<double>> read_csv_numbers(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  std::vector<std::vector<double>> rows;
  std::string line;
  std::getline(in, line);  // the heading
  while (std::getline(in, line)) {
    std::vector<double> row;
    std::stringstream s(line);
    std::string cell;
    std::getline(s, cell, ',');  // the variable
    while (std::getline(s, cell, ',')) row.push_back(std::stod(cell));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::vector<double>> read_matrix(const std::string& name) {
  std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::vector<double> row;
    for (double v; s >> v;) row.push_back(v);
    if (!row.empty()) rows.push_back(row);
  }
  return rows;
}

// Column-major NVAR x NF from rows.
std::vector<double> by_columns(const std::vector<std::vector<double>>& rows, int first, int nf) {
  const int n = static_cast<int>(rows.size());
  std::vector<double> a(static_cast<std::size_t>(n) * nf);
  for (int j = 0; j < nf; ++j)
    for (int i = 0; i < n; ++i) a[static_cast<std::size_t>(j) * n + i] = rows[i][first + j];
  return a;
}

// B: two clusters of three variables, loadings .8 .7 .6.
std::vector<double> simple_structure() { return {.8, .7, .6, 0, 0, 0, 0, 0, 0, .8, .7, .6}; }

// The largest distance of column j of A from +-column k of B, minimised
// over the matching of columns.
double distance_up_to_order_and_sign(const std::vector<double>& A, const std::vector<double>& B, int n,
                                     int nf, std::vector<int>* match = nullptr,
                                     std::vector<int>* sign = nullptr) {
  double worst = 0.0;
  std::vector<bool> used(static_cast<std::size_t>(nf), false);
  for (int j = 0; j < nf; ++j) {
    double best = 1e300;
    int at = 0, s = 1;
    for (int k = 0; k < nf; ++k) {
      if (used[k]) continue;
      for (int sg : {1, -1}) {
        double d = 0.0;
        for (int i = 0; i < n; ++i) d = std::max(d, std::fabs(A[j * n + i] - sg * B[k * n + i]));
        if (d < best) {
          best = d;
          at = k;
          s = sg;
        }
      }
    }
    used[at] = true;
    if (match) match->push_back(at);
    if (sign) sign->push_back(s);
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(FactorSign, TheLargestMagnitudeDecidesAndThePhiDiagonalKeepsItsSign) {
  struct Case {
    std::vector<double> column, expected;
  } cases[] = {{{-0.8, 0.8}, {0.8, -0.8}},
               {{0.8, -0.8}, {0.8, -0.8}},
               {{0.0, 0.0}, {0.0, 0.0}},
               {{0.2, -0.9, 0.5}, {-0.2, 0.9, -0.5}}};
  for (const Case& c : cases) {
    std::vector<double> l = c.column;
    zav::FACSIGN(static_cast<int>(l.size()), 1, l.data(), nullptr, nullptr);
    EXPECT_EQ(l, c.expected);
  }
  // Column 2 flips: Phi's row and column 2 change sign, its diagonal stays.
  std::vector<double> L = {0.5, 0.1, -0.2, -0.7};
  std::vector<double> phi = {1.0, 0.3, 0.3, 1.0};
  std::vector<double> P = {1, 2, 3, 4};
  zav::FACSIGN(2, 2, L.data(), phi.data(), P.data());
  EXPECT_EQ(L, (std::vector<double>{0.5, 0.1, 0.2, 0.7}));
  EXPECT_EQ(phi, (std::vector<double>{1.0, -0.3, -0.3, 1.0}));
  EXPECT_EQ(P, (std::vector<double>{1, 2, -3, -4}));
}

TEST(FactorZeroes, EachRowKeepsItsLargeLoadingsOrItsLargestOne) {
  struct Case {
    std::vector<double> row, expected;
  } cases[] = {
      {{0.3, -0.3}, {0.0, -0.3}},               // below the cut: the last of the tied largest stays
      {{0.6, 0.45, -0.55}, {0.6, 0.0, -0.55}},  // at or above the cut: the small ones go
      {{0.5, 0.2}, {0.5, 0.0}},                 // exactly the cut is kept
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.row;  // one row: NVAR 1
    zav::FACZRO(1, static_cast<int>(a.size()), a.data(), 0.5f);
    EXPECT_EQ(a, c.expected);
  }
}

TEST(FactorOrder, ColumnsFollowTheVarianceTheyExplain) {
  // VP (1, 2, 2): the first of the equal largest comes first.
  std::vector<double> A = {1.0, 0.0, 0.0, 0.0, std::sqrt(2.0), 0.0, 0.0, 0.0, std::sqrt(2.0)};
  std::vector<double> vp = zav::column_variances(A.data(), 3, 3);
  zav::order_by_variance(A.data(), vp.data(), 3, 3, nullptr);
  // The columns now hold the old columns 2, 3, 1.
  EXPECT_DOUBLE_EQ(A[1], std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(A[3 + 2], std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(A[6 + 0], 1.0);
  EXPECT_NEAR(vp[0], 2.0, 1e-15);
  EXPECT_NEAR(vp[2], 1.0, 1e-15);
}

TEST(FactorPrint, TheHistogramStopsAtTheFirstValueWithoutABar) {
  ListingRun r;
  const double lambda[3] = {1.0, 0.005, 0.001};
  zav::HISTEIG(r.run, lambda, 3);
  std::vector<std::string> out = r.lines();
  for (auto& l : out) l = rtrim(l);
  const std::vector<std::string> expected = {
      "",
      "   EIGENVALUE     HISTOGRAM",
      "",
      "   1  1.00000     " + std::string(60, '*'),
      "",
      " REMAINING EIGENVALUES ARE TOO SMALL TO APPEAR.  THEY ARE--",
      "  0.500000E-02 0.100000E-02",
      "",
      " CONDITION NUMBER =    1000.",
  };
  EXPECT_EQ(out, expected);
}

TEST(FactorPrint, TenFactorsContinueEachRowAfterThirteenBlanks) {
  ListingRun r;
  std::vector<double> A(20), vp(10);
  for (int j = 0; j < 10; ++j) {
    A[2 * j] = 0.1 * (j + 1);
    A[2 * j + 1] = -0.02 * (j + 1);
    vp[j] = A[2 * j] * A[2 * j] + A[2 * j + 1] * A[2 * j + 1];
  }
  zav::FACMAT(r.run, A.data(), vp.data(), "FIRST   SECOND  ", 2, 10);
  std::vector<std::string> out = r.lines();
  for (auto& l : out) l = rtrim(l);
  const std::vector<std::string> expected = {
      "",
      "               FACTOR",
      "                 1       2       3       4       5       6       7       8",
      "                 9      10",
      "",
      "   1 FIRST      0.100   0.200   0.300   0.400   0.500   0.600   0.700   0.800",
      "                0.900   1.000",
      "   2 SECOND    -0.020  -0.040  -0.060  -0.080  -0.100  -0.120  -0.140  -0.160",
      "               -0.180  -0.200",
      "",
      "        VP      0.010   0.042   0.094   0.166   0.260   0.374   0.510   0.666",
      "                0.842   1.040",
  };
  EXPECT_EQ(out, expected);
}

// The first row of the principal components' variance table ends with the
// maximum alpha n (l1 - 1) / ((n - 1) l1) (Kaiser and Caffrey 1965); one
// variable has none, and the column stays blank. Two variables with
// correlation .5: l1 = 1.5, loadings sqrt(.75), alpha 2 (.5) / 1.5.
TEST(FactorPrint, TheMaximumAlphaNeedsTwoVariables) {
  struct Case {
    int n;
    std::vector<double> loadings, eigenvalues;
    std::string row;
  } cases[] = {
      {1, {1.0}, {1.0}, "    1     1.0000          1.0000          1.0000"},
      {2,
       {std::sqrt(0.75), std::sqrt(0.75), -std::sqrt(0.25), std::sqrt(0.25)},
       {1.5, 0.5},
       "    1     1.5000          0.7500          1.0000         0.6667"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    ListingRun r;
    r.run.FACINF.FAMETH = 2;  // principal components
    zav::Extraction x;
    x.n = c.n;
    x.nf = 1;
    x.L = c.loadings;
    x.lambda = c.eigenvalues;
    x.h.assign(static_cast<std::size_t>(c.n), 0.0);
    const char* labels = "A1      A2      ";
    zav::FACOUT(r.run, x, labels, c.n, 1, true);
    std::vector<std::string> out = r.lines();
    int at = -1;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = rtrim(out[i]);
      EXPECT_EQ(out[i].find("NaN"), std::string::npos) << out[i];
      EXPECT_EQ(out[i].find("nan"), std::string::npos) << out[i];
      EXPECT_EQ(out[i].find("Inf"), std::string::npos) << out[i];
      if (out[i].rfind(" ------  ---------", 0) == 0) at = static_cast<int>(i);
    }
    ASSERT_GE(at, 0);
    ASSERT_LT(static_cast<std::size_t>(at) + 1, out.size());
    EXPECT_EQ(out[static_cast<std::size_t>(at) + 1], c.row);
  }
}

TEST(FactorMl, DegreesOfFreedomAndTheNewtonSystem) {
  const int cases[4][3] = {{6, 2, 4}, {3, 2, 0}, {9, 3, 12}, {4, 1, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(zav::factor_degrees_of_freedom(c[0], c[1]), c[2]) << c[0] << " " << c[1];
  // [[4, 2], [2, 3]] x = (2, 1): x = (0.5, 0).
  double A[6] = {4, 2, 3, 2, 1, 0};
  double d[2], w[3];
  int code = -1;
  zav::DSOLV(A, d, w, 1.0e-8f, 2, code, 2);
  EXPECT_EQ(code, 0);
  EXPECT_NEAR(A[3], 0.5, 1e-15);
  EXPECT_NEAR(A[4], 0.0, 1e-15);
  // [[1, 2], [2, 1]] is not positive definite.
  double B[6] = {1, 2, 1, 2, 1, 0};
  zav::DSOLV(B, d, w, 1.0e-8f, 2, code, 2);
  EXPECT_EQ(code, 1);
  // Mode 3: [[4, 2], [2, 3]] = T T', T = [[2, 0], [1, sqrt 2]].
  double C[3] = {4, 2, 3};
  zav::DSOLV(C, d, w, 0.0f, 3, code, 2);
  EXPECT_NEAR(C[0], 2.0, 1e-15);
  EXPECT_NEAR(C[1], 1.0, 1e-15);
  EXPECT_NEAR(C[2], std::sqrt(2.0), 1e-15);
}

TEST(FactorRotation, OrthomaxReturnsTheSimpleStructureFromAnyRotationOfIt) {
  const std::vector<double> B = simple_structure();
  const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
  for (double gamma : {1.0, 0.0, 2 / 2.0})  // varimax, quartimax, equamax (NF/2)
    for (int kaiser : {0, 1}) {
      SCOPED_TRACE("gamma " + std::to_string(gamma) + " kaiser " + std::to_string(kaiser));
      std::vector<double> A(12);
      for (int i = 0; i < 6; ++i) {  // A = B R(30 degrees)
        A[i] = c * B[i] - s * B[6 + i];
        A[6 + i] = s * B[i] + c * B[6 + i];
      }
      ListingRun r;
      zav::ORTHOG(r.run, A.data(), 6, 2, gamma, 1.0e-5f, 50, kaiser, false);
      EXPECT_LT(distance_up_to_order_and_sign(A, B, 6, 2), 1e-12);
    }
}

TEST(FactorRotation, DirectQuartiminRecoversTheCorrelatedSimpleStructure) {
  // A = B L with L L' = Phi, Phi12 = 0.3: the same common part as (B, Phi).
  const std::vector<double> B = simple_structure();
  const double l21 = 0.3, l22 = std::sqrt(1.0 - 0.09);
  std::vector<double> A(12);
  for (int i = 0; i < 6; ++i) {
    A[i] = B[i] + l21 * B[6 + i];
    A[6 + i] = l22 * B[6 + i];
  }
  ListingRun r;
  std::vector<double> phi(4);
  zav::DOBLIM(r.run, A.data(), 6, 2, 0.0, 1.0e-5f, 50, 1, phi.data(), false);
  EXPECT_LT(distance_up_to_order_and_sign(A, B, 6, 2), 1e-10);
  EXPECT_NEAR(std::fabs(phi[2]), 0.3, 1e-10);
  EXPECT_DOUBLE_EQ(phi[0], 1.0);
}

TEST(FactorRotation, OneFactorPrintsTwoCriteriaAndKeepsTheLoadings) {
  const std::vector<double> a0 = {0.8, -0.7, 0.6};
  for (int oblimin : {0, 1}) {
    ListingRun r;
    std::vector<double> a = a0, phi(1);
    if (oblimin)
      zav::DOBLIM(r.run, a.data(), 3, 1, 0.0, 1.0e-5f, 50, 1, phi.data(), true);
    else
      zav::ORTHOG(r.run, a.data(), 3, 1, 1.0, 1.0e-5f, 50, 1, true);
    std::vector<std::string> out = r.lines();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[out.size() - 2], "     0        0.000000");
    EXPECT_EQ(out[out.size() - 1], "     1        0.000000");
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], a0[i], 1e-15);
  }
}

TEST(FactorRotation, DirectQuartiminMatchesTheReferenceSolution) {
  const auto unrotated = read_csv_numbers("hs9.efa3.csv");
  std::vector<double> A = by_columns(unrotated, 0, 3);
  const std::vector<double> A0 = A;
  const std::vector<double> expected = by_columns(read_csv_numbers("hs9.efa3.quartimin.csv"), 0, 3);
  const auto phi_ref = read_matrix("hs9.efa3.quartimin.phi.txt");
  ListingRun r;
  std::vector<double> phi(9);
  zav::DOBLIM(r.run, A.data(), 9, 3, 0.0, 1.0e-5f, 50, 0, phi.data(), false);
  std::vector<int> match, sign;
  EXPECT_LT(distance_up_to_order_and_sign(A, expected, 9, 3, &match, &sign), 1e-4);
  for (int j = 0; j < 3; ++j)
    for (int l = 0; l < 3; ++l)
      EXPECT_NEAR(phi[l * 3 + j] * sign[j] * sign[l], phi_ref[match[j]][match[l]], 1e-4) << j << "," << l;
  // The common part is unchanged: P Phi P' = A A'.
  double worst = 0.0;
  for (int i = 0; i < 9; ++i)
    for (int k = 0; k < 9; ++k) {
      double p = 0.0, a = 0.0;
      for (int j = 0; j < 3; ++j) {
        a += A0[j * 9 + i] * A0[j * 9 + k];
        for (int l = 0; l < 3; ++l) p += A[j * 9 + i] * phi[l * 3 + j] * A[l * 9 + k];
      }
      worst = std::max(worst, std::fabs(p - a));
    }
  EXPECT_LT(worst, 1e-10);
}

TEST(FactorRotation, LowerTriangularFormIsTheQrOfTheTransposedLoadings) {
  // Two variables, two factors: the first factor is defined by V1 alone.
  std::vector<double> A = {0.6, 0.0, 0.8, 0.5};  // rows (0.6, 0.8), (0.0, 0.5)
  zav::LOWTRI(A.data(), 2, 2);
  EXPECT_NEAR(std::fabs(A[0]), 1.0, 1e-15);  // the length of row 1
  EXPECT_EQ(A[2], 0.0);
  // Row 2 keeps its length 0.5 and its projection on row 1, 0.4.
  EXPECT_NEAR(std::fabs(A[1]), 0.4, 1e-15);
  EXPECT_NEAR(std::fabs(A[3]), 0.3, 1e-15);
}

TEST(ConfirmatoryModel, KeptLoadingsBecomeFreeParametersWithTheirStartValues) {
  const double A[6] = {0.8, 0.7, 0.0, 0.0, 0.3, 0.9};  // (0.8, 0), (0.7, 0.3), (0, 0.9)
  for (bool correlated : {true, false}) {
    SCOPED_TRACE(correlated ? "FC=YES" : "FC=NO");
    const zav::ConfirmatoryModel m = zav::build_confirmatory_model(3, 2, A, correlated);
    // Phi over F1, F2, E1, E2, E3 packed by rows.
    const std::vector<std::int32_t> isp =
        correlated ? std::vector<std::int32_t>{-1, 1, -1, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 4}
                   : std::vector<std::int32_t>{-1, 0, -1, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 3};
    EXPECT_EQ(m.ISP, isp);
    EXPECT_EQ(m.free_phi + m.free_gamma, correlated ? 8 : 7);
    // Gamma 3 x 5 by columns: loadings numbered by variable, then by factor.
    const std::vector<std::int32_t> isg = {1, 2, 0, 0, 3, 4, -1, 0, 0, 0, -1, 0, 0, 0, -1};
    EXPECT_EQ(m.ISG, isg);
    std::vector<double> values(static_cast<std::size_t>(m.free_phi), 9999.0);
    for (double v : {0.8, 0.7, 0.3, 0.9}) values.push_back(v);
    EXPECT_EQ(m.values, values);
    EXPECT_EQ(m.ISB, (std::vector<std::int32_t>{-1, 0, 0, 0, -1, 0, 0, 0, -1}));
    const auto text = zav::FACSHOW({1, 2, 3}, 2, A, correlated);
    std::vector<std::string> expected = {"",
                                         " CFA MODEL BASED ON ROTATED FACTORS:",
                                         "",
                                         " /EQUATIONS",
                                         " V1 = *F1 +E1;",
                                         " V2 = *F1 +*F2 +E2;",
                                         " V3 = *F2 +E3;",
                                         " /VARIANCES",
                                         " E1-E3 = *;",
                                         " F1-F2 = 1;"};
    if (correlated) {
      expected.push_back(" /COVARIANCES");
      expected.push_back(" F1-F2 = *;");
    }
    EXPECT_EQ(text, expected);
  }
  const double one[3] = {0.9, 0.8, 0.7};
  const auto text = zav::FACSHOW({4, 7, 9}, 1, one, true);
  EXPECT_EQ(text[4], " V4 = *F1 +E4;");
  EXPECT_EQ(text[9], " F1-F1 = 1;");
  EXPECT_EQ(text.size(), 10u);  // one factor has no covariances
}

}  // namespace
