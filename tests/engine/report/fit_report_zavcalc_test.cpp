// zavcalc on small one-group models, from the command file to the report
// and the interface file: method titles, the goodness-of-fit summary, the
// condition codes, the end banner, the statistics and parameter records,
// the HTML copy and the model covariance matrix.
//
// Reference values: CFA4 from R (optim on the ML fit function, pchisq,
// uniroot for the RMSEA bounds), PATH3 in closed form (a = .5, b = .4,
// error variances .75, .84, chi-square 199 ln(.84/.826667)), GLS's
// independence chi-square in closed form (d = (W o W)^-1 diag(W), W = S^-1),
// HS9 from tests/data/reference/hs9_cfa_ml.fit.csv.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "../driver/zavcalc_fixture.h"
#include "../robust/cfa4_summary_lines.h"

namespace {

namespace fs = std::filesystem;
using zav::testing::find_line;
using zav::testing::find_prefix;
using zav::testing::Zavcalc;

// One factor over four correlated tests; the correlations are analysed as
// covariances (unit standard deviations), as the R reference does.
std::string cfa4(const std::string& spec_extra = "", const std::string& print_extra = "",
                 const std::string& title = " CFA4: four correlated tests, one factor",
                 const std::string& method = "ML") {
  // The extras are spliced in behind an existing semicolon, so they bring a leading blank and a
  // closing semicolon of their own, as " ZVI;" does. F1's variance is fixed at 1 to set the
  // factor's scale. That leaves 4 loadings and 4 error variances, 8 free parameters against 4 * 5
  // / 2 = 10 distinct moments, hence the 2 degrees of freedom expected below.
  return "/TITLE\n" + title + "\n/SPECIFICATIONS\n CASES=200; VARIABLES=4; METHOD=" + method +
         "; MATRIX=CORRELATION;" + spec_extra +
         "\n/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n V4 = *F1 + E4;\n"
         "/VARIANCES\n F1 = 1;\n E1 TO E4 = *;\n/PRINT\n FIT=ALL;" +
         print_extra +
         "\n/TECHNICAL\n CONVERGENCE=0.000001;\n/STANDARD DEVIATIONS\n 1 1 1 1\n"
         "/MATRIX\n 1\n .60 1\n .35 .32 1\n .30 .28 .55 1\n/END\n";
}

// The body of an interface-file record: the lines after its type line up
// to the next record. Empty when the record is missing.
std::vector<std::string> record_body(const std::vector<std::string>& zvi, const std::string& name,
                                     int* type_line = nullptr, int from = 0) {
  // The ">" in front keeps "MODEL STATISTICS" apart from the longer record names that end in the
  // same words. Layout from here: the name at `at`, the type line at `at` + 1, the data from `at`
  // + 2.
  const int at = find_line(zvi, ">" + name, from);
  std::vector<std::string> body;
  // A name on the very last line has no type line and counts as missing too. `type_line` is then
  // left as the caller set it, which is why callers start it at -1.
  if (at < 0 || at + 1 >= static_cast<int>(zvi.size())) return body;
  if (type_line) *type_line = at + 1;
  // An empty line does not compare equal to ">", so it stays part of the body. The condition code
  // record depends on this: its first body line is empty.
  for (std::size_t i = static_cast<std::size_t>(at) + 2; i < zvi.size() && zvi[i].compare(0, 1, ">") != 0;
       ++i)
    body.push_back(zvi[i]);
  return body;
}

// Flattens a record: the values of all its body lines in reading order, so entry k of the record
// is element k - 1 whatever the number of values per line.
std::vector<double> record_values(const std::vector<std::string>& zvi, const std::string& name,
                                  int from = 0) {
  std::vector<double> v;
  for (const std::string& line : record_body(zvi, name, nullptr, from)) {
    std::istringstream in(line);
    // A word that is not a number becomes 0 rather than being dropped, so the later entries keep
    // their positions and the size check still holds.
    for (std::string w; in >> w;) v.push_back(std::strtod(w.c_str(), nullptr));
  }
  return v;
}

// Expects `wanted` to appear in `lines` in this order; returns the index of
// the last one found.
int expect_in_order(const std::vector<std::string>& lines, const std::vector<std::string>& wanted,
                    int from = 0) {
  // The search for the next line starts one past the last hit, so two equal entries in `wanted`
  // need two lines. A missing line is reported but does not move the start, and the rest are still
  // looked for from the same place. With nothing found the result is `from` - 1.
  int at = from;
  for (const std::string& w : wanted) {
    const int i = find_line(lines, w, at);
    EXPECT_GE(i, 0) << "missing or out of order: \"" << w << "\"";
    if (i >= 0) at = i + 1;
  }
  return at - 1;
}

// The size is asserted first because the loop indexes `got` by the length of `want`. A failed
// ASSERT leaves this helper but not the calling test, which goes on to its next record.
void expect_near_all(const std::vector<double>& got, const std::vector<double>& want, double tol,
                     const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t i = 0; i < want.size(); ++i)
    EXPECT_NEAR(got[i], want[i], tol) << what << " entry " << i + 1;
}

class FitReportZavcalc : public Zavcalc {
 protected:
  // Runs `model` as x.zav; the listing's lines.
  std::vector<std::string> run_model(const std::string& model) {
    // The fixed stem x ties the outputs together: after a run the tests read the interface file as
    // x.zvi and the HTML copy as x.htm.
    write("x.zav", model);
    const zav::testing::Result r = run({"IN=x.zav", "OUT=x.out"});
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value. After
    // a failed run the listing is still read and the caller's own checks report as well.
    EXPECT_EQ(r.status, 0) << r.out;
    return lines("x.out");
  }
};

// The index of the title serves as the start of the summary search, so summary lines printed
// before it would not count. A missing title gives a negative index and already fails the
// comparison with the independence pass.
TEST_F(FitReportZavcalc, Cfa4SummaryAfterTheIndependencePassAndTheMethodTitle) {
  const auto out = run_model(cfa4());
  const int independence_pass = find_line(out, "     CALCULATIONS FOR INDEPENDENCE MODEL NOW BEGIN.");
  const int title = find_line(out, "  MAXIMUM LIKELIHOOD SOLUTION (NORMAL DISTRIBUTION THEORY)");
  ASSERT_GE(independence_pass, 0);
  EXPECT_LT(independence_pass, title);
  expect_in_order(out, zav::testing::cfa4_ml_summary_lines(), title);
}

// The same regular solution is run at two widths: the default listing breaks the message after "IN
// ORDER," and LINESIZE=132 keeps it on one line.
TEST_F(FitReportZavcalc, Cfa4ConditionLinesAndEndBannerByLineSize) {
  const std::string dashes = " " + std::string(79, '-');
  {
    const auto out = run_model(cfa4());
    const int ok = find_line(out, "  PARAMETER ESTIMATES APPEAR IN ORDER,");
    ASSERT_GE(ok, 0);
    EXPECT_EQ(out[static_cast<std::size_t>(ok) + 1],
              "  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING OPTIMIZATION.");
    const int end = find_line(out, std::string(27, ' ') + "E N D    O F    M E T H O D");
    // At least 1, because the line above the banner is read next. The check on `end` + 1 guards
    // the line below in the same way.
    ASSERT_GE(end, 1);
    EXPECT_EQ(out[static_cast<std::size_t>(end) - 1], dashes);
    ASSERT_LT(end + 1, static_cast<int>(out.size()));
    EXPECT_EQ(out[static_cast<std::size_t>(end) + 1], dashes);
  }
  {
    const auto out = run_model(cfa4("", " LINESIZE=132;"));
    EXPECT_GE(find_line(out,
                        "  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED "
                        "DURING OPTIMIZATION."),
              0);
    // The two-line form ends in a comma and the one-line form has a full stop there, so this shows
    // that the wide listing did not print the split message as well.
    EXPECT_LT(find_line(out, "  PARAMETER ESTIMATES APPEAR IN ORDER,"), 0);
  }
}

// One row of the method table: the value for METHOD= and the lines that must then follow each
// other in the listing.
struct MethodCase {
  // Also the suffix of the test's name, so it has to consist of characters that GoogleTest accepts
  // in names, such as letters and digits.
  const char* method;
  const char* title;
  const char* summary;
  const char* independence;
  // Must be an empty string and not null, because the test looks at its first character.
  const char* chi;  // empty: not checked
};

// The plain fixture has no parameter of its own. WithParamInterface adds GetParam, so run_model
// can be shared with the unparameterised tests.
class FitReportByMethod : public FitReportZavcalc, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(FitReportByMethod, TitleSummaryAndIndependenceLine) {
  const MethodCase& c = GetParam();
  // The default arguments before `method` have to be written out again to reach it; the title is
  // the same text as in the default.
  const auto out = run_model(cfa4("", "", " CFA4: four correlated tests, one factor", c.method));
  std::vector<std::string> wanted = {c.title, c.summary, c.independence};
  if (*c.chi) wanted.push_back(c.chi);
  expect_in_order(out, wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Cfa4, FitReportByMethod,
    ::testing::Values(
        // LS keeps the ML independence chi-square (R: 195.544076).
        MethodCase{"LS", "  LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)",
                   "  GOODNESS OF FIT SUMMARY FOR METHOD = LS    ",
                   "  INDEPENDENCE MODEL CHI-SQUARE        =     195.544 ON     6 DEGREES OF FREEDOM", ""},
        // GLS: closed form 88.328178; model chi-square from R 27.430939.
        MethodCase{"GLS", "  GENERALIZED LEAST SQUARES SOLUTION (NORMAL DISTRIBUTION THEORY)",
                   "  GOODNESS OF FIT SUMMARY FOR METHOD = GLS   ",
                   "  INDEPENDENCE MODEL CHI-SQUARE        =      88.328 ON     6 DEGREES OF FREEDOM",
                   "  CHI-SQUARE =       27.431 BASED ON       2 DEGREES OF FREEDOM"}),
    [](const ::testing::TestParamInfo<MethodCase>& i) { return std::string(i.param.method); });

// Checks the three statistics records by position and by text: their order in the file, the type
// lines with the entry counts, and the fixed columns of the values.
TEST_F(FitReportZavcalc, Cfa4StatisticsRecordsInOrder) {
  run_model(cfa4("", " ZVI;"));
  const auto zvi = lines("x.zvi");
  const int ints = find_line(zvi, ">INTEGERS FOR MODEL STATISTICS");
  const int probs = find_line(zvi, ">PROBABILITIES FOR MODEL STATISTICS");
  const int stats = find_line(zvi, ">MODEL STATISTICS");
  ASSERT_GE(ints, 0);
  EXPECT_LT(ints, probs);
  EXPECT_LT(probs, stats);

  int type = -1;
  const auto ibody = record_body(zvi, "INTEGERS FOR MODEL STATISTICS", &type);
  // The type line has 24 columns: the type letter and a first number ending in column 16, then a
  // second number ending in column 24. For these records the second number is the count of values,
  // which the size checks on 83 statistics and 20 probabilities confirm.
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "I" + std::string(14, ' ') + "1" + std::string(6, ' ') + "14");
  ASSERT_FALSE(ibody.empty());
  // Integers take 8 columns each and k counts from 1, so field(5) starts at offset 8 * 4 = 32.
  // This works on the first body line only, which holds all the fields read here.
  auto field = [&](int k) { return ibody[0].substr(static_cast<std::size_t>(8 * (k - 1)), 8); };
  EXPECT_EQ(field(1), "       3");  // ML
  EXPECT_EQ(field(2), "       0");  // no condition code
  EXPECT_EQ(field(3), "       0");
  EXPECT_EQ(field(5), "       2");  // degrees of freedom
  EXPECT_EQ(field(7), "     198");

  const auto pbody = record_body(zvi, "PROBABILITIES FOR MODEL STATISTICS", &type);
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "20");
  ASSERT_FALSE(pbody.empty());
  // R: pchisq(42.726768, 2, lower.tail = FALSE) = 5.2723E-10
  EXPECT_EQ(pbody[0].substr(0, 26), "  0.52723E-09  -1.0000    ");

  const auto sbody = record_body(zvi, "MODEL STATISTICS", &type);
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "83");
  ASSERT_FALSE(sbody.empty());
  // Real values take 13 columns each, so 39 characters are slots 1 to 3: the independence
  // chi-square, the model chi-square and the GFI. Comparing text and not numbers also fixes the
  // five significant digits and the trailing blanks.
  EXPECT_EQ(sbody[0].substr(0, 39), "   195.54       42.727      0.90270    ");
  const auto s = record_values(zvi, "MODEL STATISTICS");
  // Has to hold before the direct indexing below, which reaches up to s[57].
  ASSERT_EQ(s.size(), 83u);
  // NFI, NNFI, CFI, RMR, SRMR, RMSEA and its bounds from R's fit; [58] is
  // the minimized F, the chi-square over N - 1: 42.726768 / 199.
  const double want[] = {0.78150, 0.35540, 0.78513, 0.10296, 0.10296, 0.31989, 0.24012, 0.40563};
  // k is the slot number counted from 1, so slot 7 is s[6] and belongs to want[0]. For example NFI
  // = 1 - 42.727 / 195.544 = 0.78150.
  for (int k = 7; k <= 14; ++k)
    EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], want[k - 7], 1e-5) << "[" << k << "]";
  // Slot 58 in the same counting.
  EXPECT_NEAR(s[57], 0.21471, 1e-5);
  // Slot 45 (the scaled chi-square) keeps its mark.
  EXPECT_EQ(sbody[0].substr(44 * 13, 13), "  -9.0000    ");
}

TEST_F(FitReportZavcalc, Cfa4ParameterRecordsAndNoInterfaceFileWithoutZvi) {
  run_model(cfa4("", " ZVI;"));
  const auto zvi = lines("x.zvi");
  int type = -1;
  // Called for the type line alone; the values are compared further down through record_values.
  record_body(zvi, "FREE PARAMETER VALUES", &type);
  ASSERT_GE(type, 0);
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "D" + std::string(14, ' ') + "1" + std::string(7, ' ') + "8");
  // Error variances, then loadings (R).
  expect_near_all(record_values(zvi, "FREE PARAMETER VALUES"),
                  {.424648, .472626, .722369, .770659, .758519, .726205, .526907, .478895}, 1e-5,
                  "estimates");
  // The tolerance is ten times wider than the one for the estimates.
  expect_near_all(record_values(zvi, "PARAMETER STANDARD ERRORS"),
                  {.082384, .080604, .082983, .085610, .075770, .075603, .076197, .077016}, 1e-4, "errors");
  // The model reproduces the unit variances, for V1 .758519 squared + .424648 = .575351 + .424648
  // = 1 within rounding. This links the estimates above to the R-squared values below.
  expect_near_all(record_values(zvi, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS."),
                  {1.0, 1.0, 1.0, 1.0}, 1e-5, "dependent SDs");
  // F1, then sqrt of the error variances.
  expect_near_all(record_values(zvi, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS."),
                  {1.0, 0.6516504, 0.6874779, 0.8499230, 0.8778719}, 1e-5, "independent SDs");
  // The squared loadings.
  expect_near_all(record_values(zvi, "ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS"),
                  {0.575351, 0.527374, 0.277631, 0.229340}, 1e-5, "R-squared");

  // A matrix record gives rows and columns in its type line: 4 equations by 5 independent
  // variables, F1 and E1 to E4. The first body line is therefore a row of five integers.
  const auto gamma = record_body(zvi, "GAMMA MATRIX", &type);
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "I" + std::string(14, ' ') + "4" + std::string(7, ' ') + "5");
  ASSERT_FALSE(gamma.empty());
  EXPECT_EQ(gamma[0], "       1      -1       0       0       0");

  // The record holds the one-line message although this run has the default line size, at which
  // the listing splits it.
  const auto cond = record_body(zvi, "CONDITION CODE INFORMATION", &type);
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "C132" + std::string(10, ' ') + "-1" + std::string(7, ' ') + "1");
  ASSERT_EQ(cond.size(), 2u);
  EXPECT_EQ(cond[0], "");
  EXPECT_EQ(cond[1],
            "  PARAMETER ESTIMATES APPEAR IN ORDER.  NO SPECIAL PROBLEMS WERE ENCOUNTERED DURING "
            "OPTIMIZATION.");

  // The first run left x.zvi in the same directory. Without the removal the old file would make
  // the check below fail even if the second run wrote none.
  fs::remove(dir_ / "x.zvi");
  run_model(cfa4());
  EXPECT_FALSE(fs::exists(dir_ / "x.zvi"));
}

TEST_F(FitReportZavcalc, Cfa4TwoMethodsWithHtmlCopy) {
  // The title has the three characters that must be escaped in HTML text, so the report and its
  // copy have to differ in this line.
  const std::string title = " CFA4 <B> & C";
  const auto out = run_model(cfa4(" OUTPUT=HTML;", " ZVI;", title, "LS,ML"));
  const int ls = find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = LS    ");
  ASSERT_GE(ls, 0);
  // Searching from the LS summary proves the order, as the methods were given in METHOD=LS,ML.
  EXPECT_GT(find_line(out, "  GOODNESS OF FIT SUMMARY FOR METHOD = ML    ", ls), ls);
  int anchors = 0;
  for (const auto& l : out) anchors += l == "<A NAME=\"FITSUMRY\"></A>";
  // Two summaries were printed but the anchor may occur once, since a second one of the same name
  // would make the link from the contents ambiguous.
  EXPECT_EQ(anchors, 1);
  // The report keeps the title as written.
  EXPECT_GE(find_prefix(out, "     2   CFA4 <B> & C"), 0);

  const auto zvi = lines("x.zvi");
  const int first = find_line(zvi, ">INTEGERS FOR MODEL STATISTICS");
  ASSERT_GE(first, 0);
  // Starts behind the first hit; from `first` itself the search would find the same record again.
  const int second = find_line(zvi, ">INTEGERS FOR MODEL STATISTICS", first + 1);
  ASSERT_GT(second, first);
  // The record name, its type line, then the data: the first integer of the body is at offset 2
  // and tells the two methods apart.
  EXPECT_EQ(zvi[static_cast<std::size_t>(first) + 2].substr(0, 8), "       1");   // LS
  EXPECT_EQ(zvi[static_cast<std::size_t>(second) + 2].substr(0, 8), "       3");  // ML
  // One integer record per method and none left over.
  EXPECT_LT(find_line(zvi, ">INTEGERS FOR MODEL STATISTICS", second + 1), 0);

  const auto htm = lines("x.htm");
  ASSERT_FALSE(htm.empty());
  // Lines of the copy are padded to 133 characters: 12 for the two tags and 121 blanks.
  EXPECT_EQ(htm[0], "<HTML><HEAD>" + std::string(121, ' '));
  // The link text fills 50 columns, 23 characters and 27 blanks. With 24 for the opening tags and
  // 4 for the closing one that makes 78, and blanks bring the line to 133.
  EXPECT_GE(find_line(htm, "<LI><A HREF=\"#FITSUMRY\">GOODNESS OF FIT SUMMARY" + std::string(27, ' ') +
                               "</A>" + std::string(133 - 78, ' ')),
            0);
  EXPECT_GE(find_prefix(htm, "     2   CFA4 &lt;B&gt; &amp; C"), 0);
  // Guards against a copy that holds the raw line in addition to the escaped one.
  EXPECT_LT(find_prefix(htm, "     2   CFA4 <B>"), 0);
  // The notice sits between "</PRE>" and "<PRE>" after the first blank
  // report line.
  const int notice = find_prefix(htm, "<LI>FOR ANNOUNCEMENTS, WORKSHOPS, PROGRAM UPDATES, ETC. GO TO ");
  // At least 2, because the two lines before the notice are read below.
  ASSERT_GE(notice, 2);
  int notices = 0;
  for (const auto& l : htm) notices += l.rfind("<LI>FOR ANNOUNCEMENTS", 0) == 0;
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(htm[static_cast<std::size_t>(notice) - 1], "</PRE>" + std::string(127, ' '));
  EXPECT_EQ(htm[static_cast<std::size_t>(notice) + 1], "<PRE>" + std::string(128, ' '));
  EXPECT_EQ(htm[static_cast<std::size_t>(notice) - 2], std::string(133, ' '));
  for (std::size_t i = 0; i < htm.size(); ++i) {
    // Escaping lengthens a line beyond 133, as "<" alone turns into four characters. Lines with an
    // entity are left out of the width check for that reason.
    if (htm[i].find('&') == std::string::npos) {
      EXPECT_EQ(htm[i].size(), 133u) << "line " << i + 1;
    }
  }

  // A second HTML file whose name does not follow the job's name. Just its first 12 characters are
  // compared, so its padding is left open.
  const auto fixed = lines("FILE.HTM");
  ASSERT_FALSE(fixed.empty());
  EXPECT_EQ(fixed[0].substr(0, 12), "<HTML><HEAD>");
}

TEST_F(FitReportZavcalc, Cfa4ModelCovarianceMatrixOfMeasuredAndLatentVariables) {
  const auto out = run_model(cfa4("", " ZVI; COVARIANCE=YES;"));
  const int at = find_line(out, "  MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES");
  ASSERT_GE(at, 0);
  std::string labels(14, ' ');
  // Every column is 11 wide, six blanks, the two-letter name and three blanks, which matches the
  // width of the printed values such as "      0.551". The 14 blanks before them cover the row
  // labels.
  for (const char* v : {"V1", "V2", "V3", "V4", "F1"}) labels += "   " + std::string("   ") + v + "   ";
  const int head = find_line(out, labels, at);
  ASSERT_GT(head, at);
  // Sigma = l l' + diag(theta) with R's estimates; the F1 row holds the
  // loadings.
  const int v2 = find_prefix(out, "      V2  ", head);
  // Also proves that the V1 row follows the label line with no blank line between.
  ASSERT_EQ(v2, head + 2);
  // The lower triangle is printed, so the V2 row ends with its own variance: .758519 * .726205 =
  // .551, then 1.000.
  EXPECT_TRUE(out[static_cast<std::size_t>(v2)].ends_with("      0.551      1.000"));
  // The fifth row below the labels, after V1 to V4. Since F1's variance is 1, its covariance with
  // a test equals that test's loading.
  const int f1 = head + 5;
  EXPECT_EQ(out[static_cast<std::size_t>(f1)].substr(0, 10), "      F1  ");
  EXPECT_TRUE(
      out[static_cast<std::size_t>(f1)].ends_with("      0.759      0.726      0.527      0.479      1.000"));
  EXPECT_EQ(out[static_cast<std::size_t>(f1) + 1], "");  // one block

  const auto zvi = lines("x.zvi");
  int type = -1;
  record_body(zvi, "MODEL COVARIANCE MATRIX FOR MEASURED AND LATENT VARIABLES", &type);
  ASSERT_GE(type, 0);
  // The record stores the lower triangle as one list: 5 * 6 / 2 = 15 values for five variables.
  EXPECT_EQ(zvi[static_cast<std::size_t>(type)],
            "D" + std::string(14, ' ') + "1" + std::string(6, ' ') + "15");
}

TEST_F(FitReportZavcalc, Path3ClosedForms) {
  // The model has no direct path from V1 to V3 and implies .5 * .4 = .2 where the matrix has .3.
  // That gap alone makes the chi-square: the determinants are 1 * .75 * .84 = .63 for the model
  // and .62 for the data, and .63 / .62 equals .84 / .826667. Five parameters on six moments leave
  // 1 degree of freedom.
  const auto out = run_model(
      "/TITLE\n PATH3: a chain of three variables\n/SPECIFICATIONS\n"
      " CASES=200; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;\n"
      "/EQUATIONS\n V2 = *V1 + E2;\n V3 = *V2 + E3;\n/VARIANCES\n V1 = *;\n E2 TO E3 = *;\n"
      "/PRINT\n ZVI;\n/MATRIX\n 1\n .5 1\n .3 .4 1\n/END\n");
  // 199 ln(.84 / .826667) = 3.184068; R's pchisq(3.184068, 1,
  // lower.tail = FALSE) = 0.0743594; the independence model: -199 ln|S| =
  // -199 ln(.62) = 95.12912 on 3 df.
  expect_in_order(out, {"  INDEPENDENCE MODEL CHI-SQUARE        =      95.129 ON     3 DEGREES OF FREEDOM",
                        "  CHI-SQUARE =        3.184 BASED ON       1 DEGREES OF FREEDOM",
                        "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS      0.07436"});
  const auto zvi = lines("x.zvi");
  // V1's variance, the error variances, then the paths in the printed sign.
  expect_near_all(record_values(zvi, "FREE PARAMETER VALUES"), {1.0, 0.75, 0.84, 0.5, 0.4}, 1e-5,
                  "estimates");
  // V2 has .25 * 1 + .75 = 1 and V3 has .16 * 1 + .84 = 1. The first terms are the explained parts
  // and return as the R-squared values .25 and .16.
  expect_near_all(record_values(zvi, "DEP MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR DEP. VARS."),
                  {1.0, 1.0}, 1e-5, "dependent SDs");
  expect_near_all(record_values(zvi, "IND MODEL-BASED ESTIMATES OF VAR. STD. DEVS. FOR IND. VARS."),
                  {1.0, std::sqrt(0.75), std::sqrt(0.84)}, 1e-5, "independent SDs");
  expect_near_all(record_values(zvi, "ZAVEZED-VIRIRI CORRECTED R-SQUARED COEFFICIENTS"), {0.25, 0.16}, 1e-5,
                  "R-squared");
}

// hs9_cov.zav with the full fit summary and the interface file, against the
// reference program's values for the same model and matrix.
class Hs9FitReport : public FitReportZavcalc {
 protected:
  // Reads a whole reference file as text. A file that cannot be opened gives an empty string,
  // which the caller notices when "/TECHNICAL" is not found.
  static std::string reference(const std::string& name) {
    std::ifstream in(std::string(ZAV_TEST_SOURCE_DIR) + "/../../data/reference/" + name);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Measure names mapped to values, from lines of the form name,value. Lines without a comma are
  // skipped, and a name that occurs twice keeps its last value.
  static std::map<std::string, double> fit() {
    std::map<std::string, double> m;
    std::istringstream in(reference("hs9_cfa_ml.fit.csv"));
    for (std::string line; std::getline(in, line);) {
      const auto comma = line.find(',');
      if (comma != std::string::npos)
        m[line.substr(0, comma)] = std::strtod(line.c_str() + comma + 1, nullptr);
    }
    return m;
  }
};

TEST_F(Hs9FitReport, SummaryAndStatisticsMatchTheReference) {
  std::string model = reference("hs9_cov.zav");
  const auto at = model.find("/TECHNICAL");
  // Needed before the insertion, because std::string::insert throws for a position past the end.
  ASSERT_NE(at, std::string::npos);
  // The print options are added to a copy in memory, in front of the technical section, so the
  // shared model file stays as it is.
  model.insert(at, "/PRINT\n FIT=ALL; ZVI;\n");
  const auto out = run_model(model);
  // AIC is 85.022 - 2 * 24 = 37.022 and CAIC is 85.022 - 24 * (ln 301 + 1) = -75.949, so both
  // lines also depend on the case count of 301.
  expect_in_order(out, {"  INDEPENDENCE MODEL CHI-SQUARE        =     915.799 ON    36 DEGREES OF FREEDOM",
                        "         MODEL AIC =      37.022          MODEL CAIC =     -75.949",
                        "  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM",
                        "  ZAVEZED-BONETT     NORMED FIT INDEX =     0.907",
                        "  ZAVEZED-BONETT NON-NORMED FIT INDEX =     0.896",
                        "  COMPARATIVE FIT INDEX (CFI)         =     0.931",
                        "  STANDARDIZED RMR                    =     0.065",
                        "  ROOT MEAN-SQUARE ERROR OF APPROXIMATION (RMSEA)    =     0.092",
                        "  90% CONFIDENCE INTERVAL OF RMSEA  (       0.071,         0.113)"});

  const auto zvi = lines("x.zvi");
  const auto s = record_values(zvi, "MODEL STATISTICS");
  const auto p = record_values(zvi, "PROBABILITIES FOR MODEL STATISTICS");
  ASSERT_EQ(s.size(), 83u);
  ASSERT_EQ(p.size(), 20u);
  const auto f = fit();
  // Relative error, since the compared values run from hundredths to several hundreds. `want` must
  // not be 0.
  auto rel = [](double got, double want) { return std::fabs(got - want) / std::fabs(want); };
  const struct {
    int slot;
    const char* measure;
  } same[] = {{1, "baseline.chisq"}, {2, "chisq"}, {7, "nfi"}, {8, "tli"}, {9, "cfi"},
              {11, "srmr"},          {12, "rmsea"}};
  for (const auto& c : same) {
    // ASSERT, because at() throws for a name the reference file does not have.
    ASSERT_TRUE(f.count(c.measure)) << c.measure;
    EXPECT_LT(rel(s[static_cast<std::size_t>(c.slot - 1)], f.at(c.measure)), 1e-4)
        << "[" << c.slot << "] " << c.measure;
  }
  EXPECT_LT(rel(p[0], f.at("pvalue")), 1e-4);
  // The engine's F is twice the reference fmin.
  EXPECT_LT(rel(s[57], 2.0 * f.at("fmin")), 1e-4);
  // The engine's RMSEA bounds divide by N = 301, the reference's by N - 1.
  const double to_reference = std::sqrt(301.0 / 300.0);
  // The factor is about 1.00167. Without it the bounds would differ by more than the 1e-4 allowed.
  EXPECT_LT(rel(s[12] * to_reference, f.at("rmsea.ci.lower")), 1e-4);
  EXPECT_LT(rel(s[13] * to_reference, f.at("rmsea.ci.upper")), 1e-4);
  // GFI, AGFI and RMR in closed form from hs9.cov and the reference
  // estimates.
  EXPECT_LT(rel(s[2], 0.94333), 1e-4);
  // AGFI follows from GFI with 9 * 10 / 2 = 45 moments and 24 degrees of freedom: 1 - 45 / 24 * (1
  // - .94333) = .8937.
  EXPECT_LT(rel(s[3], 0.89375), 1e-4);
  EXPECT_LT(rel(s[9], 0.082458), 1e-4);
}

// One factor over three variables whose ML solution puts E1's variance
// below zero: it is held at its bound 0, leaving no degrees of freedom.
std::string hey3() {
  // Solving the three covariances gives V1 a squared loading of .8 * .8 / .3 = 2.133. That exceeds
  // its variance of 1, and E1 would need 1 - 2.133 = -1.133.
  return "/TITLE\n HEY3: E1 at its lower bound\n/SPECIFICATIONS\n"
         " CASES=100; VARIABLES=3; METHOD=ML; MATRIX=COVARIANCE;\n"
         "/EQUATIONS\n V1 = *F1 + E1;\n V2 = *F1 + E2;\n V3 = *F1 + E3;\n"
         "/VARIANCES\n F1 = 1;\n E1 TO E3 = *;\n/PRINT\n FIT=ALL; ZVI;\n"
         "/MATRIX\n 1\n .8 1\n .8 .3 1\n/END\n";
}

TEST_F(FitReportZavcalc, Hey3ZeroDegreesOfFreedom) {
  const auto out = run_model(hey3());
  // Found by its prefix because the chi-square value itself is not under test here, just the
  // degrees of freedom at the end of the line.
  const int chi = find_prefix(out, "  CHI-SQUARE =");
  ASSERT_GE(chi, 0);
  EXPECT_TRUE(out[static_cast<std::size_t>(chi)].ends_with(" BASED ON       0 DEGREES OF FREEDOM"));
  EXPECT_EQ(out[static_cast<std::size_t>(chi) + 1],
            "  NONPOSITIVE DEGREES OF FREEDOM. PROBABILITY COMPUTATIONS ARE UNDEFINED.");
  expect_in_order(out,
                  {"  NON-NORMED FIT INDEX WILL NOT BE COMPUTED BECAUSE A DEGREES OF FREEDOM IS ZERO.",
                   "  CANNOT COMPUTE BOUNDARY OF CONFIDENCE INTERVAL"},
                  chi);
  // The notice about undefined probabilities replaces the probability line and must not be printed
  // beside it.
  EXPECT_LT(find_prefix(out, "  PROBABILITY VALUE FOR THE CHI-SQUARE STATISTIC IS"), 0);
  const auto zvi = lines("x.zvi");
  const auto ibody = record_body(zvi, "INTEGERS FOR MODEL STATISTICS");
  ASSERT_FALSE(ibody.empty());
  // The fifth 8-column integer, the same field as field(5) in the statistics test.
  EXPECT_EQ(ibody[0].substr(32, 8), "       0");  // degrees of freedom
}

TEST_F(FitReportZavcalc, Hey3BoundParameterGetsItsConditionCode) {
  const auto out = run_model(hey3());
  expect_in_order(out, {"  PARAMETER        CONDITION CODE", "    E1,E1          CONSTRAINED AT LOWER BOUND",
                        "  *** WARNING *** TEST RESULTS MAY NOT BE APPROPRIATE DUE TO CONDITION CODE"});
  const auto zvi = lines("x.zvi");
  const auto ibody = record_body(zvi, "INTEGERS FOR MODEL STATISTICS");
  ASSERT_FALSE(ibody.empty());
  // The second integer is 1 here and 0 for the regular CFA4 solution, so a reader of the file can
  // tell that a condition code was given.
  EXPECT_EQ(ibody[0].substr(8, 8), "       1");
  EXPECT_EQ(ibody[0].substr(32, 8), "       0");
  const auto cond = record_body(zvi, "CONDITION CODE INFORMATION");
  // The interface file carries the parameter's line in the same wording as the listing.
  EXPECT_GE(find_line(cond, "    E1,E1          CONSTRAINED AT LOWER BOUND"), 0);
}

}  // namespace
