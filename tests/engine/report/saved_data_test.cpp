// Text save files: number forms, label and value lines, column labels,
// the values-per-line limit and the output order of held cases.
#include "report/saved_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/base.h"
#include "report/data_sheet_writer.h"
#include "report_fixture.h"

namespace zav {
namespace {

struct SaveRun : zav::testing::ReportRun {
  std::string path = run.units.private_dir() + "/s.dat";
  SaveRun() {
    INITMSG(run);
    run.units.open(kLabelScratchUnit, "", UnitStatus::Scratch);
    run.units.open(kSaveUnit, path, UnitStatus::Unknown);
  }
  std::vector<std::string> saved() {
    run.units.flush(kSaveUnit);
    return zav::testing::read_lines(path);
  }
};

// The forms of 1PE(d+7).d as gfortran writes them, trimmed.
TEST(SavedData, NumberForms) {
  struct Case {
    double value;
    int d;
    const char* text;
  };
  const Case cases[] = {
      {1.0, 3, "1."},           {10.0, 3, "1.E+01"},     {-0.5, 3, "-5.E-01"},
      {12.5, 3, "1.25E+01"},    {1.0E30, 3, "*"},        {1.0E31, 3, "*"},
      {9.99E29, 3, "9.99E+29"}, {0.25, 5, "2.5E-01"},    {0.0, 5, "0."},
      {1.5, 5, "1.5"},          {-12.5, 5, "-1.25E+01"}, {0.123456789, 8, "1.23456789E-01"},
      {-1.0E30, 3, "-1.E+30"},  // only large positive values are missing
  };
  for (const Case& c : cases) EXPECT_EQ(SAVNUM(c.value, c.d, '*'), c.text) << c.value << " d=" << c.d;
  EXPECT_EQ(SAVNUM(2.0E30, 5, '.'), ".");
}

TEST(SavedData, ValuesAndLabelsShareTheLineRule) {
  SaveRun t;
  t.run.SAVOPT.SVDECI = 3;
  t.run.SAVOPT.SVPERL = 2;
  t.run.SAVOPT.SVDELM = 1;
  const double v[3] = {1.0, 12.5, -0.5};
  const char labels[] = "  V1    V2              ";  // a label of blanks only
  SCRATLB(t.run, labels, 3, 0, 0, false, false);
  int st = -1;
  SAVLBL(t.run, 3, st);
  EXPECT_EQ(st, 0);
  SAVCAS(t.run, v, 3, st);
  EXPECT_EQ(st, 0);
  t.run.SAVOPT.SVPERL = 6;
  t.run.SAVOPT.SVDELM = 0;
  SAVCAS(t.run, v, 3, st);
  t.run.SAVOPT.SVDELM = 2;
  SAVCAS(t.run, v, 3, st);
  EXPECT_EQ(t.saved(), (std::vector<std::string>{"V1,V2", "", "1.,1.25E+01", "-5.E-01", "1. 1.25E+01 -5.E-01",
                                                 "1.\t1.25E+01\t-5.E-01"}));
  SAVLBL(t.run, 4, st);  // only three labels were written
  EXPECT_EQ(st, 1);
  t.run.units.close(kSaveUnit);
  SAVCAS(t.run, v, 3, st);
  EXPECT_EQ(st, 1);
}

// Columns in their order with one label each: raw data, the extra block,
// then the likelihood and pattern columns.
TEST(SavedData, ColumnLabels) {
  SaveRun t;
  t.run.SAVOPT.SVPERL = 32767;
  const char raw[] = "V1      V2      V3      ";
  SCRATLB(t.run, raw, 3, 0, 0, false, false);
  BKPOST(t.run, 2);
  SCRATLB(t.run, nullptr, 0, 0, 0, true, true);
  const char weighted[] = "V1      V2      KU      CW      ";
  SCRATLB(t.run, weighted, 4, 4, 3, false, false);
  SMPNAM(t.run, true, 0);
  SMPNAM(t.run, false, 5);
  int st = -1;
  SAVLBL(t.run, 23, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(t.saved(),
            (std::vector<std::string>{
                "V1 V2 V3 POST1 POST2 LIKLHOOD PATTERN V1 V2 KURTOSIS CASEWEIT SIMBELOW SIMCDF SIMPLEXZ "
                "TOTSCORE EMPBELOW EMPCDF QSMBELOW QSIMCDF QSIM_Z V5HAT EXTBELOW EXTCDF"}));
}

TEST(SavedData, ValuesPerLineLimit) {
  SaveRun t;
  t.run.SAVOPT.SVDECI = 8;
  t.run.SAVOPT.SVPERL = 30;
  SAVE_VALUES_PER_LINE(t.run, 17);
  EXPECT_EQ(t.run.SAVOPT.SVPERL, 16);
  EXPECT_TRUE(zav::testing::in_order(
      t.listing(), {"", " *** NOTE *** THE NUMBER OF VARIABLES PER LINE ON THE SAVE FILE WAS REDUCED TO",
                    std::string(14, ' ') + " 16, SO THAT EACH RECORD WILL HAVE AT MOST 256 CHARACTERS."}));
  SaveRun d5;  // 6 x 13 = 78: no reduction, no note
  d5.run.SAVOPT.SVDECI = 5;
  d5.run.SAVOPT.SVPERL = 6;
  SAVE_VALUES_PER_LINE(d5.run, 40);
  EXPECT_EQ(d5.run.SAVOPT.SVPERL, 6);
  EXPECT_TRUE(d5.listing().empty());
}

TEST(SavedData, HeldCasesComeOutInInputOrder) {
  EXPECT_EQ(SAVE_CASE_ORDER({4, 1, 6}), (std::vector<std::int32_t>{2, 1, 3}));  // inputs 1, 4, 6
  EXPECT_EQ(SAVE_CASE_ORDER({120, 7, 55, 8}), (std::vector<std::int32_t>{2, 4, 3, 1}));
  EXPECT_TRUE(SAVE_CASE_ORDER({}).empty());
}

}  // namespace
}  // namespace zav
