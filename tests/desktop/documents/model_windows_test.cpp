// The model window: naming a new model, opening model files, Save As, and
// Run with zavcalc on the HS9 diagram (an in-process diagram document),
// compared with the independent SEM program's values (hs9_cfa_ml.*.csv).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QStatusBar>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "datasheet/grid_doc.h"
#include "desktop/diagram/diagram_test_support.h"
#include "desktop/documents/hs9_reference.h"
#include "desktop/documents/test_diagram.h"
#include "desktop/documents/text_windows_support.h"
#include "documents/command_text_builder.h"
#include "documents/engine_run.h"
#include "documents/interface_file_import.h"
#include "documents/model_file.h"
#include "modeldialogs/section_dialog.h"

namespace {

using text_windows::read_bytes;
using text_windows::TextWindowTest;
using text_windows::write_bytes;

// The HS9 path diagram as a diagram document.
class Hs9Diagram : public CDocument, public DiagramDocumentAccess {
 public:
  test_diagram::Diagram d;
  // The node arrays use the variable numbers as indexes, so slot 0 of these stays null; cov alone
  // counts from 0.
  test_diagram::Node* v[10] = {};
  test_diagram::Node* f[4] = {};
  test_diagram::Node* e[10] = {};
  test_diagram::Node* loading[10] = {};
  test_diagram::Node* errorPath[10] = {};
  test_diagram::Node* cov[3] = {};
  DgmSettingsRecord settings;
  // A run that inserts estimates sets this to 1, so a test that finds it still 0 knows the diagram
  // was left alone.
  std::int32_t flag = 0;

  Hs9Diagram() {
    for (int i = 1; i <= 9; ++i) v[i] = d.variable(0, i, true);
    for (int k = 1; k <= 3; ++k) {
      f[k] = d.variable(1, k, false);
      // Each factor variance is fixed at 1, which gives the factor its scale and lets all three of
      // its loadings be free.
      f[k]->variance.SetVarianceMode(1);
      f[k]->variance.SetStartValue("1");
    }
    for (int i = 1; i <= 9; ++i) e[i] = d.variable(2, i, false);
    for (int i = 1; i <= 9; ++i) {
      loading[i] = d.path(f[(i - 1) / 3 + 1], v[i], "*", true);
      errorPath[i] = d.path(e[i], v[i], "1", false);
    }
    // The order matters to the estimates test, which pairs cov[0], cov[1] and cov[2] with the
    // reference names F1:F2, F1:F3 and F2:F3.
    const int pairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
    for (int k = 0; k < 3; ++k) {
      cov[k] = d.path(f[pairs[k][0]], f[pairs[k][1]], "*", true);
      // Link type 1 makes the path a covariance between the two factors instead of a regression of
      // one on the other.
      cov[k]->linkSpec.SetLinkType(1);
    }
  }
  DiagramComponent* GetModel() override { return d.root; }
  DgmSettingsRecord* GetSettings() override { return &settings; }
  std::int32_t GetEstimatesFlag() const override { return flag; }
  void SetEstimatesFlag(std::int32_t v) override { flag = v; }
};

using hs9_reference::source_file;

class ModelWindow : public TextWindowTest {
 protected:
  // No diagram file is written: the document lives in memory and the path only gives it a name,
  // from which a new model takes its own folder and name.
  Hs9Diagram* open_diagram(const QString& path) {
    auto* g = new Hs9Diagram;
    app_->m_pDiagramTemplate->AddDocument(g);
    g->SetPathName(path);
    return g;
  }
  // An empty path asks the template for a new document. The model is built from whatever diagram
  // or data sheet is open at that moment, so those must be opened first. The result is null when
  // no model document came back, which callers check.
  CZAVModelDoc* new_model() {
    auto* doc = dynamic_cast<CZAVModelDoc*>(app_->m_pModelTemplate->OpenDocumentFile(QString()));
    desk_test::process_events();
    return doc;
  }
  CZAVModelView* view(CZAVModelDoc* doc) { return view_of<CZAVModelView>(doc); }
  // What "Model specification dialogs" would leave after OK.
  // The specifications, and the /OUTPUT switches a run with a diagram
  // needs already on, so that Run finds nothing to change.
  static void specify_hs9(CZAVModelDoc* doc) {
    ModelGroupRecord& r = doc->contents.groupList.front().record;
    hs9_reference::specify(r);
    for (auto f : {OutputRecord::outputOn, OutputRecord::listingOn, OutputRecord::parametersOn,
                   OutputRecord::standardErrorsOn})
      set(r, f, static_cast<std::int16_t>(1));
  }
  // Each test works on its own copy, since a run makes the sheet release and retake its file and
  // one test even moves it. An earlier copy is removed first because QFile::copy does not
  // overwrite, and the owner's write permission is set because the copy takes over the permissions
  // of the source.
  CZAVGridDoc* open_hs9_sheet(const QString& folder) {
    const QString sheet = QDir(folder).filePath(QStringLiteral("hs9.zvd"));
    QFile::remove(sheet);
    EXPECT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheet));
    QFile::setPermissions(sheet, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return open_sheet(sheet);
  }
};

TEST_F(ModelWindow, ANewModelIsNamedAfterItsDiagram) {
  const QString folder = dir_.filePath(QStringLiteral("W"));
  QDir().mkpath(folder);
  // The upper-case extension checks that .ZVG is recognised and replaced, giving Study.zvm and not
  // Study.ZVG.zvm.
  open_diagram(folder + QStringLiteral("/Study.ZVG"));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->modelPath, folder + QStringLiteral("/Study.zvm"));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Study.zvm"));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view(doc)->builtFromDiagram, 1);
  // The window must show just what the builder returns for the same contents; the check for an
  // empty text keeps two empty strings from passing as equal.
  const CommandTextResult built = BuildCommandText(doc->contents, 0, true);
  EXPECT_FALSE(built.text.empty());
  EXPECT_EQ(view(doc)->GetWindowText(), QString::fromLatin1(built.text));
}

TEST_F(ModelWindow, ANewModelIsNamedAfterItsDataSheetOrUntitled) {
  // The dot in the folder name checks that only the file's extension is exchanged: a.b/data.zvd
  // must give a.b/data.zvm.
  const QString folder = dir_.filePath(QStringLiteral("a.b"));
  QDir().mkpath(folder);
  zav_fixture::Sheet sheet;
  const QString sheetPath = write_sheet("a.b/data.zvd", sheet);
  ASSERT_NE(open_sheet(sheetPath), nullptr);
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->modelPath, folder + QStringLiteral("/data.zvm"));
  // Without a diagram there are no equations to write, so the window stays empty although the
  // model already knows its data file.
  EXPECT_TRUE(view(doc)->GetWindowText().isEmpty());
  EXPECT_EQ(get(doc->contents.groupList.front().record, SpecificationsRecord::dataFile),
            QFile::encodeName(sheetPath).toStdString());
  // With the sheet closed there is no document left to name the model after, so the next one falls
  // back to Untitled.zvm in the startup folder.
  CDocManager::instance().CloseAllDocuments();
  desk_test::process_events();
  CZAVModelDoc* bare = new_model();
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->modelPath, QDir(desk_test::startup_folder()).filePath(QStringLiteral("Untitled.zvm")));
}

TEST_F(ModelWindow, AnIncompleteModelNeedsADataSheet) {
  const QString p = dir_.filePath(QStringLiteral("zero.zvm"));
  // A file of zeros reads as a model whose groupModelDone is 0, which is what makes it incomplete.
  ASSERT_TRUE(write_bytes(p, QByteArray(2056, '\0')));
  CDocument* doc = nullptr;
  EXPECT_EQ(messages_of([&] { doc = app_->OpenDocumentFile(p); }),
            "MSG 11616: Incomplete model requires an opened data file to continue.\n");
  // The message does not stop the opening: a document still comes back, with an empty window.
  ASSERT_NE(doc, nullptr);
  EXPECT_TRUE(view_of<CZAVModelView>(doc)->GetWindowText().isEmpty());
  CDocManager::instance().CloseAllDocuments();
  desk_test::process_events();
  QByteArray done(2056, '\0');
  done[2] = 1;  // groupModelDone
  const QString q = dir_.filePath(QStringLiteral("done.zvm"));
  ASSERT_TRUE(write_bytes(q, done));
  // The same zeros with the one flag set open without a data sheet, and the text is built through
  // to its /END line.
  CDocument* built = app_->OpenDocumentFile(q);
  ASSERT_NE(built, nullptr);
  EXPECT_TRUE(view_of<CZAVModelView>(built)->GetWindowText().endsWith(QStringLiteral("/END\n")));
}

TEST_F(ModelWindow, UndoStaysGreyedAndKeystrokesChangeNothing) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  const QString before = view(doc)->GetWindowText();
  QTest::keyClicks(view(doc), QStringLiteral("abc"));
  QTest::keyClick(view(doc), Qt::Key_Delete);
  EXPECT_EQ(view(doc)->GetWindowText(), before);
  EXPECT_FALSE(state(cmd::kEditUndo).enabled);
  EXPECT_FALSE(state(cmd::kEditRedo).enabled);
  EXPECT_FALSE(state(cmd::kInsertPageBreak).enabled);
  // The text may be searched, not replaced.
  EXPECT_TRUE(state(cmd::kEditFind).enabled);
  EXPECT_FALSE(state(cmd::kEditReplace).enabled);
  // The command is sent although it is greyed, to show that the text is also protected when the
  // command arrives by another way than the menu.
  route(cmd::kEditReplace);
  EXPECT_EQ(view(doc)->GetWindowText(), before);
  // Find Backward, Page Number, Import Picture and OLE Object have no
  // handler in the text windows.
  for (int id : {512, 32874, 32876, 32877}) EXPECT_FALSE(state(id).enabled) << id;
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModelWindow, SaveAsWritesTheModelFileOrTheText) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  const QString own = dir_.filePath(QStringLiteral("Study.zvm"));
  // Answers are queued before the call that asks for them, since the chooser runs inside SaveAs.
  queue_chooser_answer(own);
  doc->SaveAs();
  desk_test::process_events();
  const std::vector<std::uint8_t> want = WriteModelFile(doc->contents);
  // The file is compared byte for byte with what the writer gives for the contents in memory, so
  // nothing else may be added on the way to disk.
  EXPECT_EQ(read_bytes(own),
            QByteArray(reinterpret_cast<const char*>(want.data()), static_cast<qsizetype>(want.size())));
  EXPECT_EQ(app_->m_pModelTemplate->documents().size(), 1u);

  const QString text = view(doc)->GetWindowText();
  // The flag is set by hand so that the question appears: writing the text to x.zav does not save
  // the model, and its window is about to close.
  doc->SetModifiedFlag(true);
  const QString x = dir_.filePath(QStringLiteral("x.zav"));
  queue_chooser_answer(x);
  queue_message_answer(IDNO);
  EXPECT_EQ(messages_of([&] { doc->SaveAs(); }), "MSG -: Save changes to Study.zvm?\n");
  desk_test::process_events();
  EXPECT_EQ(read_bytes(x), text.toLatin1());
  // The model window gives way to a command window on the file just written, so one list empties
  // and the other gains a document.
  EXPECT_TRUE(app_->m_pModelTemplate->documents().empty());
  ASSERT_EQ(app_->m_pCommandTemplate->documents().size(), 1u);
  EXPECT_EQ(app_->m_pCommandTemplate->documents().front()->GetPathName(), x);
}

// A dialog of the section pattern over the constraints record, as the
// constraint dialogs are; the tests' drivers edit its working copy.
class ConstraintsDialog : public CZAVSectionDialogOf<ConstraintsSection> {
 public:
  ConstraintsDialog() : CZAVSectionDialogOf(6203) {}
};

// Returns the whole constraints section of the record, so a comparison also catches a changed byte
// that belongs to none of the fields the tests name. The entries are kept outside the record and
// need entry_texts.
std::vector<std::uint8_t> constraints_bytes(const ModelGroup& g) {
  return {g.record.bytes.begin() + ConstraintsSection::kAt,
          g.record.bytes.begin() + ConstraintsSection::kAt + ConstraintsSection::kSize};
}

std::vector<std::string> entry_texts(const NamedEntryList& list) {
  std::vector<std::string> out;
  for (const NamedEntry& e : list) out.push_back(e.text);
  return out;
}

TEST_F(ModelWindow, ASectionDialogChangesTheModelOnlyOnOk) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  CZAVModelView* v = view(doc);
  ModelGroup& g = doc->contents.groupList.front();
  set(g.record, ConstraintsRecord::hasConstraints, 1);
  append_entry(g.constraintList, "(F1,F1)=(F2,F2);", 1);
  // The record was edited directly, so the window is brought up to date here. Clearing the flag
  // afterwards means that any later mark comes from the dialog.
  v->BuildCommandText(0);
  doc->SetModifiedFlag(false);
  const std::vector<std::uint8_t> before = constraints_bytes(g);
  const QString textBefore = v->GetWindowText();
  ASSERT_TRUE(textBefore.contains(QStringLiteral("\n(F1,F1)=(F2,F2);\n")));

  // Every field and the list changed, then Cancel.
  queue_dialog_driver([](QDialog& d) {
    // The driver edits the working copy, not the group's record, and that separation is what lets
    // Cancel leave the model as it was.
    SectionExchange<ConstraintsSection>* w = dynamic_cast<ConstraintsDialog&>(d).working_copy();
    ASSERT_NE(w, nullptr);
    for (model_field::I16 f :
         {ConstraintsRecord::hasConstraints, ConstraintsRecord::constrainFactorVariances,
          ConstraintsRecord::constrainErrorVariances, ConstraintsRecord::constrainFactorLoadings,
          ConstraintsRecord::constrainCovariances, ConstraintsRecord::constrainFactorPaths})
      set(w->record(), f, static_cast<std::int16_t>(get(w->record(), f) ? 0 : 1));
    set(w->record(), ConstraintsRecord::autoCrossGroup, 7);
    // The list is replaced as well as the fields, because it is stored apart from the record and
    // could leak through on its own.
    w->list().clear();
    append_entry(w->list(), "(E1,E1)=(E2,E2);", 1);
    d.reject();
  });
  ConstraintsDialog cancelled;
  EXPECT_FALSE(v->RunSectionDialog(cmd::kBuildConstraints, 12, cancelled));
  // The working copy lasts only while the dialog runs; afterwards the dialog holds none.
  EXPECT_EQ(cancelled.working_copy(), nullptr);
  EXPECT_EQ(constraints_bytes(g), before);
  EXPECT_EQ(entry_texts(g.constraintList), std::vector<std::string>{"(F1,F1)=(F2,F2);"});
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(v->GetWindowText(), textBefore);

  // OK with nothing changed: the same bytes, the model modified, the text
  // built again (the window showed something else before).
  v->SetWindowText(QStringLiteral("stale"));
  queue_dialog_driver([](QDialog& d) { d.accept(); });
  ConstraintsDialog unchanged;
  EXPECT_TRUE(v->RunSectionDialog(cmd::kBuildConstraints, 12, unchanged));
  EXPECT_EQ(constraints_bytes(g), before);
  // OK counts as a change even when the bytes are the same, so the model is marked without
  // comparing old and new.
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(v->GetWindowText(), QString::fromLatin1(BuildCommandText(doc->contents, 12, true).text));
  EXPECT_EQ(v->GetWindowText(), textBefore);

  // OK after adding an entry: both entries, and the text writes them.
  queue_dialog_driver([](QDialog& d) {
    append_entry(dynamic_cast<ConstraintsDialog&>(d).working_copy()->list(), "(E1,E1)=(E2,E2);", 1);
    d.accept();
  });
  ConstraintsDialog added;
  EXPECT_TRUE(v->RunSectionDialog(cmd::kBuildConstraints, 12, added));
  // The new entry goes behind the old one, and the command text keeps that order.
  EXPECT_EQ(entry_texts(g.constraintList),
            (std::vector<std::string>{"(F1,F1)=(F2,F2);", "(E1,E1)=(E2,E2);"}));
  EXPECT_TRUE(v->GetWindowText().contains(QStringLiteral("\n(F1,F1)=(F2,F2);\n(E1,E1)=(E2,E2);\n")));
}

// Title/Specifications builds the text again after Cancel too, without
// marking the model.
TEST_F(ModelWindow, TitleSpecificationsRebuildsAfterCancel) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  CZAVModelView* v = view(doc);
  const QString built = v->GetWindowText();
  struct Case {
    int id;
    QString after;
  };
  // Each case names the text expected after Cancel: the built text for Title/Specifications, and
  // the untouched "stale" for an ordinary section.
  for (const Case& c : {Case{cmd::kBuildTitleSpecifications, built}, Case{cmd::kBuildConstraints, "stale"}}) {
    SCOPED_TRACE(c.id);
    v->SetWindowText(QStringLiteral("stale"));
    queue_dialog_driver([](QDialog& d) { d.reject(); });
    ConstraintsDialog dialog;
    EXPECT_FALSE(v->RunSectionDialog(c.id, 0, dialog));
    EXPECT_EQ(v->GetWindowText(), c.after);
    EXPECT_FALSE(doc->IsModified());
  }
}

// A dialog of the section pattern over any section record; its driver
// gets the working copy's record.
template <typename Section>
class AnySectionDialog : public CZAVSectionDialogOf<Section> {
 public:
  AnySectionDialog() : CZAVSectionDialogOf<Section>(0) {}
};

// Runs one section dialog whose driver applies edit to the working copy and presses OK, then
// returns what RunSectionDialog gave. The driver is queued first because the dialog is answered
// from inside that call, and it holds its own copy of edit. A dialog of another section would make
// the reference cast throw.
template <typename Section>
bool run_section(CZAVModelView* v, int id, int code, std::function<void(ModelGroupRecord&)> edit) {
  queue_dialog_driver([edit](QDialog& d) {
    edit(dynamic_cast<AnySectionDialog<Section>&>(d).working_copy()->record());
    d.accept();
  });
  AnySectionDialog<Section> dialog;
  return v->RunSectionDialog(id, code, dialog);
}

// With two groups Print edits the last group's record and makes it current,
// so that a following Technical edits the last group's too; with one group
// both edit the current one. The text shows where each edit went.
TEST_F(ModelWindow, SectionDialogsEditTheRecordsTheirCommandsName) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  CZAVModelView* v = view(doc);
  specify_hs9(doc);
  set(doc->contents.groupList.front().record, GroupRecordHeader::modelBuilt, 0);
  ASSERT_TRUE(make_group_records(doc->contents, 2));
  // The second group gets the first one's tables, so that it has equations and variances of its
  // own to write and the text holds two full groups.
  doc->contents.equationTables[1] = doc->contents.equationTables[0];
  doc->contents.covarianceTables[1] = doc->contents.covarianceTables[0];
  // Starting at group 0 makes the later value 1 evidence that Print moved it.
  v->currentGroup = 0;
  const auto print_fit = [](ModelGroupRecord& r) {
    set(r, PrintRecord::printOn, 1);
    set(r, PrintRecord::fitAllOn, 1);
  };
  const auto iter_500 = [](ModelGroupRecord& r) {
    set(r, TechnicalRecord::technicalOn, 1);
    set(r, TechnicalRecord::iterOn, 1);
    set(r, TechnicalRecord::iter, 500);
  };
  EXPECT_TRUE(run_section<PrintSection>(v, cmd::kBuildPrint, 6, print_fit));
  EXPECT_EQ(v->currentGroup, 1);
  // Nothing sets the group between the two calls: Technical lands in the second group only because
  // Print left currentGroup at 1.
  EXPECT_TRUE(run_section<TechnicalSection>(v, cmd::kBuildTechnical, 9, iter_500));
  const ModelGroup& first = doc->contents.groupList[0];
  const ModelGroup& last = doc->contents.groupList[1];
  // The first group is checked too, so that an edit written to both groups would fail.
  EXPECT_EQ(get(first.record, PrintRecord::fitAllOn), 0);
  EXPECT_EQ(get(last.record, PrintRecord::fitAllOn), 1);
  EXPECT_EQ(get(first.record, TechnicalRecord::iterOn), 0);
  EXPECT_EQ(get(last.record, TechnicalRecord::iter), 500);
  // The second group's text, after the first "/END", holds both.
  const QString text = v->GetWindowText();
  const qsizetype secondGroup = text.indexOf(QStringLiteral("/END\n"));
  ASSERT_NE(secondGroup, -1);
  // A missing line would give -1, which is not greater than secondGroup, so this checks both that
  // the line is there and that it stands in the second group.
  EXPECT_GT(text.indexOf(QStringLiteral("\nFIT=ALL;\n")), secondGroup);
  EXPECT_GT(text.indexOf(QStringLiteral("\nITER=500;\n")), secondGroup);
  EXPECT_TRUE(doc->IsModified());

  // One group: the current one, the first.
  CDocManager::instance().CloseAllDocuments();
  // The closed windows are disposed of before the next model is made, so the second half starts
  // with one group and no old documents.
  desk_test::process_events();
  open_diagram(dir_.filePath(QStringLiteral("One.zvg")));
  CZAVModelDoc* one = new_model();
  ASSERT_NE(one, nullptr);
  EXPECT_TRUE(run_section<PrintSection>(view(one), cmd::kBuildPrint, 6, print_fit));
  EXPECT_TRUE(run_section<TechnicalSection>(view(one), cmd::kBuildTechnical, 9, iter_500));
  EXPECT_EQ(view(one)->currentGroup, 0);
  EXPECT_EQ(get(one->contents.groupList.front().record, PrintRecord::fitAllOn), 1);
  EXPECT_EQ(get(one->contents.groupList.front().record, TechnicalRecord::iter), 500);
  EXPECT_TRUE(view(one)->GetWindowText().contains(QStringLiteral("\nITER=500;\n")));
}

// A check that fails keeps the dialog open; headless, the dialog is then
// cancelled, and the record keeps what it had.
class RefusingDialog : public ConstraintsDialog {
 protected:
  // Returning false stands for a control whose value is not accepted, so the OK that follows is
  // refused.
  bool ReadControls() override { return false; }
};

TEST_F(ModelWindow, ASectionDialogWhoseCheckFailsChangesNothing) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  ModelGroup& g = doc->contents.groupList.front();
  const std::vector<std::uint8_t> before = constraints_bytes(g);
  queue_dialog_driver([](QDialog& d) {
    set(dynamic_cast<ConstraintsDialog&>(d).working_copy()->record(), ConstraintsRecord::hasConstraints, 1);
    // The edit above is already in the working copy when OK is refused; the checks below show that
    // it goes no further.
    d.accept();
  });
  RefusingDialog dialog;
  EXPECT_FALSE(view(doc)->RunSectionDialog(cmd::kBuildConstraints, 12, dialog));
  EXPECT_EQ(constraints_bytes(g), before);
  EXPECT_FALSE(doc->IsModified());
}

// File > Close All Window offers each modified text document for saving,
// and only those.
TEST_F(ModelWindow, CloseAllWindowAsksOncePerModifiedDocument) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* model = new_model();
  ASSERT_NE(model, nullptr);
  model->SetModifiedFlag(true);
  const QString report = dir_.filePath(QStringLiteral("r.out"));
  ASSERT_TRUE(write_bytes(report, "report\n"));
  CDocument* output = app_->OpenDocumentFile(report);
  ASSERT_NE(output, nullptr);
  const QString command = dir_.filePath(QStringLiteral("c.zav"));
  ASSERT_TRUE(write_bytes(command, "/TITLE\n"));
  CDocument* unchanged = app_->OpenDocumentFile(command);
  ASSERT_NE(unchanged, nullptr);
  // This document has no file and is left unmarked by the test, yet it is expected to be asked
  // about, under the name Untitled.
  CDocument* fresh = app_->m_pCommandTemplate->OpenDocumentFile(QString());
  ASSERT_NE(fresh, nullptr);
  desk_test::process_events();
  // Four answers cover the four documents. Two questions are expected, and a superfluous one would
  // still be answered and then show up in the count.
  for (int k = 0; k < 4; ++k) queue_message_answer(IDNO);
  const std::string said = messages_of([&] { route(cmd::kFileCloseAllWindows); });
  desk_test::process_events();
  // Each message ends in one line break, so counting the breaks counts the questions.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_NE(said.find("MSG -: Save changes to Study.zvm?\n"), std::string::npos) << said;
  EXPECT_NE(said.find("MSG -: Save changes to Untitled?\n"), std::string::npos) << said;
  for (CDocument* d : CDocManager::instance().all_documents())
    EXPECT_FALSE(dynamic_cast<CZAVTextDocument*>(d) != nullptr || dynamic_cast<CZAVModelDoc*>(d) != nullptr);
}

// The data sheet lets go of its file while the engine runs; when the file
// cannot be taken again (here the engine moved it away), the user is told
// and the sheet holds no file.
TEST_F(ModelWindow, ADataFileThatCannotBeTakenBackIsReported) {
  CZAVGridDoc* sheet = open_hs9_sheet(dir_.path());
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(sheet->GetDataFile().is_open());
  const QString data = sheet->GetDataFile().path();
  const QString engine = dir_.filePath(QStringLiteral("mover.sh"));
  ASSERT_TRUE(write_bytes(
      engine, QStringLiteral("#!/bin/sh\n"
                             "for a in \"$@\"; do case \"$a\" in OUT=*) out=\"${a#OUT=}\";; esac; done\n"
                             "mv '%1' '%1.gone'\n"
                             "echo report > \"$out\"\n")
                  .arg(data)
                  .toUtf8()));
  // Without the execute permission the script could not be started, and the test would see a
  // different message.
  QFile::setPermissions(engine, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  install_engine(engine);
  const QString command = dir_.filePath(QStringLiteral("run.zav"));
  ASSERT_TRUE(write_bytes(command, "/TITLE\n/END\n"));
  ASSERT_NE(app_->OpenDocumentFile(command), nullptr);
  desk_test::process_events();
  const std::string said = messages_of([&] { route(cmd::kBuildRunZav); });
  EXPECT_EQ(said, ("MSG -: Cannot open file " + data + ".\n").toStdString());
  EXPECT_FALSE(sheet->GetDataFile().is_open());
  EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral(".gone")));
  // The report of the run opened all the same.
  EXPECT_NE(find_output_doc_by_path(dir_.filePath(QStringLiteral("run.out"))), nullptr);
}

// A data sheet whose path does not fit the 128 characters of the data-file
// field: the new model says so and keeps the field as the preference
// default has it.
TEST_F(ModelWindow, ADataSheetPathLongerThanTheFieldIsRefused) {
  // The folder name alone has 130 characters, so the sheet's path exceeds the field wherever the
  // temporary folder lies.
  const QString folder = dir_.filePath(QString(130, QLatin1Char('d')));
  ASSERT_TRUE(QDir().mkpath(folder));
  CZAVGridDoc* sheet = open_hs9_sheet(folder);
  ASSERT_NE(sheet, nullptr);
  const QString path = sheet->GetDataFile().path();
  // The length is measured on the encoded name, because the bytes are what the field stores.
  ASSERT_GT(QFile::encodeName(path).size(), 128);
  CZAVModelDoc* doc = nullptr;
  const std::string said = messages_of([&] { doc = new_model(); });
  EXPECT_EQ(said, ("MSG -: The data file path is longer than 128 characters: " + path + "\n").toStdString());
  ASSERT_NE(doc, nullptr);
  // The path is dropped as a whole and not cut to 128 characters, since a shortened path would
  // name some other file.
  EXPECT_EQ(get(doc->contents.groupList.front().record, SpecificationsRecord::dataFile), "");
}

TEST_F(ModelWindow, RunOnAModifiedModelAsksForSaveAsFirst) {
  // /bin/true ends with status 0 and writes nothing, so the run itself succeeds and the later
  // message is about the report that does not exist.
  install_engine(QStringLiteral("/bin/true"));
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  doc->SetModifiedFlag(true);
  queue_chooser_cancel();
  route(cmd::kBuildRunZav);
  // The command file is the first trace of a run, so its absence shows that cancelling Save As
  // stopped everything.
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Study.zav"))));
  // The pending run must be forgotten on cancel; a value left here would start the engine at the
  // next Save As.
  EXPECT_EQ(doc->runAfterSave, 0);
  // A later Save As does not run.
  queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
  doc->SaveAs();
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Study.zav"))));
  // Run, Save As, and the run follows the save (the engine here is /bin/true).
  doc->SetModifiedFlag(true);
  queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
  std::string said = messages_of([&] { route(cmd::kBuildRunZav); });
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("Study.zav"))));
  // The model file saved before is replaced only when the user says so.
  EXPECT_EQ(said, ("MSG -: " + dir_.filePath(QStringLiteral("Study.zvm")) + " already exists. Replace it?\n" +
                   "MSG -: Cannot open file " + dir_.filePath(QStringLiteral("Study.out")) + ".\n")
                      .toStdString());
}

// Run with the diagram open switches on the /OUTPUT the import reads; a
// saved model whose switches were off is thereby changed, so it is saved
// (through Save As) before it runs, and the file then holds what ran. A
// second Run changes nothing and asks nothing.
TEST_F(ModelWindow, RunSavesTheSwitchesItSetsBeforeTheRun) {
  install_engine(QStringLiteral("/bin/true"));
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  // Only the specifications are filled in, not the /OUTPUT switches that specify_hs9 adds, so Run
  // has something to change.
  hs9_reference::specify(doc->contents.groupList.front().record);
  const QString zvm = dir_.filePath(QStringLiteral("Study.zvm"));
  const QString zav = dir_.filePath(QStringLiteral("Study.zav"));
  const std::string noReport =
      ("MSG -: Cannot open file " + dir_.filePath(QStringLiteral("Study.out")) + ".\n").toStdString();
  queue_chooser_answer(zvm);
  doc->SaveAs();
  ASSERT_FALSE(doc->IsModified());
  // The model is unmodified at this point, so this second answer is used only because Run itself
  // changes the record and has to save it.
  queue_chooser_answer(zvm);
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
            "MSG -: " + zvm.toStdString() + " already exists. Replace it?\n" + noReport);
  EXPECT_TRUE(QFileInfo::exists(zav));
  // The saved file is read back instead of looking at the open document, which proves that the
  // switches reached the disk before the run.
  ModelContents back;
  const QByteArray bytes = read_bytes(zvm);
  ASSERT_TRUE(ReadModelFile(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), back));
  for (auto f : {OutputRecord::outputOn, OutputRecord::listingOn, OutputRecord::parametersOn,
                 OutputRecord::standardErrorsOn})
    EXPECT_EQ(get(back.groupList.back().record, f), 1);
  // Removing the command file makes its return evidence that the second Run really ran. The
  // message holds no question about replacing, because the switches are already on and nothing
  // needs saving.
  ASSERT_TRUE(QFile::remove(zav));
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }), noReport);
  EXPECT_TRUE(QFileInfo::exists(zav));
  EXPECT_EQ(read_bytes(zvm), bytes);
}

// Save As gives a name without either extension the chosen filter's, and
// asks before it replaces a file; No writes and runs nothing.
TEST_F(ModelWindow, SaveAsAsksBeforeReplacingAFile) {
  install_engine(QStringLiteral("/bin/true"));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  hs9_reference::specify(doc->contents.groupList.front().record);
  const QString chosen = dir_.filePath(QStringLiteral("x.txt"));
  // The filter's extension is added to the name and does not replace what is there: x.txt becomes
  // x.txt.zvm.
  const QString zvm = chosen + QStringLiteral(".zvm");
  queue_chooser_answer(chosen, 0);
  // The saved model reopens under its new name (without a data sheet, as
  // an incomplete one).
  EXPECT_EQ(messages_of([&] { doc->SaveAs(); }),
            "MSG 11616: Incomplete model requires an opened data file to continue.\n");
  desk_test::process_events();
  ASSERT_TRUE(QFileInfo::exists(zvm));
  const QByteArray bytes = read_bytes(zvm);
  ASSERT_EQ(app_->m_pModelTemplate->documents().size(), 1u);
  // The saved model was opened again as a new document, so the pointer from before the save must
  // not be used and the document is fetched anew.
  doc = dynamic_cast<CZAVModelDoc*>(app_->m_pModelTemplate->documents().front());
  ASSERT_NE(doc, nullptr);
  set(doc->contents.groupList.front().record, SpecificationsRecord::caseCount, 300);
  doc->SetModifiedFlag(true);
  queue_chooser_answer(chosen, 0);
  // No is the answer to the question about replacing the file, so the save fails and the run that
  // waits for it never starts.
  queue_message_answer(IDNO);
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
            "MSG -: " + zvm.toStdString() + " already exists. Replace it?\n");
  EXPECT_EQ(read_bytes(zvm), bytes);
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("x.txt.zav"))));
  // Since nothing was saved, the change to the case count is still pending and the model must stay
  // marked.
  EXPECT_TRUE(doc->IsModified());
}

// Without zavcalc beside zavdesk the run takes the one on PATH; with neither
// the refusal names the one beside zavdesk.
TEST(EngineRunPlan, EngineBesideZavdeskThenOnThePath) {
  QTemporaryDir install, bin;
  ASSERT_TRUE(install.isValid() && bin.isValid());
  const QString onPath = bin.filePath(QStringLiteral("zavcalc"));
  const QByteArray oldPath = qgetenv("PATH");
  // PATH is reduced to the one temporary folder, so an engine installed on the machine cannot be
  // found and change the result.
  qputenv("PATH", QFile::encodeName(bin.path()));
  // Neither place holds an engine yet, so the plan names the one beside zavdesk and leaves it to
  // the start to fail.
  EXPECT_EQ(make_run_plan(install.path(), "m.zav", "m.out", 1).program, install.filePath("zavcalc"));
  {
    // The inner block closes the file before it is made executable and copied, so that its content
    // is on disk by then.
    QFile f(onPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
  }
  QFile::setPermissions(onPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(make_run_plan(install.path(), "m.zav", "m.out", 1).program, onPath);
  const QString beside = install.filePath(QStringLiteral("zavcalc"));
  QFile::copy(onPath, beside);
  QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Both engines exist now, and the one beside zavdesk comes before the one on PATH.
  EXPECT_EQ(make_run_plan(install.path(), "m.zav", "m.out", 1).program, beside);
  // The environment belongs to the whole process, so the old value is put back for the tests that
  // follow.
  qputenv("PATH", oldPath);
}

TEST_F(ModelWindow, RunRefusesWhatTheEngineCannotTake) {
  open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  // No engine has been installed in this test so far, and the refusal must name the place beside
  // zavdesk.
  const QString program = install_folder() + QStringLiteral("/zavcalc");
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
            ("MSG -: Cannot start " + program + ".\n").toStdString());
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Study.zav"))));

  // /bin/false starts properly but ends with status 1, which separates an engine that fails from
  // one that cannot be started.
  install_engine(QStringLiteral("/bin/false"));
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }), "MSG -: The engine ended abnormally.\n");
  EXPECT_EQ(doc->diagram() != nullptr, true);
  EXPECT_EQ(dynamic_cast<Hs9Diagram*>(doc->diagram())->flag, 0);

  CDocManager::instance().CloseAllDocuments();
  desk_test::process_events();
  const QString hash = dir_.filePath(QStringLiteral("a#b"));
  QDir().mkpath(hash);
  open_diagram(hash + QStringLiteral("/Study.zvg"));
  CZAVModelDoc* other = new_model();
  ASSERT_NE(other, nullptr);
  specify_hs9(other);
  EXPECT_EQ(
      messages_of([&] { route(cmd::kBuildRunZav); }),
      ("MSG -: A path holding # cannot be passed to the engine: " + hash + "/Study.zav\n").toStdString());
  // The path is refused before anything is written, so no command file is left in the folder.
  EXPECT_FALSE(QFileInfo::exists(hash + QStringLiteral("/Study.zav")));
}

using hs9_reference::expect_relative;
std::map<std::string, std::array<double, 3>> reference_estimates() { return hs9_reference::estimates(); }
std::map<std::string, double> reference_fit() { return hs9_reference::fit(); }

TEST_F(ModelWindow, RunPutsTheEstimatesOnTheDiagram) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  // The blank in the folder name checks that the paths reach the engine as whole arguments.
  const QString folder = dir_.filePath(QStringLiteral("Run 1"));
  QDir().mkpath(folder);
  CZAVGridDoc* sheet = open_hs9_sheet(dir_.path());
  ASSERT_NE(sheet, nullptr);
  Hs9Diagram* diagram = open_diagram(folder + QStringLiteral("/Study.zvg"));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  queue_chooser_answer(folder + QStringLiteral("/Study.zvm"));
  doc->SaveAs();
  ASSERT_FALSE(doc->IsModified());
  // A window on an old report closes before the run.
  ASSERT_TRUE(write_bytes(folder + QStringLiteral("/Study.out"), "old report\n"));
  ASSERT_NE(app_->OpenDocumentFile(folder + QStringLiteral("/Study.out")), nullptr);
  desk_test::process_events();
  // The old report's window took the activation when it opened. The model's window is made active
  // again, because the Run command acts on the active view.
  frame()->mdi_area()->setActiveSubWindow(text_frame(doc));
  desk_test::process_events();
  ASSERT_EQ(frame()->active_view(), static_cast<CView*>(view(doc)));
  std::string said = messages_of([&] { route(cmd::kBuildRunZav); });
  EXPECT_EQ(said, "MSG 11601: Estimates have been inserted in the diagram file.\n")
      << frame()->statusBar()->currentMessage().toStdString();

  const QByteArray zav = read_bytes(folder + QStringLiteral("/Study.zav"));
  // The engine reads the very text the window shows, so a difference here would mean that it ran
  // another model than the one on the screen.
  EXPECT_EQ(zav, view(doc)->GetWindowText().toLatin1());
  // This request in the command text is what makes the engine write the .zvi file that the
  // estimates are read from.
  EXPECT_TRUE(zav.contains("/PRINT\nZVI;\n"));
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Study.zvi")));
  ASSERT_EQ(app_->m_pOutputTemplate->documents().size(), 1u);
  auto* report = dynamic_cast<CZAVOutputDoc*>(app_->m_pOutputTemplate->documents().front());
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->text().contains(
      QStringLiteral("  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM")))
      << report->text().left(3000).toStdString() << "\n---\n"
      << zav.toStdString();
  // The data sheet holds its file again.
  const int fd = ::open(QFile::encodeName(sheet->GetPathName()).constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);

  EXPECT_EQ(diagram->flag, 1);
  EXPECT_TRUE(diagram->IsModified());
  const auto ref = reference_estimates();
  for (int i = 1; i <= 9; ++i) {
    const std::string vi = "V" + std::to_string(i), fi = "F" + std::to_string((i - 1) / 3 + 1);
    // The key names the dependent variable first: for i = 4 it is path:V4:F2. Its three numbers
    // are the estimate, the standard error and the standardized value.
    const auto& r = ref.at("path:" + vi + ":" + fi);
    const CZAVDgmLinkSpec& l = diagram->loading[i]->linkSpec;
    expect_relative(l.GetValue(), r[0], 1e-4, vi);
    expect_relative(l.GetStdError(), r[1], 1e-3, vi);
    expect_relative(l.GetStandardized(), r[2], 1e-4, vi);
    const std::string ei = "E" + std::to_string(i);
    const auto& ev = ref.at("variance:" + ei + ":" + ei);
    expect_relative(diagram->e[i]->variance.GetEstimate(), ev[0], 1e-4, ei);
    expect_relative(diagram->e[i]->variance.GetStdError(), ev[1], 1e-3, ei);
    // E -> V standardized: sqrt(e) / sqrt(l^2 + e).
    expect_relative(diagram->errorPath[i]->linkSpec.GetStandardized(),
                    std::sqrt(ev[0]) / std::sqrt(r[0] * r[0] + ev[0]), 1e-4, ei + "->" + vi);
    // A measured dependent variable has no variance parameter of its own, so its spec must keep
    // the mark for no value.
    EXPECT_EQ(diagram->v[i]->variance.GetEstimate(), kDgmNoValue);
  }
  const char* pairs[3] = {"F1:F2", "F1:F3", "F2:F3"};
  for (int k = 0; k < 3; ++k) {
    const auto& r = ref.at(std::string("covariance:") + pairs[k]);
    const CZAVDgmLinkSpec& c = diagram->cov[k]->linkSpec;
    expect_relative(c.GetValue(), r[0], 1e-4, pairs[k]);
    expect_relative(c.GetStdError(), r[1], 1e-3, pairs[k]);
    expect_relative(c.GetStandardized(), r[2], 1e-4, pairs[k]);
  }
  for (int k = 1; k <= 3; ++k) {
    // The factor variances were fixed at 1, so they come back as exactly 1 with a standard error
    // of 0, and no tolerance is needed.
    EXPECT_EQ(diagram->f[k]->variance.GetEstimate(), 1.0);
    EXPECT_EQ(diagram->f[k]->variance.GetStdError(), 0.0);
  }
  const auto fit = reference_fit();
  const DgmSettingsRecord& s = diagram->settings;
  EXPECT_EQ(s.method, 3);
  // Nine variables give 9 * 10 / 2 = 45 variances and covariances; less 9 loadings, 9 error
  // variances and 3 factor covariances, 24 remain.
  EXPECT_EQ(s.ndf, 24);
  expect_relative(s.p1, fit.at("pvalue"), 1e-4, "pvalue");
  // The interface file carries five digits.
  const std::pair<double, const char*> reals[] = {
      {s.null, "baseline.chisq"}, {s.chi, "chisq"},  {s.bbn, "nfi"}, {s.bbnn, "tli"}, {s.cfi, "cfi"},
      {s.srmr, "srmr"},           {s.rmsea, "rmsea"}};
  for (const auto& [got, name] : reals) expect_relative(got, fit.at(name), 1e-4, name);
  EXPECT_EQ(s.nnn, 301);

  // The file itself, read again: 21 estimates, Phi first (F2,F1; F3,F1;
  // F3,F2; E1..E9), then the loadings.
  ZviImportArrays a(21, 9, 12);
  ASSERT_EQ(ReadInterfaceFile(folder + QStringLiteral("/Study.zvi"), a, 9), 0);
  expect_relative(*a.estimates[1], ref.at("covariance:F1:F2")[0], 1e-4, "est 1");
  // The estimates count from 1: the three covariances take 1 to 3, so E1 is at 4, and the nine
  // error variances end at 12, so the first loading is at 13.
  expect_relative(*a.estimates[4], ref.at("variance:E1:E1")[0], 1e-4, "est 4");
  expect_relative(*a.estimates[13], ref.at("path:V1:F1")[0], 1e-4, "est 13");
  EXPECT_EQ(a.freeParameterColumns, 21);
}

// A run that counts an error ends with the engine's status 1: its report is
// shown, the window says the engine ended abnormally, and nothing reaches
// the diagram (the model's data file does not exist).
TEST_F(ModelWindow, ARunWhoseDataFileIsMissingShowsItsReportAndInsertsNothing) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  const QString folder = dir_.filePath(QStringLiteral("Missing"));
  QDir().mkpath(folder);
  Hs9Diagram* diagram = open_diagram(folder + QStringLiteral("/Study.zvg"));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  // The set is asserted because a path too long for the field would not be stored, and the test
  // would then run with another data file name.
  ASSERT_TRUE(set(doc->contents.groupList.front().record, SpecificationsRecord::dataFile,
                  QFile::encodeName(folder + QStringLiteral("/absent.dat")).toStdString()));
  queue_chooser_answer(folder + QStringLiteral("/Study.zvm"));
  doc->SaveAs();
  ASSERT_FALSE(doc->IsModified());
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }), "MSG -: The engine ended abnormally.\n");
  // A failed run still opens its report, since the reason for the failure is written there.
  ASSERT_EQ(app_->m_pOutputTemplate->documents().size(), 1u);
  auto* report = dynamic_cast<CZAVOutputDoc*>(app_->m_pOutputTemplate->documents().front());
  ASSERT_NE(report, nullptr);
  EXPECT_TRUE(report->text().contains(QStringLiteral("INPUT FILE OPEN ERROR")))
      << report->text().toStdString();
  EXPECT_EQ(diagram->flag, 0);
}

TEST_F(ModelWindow, AStaleInterfaceFileIsRemovedBeforeTheRun) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  CZAVGridDoc* sheet = open_hs9_sheet(dir_.path());
  ASSERT_NE(sheet, nullptr);
  Hs9Diagram* diagram = open_diagram(dir_.filePath(QStringLiteral("Study.zvg")));
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
  doc->SaveAs();
  // The old file is made to look usable, with the 21 values this model needs, so that it would be
  // taken for results if it survived. The value 7 would then be seen on the diagram.
  std::string stale = ">FREE PARAMETER VALUES\nD              1      21\n";
  for (int k = 0; k < 21; ++k) stale += " 7.000000    ";
  ASSERT_TRUE(
      write_bytes(dir_.filePath(QStringLiteral("Study.zvi")), QByteArray::fromStdString(stale + "\n")));
  // The working array is made too small for this model, so the engine stops with an error before
  // it writes an interface file of its own.
  thePreferences->general->workingArrayLength = 9999;
  std::string said = messages_of([&] { route(cmd::kBuildRunZav); });
  EXPECT_EQ(said.find("11601"), std::string::npos);
  // The engine wrote none, so the file can be gone only because the old one was removed before the
  // run.
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("Study.zvi"))));
  EXPECT_TRUE(read_bytes(dir_.filePath(QStringLiteral("Study.out")))
                  .contains(" *** ERROR ***     9999 INTEGER WORDS OF MEMORY WERE ALLOCATED."));
  EXPECT_EQ(diagram->flag, 0);
  // The loading still has no value; with the old file imported it would be 7.
  EXPECT_EQ(diagram->loading[1]->linkSpec.GetValue(), kDgmNoValue);
}

// The diagram window's own document takes the run's values.
TEST_F(ModelWindow, RunPutsTheEstimatesOnADiagramWindowsDiagram) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  ASSERT_NE(open_hs9_sheet(dir_.path()), nullptr);
  auto* diagram = new CZAVDgmDoc;
  app_->m_pDiagramTemplate->AddDocument(diagram);
  diagram->SetPathName(dir_.filePath(QStringLiteral("Study.zvg")));
  CODModel& m = *diagram->GetModel();
  CZAVDgmSym* v[10] = {};
  CZAVDgmSym* e[10] = {};
  CZAVDgmSym* f[4] = {};
  CODLinkComponent* loading[10] = {};
  for (int i = 1; i <= 9; ++i) v[i] = dgm_test::place(m, kTemplateV, 100 * i, 500);
  for (int k = 1; k <= 3; ++k) {
    f[k] = dgm_test::place(m, kTemplateF, 300 * k, 200);
    f[k]->Spec()->SetVarianceMode(1);
    f[k]->Spec()->SetStartValue("1");
  }
  for (int i = 1; i <= 9; ++i) {
    e[i] = dgm_test::place(m, kTemplateE, 100 * i, 700);
    // The last two arguments are the link type and the free flag: 0, 1 is a free path, 0, 0 with
    // "1" a fixed one, and 1, 1 below a free covariance.
    loading[i] = dgm_test::join(m, f[(i - 1) / 3 + 1], v[i], 0, 1);
    dgm_test::join(m, e[i], v[i], 0, 0, "1");
    v[i]->Spec()->SetDependentFlag(1);
  }
  CODLinkComponent* cov = dgm_test::join(m, f[1], f[2], 1, 1);
  dgm_test::join(m, f[1], f[3], 1, 1);
  dgm_test::join(m, f[2], f[3], 1, 1);

  // The model is made after the last link is drawn, because its equations are built from the
  // diagram when it is created.
  CZAVModelDoc* doc = new_model();
  ASSERT_NE(doc, nullptr);
  specify_hs9(doc);
  queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
  doc->SaveAs();
  frame()->mdi_area()->setActiveSubWindow(text_frame(doc));
  desk_test::process_events();
  EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
            "MSG 11601: Estimates have been inserted in the diagram file.\n");

  EXPECT_EQ(diagram->GetEstimatesFlag(), 1);
  const auto ref = reference_estimates();
  for (int i = 1; i <= 9; ++i) {
    const std::string vi = "V" + std::to_string(i), ei = "E" + std::to_string(i);
    const auto& r = ref.at("path:" + vi + ":F" + std::to_string((i - 1) / 3 + 1));
    // The values are read back through the diagram's own links and symbols, so this also checks
    // that each estimate found its way to the right component.
    expect_relative(loading[i]->GetLinkSpec()->GetValue(), r[0], 1e-4, vi);
    expect_relative(loading[i]->GetLinkSpec()->GetStdError(), r[1], 1e-3, vi);
    expect_relative(e[i]->Spec()->GetEstimate(), ref.at("variance:" + ei + ":" + ei)[0], 1e-4, ei);
  }
  expect_relative(cov->GetLinkSpec()->GetValue(), ref.at("covariance:F1:F2")[0], 1e-4, "F1:F2");
  const auto fit = reference_fit();
  expect_relative(diagram->GetSettings()->chi, fit.at("chisq"), 1e-4, "chisq");
  expect_relative(diagram->GetSettings()->rmsea, fit.at("rmsea"), 1e-4, "rmsea");
  EXPECT_EQ(diagram->GetSettings()->nnn, 301);
}

}  // namespace
