// Build_ZAV > Title/Specifications in the diagram window: the diagram saved
// first when it has changes, a new model window built from it, and, drawn
// with the tools, the HS9 three-factor model run by zavcalc with the
// estimates of the independent SEM program (hs9_cfa_ml.*.csv).
#include <QListWidget>
#include <QPushButton>

#include "datasheet/grid_doc.h"
#include "desktop/documents/hs9_reference.h"
#include "desktop/documents/text_windows_support.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_symbol.h"
#include "diagram/dgm_view.h"
#include "documents/model_group_record.h"
#include "shell/tavo_app.h"

namespace {

using text_windows::read_bytes;

constexpr int kBuildModel = 57500;

using hs9_reference::expect_relative;
using hs9_reference::source_file;

class BuildModelTest : public text_windows::TextWindowTest {
 protected:
  CZAVGridDoc* open_hs9() {
    const QString sheetPath = dir_.filePath(QStringLiteral("hs9.zvd"));
    EXPECT_TRUE(QFile::copy(source_file("examples/hs9.zvd"), sheetPath));
    QFile::setPermissions(sheetPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return open_sheet(sheetPath);
  }
  // Build model on the diagram saved as Study.zvg: the Specifications
  // dialog it opens confirmed with ML for the open sheet's raw data (301
  // cases on 9 variables), the convergence criterion of the technical
  // record, the model saved and run; the model window.
  CZAVModelDoc* build_and_run() {
    queue_chooser_answer(dir_.filePath(QStringLiteral("Study")));
    bool runGreyedBeforeOk = false;
    queue_dialog_driver([&](QDialog& d) {
      runGreyedBeforeOk = !state(cmd::kBuildRunZav).enabled;
      if (auto* ml = d.findChild<QAbstractButton*>(QStringLiteral("124"))) ml->click();
      d.accept();
    });
    route(kBuildModel);
    EXPECT_TRUE(runGreyedBeforeOk);
    EXPECT_EQ(models().size(), 1u);
    if (models().size() != 1) return nullptr;
    CZAVModelDoc* model = models().front();
    ModelGroupRecord& r = model->contents.groupList.front().record;
    EXPECT_EQ(get(r, SpecificationsRecord::methodFamily), 2);
    EXPECT_EQ(get(r, SpecificationsRecord::variableCount), 9);
    EXPECT_EQ(get(r, SpecificationsRecord::caseCount), 301);
    EXPECT_EQ(get(r, GroupRecordHeader::modelBuilt), 1);
    set(r, TechnicalRecord::technicalOn, 1);
    set(r, TechnicalRecord::convOn, 1);
    set(r, TechnicalRecord::conv, 0.000001);
    queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
    model->SaveAs();
    frame()->mdi_area()->setActiveSubWindow(text_frame(model));
    desk_test::process_events();
    // The run switches on the /OUTPUT the import needs: the model changes,
    // so it is saved again (over its own file, asked) before it runs.
    queue_chooser_answer(dir_.filePath(QStringLiteral("Study.zvm")));
    EXPECT_EQ(messages_of([&] { route(cmd::kBuildRunZav); }),
              ("MSG -: " + dir_.filePath(QStringLiteral("Study.zvm")) + " already exists. Replace it?\n" +
               "MSG 11601: Estimates have been inserted in the diagram file.\n")
                  .toStdString());
    model = models().empty() ? nullptr : models().front();
    return model;
  }
  CZAVDgmDoc* new_diagram() {
    auto* doc = dynamic_cast<CZAVDgmDoc*>(app_->m_pDiagramTemplate->OpenDocumentFile(QString()));
    desk_test::process_events();
    return doc;
  }
  static CZAVDgmView* dgm_view(CZAVDgmDoc* doc) { return dynamic_cast<CZAVDgmView*>(doc->first_view()); }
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
    vp->GetController()->OnLButtonUp(0, vp->LogicalToWindow(logical));
  }
  // The link tool `tool` from the centre of `tail` to the centre of `head`.
  void draw(CZAVDgmDoc* doc, int tool, CZAVDgmSym* tail, CZAVDgmSym* head) {
    CZAVDgmViewport* vp = dgm_view(doc)->GetViewport();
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
    QObject::disconnect(c);
    return seen;
  }
};

}  // namespace

TEST_F(BuildModelTest, AModifiedDiagramIsSavedBeforeItsModelWindowOpens) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  QPointer<CZAVDgmView> view(dgm_view(doc));
  route(32904);
  click(doc, {200, 200});
  ASSERT_TRUE(doc->IsModified());
  EXPECT_TRUE(state(kBuildModel).enabled);

  // Save As cancelled: no model window, the diagram still modified.
  routed([&] { route(kBuildModel); });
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
  EXPECT_EQ(models().size(), 2u);
}

// With two diagrams open, the model is built from the one whose window
// asked, not from the first.
TEST_F(BuildModelTest, TheModelIsBuiltFromTheDiagramThatAsked) {
  CZAVDgmDoc* first = new_diagram();
  CZAVDgmDoc* second = new_diagram();
  ASSERT_TRUE(first && second);
  for (CZAVDgmDoc* d : {first, second}) {
    controller(d)->OnCommand(32904);
    click(d, {200, 200});
  }
  ASSERT_EQ(frame()->active_view(), second->first_view());
  queue_chooser_answer(dir_.filePath(QStringLiteral("second")));
  route(kBuildModel);
  ASSERT_EQ(models().size(), 1u);
  EXPECT_EQ(models().front()->diagram(), static_cast<CDocument*>(second));
  EXPECT_EQ(models().front()->modelPath, dir_.filePath(QStringLiteral("second.zvm")));
  EXPECT_TRUE(first->IsModified());
}

TEST_F(BuildModelTest, WithoutModelDocumentsBuildModelIsGreyed) {
  CZAVDgmDoc* doc = new_diagram();
  ASSERT_NE(doc, nullptr);
  CDocTemplate* models = app_->m_pModelTemplate;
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
  queue_dialog_driver([&](QDialog& d) {
    auto* available = d.findChild<QListWidget*>(QStringLiteral("6"));
    for (int i = 0; i < available->count(); ++i) available->item(i)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("8"))->click();
    d.accept();
  });
  click(doc, {400, 100});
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
    f[k]->Spec()->SetVarianceMode(1);
    f[k]->Spec()->SetStartValue("1");
  }
  for (int i = 1; i <= 9; ++i) draw(doc, 32922, f[(i - 1) / 3 + 1], v[i]);
  draw(doc, 32923, f[1], f[2]);
  draw(doc, 32923, f[1], f[3]);
  draw(doc, 32923, f[2], f[3]);
  route(44525);
  for (int i = 1; i <= 9; ++i) ASSERT_NE(c->FindVariableByCode("E" + std::to_string(i)), nullptr) << i;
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
    for (CODLinkComponent* l : v[i]->links())
      if (l->GetTailSymbol() == f[(i - 1) / 3 + 1]) loading = l;
    ASSERT_NE(loading, nullptr) << vi;
    const auto& p = ref.at("path:" + vi + ":" + fk);
    expect_relative(loading->GetLinkSpec()->GetValue(), p[0], 1e-4, vi);
    expect_relative(loading->GetLinkSpec()->GetStdError(), p[1], 1e-3, vi);
    expect_relative(loading->GetLinkSpec()->GetStandardized(), p[2], 1e-4, vi);
    expect_relative(c->FindVariableByCode(ei)->Spec()->GetEstimate(), ref.at("variance:" + ei + ":" + ei)[0],
                    1e-4, ei);
  }
  for (const auto& [a, b] : {std::pair{1, 2}, {1, 3}, {2, 3}}) {
    CODLinkComponent* cov = nullptr;
    for (CODLinkComponent* l : f[a]->links())
      if (l->GetOtherSymbol(f[a]) == f[b]) cov = l;
    ASSERT_NE(cov, nullptr);
    const std::string key = "covariance:F" + std::to_string(a) + ":F" + std::to_string(b);
    expect_relative(cov->GetLinkSpec()->GetValue(), ref.at(key)[0], 1e-4, key);
  }
  const auto fit = hs9_reference::fit();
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
  std::vector<int> dependents{2};
  std::vector<std::vector<int>> predictors{{0, 1}};
  ASSERT_EQ(c->BuildPathModel(dependents, predictors), 1);
  CZAVDgmSym* v1 = c->FindVariableByCode("V1");
  CZAVDgmSym* v2 = c->FindVariableByCode("V2");
  CZAVDgmSym* v3 = c->FindVariableByCode("V3");
  CZAVDgmSym* e3 = c->FindVariableByCode("E3");
  ASSERT_TRUE(v1 && v2 && v3 && e3);
  ASSERT_NE(build_and_run(), nullptr);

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
  const CZAVDgmLinkSpec* cov = nullptr;
  for (CODLinkComponent* l : v1->links())
    if (l->GetTailSymbol() == v2) cov = l->GetLinkSpec();
  ASSERT_TRUE(cov);
  expect_relative(cov->GetValue(), 0.4087292345865448, 1e-4, "V1,V2");
  EXPECT_NEAR(doc->GetSettings()->chi, 0.0, 1e-6);
}
