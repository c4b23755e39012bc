// The interface file read back and put onto a diagram: the reader on
// fixtures of the forms the engine writes, and the values the diagram gets,
// checked against closed forms.
#include "documents/interface_file_import.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <string>

#include "desktop/documents/test_diagram.h"
#include "platform/message_box.h"

namespace {

// A type line as the engine writes it: the code in 8 columns, two counts in 8.
std::string type_line(const std::string& code, int rows, int cols) {
  // Fixed columns, as in Fortran output: ("D", 1, 4) gives "D" and seven blanks, then 1 in column
  // 16 and 4 in column 24. A code longer than eight characters would be cut.
  std::string t = code;
  t.resize(8, ' ');
  // A number must fit in eight characters; a longer one would make the blank count wrap around,
  // since size() is unsigned. The -1 used for an open row count fits.
  const auto i8 = [](int v) {
    std::string s = std::to_string(v);
    return std::string(8 - s.size(), ' ') + s;
  };
  return t + i8(rows) + i8(cols);
}

// Stands in for the open document: the import reaches the diagram, the settings and the flag
// through these accessors, and the tests read the public members afterwards.
class TestDiagramDocument : public DiagramDocumentAccess {
 public:
  // Not owned, and null until a test sets it; GetModel() then returns null, which suits tests
  // where the file is refused before any diagram is needed.
  test_diagram::Diagram* diagram = nullptr;
  DgmSettingsRecord settings;
  std::int32_t flag = 0;
  DiagramComponent* GetModel() override { return diagram ? diagram->root : nullptr; }
  DgmSettingsRecord* GetSettings() override { return &settings; }
  std::int32_t GetEstimatesFlag() const override { return flag; }
  void SetEstimatesFlag(std::int32_t f) override { flag = f; }
};

// Each test gets a fresh temporary folder, which goes away with the fixture.
class ZviFile : public ::testing::Test {
 protected:
  // The same t.zvi is overwritten at each call, so just the latest text can be read back. The
  // QFile closes on leaving the function, so the text is on disk before the caller uses the path.
  QString write(const std::string& text) {
    const QString p = dir_.filePath(QStringLiteral("t.zvi"));
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), static_cast<qint64>(text.size()));
    return p;
  }
  QTemporaryDir dir_;
};

TEST_F(ZviFile, MissingFileIsMinusOne) {
  // The three counts are free parameters, dependent variables and independent variables; they size
  // the arrays, which are filled from slot 1.
  ZviImportArrays a(3, 0, 0);
  EXPECT_EQ(ReadInterfaceFile(dir_.filePath(QStringLiteral("none.zvi")), a, 0), -1);
}

// An ordinary text record of two rows comes first, so the reader has to get past it and still
// recognise the simulation heading behind it.
TEST_F(ZviFile, SimulationRunsAreRefused) {
  const QString p = write(">ZVI START\n" + type_line("C80", 2, 1) + "\n a\n b\n>SIMULATION DEFINITIONS\n" +
                          type_line("I", 0, 0) + "\n");
  ZviImportArrays a(3, 0, 0);
  EXPECT_EQ(ReadInterfaceFile(p, a, 0), -2);
}

TEST_F(ZviFile, RecordsTheTableLacksAndLongLinesAreReadPast) {
  // A row count of -1 gives no number of lines to skip; such a record ends where the next line
  // starting with ">" begins.
  std::string text =
      ">MODEL SECTION GENERATED THESE SECTIONS:\n" + type_line("C75", -1, 1) + "\n/EQUATIONS\nV1=F1+E1;\n";
  text += ">STATISTICS FOR MULTIPLE POPULATION ANALYSIS\n" + type_line("C132", -1, 1) + "\n some line\n";
  text += ">PARAMETERS FOR LARGEST RESIDUALS\n" + type_line("C8", 1, 500) + "\n";
  // One row of 500 eight-character cells with 499 separating blanks makes a line of 4499
  // characters, so a reader with a short line buffer would lose its place here.
  for (int k = 0; k < 500; ++k) text += (k ? " " : "") + std::string("V1,V2   ");
  text += "\n";
  text += ">CONDITION CODE INFORMATION\n" + type_line("C132", -1, 1) + "\n";
  for (int k = 0; k < 5000; ++k) text += " line " + std::to_string(k) + "\n";
  // The type line is written out by hand with the same columns as type_line("D", 1, 3).
  text += ">FREE PARAMETER VALUES\nD" + std::string(14, ' ') + "1" + std::string(7, ' ') + "3\n";
  // With a three-digit exponent Fortran drops the letter: 0.1000000-119 is 0.1 x 10^-119, hence
  // 1e-120. NaN must come through as a value, not as a missing one.
  text += "0.1000000-119 -.5000000     NaN\n";
  text += ">INTEGERS FOR MODEL STATISTICS\n" + type_line("I", 1, 14) + "\n";
  // Integers are eight columns wide with no separator, so the zero of column 6 touches the
  // asterisks of column 7. Splitting at blanks would join the two and shift the 12 out of column
  // 8. The asterisks are what Fortran prints for a number too wide for its field.
  for (int k = 1; k <= 14; ++k)
    text += k == 1 ? "       3" : k == 7 ? "********" : k == 8 ? "      12" : "       0";
  text += "\n";
  const QString p = write(text);
  ZviImportArrays a(3, 0, 0);
  ASSERT_EQ(ReadInterfaceFile(p, a, 0), 0);
  // The slots are optionals and are dereferenced below, so an empty one has to end the test here.
  ASSERT_TRUE(a.estimates[1] && a.estimates[2] && a.estimates[3]);
  EXPECT_DOUBLE_EQ(*a.estimates[1], 1e-120);
  EXPECT_DOUBLE_EQ(*a.estimates[2], -0.5);
  EXPECT_TRUE(std::isnan(*a.estimates[3]));
  EXPECT_EQ(a.freeParameterColumns, 3);
  ASSERT_TRUE(a.statistics[1] && a.statistics[8]);
  EXPECT_EQ(*a.statistics[1], 3.0);
  // The overflowed field leaves its slot empty rather than zero, and its neighbours keep their
  // positions.
  EXPECT_FALSE(a.statistics[7]);
  EXPECT_EQ(*a.statistics[8], 12.0);
  EXPECT_FALSE(a.statistics[14]);  // the last column is not kept
}

TEST_F(ZviFile, RowsContinueOnFurtherLinesAndExtraColumnsAreDropped) {
  // The type line promises four columns but each line carries two, so the row is complete after
  // the second line. The standard errors behind it are found only if both lines were consumed.
  const QString p = write(">FREE PARAMETER VALUES\n" + type_line("D", 1, 4) +
                          "\n 1.000000     2.000000    \n 3.000000     4.000000    \n"
                          ">PARAMETER STANDARD ERRORS\n" +
                          type_line("D", 1, 2) + "\n 0.1234567E+02 0.5000000E-01\n");
  ZviImportArrays a(2, 0, 0);
  ASSERT_EQ(ReadInterfaceFile(p, a, 0), 0);
  // Slot 0 plus the two parameters asked for: the file's surplus values do not enlarge the array.
  EXPECT_EQ(a.estimates.size(), 3u);
  EXPECT_EQ(*a.estimates[2], 2.0);
  // This keeps the file's own count, 4, although two values were dropped, so a mismatch with the
  // model can still be seen.
  EXPECT_EQ(a.freeParameterColumns, 4);
  EXPECT_DOUBLE_EQ(*a.standardErrors[1], 12.34567);
  EXPECT_DOUBLE_EQ(*a.standardErrors[2], 0.05);
}

TEST_F(ZviFile, MalformedRecordsAreMinusThreeWithTheSupportAddress) {
  // Four ways to break a record: an unknown type code, a heading without its ">", a text code on a
  // record of numbers, and a type line with one count in place of two.
  for (const std::string& bad :
       std::vector<std::string>{std::string(">FREE PARAMETER VALUES\nX       1       1\n 1.0\n"),
                                "FREE PARAMETER VALUES\n" + type_line("D", 1, 1) + "\n 1.0\n",
                                ">FREE PARAMETER VALUES\nC       1       1\n 1.0\n",
                                ">FREE PARAMETER VALUES\nD       1\n 1.0\n"}) {
    SCOPED_TRACE(bad);
    ZviImportArrays a(1, 0, 0);
    EXPECT_EQ(ReadInterfaceFile(write(bad), a, 0), -3);
  }
  // The message names the support address of the installation's settings.
  const QString ini = dir_.filePath(QStringLiteral("zavdesk.ini"));
  QFile f(ini);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("SupportAddress=help@example.org\n");
  // Closed by hand because the import below reads the settings while f is still in scope;
  // unflushed text would not be seen.
  f.close();
  ::setenv("ZAV_SETTINGS", QFile::encodeName(ini).constData(), 1);
  // Headless messages go to standard error as "MSG -: ...", where the captures below pick them up;
  // no window waits for an answer.
  set_headless(true);
  ModelContents m;
  TestDiagramDocument doc;
  ::testing::internal::CaptureStderr();
  // The type code X is unknown, so the reader's -3 becomes a message and a false return. The empty
  // model and the document without a diagram are never needed.
  EXPECT_FALSE(ImportInterfaceFile(write(">X\nX\n"), m, doc));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MSG -: Unknown ZVI commands found.  Please send this ZVI file to help@example.org\n");
  ::setenv("ZAV_SETTINGS", "/nonexistent/zavdesk.ini", 1);
  ::testing::internal::CaptureStderr();
  // With no readable settings file there is no address to name, and the sentence asking for the
  // file to be sent is left out.
  EXPECT_FALSE(ImportInterfaceFile(write(">X\nX\n"), m, doc));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MSG -: Unknown ZVI commands found.\n");
  ::testing::internal::CaptureStderr();
  // The same path for the reader's -2: a simulation file gets its own message and no request to
  // send it in.
  EXPECT_FALSE(ImportInterfaceFile(write(">SIMULATION DEFINITIONS\nI       0       0\n"), m, doc));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MSG -: Simulation cannot export statistics to diagram\n");
}

// The table covers a missing leading zero, exponents with E, with D and with no letter, and a
// plain integer. In the last row 0.1 x 10^120 gives 1e119.
TEST(FortranReals, TheFormsTheEngineWrites) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"1.000000", 1.0},
               {"-.5000000", -0.5},
               {"0.1000000-119", 1e-120},
               {"0.1234567E+02", 12.34567},
               {"-0.25E-01", -0.025},
               {"0.5D+01", 5.0},
               {"12", 12.0},
               {"0.1000000+120", 1e119}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = parse_fortran_real(c.text);
    // An empty result ends the test here, because the next line dereferences it.
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(*v, c.value);
  }
  EXPECT_TRUE(std::isinf(*parse_fortran_real("Infinity")));
  EXPECT_LT(*parse_fortran_real("-Infinity"), 0.0);
  EXPECT_TRUE(std::isnan(*parse_fortran_real("NaN")));
  // Refused are an overflowed field, an exponent letter without digits, a second decimal point, an
  // empty text and a lone sign. A looser parser such as strtod would accept the leading part of
  // "1.0E" or "1..2".
  for (const char* bad : {"*************", "abc", "1.0E", "1..2", "", "-"})
    EXPECT_FALSE(parse_fortran_real(bad)) << bad;
}

// A small diagram with the indices and free numbers the model build leaves.
struct SmallDiagram {
  // Must stay the first member: the initialisers below call d.variable(), and members are
  // initialised in the order of declaration.
  test_diagram::Diagram d;
  test_diagram::Node* v999 = d.variable(0, 999, false);
  test_diagram::Node* v1 = d.variable(0, 1, true);
  test_diagram::Node* v2 = d.variable(0, 2, true);
  test_diagram::Node* f1 = d.variable(1, 1, false);
  test_diagram::Node* f2 = d.variable(1, 2, false);

  // The indices say which deviation belongs to a symbol: V999, F1 and F2 are independent 1 to 3,
  // V1 and V2 dependent 1 and 2, each list counted from 1.
  SmallDiagram() {
    v999->variance.SetIndependentIndex(1);
    f1->variance.SetIndependentIndex(2);
    f2->variance.SetIndependentIndex(3);
    v1->variance.SetDependentIndex(1);
    v2->variance.SetDependentIndex(2);
  }
  // Covariances here have type 1 and matrix 0; paths have type 0 and matrix 1 for Gamma or 2 for
  // Beta. The free number counts from 1 within its matrix, and 0 means the model gave it none.
  test_diagram::Node* link(test_diagram::Node* tail, test_diagram::Node* head, int type, int matrix,
                           int free_number, const char* start, bool free) {
    test_diagram::Node* n = d.path(tail, head, start, free);
    n->linkSpec.SetLinkType(type);
    n->linkSpec.SetMatrixCode(matrix);
    n->linkSpec.SetFreeNumber(free_number);
    return n;
  }
};

ZviImportArrays arrays_of(std::vector<double> est, std::vector<double> se, std::vector<double> dep,
                          std::vector<double> ind) {
  // The vectors count from 0 and the arrays from 1, hence the k + 1 below. `se` must not be longer
  // than `est`, which alone sizes both parameter arrays.
  ZviImportArrays a(static_cast<int>(est.size()), static_cast<int>(dep.size()), static_cast<int>(ind.size()));
  for (std::size_t k = 0; k < est.size(); ++k) a.estimates[k + 1] = est[k];
  for (std::size_t k = 0; k < se.size(); ++k) a.standardErrors[k + 1] = se[k];
  for (std::size_t k = 0; k < dep.size(); ++k) a.dependentDeviations[k + 1] = dep[k];
  for (std::size_t k = 0; k < ind.size(); ++k) a.independentDeviations[k + 1] = ind[k];
  a.freeParameterColumns = static_cast<int>(est.size());
  return a;
}

TEST(ApplyEstimates, ClosedForms) {
  SmallDiagram g;
  // Phi: 1 covariance F1,F2. Gamma: 1 F1 -> V1, 2 V999 -> V1. Beta: 1 V1 -> V2.
  auto* cov = g.link(g.f1, g.f2, 1, 0, 1, "*", true);
  // Estimates lie in the order Phi, Gamma, Beta. With one Phi and two Gammas, this path's number 1
  // is estimate 1 + 1 = 2 (0.8), the constant's is 1 + 2 = 3 (0.3), and Beta number 1 is 1 + 2 + 1
  // = 4 (0.5).
  auto* gamma = g.link(g.f1, g.v1, 0, 1, 1, "*", true);
  auto* constant = g.link(g.v999, g.v1, 0, 1, 2, "*", true);
  auto* beta = g.link(g.v1, g.v2, 0, 2, 1, "*", true);
  auto* fixedNone = g.link(g.f2, g.v2, 0, 1, 0, "*", false);
  auto* fixedMark = g.link(g.f1, g.v2, 0, 1, 0, "-999", false);
  auto* added = g.link(g.f2, g.v1, 0, 1, 0, "*", true);
  // Mode 1 fixes the variance, so its start text becomes the estimate, with a standard error of
  // zero.
  g.f1->variance.SetVarianceMode(1);
  g.f1->variance.SetStartValue("2.5");
  g.f2->variance.SetFreeNumber(0);  // a free variance without number
  // sdInd: V999 1, F1 2, F2 3; sdDep: V1 3 ... see each case.
  ZviImportArrays a = arrays_of({1.2, 0.8, 0.3, 0.5}, {0.1, 0.2, 0.3, 0.4}, {3, 6}, {1, 2, 3});
  // The last two arguments are the numbers of free Phis and free Gammas, the offsets at which the
  // next matrix's estimates begin.
  ApplyEstimatesToDiagram(a, *g.d.root, 1, 2);
  EXPECT_DOUBLE_EQ(cov->linkSpec.GetValue(), 1.2);
  EXPECT_DOUBLE_EQ(cov->linkSpec.GetStdError(), 0.1);
  EXPECT_DOUBLE_EQ(cov->linkSpec.GetStandardized(), 1.2 / (2 * 3));  // 0.2
  EXPECT_DOUBLE_EQ(gamma->linkSpec.GetValue(), 0.8);
  // A Gamma is multiplied by the tail's independent deviation and divided by the head's dependent
  // one: 0.8 x 2 / 3.
  EXPECT_DOUBLE_EQ(gamma->linkSpec.GetStandardized(), 0.8 * 2 / 3);
  EXPECT_DOUBLE_EQ(constant->linkSpec.GetValue(), 0.3);
  // A path from the constant V999 is set to zero, although the general rule would give 0.3 x 1 / 3
  // = 0.1.
  EXPECT_DOUBLE_EQ(constant->linkSpec.GetStandardized(), 0.0);
  EXPECT_DOUBLE_EQ(beta->linkSpec.GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(beta->linkSpec.GetStandardized(), 0.25);  // 0.5 * 3 / 6
  // A fixed path whose start text is "*" has no number to standardise and gets the mark -9,
  // distinct from the -999 of a missing estimate.
  EXPECT_DOUBLE_EQ(fixedNone->linkSpec.GetStandardized(), -9.0);
  // The start text "-999" on a fixed path counts as 1.0, here scaled by F1's deviation 2 and V2's
  // 6.
  EXPECT_DOUBLE_EQ(fixedMark->linkSpec.GetStandardized(), 1.0 * 2 / 6);
  // A free path with free number 0 is not among the file's parameters, so value, error and
  // standardised value are marked together.
  EXPECT_DOUBLE_EQ(added->linkSpec.GetValue(), -999.0);
  EXPECT_DOUBLE_EQ(added->linkSpec.GetStdError(), -999.0);
  EXPECT_DOUBLE_EQ(added->linkSpec.GetStandardized(), -999.0);
  EXPECT_DOUBLE_EQ(g.f1->variance.GetEstimate(), 2.5);
  EXPECT_DOUBLE_EQ(g.f1->variance.GetStdError(), 0.0);
  EXPECT_DOUBLE_EQ(g.f2->variance.GetEstimate(), -999.0);
  EXPECT_DOUBLE_EQ(g.v1->variance.GetEstimate(), kDgmNoValue);  // a dependent symbol is not touched
}

TEST(ApplyEstimates, TheIssuesNumbers) {
  // Gamma 0.8 with sdInd(tail) 2 and sdDep(head) 4; fixed "-999" likewise.
  SmallDiagram g;
  auto* gamma = g.link(g.f1, g.v1, 0, 1, 1, "*", true);
  auto* fixedMark = g.link(g.f1, g.v1, 0, 1, 0, "-999", false);
  auto* zeroDivisor = g.link(g.f1, g.v2, 0, 1, 1, "*", true);
  // V2's deviation is 0 here, so a path into it has nothing to divide by.
  ZviImportArrays a = arrays_of({0.8}, {0.1}, {4, 0}, {1, 2, 3});
  ApplyEstimatesToDiagram(a, *g.d.root, 0, 1);
  EXPECT_DOUBLE_EQ(gamma->linkSpec.GetStandardized(), 0.4);
  EXPECT_DOUBLE_EQ(fixedMark->linkSpec.GetStandardized(), 0.5);
  // The mark replaces a division by zero, while the estimate itself, 0.8, is still delivered.
  EXPECT_DOUBLE_EQ(zeroDivisor->linkSpec.GetStandardized(), -999.0);
  EXPECT_DOUBLE_EQ(zeroDivisor->linkSpec.GetValue(), 0.8);
}

TEST(ApplyEstimates, ValuesWithoutSourceGetTheNoValueMark) {
  SmallDiagram g;
  auto* outside = g.link(g.f1, g.v1, 0, 1, 5, "*", true);  // beyond q
  auto* nan = g.link(g.f1, g.f2, 1, 0, 1, "*", true);
  // The deviations stay empty too, so nothing could be standardised even with an estimate.
  ZviImportArrays a(1, 2, 3);
  a.estimates[1] = std::nan("");
  a.standardErrors[1] = 0.5;
  ApplyEstimatesToDiagram(a, *g.d.root, 0, 0);
  EXPECT_DOUBLE_EQ(outside->linkSpec.GetValue(), -999.0);
  EXPECT_DOUBLE_EQ(nan->linkSpec.GetValue(), -999.0);
  // Value and error are judged separately: a NaN estimate does not discard a usable standard
  // error.
  EXPECT_DOUBLE_EQ(nan->linkSpec.GetStdError(), 0.5);
  EXPECT_DOUBLE_EQ(nan->linkSpec.GetStandardized(), -999.0);
}

TEST_F(ZviFile, StatisticsGoToTheirSlots) {
  std::string text = ">INTEGERS FOR MODEL STATISTICS\n" + type_line("I", 1, 14) + "\n";
  // One blank fewer from 10 on keeps each integer eight columns wide.
  for (int k = 1; k <= 14; ++k) text += std::string(7 - (k >= 10), ' ') + std::to_string(k);
  text += "\n>PROBABILITIES FOR MODEL STATISTICS\n" + type_line("D", 1, 20) + "\n";
  // Each value equals its column number, so the expectations below read directly as a map from
  // column to slot.
  for (int k = 1; k <= 20; ++k) text += " " + std::to_string(k) + ".0";
  text += "\n>MODEL STATISTICS\n" + type_line("D", 1, 83) + "\n";
  for (int k = 1; k <= 83; ++k) text += " " + std::to_string(k) + ".0";
  text += "\n>SAMPLE SIZE\n" + type_line("I", 1, 1) + "\n     301\n";
  const QString p = write(text);
  // Statistics do not depend on the model's size, so arrays for no parameters and no variables are
  // enough.
  ZviImportArrays a(0, 0, 0);
  ASSERT_EQ(ReadInterfaceFile(p, a, 0), 0);
  DgmSettingsRecord r;
  // None of the file's records supplies this field, so the preset 77 must survive the import.
  r.mardia = 77.0;
  ApplyStatisticsToDiagram(a, r);
  // Integers 1-13 lead the record; the 14th is not kept.
  EXPECT_EQ(r.method, 1);
  EXPECT_EQ(r.ndfm, 8);
  EXPECT_EQ(r.unnamedInts[1], 10);
  EXPECT_EQ(r.ndfha, 13);
  // Probabilities 1-19 are the first reals, the 20th is not kept.
  EXPECT_EQ(r.p1, 1.0);
  EXPECT_EQ(r.p16, 16.0);
  // The three slots after p16 take probabilities 17 to 19, so index 2 holds 19.
  EXPECT_EQ(r.unnamedAfterP16[2], 19.0);
  // Model statistics 1-62 follow.
  const std::pair<double, double> reals[] = {{r.null, 1},
                                             {r.chi, 2},
                                             {r.cfi, 9},
                                             {r.rmsea, 12},
                                             {r.salpha, 25},
                                             {r.bdrho, 26},
                                             {r.rho, 28},
                                             {r.scchi, 40},
                                             {r.ybschi, 41},
                                             {r.funct, 44},
                                             {r.cadf, 45},
                                             {r.aic, 51},
                                             {r.unnamedDoubles[0], 52},
                                             {r.unnamedDoubles[10], 62}};
  for (const auto& [got, want] : reals) EXPECT_EQ(got, want);
  EXPECT_EQ(r.mardia, 77.0);
  EXPECT_EQ(r.nnn, 301);
  EXPECT_EQ(r.nv, 0);
}

TEST_F(ZviFile, AnotherCountOfFreeParametersChangesNothing) {
  set_headless(true);
  test_diagram::Diagram d;
  auto* f1 = d.variable(1, 1, false);
  f1->variance.SetFreeNumber(1);
  ModelContents m;
  // The model has a single free parameter, the variance of F1, while the file below brings two.
  m.covarianceTables[0].freePhiCount = 1;
  m.covarianceTables[0].independentFactors = 1;
  m.variableMap.factorNumbers = {1};
  const QString p =
      write(">FREE PARAMETER VALUES\n" + type_line("D", 1, 2) + "\n 1.000000     2.000000    \n");
  TestDiagramDocument doc;
  doc.diagram = &d;
  // A preset value, so that any write to the settings before the refusal would show.
  doc.settings.p1 = 5.0;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(ImportInterfaceFile(p, m, doc));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "MSG -: The interface file does not match the model; the diagram was not changed.\n");
  // The counts are compared before anything is applied: neither the variance nor the settings may
  // be half updated.
  EXPECT_EQ(f1->variance.GetEstimate(), kDgmNoValue);
  EXPECT_EQ(doc.settings.p1, 5.0);
}

}  // namespace
