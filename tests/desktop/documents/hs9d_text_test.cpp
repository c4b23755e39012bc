// HS9D's whole command text with its diagram open, its parameter list, and
// the run of that text through zavcalc compared with the independent SEM
// program's values for the same model (hs9_cfa_ml.*.csv).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/command_text_builder.h"
#include "desktop/documents/hs9d_model.h"
#include "engine/driver/zavcalc_fixture.h"
#include "shell/parameter_pair_lists.h"
#include "../datasheet/decimal_comma_locale.h"

namespace {

std::vector<std::string> expected_text() {
  std::vector<std::string> t = {"/TITLE",
                                "Nine ability tests, three correlated factors",
                                "/SPECIFICATIONS",
                                "DATA='hs9.dat';",
                                "VARIABLES=9; CASES=301; ",
                                "METHOD=ML; ANALYSIS=COVARIANCE; MATRIX=RAW; ",
                                "/LABELS",
                                "V1=VISPERC; V2=CUBES; V3=LOZENGES; V4=PARCOMP; V5=SENCOMP; ",
                                "V6=WORDMEAN; V7=SPEEDADD; V8=SPEEDDOT; V9=SPEEDCAP; ",
                                "/EQUATIONS"};
  for (int i = 1; i <= 9; ++i)
    t.push_back("V" + std::to_string(i) + " =   *F" + std::to_string((i - 1) / 3 + 1) + " + E" + std::to_string(i) +
                "; ");
  t.push_back("/VARIANCES");
  for (int f = 1; f <= 3; ++f) t.push_back(" F" + std::to_string(f) + " = 1;");
  for (int e = 1; e <= 9; ++e) t.push_back(" E" + std::to_string(e) + " = *; ");
  for (const char* line : {"/COVARIANCES", "F2,F1 = *; ", "F3,F1 = *; ", "F3,F2 = *; ", "/PRINT", "ZVI;",
                           "TABLE=EQUATION;", "/TECHNICAL", "CONV=0.000001;", "/END"})
    t.push_back(line);
  return t;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(Hs9dText, DiagramOpenGivesTheWholeText) {
  const ModelContents m = hs9d::model();
  const CommandTextResult r = BuildCommandText(m, 0, true);
  ASSERT_FALSE(r.refusal);
  EXPECT_EQ(r.text, joined(expected_text()));
}

TEST(Hs9dText, ParameterPairsNameTheCodes) {
  ModelContents m = hs9d::model();
  NamedEntryList list;
  list_pair_names(list, m.equationTables[0], m.covarianceTables[0]);
  std::vector<std::string> want = {"(F2,F1)", "(F3,F1)", "(F3,F2)"};
  for (int e = 1; e <= 9; ++e) want.push_back("(E" + std::to_string(e) + ",E" + std::to_string(e) + ")");
  for (int i = 1; i <= 9; ++i) want.push_back("(V" + std::to_string(i) + ",F" + std::to_string((i - 1) / 3 + 1) + ")");
  ASSERT_EQ(list.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_EQ(list[k].text, want[k]);
  EXPECT_EQ(m.equationTables[0].independentLabels[0].label(), "VISUAL");
  EXPECT_EQ(m.equationTables[0].independentLabels[0].code_name(), "F1");
}

class Hs9dRun : public zav::testing::Zavcalc {};

// The values of the interface file's record `name` (one row of numbers).
std::vector<double> zvi_values(const std::vector<std::string>& zvi, const std::string& name) {
  for (std::size_t i = 0; i + 2 < zvi.size(); ++i) {
    if (zvi[i].rfind(">" + name, 0) != 0) continue;
    std::vector<double> out;
    for (std::size_t k = i + 2; k < zvi.size() && zvi[k].rfind(">", 0) != 0; ++k) {
      std::istringstream in(zvi[k]);
      for (std::string w; in >> w;) out.push_back(std::strtod(w.c_str(), nullptr));
    }
    return out;
  }
  return {};
}

TEST_F(Hs9dRun, ZavcalcFitsTheTextAsTheReferenceDoes) {
  const std::filesystem::path data = std::filesystem::path(ZAV_TEST_SOURCE_DIR) / "../../data/reference/hs9.dat";
  std::ifstream in(data);
  write("hs9.dat", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  const CommandTextResult r = BuildCommandText(hs9d::model(), 0, true);
  ASSERT_FALSE(r.refusal);
  write("hs9d.zav", r.text);
  const zav::testing::Result run = this->run({"IN=hs9d.zav", "OUT=hs9d.out"});
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> report = lines("hs9d.out");
  EXPECT_NE(zav::testing::find_line(report, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"), -1);
  EXPECT_EQ(zav::testing::find_prefix(report, " *** ERROR"), -1);
  for (const std::string& line : report) EXPECT_EQ(line.find("*** ERROR"), std::string::npos) << line;
  // Phi numbers 1..12: F2,F1  F3,F1  F3,F2  E1..E9; Gamma 13..21: V1..V9.
  const std::vector<double> want = {0.4585095993, 0.470534463,  0.2829851505, 0.5508839186, 1.137617967,
                                    0.8471385085, 0.3724100883, 0.4477429416, 0.3573899166, 0.8020554373,
                                    0.4893225608, 0.5680185519, 0.9011184206, 0.4987686057, 0.657248781,
                                    0.9913409014, 1.103438168,  0.9181266179, 0.6205063028, 0.7321662373,
                                    0.6710954403};
  const std::vector<double> got = zvi_values(lines("hs9d.zvi"), "FREE PARAMETER VALUES");
  ASSERT_EQ(got.size(), want.size());
  // The reference file's agreement for estimates: a relative 1e-4.
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-4 * std::fabs(want[k])) << k + 1;
}

}  // namespace

namespace {

// Under a decimal-comma locale the text is the same, byte for byte.
TEST(Hs9dText, TheProcessLocaleChangesNoByte) {
  ModelContents m = hs9d::model();
  *m.equationTables[0].variance(3, 2) = hs9d::term(kKindF, 3, kKindF, 2, kStateFixed, 0.3);
  set(m.groupList[0].record, TechnicalRecord::tolOn, 1);
  set(m.groupList[0].record, TechnicalRecord::tol, 1e-7);
  const std::string before = BuildCommandText(m, 0, true).text;
  DecimalCommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "the de_DE locale cannot be built here";
  EXPECT_EQ(BuildCommandText(m, 0, true).text, before);
  EXPECT_NE(before.find("F3,F2 =  0.30;"), std::string::npos);
}

}  // namespace
