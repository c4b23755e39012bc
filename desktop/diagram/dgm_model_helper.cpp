/*
 * Offers four ways to start a model from a data sheet and opens the diagram each one ends in. The
 * path builder, the factor model, the growth curve wizard and the empty diagram all get their
 * window from open_diagram_for_sheet, which has already shown a message when it returns null. The
 * factor model opens its diagram before asking; the path and growth models do so once their
 * choices are complete. The path builder collects equations in lists kept in step row for row and
 * hands them to the view on OK.
 */
#include "diagram/dgm_model_helper.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "datasheet/grid_doc.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_growth_curve_wizard.h"
#include "diagram/dgm_view.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/document.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"

namespace dc = dialog_controls;
using section_parts::selected_rows;

namespace {

constexpr int kPictureWidth = 72;
constexpr int kPictureHeight = 48;

// The four pictures of the helper's buttons, drawn after what each builds:
// 128 a regression path, 129 a factor with three indicators, 130 a rising
// growth line over four boxes, 276 an empty window.
QIcon helper_picture(int id) {
  QPixmap pm(kPictureWidth, kPictureHeight);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::black, 1.2));
  // The head is two strokes of length 5 from the tip b, turned 25 degrees to either side of the
  // way back to a.
  const auto arrow = [&p](QPointF a, QPointF b) {
    p.drawLine(a, b);
    const QLineF back(b, a);
    QLineF w1 = back, w2 = back;
    w1.setLength(5);
    w2.setLength(5);
    w1.setAngle(back.angle() + 25);
    w2.setAngle(back.angle() - 25);
    p.drawLine(w1);
    p.drawLine(w2);
  };
  const QColor box(255, 255, 200), factor(200, 230, 255);
  switch (id) {
    case 128:  // two predictors, their covariance, one dependent
      p.setBrush(box);
      p.drawRect(4, 6, 16, 12);
      p.drawRect(4, 30, 16, 12);
      p.drawRect(46, 18, 16, 12);
      arrow({20, 12}, {46, 22});
      arrow({20, 36}, {46, 26});
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree: from 90 degrees through 180 more, the left
      // half of the ellipse.
      p.drawArc(QRectF(-2, 12, 10, 24), 90 * 16, 180 * 16);
      break;
    case 129:  // a factor and its indicators
      p.setBrush(factor);
      p.drawEllipse(QRectF(4, 16, 20, 16));
      p.setBrush(box);
      for (int y : {3, 18, 33}) {
        p.drawRect(48, y, 16, 12);
        arrow({24, 24}, {48, y + 6.0});
      }
      break;
    case 130:  // repeated measures and their growth line
      p.setBrush(box);
      for (int k = 0; k < 4; ++k) p.drawRect(4 + 17 * k, 34, 12, 10);
      p.setPen(QPen(Qt::blue, 1.6));
      p.drawLine(QPointF(10, 26), QPointF(61, 6));
      p.setPen(QPen(Qt::black, 1.2));
      // The dots stand over the box centres at x = 10, 27, 44, 61 while y goes from 26 to 6, which
      // puts them on the line above.
      for (int k = 0; k < 4; ++k) p.drawEllipse(QPointF(10 + 17 * k, 26 - 20 * k / 3.0), 2, 2);
      break;
    case 276:  // an empty diagram window
      p.setBrush(Qt::white);
      p.drawRect(6, 4, 60, 40);
      p.setBrush(QColor(0, 0, 128));
      p.drawRect(6, 4, 60, 7);
      break;
    default:
      break;
  }
  return QIcon(pm);
}

// One picture button with its text lines beside it.
QPushButton* helper_button(QWidget* parent, QGridLayout* grid, int row, int id, int bitmap,
                           const QStringList& lines) {
  // The first line is both the button's name and the bold heading, so the list must not be empty.
  auto* b = dc::named(new QPushButton(parent), id, lines.front());
  b->setAutoDefault(false);
  b->setIcon(helper_picture(bitmap));
  b->setIconSize(QSize(kPictureWidth, kPictureHeight));
  grid->addWidget(b, row, 0);
  auto* text = new QVBoxLayout;
  QFont heading = parent->font();
  heading.setBold(true);
  for (int i = 0; i < lines.size(); ++i) {
    auto* l = new QLabel(lines[i], parent);
    if (i == 0) l->setFont(heading);
    text->addWidget(l);
  }
  grid->addLayout(text, row, 1);
  return b;
}

}  // namespace

// A missing template, a document of another type and a missing view all end in a null view and the
// same message, so callers need only stop on null. The sheet may be null too, as the empty diagram
// is offered without one.
CZAVDgmView* open_diagram_for_sheet(CZAVGridDoc* sheet) {
  CDocTemplate* diagrams = CDocManager::instance().find_template(res::kDiagramTemplate);
  auto* doc = diagrams ? dynamic_cast<CZAVDgmDoc*>(diagrams->OpenDocumentFile(QString())) : nullptr;
  auto* view = doc ? dynamic_cast<CZAVDgmView*>(doc->first_view()) : nullptr;
  if (!view) {
    // A diagram document without a usable view is closed again rather than left behind.
    if (doc) doc->OnCloseDocument();
    message_box(str::kCannotCreateDiagram);
    return nullptr;
  }
  doc->TieToDataSheet(sheet);
  view->SetDataSheet(sheet);
  return view;
}

// ---- the entry dialog -------------------------------------------------------------

CdlgDgmNewModelHelper::CdlgDgmNewModelHelper(CZAVGridDoc* sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet) {
  setWindowTitle(QStringLiteral("New Model Helper"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  QPushButton* path =
      helper_button(this, grid, 0, 1031, 128,
                    {QStringLiteral("Path Model"), QStringLiteral("A one-step model builder that help you"),
                     QStringLiteral("to build a path model.")});
  QPushButton* factor = helper_button(
      this, grid, 1, 1032, 129,
      {QStringLiteral("Factor Model"), QStringLiteral("A three-step factor model builder that helps"),
       QStringLiteral("you to build a factor model or a structural"), QStringLiteral("equations model.")});
  QPushButton* growth = helper_button(this, grid, 2, 1033, 130,
                                      {QStringLiteral("Latent Growth Curve Model"),
                                       QStringLiteral("A two-step latent growth curve model builder that"),
                                       QStringLiteral("helps you to build a latent growth model.")});
  QPushButton* empty =
      helper_button(this, grid, 3, 1034, 276,
                    {QStringLiteral("Diagram Window"), QStringLiteral("Open an empty diagram window.")});
  connect(path, &QPushButton::clicked, this, [this] { OnPathModel(); });
  connect(factor, &QPushButton::clicked, this, [this] { OnFactorModel(); });
  connect(growth, &QPushButton::clicked, this, [this] { OnGrowthCurveModel(); });
  connect(empty, &QPushButton::clicked, this, [this] { OnDgmNewDiagram(); });
  auto* cancel = dc::button(this, 2, QStringLiteral("Cancel"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  row->addWidget(cancel);
  layout->addLayout(row);
}

// No sheet is required here. The helper closes even if no diagram could be opened.
void CdlgDgmNewModelHelper::OnDgmNewDiagram() {
  open_diagram_for_sheet(m_sheet.data());
  accept();
}

// The helper closes first, so neither a missing sheet nor a cancelled builder leads back to it.
void CdlgDgmNewModelHelper::OnPathModel() {
  accept();
  if (!m_sheet) {
    message_box(str::kPathModelNeedsData);
    return;
  }
  CdlgZAVDgmPathDiagram builder(m_sheet.data());
  run_modal(builder);
}

void CdlgDgmNewModelHelper::OnFactorModel() {
  if (!m_sheet) {
    accept();
    message_box(str::kFactorModelNeedsData);
    return;
  }
  // The diagram has to exist first, because the controller of its viewport builds the factor
  // model. If it cannot be opened, the helper stays for another choice.
  CZAVDgmView* view = open_diagram_for_sheet(m_sheet.data());
  if (!view) return;
  // Cancelled: the diagram goes (after this returns) and the helper stays.
  if (view->GetViewport()->GetController()->BuildFactorModel()) {
    view->GetViewport()->Rebuild();
    accept();
  }
}

// Repeats the two steps until the wizard is finished or cancelled. The flags, scores and request
// live outside the loop, so after a Back a new step 1 starts from the earlier choices. The diagram
// is opened after the loop, so a cancelled wizard leaves none behind and the helper stays open.
void CdlgDgmNewModelHelper::OnGrowthCurveModel() {
  if (!m_sheet) {
    message_box(str::kGrowthModelNeedsData);
    return;
  }
  // A negative count would turn into a huge size in the cast, so it is raised to 0 first.
  const auto n = static_cast<std::size_t>(std::max(0, m_sheet->GetVariableCount()));
  std::vector<int> available(n, 1), scores(n, 0);
  GrowthCurveRequest request;
  bool shownBefore = false;
  for (;;) {
    dlgDgmGrowthCurveModelStep1 step1(*m_sheet, available, scores, request, shownBefore);
    if (run_modal(step1) != QDialog::Accepted) break;
    dlgDgmGrowthCurveModelStep2 step2(request, *m_sheet);
    if (run_modal(step2) != QDialog::Accepted) break;
    // Back and a chosen growth both end step 2 as accepted; only the second marks the request
    // done.
    if (!step2.m_bBack) {
      request.done = 1;
      break;
    }
    // Keeps the next step 1 from renumbering the times the user typed.
    shownBefore = true;
  }
  if (!request.done) return;
  accept();
  if (CZAVDgmView* view = open_diagram_for_sheet(m_sheet.data())) {
    view->GetViewport()->GetController()->BuildGrowthCurveModel(request);
    view->GetViewport()->Rebuild();
  }
}

// ---- the path model builder -------------------------------------------------------

CdlgZAVDgmPathDiagram::CdlgZAVDgmPathDiagram(CZAVGridDoc* sheet, QWidget* parent)
    : QDialog(parent), m_sheet(sheet) {
  setWindowTitle(QStringLiteral("Path Model Builder (Step 1 of 1)"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), this), 0, 0);
  m_variables = dc::list(this, 6, QStringLiteral("Variable List"));
  grid->addWidget(m_variables, 1, 0, 4, 1);
  QPushButton* chooseDependent = dc::button(this, 11, QStringLiteral(">"));
  QPushButton* choosePredictors = dc::button(this, 12, QStringLiteral(">"));
  grid->addWidget(chooseDependent, 1, 1);
  grid->addWidget(choosePredictors, 3, 1);
  auto* dependentColumn = new QVBoxLayout;
  dependentColumn->addWidget(new QLabel(QStringLiteral("Dependent Variable"), this));
  m_dependent = dc::edit(this, 8, QStringLiteral("Dependent Variable"));
  m_dependent->setReadOnly(true);
  dependentColumn->addWidget(m_dependent);
  grid->addLayout(dependentColumn, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Its Predictors"), this), 2, 2);
  m_predictors = dc::list(this, 10, QStringLiteral("Its Predictors"));
  grid->addWidget(m_predictors, 3, 2, 2, 1);
  QPushButton* add = dc::button(this, 17, QStringLiteral("Add"));
  QPushButton* del = dc::button(this, 23, QStringLiteral("Del"));
  grid->addWidget(add, 1, 3);
  grid->addWidget(del, 2, 3);
  grid->addWidget(new QLabel(QStringLiteral("Predicted Variables"), this), 0, 4);
  m_pool = dc::list(this, 14, QStringLiteral("Predicted Variables"));
  m_pool->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->addWidget(m_pool, 1, 4, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Predictors"), this), 3, 4);
  m_poolPredictors = dc::list(this, 16, QStringLiteral("Predictors"));
  grid->addWidget(m_poolPredictors, 4, 4);
  add_ok_cancel(this, layout);

  // Row i of this list is sheet variable i, counted from 0. The dependents and predictor sets
  // store these rows, unlike the growth request, whose columns count from 1.
  if (m_sheet)
    for (int i = 0; i < m_sheet->GetVariableCount(); ++i)
      m_variables->addItem(m_sheet->GetVariableNameText(i));
  connect(chooseDependent, &QPushButton::clicked, this, [this] { OnChooseDependent(); });
  connect(choosePredictors, &QPushButton::clicked, this, [this] { OnChoosePredictors(); });
  connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(del, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_pool, &QListWidget::itemSelectionChanged, this, [this] { OnPoolSelected(); });
}

// Takes the texts from the variable list, so each column must be a valid row there; QListWidget
// returns null for other rows.
void CdlgZAVDgmPathDiagram::ShowNames(QListWidget* list, const std::vector<int>& columns) {
  list->clear();
  for (int c : columns) list->addItem(m_variables->item(c)->text());
}

// The dependent changes when exactly one variable is selected; with none or several a message
// appears and the earlier choice stays.
void CdlgZAVDgmPathDiagram::OnChooseDependent() {
  const std::vector<int> rows = selected_rows(m_variables);
  if (rows.size() > 1) {
    message_box(str::kOneDependentAtATime);
    return;
  }
  if (rows.empty()) {
    message_box(str::kNoDependentVariable);
    return;
  }
  m_nDependent = rows.front();
  m_dependent->setText(m_variables->item(m_nDependent)->text());
}

void CdlgZAVDgmPathDiagram::OnChoosePredictors() {
  const std::vector<int> rows = selected_rows(m_variables);
  if (rows.empty()) {
    message_box(str::kNoIndependentVariable);
    return;
  }
  if (std::find(rows.begin(), rows.end(), m_nDependent) != rows.end()) {
    message_box(str::kDependentAmongPredictors);
    return;
  }
  // A new choice replaces the earlier set instead of adding to it.
  m_pCurrentPredictors = rows;
  ShowNames(m_predictors, m_pCurrentPredictors);
}

// Turns the current dependent and predictors into one equation. Choosing 3 with predictors 0 and
// 1, then 4 with predictor 3, leaves dependents {3, 4} and sets {{0, 1}, {3}}, so a dependent may
// predict another. Both boxes are cleared at the end, and the emptiness checks then make the user
// choose afresh for the next equation.
void CdlgZAVDgmPathDiagram::OnAdd() {
  if (m_dependent->text().isEmpty()) {
    message_box(str::kNoDependentVariable);
    return;
  }
  if (m_predictors->count() == 0) {
    message_box(str::kNoIndependentVariable);
    return;
  }
  // Each dependent has one equation; to give it other predictors, the old one has to be deleted
  // first.
  if (std::find(m_dependents.begin(), m_dependents.end(), m_nDependent) != m_dependents.end()) {
    message_box(str::kAlreadyDependent);
    return;
  }
  // m_dependents, m_predictorSets and the rows of m_pool share one index. Add and delete must
  // change all three, or a selected row would show or remove another variable's equation.
  m_dependents.push_back(m_nDependent);
  m_predictorSets.push_back(m_pCurrentPredictors);
  {
    const QSignalBlocker quiet(m_pool);
    m_pool->addItem(m_variables->item(m_nDependent)->text());
  }
  ShowNames(m_poolPredictors, m_pCurrentPredictors);
  m_dependent->clear();
  m_predictors->clear();
}

void CdlgZAVDgmPathDiagram::OnPoolSelected() {
  const std::vector<int> rows = selected_rows(m_pool);
  // Clearing the selection also sends this signal, so an empty result is normal and leaves the
  // list as it is.
  if (rows.empty() || rows.front() >= static_cast<int>(m_predictorSets.size())) return;
  m_pCurrentPredictors = m_predictorSets[static_cast<std::size_t>(rows.front())];
  ShowNames(m_poolPredictors, m_pCurrentPredictors);
}

void CdlgZAVDgmPathDiagram::OnDelete() {
  const std::vector<int> rows = selected_rows(m_pool);
  if (rows.empty()) {
    message_box(str::kNoDependentVariable);
    return;
  }
  const auto k = static_cast<std::size_t>(rows.front());
  m_dependents.erase(m_dependents.begin() + static_cast<std::ptrdiff_t>(k));
  m_predictorSets.erase(m_predictorSets.begin() + static_cast<std::ptrdiff_t>(k));
  {
    // Removing the selected row can change the selection; the blocker keeps OnPoolSelected from
    // running in the middle of the removal.
    const QSignalBlocker quiet(m_pool);
    // takeItem passes ownership to the caller, so the item has to be deleted here.
    delete m_pool->takeItem(rows.front());
  }
  // With the signal held back, the predictor list has to be emptied explicitly.
  m_poolPredictors->clear();
}

// Equations already added are what counts; a dependent and predictors still in the boxes are not
// taken along. If the diagram cannot be opened, the dialog stays with its equations intact for
// another try.
void CdlgZAVDgmPathDiagram::accept() {
  if (m_dependents.empty()) {
    message_box(str::kNoDependentVariable);
    return;
  }
  CZAVDgmView* view = open_diagram_for_sheet(m_sheet.data());
  if (!view) return;
  view->BuildPathModel(m_dependents, m_predictorSets);
  QDialog::accept();
}
