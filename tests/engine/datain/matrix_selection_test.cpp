// SELMAT: matrix input from the command file, a text file or a converted
// data sheet, its moment sections and the conversions to the analysed
// matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "datain/data_format.h"
#include "datain/datain.h"
#include "datain_fixture.h"

namespace zav {
namespace {

bool has_line(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& l : lines)
    if (l == text) return true;
  return false;
}

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One group's matrix input: p_f file variables, the model's dependent and
// independent V's, MATRIX= and ANALYSIS= codes.
struct SelmatRun : test::ListingRun {
  std::vector<double> row, S, mean, sd, kurt;
  std::vector<std::int32_t> kd, fmtkod;
  std::string rec;
  int ierr = 0;

  SelmatRun(int pf, const std::vector<int>& dep, const std::vector<int>& ind, int indata, int ianaly) {
    run.TABCHR = '\t';
    run.SPECIFICATIONS.IVB = pf;
    run.SPECIFICATIONS.INDATA = indata;
    run.BWVARS.IANALY = ianaly;
    run.BWVARS.NDV = static_cast<int>(dep.size());
    run.BWVARS.NIV = static_cast<int>(ind.size());
    for (std::size_t k = 0; k < dep.size(); ++k) run.BWVARS.DVLIST[k] = dep[k];
    for (std::size_t k = 0; k < ind.size(); ++k) run.BWVARS.IVLIST[k] = ind[k];
    const std::size_t q = dep.size() + ind.size() + 1;
    row.assign(static_cast<std::size_t>(pf), 0.0);
    S.assign(q * (q + 1) / 2, -7.0);
    mean.assign(q, -7.0);
    sd.assign(q, -7.0);
    kurt.assign(q, -7.0);
    kd.assign(q + 1, -1);
    run.SPECIFICATIONS.IUNIT = run.IOUNIT.command;
    run.SPECIFICATIONS.IFMT = 1;
  }
  void command(const std::string& text) {
    run.units.open(run.IOUNIT.command, text_file("job.zav", text), UnitStatus::Old);
  }
  // A text matrix file on unit 9.
  void data_text(const std::string& text) {
    run.units.open(9, text_file("matrix.dat", text), UnitStatus::Old);
    run.SPECIFICATIONS.IUNIT = 9;
  }
  // A matrix data sheet converted by OPENDA into JUNK&&.OUT on unit 9.
  void data_sheet(const zav_fixture::Bytes& bytes) {
    run.SPECIFICATIONS.IUNIT = 9;
    run.SPECIFICATIONS.DataFileName[0] = text_file("m.zvd", std::string(bytes.begin(), bytes.end()));
    run.SPECIFICATIONS.DataFileName[0].resize(kSpecFileNameLength, ' ');
    std::vector<double> x(20000);
    int kind = -2, maxwrd = 40000, ipos = 2000000;
    OPENDA(run, kind, RealPtr(x.data()), maxwrd, false, ipos, nullptr);
    EXPECT_EQ(kind, 3);
  }
  // A matrix read under FORMAT `format` (data kind 2).
  void fixed_format(const std::string& format) {
    fmtkod.assign(5 * (static_cast<std::size_t>(run.SPECIFICATIONS.IVB) + 1), 0);
    int err = 0;
    GETFMT(run, format, run.SPECIFICATIONS.IVB, kRecordLimit, fmtkod.data(), err);
    EXPECT_EQ(err, 0);
    run.SPECIFICATIONS.IFMT = 2;
  }
  MatrixInputArrays arrays() {
    return MatrixInputArrays{row.data(), S.data(), mean.data(), sd.data(), kd.data(), kurt.data()};
  }
  void call(bool kurtosis = false) {
    SELMAT(run, arrays(), true, ierr, rec, kRecordLimit, kurtosis, fmtkod.empty() ? nullptr : fmtkod.data());
  }
};

TEST(Selmat, Hs9CovarianceMatrixIsReadAsGiven) {
  // The /MATRIX of hs9_cov.zav against the independent full-precision
  // matrix hs9.cov (the command file holds ten decimals).
  const std::string dir = std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/";
  std::vector<double> full;
  {
    std::ifstream in(dir + "hs9.cov");
    for (double x; in >> x;) full.push_back(x);
  }
  ASSERT_EQ(full.size(), 81u);
  struct Case {
    int analysis;
    const char* what;
  } cases[] = {{0, "covariance"}, {2, "correlation"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelmatRun t(9, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, 1, c.analysis);
    t.command(read_text(dir + "hs9_cov.zav"));
    t.call();
    ASSERT_EQ(t.ierr, 0);
    EXPECT_EQ(t.run.NERR, 0);
    for (int i = 1; i <= 9; ++i)
      for (int j = 1; j <= i; ++j) {
        const double sij = full[(i - 1) * 9 + (j - 1)];
        const double want = c.analysis == 0 ? sij : sij / std::sqrt(full[(i - 1) * 10] * full[(j - 1) * 10]);
        EXPECT_NEAR(t.S[t.kd[i - 1] + j - 1], want, 1e-9) << i << "," << j;
      }
    if (c.analysis == 2) {
      EXPECT_NEAR(t.S[1], 0.297346, 5e-7);
    }
  }
}

TEST(Selmat, SelectedVariablesInModelOrder) {
  // V3 dependent and V1 independent of a 3 x 3 correlation matrix whose
  // cell (i, j), i > j, is i/10 + j/100: S = [r33; r31, r11]. Row 3 is
  // spread over three records.
  SelmatRun t(3, {3}, {1}, 4, 2);
  t.command("/SPECIFICATIONS\n VARIABLES=3;\n/MATRIX\n1\n.21 1\n.31\n.32\n1\n/END\n");
  t.call();
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ((std::vector<double>(t.S.begin(), t.S.begin() + 3)), (std::vector<double>{1, 0.31, 1}));
  EXPECT_EQ(t.sd[0], 1.0);
  EXPECT_EQ(t.mean[1], 0.0);
}

TEST(Selmat, FieldBlocksOfTwoColumns) {
  // FI=2, five variables: 5 + 3 + 1 = 9 records, cell (i, j) = 10 i + j;
  // the tenth record is left for whoever reads next.
  SelmatRun t(5, {1, 2, 3, 4, 5}, {}, 1, 0);
  t.run.SPECIFICATIONS.IFIELD = 2;
  t.command("/MATRIX\n/END\n");
  t.data_text("11\n21 22\n31 32\n41 42\n51 52\n33\n43 44\n53 54\n55\n99 99 99 99 99\n");
  t.call();
  ASSERT_EQ(t.ierr, 0);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= i; ++j) EXPECT_EQ(t.S[t.kd[i - 1] + j - 1], 10.0 * i + j) << i << "," << j;
  std::string next;
  ASSERT_EQ(t.run.units.read_line(9, next), RecordRead::Ok);
  EXPECT_EQ(next, "99 99 99 99 99");
}

TEST(Selmat, MatrixInputErrors) {
  struct Case {
    const char* what;
    int indata, analysis;
    const char* text;
    std::string first, second;
  } cases[] = {
      {"too few rows", 1, 0, "/MATRIX\n1\n.5 1\n",
       "*** ERROR *** END OF FILE ENCOUNTERED.  INPUT MATRIX HAS FEWER VARIABLES THAN",
       std::string(15, ' ') + "SPECIFIED."},
      {"no matrix section", 1, 0, "/SPECIFICATIONS\n CASES=10;\n/END\n",
       "*** ERROR *** END OF FILE ENCOUNTERED.  INPUT MATRIX HAS FEWER VARIABLES THAN",
       std::string(15, ' ') + "SPECIFIED."},
      {"missing selected value", 1, 0, "/MATRIX\n1\n* 1\n.2 .3 1\n/END\n",
       "*** ERROR *** INPUT MATRIX HAS MISSING DATA.", ""},
      {"missing standard deviation", 4, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/STANDARD DEVIATIONS\n1 * 3\n/END\n",
       "*** ERROR *** INPUT STANDARD DEVIATION HAS MISSING DATA.", ""},
      {"missing mean", 2, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/MEANS\n1 2 *\n/END\n",
       "*** ERROR *** INPUT MEAN HAS MISSING DATA.", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelmatRun t(3, {1, 2, 3}, {}, c.indata, c.analysis);
    t.run.IMNSD = 3;
    t.command(c.text);
    t.call();
    EXPECT_EQ(t.ierr, -1);
    const auto lines = t.lines();
    EXPECT_TRUE(has_line(lines, c.first));
    if (!c.second.empty()) {
      EXPECT_TRUE(has_line(lines, c.second));
    }
  }
}

TEST(Selmat, ShortSectionsEndAtTheNextHeader) {
  // A section with fewer values than the file's three variables ends at
  // the next section header: the end-of-file error of its kind, the only
  // error printed, and the header is the next record of the command file,
  // not values of the short section. The model uses V1 ... V`selected`.
  // The last case has every section full, its rows and values spread over
  // records, and reads: correlations (1; .5, 1; 0, 0, 1) scaled by SDs
  // (1, 2, 3) give (1; 1, 4; 0, 0, 9), the means row (10, 20, 30, 1) after
  // them.
  const std::string blanks(15, ' ');
  struct Case {
    const char* what;
    int indata, sections, selected;
    const char* format;  // "" free format
    const char* text;
    bool kurtosis;     // the kurtosis error, else the matrix one
    const char* next;  // the record after the call; nullptr: no error
  } cases[] = {
      {"two rows of three before /STANDARD DEVIATIONS", 1, 2, 3, "",
       "/MATRIX\n1\n.5 1\n/STANDARD DEVIATIONS\n1 2 3\n/END\n", false, "/STANDARD DEVIATIONS"},
      {"last row short before /MEANS", 2, 1, 3, "", "/MATRIX\n1\n.5 1\n.2 .3\n/MEANS\n1 2 3\n/END\n", false,
       "/MEANS"},
      {"fixed-format rows before /END", 1, 0, 3, "(3F4.1)", "/MATRIX\n 1.0\n  .5 1.0\n/END\n", false, "/END"},
      {"standard deviations short before /MATRIX", 4, 2, 3, "",
       "/STANDARD DEVIATIONS\n1 2\n/MATRIX\n1\n.5 1\n.2 .3 1\n/END\n", false, "/MATRIX"},
      {"means short before /END", 2, 1, 3, "", "/MATRIX\n1\n.5 1\n.2 .3 1\n/MEANS\n1 2\n/END\n", false,
       "/END"},
      {"means short of an unselected variable before /STANDARD DEVIATIONS", 4, 3, 2, "",
       "/MATRIX\n1\n.5 1\n.2 .3 1\n/MEANS\n1 2\n/STANDARD DEVIATIONS\n1 2 3\n/END\n", false,
       "/STANDARD DEVIATIONS"},
      {"kurtosis short before /END", 3, 0, 3, "", "/SPECIFICATIONS\n CASES=10;\n/KURTOSIS\n0.5 1\n/END\n",
       true, "/END"},
      {"every section full", 4, 3, 3, "",
       "/MATRIX\n1\n.5\n1\n0 0 1\n/STANDARD DEVIATIONS\n1 2\n3\n/MEANS\n10 20 30\n/KURTOSIS\n0.5 "
       "1\n-1\n/END\n",
       false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> dep;
    for (int v = 1; v <= c.selected; ++v) dep.push_back(v);
    SelmatRun t(3, dep, {}, c.indata, 0);
    t.run.IMNSD = c.sections;
    if (*c.format != '\0') t.fixed_format(c.format);
    t.command(c.text);
    t.call(true);
    const auto lines = t.lines();
    int errors = 0;
    for (const std::string& l : lines) errors += l.rfind("*** ERROR", 0) == 0;
    std::string next;
    const RecordRead after = t.run.units.read_line(t.run.IOUNIT.command, next);
    if (c.next == nullptr) {
      EXPECT_EQ(t.ierr, 0);
      EXPECT_EQ(t.run.NERR, 0);
      EXPECT_EQ(errors, 0);
      EXPECT_EQ((std::vector<double>(t.S.begin(), t.S.begin() + 10)),
                (std::vector<double>{1, 1, 4, 0, 0, 9, 10, 20, 30, 1}));
      EXPECT_EQ((std::vector<double>(t.kurt.begin(), t.kurt.begin() + 3)), (std::vector<double>{0.5, 1, -1}));
      EXPECT_EQ(after, RecordRead::End);  // the walk ended at /END
      continue;
    }
    EXPECT_EQ(t.ierr, -1);
    EXPECT_EQ(errors, 1);
    if (c.kurtosis) {
      EXPECT_TRUE(
          has_line(lines, "*** ERROR *** END OF FILE ENCOUNTERED.  KURTOSISSECTION HAS FEWER VARIABLES"));
      EXPECT_TRUE(has_line(lines, blanks + "THAN SPECIFIED."));
    } else {
      EXPECT_TRUE(
          has_line(lines, "*** ERROR *** END OF FILE ENCOUNTERED.  INPUT MATRIX HAS FEWER VARIABLES THAN"));
      EXPECT_TRUE(has_line(lines, blanks + "SPECIFIED."));
    }
    EXPECT_EQ(after, RecordRead::Ok);
    EXPECT_EQ(next, c.next);
  }
}

TEST(Selmat, ConversionFailuresRaiseTheErrorCount) {
  // Each failure of the conversion leaves the matrix as read and raises
  // NERR; warning 42 alone does not.
  const std::string k17(17, ' '), k15(15, ' ');
  struct Case {
    const char* what;
    int indata, analysis, sections;
    const char* text;
    int nerr;
    std::string first, second;
  } cases[] = {
      {"correlation diagonal 1.02", 4, 2, 0, "/MATRIX\n1.02\n.5 1\n.2 .3 1\n/END\n", 0,
       "*** WARNING *** CORRELATION MATRIX INPUT WAS SPECIFIED, BUT IT IS PROBABLY A",
       k17 + "COVARIANCE MATRIX."},
      {"correlations without standard deviations", 4, 0, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/END\n", 1,
       "*** WARNING *** STANDARD DEVIATIONS EXPECTED, BUT", k15 + "THERE IS NO /STANDARD DEVIATION SECTION."},
      {"covariance, mean structure, no means", 1, 1, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/END\n", 1,
       "*** ERROR *** STRUCTURAL MEAN ANALYSIS REQUESTED, BUT THERE IS NO /MEAN SECTION", ""},
      {"moment matrix without means", 2, 0, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/END\n", 1,
       "*** ERROR *** /MEAN SECTION IS REQUIRED TO TRANSFORM MOMENT MATRIX BACK TO",
       k15 + "COVARIANCE OR CORRELATIONMATRIX, BUT THERE IS NO /MEAN SECTION."},
      {"moment matrix, mean structure, no means", 2, 1, 0, "/MATRIX\n1\n.5 1\n.2 .3 1\n/END\n", 1,
       "*** ERROR *** /MEAN SECTION IS REQUIRED TO TRANSFORM MOMENT MATRIX BACK TO",
       k15 + "COVARIANCE MATRIX + MEANSBUT THERE IS NO /MEAN SECTION."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelmatRun t(3, {1, 2, 3}, c.analysis == 1 ? std::vector<int>{999} : std::vector<int>{}, c.indata,
                c.analysis);
    t.run.IMNSD = c.sections;
    t.command(c.text);
    t.call();
    EXPECT_EQ(t.ierr, 0);
    EXPECT_EQ(t.run.NERR, c.nerr);
    const auto lines = t.lines();
    EXPECT_TRUE(has_line(lines, c.first));
    if (!c.second.empty()) {
      EXPECT_TRUE(has_line(lines, c.second));
    }
    EXPECT_EQ(t.S[1], 0.5);
    EXPECT_EQ(t.S[0], c.indata == 4 && c.analysis == 2 ? 1.02 : 1.0);
  }
}

TEST(Selmat, CorrelationsScaledByStandardDeviations) {
  // Own values in the command file; r21 = .5 with SDs 2 and 3 gives 3.
  SelmatRun t(2, {1, 2}, {}, 4, 0);
  t.run.IMNSD = 2;
  t.command("/MATRIX\n1\n.5 1\n/STANDARD DEVIATIONS\n2 3\n/END\n");
  t.call();
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ((std::vector<double>(t.S.begin(), t.S.begin() + 3)), (std::vector<double>{4, 3, 9}));
}

TEST(Selmat, MomentMatrixLessTheMeansAndTheMeansRow) {
  // Raw moments E(xy) of means (1, 2) and covariance (1; .5, 4): (2; 2.5, 8).
  SelmatRun t(2, {1, 2}, {999}, 2, 1);
  t.run.IMNSD = 1;
  t.command("/MATRIX\n2\n2.5 8\n/MEANS\n1 2\n/END\n");
  t.call();
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(t.run.NERR, 0);
  EXPECT_EQ((std::vector<double>(t.S.begin(), t.S.begin() + 6)), (std::vector<double>{1, 0.5, 4, 1, 2, 1}));
}

TEST(Selmat, DataSheetRowsFollowTheirSectionsNotTheirOrder) {
  // A matrix sheet: correlations (1; .5, 1; 0, 0, 1), SDs (1, 2, 3), means
  // (10, 20, 30), with /MEANS written before /STANDARD DEVIATIONS. A text
  // file gives its moment rows in the order of the sections instead.
  struct Case {
    const char* what;
    bool sheet;
    std::vector<double> want;
  } cases[] = {
      {"data sheet", true, {1, 1, 4, 0, 0, 9, 10, 20, 30, 1}},
      {"text file", false, {100, 100, 400, 0, 0, 900, 1, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SelmatRun t(3, {1, 2, 3}, {999}, 1, 1);
    if (c.sheet) {
      t.data_sheet(zav_fixture::build_zvd(zav_fixture::matrix_sheet(
          {"V1", "V2", "V3"}, {{1, 0.5, 0, 1, 10}, {0.5, 1, 0, 2, 20}, {0, 0, 1, 3, 30}}, 50)));
      EXPECT_EQ(t.run.SPECIFICATIONS.INDATA, 4);
      EXPECT_EQ(t.run.IMNSD, 3);
    } else {
      t.run.SPECIFICATIONS.INDATA = 4;
      t.run.IMNSD = 3;
      t.data_text("1\n.5 1\n0 0 1\n1 2 3\n10 20 30\n");
    }
    t.command("/MATRIX\n/MEANS\n/STANDARD DEVIATIONS\n/END\n");
    t.call();
    ASSERT_EQ(t.ierr, 0);
    EXPECT_EQ(t.run.NERR, 0);
    EXPECT_EQ((std::vector<double>(t.S.begin(), t.S.begin() + 10)), c.want);
  }
}

TEST(Selmat, KurtosisSectionOfRawData) {
  struct Case {
    const char* values;
    bool ok;
  } cases[] = {{"0.5 -2.9 3", true}, {"0.5 -3 3", false}, {"0.5 * 3", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.values);
    SelmatRun t(3, {3, 2}, {}, 3, 0);
    t.command(std::string("/SPECIFICATIONS\n CASES=10;\n/KURTOSIS\n") + c.values + "\n/END\n");
    t.call(true);
    EXPECT_EQ(t.ierr, c.ok ? 0 : -1);
    if (c.ok) {
      EXPECT_EQ(t.kurt[0], 3.0);
      EXPECT_EQ(t.kurt[1], -2.9);
      EXPECT_EQ(t.S[0], -7.0);  // raw data: no matrix is touched
    } else {
      EXPECT_TRUE(has_line(t.lines(), "*** ERROR *** KURTOSIS IS MISSING, OR LESS THAN -3."));
    }
  }
}

TEST(Selmat, GroupsAreWalkedInTurn) {
  // Three groups in one command file. Calls in groups 1 and 2 read their
  // own matrices; a first call in group 2 (only it has matrix input to
  // read) starts at group 2's sections.
  const std::string text =
      "/MATRIX\n1\n.5 1\n/END\n/MATRIX\n2\n.7 3\n/END\n/KURTOSIS\n1 2\n/MATRIX\n4\n.9 5\n/END\n";
  SelmatRun t(2, {1, 2}, {}, 1, 0);
  t.command(text);
  auto matrix = [&] { return std::vector<double>(t.S.begin(), t.S.begin() + 3); };
  t.call();
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(matrix(), (std::vector<double>{1, 0.5, 1}));
  t.run.IGROUP = 2;
  SELMAT(t.run, t.arrays(), false, t.ierr, t.rec, kRecordLimit, false, nullptr);
  ASSERT_EQ(t.ierr, 0);
  EXPECT_EQ(matrix(), (std::vector<double>{2, 0.7, 3}));

  SelmatRun u(2, {1, 2}, {}, 1, 0);
  u.command(text);
  u.run.IGROUP = 3;
  u.call(true);
  ASSERT_EQ(u.ierr, 0);
  EXPECT_EQ((std::vector<double>(u.S.begin(), u.S.begin() + 3)), (std::vector<double>{4, 0.9, 5}));
  EXPECT_EQ((std::vector<double>(u.kurt.begin(), u.kurt.begin() + 2)), (std::vector<double>{1, 2}));
}

}  // namespace
}  // namespace zav
