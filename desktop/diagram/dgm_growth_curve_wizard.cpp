/*
 * Runs the two dialogs that fill one growth curve request. Step 1 moves sheet variables between
 * two lists by flipping the caller's flags, keeps a time score per deployed position, and writes
 * variables and scores into the request on accept. Step 2 reads them, recomputes the loadings
 * whenever a model option is picked and ends when a growth picture is accepted. Back also ends
 * step 2 as accepted, so the caller must look at its flag before using the request.
 */
#include "diagram/dgm_growth_curve_wizard.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datasheet/grid_doc.h"
#include "modeldialogs/section_dialog_parts.h"
#include "platform/dialog_controls.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "services/column_mean.h"
#include "services/number_checks.h"
#include "services/try_grid_wnd.h"

namespace dc = dialog_controls;
using section_parts::selected_rows;

namespace {

// The growth pictures, drawn after their subjects: 306 a rising line,
// 310 an arch, 305 an S, 308 a W, 313 a broken rising line.
QIcon growth_picture(int id) {
  QPixmap pm(56, 40);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(QPen(Qt::blue, 2));
  QPainterPath path;
  // Samples f over 0 to 1; y grows downwards in Qt, so f = 0 lands at 36 and f = 1 at 4.
  const auto curve = [&](auto f) {
    for (int x = 4; x <= 52; ++x) {
      const double t = (x - 4) / 48.0;
      const QPointF q(x, 36 - 32 * f(t));
      x == 4 ? path.moveTo(q) : path.lineTo(q);
    }
  };
  switch (id) {
    case 306:
      curve([](double t) { return t; });
      break;
    case 310:
      curve([](double t) { return 4 * t * (1 - t); });
      break;
    case 305:
      curve([](double t) { return 0.5 - 0.45 * std::sin(2 * M_PI * t); });
      break;
    case 308:
      curve([](double t) { return std::fabs(std::cos(2 * M_PI * t)); });
      break;
    case 313:
      path.moveTo(4, 34);
      path.lineTo(20, 26);
      path.lineTo(34, 12);
      path.lineTo(52, 6);
      break;
    default:
      break;
  }
  p.drawPath(path);
  return QIcon(pm);
}

// These four tables run in parallel, indexed by growth type 0 to 3, the value OnGrowth stores in
// the request.
constexpr int kGrowthButtons[] = {1051, 1053, 1054, 1055};
constexpr int kGrowthPictures[] = {306, 310, 305, 308};
constexpr const char* kGrowthCaptions[] = {"Linear Growth", "Quadratic Growth", "Cubic Growth",
                                           "Quartic Growth"};
constexpr int kTooFew[] = {11217, 11218, 11219, 11220};

}  // namespace

// ---- step 1 ----------------------------------------------------------------------

dlgDgmGrowthCurveModelStep1::dlgDgmGrowthCurveModelStep1(CZAVGridDoc& sheet, std::vector<int>& available,
                                                         std::vector<int>& scores,
                                                         GrowthCurveRequest& request, bool shownBefore,
                                                         QWidget* parent)
    : QDialog(parent), m_sheet(sheet), m_available(available), m_scores(scores), m_request(request) {
  setWindowTitle(QStringLiteral("Latent Growth Curve Model (Step 1 of 2)"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* picture = dc::named(new QPushButton(this), 1033, QStringLiteral("Latent Growth Curve Model"));
  picture->setAutoDefault(false);
  picture->setIconSize(QSize(56, 40));
  picture->setIcon(growth_picture(306));
  top->addWidget(picture);
  auto* intro = dc::group(this, 1030, QStringLiteral("Latent Growth Curve Model Builder"));
  auto* il = new QVBoxLayout(intro);
  for (const char* line :
       {"This is the first of the two steps Latent Growth Curve Model Builder.",
        "You have to decide how many and what variables you want to deploy", "in this model."})
    il->addWidget(new QLabel(QString::fromLatin1(line), intro));
  top->addWidget(intro);
  layout->addLayout(top);
  auto* box = dc::group(this, 1039, QStringLiteral("Latent Growth Curve Model"));
  auto* grid = new QGridLayout(box);
  m_variables = dc::list(box, 5, QStringLiteral("Variable List"));
  m_deployed = dc::list(box, 1041, QStringLiteral("Variables Deployed"));
  QPushButton* in = dc::button(box, 1045, QStringLiteral(">"));
  QPushButton* out = dc::button(box, 1046, QStringLiteral("<"));
  m_time = dc::edit(box, 1043, QStringLiteral("Time line for this measurement"));
  grid->addWidget(new QLabel(QStringLiteral("Variable List"), box), 0, 0);
  grid->addWidget(m_variables, 1, 0, 3, 1);
  grid->addWidget(in, 1, 1);
  grid->addWidget(out, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("Variables Deployed"), box), 0, 2);
  grid->addWidget(m_deployed, 1, 2, 3, 1);
  grid->addWidget(new QLabel(QStringLiteral("Time line for this measurement"), box), 4, 2);
  grid->addWidget(m_time, 5, 2);
  layout->addWidget(box);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* ok = dc::button(this, 1, QStringLiteral("Continue"));
  QPushButton* cancel = dc::button(this, 2, QStringLiteral("Cancel"));
  row->addWidget(ok);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(in, &QPushButton::clicked, this, [this] { Move(true); });
  connect(out, &QPushButton::clicked, this, [this] { Move(false); });
  connect(m_deployed, &QListWidget::currentRowChanged, this, [this](int) { OnDeployedSelection(); });
  // The scores are numbered on the first showing; after a Back the caller's values stand.
  if (!shownBefore) ResetScores();
  Fill();
}

// The flags decide which list a variable belongs to, and both lists are redrawn from them in sheet
// order. Signals are held back because clearing the deployed list can change its current row,
// which would run StoreTime and write the time box into a score.
void dlgDgmGrowthCurveModelStep1::Fill() {
  const QSignalBlocker q1(m_variables), q2(m_deployed);
  m_variables->clear();
  m_deployed->clear();
  for (int i = 0; i < m_sheet.GetVariableCount() && i < static_cast<int>(m_available.size()); ++i)
    (m_available[static_cast<std::size_t>(i)] ? m_variables : m_deployed)
        ->addItem(m_sheet.GetVariableNameText(i));
  m_deployed->setCurrentRow(-1);
  m_current = -1;
}

// Scores belong to positions in the deployed list, not to variables, so the default is 1, 2, 3 and
// so on, replacing typed values.
void dlgDgmGrowthCurveModelStep1::ResetScores() {
  for (std::size_t k = 0; k < m_scores.size(); ++k) m_scores[k] = static_cast<int>(k) + 1;
  m_current = -1;
}

// Finds the sheet variables behind the selected rows by walking the flags. With flags 1, 0, 1, 1
// and row 1 of the variable list selected, index 0 is row 0, index 1 is skipped and index 2 is row
// 1, so the flag at index 2 becomes 0. The single pass relies on the rows being in ascending
// order.
void dlgDgmGrowthCurveModelStep1::Move(bool deploy) {
  QListWidget* from = deploy ? m_variables : m_deployed;
  const std::vector<int> rows = selected_rows(from);
  int seen = -1;
  std::size_t next = 0;
  // The rows count the variables of the list's own kind in sheet order.
  for (std::size_t i = 0; i < m_available.size(); ++i) {
    if ((m_available[i] != 0) != deploy) continue;
    ++seen;
    if (next < rows.size() && rows[next] == seen) {
      m_available[i] = deploy ? 0 : 1;
      ++next;
    }
  }
  Fill();
  // A move shifts positions in the deployed list, so old scores would sit beside the wrong
  // variables.
  ResetScores();
}

// Writes the time box back to the row it was loaded from, m_current. Text that fails the check
// leaves the old score in place. Fractions are cut, so 2.7 is stored as 2, and the value is capped
// at the largest int before the cast, since converting a bigger double is undefined.
void dlgDgmGrowthCurveModelStep1::StoreTime() {
  if (m_current < 0 || m_current >= static_cast<int>(m_scores.size())) return;
  if (!check_nonnegative_number(m_time->text())) return;
  const double v = std::strtod(m_time->text().toLatin1().constData(), nullptr);
  m_scores[static_cast<std::size_t>(m_current)] = static_cast<int>(std::min(std::trunc(v), 2147483647.0));
}

// StoreTime has to come first: the box still shows the time of the row being left, and m_current
// still points at it. Swapped, the old time would go to the newly selected variable.
void dlgDgmGrowthCurveModelStep1::OnDeployedSelection() {
  StoreTime();
  m_current = m_deployed->currentRow();
  if (m_current >= 0 && m_current < static_cast<int>(m_scores.size()))
    m_time->setText(QString::number(m_scores[static_cast<std::size_t>(m_current)]));
}

// A time edited last may still be in the box alone, as storing otherwise waits for a change of
// row.
void dlgDgmGrowthCurveModelStep1::accept() {
  StoreTime();
  if (m_deployed->count() == 0) {
    message_box(11216);
    return;
  }
  // Flags 1, 0, 0 become columns 2 and 3, because the request counts from 1. The first two scores
  // go with them, so the score vector must be at least as long as the deployed list.
  m_request.variables.clear();
  for (std::size_t i = 0; i < m_available.size(); ++i)
    if (m_available[i] == 0) m_request.variables.push_back(static_cast<int>(i) + 1);
  m_request.timeScores.assign(m_scores.begin(), m_scores.begin() + m_request.Count());
  QDialog::accept();
}

// ---- step 2 ----------------------------------------------------------------------

dlgDgmGrowthCurveModelStep2::dlgDgmGrowthCurveModelStep2(GrowthCurveRequest& request, CZAVGridDoc& sheet,
                                                         QWidget* parent)
    : QDialog(parent), m_request(request), m_sheet(sheet) {
  setWindowTitle(QStringLiteral("Latent Growth Curve Model (Step 2 of 2)"));
  auto* layout = new QVBoxLayout(this);
  auto* options = dc::group(this, 1047, QStringLiteral("Latent Growth Curve Model Options"));
  auto* ol = new QHBoxLayout(options);
  const char* names[] = {"Initial Status Model", "Time-Averaged Model", "Linear Spline Model"};
  for (int k = 0; k < 3; ++k) {
    m_options[k] = dc::radio(options, 1048 + k, QString::fromLatin1(names[k]));
    ol->addWidget(m_options[k]);
    dc::on_click(m_options[k], this, [this, k](QRadioButton*) { ShowOption(k); });
  }
  layout->addWidget(options);
  m_grid = new CTryGridWnd(this);
  m_grid->setObjectName(QStringLiteral("1057"));
  m_grid->m_spec.pathType = 5;
  layout->addWidget(m_grid);
  auto* pictures = new QHBoxLayout;
  const auto picture = [&](int id, int bitmap, const QString& caption) {
    auto* column = new QVBoxLayout;
    auto* b = dc::named(new QPushButton(this), id, caption);
    b->setAutoDefault(false);
    b->setIconSize(QSize(56, 40));
    b->setIcon(growth_picture(bitmap));
    column->addWidget(b);
    column->addWidget(new QLabel(caption, this));
    pictures->addLayout(column);
    return b;
  };
  for (int k = 0; k < 4; ++k) {
    QPushButton* b = picture(kGrowthButtons[k], kGrowthPictures[k], QString::fromLatin1(kGrowthCaptions[k]));
    connect(b, &QPushButton::clicked, this, [this, k] { OnGrowth(k); });
  }
  connect(picture(1056, 313, QStringLiteral("Spline Growth")), &QPushButton::clicked, this,
          [this] { OnSpline(); });
  layout->addLayout(pictures);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  QPushButton* back = dc::button(this, 9, QStringLiteral("Back"));
  QPushButton* cancel = dc::button(this, 2, QStringLiteral("Cancel"));
  row->addWidget(back);
  row->addWidget(cancel);
  layout->addLayout(row);
  connect(back, &QPushButton::clicked, this, [this] {
    m_bBack = true;
    QDialog::accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  // Row 0 and column 0 of the grid hold the headings, so measurement k goes to row k + 1 and the
  // loadings of power p to column p + 1.
  const int n = request.Count();
  m_grid->SetRowCount(n);
  m_grid->SetColCount(5);
  m_grid->SetColWidth(0, 2 * 60);
  const char* heads[] = {"Time", "Linear", "Quadratic", "Cubic", "Quartic"};
  for (int c = 0; c < 5; ++c) m_grid->SetValueRange(0, c + 1, QString::fromLatin1(heads[c]));
  for (int k = 0; k < n; ++k) {
    m_grid->SetValueRange(k + 1, 0,
                          sheet.GetVariableNameText(request.variables[static_cast<std::size_t>(k)] - 1));
    m_grid->SetValueRange(k + 1, 1, QString::number(request.timeScores[static_cast<std::size_t>(k)]));
  }
  // The opening option needs only the time scores. The means filled in below are read when the
  // spline option is picked.
  ShowOption(0);
  std::vector<double>& means = request.basis[6];
  means.assign(static_cast<std::size_t>(n), 0.0);
  for (int k = 0; k < n; ++k) {
    const std::vector<double> cells = sheet.ReadNumericColumn(request.variables[static_cast<std::size_t>(k)]);
    if (cells.empty()) continue;
    // A matrix sheet supplies the mean as the last cell of the column; otherwise it is computed
    // from the cells. A column without values keeps the 0 set above.
    means[static_cast<std::size_t>(k)] =
        sheet.IsMatrix() ? cells.back() : column_mean(cells.data(), static_cast<int>(cells.size()));
  }
}

// Rewrites the loadings and model option in the request as well as the grid, so the caller
// receives what is on screen.
void dlgDgmGrowthCurveModelStep2::ShowOption(int option) {
  for (int k = 0; k < 3; ++k) m_options[k]->setChecked(k == option);
  const int n = m_request.Count();
  if (option == 0) growth_initial_status(m_request);
  if (option == 1) growth_time_averaged(m_request);
  if (option == 2) growth_linear_spline(m_request);
  const char* format = option == 0 ? "%.2f" : "%.4f";
  for (int k = 0; k < n; ++k)
    for (int p = 1; p <= 4; ++p) {
      const double v = m_request.basis[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)];
      // The spline computes column 1 alone; columns 2 to 4 of the request still hold the loadings
      // of the option shown before, so their cells are blanked.
      m_grid->SetValueRange(k + 1, p + 1, option == 2 && p > 1 ? QString() : QString::asprintf(format, v));
    }
}

// Refused while the spline option is active. Otherwise a growth needs one measurement more than
// its growth factors: linear has 2 factors and needs 3, quartic has 5 and needs 6. After a refusal
// the dialog stays open.
void dlgDgmGrowthCurveModelStep2::OnGrowth(int type) {
  if (m_request.modelOption == 2) {
    message_box(11246);
    return;
  }
  m_request.growthType = type;
  if (m_request.Count() < type + 3) {
    message_box(kTooFew[type]);
    return;
  }
  QDialog::accept();
}

// The mirror of OnGrowth, open only under the spline option. Type 0 counts as two growth factors
// in growth_factor_count.
void dlgDgmGrowthCurveModelStep2::OnSpline() {
  if (m_request.modelOption != 2) {
    message_box(11247);
    return;
  }
  m_request.growthType = 0;
  QDialog::accept();
}
