// Build_ZAV > Title/Specifications in the diagram window: the diagram saved
// first when it has changes, a new model window built from it, and, drawn
// with the tools, the HS9 three-factor model run by zavcalc with the
// estimates of the independent SEM program (hs9_cfa_ml.*.csv).
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <algorithm>
#include <functional>

#include "datasheet/grid_doc.h"
#include "desktop/documents/hs9_reference.h"
#include "desktop/documents/text_windows_support.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_model_helper.h"
#include "diagram/dgm_symbol.h"
#include "diagram/dgm_view.h"
#include "documents/model_group_record.h"
#include "platform/command_ui.h"
#include "services/try_grid_wnd.h"
#include "shell/tavo_app.h"

namespace {

using text_windows::read_bytes;

// Drives the diagram window through commands, mouse calls and dialogs, and checks what comes out
// at the far end: saved files, model windows, and estimates written back into the diagram.
// BuildModelTest carries the path from a diagram to a finished run; ModelHelperTest adds small
// sheets and the helper dialog, and the two wizard fixtures add the controls of their steps.
// Dialogs are answered by drivers, and file questions by answers, which must be queued before the
// command that raises them and in the order they will be asked. Estimates are compared with an
// independent reference, a closed form or data built to fit exactly.
constexpr int kBuildModel = 57500;

using hs9_reference::expect_relative;
using hs9_reference::source_file;

// Most steps act on whichever window is active: a tool or menu command is routed there, while
// mouse calls go straight to the controller of a given diagram. A test with several windows
// therefore has to bring the right one forward before it routes a command.
class BuildModelTest : public text_windows::TextWindowTest {
 protected:
  CZAVGridDoc* open_hs9() {
    const QString sheetPath = dir_.filePath(QStringLiteral("hs9.zvd"));
    EXPECT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheetPath));
    // QFile::copy hands the permissions of the source on to the copy, so a read-only examples
    // folder would give a read-only sheet. They are set before the sheet is opened.
    QFile::setPermissions(sheetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return open_sheet(sheetPath);
  }
  // Build model on the diagram saved as `stem`.zvg: the model window named
  // after it, the Specifications dialog it opens confirmed with ML for the
  // open sheet's raw data (301 cases on 9 variables), the convergence
  // criterion of the technical record, the model saved as `stem`.zvm and
  // run; the model window.
  CZAVModelDoc* build_and_run(int variables = 9, int cases = 301,
                              const QString& stem = QStringLiteral("Study")) {
    const QString model_file = dir_.filePath(stem + QStringLiteral(".zvm"));
    // The answer to the diagram's Save As, given without an extension: the diagram becomes
    // stem.zvg and the model window takes stem.zvm from it.
    queue_chooser_answer(dir_.filePath(stem));
    bool runGreyedBeforeOk = false;
    queue_dialog_driver([&](QDialog& d) {
      // This can be seen only while the dialog is up, so it is noted here and checked after the
      // route. Starting from false, the flag also shows a dialog that never opened.
      runGreyedBeforeOk = !state(cmd::kBuildRunZav).enabled;
      if (auto* ml = d.findChild<QAbstractButton*>(QStringLiteral("124"))) ml->click();
      d.accept();
    });
    route(kBuildModel);
    EXPECT_TRUE(runGreyedBeforeOk);
    EXPECT_EQ(models().size(), 1u);
    // The check above does not stop the method, and front() on an empty list is undefined, so a
    // failed build is handed to the caller as null. The callers assert on that.
    if (models().size() != 1) return nullptr;
    CZAVModelDoc* model = models().front();
    EXPECT_EQ(model->modelPath, model_file);
    EXPECT_EQ(model->GetTitle(), stem + QStringLiteral(".zvm"));
    ModelGroupRecord& r = model->contents.groupList.front().record;
    EXPECT_EQ(get(r, SpecificationsRecord::methodFamily), 2);
    EXPECT_EQ(get(r, SpecificationsRecord::variableCount), variables);
    EXPECT_EQ(get(r, SpecificationsRecord::caseCount), cases);
    EXPECT_EQ(get(r, GroupRecordHeader::modelBuilt), 1);
    set(r, TechnicalRecord::technicalOn, 1);
    set(r, TechnicalRecord::convOn, 1);
    set(r, TechnicalRecord::conv, 0.000001);
    queue_chooser_answer(model_file);
    model->SaveAs();
    // Run goes to the active window, so the model's frame has to be in front before the command is
    // routed.
    frame()->mdi_area()->setActiveSubWindow(text_frame(model));
    desk_test::process_events();
    // The run switches on the /OUTPUT the import needs: the model changes,
    // so it is saved again (over its own file, asked) before it runs.
    queue_chooser_answer(model_file);
    // The whole output is compared, so a further message of the run, such as an error, fails the
    // test just as a missing one does.
    EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
              ("MSG -: " + model_file + " already exists. Replace it?\n" +
               "MSG 11601: Estimates have been inserted in the diagram file.\n")
                  .toStdString());
    // The list is read afresh instead of trusting the pointer from before the run; a model window
    // that is gone gives null.
    model = models().empty() ? nullptr : models().front();
    return model;
  }
  CZAVDgmDoc* new_diagram() {
    auto* doc = dynamic_cast<CZAVDgmDoc*>(app_->m_pDiagramTemplate->OpenDocumentFile(QString()));
    desk_test::process_events();
    return doc;
  }
  static CZAVDgmView* dgm_view(CZAVDgmDoc* doc) { return dynamic_cast<CZAVDgmView*>(doc->first_view()); }
  // The MDI window showing `doc`.
  QMdiSubWindow* subwindow_of(CDocument* doc) const {
    for (QMdiSubWindow* w : frame()->mdi_area()->subWindowList())
      if (auto* child = dynamic_cast<CChildFrame*>(w))
        if (child->view() && child->view()->GetDocument() == doc) return w;
    // Null also for a document without a window; callers that maximize or activate by it rely on
    // the document being shown.
    return nullptr;
  }
  // Nothing is checked on the way, so the document must have its diagram view; new_diagram
  // provides that.
  static CZAVDgmControler* controller(CZAVDgmDoc* doc) {
    return dgm_view(doc)->GetViewport()->GetController();
  }
  std::vector<CZAVModelDoc*> models() const {
    std::vector<CZAVModelDoc*> out;
    for (CDocument* d : app_->m_pModelTemplate->documents()) out.push_back(dynamic_cast<CZAVModelDoc*>(d));
    return out;
  }
  // A click of the current tool at a diagram point.
  static void click(CZAVDgmDoc* doc, CODPoint logical) {
    CZAVDgmViewport* vp = dgm_view(doc)->GetViewport();
    // The release alone is enough to place a symbol, whereas the link tools in draw() work on the
    // press. Tests give diagram points, and the controller takes window points, hence the
    // conversion.
    vp->GetController()->OnLButtonUp(0, vp->LogicalToWindow(logical));
  }
  // The link tool `tool` from the centre of `tail` to the centre of `head`.
  void draw(CZAVDgmDoc* doc, int tool, CZAVDgmSym* tail, CZAVDgmSym* head) {
    CZAVDgmViewport* vp = dgm_view(doc)->GetViewport();
    // The tool is chosen anew for every link, through the active window, so `doc` must be the
    // diagram in front. The first press then picks the tail and the second the head; no release is
    // sent.
    route(tool);
    vp->GetController()->OnLButtonDown(MK_LBUTTON, vp->LogicalToWindow(tail->GetBounds().Center()));
    vp->GetController()->OnLButtonDown(MK_LBUTTON, vp->LogicalToWindow(head->GetBounds().Center()));
  }
  // The ids of the commands routed while `f` runs, with the view then active.
  template <typename F>
  std::vector<std::pair<int, CView*>> routed(F&& f) {
    std::vector<std::pair<int, CView*>> seen;
    auto c = QObject::connect(frame(), &CMainFrame::commandRouted,
                              [&](int id) { seen.emplace_back(id, frame()->active_view()); });
    f();
    // The slot holds references to the local list, so it has to be cut off before the method
    // returns; the main frame goes on sending the signal afterwards.
    QObject::disconnect(c);
    return seen;
  }
};

TEST_F(BuildModelTest, AModifiedDiagramIsSavedBeforeItsModelWindowOpens) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  // Turns null by itself when the view is destroyed, so the check further down shows that building
  // the model left the diagram's window alive.
  QPointer<CZAVDgmView> view(dgm_view(doc));
  route(32904);
  click(doc, {200, 200});
  ASSERT_TRUE(doc->IsModified());
  EXPECT_TRUE(state(kBuildModel).enabled);

  // Save As cancelled: no model window, the diagram still modified.
  routed([&] { route(kBuildModel); });
  // No chooser answer was queued for this Save As, and that counts as Cancel. The command has to
  // stop there, before a model window is made.
  EXPECT_TRUE(models().empty());
  EXPECT_TRUE(doc->IsModified());

  // Answered: c.zvg written, one new model named after it, built from this
  // diagram, and the second 57500 reaches the new model view.
  queue_chooser_answer(dir_.filePath(QStringLiteral("c")));
  const auto seen = routed([&] { route(kBuildModel); });
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("c.zvg"))));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("c.zvg"));
  EXPECT_FALSE(doc->IsModified());
  ASSERT_EQ(models().size(), 1u);
  CZAVModelDoc* model = models().front();
  EXPECT_EQ(model->modelPath, dir_.filePath(QStringLiteral("c.zvm")));
  EXPECT_EQ(model->diagram(), static_cast<CDocument*>(doc));
  ASSERT_EQ(seen.size(), 2u);  // the inner route ends first
  EXPECT_EQ(seen[0].first, kBuildModel);
  EXPECT_EQ(seen[0].second, model->first_view());
  EXPECT_TRUE(view);

  // An unmodified diagram asks nothing and opens a further model.
  frame()->mdi_area()->setActiveSubWindow(frame()->mdi_area()->subWindowList().front());
  desk_test::process_events();
  ASSERT_EQ(frame()->active_view(), static_cast<CView*>(view.data()));
  route(kBuildModel);
  // No answer was queued for the second build. Had the unmodified diagram asked for a file name,
  // that would have been a Cancel and the count would still be 1.
  EXPECT_EQ(models().size(), 2u);
}

// With two diagrams open, the model is built from the one whose window
// asked, not from the first.
TEST_F(BuildModelTest, TheModelIsBuiltFromTheDiagramThatAsked) {
  CZAVDgmDoc* first = new_diagram();
  CZAVDgmDoc* second = new_diagram();
  ASSERT_TRUE(first && second);
  for (CZAVDgmDoc* d : {first, second}) {
    // The tool is given to the controller of each diagram directly, since a routed command would
    // reach the active one and leave the first diagram empty and unmodified.
    controller(d)->OnCommand(32904);
    click(d, {200, 200});
  }
  ASSERT_EQ(frame()->active_view(), second->first_view());
  queue_chooser_answer(dir_.filePath(QStringLiteral("second")));
  route(kBuildModel);
  ASSERT_EQ(models().size(), 1u);
  EXPECT_EQ(models().front()->diagram(), static_cast<CDocument*>(second));
  EXPECT_EQ(models().front()->modelPath, dir_.filePath(QStringLiteral("second.zvm")));
  // The save belongs to the asking diagram as well: the one queued answer was spent on the second,
  // and the first keeps its unsaved change.
  EXPECT_TRUE(first->IsModified());
}

TEST_F(BuildModelTest, WithoutModelDocumentsBuildModelIsGreyed) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  // This local hides the fixture's models(), which would go through the template pointer that is
  // about to be null.
  CDocTemplate* models = app_->m_pModelTemplate;
  // Between here and the line that puts the template back stand only checks that do not end the
  // test; a fatal one would leave the application without its template for the teardown.
  app_->m_pModelTemplate = nullptr;
  EXPECT_FALSE(state(kBuildModel).enabled);
  route(kBuildModel);
  app_->m_pModelTemplate = models;
  EXPECT_TRUE(models->documents().empty());
  EXPECT_TRUE(state(kBuildModel).enabled);
}

// The data sheet's nine tests deployed with the V tool, three factors,
// their loadings drawn with the path tool (each indicator gets its error)
// and their covariances with the covariance tool; Build model, Run.
TEST_F(BuildModelTest, ADrawnModelRunsAndTakesTheReferenceEstimates) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  ASSERT_NE(open_hs9(), nullptr);
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  CZAVDgmControler* c = controller(doc);

  route(32904);
  // The click with the V tool opens a modal dialog and does not return until it closes, so its
  // driver has to be queued first. It selects every column of the sheet, moves them over with
  // button 8 and confirms.
  queue_dialog_driver([&](QDialog& d) {
    auto* available = d.findChild<QListWidget*>(QStringLiteral("6"));
    for (int i = 0; i < available->count(); ++i) available->item(i)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("8"))->click();
    d.accept();
  });
  click(doc, {400, 100});
  // Slot 0 stays unused so that v[i] is Vi; the factors below are kept in the same way.
  CZAVDgmSym* v[10] = {};
  for (int i = 1; i <= 9; ++i) {
    v[i] = c->FindVariableByCode("V" + std::to_string(i));
    ASSERT_NE(v[i], nullptr) << i;
  }
  route(32903);
  CZAVDgmSym* f[4] = {};
  for (int k = 1; k <= 3; ++k) {
    click(doc, {150, 50 + 150 * k});
    f[k] = c->FindVariableByCode("F" + std::to_string(k));
    ASSERT_NE(f[k], nullptr) << k;
    // Each factor gets a variance of 1 as its scale, which is also the scale of the reference
    // estimates. All nine loadings can then stay free and be compared without conversion.
    f[k]->Spec()->SetVarianceMode(1);
    f[k]->Spec()->SetStartValue("1");
  }
  // Integer division deals the tests out in threes: 1 to 3 give factor 1, 4 gives 3 / 3 + 1 = 2,
  // and 9 gives 8 / 3 + 1 = 3.
  for (int i = 1; i <= 9; ++i) draw(doc, 32922, f[(i - 1) / 3 + 1], v[i]);
  draw(doc, 32923, f[1], f[2]);
  draw(doc, 32923, f[1], f[3]);
  draw(doc, 32923, f[2], f[3]);
  route(44525);
  for (int i = 1; i <= 9; ++i) ASSERT_NE(c->FindVariableByCode("E" + std::to_string(i)), nullptr) << i;
  // First the symbols, nine variables, three factors and nine errors, then the links, nine
  // loadings, nine error paths and three covariances: 42 in all. The test drew neither the errors
  // nor their paths; they came with the loadings.
  ASSERT_EQ(doc->GetModel()->ComponentCount(), 9 + 3 + 9 + 9 + 9 + 3);

  CZAVModelDoc* model = build_and_run();
  ASSERT_NE(model, nullptr);
  const QString text = model->commandText;
  for (const char* line : {"V1 =   *F1 + E1; ", "V5 =   *F2 + E5; ", "V9 =   *F3 + E9; ", "/VARIANCES"})
    EXPECT_TRUE(text.contains(QLatin1String(line))) << line << "\n" << text.toStdString();

  const auto ref = hs9_reference::estimates();
  for (int i = 1; i <= 9; ++i) {
    const std::string vi = "V" + std::to_string(i), ei = "E" + std::to_string(i);
    const std::string fk = "F" + std::to_string((i - 1) / 3 + 1);
    CODLinkComponent* loading = nullptr;
    // A variable's links hold the path from its error as well as the loading, so the loading is
    // picked out by its tail.
    for (CODLinkComponent* l : v[i]->links())
      if (l->GetTailSymbol() == f[(i - 1) / 3 + 1]) loading = l;
    ASSERT_NE(loading, nullptr) << vi;
    // The key names the head before the tail, as in path:V5:F2. Entry 0 is the estimate, 1 the
    // standard error and 2 the standardized value; standard errors get the wider tolerance of
    // 1e-3.
    const auto& p = ref.at("path:" + vi + ":" + fk);
    expect_relative(loading->GetLinkSpec()->GetValue(), p[0], 1e-4, vi);
    expect_relative(loading->GetLinkSpec()->GetStdError(), p[1], 1e-3, vi);
    expect_relative(loading->GetLinkSpec()->GetStandardized(), p[2], 1e-4, vi);
    expect_relative(c->FindVariableByCode(ei)->Spec()->GetEstimate(), ref.at("variance:" + ei + ":" + ei)[0],
                    1e-4, ei);
  }
  for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
    // A covariance has no direction to go by, so the link is found by its other end, whichever of
    // the two factors is stored as the tail.
    CODLinkComponent* cov = nullptr;
    for (CODLinkComponent* l : f[a]->links())
      if (l->GetOtherSymbol(f[a]) == f[b]) cov = l;
    ASSERT_NE(cov, nullptr);
    const std::string key = "covariance:F" + std::to_string(a) + ":F" + std::to_string(b);
    expect_relative(cov->GetLinkSpec()->GetValue(), ref.at(key)[0], 1e-4, key);
  }
  const auto fit = hs9_reference::fit();
  // The import writes the fit into the diagram's own settings too, not just values onto symbols
  // and links.
  expect_relative(doc->GetSettings()->chi, fit.at("chisq"), 1e-4, "chisq");
  EXPECT_EQ(doc->GetSettings()->nnn, 301);
}

// The path model builder's regression of V3 on V1 and V2, built, run and
// compared with the closed form of the saturated model from hs9.cov
// (divisor N - 1): b = Sxx^-1 Sxy, error variance Syy - Syx b, standard
// errors sqrt(error variance (Sxx^-1)jj / (N - 1)); computed by hand in
// double precision.
TEST_F(BuildModelTest, ABuiltPathModelRunsAndGivesTheRegression) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  CZAVGridDoc* sheet = open_hs9();
  ASSERT_NE(sheet, nullptr);
  activate(sheet);
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  CZAVDgmControler* c = controller(doc);
  // Columns are counted from 0 here and from 1 in the symbol codes, so {2} on {0, 1} is V3 on V1
  // and V2.
  std::vector<int> dependents{2};
  std::vector<std::vector<int>> predictors{{0, 1}};
  ASSERT_EQ(c->BuildPathModel(dependents, predictors), 1);
  CZAVDgmSym* v1 = c->FindVariableByCode("V1");
  CZAVDgmSym* v2 = c->FindVariableByCode("V2");
  CZAVDgmSym* v3 = c->FindVariableByCode("V3");
  CZAVDgmSym* e3 = c->FindVariableByCode("E3");
  ASSERT_TRUE(v1 && v2 && v3 && e3);
  ASSERT_NE(build_and_run(), nullptr);

  // Gives null when no such path was drawn, which is why both results are asserted before they are
  // read.
  const auto path_from = [&](CZAVDgmSym* p) -> const CZAVDgmLinkSpec* {
    for (CODLinkComponent* l : v3->links())
      if (l->GetTailSymbol() == p) return l->GetLinkSpec();
    return nullptr;
  };
  const CZAVDgmLinkSpec* b1 = path_from(v1);
  const CZAVDgmLinkSpec* b2 = path_from(v2);
  ASSERT_TRUE(b1 && b2);
  expect_relative(b1->GetValue(), 0.36092169617510017, 1e-4, "b1");
  expect_relative(b2->GetValue(), 0.2200306379796762, 1e-4, "b2");
  expect_relative(b1->GetStdError(), 0.051002541226351415, 1e-3, "se b1");
  expect_relative(b2->GetStdError(), 0.050568581681342546, 1e-3, "se b2");
  expect_relative(e3->Spec()->GetEstimate(), 0.9695397903456151, 1e-4, "E3");
  expect_relative(v1->Spec()->GetEstimate(), 1.362897744997786, 1e-4, "V1");
  expect_relative(v2->Spec()->GetEstimate(), 1.386389811738649, 1e-4, "V2");
  // The test never asked for this link: the builder joins the two predictors by itself, and stores
  // it with V2 as the tail.
  const CZAVDgmLinkSpec* cov = nullptr;
  for (CODLinkComponent* l : v1->links())
    if (l->GetTailSymbol() == v2) cov = l->GetLinkSpec();
  ASSERT_TRUE(cov);
  expect_relative(cov->GetValue(), 0.4087292345865448, 1e-4, "V1,V2");
  // Three variables give six variances and covariances, and the model has six parameters: two
  // slopes, one error variance, two predictor variances and their covariance. The fit is therefore
  // perfect, and the tolerance has to be absolute because a relative one means nothing at zero.
  EXPECT_NEAR(doc->GetSettings()->chi, 0.0, 1e-6);
}

// ---- the New Model Helper and the path model builder ------------------------------

constexpr int kNewModelHelper = 32872;

// Dialog controls are found by object names that are their control numbers. In the path builder,
// list 6 holds the sheet's columns, button 11 takes the dependent and 12 the predictors, 17 adds
// the equation to the pool in list 14, and list 16 shows the predictors of a pool entry.
class ModelHelperTest : public BuildModelTest {
 protected:
  // A sheet of numeric columns `names` (three cases) at `name` in D.
  CZAVGridDoc* open_named(const std::string& name, std::initializer_list<const char*> names) {
    zav_fixture::Sheet sheet;
    // Also right for a name without a folder: rfind then gives npos, and npos + 1 wraps to 0, so
    // the whole name is kept.
    sheet.fileName = name.substr(name.rfind('/') + 1);
    double k = 1;
    for (const char* n : names) {
      // The cells depend on the column: the first gets 1, 3, 1, the second 2, 4, 4 and the third
      // 3, 5, 9. No column is constant.
      sheet.variables.push_back(zav_fixture::Variable::numeric(n, {k, k + 2, k * k}));
      ++k;
    }
    const QString p = dir_.filePath(QString::fromStdString(name));
    // The name may hold a folder, as Data/Study.ZVD does, and that folder has to exist before the
    // fixture can write into it.
    QDir().mkpath(QFileInfo(p).absolutePath());
    EXPECT_TRUE(zav_fixture::write_file(p.toStdString(), zav_fixture::build_zvd(sheet)));
    return open_sheet(p);
  }
  std::vector<CZAVDgmDoc*> diagrams() const {
    std::vector<CZAVDgmDoc*> out;
    for (CDocument* d : app_->m_pDiagramTemplate->documents()) out.push_back(dynamic_cast<CZAVDgmDoc*>(d));
    return out;
  }
  // 32872 answered by pressing `button` of the helper; whether the helper
  // closed with OK, and its messages.
  std::string press(int button, bool* accepted = nullptr) {
    return messages_of([&] {
      queue_dialog_driver([=](QDialog& d) {
        auto* b = d.findChild<QPushButton*>(QString::number(button));
        ASSERT_TRUE(b);
        b->click();
        // Read right after the click returns, by which time whatever the button started has
        // finished. A helper that stayed open has not been accepted at this point. The pointer is
        // captured by value and leads back to the caller's flag.
        if (accepted) *accepted = d.result() == QDialog::Accepted;
      });
      route(kNewModelHelper);
      desk_test::process_events();
    });
  }
  // The New Model Helper's button on the main toolbar, pressed.
  void press_toolbar_button() {
    QAction* button = nullptr;
    for (QAction* a : frame()->toolbar_actions())
      if (command_id_of(a) == kNewModelHelper) button = a;
    ASSERT_TRUE(button);
    // The state is refreshed before it is read. It matters for the next step too, because
    // triggering a disabled action does nothing.
    frame()->update_command(kNewModelHelper);
    ASSERT_TRUE(button->isEnabled());
    button->trigger();
    desk_test::process_events();
  }
  static QStringList items(QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
    return out;
  }
  static void select(QListWidget* l, std::initializer_list<int> rows) {
    // Selections would otherwise add up from one call to the next. Because of this line, an empty
    // list of rows is the way to select nothing.
    l->clearSelection();
    for (int r : rows) l->item(r)->setSelected(true);
  }
  static QListWidget* list(QDialog& d, int id) { return d.findChild<QListWidget*>(QString::number(id)); }
  static void click(QDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }
  // Dependent row `dependent` on the rows `predictors`, added to the pool.
  static void equation(QDialog& d, int dependent, std::initializer_list<int> predictors) {
    // Both buttons read the selection of the same list, so the dependent has to be taken before
    // the predictors are selected. Rows count from 0.
    select(list(d, 6), {dependent});
    click(d, 11);
    select(list(d, 6), predictors);
    click(d, 12);
    click(d, 17);
  }
  static CZAVDgmView* dgm_view_of(CZAVDgmDoc* doc) { return dynamic_cast<CZAVDgmView*>(doc->first_view()); }
  // 32872, Path Model, the builder filled by `fill` and confirmed; the
  // names the builder listed.
  QStringList path_model(const std::function<void(QDialog&)>& fill) {
    QStringList listed;
    // Two drivers for two nested dialogs: this one presses Path Model in the helper, and the next
    // serves the builder that opens out of that click.
    queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1031"))->click(); });
    queue_dialog_driver([&](QDialog& d) {
      listed = items(list(d, 6));
      fill(d);
      d.accept();
    });
    route(kNewModelHelper);
    return listed;
  }
  // The diagram, its view and its controller all read `sheet`.
  static void expect_tied(CZAVDgmDoc* doc, CZAVGridDoc* sheet, const QString& title) {
    EXPECT_EQ(doc->GetTitle(), title);
    EXPECT_EQ(doc->GetSourceDataDoc(), static_cast<CDocument*>(sheet));
    EXPECT_EQ(dgm_view_of(doc)->m_pDataSheet.data(), static_cast<CDocument*>(sheet));
    EXPECT_EQ(controller(doc)->GetDataSheet(), static_cast<CDocument*>(sheet));
  }
};

TEST_F(ModelHelperTest, IsOnTheToolbarAndWithoutASheetMakesOnlyTheEmptyDiagram) {
  EXPECT_TRUE(state(kNewModelHelper).enabled);
  bool accepted = false;
  // The plain diagram needs no data: it comes without a message, untitled, with no path and no
  // sheet behind it.
  EXPECT_EQ(press(1034, &accepted), "");
  EXPECT_TRUE(accepted);
  ASSERT_EQ(diagrams().size(), 1u);
  EXPECT_EQ(diagrams().front()->GetTitle(), QStringLiteral("Untitled.zvg"));
  EXPECT_TRUE(diagrams().front()->GetPathName().isEmpty());
  EXPECT_EQ(diagrams().front()->GetSourceDataDoc(), nullptr);

  accepted = false;
  const std::string said = press(1031, &accepted);
  // Finding the text at position 0 is a test for how the message starts; what follows on the line
  // is left open.
  EXPECT_EQ(said.rfind("MSG 11239: An opened data is required to build this path model.", 0), 0u) << said;
  EXPECT_TRUE(accepted);
  EXPECT_EQ(diagrams().size(), 1u);

  accepted = false;
  const std::string factor = press(1032, &accepted);
  EXPECT_EQ(factor.rfind("MSG 11237: An opened data is required to build this factor model.", 0), 0u)
      << factor;
  EXPECT_TRUE(accepted);
  EXPECT_EQ(diagrams().size(), 1u);

  // The flag starts from true this time because the expected answer is false. Without data the
  // growth button keeps the helper open, whereas the path and factor refusals above close it with
  // OK.
  accepted = true;
  const std::string growth = press(1033, &accepted);
  EXPECT_EQ(growth, "MSG 11238: An opened data is required to build this growth curve model.\n");
  EXPECT_FALSE(accepted);
  EXPECT_EQ(diagrams().size(), 1u);
}

// The diagram for a sheet lies beside it, named for it, unmodified and not
// yet a recent file; a name taken already gives the title alone.
TEST_F(ModelHelperTest, TheDiagramIsNamedForTheSheetWithoutOverwriting) {
  CZAVGridDoc* study = open_named("Data/Study.ZVD", {"A", "B"});
  ASSERT_TRUE(study);
  press(1034);
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmDoc* doc = diagrams().front();
  EXPECT_EQ(doc->GetPathName(), dir_.filePath(QStringLiteral("Data/Study.zvg")));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("Study.zvg"));
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(doc->GetSourceDataDoc(), static_cast<CDocument*>(study));
  EXPECT_FALSE(app_->recent_files().contains(doc->GetPathName()));

  // From here on the name the diagram would take exists on disk. The word in the file betrays any
  // overwriting in the checks below.
  ASSERT_TRUE(text_windows::write_bytes(dir_.filePath(QStringLiteral("Data/Study.zvg")), "keep"));
  // The diagram just made is in front, so the sheet's window is brought back for the helper to
  // start from.
  activate(study);
  press(1031);  // the builder's OK with an empty pool: refused, then cancelled
  EXPECT_EQ(diagrams().size(), 1u);
  activate(study);
  path_model([](QDialog& d) { equation(d, 1, {0}); });
  ASSERT_EQ(diagrams().size(), 2u);
  CZAVDgmDoc* second = diagrams().back();
  // The title is still Study.zvg, but the empty path forces the first save to ask, so it cannot
  // land silently on the file already there.
  EXPECT_TRUE(second->GetPathName().isEmpty());
  EXPECT_EQ(second->GetTitle(), QStringLiteral("Study.zvg"));
  EXPECT_NE(controller(second)->FindVariableByCode("V2"), nullptr);
  EXPECT_EQ(read_bytes(dir_.filePath(QStringLiteral("Data/Study.zvg"))), QByteArray("keep"));
  // Its first Save asks for a name: "model" writes model.zvg beside it.
  queue_chooser_answer(dir_.filePath(QStringLiteral("Data/model")));
  ASSERT_TRUE(second->DoFileSave());
  // Nothing left over means the save really asked and used the answer.
  EXPECT_EQ(pending_chooser_answers(), 0);
  EXPECT_EQ(second->GetPathName(), dir_.filePath(QStringLiteral("Data/model.zvg")));
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("Data/model.zvg"))));
  EXPECT_EQ(read_bytes(dir_.filePath(QStringLiteral("Data/Study.zvg"))), QByteArray("keep"));
}

// Each refusal of the builder keeps it open with its pool; Cancel builds
// nothing.
TEST_F(ModelHelperTest, ThePathBuilderRefusesIncompleteEquations) {
  ASSERT_TRUE(open_named("four.zvd", {"A", "B", "C", "D"}));
  std::string said;
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1031"))->click(); });
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(items(list(d, 6)), (QStringList{"A", "B", "C", "D"}));
    said = messages_of([&] {
      d.accept();  // empty pool
      EXPECT_NE(d.result(), QDialog::Accepted);
      // Rows 0 and 1 at once are turned down and leave the dependent unset, so that C can be taken
      // by itself in the next step.
      select(list(d, 6), {0, 1});
      click(d, 11);  // two dependents
      select(list(d, 6), {2});
      click(d, 11);
      select(list(d, 6), {1, 2});
      click(d, 12);  // C among its own predictors
      // B was selected along with C, but the refusal took over neither. The equation therefore has
      // a dependent and no predictor at all, and is refused for that.
      click(d, 17);  // no predictors yet
      select(list(d, 6), {});
      click(d, 12);  // no predictors selected
      select(list(d, 6), {0, 1});
      click(d, 12);
      click(d, 17);  // C on A, B
      EXPECT_EQ(items(list(d, 14)), QStringList{"C"});
      EXPECT_EQ(items(list(d, 16)), (QStringList{"A", "B"}));
      // Adding an equation empties both the dependent and the predictor list, which is why the
      // next press of the add button complains about a missing dependent.
      EXPECT_TRUE(d.findChild<QLineEdit*>(QStringLiteral("8"))->text().isEmpty());
      EXPECT_EQ(list(d, 10)->count(), 0);
      click(d, 17);         // the dependent edit is empty again
      equation(d, 2, {3});  // C again
    });
    EXPECT_EQ(list(d, 14)->count(), 1);
    d.reject();
  });
  route(kNewModelHelper);
  // Compared as one string, so the number and the order of the refusals count as well as their
  // wording.
  EXPECT_EQ(said,
            "MSG 11248: You must specify at least one dependent variable.\n"
            "MSG 11251: You can select only one dependent variable at a time.\n"
            "MSG 11252: You cannot include the dependent variable in the list of independent variables.\n"
            "MSG 11249: You must specify at least one independent variable.\n"
            "MSG 11249: You must specify at least one independent variable.\n"
            "MSG 11248: You must specify at least one dependent variable.\n"
            "MSG 11250: The variable you choose is already a dependent variable.\n");
  EXPECT_TRUE(diagrams().empty());
}

// The helper reads the sheet it was started on, all the way to the model
// run: the active sheet window's, else the current sheet.
TEST_F(ModelHelperTest, EverythingReadsTheSheetTheHelperStartedOn) {
  CZAVGridDoc* a = open_named("a.zvd", {"P", "Q", "R"});
  CZAVGridDoc* b = open_named("b.zvd", {"X", "Y", "Z"});
  ASSERT_TRUE(a && b);
  activate(a);
  ASSERT_EQ(frame()->active_view()->GetDocument(), static_cast<CDocument*>(a));
  // The equation goes by row and not by name, so the same driver serves both sheets: the third
  // column on the first two.
  const auto z_on_x_y = [](QDialog& d) { equation(d, 2, {0, 1}); };
  EXPECT_EQ(path_model(z_on_x_y), (QStringList{"P", "Q", "R"}));
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmDoc* ad = diagrams().front();
  expect_tied(ad, a, QStringLiteral("a.zvg"));

  activate(a);
  CZAVDgmDoc* empty = new_diagram();
  ASSERT_TRUE(empty);
  // Activating a's window did not make it the current sheet. With the empty diagram in front there
  // is no active sheet to read, and the helper falls back on b, which was opened last.
  EXPECT_EQ(path_model(z_on_x_y), (QStringList{"X", "Y", "Z"}));
  ASSERT_EQ(diagrams().size(), 3u);
  CZAVDgmDoc* bd = diagrams().back();
  expect_tied(bd, b, QStringLiteral("b.zvg"));
  // The factor and growth wizards started there read b too.
  activate(a);
  frame()->mdi_area()->setActiveSubWindow(subwindow_of(empty));
  desk_test::process_events();
  ASSERT_EQ(frame()->active_view()->GetDocument(), static_cast<CDocument*>(empty));
  QStringList factorList, growthList;
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1032"))->click(); });
  queue_dialog_driver([&](QDialog& d) {
    factorList = items(list(d, 6));
    d.reject();
  });
  route(kNewModelHelper);
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
  queue_dialog_driver([&](QDialog& d) {
    growthList = items(list(d, 5));
    d.reject();
  });
  route(kNewModelHelper);
  // The diagram of a cancelled wizard closes from the event loop, so the events have to run before
  // the diagrams are counted again.
  desk_test::process_events();
  EXPECT_EQ(factorList, (QStringList{"X", "Y", "Z"}));
  EXPECT_EQ(growthList, (QStringList{"X", "Y", "Z"}));
  ASSERT_EQ(diagrams().size(), 3u);
  // The code comes from the column's place in the sheet and the label from its name, so X, Y and Z
  // prove that b was read.
  for (const auto& [code, label] : {std::pair{"V1", "X"}, {"V2", "Y"}, {"V3", "Z"}}) {
    CZAVDgmSym* s = controller(bd)->FindVariableByCode(code);
    ASSERT_TRUE(s) << code;
    EXPECT_EQ(s->Spec()->GetLabel(), label);
  }

  // A sheet opened later is current, but a's diagram models a's data.
  ASSERT_TRUE(open_named("c.zvd", {"K", "L", "M", "N"}));
  frame()->mdi_area()->setActiveSubWindow(frame()->mdi_area()->subWindowList().front());
  frame()->mdi_area()->setActiveSubWindow(subwindow_of(ad));
  desk_test::process_events();
  ASSERT_EQ(frame()->active_view()->GetDocument(), static_cast<CDocument*>(ad));
  queue_chooser_answer(dir_.filePath(QStringLiteral("a.zvg")));
  route(kBuildModel);
  ASSERT_EQ(models().size(), 1u);
  const QString text = models().front()->commandText;
  EXPECT_TRUE(text.contains(dir_.filePath(QStringLiteral("a.zvd")))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("c.zvd"))) << text.toStdString();
  // Sheet a has three columns and c has four, so a 3 here shows that the specifications come from
  // the diagram's own sheet and not from the newest.
  EXPECT_EQ(get(models().front()->contents.groupList.front().record, SpecificationsRecord::variableCount), 3);
}

// A new user's path model over hs9: V3 on V1 and V2, V4 on V3, built by the
// helper, run by zavcalc. A recursive model's ML estimates are the
// regressions' least squares (path_model_reference.py recomputes them from
// examples/hs9.dat; R's lm and cov give the same).
TEST_F(ModelHelperTest, APathModelFromTheHelperRunsAndGivesTheRegressions) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  CZAVGridDoc* sheet = open_hs9();
  ASSERT_NE(sheet, nullptr);
  activate(sheet);
  path_model([](QDialog& d) {
    // Counted from 0: row 2 on rows 0 and 1 is V3 on V1 and V2, and the next equation is V4 on V3.
    // V3 is thus a dependent in one and a predictor in the other.
    equation(d, 2, {0, 1});
    equation(d, 3, {2});
  });
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmDoc* doc = diagrams().front();
  // This path comes from the sheet. The build below answers the Save As with Study, which is why
  // the output is read from Study.out at the end.
  EXPECT_EQ(doc->GetPathName(), dir_.filePath(QStringLiteral("hs9.zvg")));
  CZAVDgmControler* c = controller(doc);
  ASSERT_NE(build_and_run(), nullptr);

  const auto find = [&](const char* code) { return c->FindVariableByCode(code); };
  const auto link = [&](const char* tail, const char* head) -> const CZAVDgmLinkSpec* {
    for (CODLinkComponent* l : find(head)->links())
      if (l->GetTailSymbol() == find(tail)) return l->GetLinkSpec();
    return nullptr;
  };
  ASSERT_TRUE(find("V1") && find("V2") && find("V3") && find("V4") && find("E3") && find("E4"));
  // The last of these is the covariance of the two predictors, which is stored with V2 as its
  // tail. They are asserted together because the lines below follow the pointers.
  ASSERT_TRUE(link("V1", "V3") && link("V2", "V3") && link("V3", "V4") && link("V2", "V1"));
  expect_relative(link("V1", "V3")->GetValue(), 0.360922, 1e-3, "(V3,V1)");
  expect_relative(link("V2", "V3")->GetValue(), 0.220031, 1e-3, "(V3,V2)");
  expect_relative(link("V3", "V4")->GetValue(), 0.163288, 1e-3, "(V4,V3)");
  expect_relative(link("V2", "V1")->GetValue(), 0.408729, 1e-3, "(V1,V2)");
  expect_relative(find("E3")->Spec()->GetEstimate(), 0.969540, 1e-3, "E3");
  expect_relative(find("E4")->Spec()->GetEstimate(), 1.321062, 1e-3, "E4");
  expect_relative(doc->GetSettings()->chi, 38.0058, 1e-3, "chi-square");
  // Four variables give ten variances and covariances. The model uses eight parameters: three
  // slopes, two predictor variances, their covariance and two error variances. The two left over
  // stand for the paths from V1 and V2 to V4 that are not in the model.
  EXPECT_EQ(doc->GetSettings()->ndf, 2);
  const QByteArray out = read_bytes(dir_.filePath(QStringLiteral("Study.out")));
  EXPECT_TRUE(out.contains("  CHI-SQUARE =       38.006 BASED ON       2 DEGREES OF FREEDOM"));
}

// ---- the factor model wizard ------------------------------------------------------

class FactorWizardTest : public ModelHelperTest {
 protected:
  static QLineEdit* edit(QDialog& d, int id) { return d.findChild<QLineEdit*>(QString::number(id)); }
  // Step 1: a factor `name`-`label` on the sheet's rows, added.
  static void factor(QDialog& d, const char* name, const char* label, std::initializer_list<int> rows) {
    // The indicators are moved over first. The two edits already hold a suggested name and label,
    // which setText replaces, and only then is the factor added.
    select(list(d, 6), rows);
    click(d, 12);
    edit(d, 8)->setText(QString::fromLatin1(name));
    edit(d, 22)->setText(QString::fromLatin1(label));
    click(d, 17);
  }
  // 32872 (the main toolbar's button when `toolbar`), Factor Model, then
  // one driver per step; whether the helper closed with OK.
  bool factor_model(std::vector<DialogDriver> steps, bool toolbar = false) {
    bool accepted = false;
    // The drivers may hold references to locals of this method because every dialog opens and
    // closes inside the route or button press below.
    queue_dialog_driver([&](QDialog& d) {
      d.findChild<QPushButton*>(QStringLiteral("1032"))->click();
      // The whole wizard runs inside the click, so the result is final here and tells whether the
      // helper closed or stayed open.
      accepted = d.result() == QDialog::Accepted;
    });
    for (DialogDriver& s : steps) queue_dialog_driver(std::move(s));
    if (toolbar)
      press_toolbar_button();
    else
      route(kNewModelHelper);
    return accepted;
  }
};

TEST_F(FactorWizardTest, TheStepsRefuseAndAllCorrelatesTheIndependentFactors) {
  ASSERT_TRUE(open_named("x6.zvd", {"X1", "X2", "X3", "X4", "X5", "X6"}));
  std::string said;
  QStringList pairs;
  const bool accepted =
      factor_model({[&](QDialog& d) {
                      EXPECT_EQ(d.windowTitle(), QStringLiteral("Factor Model Builder (Step 1 of 3)"));
                      EXPECT_EQ(edit(d, 8)->text(), QStringLiteral("F1"));
                      EXPECT_EQ(edit(d, 22)->text(), QStringLiteral("F1"));
                      said = messages_of([&] {
                        select(list(d, 6), {});
                        click(d, 12);
                        // This try and the two after it break one rule apiece: the letter of the
                        // name, its number, and the length of the label. None of them leaves a
                        // factor behind, so the fourth can still take F1 and row 0.
                        factor(d, "G1", "Anxiety", {0});
                        factor(d, "F0", "Anxiety", {0});
                        factor(d, "F1", "A", {0});
                        factor(d, "F1", "Anxiety", {0, 1});
                        // After a factor is added the edits suggest the next number. The refused
                        // second F1 that follows must not add anything, as the list below shows.
                        EXPECT_EQ(edit(d, 8)->text(), QStringLiteral("F2"));
                        EXPECT_EQ(edit(d, 22)->text(), QStringLiteral("F2"));
                        factor(d, "F1", "Stress", {2, 3});
                      });
                      EXPECT_EQ(items(list(d, 14)), QStringList{"F1-Anxiety"});
                      factor(d, "F2", "Stress", {2, 3});
                      // A small f is accepted and kept as typed in the lists, while the symbol in
                      // the diagram is found under the code F3.
                      factor(d, "f3", "Mood", {4, 5});
                      d.accept();
                    },
                    [&](QDialog& d) {
                      EXPECT_EQ(items(list(d, 6)), (QStringList{"F1-Anxiety", "F2-Stress", "f3-Mood"}));
                      d.accept();
                    },
                    [&](QDialog& d) {
                      click(d, 11);
                      // Three factors give three pairs, each named once and in list order.
                      pairs = items(list(d, 10));
                      d.accept();
                    }});
  // Some of these messages contain a backslash and an n as two characters, written here as an
  // escaped backslash. The line end printed after every message is separate from that.
  EXPECT_EQ(said,
            "MSG 11221: No factor indicators are specified.\\n\n"
            "MSG 11222: The first character of the factor name must be an F or f.\\n\n"
            "MSG 11223: The factor tag must be greater than zero.\\n\n"
            "MSG 11224: The factor label should be at least two characters in length.\n"
            "MSG 11225: Factor Name must be unique.\n");
  EXPECT_EQ(pairs, (QStringList{"(F1,F2)", "(F1,f3)", "(F2,f3)"}));
  EXPECT_TRUE(accepted);
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmControler* c = controller(diagrams().front());
  for (const char* code : {"F1", "F2", "F3", "V1", "V6"}) EXPECT_TRUE(c->FindVariableByCode(code)) << code;
}

// Step 3 is shown only while two factors predict nothing: not for one
// factor, nor for two of which one is predicted. The diagram follows
// steps 1 and 2: a column of three 70 apart, its factor 40 + 108 left of
// the middle one, the errors 162 right; one group.
TEST_F(FactorWizardTest, NoStepThreeWithoutTwoIndependentFactors) {
  ASSERT_TRUE(open_named("x6.zvd", {"X1", "X2", "X3", "X4", "X5", "X6"}));
  const auto one = [](QDialog& d) {
    factor(d, "F1", "Anxiety", {0, 1, 2});
    d.accept();
  };
  const auto two = [](QDialog& d) {
    factor(d, "F1", "Anxiety", {0, 1, 2});
    factor(d, "F2", "Stress", {3, 4, 5});
    d.accept();
  };
  const auto none = [](QDialog& d) { d.accept(); };
  // Row 1 is taken as the predicted factor and row 0 as its predictor, so F1 is the one factor
  // left that nothing predicts.
  const auto f2_on_f1 = [](QDialog& d) {
    select(list(d, 6), {1});
    click(d, 11);
    select(list(d, 6), {0});
    click(d, 12);
    click(d, 17);
    d.accept();
  };
  const struct {
    DialogDriver step1, step2;
    bool path;
  } cases[] = {{one, none, false}, {two, f2_on_f1, true}};
  // Counts over both cases, because the diagram of the first is still open when the second is
  // built.
  std::size_t built = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    QString third;
    // The driver for the third step is there to catch a dialog that must not appear: if it did,
    // its title would be recorded and the check below would show it.
    ASSERT_TRUE(factor_model({c.step1, c.step2, [&](QDialog& d) {
                                third = d.windowTitle();
                                d.reject();
                              }}));
    // The driver for step 3 was never used. Left in the queue, it would be handed to the next
    // dialog that opens, which is the helper of the following case.
    clear_dialog_drivers();
    EXPECT_TRUE(third.isEmpty()) << third.toStdString();
    ASSERT_EQ(diagrams().size(), ++built);
    CZAVDgmDoc* doc = diagrams().back();
    EXPECT_EQ(doc->GetModel()->ComponentCount(), 1);
    CZAVDgmControler* ctl = controller(doc);
    const auto at = [&](const char* code) {
      CZAVDgmSym* s = ctl->FindVariableByCode(code);
      EXPECT_TRUE(s) << code;
      // The check above does not end the test, so a missing symbol gives a point off the diagram
      // instead of a null pointer being followed.
      return s ? s->GetBounds().Center() : CODPoint{-1, -1};
    };
    const CODPoint v1 = at("V1");
    EXPECT_EQ(at("V2"), (CODPoint{v1.x, v1.y + 70}));
    EXPECT_EQ(at("V3"), (CODPoint{v1.x, v1.y + 140}));
    for (const char* e : {"E1", "E2", "E3"}) EXPECT_EQ(at(e).x, v1.x + 162) << e;
    // 148 is the 40 + 108 of the comment above, and 70 brings the factor level with the middle
    // indicator, V2.
    EXPECT_EQ(at("F1"), (CODPoint{v1.x - 148, v1.y + 70}));
    if (!c.path) {
      EXPECT_EQ(ctl->FindVariableByCode("F2"), nullptr);
      continue;
    }
    CZAVDgmSym* f2 = ctl->FindVariableByCode("F2");
    CZAVDgmSym* f1s = ctl->FindVariableByCode("F1");
    ASSERT_TRUE(f1s && f2);
    // The predicted factor and its indicators come first, F1 below.
    EXPECT_EQ(at("F2"), (CODPoint{v1.x - 148, v1.y - 158}));
    const CZAVDgmLinkSpec* path = nullptr;
    for (CODLinkComponent* l : f2->links())
      if (l->GetTailSymbol() == f1s) path = l->GetLinkSpec();
    ASSERT_TRUE(path);
    EXPECT_EQ(path->GetLinkType(), 2);
    EXPECT_EQ(path->GetFree(), 1);
    // A factor that is predicted gets a symbol for its residual, numbered like the factor.
    EXPECT_TRUE(ctl->FindVariableByCode("D2"));
  }
}

// Cancel in any step: the new diagram closes once the builder has returned
// (its view and viewport live until then), and the helper stays open.
TEST_F(FactorWizardTest, CancelInAnyStepClosesTheDiagramAfterTheBuilderReturns) {
  ASSERT_TRUE(open_named("x6.zvd", {"X1", "X2", "X3", "X4", "X5", "X6"}));
  const auto two_factors = [](QDialog& d) {
    factor(d, "F1", "Anxiety", {0, 1, 2});
    factor(d, "F2", "Stress", {3, 4, 5});
    d.accept();
  };
  const auto next = [](QDialog& d) { d.accept(); };
  const auto cancel = [](QDialog& d) { d.reject(); };
  // One case for each step at which the user can cancel. The third needs two factors and no
  // equation between them, since step 3 is skipped otherwise.
  const std::vector<std::vector<DialogDriver>> cases = {
      {cancel}, {two_factors, cancel}, {two_factors, next, cancel}};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    QPointer<CZAVDgmView> view;
    QPointer<CZAVDgmViewport> viewport;
    // True to begin with, so the driver must have run and seen the helper still open.
    bool helperAccepted = true;
    queue_dialog_driver([&](QDialog& d) {
      d.findChild<QPushButton*>(QStringLiteral("1032"))->click();
      helperAccepted = d.result() == QDialog::Accepted;
      // The wizard has already been cancelled here, yet its diagram is still listed. The pointers
      // taken now turn null by themselves once the view and viewport are destroyed.
      ASSERT_EQ(diagrams().size(), 1u);
      view = dgm_view_of(diagrams().front());
      viewport = view ? view->GetViewport() : nullptr;
      EXPECT_TRUE(view && viewport) << k;
    });
    for (const DialogDriver& step : cases[k]) queue_dialog_driver(step);
    route(kNewModelHelper);
    EXPECT_FALSE(helperAccepted) << k;
    // The builder has returned; the close waits for the event loop.
    EXPECT_TRUE(view && viewport) << k;
    // Runs the pending close and the deferred deletes. Before this line both objects must still
    // exist, and after it neither may.
    desk_test::process_events();
    EXPECT_FALSE(view) << k;
    EXPECT_FALSE(viewport) << k;
    EXPECT_TRUE(diagrams().empty()) << k;
  }
}

// A new user's factor model of hs9: three factors of three tests each,
// no equations, All correlations; the first loadings fixed at 1, so the
// estimates are the reference's (factor variances fixed at 1) rescaled:
// loadings over the first, the factor's variance the first squared, a
// covariance times both first loadings.
TEST_F(FactorWizardTest, AFactorModelFromTheHelperRunsAndGivesTheReference) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  // D/hs9.zvd by File Open.
  const QString sheetPath = dir_.filePath(QStringLiteral("hs9.zvd"));
  ASSERT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheetPath));
  QFile::setPermissions(sheetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  // Stands in for the file dialog: it hands back the copied sheet with 0 as the chosen index, and
  // returning true means the user confirmed.
  frame()->set_open_file_prompter([&](const QStringList&, int, QString* out, int* chosen) {
    *out = sheetPath;
    *chosen = 0;
    return true;
  });
  route(57601);
  desk_test::process_events();
  // The frame outlives this test's locals, and the prompter holds a reference to one of them, so
  // it is taken out as soon as the sheet is open.
  frame()->set_open_file_prompter({});
  const std::vector<CDocument*> open = CDocManager::instance().all_documents();
  ASSERT_EQ(open.size(), 1u);
  auto* sheet = dynamic_cast<CZAVGridDoc*>(open.front());
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->GetPathName(), sheetPath);
  ASSERT_EQ(frame()->active_view()->GetDocument(), static_cast<CDocument*>(sheet));
  ASSERT_TRUE(factor_model({[](QDialog& d) {
                              factor(d, "F1", "Visual", {0, 1, 2});
                              factor(d, "F2", "Textual", {3, 4, 5});
                              factor(d, "F3", "Speed", {6, 7, 8});
                              d.accept();
                            },
                            [](QDialog& d) { d.accept(); },
                            [](QDialog& d) {
                              click(d, 11);
                              d.accept();
                            }},
                           true));
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmDoc* doc = diagrams().front();
  EXPECT_EQ(doc->GetPathName(), dir_.filePath(QStringLiteral("hs9.zvg")));
  EXPECT_EQ(doc->GetTitle(), QStringLiteral("hs9.zvg"));
  EXPECT_TRUE(subwindow_of(doc) && subwindow_of(doc)->isMaximized());
  // The wizard's model is one group, where the model drawn by hand earlier counted 42 separate
  // components. Symbols inside the group are still found by code.
  EXPECT_EQ(doc->GetModel()->ComponentCount(), 1);
  CZAVDgmControler* c = controller(doc);
  const auto find = [&](const std::string& code) { return c->FindVariableByCode(code); };
  const auto link = [&](CZAVDgmSym* tail, CZAVDgmSym* head) -> const CZAVDgmLinkSpec* {
    for (CODLinkComponent* l : head->links())
      if (l->GetTailSymbol() == tail) return l->GetLinkSpec();
    return nullptr;
  };
  for (int i = 1; i <= 9; ++i)
    ASSERT_TRUE(find("V" + std::to_string(i)) && find("E" + std::to_string(i))) << i;
  for (int f = 1; f <= 3; ++f) {
    ASSERT_TRUE(find("F" + std::to_string(f)));
    // 3f - 2 is the first indicator of factor f: V1, V4 and V7.
    const CZAVDgmLinkSpec* first = link(find("F" + std::to_string(f)), find("V" + std::to_string(3 * f - 2)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetFree(), 0);
    EXPECT_EQ(first->GetStartValue(), "1.0");
  }
  int free_loadings = 0;
  for (int i = 1; i <= 9; ++i) {
    const CZAVDgmLinkSpec* l =
        link(find("F" + std::to_string((i - 1) / 3 + 1)), find("V" + std::to_string(i)));
    ASSERT_TRUE(l) << i;
    if (l->GetFree() != 0) ++free_loadings;
  }
  // Nine loadings less the three held at 1.
  EXPECT_EQ(free_loadings, 6);
  // Saved as D/hs9 on Build model: hs9.zvg, the model window hs9.zvm.
  ASSERT_NE(build_and_run(9, 301, QStringLiteral("hs9")), nullptr);
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("hs9.zvg"))));

  const auto ref = hs9_reference::estimates();
  const auto first_loading = [&](int f) {
    // The reference value by which the expected numbers are rescaled. For F1 it is about 0.9011:
    // its square is the variance 0.812014, and V2's reference loading of about 0.4988 divided by
    // it gives the 0.5535 checked below.
    return ref.at("path:V" + std::to_string(3 * f - 2) + ":F" + std::to_string(f))[0];
  };
  for (int i = 1; i <= 9; ++i) {
    const int f = (i - 1) / 3 + 1;
    const std::string vi = "V" + std::to_string(i), fk = "F" + std::to_string(f);
    const CZAVDgmLinkSpec* loading = link(find(fk), find(vi));
    ASSERT_TRUE(loading) << vi;
    // The fixed first loading is no estimate: it keeps the no-value mark.
    if (loading->GetFree() != 0)
      expect_relative(loading->GetValue(), ref.at("path:" + vi + ":" + fk)[0] / first_loading(f), 1e-3, vi);
    const std::string ei = "E" + std::to_string(i);
    expect_relative(find(ei)->Spec()->GetEstimate(), ref.at("variance:" + ei + ":" + ei)[0], 1e-3, ei);
  }
  expect_relative(link(find("F1"), find("V2"))->GetValue(), 0.553500, 1e-3, "(V2,F1)");
  expect_relative(find("F1")->Spec()->GetEstimate(), 0.812014, 1e-3, "F1");
  expect_relative(link(find("F2"), find("F1"))->GetValue(), 0.409594, 1e-3, "(F1,F2)");
  for (int f = 1; f <= 3; ++f)
    expect_relative(find("F" + std::to_string(f))->Spec()->GetEstimate(), first_loading(f) * first_loading(f),
                    1e-3, "F" + std::to_string(f));
  for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
    const CZAVDgmLinkSpec* cov = link(find("F" + std::to_string(b)), find("F" + std::to_string(a)));
    ASSERT_TRUE(cov) << a << b;
    const std::string key = "covariance:F" + std::to_string(a) + ":F" + std::to_string(b);
    expect_relative(cov->GetValue(), ref.at(key)[0] * first_loading(a) * first_loading(b), 1e-3, key);
  }
  // Moving the scale from the factor variances to the first loadings changes the parameters but
  // not the fit, so chi-square is compared without conversion.
  expect_relative(doc->GetSettings()->chi, hs9_reference::fit().at("chisq"), 1e-4, "chisq");
  const QByteArray out = read_bytes(dir_.filePath(QStringLiteral("hs9.out")));
  // Nine variables give 45 variances and covariances. Six loadings, three factor variances, three
  // covariances and nine error variances make 21 parameters, which leaves 24.
  EXPECT_TRUE(out.contains("  CHI-SQUARE =       85.022 BASED ON      24 DEGREES OF FREEDOM"));
}

// ---- the latent growth curve wizard ----------------------------------------------

class GrowthWizardTest : public ModelHelperTest {
 protected:
  static QLineEdit* time_edit(QDialog& d) { return d.findChild<QLineEdit*>(QStringLiteral("1043")); }
  // Measures start at grid row 1. Column 0 holds the name, 1 the time score, and 2 onward the
  // loadings, linear first.
  static QString cell(QDialog& d, int r, int c) {
    return d.findChild<CTryGridWnd*>(QStringLiteral("1057"))->GetValueRowCol(r, c);
  }
  static void deploy(QDialog& d, std::initializer_list<int> rows) {
    select(list(d, 5), rows);
    click(d, 1045);
  }
  // Moving to another row is also what takes in, or refuses, the score typed for the row left
  // behind. A test has to move on before it can read a typed score back.
  static void current(QDialog& d, int row) { list(d, 1041)->setCurrentRow(row); }
};

TEST_F(GrowthWizardTest, TheStepsKeepTheirChoicesAndRefuseTheImpossible) {
  ASSERT_TRUE(open_named("seven.zvd", {"S1", "S2", "S3", "S4", "S5", "S6", "S7"}));
  std::string step1, step2;
  bool helperAccepted = true;
  queue_dialog_driver([&](QDialog& d) {
    d.findChild<QPushButton*>(QStringLiteral("1033"))->click();
    helperAccepted = d.result() == QDialog::Accepted;
  });
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Latent Growth Curve Model (Step 1 of 2)"));
    step1 = messages_of([&] {
      d.accept();  // nothing deployed
      EXPECT_NE(d.result(), QDialog::Accepted);
      // Rows count from 0, so these are S2, S5 and S7. They get the scores 1, 2 and 3 by their
      // order, not by their place in the sheet.
      deploy(d, {1, 4, 6});
      EXPECT_EQ(items(list(d, 1041)), (QStringList{"S2", "S5", "S7"}));
      current(d, 0);
      EXPECT_EQ(time_edit(d)->text(), QStringLiteral("1"));
      time_edit(d)->setText(QStringLiteral("2.7"));
      current(d, 1);
      EXPECT_EQ(time_edit(d)->text(), QStringLiteral("2"));
      time_edit(d)->setText(QStringLiteral("-1"));
      current(d, 2);
      EXPECT_EQ(time_edit(d)->text(), QStringLiteral("3"));
      current(d, 0);
      EXPECT_EQ(time_edit(d)->text(), QStringLiteral("2"));  // 2.7 cut
      current(d, 1);
      EXPECT_EQ(time_edit(d)->text(), QStringLiteral("2"));  // -1 refused
    });
    // By now the first score is 2, from the 2.7 that was cut. Nothing is selected, yet the button
    // still sets the scores back to 1, 2, 3, which the next step shows.
    select(list(d, 1041), {});
    click(d, 1046);  // a move renumbers the scores
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Latent Growth Curve Model (Step 2 of 2)"));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(cell(d, k + 1, 0), QStringLiteral("S%1").arg(k == 0 ? 2 : k == 1 ? 5 : 7));
      EXPECT_EQ(cell(d, k + 1, 1), QString::number(k + 1));
      // The loading is the score less the first score, so 1, 2, 3 give 0.00, 1.00, 2.00, and the
      // quadratic column holds the squares 0.00, 1.00, 4.00.
      EXPECT_EQ(cell(d, k + 1, 2), QString::asprintf("%.2f", double(k)));
      EXPECT_EQ(cell(d, k + 1, 3), QString::asprintf("%.2f", double(k * k)));
    }
    step2 = messages_of([&] {
      click(d, 1053);  // quadratic over three
      // The growth buttons have to match the chosen option: under the spline the linear button is
      // refused, and under initial status the spline button is. Neither refusal closes the step.
      d.findChild<QAbstractButton*>(QStringLiteral("1050"))->click();
      click(d, 1051);  // linear under the spline
      d.findChild<QAbstractButton*>(QStringLiteral("1048"))->click();
      click(d, 1056);  // spline under initial status
    });
    EXPECT_NE(d.result(), QDialog::Accepted);
    // Going back opens step 1 as a dialog of its own, so a third driver is queued for it. It finds
    // the deployed columns and scores as they were left.
    click(d, 9);  // Back
  });
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(items(list(d, 1041)), (QStringList{"S2", "S5", "S7"}));
    current(d, 2);
    EXPECT_EQ(time_edit(d)->text(), QStringLiteral("3"));
    d.reject();
  });
  route(kNewModelHelper);
  EXPECT_EQ(step1,
            "MSG 11216: No variables are selected to build a growth curve model.\\n\n"
            "MSG 11804: Number is less than zero.\n");
  EXPECT_EQ(step2,
            "MSG 11218: Too few variable to build a quadratic growth model.\\n\n"
            "MSG 11246: You must choose Linear Spline Growth button.\n"
            "MSG 11247: You must choose from one of the non-spline growth options.\n");
  EXPECT_FALSE(helperAccepted);
  EXPECT_TRUE(diagrams().empty());
}

// Columns 2, 5 and 7 deployed keep their numbers in the diagram, with the
// scores 1, 2, 3 as their linear loadings from the first (0, 1, 2).
TEST_F(GrowthWizardTest, DeployedColumnsKeepTheirNumbers) {
  ASSERT_TRUE(open_named("seven.zvd", {"S1", "S2", "S3", "S4", "S5", "S6", "S7"}));
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
  queue_dialog_driver([](QDialog& d) {
    deploy(d, {1, 4, 6});
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { click(d, 1051); });
  route(kNewModelHelper);
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmControler* c = controller(diagrams().front());
  CZAVDgmSym* f2 = c->FindVariableByCode("F2");
  ASSERT_TRUE(f2);
  const std::pair<const char*, const char*> want[] = {{"V2", "0.00"}, {"V5", "1.00"}, {"V7", "2.00"}};
  for (const auto& [code, start] : want) {
    CZAVDgmSym* v = c->FindVariableByCode(code);
    ASSERT_TRUE(v) << code;
    // code[1] is the digit of the code, so V5 must carry the label S5. A code numbered by order of
    // deployment would give V2 the name S5.
    EXPECT_EQ(v->Spec()->GetLabel(), std::string("S") + code[1]);
    const CZAVDgmLinkSpec* loading = nullptr;
    for (CODLinkComponent* l : v->links())
      if (l->GetTailSymbol() == f2) loading = l->GetLinkSpec();
    ASSERT_TRUE(loading) << code;
    EXPECT_EQ(loading->GetStartValue(), start) << code;
  }
  for (const char* absent : {"V1", "V3", "V4", "V6"})
    EXPECT_EQ(c->FindVariableByCode(absent), nullptr) << absent;
}

// A time score must pass the number test ("1e2" is refused, the score
// kept) and is cut toward zero, at most 2147483647.
TEST_F(GrowthWizardTest, ATimeScoreIsANumberCutTowardZero) {
  ASSERT_TRUE(open_named("two.zvd", {"S1", "S2"}));
  std::string said;
  QStringList shown;
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
  queue_dialog_driver([&](QDialog& d) {
    deploy(d, {0, 1});
    // Types a score for the first row, leaves the row so that the text is taken in, and comes back
    // to read what was kept.
    const auto typed = [&](const char* text) {
      current(d, 0);
      time_edit(d)->setText(QString::fromLatin1(text));
      current(d, 1);
      current(d, 0);
      shown << time_edit(d)->text();
    };
    said = messages_of([&] {
      typed("1e2");
      typed("99999999999.5");
      typed("3.99");
      typed(" 7");
    });
    d.reject();
  });
  route(kNewModelHelper);
  EXPECT_EQ(said.rfind("MSG 11803: ", 0), 0u) << said;
  // One line for four inputs: only 1e2 is refused. The value that is too large is cut to the limit
  // without a message, and a leading blank is let pass.
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(shown, (QStringList{"1", "2147483647", "3", "7"}));
  EXPECT_TRUE(diagrams().empty());
}

// Linear growth over eight cases fitting the model exactly: the rows are
// 10 + 2t + h1 + 0.5 t h2 + 0.5 h(3+t) with h the columns 1-6 of the 8 by 8
// Sylvester Hadamard matrix, so the means are 10, 12, 14, 16 and the
// covariance (divisor N - 1) is L diag(8/7, 2/7) L' + 2/7 I, L = (1, t).
TEST_F(GrowthWizardTest, ALinearGrowthModelRunsToItsExactFit) {
  install_engine(QStringLiteral(ZAVCALC_PATH));
  const double rows[8][4] = {{11.5, 14, 16.5, 19}, {8.5, 12, 13.5, 17},  {10.5, 13, 14.5, 15},
                             {9.5, 11, 11.5, 13},  {11.5, 13, 15.5, 18}, {8.5, 11, 14.5, 16},
                             {10.5, 12, 13.5, 16}, {9.5, 10, 12.5, 14}};
  zav_fixture::Sheet sheet;
  sheet.fileName = "growth8.zvd";
  for (int c = 0; c < 4; ++c) {
    std::vector<double> cells;
    // The table is laid out by case and the sheet wants columns, so column c is picked out of
    // every row.
    for (const auto& r : rows) cells.push_back(r[c]);
    sheet.variables.push_back(zav_fixture::Variable::numeric("Y" + std::to_string(c + 1), cells));
  }
  CZAVGridDoc* doc = open_sheet(write_sheet("growth8.zvd", sheet));
  ASSERT_TRUE(doc);
  activate(doc);
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
  queue_dialog_driver([](QDialog& d) {
    deploy(d, {0, 1, 2, 3});
    d.accept();
  });
  queue_dialog_driver([](QDialog& d) { click(d, 1051); });
  route(kNewModelHelper);
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmDoc* dgm = diagrams().front();
  CZAVDgmControler* c = controller(dgm);
  // V999 is no column of the sheet. Its paths to F1 and F2 carry the means of the two growth
  // factors, 10 and 2, as the checks after the run show.
  ASSERT_TRUE(c->FindVariableByCode("V999") && c->FindVariableByCode("F2"));
  ASSERT_NE(build_and_run(4, 8), nullptr);
  const auto find = [&](const char* code) { return c->FindVariableByCode(code); };
  const auto path = [&](const char* tail, const char* head) -> const CZAVDgmLinkSpec* {
    for (CODLinkComponent* l : find(head)->links())
      if (l->GetTailSymbol() == find(tail)) return l->GetLinkSpec();
    return nullptr;
  };
  ASSERT_TRUE(path("V999", "F1") && path("V999", "F2"));
  expect_relative(path("V999", "F1")->GetValue(), 10.0, 1e-3, "(F1,V999)");
  expect_relative(path("V999", "F2")->GetValue(), 2.0, 1e-3, "(F2,V999)");
  // The level varies as 10 + h1 over eight cases of plus or minus 1, so its sum of squares is 8
  // and dividing by N - 1 gives 8/7. Factors of 0.5 quarter that to the 2/7 of the others.
  expect_relative(find("D1")->Spec()->GetEstimate(), 8.0 / 7, 1e-3, "D1");
  for (const char* r : {"D2", "E1", "E2", "E3", "E4"})
    expect_relative(find(r)->Spec()->GetEstimate(), 2.0 / 7, 1e-3, r);
  EXPECT_NEAR(dgm->GetSettings()->chi, 0.0, 1e-3);
  // Ten variances and covariances and four means make 14 pieces of data. Two factor means, two
  // residual variances and four error variances make 8 parameters, which leaves 6.
  EXPECT_EQ(dgm->GetSettings()->ndf, 6);
}

// The loadings step 2 shows under each option ("%.2f" for the initial
// status, "%.4f" else), and a spline model drawn with the mean steps:
// means 10, 12, 15, 20 step by 2 from the first, so 0, 1, 2.5, 5; the
// orthogonal quadratic of the scores 0, 1, 3, 6 is 27/7, -9/7, -39/7, 3.
TEST_F(GrowthWizardTest, TheLoadingsOfEachOptionAndASplineModel) {
  zav_fixture::Sheet sheet;
  sheet.fileName = "four.zvd";
  const double means[] = {10, 12, 15, 20};
  for (int c = 0; c < 4; ++c)
    sheet.variables.push_back(
        zav_fixture::Variable::numeric("M" + std::to_string(c + 1), {means[c] - 1, means[c], means[c] + 1}));
  CZAVGridDoc* doc = open_sheet(write_sheet("four.zvd", sheet));
  ASSERT_TRUE(doc);
  activate(doc);
  const auto column = [](QDialog& d, int c) {
    QStringList out;
    for (int k = 1; k <= 4; ++k) out << cell(d, k, c);
    return out;
  };
  QStringList linear, quadratic, spline, splineQuadratic;
  queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
  queue_dialog_driver([](QDialog& d) {
    deploy(d, {0, 1, 2, 3});
    const char* scores[] = {"0", "1", "3", "6"};
    for (int k = 0; k < 4; ++k) {
      current(d, k);
      time_edit(d)->setText(QString::fromLatin1(scores[k]));
    }
    // Leaves the last row so that the 6 typed into it is taken in as well; the other scores were
    // taken by the loop's own moves.
    current(d, 0);
    d.accept();
  });
  queue_dialog_driver([&](QDialog& d) {
    // Time-averaged: the scores 0, 1, 3, 6 have the mean 2.5, and their distances -2.5, -1.5, 0.5,
    // 3.5 are doubled to the whole numbers -5, -3, 1, 7.
    d.findChild<QAbstractButton*>(QStringLiteral("1049"))->click();
    linear = column(d, 2);
    quadratic = column(d, 3);
    d.findChild<QAbstractButton*>(QStringLiteral("1050"))->click();
    spline = column(d, 2);
    splineQuadratic = column(d, 3);
    // Both options have been read off by now. The spline option is still chosen, as this button
    // requires, and the press closes the step and draws the model.
    click(d, 1056);
  });
  route(kNewModelHelper);
  EXPECT_EQ(linear, (QStringList{"-5.0000", "-3.0000", "1.0000", "7.0000"}));
  EXPECT_EQ(quadratic, (QStringList{"3.8571", "-1.2857", "-5.5714", "3.0000"}));
  EXPECT_EQ(spline, (QStringList{"0.0000", "1.0000", "2.5000", "5.0000"}));
  EXPECT_EQ(splineQuadratic, (QStringList{"", "", "", ""}));
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmControler* c = controller(diagrams().front());
  CZAVDgmSym* f2 = c->FindVariableByCode("F2");
  ASSERT_TRUE(f2);
  // The spline model keeps the label Linear for its slope factor and has no quadratic one. The
  // start values below are the spline loadings, written with two decimals where the grid shows
  // four.
  EXPECT_EQ(f2->Spec()->GetLabel(), "Linear");
  EXPECT_EQ(c->FindVariableByCode("F3"), nullptr);
  const char* starts[] = {"0.00", "1.00", "2.50", "5.00"};
  for (int i = 0; i < 4; ++i) {
    CZAVDgmSym* v = c->FindVariableByCode("V" + std::to_string(i + 1));
    ASSERT_TRUE(v) << i;
    const CZAVDgmLinkSpec* loading = nullptr;
    for (CODLinkComponent* l : v->links())
      if (l->GetTailSymbol() == f2) loading = l->GetLinkSpec();
    ASSERT_TRUE(loading) << i;
    EXPECT_EQ(loading->GetStartValue(), starts[i]) << i;
  }
}

// Step 2's grid under Time-Averaged and Linear Spline, read off the dialog:
// the scores 1-5 take the orthogonal polynomials of R's contr.poly(5) up
// to scale, whole (-2..2; 2 -1 -2 -1 2; -1 2 0 -2 1; 1 -4 6 -4 1); the
// spline steps the means by the first step that is not zero (10, 10, 12:
// 0, 0, 2), and one measure alone gives 0. Cancel leaves no diagram.
TEST_F(GrowthWizardTest, TheGridShowsTheOrthogonalPolynomialsAndSplineSteps) {
  zav_fixture::Sheet sheet;
  sheet.fileName = "five.zvd";
  const double means[] = {10, 10, 12, 15, 20};
  for (int c = 0; c < 5; ++c)
    sheet.variables.push_back(
        zav_fixture::Variable::numeric("M" + std::to_string(c + 1), {means[c] - 2, means[c], means[c] + 2}));
  CZAVGridDoc* doc = open_sheet(write_sheet("five.zvd", sheet));
  ASSERT_TRUE(doc);
  struct Case {
    std::initializer_list<int> deployed;
    int option;                        // 1049 time-averaged, 1050 spline
    std::vector<QStringList> columns;  // Linear, Quadratic, Cubic, Quartic
  };
  // The spline option fills the linear column alone; the other three stay blank for each of the
  // three measures.
  const QStringList none{"", "", ""};
  const Case cases[] = {
      {{0, 1, 2, 3, 4},
       1049,
       {{"-2.0000", "-1.0000", "0.0000", "1.0000", "2.0000"},
        {"2.0000", "-1.0000", "-2.0000", "-1.0000", "2.0000"},
        {"-1.0000", "2.0000", "0.0000", "-2.0000", "1.0000"},
        {"1.0000", "-4.0000", "6.0000", "-4.0000", "1.0000"}}},
      {{0, 1, 2}, 1050, {{"0.0000", "0.0000", "2.0000"}, none, none, none}},
      {{0}, 1050, {{"0.0000"}, {""}, {""}, {""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deployed.size());
    // Done in every pass so that the helper starts on this sheet whatever window the pass before
    // left in front.
    activate(doc);
    const int n = static_cast<int>(c.deployed.size());
    std::vector<QStringList> shown(4);
    queue_dialog_driver([](QDialog& d) { d.findChild<QPushButton*>(QStringLiteral("1033"))->click(); });
    queue_dialog_driver([&](QDialog& d) {
      deploy(d, c.deployed);
      d.accept();
    });
    queue_dialog_driver([&](QDialog& d) {
      d.findChild<QAbstractButton*>(QString::number(c.option))->click();
      // Grid columns 2 to 5 are the linear to quartic loadings, and p + 2 maps them to the four
      // expected lists.
      for (int p = 0; p < 4; ++p)
        for (int k = 1; k <= n; ++k) shown[static_cast<std::size_t>(p)] << cell(d, k, p + 2);
      d.reject();
    });
    route(kNewModelHelper);
    // The cancelled wizard's diagram goes away here, so the next pass and the check below find
    // none.
    desk_test::process_events();
    EXPECT_EQ(shown, c.columns);
    EXPECT_TRUE(diagrams().empty());
  }
}

// The pool of the path builder: a selected entry shows its predictors; Del
// removes the selected one.
TEST_F(ModelHelperTest, ThePathBuilderPoolShowsAndDeletesEquations) {
  ASSERT_TRUE(open_named("four.zvd", {"A", "B", "C", "D"}));
  std::string said;
  std::vector<int> dependents;
  path_model([&](QDialog& d) {
    equation(d, 2, {0, 1});
    equation(d, 3, {2});
    list(d, 14)->setCurrentRow(0);
    EXPECT_EQ(items(list(d, 16)), (QStringList{"A", "B"}));
    list(d, 14)->setCurrentRow(1);
    EXPECT_EQ(items(list(d, 16)), QStringList{"C"});
    said = messages_of([&] {
      // Deleting with nothing selected is refused and leaves both equations in the pool.
      list(d, 14)->clearSelection();
      click(d, 23);
    });
    list(d, 14)->setCurrentRow(0);
    // With the first entry gone the pool holds D alone, and the predictor list is empty because no
    // entry is selected any more.
    click(d, 23);
    EXPECT_EQ(items(list(d, 14)), QStringList{"D"});
    EXPECT_EQ(list(d, 16)->count(), 0);
    // The cast relies on the dialog being served here really being the path builder. Its
    // dependents are sheet columns counted from 0, so D is 3.
    dependents = static_cast<CdlgZAVDgmPathDiagram&>(d).m_dependents;
  });
  EXPECT_EQ(said, "MSG 11248: You must specify at least one dependent variable.\n");
  EXPECT_EQ(dependents, std::vector<int>{3});
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmControler* c = controller(diagrams().front());
  EXPECT_TRUE(c->FindVariableByCode("V3") && c->FindVariableByCode("V4") && c->FindVariableByCode("E4"));
  // C on A and B was deleted and D on C kept, so the diagram has V3, V4 and the error of V4 but no
  // symbol for A.
  EXPECT_EQ(c->FindVariableByCode("V1"), nullptr);
}

// Steps 2 and 3 refuse incomplete equations and pairs; a pair is not
// listed twice, whatever the case of its letters.
TEST_F(FactorWizardTest, StepsTwoAndThreeRefuse) {
  ASSERT_TRUE(open_named("x6.zvd", {"X1", "X2", "X3", "X4", "X5", "X6"}));
  std::string one, two, three;
  QStringList pairs, equations;
  factor_model({[&](QDialog& d) {
                  one = messages_of([&] {
                    select(list(d, 10), {});
                    click(d, 25);  // nothing to take back
                    select(list(d, 14), {});
                    click(d, 24);  // nothing to delete
                  });
                  factor(d, "F1", "Anxiety", {0, 1});
                  factor(d, "F2", "Stress", {2, 3});
                  factor(d, "F3", "Mood", {4});
                  factor(d, "F4", "Calm", {5});
                  d.accept();
                },
                [&](QDialog& d) {
                  two = messages_of([&] {
                    select(list(d, 6), {});
                    click(d, 11);
                    select(list(d, 6), {0, 1});
                    click(d, 11);
                    click(d, 17);  // no predicted factor
                    // Text set straight into the edit bypasses the list, so the add button has to
                    // look the name up itself.
                    edit(d, 8)->setText(QStringLiteral("F9-None"));
                    click(d, 17);
                    select(list(d, 6), {1});
                    click(d, 11);
                    click(d, 17);  // no predictors
                    select(list(d, 6), {});
                    click(d, 12);
                    select(list(d, 6), {0});
                    click(d, 12);
                    click(d, 17);  // F2-Stress on F1-Anxiety
                    // The step keeps its predicted factor and predictor after adding, so a second
                    // press reaches the test for duplicates. The path builder empties both
                    // instead.
                    click(d, 17);  // the same again
                    select(list(d, 14), {});
                    click(d, 21);
                  });
                  equations = items(list(d, 14));
                  d.accept();
                },
                [&](QDialog& d) {
                  // F2 is predicted by now and is not offered here, since correlations are for the
                  // factors that nothing predicts.
                  EXPECT_EQ(items(list(d, 6)), (QStringList{"F1-Anxiety", "F3-Mood", "F4-Calm"}));
                  three = messages_of([&] {
                    select(list(d, 6), {0});
                    click(d, 30);
                    select(list(d, 10), {});
                    click(d, 13);
                  });
                  // Put into the list by hand with a small f, so that the pair (F1,F3) made by the
                  // next press meets an entry differing in case alone.
                  list(d, 10)->addItem(QStringLiteral("(f1,F3)"));
                  select(list(d, 6), {0, 1, 2});
                  click(d, 30);
                  pairs = items(list(d, 10));
                  d.accept();
                }});
  EXPECT_EQ(one,
            "MSG 11221: No factor indicators are specified.\\n\n"
            "MSG 11226: No specified factor is to be deleted.\n");
  EXPECT_EQ(two,
            "MSG 11227: You must specify at least one factor.\n"
            "MSG 11228: You can only choose one predicted factor.\n"
            "MSG 11230: No predicted factor is specified.  Please select one predicted factor.\n"
            "MSG 11243: Predicted factor is not in the factor variable list\n"
            "MSG 11231: No factor predictor is specified.\\nPlease select at least one factor predictor.\n"
            "MSG 11229: You must specify at least one factor predictor.\\n\n"
            "MSG 11225: Factor Name must be unique.\n"
            "MSG 11232: No predicted factor is selected.\\n\n");
  EXPECT_EQ(equations, QStringList{"F2-Stress"});
  EXPECT_EQ(three,
            "MSG 11234: Please select at least two factors.\\n\n"
            "MSG 11235: You must select at least one factor correlation to be removed.\\n\n");
  // Three factors would give three pairs. The one already listed stays as it was written, and the
  // other two are added after it.
  EXPECT_EQ(pairs, (QStringList{"(f1,F3)", "(F1,F4)", "(F3,F4)"}));
  ASSERT_EQ(diagrams().size(), 1u);
  CZAVDgmControler* c = controller(diagrams().front());
  for (const char* f : {"F1", "F2", "F3", "F4"}) EXPECT_TRUE(c->FindVariableByCode(f)) << f;
}

}  // namespace
