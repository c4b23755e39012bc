#include <QAction>
#include <QFile>
#include <QMdiArea>
#include <QMenuBar>

#include "../desk_test_support.h"

namespace {

using desk_test::DeskTest;

class FileOpenTest : public DeskTest {
 protected:
  // The next File Open chooses `path` with filter `index`; records the
  // filter index the dialog started on.
  void choose(const QString& path, int index) {
    // Path and index are captured by value because the prompter runs after choose has returned.
    // Returning true stands for an accepted dialog. The starting index is appended at every call,
    // so a test can compare one opening with the next, while the filter list is simply replaced.
    frame()->set_open_file_prompter(
        [this, path, index](const QStringList& filters, int initial, QString* out, int* chosen) {
          filters_ = filters;
          initial_.push_back(initial);
          *out = path;
          *chosen = index;
          return true;
        });
  }
  // Counts the child windows of the main frame; the tests let pending events run before most
  // counts so that windows being opened or closed have settled.
  int windows() const { return static_cast<int>(frame()->mdi_area()->subWindowList().size()); }

  QStringList filters_;
  std::vector<int> initial_;
};

TEST_F(FileOpenTest, PathAndTitleKeepTheirCaseAndAnOpenFileIsActivated) {
  // The mixed-case name shows that neither the path nor the title is folded to one case.
  const QString path = write_sheet("Run1.ZVD", zav_fixture::f3_sheet());
  ASSERT_TRUE(QFile::link(path, dir_.path() + QStringLiteral("/link.zvd")));
  choose(path, 0);
  frame()->route_command(57601);
  desk_test::process_events();
  ASSERT_EQ(windows(), 1);
  CZAVGridDoc* doc = dynamic_cast<CZAVGridDoc*>(CDocManager::instance().all_documents().front());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetPathName(), path);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Run1.ZVD"));
  // Opening a sheet switches the frame to the data sheet menu, whose headings are compared in
  // order.
  EXPECT_EQ(frame()->current_menu(), 133);
  QStringList menus;
  for (QAction* a : frame()->menuBar()->actions()) menus << a->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Data", "Data &Plot", "&Analysis", "&Build_ZAV",
                                "&Window", "&Help"}));
  EXPECT_TRUE(frame()->windowTitle().startsWith(QStringLiteral("ZAV 6.3 for Linux")));

  // Again, and through a symbolic link: the same window.
  frame()->route_command(57601);
  // The link has another name but leads to the same file, so the open document is found again, and
  // the recent list still begins with the real path, not the link.
  choose(dir_.path() + QStringLiteral("/link.zvd"), 0);
  frame()->route_command(57601);
  desk_test::process_events();
  EXPECT_EQ(windows(), 1);
  EXPECT_EQ(CDocManager::instance().all_documents().size(), 1u);
  EXPECT_EQ(app_->recent_files().value(0), path);
}

// A chart file opens a plot window (its chart is read when it first draws);
// a data sheet that is none opens no window.
TEST_F(FileOpenTest, ChartFilesOpenAPlotWindowRefusedFilesNone) {
  const QString chart = dir_.path() + QStringLiteral("/plot.chf");
  // Ten zero bytes are no real chart, yet the window opens, because nothing is read from the file
  // at this point.
  zav_fixture::write_file(chart.toStdString(), zav_fixture::Bytes(10, 0));
  choose(chart, 9);
  frame()->route_command(57601);
  EXPECT_EQ(CDocManager::instance().find_template(138)->documents().size(), 1u);
  // Closes the plot window so that the count after the refused sheet starts from zero.
  CDocManager::instance().CloseAllDocuments();
  desk_test::process_events();
  EXPECT_EQ(windows(), 0);

  const QString bad = dir_.path() + QStringLiteral("/short.zvd");
  // A hundred zero bytes under the data sheet filter: the format check refuses them with a
  // message.
  zav_fixture::write_file(bad.toStdString(), zav_fixture::Bytes(100, 0));
  choose(bad, 0);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57601); }), "MSG -: Unexpected file format.\n");
  EXPECT_EQ(windows(), 0);
}

// A new user's first import: a copy of the example raw-data file, the
// dialog's defaults and Yes for the names, then the sheet beside it.
TEST_F(FileOpenTest, ImportedFilesOpenAsTheDataSheetBesideThem) {
  // The sheet is written next to the raw file, so the import works on a copy in the test's own
  // directory.
  const QString raw = dir_.path() + QStringLiteral("/survey.dat");
  ASSERT_TRUE(QFile::copy(QStringLiteral(ZAV_EXAMPLES_DIR "/survey.dat"), raw));
  choose(raw, 2);
  const std::string out = messages_of([this] { frame()->route_command(57601); });
  EXPECT_EQ(
      out, "MSG 11005: String characters found on the first case, treat this record as variable names?\\n\n");
  desk_test::process_events();
  ASSERT_EQ(windows(), 1);
  auto* doc = dynamic_cast<CZAVGridDoc*>(CDocManager::instance().all_documents().front());
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("survey.zvd"));
  // The expected sheet is built independently by the fixture and compared byte for byte with the
  // written file, so names, values, types and header all have to agree.
  zav_fixture::Sheet want;
  want.fileName = "survey.zvd";
  want.programId = "ZOZAZUZAR";
  want.variables = {zav_fixture::Variable::numeric("AGE", {31, 45}),
                    zav_fixture::Variable::numeric("SEX", {1, 2}),
                    zav_fixture::Variable::numeric("WEIGHT", {70.5, 150}),
                    zav_fixture::Variable::string("NAME", 8, {"Ann", "Bob"})};
  EXPECT_TRUE(zav_fixture::read_file((dir_.path() + QStringLiteral("/survey.zvd")).toStdString()) ==
              zav_fixture::build_zvd(want));
  // The temporary file must be gone both from the working directory, which the bare name refers
  // to, and from the folder of the raw file.
  EXPECT_FALSE(QFile::exists(QStringLiteral("TAVOBODY&&.TMP")));
  EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/TAVOBODY&&.TMP")));

  // Each kind that fails says why and opens nothing.
  const QString sim = dir_.path() + QStringLiteral("/run.zvt");
  zav_fixture::write_file(sim.toStdString(), zav_fixture::Bytes{'1', '\n'});
  choose(sim, 8);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57601); }),
            "MSG 11056: Try to open a simulation outcome or ZVT file without a codebook.\n");
  // The importer says what it found, File Open that the file could not be read.
  const QString uneven = dir_.path() + QStringLiteral("/uneven.dat");
  // Two values in the first row and three in the second: the importer reports the mismatch first,
  // then File Open adds its own message, and the order is part of the check.
  zav_fixture::write_file(uneven.toStdString(),
                          zav_fixture::Bytes{'1', ' ', '2', '\n', '1', ' ', '2', ' ', '3', '\n'});
  choose(uneven, 2);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57601); }),
            "MSG 11004: Not all cases have the same number of variables.\n"
            "MSG 11003: Input rawdata file read error.  Please verify if format or delimitor are specified "
            "correctly.\n");
  const QString sav = dir_.path() + QStringLiteral("/x.sav");
  // The bytes are all 7, so the file is not recognised as an SPSS file.
  zav_fixture::write_file(sav.toStdString(), zav_fixture::Bytes(100, 7));
  choose(sav, 4);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57601); }),
            "MSG 11012: Error in opening this SPSS file.\\n\n");
  const QString cov = dir_.path() + QStringLiteral("/m.cov");
  // Three rows of two numbers are not square, so they cannot be a covariance matrix.
  const std::string matrix = "1 2\n3 4\n5 6\n";
  zav_fixture::write_file(cov.toStdString(), zav_fixture::Bytes(matrix.begin(), matrix.end()));
  choose(cov, 7);
  EXPECT_EQ(messages_of([this] { frame()->route_command(57601); }),
            "MSG 11002: Input covariance matrix read error.  Please verify if the matrix is correct.\n");
  // Lets any window still on its way appear before the count; the one remaining is the survey
  // sheet from the successful import.
  desk_test::process_events();
  EXPECT_EQ(windows(), 1);
  // A failed import must not leave a half-made sheet beside its source.
  EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/x.zvd")));
  EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/run.zvd")));
  EXPECT_FALSE(QFile::exists(dir_.path() + QStringLiteral("/uneven.zvd")));
}

TEST_F(FileOpenTest, TheNextFileOpenStartsOnTheLastAcceptedFilter) {
  const QString model = dir_.path() + QStringLiteral("/m.zvm");
  zav_fixture::write_file(model.toStdString(), zav_fixture::Bytes(4, 0));
  choose(model, 1);
  // The captured messages are dropped here, since only the filter on which each dialog starts
  // matters. The first starts on 0, and the second on 1, the filter accepted the first time.
  messages_of([this] { frame()->route_command(57601); });
  messages_of([this] { frame()->route_command(57601); });
  ASSERT_GE(initial_.size(), 2u);
  EXPECT_EQ(initial_[0], 0);
  EXPECT_EQ(initial_[1], 1);
  ASSERT_EQ(filters_.size(), 11);
  EXPECT_TRUE(filters_[0].startsWith(QStringLiteral("ZAV System Data(*.ZVD) ")));
  EXPECT_TRUE(filters_[1].startsWith(QStringLiteral("ZAV Model Files(*.ZVM) ")));
  // File names are case-sensitive on Linux, so the pattern in the last parentheses accepts both
  // cases of every letter in the extension.
  EXPECT_TRUE(filters_[0].endsWith(QStringLiteral("(*.[Zz][Vv][Dd])")));
  // The last of the eleven filters, index 10, uses a bare star, which also matches names without a
  // dot.
  EXPECT_EQ(filters_[10], QStringLiteral("All Files(*.*) (*)"));
}

}  // namespace
