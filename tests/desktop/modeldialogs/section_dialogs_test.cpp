// The section dialogs of Build_ZAV (print, technical, output, save data,
// simulation, reliability, factor analysis, constraints, inequality, LM and
// Wald tests), run headless on a group record with equations (the nine
// ability tests, three factors) and driven by their controls' object names.
// "Lines" are lines of the command text built from the records afterwards.
#include "modeldialogs/section_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>

#include "desktop/desk_test_support.h"
#include "desktop/documents/hs9d_model.h"
#include "documents/command_text_builder.h"
#include "documents/model_document.h"
#include "documents/section_commands.h"
#include "modeldialogs/modeldialogs.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace {

// Runs each section dialog directly on a group of the model `m`, without a window. A test opens a
// dialog on a group, works its controls by id, and ends it with ok() or reject(); a confirmed
// dialog writes into `m`, from which lines() and dump() build the command text afresh. Messages go
// to stderr in headless mode, which is why tests capture that stream to read them. Steps that a
// command adds after OK are called by hand where a test needs them.
class SectionDialogs : public ::testing::Test {
 protected:
  // Drivers and answers are cleared so that none queued by an earlier test can act on this test's
  // dialogs. The application must exist before any widget is built.
  void SetUp() override {
    desk_test::application();
    set_headless(true);
    clear_message_answers();
    clear_dialog_drivers();
    m = hs9d::model();
  }

  // Opens `d` on group `g` of the model (its tables too, where it lists).
  template <typename Dialog>
  void open(Dialog& d, int g = 0) {
    // The check is made on the static type, so it works only when `d` is passed as its own class.
    // Through a CZAVSectionDialog reference the tables would not be set, and the caller has to set
    // `contents` itself. The tables go in before OnInitDialog, which fills the lists.
    if constexpr (std::is_base_of_v<ModelTablesInput, Dialog>) d.contents = &m;
    d.attach_record(&m.groupList[static_cast<std::size_t>(g)]);
    ASSERT_TRUE(d.OnInitDialog());
  }
  template <typename W = QWidget>
  static W* w(QWidget& d, int id) {
    // Controls carry their resource id as object name, so id 1005 is found as "1005". `W` must fit
    // the widget's class, because findChild also gives null for a widget of another type.
    W* c = d.findChild<W*>(QString::number(id));
    EXPECT_NE(c, nullptr) << id;
    return c;
  }
  static void click(QWidget& d, int id) { w<QAbstractButton>(d, id)->click(); }
  static void type(QWidget& d, int id, const char* text) {
    w<QLineEdit>(d, id)->setText(QString::fromLatin1(text));
  }
  static QString text(QWidget& d, int id) { return w<QLineEdit>(d, id)->text(); }
  static void select(QWidget& d, int id, std::initializer_list<int> rows) {
    QListWidget* l = w<QListWidget>(d, id);
    // Clearing first makes `rows` the whole selection. Each row must exist, as item() returns null
    // for one out of range, such as the -1 of a failed indexOf.
    l->clearSelection();
    for (int r : rows) l->item(r)->setSelected(true);
  }
  static QStringList items(QWidget& d, int id) {
    QStringList out;
    QListWidget* l = w<QListWidget>(d, id);
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  // OK; the messages it showed.
  static std::string ok(CZAVSectionDialog& d) {
    // GoogleTest allows one stderr capture at a time, so ok() must not be called while a test has
    // its own capture running.
    testing::internal::CaptureStderr();
    d.accept();
    return testing::internal::GetCapturedStderr();
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    // The text is built again from `m` on each call, so it shows confirmed changes but nothing of
    // a dialog still open.
    std::istringstream in(BuildCommandText(m, 0, false).text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Whether the lines hold `run` as consecutive lines.
  bool holds(std::initializer_list<std::string> run) const {
    const std::vector<std::string> all = lines();
    const std::vector<std::string> want(run);
    // Lines are compared whole, so a line that merely contains the wanted text does not match, and
    // neither does a run broken by another line.
    return std::search(all.begin(), all.end(), want.begin(), want.end()) != all.end();
  }
  bool holds_line(const std::string& line) const { return holds({line}); }
  std::string dump() const { return BuildCommandText(m, 0, false).text; }

  // A model of two groups: group 2 a copy of group 1 in its own slot.
  void two_groups() {
    // Group numbers in the record count from 0, so the second group gets 1. The group count has to
    // be raised in both records, and the equation and covariance tables are kept per group slot,
    // so they are copied as well.
    ModelGroup second = m.groupList[0];
    set(second.record, SpecificationsRecord::groupNumber, 1);
    m.groupList.push_back(std::move(second));
    for (ModelGroup& g : m.groupList) set(g.record, GroupRecordHeader::groupCount, 2);
    m.equationTables[1] = m.equationTables[0];
    m.covarianceTables[1] = m.covarianceTables[0];
  }

  ModelContents m;
};

// Sets every edit, selects every list row, clicks every button but OK and
// Cancel (the LM test's sub-dialogs open headless and take OK), then
// cancels: the model's bytes stay as they were.
void exercise_and_cancel(CZAVSectionDialog& d) {
  // Edits and lists are filled before any button is clicked, so that buttons which add or move
  // entries have something to work on.
  for (QLineEdit* e : d.findChildren<QLineEdit*>()) e->setText(QStringLiteral("7"));
  for (QComboBox* c : d.findChildren<QComboBox*>()) c->setCurrentIndex(1);
  for (QListWidget* l : d.findChildren<QListWidget*>())
    for (int i = 0; i < l->count(); ++i) l->item(i)->setSelected(true);
  testing::internal::CaptureStderr();
  // The second round fetches the buttons again and reaches those that the first round enabled. It
  // also clicks check boxes a second time, so both directions of a switch are run.
  for (int round = 0; round < 2; ++round)
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (b->isEnabled() && b->text() != QLatin1String("OK") && b->text() != QLatin1String("Cancel"))
        b->click();
  testing::internal::GetCapturedStderr();
  d.reject();
}

// Compares the bytes the model would have on file, so a change in any saved record or table is
// noticed, even one the command text does not show.
TEST_F(SectionDialogs, CancelAfterEveryControlLeavesTheModelFileAsItWas) {
  two_groups();
  set(m.groupList[0].record, GroupRecordHeader::groupCount, 1);  // one group for the single-group dialogs
  // The dialogs are made by factories, each only when its turn comes. They are held by their base
  // class, so open() could not tell which of them need the model's tables; those factories set
  // `contents` themselves.
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<CZAVSectionDialog>()>>> dialogs = {
      {"print", [] { return std::make_unique<dlgZAVPrint>(); }},
      {"technical", [] { return std::make_unique<dlgZAVTechnical>(); }},
      {"output", [] { return std::make_unique<dlgZAVOutput>(); }},
      {"save data", [] { return std::make_unique<dlgZAVSaveData>(); }},
      {"simulation", [] { return std::make_unique<dlgZAVSimulation>(); }},
      {"reliability", [] { return std::make_unique<dlgZAVReliability>(); }},
      {"factor analysis", [] { return std::make_unique<dlgZAVEFA>(); }},
      {"single constraints",
       [this] {
         auto d = std::make_unique<dlgZAVSingleConstraints>();
         d->contents = &m;
         return d;
       }},
      {"inequality",
       [this] {
         auto d = std::make_unique<dlgZAVInequality>();
         d->contents = &m;
         return d;
       }},
      {"wald",
       [this] {
         auto d = std::make_unique<dlgZAVWaldTest>();
         d->contents = &m;
         return d;
       }},
      {"lm test",
       [this] {
         auto d = std::make_unique<dlgZAVLMtest>();
         d->contents = &m;
         return d;
       }},
  };
  const QByteArray before = model_file_bytes(m);
  for (const auto& [name, make] : dialogs) {
    SCOPED_TRACE(name);
    std::unique_ptr<CZAVSectionDialog> d = make();
    d->attach_record(&m.groupList[0]);
    ASSERT_TRUE(d->OnInitDialog());
    exercise_and_cancel(*d);
    EXPECT_FALSE(d->confirmed());
    EXPECT_EQ(model_file_bytes(m), before);
  }
  // The multiple-group dialog, on the second group, with cross-group
  // constraints wanted (it opens with statements of its own).
  for (ModelGroup& g : m.groupList) set(g.record, GroupRecordHeader::groupCount, 2);
  // A new reference is needed here, because the group counts were just set back to 2 and the
  // earlier bytes hold 1 for the first group.
  const QByteArray twoGroups = model_file_bytes(m);
  dlgZAVMultiConstraints multi;
  multi.contents = &m;
  multi.crossGroups = true;
  multi.attach_record(&m.groupList[1]);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(multi.OnInitDialog());
  testing::internal::GetCapturedStderr();
  // The dialog must already hold statements of its own making, or the cancel would not prove that
  // these stay out of the model too.
  EXPECT_FALSE(items(multi, 16).isEmpty());
  exercise_and_cancel(multi);
  EXPECT_EQ(model_file_bytes(m), twoGroups);
}

// Three levels are kept apart: the sub-dialog works on its own copy, its OK changes the main
// dialog's working copy, and only the main dialog's OK would reach the model.
TEST_F(SectionDialogs, LmSubDialogConfirmedUnderACancelledParentChangesNothing) {
  const QByteArray before = model_file_bytes(m);
  dlgZAVLMtest d;
  open(d);
  queue_dialog_driver([](QDialog& sub) {
    auto* s = dynamic_cast<CZAVSectionDialog*>(&sub);
    ASSERT_NE(s, nullptr);
    select(sub, 110, {3});  // E1 (independent)
    select(sub, 111, {4});  // E2
    click(sub, 114);
    s->accept();
  });
  click(d, 33);
  // Each sub-dialog cancelled after every control leaves the main
  // dialog's copy as it was.
  const ModelGroup held = d.working_copy()->group();
  for (int opener : {33, 34}) {
    SCOPED_TRACE(opener);
    queue_dialog_driver([](QDialog& sub) { exercise_and_cancel(dynamic_cast<CZAVSectionDialog&>(sub)); });
    click(d, opener);
    // model_file_bytes takes a whole model, so each group is put alone into an empty one to be
    // compared.
    ModelContents a, b;
    a.groupList.push_back(held);
    b.groupList.push_back(d.working_copy()->group());
    EXPECT_EQ(model_file_bytes(a), model_file_bytes(b));
  }
  // The main dialog's copy holds the pair; the group does not.
  EXPECT_EQ(count_entries(d.working_copy()->group().lmAprioriList), 1);
  EXPECT_EQ(count_entries(m.groupList[0].lmAprioriList), 0);
  d.reject();
  EXPECT_EQ(model_file_bytes(m), before);
}

// The edit shows the number in short form while the command text has six decimals: 0.0001 is shown
// as "0.0001" and written as CONV=0.000100.
TEST_F(SectionDialogs, TechnicalReadsWholeNumbersAndReopensWithoutLosingBits) {
  dlgZAVTechnical d;
  open(d);
  EXPECT_EQ(text(d, 1291), "1e-06");  // the model's CONV=0.000001
  click(d, 1284);
  type(d, 1285, "1000");
  type(d, 1291, "0.0001");
  click(d, 1292);
  type(d, 1293, "1e-7");
  EXPECT_EQ(ok(d), "");
  ASSERT_TRUE(d.confirmed());
  EXPECT_TRUE(holds_line("ITER=1000;")) << dump();
  EXPECT_TRUE(holds_line("CONV=0.000100;")) << dump();
  const QByteArray confirmed = model_file_bytes(m);

  dlgZAVTechnical again;
  open(again);
  EXPECT_EQ(text(again, 1291), "0.0001");
  // Six decimals would turn 1e-7 into zero, so its return as 1e-07 shows that the record keeps the
  // value itself and not the rounded text.
  EXPECT_EQ(text(again, 1293), "1e-07");
  EXPECT_EQ(text(again, 1285), "1000");
  // OK on an untouched dialog must write back the same bytes; a value that lost precision on its
  // way through the edit would show here.
  EXPECT_EQ(ok(again), "");
  EXPECT_EQ(model_file_bytes(m), confirmed);

  dlgZAVTechnical tooMany;
  open(tooMany);
  type(tooMany, 1287, "40000");
  EXPECT_EQ(ok(tooMany), "MSG -: The number is out of range.\n");
  EXPECT_FALSE(tooMany.confirmed());
  EXPECT_EQ(model_file_bytes(m), confirmed);
}

TEST_F(SectionDialogs, OutputShowsItsFileAndSaveDataReadsWholeCounts) {
  set(m.groupList[0].record, OutputRecord::outputDataFile, "RES.ZVT");
  dlgZAVOutput d;
  open(d);
  // A stored name is shown even while its switch is off and the box is disabled, and switching it
  // on keeps that name instead of the default.
  EXPECT_EQ(text(d, 1282), "RES.ZVT");
  EXPECT_FALSE(w<QLineEdit>(d, 1282)->isEnabled());
  click(d, 1271);  // Store parameter estimates
  click(d, 1281);  // Data file name: switches the codebook on
  EXPECT_TRUE(w<QLineEdit>(d, 1282)->isEnabled());
  EXPECT_TRUE(w<QCheckBox>(d, 1141)->isChecked());
  EXPECT_EQ(ok(d), "");
  EXPECT_TRUE(holds({"/OUTPUT", "Parameters;", "Codebook;", "DATA='RES.ZVT';"})) << dump();

  // Without a stored name the box offers the default.
  set(m.groupList[0].record, OutputRecord::outputDataFile, "");
  dlgZAVOutput fresh;
  // The first dialog's OK left the output switch on, and only the name is emptied, so the default
  // offered here depends on the name alone.
  open(fresh);
  EXPECT_EQ(text(fresh, 1282), "ZAVOUT.ZVT");
  fresh.reject();

  dlgZAVSaveData s;
  open(s);
  // The count box 25 opens disabled and becomes usable once 1202 is clicked.
  EXPECT_FALSE(w<QLineEdit>(s, 25)->isEnabled());
  click(s, 1202);
  EXPECT_TRUE(w<QLineEdit>(s, 25)->isEnabled());
  click(s, 1210);  // text data file
  type(s, 25, "1000");
  type(s, 1216, "scores.dat");
  EXPECT_EQ(ok(s), "");
  EXPECT_TRUE(holds_line("VARIABLE=1000;")) << dump();
}

TEST_F(SectionDialogs, PrintSwitchesItsSectionOnAndReadsItsCounts) {
  dlgZAVPrint d;
  open(d);
  // Confirming the dialog is enough to switch the section on. The table choice has a default,
  // which gives TABLE=EQUATION with no control touched.
  EXPECT_EQ(ok(d), "");  // nothing checked: /PRINT all the same
  EXPECT_TRUE(holds({"/PRINT", "TABLE=EQUATION;"})) << dump();
  dlgZAVPrint again;
  open(again);
  click(again, 1257);
  type(again, 1258, " 12x");  // atoi's reading: 12
  click(again, 1255);
  // 1255 and 23 exclude each other, so choosing 1255 clears 23 and the table line changes from
  // EQUATION to MATRIX.
  EXPECT_FALSE(w<QAbstractButton>(again, 23)->isChecked());
  type(again, 1260, "99999");
  // A refused OK leaves the dialog open with its entries, so correcting the one box and confirming
  // again stores the digits typed earlier as well.
  EXPECT_EQ(ok(again), "MSG -: The number is out of range.\n");
  type(again, 1260, "132");
  EXPECT_EQ(ok(again), "");
  EXPECT_TRUE(holds({"/PRINT", "DIGITS=12;", "TABLE=MATRIX;"})) << dump();
}

TEST_F(SectionDialogs, TooLongOrUnwritableTextsKeepTheDialogOpen) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<CZAVSectionDialog>()> make;
    int id;
    int limit;
  };
  const Case cases[] = {
      {"retest file", [] { return std::make_unique<dlgZAVPrint>(); }, 1263, 70},
      {"output data file", [] { return std::make_unique<dlgZAVOutput>(); }, 1282, 64},
      {"save data file", [] { return std::make_unique<dlgZAVSaveData>(); }, 1216, 128},
  };
  const QByteArray before = model_file_bytes(m);
  // Each case walks one dialog through both refusals and then an accepted name. For the retest
  // file, 71 characters are refused and 70 are taken, so the limit itself is still allowed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CZAVSectionDialog> d = c.make();
    d->attach_record(&m.groupList[0]);
    ASSERT_TRUE(d->OnInitDialog());
    // setText works on a disabled edit too. The output dialog's box 1282 opens disabled, and its
    // text is checked at OK all the same.
    w<QLineEdit>(*d, c.id)->setText(QString(c.limit + 1, QLatin1Char('a')));
    EXPECT_EQ(ok(*d), "MSG -: File name too long (at most " + std::to_string(c.limit) + " characters).\n");
    EXPECT_FALSE(d->confirmed());
    // File names stand between single quotes in the command text, as in DATA='RES.ZVT', so an
    // apostrophe inside one would end it early.
    w<QLineEdit>(*d, c.id)->setText(QStringLiteral("it's.dat"));
    EXPECT_EQ(ok(*d), "MSG -: \"it's.dat\" cannot be written to a command file.\n");
    EXPECT_FALSE(d->confirmed());
    w<QLineEdit>(*d, c.id)->setText(QString(c.limit, QLatin1Char('a')));
    EXPECT_EQ(ok(*d), "");
    EXPECT_TRUE(d->confirmed());
  }
  EXPECT_NE(model_file_bytes(m), before);
}

TEST_F(SectionDialogs, SimulationKeepsAStoredSampleSize) {
  ModelGroupRecord& r = m.groupList[0].record;
  set(r, SimulationRecord::sampleSize, 500);
  dlgZAVSimulation d;
  // The case count is set before open(), since the dialog fills its sample size box while it
  // starts. The stored 500 wins over these 10 cases.
  d.caseCount = 10;
  open(d);
  EXPECT_EQ(text(d, 1005), "500");
  EXPECT_FALSE(w<QLineEdit>(d, 1005)->isEnabled());
  click(d, 1018);
  click(d, 1002);  // bootstrap
  type(d, 17, "SIMDATA");
  EXPECT_EQ(ok(d), "");
  // The dialog does not switch the output data on by itself. This is the step taken after OK, and
  // without it the DATA line checked below would not be there.
  simulation_switches_output(m);
  EXPECT_TRUE(holds_line("BOOTSTRAP=500;")) << dump();
  // Of "SIMDATA" the record keeps only the first three characters.
  EXPECT_EQ(get(r, SimulationRecord::dataPrefix), "SIM");
  EXPECT_TRUE(holds_line("DATA='ZAVOUT.ZVT';")) << dump();

  set(r, SimulationRecord::sampleSize, 0);
  // With a stored size of 0 the box falls back to the case count, here 10. When no case count is
  // given either, as in the next dialog, it offers 100.
  dlgZAVSimulation none;
  none.caseCount = 10;
  open(none);
  EXPECT_EQ(text(none, 1005), "10");
  none.reject();
  dlgZAVSimulation noSheet;
  open(noSheet);
  EXPECT_EQ(text(noSheet, 1005), "100");
}

// A group of twelve measured variables X1 .. X12 and no equations.
ModelContents twelve_variables() {
  ModelContents c;
  ModelGroup g;
  set(g.record, SpecificationsRecord::variableCount, 12);
  set(g.record, SpecificationsRecord::caseCount, 20);
  set(g.record, SpecificationsRecord::dataFile, "s12.zvd");
  GroupDataHeader h;
  h.bytes[120] = 12;
  for (int i = 1; i <= 12; ++i) {
    // The slot starts as zeros, so a copied name such as "X12" is followed by zero bytes. The copy
    // has no bound of its own, so a name must fit into kNameSlotSize.
    std::array<char, kNameSlotSize> slot{};
    const std::string n = "X" + std::to_string(i);
    std::copy(n.begin(), n.end(), slot.begin());
    h.names.push_back(slot);
  }
  g.set_data_header(h);
  c.groupList.push_back(std::move(g));
  return c;
}

TEST_F(SectionDialogs, ReliabilityOfTwelveVariablesBuildsTheModel) {
  m = twelve_variables();
  dlgZAVReliability d;
  open(d);
  EXPECT_EQ(items(d, 3).size(), 12);
  EXPECT_EQ(items(d, 3).front(), "X1");
  select(d, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  click(d, 15);
  EXPECT_TRUE(items(d, 3).isEmpty());
  // Row 11 is the last of the twelve on the right, X12. It is moved back and over again, so both
  // directions are tested before OK.
  select(d, 5, {11});
  click(d, 16);
  EXPECT_EQ(items(d, 3), QStringList{"X12"});
  select(d, 3, {0});
  click(d, 15);
  EXPECT_EQ(ok(d), "");
  // Marks the model as built the way the command does after OK. The expectations on the command
  // states below rest on it.
  mark_model_built(m);
  // The lists show the sheet's names X1 to X12, but the text uses the codes V1 to V12. Ten names
  // fill a line, and the last two go on to the next.
  EXPECT_TRUE(holds({"SCALE=V1,V2,V3,V4,V5,V6,V7,V8,V9,V10,", "V11,V12;"})) << dump();
  EXPECT_FALSE(section_command_enabled(m, 0, false, cmd::kBuildEquations));
  EXPECT_TRUE(section_command_enabled(m, 0, false, cmd::kBuildRunZav));

  // Reopened, the scale stands on the right.
  dlgZAVReliability again;
  open(again);
  EXPECT_TRUE(items(again, 3).isEmpty());
  EXPECT_EQ(items(again, 5).size(), 12);
}

TEST_F(SectionDialogs, FactorAnalysisRefusesNonNumbersAndStoresTheEmptyRotation) {
  m = twelve_variables();
  dlgZAVEFA d;
  open(d);
  type(d, 1184, "abc");
  EXPECT_EQ(ok(d), "MSG -: Please enter an integer.\n");
  EXPECT_FALSE(d.confirmed());
  // A valid factor count lets the check go on to the next box, so the second OK complains about
  // 1196 instead.
  type(d, 1184, "20");
  type(d, 1196, "x");
  EXPECT_EQ(ok(d), "MSG -: Please enter a number.\n");
  type(d, 1196, "0.5");
  click(d, 1182);
  EXPECT_TRUE(w<QLineEdit>(d, 1189)->isEnabled());
  // 1182 changes from one factor count box to the other. The 20 left in the disabled box does not
  // prevent OK.
  EXPECT_FALSE(w<QLineEdit>(d, 1184)->isEnabled());
  type(d, 1189, "2");
  // The row of the list is itself the stored code, and code 15 writes no ROTATE line.
  w<QComboBox>(d, 1194)->setCurrentIndex(15);
  select(d, 1201, {0, 1, 2});
  click(d, 1203);
  EXPECT_EQ(ok(d), "");
  const ModelGroup& g = m.groupList[0];
  EXPECT_EQ(get(g.record, EFARecord::rotationMethod), 15);
  EXPECT_EQ(get(g.record, EFARecord::aprioriFactorCount), 2);
  EXPECT_EQ(get(g.record, EFARecord::loadingThreshold), 0.5);
  // Selected rows count from 0, but the record numbers variables from 1, so rows 0 to 2 are stored
  // as 1, 2 and 3.
  EXPECT_EQ(g.useVariables, (std::vector<std::int32_t>{1, 2, 3}));
  for (const std::string& l : lines()) EXPECT_NE(l.rfind("ROTATE", 0), 0u) << l;

  // Nothing chosen in the rotation list stores the same code, never -1.
  dlgZAVEFA none;
  open(none);
  EXPECT_EQ(text(none, 1196), "0.5");
  w<QComboBox>(none, 1194)->setCurrentIndex(-1);
  EXPECT_EQ(ok(none), "");
  EXPECT_EQ(get(m.groupList[0].record, EFARecord::rotationMethod), 15);
}

TEST_F(SectionDialogs, ConstraintsFromTheFamiliesAndTheParameterList) {
  // The factor variances are freed first, as the family is built from free parameters. Three of
  // them give two statements, each comparing a later one with the first.
  for (int f = 1; f <= 3; ++f) m.equationTables[0].variance(f, f)->state = kStateFree;
  dlgZAVSingleConstraints d;
  open(d);
  click(d, 5);  // all factor variances
  EXPECT_EQ(items(d, 12), (QStringList{"(F1,F1)=(F2,F2);", "(F1,F1)=(F3,F3);"}));
  click(d, 5);
  EXPECT_TRUE(items(d, 12).isEmpty());
  const QStringList parameters = items(d, 11);
  ASSERT_TRUE(parameters.contains("(E1,E1)")) << parameters.join(' ').toStdString();
  click(d, 6);  // all error variances
  EXPECT_TRUE(items(d, 12).contains("(E1,E1)=(E2,E2);"));
  EXPECT_TRUE(items(d, 12).contains("(E1,E1)=(E9,E9);"));
  // Nine error variances compared with E1 make eight statements.
  EXPECT_EQ(items(d, 12).size(), 8);
  // ">" twice adds a statement once; one selected parameter adds nothing.
  const int v1 = static_cast<int>(parameters.indexOf("(V1,F1)"));
  const int v2 = static_cast<int>(parameters.indexOf("(V2,F1)"));
  select(d, 11, {v1, v2});
  click(d, 13);
  click(d, 13);
  select(d, 11, {v1});
  click(d, 13);
  // The eight family statements plus one for the loadings. The second click on ">" found its
  // statement already there, and a single parameter has nothing to be equal to.
  EXPECT_EQ(items(d, 12).size(), 9);
  click(d, 6);  // off: its kind goes, the loading stays
  EXPECT_EQ(items(d, 12), QStringList{"(V1,F1)=(V2,F1);"});
  EXPECT_EQ(ok(d), "");
  EXPECT_TRUE(holds({"/CONSTRAINTS", "(V1,F1)=(V2,F1);"})) << dump();
}

TEST_F(SectionDialogs, MultipleGroupsCompareEveryGroupWithTheFirst) {
  two_groups();
  // A third group with one loading fewer (V9 on F3 fixed).
  ModelGroup third = m.groupList[0];
  set(third.record, SpecificationsRecord::groupNumber, 2);
  m.groupList.push_back(std::move(third));
  for (ModelGroup& g : m.groupList) set(g.record, GroupRecordHeader::groupCount, 3);
  m.equationTables[2] = m.equationTables[0];
  m.covarianceTables[2] = m.covarianceTables[0];
  // The fixed loading is entered in both the equation term and the code table, which must agree.
  // V9 is row index 8 and F3 is column index 2 of 12 columns (three factors, nine errors), so its
  // code is at 8 * 12 + 2 = 98.
  m.equationTables[2].term(9, 3)->state = kStateFixed;
  m.equationTables[2].gammaCodes[8 * 12 + 2] = 0;
  dlgZAVMultiConstraints d;
  open(d, 2);
  testing::internal::CaptureStderr();
  click(d, 7);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "MSG -:  Inbalanced Factor Loadings between groups, you need to use customized constraint option!\n");
  // When the groups do not match, the family box clears itself, so it does not stay checked
  // without statements.
  EXPECT_FALSE(w<QCheckBox>(d, 7)->isChecked());
  click(d, 6);  // error variances agree in all three
  EXPECT_TRUE(items(d, 16).contains("(1,E1,E1)=(2,E1,E1)=(3,E1,E1);"))
      << items(d, 16).join(' ').toStdString();
  // Customized: two parameters for group 1, one for group 2.
  select(d, 12, {0});
  select(d, 11, {0, 1});
  click(d, 1178);
  select(d, 12, {1});
  select(d, 11, {0});
  click(d, 1178);
  testing::internal::CaptureStderr();
  click(d, 13);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MSG -: Number of constraints between groups are not the same.\n");
  EXPECT_EQ(ok(d), "");
  // The error variance statements survive the failed customized attempt, and they are stored in
  // the group the dialog was opened on.
  EXPECT_EQ(get(m.groupList[2].record, ConstraintsRecord::hasConstraints), 1);
}

TEST_F(SectionDialogs, MultipleGroupStatementsFromTheLists) {
  two_groups();
  dlgZAVMultiConstraints d;
  open(d, 1);
  // With two groups the list has three rows, so row 2 is "All Groups".
  EXPECT_EQ(items(d, 12), (QStringList{"Group 1", "Group 2", "All Groups"}));
  const QStringList first = items(d, 11);
  const auto row = [&first](const char* t) { return static_cast<int>(first.indexOf(t)); };
  const int v1 = row("(1,V1,F1)"), v2 = row("(1,V2,F1)"), v3 = row("(1,V3,F1)"), v4 = row("(1,V4,F2)"),
            v5 = row("(1,V5,F2)");
  // A name that was not found gives -1, and the smallest of the five is checked before any is used
  // as a row.
  ASSERT_GE(std::min({v1, v2, v3, v4, v5}), 0) << first.join(' ').toStdString();
  testing::internal::CaptureStderr();
  click(d, 13);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "MSG -: Please select All Groups or at least one group\n");
  select(d, 12, {2});  // All Groups
  select(d, 11, {v1, v2});
  click(d, 13);
  EXPECT_EQ(items(d, 16), (QStringList{"(1,V1,F1)=(2,V1,F1);", "(1,V2,F1)=(2,V2,F1);"}));
  // One group: the single-group rule on its own texts.
  select(d, 12, {1});
  // Choosing a group fills the parameter list anew in that group's texts. The group is therefore
  // selected before the parameters, and as both groups have the same equations the row numbers
  // stay valid.
  EXPECT_EQ(items(d, 11)[v1], "(2,V1,F1)");
  select(d, 11, {v1, v3});
  click(d, 13);
  EXPECT_EQ(items(d, 16).back(), "(2,V1,F1)=(2,V3,F1);");
  // Customized: the recorded selections pair up in order.
  select(d, 12, {0});
  select(d, 11, {v4});
  click(d, 1178);
  select(d, 12, {1});
  select(d, 11, {v5});
  click(d, 1178);
  click(d, 13);
  EXPECT_EQ(items(d, 16).back(), "(1,V4,F2)=(2,V5,F2);");
  EXPECT_EQ(ok(d), "");
  // Two statements for all groups, one within group 2 and one customized pair make four. All are
  // kept in the group being edited, even those that name group 1.
  EXPECT_EQ(count_entries(m.groupList[1].constraintList), 4);
  EXPECT_EQ(count_entries(m.groupList[0].constraintList), 0);
}

TEST_F(SectionDialogs, InequalityAndWaldListTheEditedGroupsParameters) {
  two_groups();
  // Group 2 frees the loading of V9 on F1.
  GroupEquationTable& t2 = m.equationTables[1];
  *t2.term(9, 1) = hs9d::term(kKindV, 9, kKindF, 1, kStateFree, kNoValue);
  t2.gammaCodes[8 * 12 + 0] = 10;
  // The same dialog opened on group 1 must not offer the loading that only group 2 frees, which
  // shows that the list follows the attached group and not the whole model.
  dlgZAVInequality first;
  open(first, 0);
  EXPECT_FALSE(items(first, 105).contains("(V9,F1)"));
  first.reject();
  dlgZAVInequality d;
  open(d, 1);
  const QStringList parameters = items(d, 105);
  ASSERT_TRUE(parameters.contains("(V9,F1)")) << parameters.join(' ').toStdString();
  select(d, 105, {static_cast<int>(parameters.indexOf("(E1,E1)"))});
  click(d, 11);  // both bounds empty: nothing
  EXPECT_TRUE(items(d, 13).isEmpty());
  type(d, 8, "0");
  click(d, 11);
  // One filled bound is enough and gives a one-sided statement; the empty upper bound is left out
  // of the text.
  EXPECT_EQ(items(d, 13), QStringList{"0 < (E1,E1);"});
  EXPECT_EQ(ok(d), "");
  EXPECT_TRUE(holds({"/INEQUALITY", "0 < (E1,E1);"})) << dump();

  dlgZAVWaldTest wald;
  open(wald, 1);
  EXPECT_TRUE(items(wald, 13).contains("(V9,F1)"));
}

TEST_F(SectionDialogs, WaldListsAndItsProbability) {
  dlgZAVWaldTest d;
  open(d);
  EXPECT_FALSE(w<QListWidget>(d, 13)->isEnabled());
  click(d, 1025);
  EXPECT_TRUE(w<QListWidget>(d, 13)->isEnabled());
  // The probability is given with two decimals, so 0.054 becomes PVAL=0.05, and the reopened
  // dialog shows 0.05 too.
  type(d, 10, "0.054");
  click(d, 11);
  QStringList available = items(d, 13);
  select(d, 13, {static_cast<int>(available.indexOf("(V2,F1)"))});
  click(d, 15);
  // Lists 13 and 21 offer parameters for different uses, and one taken from 13 disappears from
  // both, so it cannot be put under NOFIX and APRIORI together.
  EXPECT_FALSE(items(d, 13).contains("(V2,F1)"));
  EXPECT_FALSE(items(d, 21).contains("(V2,F1)"));
  available = items(d, 21);
  // The row is looked up in a list read again after the move, because taking (V2,F1) out shifted
  // the rows behind it.
  select(d, 21, {static_cast<int>(available.indexOf("(V3,F1)"))});
  click(d, 22);
  EXPECT_EQ(ok(d), "");
  EXPECT_TRUE(holds({"/WTEST", "PVAL=0.05;", "PRIORITY=ZERO;", "NOFIX=(V2,F1);", "APRIORI=(V3,F1);"}))
      << dump();

  dlgZAVWaldTest again;
  open(again);
  EXPECT_EQ(text(again, 10), "0.05");
  EXPECT_FALSE(items(again, 13).contains("(V3,F1)"));
  // Moved back, a parameter comes last.
  select(again, 14, {0});
  click(again, 16);
  EXPECT_EQ(items(again, 13).back(), "(V2,F1)");
}

TEST_F(SectionDialogs, LmFixedParametersAndBlocks) {
  dlgZAVLMtest d;
  open(d);
  click(d, 1052);
  EXPECT_FALSE(w<QCheckBox>(d, 1053)->isEnabled());
  click(d, 1051);
  EXPECT_TRUE(w<QCheckBox>(d, 1053)->isEnabled());
  click(d, 1064);  // GVV
  std::string messages;
  // The driver runs inside the click on 33 below, so `messages` is filled by the time that click
  // returns and is still alive while the driver writes to it.
  queue_dialog_driver([&messages](QDialog& sub) {
    auto* s = dynamic_cast<CZAVSectionDialog*>(&sub);
    click(sub, 117);  // GAMMA
    EXPECT_EQ(items(sub, 110).front(), "V1");
    EXPECT_EQ(items(sub, 111).front(), "F1");
    testing::internal::CaptureStderr();
    select(sub, 110, {0});
    select(sub, 111, {0});  // V1 <- F1 is free
    click(sub, 114);
    select(sub, 111, {1});  // V1 <- F2 is fixed
    click(sub, 114);
    click(sub, 116);  // PHI: E2 with E1, the later first
    select(sub, 110, {3});
    select(sub, 111, {4});
    click(sub, 114);
    // With one column empty, the second message is shown and no pair is added.
    w<QListWidget>(sub, 110)->clearSelection();
    click(sub, 114);
    messages = testing::internal::GetCapturedStderr();
    s->accept();
  });
  click(d, 33);
  EXPECT_EQ(messages,
            "MSG 11612: This parameter is not a fixed parameter.\n"
            "MSG 11618: You must select at least one variable from both columns.\n");
  queue_dialog_driver([&messages](QDialog& sub) {
    auto* s = dynamic_cast<CZAVSectionDialog*>(&sub);
    // Exactly the model's measured variables and factors.
    EXPECT_EQ(items(sub, 5),
              (QStringList{"V1", "V2", "V3", "V4", "V5", "V6", "V7", "V8", "V9", "F1", "F2", "F3"}));
    testing::internal::CaptureStderr();
    click(sub, 112);
    messages = testing::internal::GetCapturedStderr();
    // The nine variables take rows 0 to 8, so row 9 is F1. Both leave the list when the block is
    // made, which is why row 0 of the next selection is V2.
    select(sub, 5, {0, 9});
    click(sub, 112);
    select(sub, 5, {0});
    click(sub, 112);
    EXPECT_EQ(items(sub, 108), (QStringList{"(V1,F1)", "(V2)"}));
    EXPECT_EQ(items(sub, 110), (QStringList{"0", "1"}));
    // The two blocks offer the lags 0 and 1; row 1 is moved over and later appears as LAG=1.
    select(sub, 110, {1});
    click(sub, 114);
    EXPECT_EQ(items(sub, 117), QStringList{"1"});
    s->accept();
  });
  click(d, 34);
  EXPECT_EQ(messages, "MSG -:  No variables were selected !\n");
  EXPECT_EQ(ok(d), "");
  const std::string text = dump();
  EXPECT_TRUE(holds_line("/LMTEST")) << text;
  EXPECT_NE(text.find("APRIORI=(V1,F2),(E2,E1);"), std::string::npos) << text;
  EXPECT_NE(text.find("SET=GVV;"), std::string::npos) << text;
  EXPECT_TRUE(holds({"BLOCK=(V1,F1),", "(V2);"})) << text;
  EXPECT_NE(text.find("LAG=1;"), std::string::npos) << text;
}

// Three measured variables on one factor with the constant: V999 and F1
// predict V1 .. V3; the labels hold sheet names, the codes the model's.
GroupEquationTable with_constant() {
  GroupEquationTable t;
  t.hasConstant = 1;
  t.measuredCount = 3;
  t.factorCount = 1;
  t.gammaRows = 3;
  t.gammaColumns = 5;
  // The order of these labels is the column order of the code table: V999, F1, E1, E2, E3.
  t.independentLabels = {hs9d::label("MEAN", "V999", 999, kKindV), hs9d::label("F1", "F1", 1, kKindF),
                         hs9d::label("E1", "E1", 1, kKindE), hs9d::label("E2", "E2", 2, kKindE),
                         hs9d::label("E3", "E3", 3, kKindE)};
  t.dependentRowLabels = {hs9d::label("ANX", "V1", 1, kKindV), hs9d::label("DEP", "V2", 2, kKindV),
                          hs9d::label("STR", "V3", 3, kKindV)};
  // V1 = 0 V999 + 1 F1 + E1; V2 = *F1 + E2; V3 = *V999 + *F1 + E3.
  t.gammaCodes = {0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 3, 0, 0, 0};
  t.varianceCells.resize(21);
  // Variance positions count from 1 in the order of the independent labels, so E1 to E3, after
  // V999 and F1, are positions 3 to 5.
  for (int e = 3; e <= 5; ++e) t.variance(e, e)->state = kStateFree;
  return t;
}

TEST_F(SectionDialogs, LmPairsAndBlocksUseTheModelsCodeNames) {
  m.equationTables[0] = with_constant();
  dlgZAVLMtest d;
  open(d);
  std::string messages;
  queue_dialog_driver([&messages](QDialog& sub) {
    click(sub, 117);  // GAMMA
    EXPECT_EQ(items(sub, 111), (QStringList{"V999", "F1", "E1", "E2", "E3"}));
    testing::internal::CaptureStderr();
    // Row 2, column 1 of the five-column table is code 2 * 5 + 1 = 11, which holds 3, so the path
    // is free and refused. V2 from V999 is code 1 * 5 + 0 = 5, which holds 0, so that pair is
    // accepted.
    select(sub, 110, {2});
    select(sub, 111, {1});  // V3 <- F1: free
    click(sub, 114);
    messages = testing::internal::GetCapturedStderr();
    select(sub, 110, {1});
    select(sub, 111, {0});  // V2 <- V999: fixed
    click(sub, 114);
    click(sub, 116);  // PHI (E1, E2)
    select(sub, 110, {2});
    select(sub, 111, {3});
    click(sub, 114);
    EXPECT_EQ(items(sub, 115), (QStringList{"(V2,V999)", "(E2,E1)"}));
    dynamic_cast<CZAVSectionDialog&>(sub).accept();
  });
  click(d, 33);
  EXPECT_EQ(messages, "MSG 11612: This parameter is not a fixed parameter.\n");
  QStringList blockList;
  queue_dialog_driver([&blockList](QDialog& sub) {
    blockList = items(sub, 5);
    sub.reject();
  });
  click(d, 34);
  // Blocks are offered the measured variables and the factor only; the constant V999 and the
  // errors are left out.
  EXPECT_EQ(blockList, (QStringList{"V1", "V2", "V3", "F1"}));
  EXPECT_EQ(ok(d), "");
  const NamedEntryList& apriori = m.groupList[0].lmAprioriList;
  ASSERT_EQ(count_entries(apriori), 2);
  EXPECT_EQ(apriori[0].text, "(V2,V999)");
  EXPECT_EQ(apriori[1].text, "(E2,E1)");
  EXPECT_EQ(get(m.groupList[0].record, LMTestRecord::lmAprioriOn), 1);
}

TEST_F(SectionDialogs, TheCommandTableHoldsEveryDialog) {
  // Checks only that each id has a handler, without running it.
  for (int id : {cmd::kBuildConstraints, cmd::kBuildInequality, cmd::kBuildLmTest, cmd::kBuildWaldTest,
                 cmd::kBuildPrint, cmd::kBuildTechnical, cmd::kBuildSimulation, cmd::kBuildOutput,
                 cmd::kBuildSaveData, cmd::kBuildReliability, cmd::kBuildEfa})
    EXPECT_NE(section_command_handler(id), nullptr) << id;
}

}  // namespace
