/*
 * Shows a diagram model in a window and turns mouse and menu input into work for the diagram
 * controller. make_diagram_frame creates the view, attaches it to the document and then calls
 * OnInitialUpdate, where the viewport makes its controller and hands it callbacks for coordinates,
 * dialogs and redraws. Rebuild then fills the scene with one item per top-level component, and
 * runs again when the document reports a changed model. Screen, printer and picture file share the
 * same draw functions. The controller works in window points that include the rulers, so the
 * viewport converts them on the way in and out.
 */
#include "diagram/dgm_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSvgGenerator>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "datasheet/grid_doc.h"
#include "datasheet/list_box_pairs.h"
#include "diagram/dgm_caption.h"
#include "diagram/dgm_dialogs.h"
#include "diagram/dgm_displays.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_factor_model_wizard.h"
#include "diagram/dgm_factor_structure_dialogs.h"
#include "diagram/dgm_symbol.h"
#include "platform/command_ui.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "platform/string_table.h"
#include "services/application_services.h"

namespace {

constexpr int kRulerSize = 20;

// "Diagram Title": the caption's template and switch.
class dlgDgmViewTitle : public QDialog {
 public:
  // An empty template is replaced by the default title in the edit. The switch follows the check
  // box at once, whereas m_strTitle is filled only by accept(), so the caller reads both after OK.
  dlgDgmViewTitle(const QString& templ, int show) : m_bShowTitle(show) {
    setWindowTitle(QStringLiteral("Diagram Title"));
    auto* layout = new QVBoxLayout(this);
    m_check = new QCheckBox(QStringLiteral("Do you want to show diagram title?"), this);
    m_check->setObjectName(QStringLiteral("1058"));
    m_check->setChecked(show != 0);
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) { m_bShowTitle = on ? 1 : 0; });
    layout->addWidget(m_check);
    layout->addWidget(new QLabel(QStringLiteral("Enter diagram title with embedded keywords."), this));
    m_edit = new QLineEdit(templ.isEmpty() ? QString::fromLatin1(kDefaultDiagramTitle) : templ, this);
    m_edit->setObjectName(QStringLiteral("1062"));
    layout->addWidget(m_edit);
    layout->addWidget(new QLabel(QStringLiteral("List of keywords"), this));
    m_keywords = new QComboBox(this);
    m_keywords->setObjectName(QStringLiteral("1061"));
    for (const DgmKeyword& k : dgm_keywords()) m_keywords->addItem(QString::fromLatin1(k.keyword));
    layout->addWidget(m_keywords);
    m_description = new QLabel(this);
    m_description->setObjectName(QStringLiteral("1060"));
    layout->addWidget(m_description);
    connect(m_keywords, &QComboBox::currentIndexChanged, this, [this](int i) { describe(i); });
    m_keywords->setCurrentIndex(0);
    // Called directly because the combo box already stands at index 0 after its first item was
    // added. Setting it to 0 again sends no change signal, and the description would stay blank.
    describe(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
  }
  // OK: the edit's text is the template.
  void accept() override {
    m_strTitle = m_edit->text();
    QDialog::accept();
  }
  int m_bShowTitle;
  QString m_strTitle;

 private:
  void describe(int index) {
    // fname (84) has no description.
    m_description->setText(
        index >= 0 && index < kDgmFnameKeyword ? load_string(kDgmKeywordDescriptionBase + index) : QString());
  }
  QCheckBox* m_check;
  QLineEdit* m_edit;
  QComboBox* m_keywords;
  QLabel* m_description;
};

// The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor colour(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QRectF rect_of(const CODRect& r) { return QRectF(r.left, r.top, r.Width(), r.Height()); }

QFont font_of(const CODTextComponent& t) {
  QFont f(QString::fromStdString(t.GetFontName()));
  // QFont accepts only sizes above zero, so 2 points is the floor. Measure uses the same floor,
  // which keeps measured and drawn sizes alike.
  f.setPointSize(std::max(2, t.GetFontSize()));
  return f;
}

// Texts are measured with the font they are drawn in; "Times New Roman"
// resolves to its metric-compatible substitute.
class FontMeasurer : public CODTextMeasurer {
 public:
  // The 10000 by 10000 box is there so that lines break at line feeds rather than at the box edge.
  // Carriage returns, which SetDisplayText puts between lines, are turned into line feeds first,
  // as draw_text does. The extra 4 units leave a small border around the text.
  CODSize Measure(const std::string& text, const std::string& font, int points) const override {
    QFont f(QString::fromStdString(font));
    f.setPointSize(std::max(2, points));
    const QFontMetrics m(f);
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QRect r = m.boundingRect(QRect(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, s);
    return {r.width() + 4, r.height() + 4};
  }
};

void draw_text(QPainter* p, const CODTextComponent& t) {
  if (!t.IsVisible()) return;
  p->setFont(font_of(t));
  p->setPen(colour(t.GetTextColor()));
  QString s = QString::fromStdString(t.GetText());
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // Texts are never mirrored; one turned upside down is drawn upright.
  p->drawText(rect_of(t.GetBounds()), Qt::AlignCenter, s);
}

// Draws a filled triangle with its tip at `to` and two corners 9 units away, 30 degrees to either
// side of the line back to `from`. From (0,0) to (10,0) the corners lie at about (2.2,-4.5) and
// (2.2,4.5). Points less than 1 unit apart give no usable direction, so nothing is drawn. The
// painter's brush is left set to the pen colour.
void draw_arrow(QPainter* p, QPointF from, QPointF to) {
  const QLineF line(to, from);
  if (line.length() < 1) return;
  const double a = std::atan2(-line.dy(), line.dx());
  const double s = 9;
  const QPointF l = to + QPointF(std::sin(a + M_PI / 3) * s, std::cos(a + M_PI / 3) * s);
  const QPointF r = to + QPointF(std::sin(a + M_PI - M_PI / 3) * s, std::cos(a + M_PI - M_PI / 3) * s);
  p->setBrush(p->pen().color());
  p->drawPolygon(QPolygonF({to, l, r}));
}

// Where a link's line meets the symbol at its end (from the other side).
QPointF clip_to(const CODSymbolComponent* s, QPointF inside, QPointF outside) {
  if (!s) return inside;
  const QRectF r = rect_of(s->GetBounds());
  QPointF a = outside, b = inside;
  for (int i = 0; i < 20; ++i) {
    const QPointF m = (a + b) / 2;
    const bool in = s->GetShape() == CODSymbolComponent::kEllipse
                        ? std::pow((m.x() - r.center().x()) / (r.width() / 2), 2) +
                                  std::pow((m.y() - r.center().y()) / (r.height() / 2), 2) <=
                              1
                        : r.contains(m);
    (in ? b : a) = m;
  }
  return a;
}

void draw_component(QPainter* p, const CODComponent& c, bool selected);

void draw_link(QPainter* p, const CODLinkComponent& l) {
  const auto& pts = l.GetPoints();
  if (pts.size() < 2 || !l.IsVisible()) return;
  p->setPen(QPen(colour(l.GetLineColor()), std::max(1, l.GetLineWidth())));
  p->setBrush(Qt::NoBrush);
  std::vector<QPointF> q;
  for (const CODPoint& pt : pts) q.emplace_back(pt.x, pt.y);
  // Both ends are clipped before either is stored back. In a link of two points each end is the
  // other's neighbour, so storing the first result early would change the line the second is
  // clipped along.
  const QPointF headEnd = clip_to(l.GetHeadSymbol(), q.back(), q[q.size() - 2]);
  const QPointF tailEnd = clip_to(l.GetTailSymbol(), q.front(), q[1]);
  q.front() = tailEnd;
  q.back() = headEnd;
  QPainterPath path(q.front());
  // A curve needs exactly four points: start, two control points and end. Other counts are drawn
  // as straight pieces.
  if (l.IsCurved() && q.size() == 4) {
    path.cubicTo(q[1], q[2], q[3]);
  } else {
    for (std::size_t i = 1; i < q.size(); ++i) path.lineTo(q[i]);
  }
  p->drawPath(path);
  // The arrow takes its direction from the neighbouring point, which on a curve is the control
  // point and therefore the curve's tangent at that end.
  if (l.GetHeadArrow()) draw_arrow(p, q[q.size() - 2], q.back());
  if (l.GetTailArrow()) draw_arrow(p, q[1], q.front());
  if (const CODLabelComponent* label = l.GetLinkLabel()) draw_text(p, *label);
}

// A show flag of 0 in the spec hides the shape and its label together. Symbols without a shape
// match neither outline test and appear as their label alone.
void draw_symbol(QPainter* p, const CZAVDgmSym& s) {
  const CZAVDgmVarianceSpec* spec = s.Spec();
  if ((spec && spec->GetShowFlag() == 0) || !s.IsVisible()) return;
  p->setPen(QPen(colour(s.GetLineColor()), std::max(1, s.GetLineWidth())));
  p->setBrush(s.IsFilled() ? QBrush(colour(s.GetFillColor())) : QBrush(Qt::NoBrush));
  const QRectF r = rect_of(s.GetBounds());
  if (s.GetShape() == CODSymbolComponent::kRectangle) p->drawRect(r);
  if (s.GetShape() == CODSymbolComponent::kEllipse) p->drawEllipse(r);
  if (const CODTextComponent* label = s.GetLabel()) draw_text(p, *label);
}

// A component that is no variable symbol, link or text is treated as a group, and its children are
// drawn in order. They are passed as unselected, so the dashed frame surrounds the group as a
// whole.
void draw_component(QPainter* p, const CODComponent& c, bool selected) {
  if (const auto* s = dynamic_cast<const CZAVDgmSym*>(&c))
    draw_symbol(p, *s);
  else if (const auto* l = dynamic_cast<const CODLinkComponent*>(&c))
    draw_link(p, *l);
  else if (const auto* t = dynamic_cast<const CODTextComponent*>(&c))
    draw_text(p, *t);
  else
    for (int k = 0; k < c.ChildCount(); ++k) draw_component(p, *c.Child(k), false);
  if (selected) {
    p->setPen(QPen(Qt::blue, 1, Qt::DashLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect_of(c.GetBounds()).adjusted(-2, -2, 2, 2));
  }
}

// One item per top-level component; it draws nothing once the component
// has left the model (the scene is rebuilt right after).
class DgmComponentItem : public QGraphicsItem {
 public:
  DgmComponentItem(CODModel* model, CODComponent* c, CZAVDgmControler* ctl)
      : m_model(model), m_c(c), m_ctl(ctl) {}
  QRectF boundingRect() const override {
    // Asked before m_c is used, because the pointer may refer to a component that has been removed
    // since the last Rebuild. paint() makes the same check.
    if (m_model->IndexOf(m_c) < 0) return {};
    // The margin of 12 covers the 9 unit arrowheads and the selection frame 2 units out. Labels
    // are added separately since they can reach beyond their owner's bounds.
    QRectF r = rect_of(m_c->GetBounds()).adjusted(-12, -12, 12, 12);
    if (const auto* l = dynamic_cast<const CODLinkComponent*>(m_c))
      if (l->GetLinkLabel()) r = r.united(rect_of(l->GetLinkLabel()->GetBounds()).adjusted(-4, -4, 4, 4));
    if (const auto* s = dynamic_cast<const CODSymbolComponent*>(m_c))
      if (s->GetLabel()) r = r.united(rect_of(s->GetLabel()->GetBounds()).adjusted(-4, -4, 4, 4));
    return r;
  }
  void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override {
    if (m_model->IndexOf(m_c) < 0) return;
    p->setRenderHint(QPainter::Antialiasing, true);
    // The selection is read at paint time, so a change of selection needs a repaint of the
    // viewport but no rebuilt scene.
    const auto& sel = m_ctl->GetSelection();
    draw_component(p, *m_c, std::find(sel.begin(), sel.end(), m_c) != sel.end());
  }

 private:
  // None of these is owned; deleting the item leaves the model and the controller untouched.
  CODModel* m_model;
  CODComponent* m_c;
  CZAVDgmControler* m_ctl;
};

// A ruler along the top or the left of the viewport: a tick every 10
// logical units, a number every 100.
class DgmRuler : public QWidget {
 public:
  DgmRuler(QGraphicsView* view, bool horizontal) : QWidget(view), m_view(view), m_horizontal(horizontal) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    p.setPen(Qt::darkGray);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    const QPointF origin = m_view->mapToScene(QPoint(0, 0));
    const int from = static_cast<int>(m_horizontal ? origin.x() : origin.y());
    const int length = m_horizontal ? width() : height();
    const int edge = kRulerSize;
    // Starts on a multiple of 10, so the ticks stay on round numbers while scrolling. With 37 at
    // the edge the first u is 30, placed at 30 - 37 + 20 = 13. The 20 is needed because the ruler
    // begins at the corner, one ruler width before the viewport.
    for (int u = (from / 10) * 10; u < from + length; u += 10) {
      const int at = u - from + (m_horizontal ? edge : edge);
      const int tick = u % 100 == 0 ? 10 : u % 50 == 0 ? 6 : 3;
      if (m_horizontal) {
        p.drawLine(at, edge - tick, at, edge);
        if (u % 100 == 0) p.drawText(at + 2, 9, QString::number(u));
      } else {
        p.drawLine(edge - tick, at, edge, at);
        if (u % 100 == 0) p.drawText(1, at - 2, QString::number(u));
      }
    }
  }

 private:
  QGraphicsView* m_view;
  bool m_horizontal;
};

// During a release, buttons() no longer lists the button let go, so the left one is also looked up
// in button(). Without that, OnLButtonUp would receive flags without MK_LBUTTON.
int mouse_flags(const QMouseEvent* e) {
  int f = 0;
  if (e->buttons() & Qt::LeftButton || e->button() == Qt::LeftButton) f |= MK_LBUTTON;
  if (e->buttons() & Qt::RightButton) f |= MK_RBUTTON;
  if (e->modifiers() & Qt::ShiftModifier) f |= MK_SHIFT;
  if (e->modifiers() & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

// The top-level component under a logical point: a symbol's bounds, a
// link's line within 4 units.
CODComponent* hit_test(CODModel& m, CODPoint p) {
  // Runs from last to first because Rebuild adds the items in model order, so among overlapping
  // components the one added last is found first.
  for (int i = m.ComponentCount() - 1; i >= 0; --i) {
    CODComponent* c = m.Component(i);
    if (auto* l = dynamic_cast<CODLinkComponent*>(c)) {
      const auto& pts = l->GetPoints();
      for (std::size_t k = 1; k < pts.size(); ++k) {
        const QLineF seg(pts[k - 1].x, pts[k - 1].y, pts[k].x, pts[k].y);
        const QPointF q(p.x, p.y);
        const double len = seg.length();
        // Skipping very short pieces also keeps the division by the squared length away from zero.
        if (len < 1) continue;
        // t is the nearest place on the piece, held between its ends. For a piece from (0,0) to
        // (100,0), the point (50,3) gives t = 0.5 and a distance of 3, a hit. The point (120,3)
        // gives 1.2, cut to 1, and a distance of about 20, a miss.
        const double t =
            std::clamp(QPointF::dotProduct(q - seg.p1(), seg.p2() - seg.p1()) / (len * len), 0.0, 1.0);
        if (QLineF(q, seg.pointAt(t)).length() <= 4) return c;
      }
    } else if (c->GetBounds().Contains(p)) {
      return c;
    }
  }
  return nullptr;
}

// "Deploy Measured Variables to Diagram": which of the sheet's variables
// that the diagram does not show yet become measured variables.
class CdlgDgmDeployVariables : public QDialog {
 public:
  CdlgDgmDeployVariables(CZAVGridDoc& sheet, CZAVDgmControler& controller, QWidget* parent)
      : QDialog(parent), m_sheet(sheet) {
    setWindowTitle(QStringLiteral("Deploy Measured Variables to Diagram"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select all measured variables you want to deploy."), this));
    auto* row = new QHBoxLayout;
    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("6"));
    m_chosen = new QListWidget(this);
    m_chosen->setObjectName(QStringLiteral("7"));
    for (QListWidget* l : {m_available, m_chosen}) l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral(">"), this);
    add->setObjectName(QStringLiteral("8"));
    auto* back = new QPushButton(QStringLiteral("<"), this);
    back->setObjectName(QStringLiteral("9"));
    buttons->addWidget(add);
    buttons->addWidget(back);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Variable List"), this));
    left->addWidget(m_available);
    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Variables to Use"), this));
    right->addWidget(m_chosen);
    row->addLayout(left);
    row->addLayout(buttons);
    row->addLayout(right);
    layout->addLayout(row);
    // Sheet columns count from 0 and diagram numbers from 1, so column 0 is looked up as number 1.
    // Variables already in the diagram are left out and cannot be deployed twice from here.
    for (int i = 0; i < sheet.GetVariableCount(); ++i)
      if (!controller.FindVariableByNumber(i + 1, "V_Variable"))
        m_available->addItem(sheet.GetVariableNameText(i));
    connect(add, &QPushButton::clicked, this,
            [this] { transfer_list_box_variables(m_available, m_chosen, m_sheet); });
    connect(back, &QPushButton::clicked, this,
            [this] { transfer_list_box_variables(m_chosen, m_available, m_sheet); });
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
  }
  // OK: the names of "Variables to Use", in list order.
  void accept() override {
    // Cleared first so that the list holds just the current choice. The names are passed on as
    // Latin-1 bytes.
    names.clear();
    for (int i = 0; i < m_chosen->count(); ++i)
      names.push_back(m_chosen->item(i)->text().toLatin1().toStdString());
    QDialog::accept();
  }
  std::vector<std::string> names;

 private:
  // Held by reference, so the sheet must outlive the dialog.
  CZAVGridDoc& m_sheet;
  QListWidget* m_available;
  QListWidget* m_chosen;
};

}  // namespace

// ---- viewport ------------------------------------------------------------------

CZAVDgmViewport::CZAVDgmViewport(CZAVDgmView* view) : QGraphicsView(view), m_view(view) {
  // Static, because the kit is handed its address and may measure text after this viewport is
  // gone.
  static FontMeasurer measurer;
  install_text_measurer(&measurer);
  m_scene = new QGraphicsScene(this);
  setScene(m_scene);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Tracking delivers moves with no button held, which mouseMoveEvent needs to repaint a link
  // while it is being drawn.
  setMouseTracking(true);
  m_rulers[0] = new DgmRuler(this, true);
  m_rulers[1] = new DgmRuler(this, false);
}

// The rulers lie in the margin that Rebuild reserves, directly above and to the left of the
// viewport. Both start at 0 and so cover the shared corner as well. QRect::right() and bottom()
// name the last pixel inside, hence the + 1 for a width or height.
void CZAVDgmViewport::PlaceRulers() {
  const bool on = RulersShown();
  const QRect vp = viewport()->geometry();
  m_rulers[0]->setGeometry(0, vp.top() - kRulerSize, vp.right() + 1, kRulerSize);
  m_rulers[1]->setGeometry(vp.left() - kRulerSize, 0, kRulerSize, vp.bottom() + 1);
  for (QWidget* r : m_rulers) {
    r->setVisible(on);
    r->update();
  }
}

void CZAVDgmViewport::resizeEvent(QResizeEvent* e) {
  // The base class runs first, as PlaceRulers reads the viewport geometry it sets.
  QGraphicsView::resizeEvent(e);
  PlaceRulers();
}

void CZAVDgmViewport::scrollContentsBy(int dx, int dy) {
  QGraphicsView::scrollContentsBy(dx, dy);
  // The rulers look up their origin when they paint, so after a scroll a repaint is enough to
  // renumber them.
  for (QWidget* r : m_rulers) r->update();
}

CZAVDgmViewport::~CZAVDgmViewport() = default;

// Needs the view to be attached to its document already. The controller gets its callbacks before
// the closing Rebuild, which does nothing without a controller.
void CZAVDgmViewport::OnInitialUpdate() {
  CZAVDgmDoc* doc = m_view->GetDocument();
  m_controller = std::make_unique<CZAVDgmControler>(doc);
  m_controller->to_logical = [this](CODPoint p) { return WindowToLogical(p); };
  m_controller->to_window = [this](CODPoint p) { return LogicalToWindow(p); };
  m_controller->on_redraw = [this] { viewport()->update(); };
  // Hands over a sheet that was set before the controller existed; later changes come through
  // CZAVDgmView::SetDataSheet.
  m_controller->SetDataSheet(m_view->m_pDataSheet.data());
  // On Cancel the caller's list stays as it was and false is returned.
  m_controller->choose_deployed_variables = [this](CZAVGridDoc& sheet, std::vector<std::string>* names) {
    CdlgDgmDeployVariables dialog(sheet, *m_controller, this);
    if (run_modal(dialog) != QDialog::Accepted) return false;
    *names = dialog.names;
    return true;
  };
  install_specification_dialogs(m_controller.get(), this);
  // Override cursors form a stack, so every call with true needs a matching one with false.
  // Otherwise the wait cursor stays on and the viewport stops painting.
  m_controller->on_busy = [this](bool busy) {
    if (busy) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
      viewport()->setUpdatesEnabled(false);
    } else {
      viewport()->setUpdatesEnabled(true);
      QApplication::restoreOverrideCursor();
      viewport()->update();
    }
  };
  // Converts pixels to logical units: a viewport 800 pixels wide at 200 percent shows 400 units.
  m_controller->visible_width = [this] {
    const double scale = transform().m11() > 0 ? transform().m11() : 1.0;
    return static_cast<int>(std::lround(viewport()->width() / scale));
  };
  // Without a data sheet the wizard does not open and the request counts as cancelled.
  m_controller->run_factor_wizard = [this](FactorModelRequest& request) {
    auto* sheet = dynamic_cast<CZAVGridDoc*>(m_controller->GetDataSheet());
    return sheet && run_factor_model_wizard(*sheet, request, this);
  };
  // With a sheet the dialog that is given the sheet is used, without one the dialog that needs
  // only the controller. Both leave their answer in m_result of the shared base, which is copied
  // only after OK.
  m_controller->ask_factor_structure = [this](FactorStructureRequest& request) {
    auto* sheet = dynamic_cast<CZAVGridDoc*>(m_controller->GetDataSheet());
    std::unique_ptr<FactorStructureDialogBase> dialog;
    if (sheet)
      dialog = std::make_unique<CdlgDgmFactorDStruct>(*m_controller, *sheet, this);
    else
      dialog = std::make_unique<CdlgDgmFactorStructSpec>(*m_controller, this);
    if (run_modal(*dialog) != QDialog::Accepted) return false;
    request = dialog->m_result;
    return true;
  };
  const QColor window = colour(dgm_preference_colour(8) ? dgm_preference_colour(8) : 0x00FFFFFF);
  setBackgroundBrush(window);
  connect(doc, &CZAVDgmDoc::modelChanged, this, [this] {
    // Coalesced: many edits of one command rebuild once.
    QTimer::singleShot(0, this, [this] { Rebuild(); });
  });
  Rebuild();
}

CODPoint CZAVDgmViewport::CaptionPoint() const {
  // The client rectangle of the window, rulers included.
  const int margin = RulersShown() ? kRulerSize : 0;
  const QRect r(0, 0, viewport()->width() + margin, viewport()->height() + margin);
  // Halfway across and three quarters down. A viewport of 800 by 600 with rulers counts as 820 by
  // 620, which gives (410, 465).
  return {(r.left() + r.right() + 1) / 2, (3 * (r.top() + r.bottom() + 1)) / 4};
}

// Makes the whole scene anew from the model. It returns early when there is no document or
// controller, so it may be called before OnInitialUpdate. The caption is refreshed first, so that
// the items are made from the updated model.
void CZAVDgmViewport::Rebuild() {
  CZAVDgmDoc* doc = m_view->GetDocument();
  if (!doc || !m_controller) return;
  // While the caption is on it follows the statistics and the template.
  if (doc->GetShowTitle()) RefreshDiagramTitle(*doc, *m_controller, CaptionPoint());
  // The scene owns its items and deletes them here; the components they point to belong to the
  // model and remain.
  m_scene->clear();
  CODModel* model = doc->GetModel();
  const CODSize size = model->GetSize();
  m_scene->setSceneRect(0, 0, size.cx, size.cy);
  // Keeps the scale between 10 and 400 percent. A stored 0 becomes 0.1, so the transform can still
  // be inverted, as the mapping of mouse points requires.
  const double scale = std::clamp(model->GetPageSettings().scalePercent, 10, 400) / 100.0;
  setTransform(QTransform::fromScale(scale, scale));
  for (int i = 0; i < model->ComponentCount(); ++i)
    m_scene->addItem(new DgmComponentItem(model, model->Component(i), m_controller.get()));
  // The margins must be set before PlaceRulers, which derives the ruler positions from the
  // resulting viewport geometry.
  setViewportMargins(RulersShown() ? kRulerSize : 0, RulersShown() ? kRulerSize : 0, 0, 0);
  PlaceRulers();
  viewport()->update();
}

bool CZAVDgmViewport::RulersShown() const { return m_controller && m_controller->m_bShowRuler; }

// Takes off the ruler margin, then undoes scrolling and scale. With rulers on, scale 2 and no
// scrolling, window point (120,60) is viewport point (100,40) and logical point (50,20).
CODPoint CZAVDgmViewport::WindowToLogical(CODPoint p) const {
  // Window points include the rulers.
  const int margin = RulersShown() ? kRulerSize : 0;
  const QPointF s = mapToScene(QPoint(p.x - margin, p.y - margin));
  return {static_cast<int>(std::lround(s.x())), static_cast<int>(std::lround(s.y()))};
}

// The reverse of WindowToLogical. Both use the same margin, so a change to one has to be made in
// the other.
CODPoint CZAVDgmViewport::LogicalToWindow(CODPoint p) const {
  const int margin = RulersShown() ? kRulerSize : 0;
  const QPoint w = mapFromScene(QPointF(p.x, p.y));
  return {w.x() + margin, w.y() + margin};
}

void CZAVDgmViewport::mousePressEvent(QMouseEvent* e) {
  const int margin = RulersShown() ? kRulerSize : 0;
  // Qt reports the position relative to the viewport, while the controller expects window points,
  // so the margin is added here and taken off again in WindowToLogical.
  const CODPoint w{e->pos().x() + margin, e->pos().y() + margin};
  if (e->button() != Qt::LeftButton) return;
  // With no tool active the viewport handles the click itself: it selects what was hit, or clears
  // the selection on empty ground. In other states the click belongs to the controller.
  if (m_controller->GetState() == kStateIdle) {
    CODComponent* hit = hit_test(m_controller->Model(), WindowToLogical(w));
    m_controller->Select(hit ? std::vector<CODComponent*>{hit} : std::vector<CODComponent*>{});
    // Links can be selected but not dragged.
    m_dragged = hit && !dynamic_cast<CODLinkComponent*>(hit) ? hit : nullptr;
    m_dragStart = WindowToLogical(w);
    m_dragging = false;
    viewport()->update();
    return;
  }
  m_controller->OnLButtonDown(mouse_flags(e), w);
}

void CZAVDgmViewport::mouseMoveEvent(QMouseEvent* e) {
  // A press counts as a drag only after a move with the left button down, so a plain click neither
  // moves the component nor starts an edit.
  if (m_dragged && (e->buttons() & Qt::LeftButton)) m_dragging = true;
  if (m_controller->GetState() == kStateLinkDrawing) viewport()->update();
}

void CZAVDgmViewport::mouseReleaseEvent(QMouseEvent* e) {
  const int margin = RulersShown() ? kRulerSize : 0;
  const CODPoint w{e->pos().x() + margin, e->pos().y() + margin};
  if (e->button() == Qt::RightButton) {
    m_controller->OnRButtonUp(mouse_flags(e), w);
    return;
  }
  // The component moves once, on release, by the whole distance: pressed at (50,20) and released
  // at (80,10), it shifts by (30,-10). BeginEdit comes first, while the component is still in its
  // old place.
  if (m_dragged && m_dragging) {
    const CODPoint p = WindowToLogical(w);
    m_controller->Model().BeginEdit();
    m_dragged->Translate(p.x - m_dragStart.x, p.y - m_dragStart.y);
    m_controller->Select({});
  }
  // Reset before the controller is called, so the next press starts without a leftover drag.
  m_dragged = nullptr;
  m_dragging = false;
  m_controller->OnLButtonUp(mouse_flags(e), w);
}

void CZAVDgmViewport::mouseDoubleClickEvent(QMouseEvent* e) {
  const int margin = RulersShown() ? kRulerSize : 0;
  m_controller->OnLButtonDblClk(mouse_flags(e), {e->pos().x() + margin, e->pos().y() + margin});
}

// The painter works in scene coordinates here, so the controller's logical points can be drawn as
// they are. mouseMoveEvent asks for a repaint in this state, which makes the last piece follow the
// mouse.
void CZAVDgmViewport::drawForeground(QPainter* p, const QRectF& rect) {
  // The link being drawn.
  if (m_controller && m_controller->GetState() == kStateLinkDrawing) {
    const auto& pts = m_controller->GetTrackingPoints();
    p->setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
    if (!pts.empty() && m_controller->IsCurved()) {
      // A curved link bows as it will when finished at the mouse.
      const QPointF m = mapToScene(mapFromGlobal(QCursor::pos()));
      const std::vector<CODPoint> c =
          curve_points(pts.front(), {static_cast<int>(m.x()), static_cast<int>(m.y())}, false);
      QPainterPath path(QPointF(c[0].x, c[0].y));
      path.cubicTo(QPointF(c[1].x, c[1].y), QPointF(c[2].x, c[2].y), QPointF(c[3].x, c[3].y));
      p->setBrush(Qt::NoBrush);
      p->drawPath(path);
      return;
    }
    for (std::size_t i = 1; i < pts.size(); ++i) p->drawLine(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
    if (!pts.empty()) {
      const QPointF m = mapToScene(mapFromGlobal(QCursor::pos()));
      p->drawLine(QPointF(pts.back().x, pts.back().y), m);
    }
  }
  (void)rect;
}

// Encloses all components with a small border: one spanning 10 to 110 counts as 8 to 113. The
// first rectangle replaces the default one instead of being joined to it, so the origin is not
// pulled into the picture.
CODRect CZAVDgmViewport::PictureBounds() const {
  CODModel* model = m_view->GetDocument()->GetModel();
  CODRect r;
  for (int i = 0; i < model->ComponentCount(); ++i) {
    const CODRect b = model->Component(i)->GetBounds();
    const CODRect one{b.left - 2, b.top - 2, b.right + 3, b.bottom + 3};
    r = i == 0 ? one : r.United(one);
  }
  return r.Normalized();
}

// False when the printer cannot be opened or finished. An empty model still produces a blank page
// and is no failure.
bool CZAVDgmViewport::PrintTo(QPrinter* printer) {
  CODModel* model = m_view->GetDocument()->GetModel();
  const CODRect r = PictureBounds();
  QPainter p;
  if (!p.begin(printer)) return false;
  if (model->ComponentCount() > 0 && !r.IsEmpty()) {
    // The picture fills the page's width or height, never larger than at
    // the drawing scale of one logical unit per printer point.
    const QRectF page = printer->pageLayout().paintRectPixels(printer->resolution());
    const double points = printer->resolution() / 72.0;
    const double fit = std::min(page.width() / r.Width(), page.height() / r.Height());
    // At 600 dpi one point is 8.33 pixels. On a page of 4800 by 6600 pixels, a picture of 400 by
    // 300 could grow 12 times but is held at 8.33, while one of 1200 by 300 is scaled by 4 to fit
    // the width.
    const double scale = std::min(fit, points);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(scale, scale);
    // Set after the scale, so the shift counts in logical units and brings the picture's top left
    // corner to the page's.
    p.translate(-r.left, -r.top);
    for (int i = 0; i < model->ComponentCount(); ++i) draw_component(&p, *model->Component(i), false);
  }
  return p.end();
}

// Writes the picture as SVG and returns 1, or 0 when there is nothing to draw or the file cannot
// be written. An empty model is turned away before a file is opened.
int CZAVDgmViewport::WriteMetafile(const QString& path, const QString& description) {
  CODModel* model = m_view->GetDocument()->GetModel();
  if (model->ComponentCount() == 0) return 0;
  const CODRect r = PictureBounds();
  if (r.IsEmpty()) return 0;
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(r.Width(), r.Height()));
  // The view box starts at the picture's own corner, so components are drawn at their model
  // coordinates without the shift PrintTo needs.
  svg.setViewBox(QRect(r.left, r.top, r.Width(), r.Height()));
  svg.setDescription(description);
  QPainter p;
  if (!p.begin(&svg)) return 0;
  p.setRenderHint(QPainter::Antialiasing, true);
  for (int i = 0; i < model->ComponentCount(); ++i) draw_component(&p, *model->Component(i), false);
  return p.end() ? 1 : 0;
}

// ---- view ----------------------------------------------------------------------

CZAVDgmView::CZAVDgmView() {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_viewport = new CZAVDgmViewport(this);
  layout->addWidget(m_viewport);
  // The sheet active at creation is the default source; SetDataSheet can replace it afterwards.
  if (ApplicationServices* app = application_services()) m_pDataSheet = app->active_data_sheet();
  // No document is attached yet, so the handlers fetch it when they run instead of capturing it
  // here.
  RegisterCommands();
}

CZAVDgmView::~CZAVDgmView() {
  // Taken off the document's list so that it does not go on updating a deleted view.
  if (CDocument* doc = CView::GetDocument()) doc->RemoveView(this);
}

// The unchecked cast relies on the view being attached to a CZAVDgmDoc, which make_diagram_frame
// tests before it calls AddView.
CZAVDgmDoc* CZAVDgmView::GetDocument() const { return static_cast<CZAVDgmDoc*>(CView::GetDocument()); }

void CZAVDgmView::OnInitialUpdate() {
  CZAVDgmDoc* doc = GetDocument();
  // Gives a new diagram its default name: the title is empty, is the bare extension, or lacks the
  // extension while the document has no path. A title such as "Dgm1" without a path becomes
  // "Untitled.zvg". The modified flag is cleared afterwards, so naming alone does not count as a
  // change.
  if (doc->GetTitle().isEmpty() || doc->GetTitle() == QStringLiteral(".zvg") ||
      (doc->GetPathName().isEmpty() && !doc->GetTitle().endsWith(QStringLiteral(".zvg")))) {
    doc->SetTitle(QStringLiteral("Untitled.zvg"));
    doc->SetModifiedFlag(false);
  }
  doc->write_picture = [this](const QString& path) { return m_viewport->WriteMetafile(path, {}) != 0; };
  m_viewport->OnInitialUpdate();
}

void CZAVDgmView::OnUpdate(CView*, int, void*) { m_viewport->Rebuild(); }

// Kept in the view as well as passed on, because before OnInitialUpdate there is no controller to
// take it.
void CZAVDgmView::SetDataSheet(CDocument* sheet) {
  m_pDataSheet = sheet;
  if (CZAVDgmControler* c = m_viewport->GetController()) c->SetDataSheet(sheet);
}

// Returns what the controller reports, or 0 when there is no controller yet. The scene is rebuilt
// at once, so the caller returns to an up-to-date window.
int CZAVDgmView::BuildPathModel(std::vector<int>& dependents, std::vector<std::vector<int>>& predictors) {
  CZAVDgmControler* c = m_viewport->GetController();
  const int built = c ? c->BuildPathModel(dependents, predictors) : 0;
  m_viewport->Rebuild();
  return built;
}

void CZAVDgmView::ActivateFrame() {
  if (auto* frame = qobject_cast<QWidget*>(parentWidget())) frame->setFocus();
}

void CZAVDgmView::CloseFrame() {
  // Climbs the parents to the nearest CChildFrame and returns straight after closing it, so the
  // loop does not touch w again.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* frame = dynamic_cast<CChildFrame*>(w)) {
      frame->close_without_asking();
      return;
    }
}

void CZAVDgmView::RegisterCommands() {
  // Shared by all display switches: change the document's setting, mark it modified, then redraw.
  // The command id tells RunDisplayCommand which switch is meant.
  const auto display = [this](int id) {
    CZAVDgmDoc* doc = GetDocument();
    RunDisplayCommand(*doc, id);
    doc->SetModifiedFlag(true);
    m_viewport->Rebuild();
  };
  const auto check = [this](CCmdUI& ui) {
    const int word = DisplayWordOf(ui.id);
    ui.Enable(true);
    // Commands without a display word give a negative index and get no check mark.
    if (word >= 0) ui.SetCheck(GetDocument()->GetDisplayWords()[word] != 0);
  };
  on_command_range(cmd::kViewVariables, cmd::kViewVariables + 3, display, check);
  on_command(cmd::kViewLabels, display, check);
  on_command(cmd::kViewPathFv, display, check);
  on_command_range(cmd::kViewShowAllPaths, cmd::kViewParameterLabels, display, check);
  on_command(cmd::kViewRedraw, [this](int) { m_viewport->Rebuild(); });
  on_command(cmd::kViewTitles, [this](int) {
    CZAVDgmDoc* doc = GetDocument();
    dlgDgmViewTitle dialog(doc->GetTitleTemplate(), doc->GetShowTitle());
    if (run_modal(dialog) != QDialog::Accepted) return;
    doc->SetTitleTemplate(dialog.m_strTitle);
    doc->SetShowTitle(dialog.m_bShowTitle);
    if (doc->GetShowTitle())
      RefreshDiagramTitle(*doc, *m_viewport->GetController(), m_viewport->CaptionPoint());
    doc->SetModifiedFlag(true);
    m_viewport->Rebuild();
  });
  on_command(
      cmd::kViewRuler,
      [this](int) {
        CZAVDgmControler* c = m_viewport->GetController();
        c->m_bShowRuler = !c->m_bShowRuler;
        // A full rebuild, because the ruler changes the viewport margins and with them the
        // conversion of mouse points.
        m_viewport->Rebuild();
      },
      [this](CCmdUI& ui) { ui.SetCheck(m_viewport->GetController()->m_bShowRuler != 0); });
  on_command(cmd::kEditPasteGuarded, [this](int) {
    // Pasting is allowed only into an empty diagram; otherwise a message appears and nothing
    // changes.
    if (GetDocument()->GetModel()->ComponentCount() > 0) {
      message_box(str::kPasteNotEmpty);
      return;
    }
    m_viewport->GetController()->Paste();
    m_viewport->Rebuild();
  });
  on_command(cmd::kFileSaveAs, [this](int) { GetDocument()->SaveAs(); });
  on_command(cmd::kFilePrint, [this](int) {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (run_modal(dialog) == QDialog::Accepted) m_viewport->PrintTo(&printer);
  });
  on_command(cmd::kFilePrintPreview, [this](int) {
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for its pages through this signal and may do so repeatedly, so PrintTo must
    // leave the model unchanged.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { m_viewport->PrintTo(p); });
    run_modal(preview);
  });
  on_command(cmd::kViewScale, [this](int) {
    CODModel* model = GetDocument()->GetModel();
    CdlgDgmMeasurements dialog(model->GetPageSettings(), this);
    if (run_modal(dialog) != QDialog::Accepted) return;
    model->SetPageSettings(dialog.m_page);
    m_viewport->Rebuild();
  });
  // Build_ZAV > Title/Specifications: the diagram saved first when it has
  // changes, then a new model window built from it, whose own 57500 opens
  // its specifications.
  on_command(
      cmd::kBuildModel,
      [this](int) {
        ApplicationServices* app = application_services();
        // Tested again here although the menu item is disabled in that case, since a command can
        // arrive without its menu state being asked.
        if (!app || !app->can_create_model()) return;
        CZAVDgmDoc* doc = GetDocument();
        if (doc->IsModified() && !doc->SaveAs()) return;
        if (app->open_new_model() && frame_services()) frame_services()->route_command(cmd::kBuildModel);
      },
      [](CCmdUI& ui) {
        const ApplicationServices* app = application_services();
        ui.Enable(app && app->can_create_model());
      });
  on_command(
      cmd::kEditUndo, [this](int) { GetDocument()->GetModel()->Undo(); },
      [this](CCmdUI& ui) { ui.Enable(GetDocument()->GetModel()->CanUndo()); });
  on_command(
      cmd::kEditRedo, [this](int) { GetDocument()->GetModel()->Redo(); },
      [this](CCmdUI& ui) { ui.Enable(GetDocument()->GetModel()->CanRedo()); });
}

// The view's own commands come first, then those the controller knows. A call with `ui` only asks
// for the state and must not run the command. False leaves the id to other handlers.
bool CZAVDgmView::OnCmdMsg(int id, CCmdUI* ui) {
  if (CCmdTarget::OnCmdMsg(id, ui)) return true;
  CZAVDgmControler* c = m_viewport->GetController();
  if (!c || !GetDocument() || !c->IsCommand(id)) return false;
  if (ui) {
    ui->Enable(true);
    return true;
  }
  c->OnCommand(id);
  m_viewport->viewport()->update();
  return true;
}

// ---- frame ---------------------------------------------------------------------

namespace {

// The tool pictures, drawn in code.
QIcon tool_icon(int id) {
  QPixmap pm(16, 15);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::black);
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  const auto text = [&](const char* t) {
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QString::fromLatin1(t));
  };
  const auto arrow = [&](QPointF a, QPointF b) {
    p.drawLine(a, b);
    draw_arrow(&p, a, b);
  };
  switch (id) {
    case cmd::kToolSelect:
      p.drawPolygon(QPolygonF({{4, 2}, {4, 13}, {7, 10}, {10, 14}, {11, 13}, {8, 9}, {12, 9}}));
      break;
    case cmd::kToolText:
      text("A");
      break;
    case cmd::kToolPath:
      arrow({1, 13}, {15, 2});
      break;
    case cmd::kToolCovariance:
      arrow({1, 13}, {15, 2});
      // Adds the second head by drawing an arrowhead with the ends swapped.
      draw_arrow(&p, {15, 2}, {1, 13});
      break;
    case cmd::kToolVariable:
      text("V");
      break;
    case cmd::kToolFactor:
      text("F");
      break;
    case cmd::kToolError:
      text("E");
      break;
    case cmd::kToolDisturbance:
      text("D");
      break;
    case cmd::kToolFactorStructure:
      p.drawEllipse(QRectF(1, 5, 5, 5));
      for (int y : {2, 7, 12}) arrow({6, 7.5}, {12, double(y)});
      break;
    case cmd::kToolCurvedPath: {
      QPainterPath path({1, 13});
      path.quadTo({2, 1}, {15, 4});
      // draw_arrow takes straight lines, so the heads on the curved icons are given a separate
      // point to come from that sets their slant.
      p.drawPath(path);
      draw_arrow(&p, {8, 2}, {15, 4});
      break;
    }
    case cmd::kToolCurvedCovariance: {
      QPainterPath path({1, 13});
      path.quadTo({2, 1}, {15, 4});
      p.drawPath(path);
      draw_arrow(&p, {8, 2}, {15, 4});
      draw_arrow(&p, {1, 6}, {1, 13});
      break;
    }
    case cmd::kToolConstant:
      // The painter holds its own copy of the font, so the smaller size that fits three digits has
      // to be set on it again.
      f.setPixelSize(7), p.setFont(f), text("999");
      break;
    case cmd::kToolPathsToOne:
      for (int y : {2, 7, 12}) arrow({2, double(y)}, {13, 7.5});
      break;
    case cmd::kToolPathsFromOne:
      for (int y : {2, 7, 12}) arrow({2, 7.5}, {14, double(y)});
      break;
    case cmd::kToolCovariances:
      p.drawEllipse(QRectF(2, 1.5, 12, 12));
      p.drawLine(QPointF(4, 3.5), QPointF(12, 11.5));
      p.drawLine(QPointF(12, 3.5), QPointF(4, 11.5));
      break;
    default:
      break;
  }
  return QIcon(pm);
}

}  // namespace

CZAVDgmFrame::CZAVDgmFrame(QWidget* client, CZAVDgmView* view)
    : CChildFrame(client, view, res::kDiagramTemplate) {
  // Finds the bar by the object name that make_diagram_frame gives it; the two names must match.
  m_wndToolBar = client->findChild<QToolBar*>(QStringLiteral("tool"));
}

// Puts toolbar and view side by side in a child frame. A document of another class is refused
// before anything is created. True is returned even when there is no main window to add the frame
// to.
bool make_diagram_frame(CDocTemplate* tmpl, CDocument* doc) {
  auto* dgm = dynamic_cast<CZAVDgmDoc*>(doc);
  if (!dgm) return false;
  auto* client = new QWidget;
  auto* layout = new QHBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(QStringLiteral("tool"), client);
  bar->setObjectName(QStringLiteral("tool"));
  bar->setOrientation(Qt::Vertical);
  bar->setIconSize(QSize(16, 15));
  auto* view = new CZAVDgmView;
  dgm->AddView(view);
  // Tools normally go through the main window's command routing; without a main window the view
  // gets the command directly.
  const auto actions = build_toolbar(bar, res::kDiagramToolBar, [view](int id) {
    if (CFrameServices* main = frame_services())
      main->route_command(id);
    else
      view->OnCmdMsg(id, nullptr);
  });
  if (actions.empty()) {
    delete client;
    return false;
  }
  for (QAction* a : actions) a->setIcon(tool_icon(command_id_of(a)));
  layout->addWidget(bar);
  layout->addWidget(view, 1);
  auto* frame = new CZAVDgmFrame(client, view);
  (void)tmpl;
  // Comes after AddView, since it reads the document, and before add_child, so the controller
  // exists when the main window receives the frame.
  view->OnInitialUpdate();
  if (CFrameServices* main = frame_services()) main->add_child(frame);
  return true;
}
