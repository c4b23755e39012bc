// The Intraclass Correlation dialogs run through their Analysis command:
// roles, the cluster variable, clusters listed by hand, the options and the
// saved matrix sheets. The numbers of ic8 are worked by hand in
// icc_test.cpp.
#include "statistics/icc_dialogs.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "platform/held_file.h"
#include "sheet_dialog_test_support.h"

namespace {

using stat_test::has_line;
using stat_test::numeric;

// Each test queues a driver for a dialog before the call that opens it: the driver works the
// controls while that call is still running, and the messages and files are checked once the
// command has returned. The matrix sheets land in the startup folder, not beside the data.
class IntraclassDialogs : public stat_test::SheetDialogTest {
 protected:
  // Removes the sheets the tests save under the startup folder. A WITHIN.ZVD left by one test
  // would break the check in OptionsRefuseBadPrefixes that no such file was written.
  void TearDown() override {
    for (const char* name : {"WITHIN.ZVD", "BETWEEN.ZVD", "MYW.ZVD"})
      QFile::remove(desk_test::startup_folder() + QLatin1Char('/') + QLatin1String(name));
    SheetDialogTest::TearDown();
  }
  CZAVGridDoc* open_ic8() {
    return open_columns("ic8.zvd",
                        {numeric("G", {1, 1, 2, 2, 3, 3, 3, 3}), numeric("Y", {1, 3, 2, 6, 4, 8, 5, 7})});
  }
  // G as the cluster variable and Y within, then `more`.
  static void choose_ic8(dlgGridStatIntraClass& d) {
    // Row 0 both times: once G has become the cluster variable it leaves the list, and Y moves up
    // from row 1 to row 0.
    highlight(d.variableList(), {0});
    d.OnSetClusterVariable();
    highlight(d.variableList(), {0});
    d.OnAddWithin();
  }
  // The next options dialog: `set` on it, then Continue.
  static void queue_options(std::function<void(dlgGridStatIntraClassOption&)> set) {
    // Must be called before OnOptions, which opens the dialog the driver waits for. `set` is
    // captured by value because the driver runs after this function has returned.
    queue_dialog_driver([set](QDialog& dialog) {
      auto* d = dynamic_cast<dlgGridStatIntraClassOption*>(&dialog);
      // The ASSERT leaves only this lambda, so a dialog of another type skips `set` and the test
      // goes on with a recorded failure.
      ASSERT_NE(d, nullptr);
      set(*d);
      // A `set` that never got its OnOK accepted must not leave the dialog open; it is then
      // cancelled.
      if (d->result() != QDialog::Accepted) d->reject();
    });
  }
  static QString in_startup(const char* name) {
    return desk_test::startup_folder() + QLatin1Char('/') + QLatin1String(name);
  }
};

TEST_F(IntraclassDialogs, Ic8FromTheMenuWithSavedMatrices) {
  CZAVGridDoc* doc = open_ic8();
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(frame()->update_command(57395).enabled);
  const std::string messages = run_command<dlgGridStatIntraClass>(doc, 57395, [](dlgGridStatIntraClass& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Intraclass Correlation"));
    EXPECT_TRUE(d.byVariable()->isChecked());
    choose_ic8(d);
    EXPECT_EQ(d.clusterVariable()->text(), QStringLiteral("G"));
    // Both columns have left the list: G to the cluster field, Y to the within list.
    EXPECT_EQ(d.variableList()->count(), 0);
    ASSERT_EQ(d.withinList()->count(), 1);
    // Radios 4, 7 and 12 are the initial choices. 7 and 8 exclude each other, and 8 turns on the
    // saving of the two matrix sheets checked below.
    queue_options([](dlgGridStatIntraClassOption& o) {
      EXPECT_EQ(o.prefix()->text(), QStringLiteral("WITHIN"));
      EXPECT_TRUE(o.radio(4)->isChecked());
      EXPECT_TRUE(o.radio(7)->isChecked());
      EXPECT_TRUE(o.radio(12)->isChecked());
      o.radio(8)->click();
      EXPECT_FALSE(o.radio(7)->isChecked());
      o.OnOK();
    });
    d.OnOptions();
    d.OnOK();
  });
  EXPECT_EQ(messages, "MSG -: IntraClass IS DONE !\n");
  const std::string r = report("ic8.zvd");
  // The 2.4000 is (11 - 5) / 2.5 and the 0.4571 is 2.4 / 5.25, so these lines hold only with the
  // divisors N-1 and N-G-1, the initial choice.
  for (const char* line :
       {" Cluster Size ......   2   4", " Number of Clusters    2   1", "          Y    5.0000",
        "          Y   11.0000", "          Y    2.4000", "               0.4571", "               7.1151",
        "Ad Hoc Estimator Constant =    2.5000"})
    EXPECT_TRUE(has_line(r, line)) << line;
  for (const char* name : {"WITHIN.ZVD", "BETWEEN.ZVD"}) {
    EXPECT_EQ(QFileInfo(in_startup(name)).size(), 265) << name;
    // Written, not opened: no window holds it.
    HeldFile probe;
    EXPECT_TRUE(probe.open(in_startup(name))) << name;
  }

  // The within file held open: its message, then the report and the box.
  HeldFile hold;
  // The hold stays until the test ends, so the second run meets it when saving. Only the within
  // file is refused; the between file brings no message.
  ASSERT_TRUE(hold.open(in_startup("WITHIN.ZVD")));
  const std::string held = run_command<dlgGridStatIntraClass>(doc, 57395, [](dlgGridStatIntraClass& d) {
    choose_ic8(d);
    queue_options([](dlgGridStatIntraClassOption& o) {
      o.radio(8)->click();
      o.OnOK();
    });
    d.OnOptions();
    d.OnOK();
  });
  EXPECT_EQ(held, "MSG -: Cannot save file " + in_startup("WITHIN.ZVD").toStdString() +
                      ".\nMSG -: IntraClass IS DONE !\n");
}

// The command runs its own dialog and no other (a second queued driver
// stays unused).
TEST_F(IntraclassDialogs, TheCommandRunsItsDialogAlone) {
  CZAVGridDoc* doc = open_ic8();
  ASSERT_NE(doc, nullptr);
  QStringList opened;
  // With two drivers queued, a second dialog opened by the command would add its title to the list
  // and fail the comparison. Rejecting the first keeps the analysis from running.
  for (int i = 0; i < 2; ++i)
    queue_dialog_driver([&opened](QDialog& dialog) {
      opened << dialog.windowTitle();
      dialog.reject();
    });
  view_of(doc)->OnCmdMsg(57395, nullptr);
  EXPECT_EQ(opened, QStringList{QStringLiteral("Intraclass Correlation")});
}

TEST_F(IntraclassDialogs, OptionsRefuseBadPrefixes) {
  CZAVGridDoc* doc = open_ic8();
  ASSERT_NE(doc, nullptr);
  const std::string messages = run_command<dlgGridStatIntraClass>(doc, 57395, [](dlgGridStatIntraClass& d) {
    choose_ic8(d);
    queue_options([](dlgGridStatIntraClassOption& o) {
      o.radio(8)->click();
      // An empty name, a path, a leading dot, and 26 characters, one over the limit. A refusal
      // leaves the dialog open, so the same dialog takes the next try.
      for (const QString& bad : {QString(), QStringLiteral("../x"), QStringLiteral(".w"), QString(26, 'A')}) {
        o.prefix()->setText(bad);
        o.OnOK();
        EXPECT_NE(o.result(), QDialog::Accepted);
      }
      o.prefix()->setText(QString(25, 'A'));
      o.OnOK();
    });
    d.OnOptions();
    // The longest prefix allowed, 25 characters, reaches the settings as soon as the options are
    // accepted, before any run.
    EXPECT_EQ(d.settings().filePrefix, std::string(25, 'A'));
    // Every opening starts from the initial choices.
    queue_options([](dlgGridStatIntraClassOption& o) {
      EXPECT_EQ(o.prefix()->text(), QStringLiteral("WITHIN"));
      EXPECT_TRUE(o.radio(7)->isChecked());
      o.radio(8)->click();
      // Radio 13 switches to the divisors N and N-G, which take the correlation from 0.4571 to
      // 0.2540.
      o.radio(13)->click();
      o.prefix()->setText(QStringLiteral("MYW"));
      o.OnOK();
    });
    d.OnOptions();
    d.OnOK();
  });
  const std::string refusal = "MSG -:  File prefix must be a file name of 1 to 25 characters!\n";
  EXPECT_EQ(messages, refusal + refusal + refusal + refusal + "MSG -: IntraClass IS DONE !\n");
  EXPECT_EQ(QFileInfo(in_startup("MYW.ZVD")).size(), 265);
  // The prefix replaces the name WITHIN instead of adding a second file.
  EXPECT_FALSE(QFile::exists(in_startup("WITHIN.ZVD")));
  EXPECT_TRUE(has_line(report("ic8.zvd"), "               0.2540"));  // N and N-G
}

TEST_F(IntraclassDialogs, ClusterVariableAndClusterSpecification) {
  CZAVGridDoc* doc = open_ic8();
  ASSERT_NE(doc, nullptr);
  std::vector<QString> entries;
  const std::string messages = run_command<dlgGridStatIntraClass>(doc, 57395, [&](dlgGridStatIntraClass& d) {
    d.variableList()->clearSelection();
    d.OnSetClusterVariable();  // nothing highlighted: nothing happens
    // Two highlighted rows are refused with message 11827 and the cluster field stays empty,
    // whereas no highlight is passed over silently.
    highlight(d.variableList(), {0, 1});
    d.OnSetClusterVariable();
    EXPECT_TRUE(d.clusterVariable()->text().isEmpty());
    choose_ic8(d);
    // Define Cluster takes G back; the entries are checked, then Cancel
    // restores G as the cluster variable.
    queue_dialog_driver([&](QDialog& dialog) {
      auto* c = dynamic_cast<dlgGridStatIntraClassCluster*>(&dialog);
      ASSERT_NE(c, nullptr);
      // 2.7 is cut to 2 and accepted; -1 and 1000000000 fall outside the range; the fourth try
      // fails on both fields and gives two messages from one OnAdd; 999999999 is the largest count
      // accepted.
      const struct {
        const char *clusters, *cases;
      } tries[] = {{"2.7", "3"}, {"-1", "3"}, {"1000000000", "1"}, {"", "abc"}, {"999999999", "999999999"}};
      for (const auto& t : tries) {
        c->clusters()->setText(QString::fromLatin1(t.clusters));
        c->cases()->setText(QString::fromLatin1(t.cases));
        c->OnAdd();
      }
      // The texts are copied out here because the dialog and its list are gone by the time they
      // are compared.
      for (int row = 0; row < c->entries()->count(); ++row)
        entries.push_back(c->entries()->item(row)->text());
      c->reject();
    });
    d.defineCluster()->click();
    EXPECT_EQ(d.clusterVariable()->text(), QStringLiteral("G"));
    EXPECT_EQ(d.variableList()->count(), 0);
    // 1 means clusters from a variable. The entries added before Cancel have no effect, so the
    // OnOK below runs the analysis with G.
    EXPECT_EQ(d.settings().clusterSpec, 1);
    d.OnOK();
  });
  // Each entry is two right-aligned fields of ten characters, clusters then cases.
  EXPECT_EQ(entries, (std::vector<QString>{QStringLiteral("         2         3"),
                                           QStringLiteral(" 999999999 999999999")}));
  EXPECT_EQ(messages,
            "MSG 11827: Please select a cluster variable from the variable list.\n"
            "MSG -:  Number of clusters must be positive, and less than 1000000000!\n"
            "MSG -:  Number of clusters must be positive, and less than 1000000000!\n"
            "MSG -:  Number of clusters must be provided!\n"
            "MSG -:  Number of cases must be an integer!\n"
            "MSG -: IntraClass IS DONE !\n");

  // Clusters of 3 listed twice (2 x 3, 1 x 3): nine cases, ic8 has eight.
  const std::string defined = run_command<dlgGridStatIntraClass>(doc, 57395, [](dlgGridStatIntraClass& d) {
    // Row 1 is Y this time: G stays in the list, since the clusters are to come from the entries
    // and not from a variable.
    highlight(d.variableList(), {1});
    d.OnAddWithin();
    queue_dialog_driver([](QDialog& dialog) {
      auto* c = dynamic_cast<dlgGridStatIntraClassCluster*>(&dialog);
      ASSERT_NE(c, nullptr);
      for (const char* m : {"2", "1"}) {
        c->clusters()->setText(QString::fromLatin1(m));
        c->cases()->setText(QStringLiteral("3"));
        c->OnAdd();
      }
      c->OnOK();
    });
    d.defineCluster()->click();
    // Accepting the entries switches the choice away from the cluster variable.
    EXPECT_FALSE(d.byVariable()->isChecked());
    // A total that does not fit the sheet is still accepted here; it is refused only when the main
    // dialog's OnOK prepares the clusters.
    EXPECT_EQ(d.settings().caseCount, 9);
    d.OnOK();
  });
  // The refusal stands alone: without the completion message, no analysis was run.
  EXPECT_EQ(defined, "MSG -: Total clustered cases (9) must equal number of used cases (8)\n");
}

}  // namespace
