// The /SAVE data file of one call: raw data and the covariance matrix as a
// data sheet and as text, the order and labels of the saved columns, the
// case order, factor scores, the open refusal and the notes of the gate.
// Expected bytes follow the data-sheet layout (176-byte header, 9-byte
// name slots, "$$&&$$&&", 48-byte variable records); numbers are hand
// computations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/base.h"
#include "estimation/estimation.h"
#include "path3_fixture.h"
#include "report/data_sheet_writer.h"
#include "report/report_driver.h"
#include "report/saved_data.h"
#include "report_fixture.h"

namespace zav {
namespace {

using testing::find_line;
using testing::ReportRun;

// RAW10: V1-V3, 10 cases; case 1 = 1.0 12.5 -0.5.
const double kRaw10[3][10] = {
    {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0},
    {12.5, 11.0, 14.0, 13.0, 15.5, 12.0, 16.0, 14.5, 13.5, 17.0},
    {-0.5, 0.5, 1.5, 0.0, 2.0, 1.0, 2.5, 1.5, 3.0, 2.0},
};

struct SaveCall : ReportRun {
  std::string dir = run.units.private_dir();
  std::vector<double> X;
  SaveDataInput in;
  std::string labels = "V1      V2      V3      F1      ";

  explicit SaveCall(const std::string& file) {
    INITMSG(run);
    run.SaveFileName[0] = dir + "/" + file;
    run.SaveFileName[0].resize(256, ' ');
    run.SAVOPT.SVCONT = 1;
    for (const auto& column : kRaw10) X.insert(X.end(), column, column + 10);
    in.labels = labels.data();
    in.X = X.data();
    in.cases = 10;
    in.columns = 3;
    in.measured = 3;
    in.sample_size = 10;
  }
  std::vector<unsigned char> bytes() {
    std::ifstream f(dir + "/" + file_name(), std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  std::vector<std::string> text() { return testing::read_lines(dir + "/" + file_name()); }
  std::string file_name() {
    std::string s = run.SaveFileName[0].substr(0, static_cast<std::size_t>(LENSTR(run.SaveFileName[0])));
    return s.substr(s.find_last_of('/') + 1);
  }
};

std::int32_t i32(const std::vector<unsigned char>& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
double f64(const std::vector<unsigned char>& b, std::size_t at) {
  double v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

TEST(SaveFile, RawDataSheet) {
  SaveCall t("r.zvd");
  t.X[10 + 3] = 1.0E31;  // V2 of case 4 missing, as a data sheet holds it
  SAVDAT(t.run, t.in);
  const auto b = t.bytes();
  ASSERT_EQ(b.size(), 595u);
  EXPECT_EQ(std::string(b.begin() + 78, b.begin() + 97), "ZOZAZUZAR   ZAVW602");
  for (int k = 97; k < 116; ++k) EXPECT_EQ(b[k], 0) << k;
  EXPECT_EQ(i32(b, 116), 2);
  EXPECT_EQ(i32(b, 120), 3);
  EXPECT_EQ(i32(b, 124), 10);
  EXPECT_EQ(i32(b, 128), 10);
  EXPECT_EQ(std::string(b.begin() + 176, b.begin() + 185), std::string("V1") + std::string(7, '\0'));
  EXPECT_EQ(std::string(b.begin() + 203, b.begin() + 211), "$$&&$$&&");
  std::int16_t h[2];
  std::memcpy(h, b.data() + 211, 4);
  EXPECT_EQ(h[0], 4);
  EXPECT_EQ(h[1], 0);
  EXPECT_EQ(i32(b, 215), 0);
  EXPECT_EQ(i32(b, 219), 8);
  EXPECT_EQ(i32(b, 223), 80);
  EXPECT_EQ(f64(b, 227), 3.402823466E38);
  EXPECT_EQ(f64(b, 251), 1.0);
  for (int c = 0; c < 10; ++c) EXPECT_EQ(f64(b, 259 + 8 * c), kRaw10[0][c]);
  // V2's record follows at 211 + 128: its fourth value is the missing code.
  EXPECT_EQ(f64(b, 339 + 48 + 3 * 8), 3.402823466E38);
  const auto lines = t.listing();
  EXPECT_NE(find_line(lines, " A SAVE FILE IS BEING WRITTEN ON FILE "), -1);
  EXPECT_NE(find_line(lines, " TYPE    = ZAV"), -1);
  EXPECT_NE(find_line(lines, " CONTENT = RAW DATA"), -1);
  EXPECT_NE(find_line(lines, " THERE ARE     3 VARIABLES ON THE FILE."), -1);
}

// CONTENTS=MATRIX: kind 10, variables + 2 rows, each column the
// correlations, then the standard deviation and the mean.
TEST(SaveFile, MatrixDataSheet) {
  SaveCall t("m.zvd");
  t.run.SAVOPT.SVCONT = 2;
  const double cov[6] = {4.0, 1.0, 9.0, -2.0, 3.0, 16.0};
  const double sd[3] = {2.0, 3.0, 4.0}, mean[3] = {5.5, 13.9, 1.35};
  t.in.cov = cov;
  t.in.sds = sd;
  t.in.means = mean;
  SAVDAT(t.run, t.in);
  const auto b = t.bytes();
  ASSERT_EQ(b.size(), 475u);
  EXPECT_EQ(i32(b, 116), 10);
  EXPECT_EQ(i32(b, 124), 5);
  EXPECT_EQ(i32(b, 128), 10);
  const double v1[5] = {1.0, 1.0 / 6.0, -0.25, 2.0, 5.5};  // r21 = 1/(2*3), r31 = -2/(2*4)
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(f64(b, 259 + 8 * k), v1[k], 1e-15) << k;
  EXPECT_NE(find_line(t.listing(), " CONTENT = MATRICES"), -1);
}

// CONTENTS=MATRIX on a text file: with an AGLS weight matrix (held with
// reversed sign) its p* rows first, then the covariance rows.
TEST(SaveFile, MatrixText) {
  SaveCall t("m.dat");
  t.run.SAVOPT.SVCONT = 2;
  t.run.SAVOPT.SVTYPE = 1;
  t.run.SAVOPT.SVDECI = 3;
  t.in.measured = 2;
  const double cov[3] = {4.0, 1.0, 9.0};
  const double weight[6] = {-1.0, -0.5, -2.0, -0.25, -0.75, -3.0};  // 3 x 3, packed
  t.in.cov = cov;
  t.in.weight = weight;
  t.in.weight_kind = 2;
  SAVDAT(t.run, t.in);
  const auto f = t.text();
  ASSERT_EQ(f.size(), 1u + 3u + 2u);
  EXPECT_EQ(f[0], "V1 V2");
  EXPECT_EQ(f[1], "1. 5.E-01 2.5E-01");
  EXPECT_EQ(f[3], "2.5E-01 7.5E-01 3.");
  EXPECT_EQ(f[4], "4. 1.");
  EXPECT_EQ(f[5], "1. 9.");
  const auto lines = t.listing();
  EXPECT_NE(find_line(lines, " THERE ARE   3 ROWS OF THE   WEIGHT   MATRIX, EACH OF WHICH TAKES   1 LINES."),
            -1);
  EXPECT_NE(find_line(lines, " THERE ARE   2 ROWS OF THE COVARIANCE MATRIX, EACH OF WHICH TAKES   1 LINES."),
            -1);
  EXPECT_NE(find_line(lines, " CONTENT = MATRICES"), -1);
}

TEST(SaveFile, TextForms) {
  struct Case {
    int delimiter;
    const char* labels;
    const char* case1;
  };
  const Case cases[] = {{0, "V1 V2 V3", "1. 1.25E+01 -5.E-01"}, {1, "V1,V2,V3", "1.,1.25E+01,-5.E-01"}};
  for (const Case& c : cases) {
    SaveCall t("r.dat");
    t.run.SAVOPT.SVTYPE = 1;
    t.run.SAVOPT.SVDECI = 3;
    t.run.SAVOPT.SVDELM = c.delimiter;
    SAVDAT(t.run, t.in);
    const auto f = t.text();
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], c.labels);
    EXPECT_EQ(f[1], c.case1);
    const auto lines = t.listing();
    EXPECT_NE(find_line(lines, " TYPE    = ASCII"), -1);
    EXPECT_NE(find_line(lines, " VARIABLE LABELS ARE ON THE FIRST  1 LINE(S)."), -1);
    EXPECT_NE(find_line(lines, " EACH CASE OF DATA TAKES  1 LINE(S)."), -1);
  }
}

// One label per saved column, in the column order: the likelihood and
// pattern columns come last whatever block precedes them, and the
// likelihood is the difference of the two per-case terms.
TEST(SaveFile, ColumnsAndLabels) {
  struct Case {
    int contents;
    bool likelihood;
    const char* labels;
    int columns;
  };
  const Case cases[] = {{1, true, "V1 V2 V3 POST1 POST2 LIKLHOOD PATTERN", 7},
                        {0, false, "POST1 POST2 PATTERN", 3}};
  for (const Case& c : cases) {
    SaveCall t("p.dat");
    t.run.SAVOPT.SVTYPE = 1;
    t.run.SAVOPT.SVPERL = 32767;
    t.run.SAVOPT.SVCONT = c.contents;
    t.run.SAVOPT.SVPOST = -1;
    t.run.SAVOPT.SVPATT = -1;
    t.run.SAVOPT.SVLISW = c.likelihood ? -1 : 0;
    std::vector<double> post(20, 0.0), terms(20, 0.0);
    for (int i = 0; i < 10; ++i) {
      post[i] = 0.25;
      post[10 + i] = 0.75;
      terms[i] = -3.5;
      terms[10 + i] = -1.25;
    }
    t.in.posterior = post.data();
    t.in.posterior_groups = 2;
    t.in.likelihood_terms = terms.data();
    SAVDAT(t.run, t.in);
    const auto f = t.text();
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[0], c.labels);
    EXPECT_NE(find_line(t.listing(), " THERE ARE" + std::string(5, ' ') + std::to_string(c.columns) +
                                         " VARIABLES ON THE FILE."),
              -1);
    if (c.likelihood) {
      EXPECT_EQ(f[1], "1. 1.25E+01 -5.E-01 2.5E-01 7.5E-01 -2.25 1.");
    } else {
      EXPECT_EQ(f[1], "2.5E-01 7.5E-01 1.");
    }
  }
}

// Held cases grouped by pattern come out in input order (gaps allowed);
// with the pattern column they keep the held order.
TEST(SaveFile, CaseOrder) {
  for (bool pattern : {false, true}) {
    SaveCall t("o.dat");
    t.run.SAVOPT.SVTYPE = 1;
    t.run.SAVOPT.SVDECI = 3;
    t.run.SAVOPT.SVPATT = pattern ? -1 : 0;
    t.in.cases = 3;
    t.X = {1.0, 2.0, 3.0, 10.0, 20.0, 30.0, 5.0, 6.0, 7.0};
    t.in.X = t.X.data();
    const std::int32_t numbers[3] = {4, 1, 6}, ends[2] = {1, 3}, observed[6] = {1, 1, 1, 1, 1, 1};
    t.in.input_numbers = numbers;
    t.in.patterns = 2;
    t.in.pattern_end = ends;
    t.in.observed = observed;
    SAVDAT(t.run, t.in);
    const auto f = t.text();
    ASSERT_EQ(f.size(), 4u);
    if (pattern) {
      EXPECT_EQ(f[1], "1. 1.E+01 5. 1.");
      EXPECT_EQ(f[2], "2. 2.E+01 6. 2.");
    } else {
      EXPECT_EQ(f[1], "2. 2.E+01 6.");  // input case 1
      EXPECT_EQ(f[2], "1. 1.E+01 5.");  // input case 4
      EXPECT_EQ(f[3], "3. 3.E+01 7.");  // input case 6
    }
  }
}

// Scores are W (x - mean): with W = (.5, .25) and means (5.5, 13.9) case 1
// scores .5 (1 - 5.5) + .25 (12.5 - 13.9) = -2.6.
TEST(SaveFile, FactorScoresAlone) {
  SaveCall t("fs.dat");
  t.run.SAVOPT.SVTYPE = 1;
  t.run.SAVOPT.SVCONT = 0;
  t.run.SAVOPT.SVFSCO = 2;
  t.in.measured = 2;
  t.in.columns = 2;
  t.labels = "V1      V2      VISUAL  ";
  t.in.labels = t.labels.data();
  t.in.factors = 1;
  const double w[2] = {0.5, 0.25}, mean[2] = {5.5, 13.9};
  t.in.score_weights = w;
  t.in.means = mean;
  SAVDAT(t.run, t.in);
  const auto f = t.text();
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[0], "VISUAL");
  EXPECT_EQ(f[1], "-2.6");
  const auto lines = t.listing();
  EXPECT_NE(find_line(lines, " CONTENT = FACSCORE"), -1);
  EXPECT_NE(find_line(lines, " THERE ARE     1 VARIABLES ON THE FILE."), -1);
}

// OUTPUT saves the case data it is handed: PATH3's records held in model
// order (V2, V3, then V1) come out in ascending variable order.
TEST(SaveFile, ReportDriverSavesInVariableOrder) {
  ReportRun r;
  INITMSG(r.run);
  testing::Path3 m;
  OutputArguments a = m.set_up(r.run);
  r.run.SaveFileName[0] = r.run.units.private_path("p3.dat");
  r.run.SaveFileName[0].resize(256, ' ');
  r.run.SAVOPT.SVCONT = 1;
  r.run.SAVOPT.SVTYPE = 1;
  r.run.SAVOPT.SVDECI = 3;
  const std::vector<double> X = {12.5, 11.0, -0.5, 0.5, 1.0, 2.0};  // V2, V3, V1 of two cases
  SaveDataInput save;
  save.X = X.data();
  save.cases = 2;
  save.columns = 3;
  save.measured = 3;
  a.save = &save;
  OutputResults out;
  report_values(r.run, a, out);
  OUTPUT(r.run, a, out);
  const auto f = testing::read_lines(r.run.units.private_path("p3.dat"));
  ASSERT_EQ(f.size(), 3u);
  EXPECT_EQ(f[0], "V1 V2 V3");
  EXPECT_EQ(f[1], "1. 1.25E+01 -5.E-01");
  EXPECT_EQ(f[2], "2. 1.1E+01 5.E-01");
}

TEST(SaveFile, RefusesTheReport) {
  SaveCall t("x");
  t.run.SaveFileName[0] = t.listing_path();
  t.run.SaveFileName[0].resize(256, ' ');
  report(t.run, "FIRST LINE");
  SAVDAT(t.run, t.in);
  EXPECT_FALSE(t.run.units.is_open(kSaveUnit));
  const auto lines = t.listing();
  EXPECT_EQ(lines[0], "FIRST LINE");
  EXPECT_NE(find_line(lines, " *** ERROR *** CANNOT OPEN SAVE FILE "), -1);
  EXPECT_EQ(find_line(lines, " A SAVE FILE IS BEING WRITTEN ON FILE "), -1);
}

TEST(SaveFile, GateNotes) {
  struct Case {
    int contents, fscore, post, simplex;
    bool raw, factors, raw_analysis;
    const char* first_line;
  };
  const Case cases[] = {
      {1, 0, 0, 0, false, true, true, " *** NOTE *** NEITHER RAW DATA NOR FACTOR SCORES CAN BE SAVED,"},
      {0, 2, 0, 0, true, false, true, " *** NOTE *** FACTOR SCORES CANNOT BE SAVED BECAUSE THERE ARE"},
      {0, 0, -1, 0, true, true, true, " *** NOTE *** POSTERIOR PROBABILITIES CANNOT BE SAVED WHEN"},
      {0, 0, 0, -1, true, true, false, " *** NOTE *** GUTTMAN SCORES CAN BE SAVED ONLY WHEN ANALYSIS="},
      {1, 0, 0, 0, true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SaveCall t("g.dat");
    t.run.SAVOPT.SVCONT = c.contents;
    t.run.SAVOPT.SVFSCO = c.fscore;
    t.run.SAVOPT.SVPOST = c.post;
    t.run.SAVOPT.SVSIMS = c.simplex;
    const bool on = SAVE_GATE(t.run, c.raw, false, c.factors, c.raw_analysis, true);
    EXPECT_EQ(on, c.first_line == nullptr);
    const auto lines = t.listing();
    if (c.first_line != nullptr) {
      EXPECT_NE(find_line(lines, c.first_line), -1) << c.first_line;
      EXPECT_EQ(t.run.SAVOPT.SVFSCO, 0);
      EXPECT_EQ(t.run.SAVOPT.SVPOST, 0);
      EXPECT_EQ(t.run.SAVOPT.SVSIMS, 0);
    }
  }
}

}  // namespace
}  // namespace zav
