// HS9D's whole command text with its diagram open, its parameter list, and
// the run of that text through zavcalc compared with the independent SEM
// program's values for the same model (hs9_cfa_ml.*.csv).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "../datasheet/decimal_comma_locale.h"
#include "desktop/documents/hs9d_model.h"
#include "desktop/documents/test_diagram.h"
#include "documents/command_text_builder.h"
#include "documents/model_from_diagram.h"
#include "engine/driver/zavcalc_fixture.h"
#include "services/parameter_pair_lists.h"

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
    t.push_back("V" + std::to_string(i) + " =   *F" + std::to_string((i - 1) / 3 + 1) + " + E" +
                std::to_string(i) + "; ");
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
  for (int i = 1; i <= 9; ++i)
    want.push_back("(V" + std::to_string(i) + ",F" + std::to_string((i - 1) / 3 + 1) + ")");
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

void copy_hs9(zav::testing::Zavcalc& test) {
  const std::filesystem::path data =
      std::filesystem::path(ZAV_TEST_SOURCE_DIR) / "../../data/reference/hs9.dat";
  std::ifstream in(data);
  test.write("hs9.dat", std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// HS9D's record with the model `d` draws in place of its tables; the text,
// checked to hold each of `lines` whole.
CommandTextResult text_from_diagram(ModelContents& m, test_diagram::Diagram& d,
                                    const std::vector<std::string>& lines) {
  m.equationTables[0] = GroupEquationTable{};
  m.covarianceTables[0] = GroupCovarianceTable{};
  BuildModelFromDiagram(m, d.root, 9);
  CommandTextResult r = BuildCommandText(m, 0, true);
  for (const std::string& line : lines)
    EXPECT_NE(r.text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << r.text;
  return r;
}

TEST_F(Hs9dRun, ZavcalcFitsTheTextAsTheReferenceDoes) {
  copy_hs9(*this);
  const CommandTextResult r = BuildCommandText(hs9d::model(), 0, true);
  ASSERT_FALSE(r.refusal);
  write("hs9d.zav", r.text);
  const zav::testing::Result run = this->run({"IN=hs9d.zav", "OUT=hs9d.out"});
  EXPECT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> report = lines("hs9d.out");
  EXPECT_NE(
      zav::testing::find_line(report, "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"), -1);
  // Kept for a reader: the command file as the desktop writes it and its report.
  const std::filesystem::path kept = std::filesystem::path(ZAV_TEST_BINARY_DIR) / "hs9d_output";
  std::filesystem::create_directories(kept);
  for (const char* name : {"hs9d.zav", "hs9d.out"})
    std::filesystem::copy_file(dir_ / name, kept / name, std::filesystem::copy_options::overwrite_existing);
  std::cout << "HS9D command file and report kept in " << kept.string() << std::endl;
  EXPECT_EQ(zav::testing::find_prefix(report, " *** ERROR"), -1);
  for (const std::string& line : report) EXPECT_EQ(line.find("*** ERROR"), std::string::npos) << line;
  // Phi numbers 1..12: F2,F1  F3,F1  F3,F2  E1..E9; Gamma 13..21: V1..V9.
  const std::vector<double> want = {
      0.4585095993, 0.470534463,  0.2829851505, 0.5508839186, 1.137617967,  0.8471385085, 0.3724100883,
      0.4477429416, 0.3573899166, 0.8020554373, 0.4893225608, 0.5680185519, 0.9011184206, 0.4987686057,
      0.657248781,  0.9913409014, 1.103438168,  0.9181266179, 0.6205063028, 0.7321662373, 0.6710954403};
  const std::vector<double> got = zvi_values(lines("hs9d.zvi"), "FREE PARAMETER VALUES");
  ASSERT_EQ(got.size(), want.size());
  // The reference file's agreement for estimates: a relative 1e-4.
  for (std::size_t k = 0; k < want.size(); ++k)
    EXPECT_NEAR(got[k], want[k], 1e-4 * std::fabs(want[k])) << k + 1;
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

namespace {

// Fixed loadings that "%5.2f" would round: F1 -> V1 "1", F1 -> V2
// "0.7778315", F1 -> V3 "1.1072550"; F1 regressed on V4 and V5 with D1;
// V4, V5, E1..E3, D1 and V4 <-> V5 free (hs9_relcov_fixed). Drawn a second
// time with D1 -> F1 free and D1's variance fixed at 1: the same model, in
// which the path's coefficient is the square root of D1's variance,
// sqrt(0.4475265881) = 0.6689743, numbered after F1's other two terms.
TEST_F(Hs9dRun, FixedValuesReachZavcalcAsStored) {
  for (const bool freeDisturbance : {false, true}) {
    SCOPED_TRACE(freeDisturbance ? "D1 -> F1 free" : "D1 -> F1 fixed");
    using test_diagram::Node;
    test_diagram::Diagram d;
    Node* f1 = d.variable(kKindF, 1, true);
    Node* v[6] = {};
    for (int i = 1; i <= 5; ++i) v[i] = d.variable(kKindV, i, i <= 3);
    const char* loadings[] = {"", "1", "0.7778315", "1.1072550"};
    Node* e[4] = {};
    for (int i = 1; i <= 3; ++i) {
      d.path(f1, v[i], loadings[i], false);
      e[i] = d.variable(kKindE, i, false);
      d.path(e[i], v[i], "1", false);
    }
    Node* v4_path = d.path(v[4], f1, "*", true);
    Node* v5_path = d.path(v[5], f1, "*", true);
    Node* d1 = d.variable(kKindD, 1, false);
    Node* d1_path = d.path(d1, f1, freeDisturbance ? "*" : "1", freeDisturbance);
    if (freeDisturbance) {
      d1->variance.SetVarianceMode(1);
      d1->variance.SetStartValue("1");
    }
    Node* covariance = d.path(v[4], v[5], "*", true);
    covariance->linkSpec.SetLinkType(1);

    ModelContents m = hs9d::model();
    const CommandTextResult r = text_from_diagram(
        m, d,
        {"V3 =  1.107255F1 + E3; ", freeDisturbance ? "F1 =   *V4 + *V5 + *D1; " : "F1 =   *V4 + *V5 + D1; ",
         "V5,V4 = *; "});
    ASSERT_FALSE(r.refusal);

    copy_hs9(*this);
    write("relcov.zav", r.text);
    const zav::testing::Result run = this->run({"IN=relcov.zav", "OUT=relcov.out"});
    EXPECT_EQ(run.status, 0) << run.out;
    const std::vector<std::string> report = lines("relcov.out");
    EXPECT_NE(
        zav::testing::find_line(report, "  CHI-SQUARE =       20.832 BASED ON       6 DEGREES OF FREEDOM"),
        -1);
    // Each estimate through the number the build wrote onto its spec: Phi
    // numbers first, then Gamma's.
    const std::vector<double> got = zvi_values(lines("relcov.zvi"), "FREE PARAMETER VALUES");
    ASSERT_EQ(got.size(), 9u);
    const int phis = m.covarianceTables[0].freePhiCount;
    EXPECT_EQ(phis, freeDisturbance ? 6 : 7);
    const auto phi = [&](int number) { return got.at(static_cast<std::size_t>(number - 1)); };
    const auto gamma = [&](int number) { return got.at(static_cast<std::size_t>(phis + number - 1)); };
    struct Want {
      double got;
      double estimate;
    };
    std::vector<Want> wants = {
        {gamma(v4_path->linkSpec.GetFreeNumber()), 0.2386345695},
        {gamma(v5_path->linkSpec.GetFreeNumber()), -0.007593115308},
        {phi(e[1]->variance.GetFreeNumber()), 0.7748065498},
        {phi(e[2]->variance.GetFreeNumber()), 1.07397354},
        {phi(e[3]->variance.GetFreeNumber()), 0.6996145247},
        {phi(v[4]->variance.GetFreeNumber()), 1.355166723},
        {phi(covariance->linkSpec.GetFreeNumber()), 1.101411958},
        {phi(v[5]->variance.GetFreeNumber()), 1.665318383},
    };
    if (freeDisturbance) {
      EXPECT_EQ(d1_path->linkSpec.GetFreeNumber(), 3);
      wants.push_back({gamma(d1_path->linkSpec.GetFreeNumber()), 0.6689742806});
    } else {
      wants.push_back({phi(d1->variance.GetFreeNumber()), 0.4475265881});
    }
    // Relative 1e-4, as the reference file states (absolute for the one near 0).
    for (const Want& w : wants) EXPECT_NEAR(w.got, w.estimate, 1e-4 * std::max(std::fabs(w.estimate), 0.1));
  }
}

}  // namespace

namespace {

// HS9D drawn with E1 -> V1 free and E1's variance fixed at 1: the path's
// coefficient is a Gamma parameter of its own, numbered after V1's loading
// and before V2's, as zavcalc lists them. The model is HS9D's reparametrised
// (the coefficient squared is E1's variance), so the reference gives every
// value: the coefficient sqrt(0.5508839186) = 0.7422155, the loadings and
// the chi-square unchanged.
TEST_F(Hs9dRun, AFreeErrorPathIsNumberedWhereZavcalcPutsIt) {
  using test_diagram::Node;
  test_diagram::Diagram d;
  Node* f[4] = {};
  for (int k = 1; k <= 3; ++k) {
    f[k] = d.variable(kKindF, k, false);
    f[k]->variance.SetVarianceMode(1);
    f[k]->variance.SetStartValue("1");
  }
  Node* loading[10] = {};
  Node* errorPath[10] = {};
  Node* e[10] = {};
  for (int i = 1; i <= 9; ++i) {
    Node* v = d.variable(kKindV, i, true);
    e[i] = d.variable(kKindE, i, false);
    loading[i] = d.path(f[(i - 1) / 3 + 1], v, "*", true);
    errorPath[i] = d.path(e[i], v, i == 1 ? "*" : "1", i == 1);
  }
  e[1]->variance.SetVarianceMode(1);
  e[1]->variance.SetStartValue("1");
  for (const auto& [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}})
    d.path(f[a], f[b], "*", true)->linkSpec.SetLinkType(1);

  ModelContents m = hs9d::model();
  const CommandTextResult r = text_from_diagram(m, d, {"V1 =   *F1 + *E1; ", " E1 = 1; "});
  ASSERT_FALSE(r.refusal);
  const GroupCovarianceTable& c = m.covarianceTables[0];
  EXPECT_EQ(c.freePhiCount, 11);  // three covariances, E2..E9
  EXPECT_EQ(c.freeGammaCount, 10);
  EXPECT_EQ(errorPath[1]->linkSpec.GetMatrixCode(), 1);
  EXPECT_EQ(errorPath[1]->linkSpec.GetFreeNumber(), 2);
  EXPECT_EQ(loading[1]->linkSpec.GetFreeNumber(), 1);
  EXPECT_EQ(loading[2]->linkSpec.GetFreeNumber(), 3);

  copy_hs9(*this);
  write("e1.zav", r.text);
  const zav::testing::Result run = this->run({"IN=e1.zav", "OUT=e1.out"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(zav::testing::find_line(lines("e1.out"),
                                    "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"),
            -1);
  const std::vector<double> got = zvi_values(lines("e1.zvi"), "FREE PARAMETER VALUES");
  ASSERT_EQ(got.size(), 21u);
  const auto gamma = [&](const Node* link) {
    return got.at(static_cast<std::size_t>(c.freePhiCount + link->linkSpec.GetFreeNumber() - 1));
  };
  // Relative 1e-4, the reference file's agreement.
  EXPECT_NEAR(gamma(errorPath[1]), 0.7422155, 1e-4 * 0.7422155);
  EXPECT_NEAR(gamma(loading[1]), 0.9011184206, 1e-4 * 0.9011184206);
  EXPECT_NEAR(gamma(loading[2]), 0.4987686057, 1e-4 * 0.4987686057);
  EXPECT_NEAR(gamma(loading[9]), 0.6710954403, 1e-4 * 0.6710954403);
}

}  // namespace
