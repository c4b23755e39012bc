// The general linear model's design: terms up to the order where the
// columns pass 1000, letters, effect codes, 64-bit cell codes, and the
// refusals that stop a run before its report.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <algorithm>
#include <fstream>

#include "statistics/glm_model.h"
#include "statistics_test_support.h"

namespace {

using stat_test::numeric;

class GlmDesign : public stat_test::StatisticsTest {
 protected:
  // Builds the record that a dialog would otherwise fill. Numbers count from 1 and every sheet
  // here has Y first, so grouping variables start at 2. Of the counts only that of the dependents
  // is set.
  static GlmAnalysisRecord settings(std::vector<std::int32_t> dependents, std::vector<std::int32_t> groups,
                                    std::vector<std::int32_t> covariates = {}) {
    GlmAnalysisRecord record;
    record.dependent_numbers = std::move(dependents);
    record.grouping_numbers = std::move(groups);
    record.covariate_numbers = std::move(covariates);
    record.dependents = static_cast<std::int64_t>(record.dependent_numbers.size());
    record.dependent_name = "Y";
    return record;
  }
  // Runs the design phases; 0 when all passed.
  static int design(DataSheetAccess& sheet, GlmAnalysisRecord& record) {
    // Each phase works on what the one before left in the record, so the order is fixed and the
    // first failure stops the chain. The 2 is this helper's own sign that a phase before the
    // design failed.
    if (prepare_glm_data(sheet, record) != 0 || count_glm_terms(record) != 0 ||
        build_glm_terms(sheet, record) != 0)
      return 2;
    return build_glm_design(sheet, record);
  }
  // The work folder is searched too, so that a report written to the wrong place is found as well.
  QStringList reports() const {
    return QDir(output_folder()).entryList({QStringLiteral("*.out")}, QDir::Files) +
           QDir(work_folder()).entryList({QStringLiteral("*.out")}, QDir::Files);
  }
};

// Eleven categories per factor: 10 columns a main effect, 100 a two-way
// term, 1000 a three-way one.
TEST_F(GlmDesign, TermsStopAfterTheOrderThatPassesAThousandColumns) {
  std::vector<double> levels, y;
  // Every factor gets the same eleven levels. The cases would not do for a fit, but only the
  // number of categories matters for counting terms and columns.
  for (int i = 0; i < 11; ++i) {
    levels.push_back(i + 1);
    y.push_back(i % 3);
  }
  struct Case {
    int factors;
    std::int64_t columns, terms;
    int order;
  };
  // Three factors give 1 + 30 + 300 + 1000 = 1331 columns in 1 + 3 + 3 + 1 = 8 terms. Four have
  // only 641 columns after the two-way terms, so the third order still comes in: 1 + 40 + 600 +
  // 4000 = 4641 in 15 terms. That passes 1000, and the four-way term is left out.
  for (const Case c : {Case{3, 1331, 8, 3}, Case{4, 4641, 15, 3}}) {
    SCOPED_TRACE(c.factors);
    std::vector<zav_fixture::Variable> variables{numeric("Y", y)};
    std::vector<std::int32_t> groups;
    for (int f = 0; f < c.factors; ++f) {
      variables.push_back(numeric(std::string(1, static_cast<char>('A' + f)), levels));
      groups.push_back(f + 2);
    }
    CZAVGridDoc& doc = open_sheet("eleven" + std::to_string(c.factors) + ".zvd", variables);
    DocumentSheetAccess sheet(doc);
    GlmAnalysisRecord record = settings({1}, groups);
    ASSERT_EQ(prepare_glm_data(sheet, record), 0);
    ASSERT_EQ(count_glm_terms(record), 0);
    EXPECT_EQ(record.highest_order, c.order);
    EXPECT_EQ(record.design_columns, c.columns);
    EXPECT_EQ(record.terms, c.terms);
  }
}

TEST_F(GlmDesign, LettersNamesAndEffectCodes) {
  CZAVGridDoc& doc =
      open_sheet("ages.zvd", {numeric("Y", {1, 4, 2, 6, 3, 5, 9, 2, 4, 7, 3, 8}),
                              numeric("AGE", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}),
                              numeric("AREA", {1, 1, 2, 2, 3, 3, 1, 1, 2, 2, 3, 3}),
                              numeric("SEX", {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}),
                              numeric("WEIGHT", {60, 62, 70, 71, 55, 80, 66, 59, 73, 68, 77, 64})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2, 3, 4});
  ASSERT_EQ(design(sheet, record), 0);
  EXPECT_EQ(record.term_names, (std::vector<std::string>{"Constant", "AGE (A)", "AREA (B)", "SEX (C)", "A.B",
                                                         "A.C", "B.C", "A.B.C"}));
  // A factor takes one column less than it has categories, and a product term takes the product: 1
  // + (1 + 2 + 1) + (2 + 1 + 2) + 2 = 12.
  ASSERT_EQ(record.design_columns, 12);
  EXPECT_EQ(std::vector<std::string>(record.column_names.begin(), record.column_names.begin() + 8),
            (std::vector<std::string>{"Intercept", "A1", "B1", "B2", "C1", "A1.B1", "A1.B2", "A1.C1"}));
  EXPECT_EQ(record.column_names.back(), "A1.B2.C1");
  // Case 5: AGE 1, AREA 3 (the last category), SEX 1.
  const double* row = record.design_rows.data() + 4 * 12;
  EXPECT_EQ(std::vector<double>(row, row + 12),
            (std::vector<double>{1, 1, -1, -1, 1, -1, -1, 1, -1, -1, -1, -1}));

  GlmAnalysisRecord weight = settings({1}, {2}, {5});
  ASSERT_EQ(design(sheet, weight), 0);
  EXPECT_EQ(weight.term_names, (std::vector<std::string>{"Constant", "AGE (A)", "WEIGHT"}));
  EXPECT_EQ(weight.column_names, (std::vector<std::string>{"Intercept", "A1", "WEIGHT"}));
  EXPECT_EQ(weight.level_labels, (std::vector<std::string>{"A1", "W"}));
  EXPECT_EQ(weight.term_kinds, (std::vector<std::int32_t>{kTermIntercept, kTermMainEffect, kTermCovariate}));
  // A covariate enters the design with its plain value. With three columns a row, this is the
  // third column of case 3, whose weight is 70.
  EXPECT_EQ(weight.design_rows[2 * 3 + 2], 70.0);
}

// Eight factors of 15 categories: case k's code is (k - 1)(15^8 - 1)/14,
// past the 32-bit range from case 13 on.
TEST_F(GlmDesign, CellCodesAreSixtyFourBit) {
  std::vector<double> k, y;
  for (int i = 1; i <= 15; ++i) {
    k.push_back(i);
    y.push_back(i * i % 7);
  }
  std::vector<zav_fixture::Variable> variables{numeric("Y", y)};
  std::vector<std::int32_t> groups;
  for (int f = 0; f < 8; ++f) {
    variables.push_back(numeric("G" + std::to_string(f), k));
    groups.push_back(f + 2);
  }
  CZAVGridDoc& doc = open_sheet("eight.zvd", variables);
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, groups);
  ASSERT_EQ(prepare_glm_data(sheet, record), 0);
  // All eight factors hold the same category, so the code is a base-15 number with eight equal
  // digits, i * 183063616. For i = 12, case 13, that is 2196763392, above the signed 32-bit limit
  // of 2147483647.
  for (int i = 0; i < 15; ++i) EXPECT_EQ(record.cell_codes[static_cast<std::size_t>(i)], i * 183063616LL);
  EXPECT_EQ(record.cell_codes[14], 2562890624LL);
  // The codes are overwritten in place by consecutive cell numbers, so the raw ones have to be
  // checked before this call. Only the 15 cells that occur are numbered, out of 15^8 possible
  // ones.
  number_occupied_cells(record);
  EXPECT_EQ(record.cells, 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(record.cell_codes[static_cast<std::size_t>(i)], i);
}

TEST_F(GlmDesign, RefusalsWriteNothing) {
  std::vector<double> sixteen, y16;
  for (int i = 0; i < 32; ++i) {
    // Integer division puts two cases in each category: 32 cases make the 16 categories 0 to 15,
    // one too many. The first 30 cases make exactly 15, the most allowed.
    sixteen.push_back(i / 2);
    y16.push_back(i % 5);
  }
  std::vector<double> fifteen(sixteen.begin(), sixteen.begin() + 30), y15(y16.begin(), y16.begin() + 30);
  struct Case {
    const char* name;
    std::vector<double> y, group;
    // An empty list means the whole sheet. The "row" case selects row 2 alone, which leaves a
    // single used case.
    std::vector<int> selected;
    const char* message;
  };
  const Case cases[] = {
      {"g16", y16, sixteen, {}, "MSG -: Grouping variable GROUP has more than 15 categories.\n"},
      {"g15", y15, fifteen, {}, "MSG -: ANOVA IS DONE !\n"},
      {"one", {1, 2, 3}, {4, 4, 4}, {}, "MSG -: Grouping variable GROUP is a constant.\n"},
      {"flat", {999, 1001, 1000, 1000}, {1, 1, 2, 2}, {}, "MSG -: Dependent variable is constant!\n"},
      {"row", {1, 2, 3, 4}, {1, 1, 2, 2}, {2}, "MSG -:  Fewer than two used cases were found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZAVGridDoc& doc =
        open_sheet(std::string(c.name) + ".zvd", {numeric("Y", c.y), numeric("GROUP", c.group)});
    DocumentSheetAccess sheet(doc, c.selected);
    GlmAnalysisRecord record = settings({1}, {2});
    record.covariance_structure = kUnstructured;
    bool done = false;
    EXPECT_EQ(messages_of([&] { done = run_glm_analysis(sheet, record); }), c.message);
    EXPECT_EQ(done, std::string(c.name) == "g15");
    EXPECT_EQ(reports().size(), std::string(c.name) == "g15" ? 1 : 0)
        << reports().join(QLatin1Char(' ')).toStdString();
    // Only g15 writes a report. It is removed so that the cases after it can again expect none.
    if (done) QFile::remove(QDir(output_folder()).absoluteFilePath(reports().front()));
  }
}

// Without OutputPath the report lies beside the sheet, not in the current
// folder.
TEST_F(GlmDesign, TheReportLiesBesideTheSheet) {
  set_installation(QStringLiteral("ProductName=ZAV\n"));
  CZAVGridDoc& doc = open_sheet("oneway.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                               numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2});
  record.covariance_structure = kUnstructured;
  EXPECT_EQ(messages_of([&] { run_glm_analysis(sheet, record); }), "MSG -: ANOVA IS DONE !\n");
  EXPECT_TRUE(QFile::exists(dir_.path() + QStringLiteral("/oneway.zvd01Mar03140509.out")));
  // The report lies in the sheet's folder, which reports() does not search, so an empty list means
  // that no second copy went elsewhere.
  EXPECT_TRUE(reports().isEmpty());
}

// A report that cannot be written (OutputPath names a plain file) is told,
// and the run shows no completion box.
TEST_F(GlmDesign, AFailedWriteShowsNoCompletion) {
  const QString blocker = dir_.path() + QStringLiteral("/blocker");
  ASSERT_TRUE(zav_fixture::write_file(blocker.toStdString(), zav_fixture::Bytes{'x'}));
  set_installation(QStringLiteral("ProductName=ZAV\nOutputPath=%1\n").arg(blocker));
  CZAVGridDoc& doc = open_sheet("onewayw.zvd", {numeric("Y", {4, 5, 6, 5, 7, 8, 9, 8, 3, 4, 5, 4}),
                                                numeric("GROUP", {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3})});
  DocumentSheetAccess sheet(doc);
  GlmAnalysisRecord record = settings({1}, {2});
  record.covariance_structure = kUnstructured;
  bool done = true;
  const std::string said = messages_of([&] { done = run_glm_analysis(sheet, record); });
  EXPECT_FALSE(done);
  // The failed write shows in the return value and the message; the status still is the one the
  // analysis ended with.
  EXPECT_EQ(record.status, kGlmConvergence);
  EXPECT_EQ(said.find("ANOVA IS DONE"), std::string::npos) << said;
  EXPECT_NE(said.find((blocker + QStringLiteral("/onewayw.zvd")).toStdString()), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  // The run must not fall back to the sheet's own folder when OutputPath fails.
  EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("*.out")}, QDir::Files), QStringList{});
}

#if defined(__SANITIZE_ADDRESS__)
#define ZAV_GLM_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature. The test stands in an #if of its own because
// a preprocessor without that operator could not parse it in the condition above.
#define ZAV_GLM_UNDER_SANITIZER 1
#endif
#endif

// Four grouping variables of 11 categories give 4641 columns, whose GLS
// matrix alone needs some 86 MB: in a child whose address space may grow by
// 48 MiB only, the run says so and writes nothing.
TEST_F(GlmDesign, AFailedAllocationWritesNoReport) {
#ifdef ZAV_GLM_UNDER_SANITIZER
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
  std::vector<double> y, a, b, c, d;
  // 3, 5 and 7 share no divisor with 11, so each of the four variables runs through all 11
  // categories in every 11 cases.
  for (int i = 0; i < 44; ++i) {
    y.push_back(i % 7 + 0.5 * (i % 3));
    a.push_back(i % 11);
    b.push_back((i * 3) % 11);
    c.push_back((i * 5) % 11);
    d.push_back((i * 7) % 11);
  }
  CZAVGridDoc& doc = open_sheet(
      "big.zvd", {numeric("Y", y), numeric("A", a), numeric("B", b), numeric("C", c), numeric("D", d)});
  const std::string log = dir_.path().toStdString() + "/child.txt";
  // The limit holds for a whole process and a lowered hard limit cannot simply be raised again, so
  // the run happens in a child. The child has the opened sheet through its copy of the parent's
  // memory.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Messages go to standard error; pointing descriptor 2 at the file lets the parent read them
    // once the child has ended.
    dup2(fd, 2);
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    // The first number in statm is the process's total size in pages. Times the page size it gives
    // the address space already in use, to which 48 MiB are added, so the sheet's smaller needs
    // still fit.
    statm >> pages;
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
    const rlimit r{limit, limit};
    setrlimit(RLIMIT_AS, &r);
    DocumentSheetAccess sheet(doc);
    GlmAnalysisRecord record = settings({1}, {2, 3, 4, 5});
    record.covariance_structure = kUnstructured;
    const bool done = run_glm_analysis(sheet, record);
    // _exit skips destructors and exit handlers, so the child does not clean up the folder and the
    // test run that belong to the parent. The code is turned round: 0 means that the run was
    // refused as expected.
    _exit(done ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal, for instance after an uncaught std::bad_alloc, fails here; the
  // shortage has to be handled and told.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(log);
  const std::string messages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(messages, "MSG -:  Do not have enough memory space\n");
  EXPECT_TRUE(reports().isEmpty());
#endif
}

}  // namespace
