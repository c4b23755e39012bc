// HMATRS: the robust covariance H B H of several groups from the records
// of the information file, against the product written out densely; an
// information file one record short.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "estimation/estimation_kernel.h"
#include "support/listing_run.h"

namespace zav::test {
namespace {

// Packed by rows, 1-based.
long pk(int i, int j) { return i >= j ? static_cast<long>(i) * (i - 1) / 2 + j - 1 : pk(j, i); }

// Two groups of 2 and 1 free parameters: H (order 3) and the middle
// blocks [[2, 0.5], [0.5, 1]] and [[3]].
struct InformationFile : ListingRun {
  int unit = 0;
  std::vector<double> H1 = {4.0, 1.0, 3.0, 0.5, -0.25, 2.0};
  std::vector<double> H2 = {5.0, 0.0, 2.0, 1.0, 0.5, 1.5};
  std::vector<std::vector<double>> rows = {{2.0}, {0.5, 1.0}, {3.0}};
  int np[2] = {2, 1};
  InformationFile() {
    unit = run.IOUNIT.job_scratch;
    run.units.open(unit, "", UnitStatus::Scratch, UnitForm::Unformatted);
    run.GroupDivisor = 300.0f;
  }
  void write(bool second, std::size_t robust_rows) {
    run.units.rewind(unit);
    run.units.write_unformatted(unit, H1.data(), H1.size() * sizeof(double));
    if (second) run.units.write_unformatted(unit, H2.data(), H2.size() * sizeof(double));
    for (std::size_t r = 0; r < robust_rows; ++r)
      run.units.write_unformatted(unit, rows[r].data(), rows[r].size() * sizeof(double));
  }
  HmatrsArguments arguments(std::vector<double>& H, std::vector<double>& A, int mode, bool copy_back) {
    HmatrsArguments x;
    x.H = H.data();
    x.A = A.data();
    x.npack = 6;
    x.n = 3;
    x.groups = 2;
    x.group_parameters = np;
    x.previous_mode = mode;
    x.copy_back = copy_back;
    x.unit = unit;
    return x;
  }
};

// H B H by three dense loops over the full matrices.
std::vector<double> dense_sandwich(const std::vector<double>& Hp) {
  double H[3][3], B[3][3] = {{2.0, 0.5, 0.0}, {0.5, 1.0, 0.0}, {0.0, 0.0, 3.0}}, HB[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) H[i][j] = Hp[pk(i + 1, j + 1)];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) HB[i][j] += H[i][k] * B[k][j];
  std::vector<double> out(6, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j)
      for (int k = 0; k < 3; ++k) out[pk(i + 1, j + 1)] += HB[i][k] * H[k][j];
  return out;
}

void expect_packed(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-12) << k;
}

// The statistics stage (H kept, A formed) and the Wald tests (H replaced),
// after a normal pass and after an interaction pass, whose second record
// is the matrix of the sandwich while the first is what H ends holding.
TEST(RobustCovariance, SandwichOfTheGroupBlocks) {
  struct Case {
    int mode;
    bool copy_back;
  };
  for (const Case& c : {Case{0, false}, Case{0, true}, Case{2, false}}) {
    SCOPED_TRACE(c.mode * 10 + c.copy_back);
    InformationFile f;
    f.write(c.mode == 2, 3);
    std::vector<double> H(6, -1.0), A(6, -1.0);
    int kind = 1;
    HMATRS(f.run, f.arguments(H, A, c.mode, c.copy_back), kind);
    EXPECT_EQ(kind, 1);
    const std::vector<double> want = dense_sandwich(c.mode == 2 ? f.H2 : f.H1);
    expect_packed(A, want);
    expect_packed(H, c.copy_back ? want : f.H1);
    EXPECT_TRUE(f.lines().empty());
  }
}

// The run's rows of B as the several-group robust statistics write them
// (row 3, group 2's first, carries group 1's zero columns before its own)
// give the same sandwich; with the final codes, a parameter that was not
// pivoted (code other than -20, here the second) leaves its row and
// column of H out, so the dense product of H so cleared is the result.
TEST(RobustCovariance, RunRowsAndParametersNotPivoted) {
  for (const bool held_out : {false, true}) {
    SCOPED_TRACE(held_out);
    InformationFile f;
    f.rows[2] = {0.0, 0.0, 3.0};
    f.write(false, 3);
    std::vector<double> H(6, -1.0), A(6, -1.0);
    const std::int32_t status[3] = {-20, held_out ? 21 : -20, -20};
    HmatrsArguments x = f.arguments(H, A, 0, true);
    x.status = status;
    int kind = 1;
    HMATRS(f.run, x, kind);
    EXPECT_EQ(kind, 1);
    std::vector<double> cleared = f.H1;
    if (held_out)
      for (int j = 1; j <= 3; ++j) cleared[pk(2, j)] = 0.0;
    expect_packed(A, dense_sandwich(cleared));
    if (held_out) {
      EXPECT_NE(A[pk(1, 1)], dense_sandwich(f.H1)[pk(1, 1)]);
    }
  }
}

// One record short: no robust covariance (kind 0, A not formed), the
// information matrix kept, and the two warning lines.
TEST(RobustCovariance, IncompleteInformationFile) {
  InformationFile f;
  f.write(false, 2);
  std::vector<double> H(6, -1.0), A(6, -1.0);
  int kind = 2;
  HMATRS(f.run, f.arguments(H, A, 0, true), kind);
  EXPECT_EQ(kind, 0);
  expect_packed(H, f.H1);
  expect_packed(A, std::vector<double>(6, -1.0));
  EXPECT_EQ(f.lines(),
            (std::vector<std::string>{" *** WARNING *** ROBUST STANDARD ERRORS ARE NOT COMPUTED BECAUSE THE",
                                      "                 INFORMATION FILE IS INCOMPLETE."}));
}

// Case-robust weighting and a run without robust statistics read the
// information matrix and stop; the independence pass reads it only.
TEST(RobustCovariance, KindsThatKeepTheInformation) {
  struct Case {
    int kind;
    bool independence;
  };
  for (const Case& c : {Case{3, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.kind);
    InformationFile f;
    f.write(false, 3);
    std::vector<double> H(6, -1.0), A(6, -1.0);
    HmatrsArguments x = f.arguments(H, A, 0, true);
    x.independence = c.independence;
    int kind = c.kind;
    HMATRS(f.run, x, kind);
    EXPECT_EQ(kind, c.kind);
    expect_packed(H, f.H1);
    expect_packed(A, std::vector<double>(6, -1.0));
    EXPECT_TRUE(f.lines().empty());
  }
}

}  // namespace
}  // namespace zav::test
