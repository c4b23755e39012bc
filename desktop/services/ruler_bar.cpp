#include "services/ruler_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

#include "platform/rich_edit_view.h"

namespace {

// Marker sizes in pixels (width, height) and their rows in drawing
// coordinates: the first-line marker hangs from the top, the left-indent
// marker's upper part and the right indent sit on row 9, its lower part
// directly below, the tabs on row 8.
constexpr int kIndentWidth = 9, kIndentHeight = 8, kLowerHeight = 6, kTabSize = 6;
constexpr int kFirstLineRow = -1, kIndentRow = 9, kTabRow = 8;

// A vertical dotted line one pixel wide.
class TrackLine : public QWidget {
 public:
  explicit TrackLine(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(1);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter g(this);
    g.setPen(QPen(palette().windowText().color(), 1, Qt::DotLine));
    g.drawLine(0, 0, 0, height());
  }
};

}  // namespace

CRulerBar::CRulerBar(CRichEditView* view, QWidget* parent) : QWidget(parent), m_view(view), m_markers(0, 0) {
  setObjectName(QStringLiteral("ruler"));
  setFixedHeight(kBand + kTopBorder + kBottomBorder);
  setCursor(Qt::ArrowCursor);
  if (m_view) {
    connect(m_view, &QTextEdit::cursorPositionChanged, this, [this] { UpdateFromView(); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateFromView(); });
  }
  UpdateFromView();
}

void CRulerBar::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  UpdateFromView();
}

void CRulerBar::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  UpdateFromView();
}

QSize CRulerBar::sizeHint() const { return {400, kBand + kTopBorder + kBottomBorder}; }

int CRulerBar::pixels(int twips) const {
  return static_cast<int>(std::lround(static_cast<double>(twips) * m_dpi / 1440.0));
}

int CRulerBar::x_of(int twips) const { return m_textLeft - m_scroll + pixels(twips); }

int CRulerBar::twips_of(int x) const {
  return static_cast<int>(std::lround(static_cast<double>(x - m_textLeft + m_scroll) * 1440.0 / m_dpi));
}

void CRulerBar::UpdateFromView() {
  if (m_dragged != RulerMarkers::kNoMarker || !m_view) return;
  m_dpi = std::max(1, m_view->logicalDpiX());
  m_unit = ruler_units()[kCurrentRulerUnit];
  const int margin = m_view->PageMarginTwips();
  const int textWidth = m_view->PaperWidthTwips() - 2 * margin;
  m_markers = RulerMarkers(textWidth, textWidth + margin);
  // The paragraph at the caret, its pixels turned into twips.
  const QTextBlockFormat f = m_view->textCursor().blockFormat();
  const auto twips = [this](double px) { return static_cast<int>(std::lround(px * 1440.0 / m_dpi)); };
  RulerParagraph p;
  p.startIndent = twips(f.leftMargin() + f.textIndent());
  p.offset = twips(-f.textIndent());
  p.rightIndent = twips(f.rightMargin());
  for (const QTextOption::Tab& t : f.tabPositions()) p.tabs.push_back(twips(t.position));
  m_markers.place(p);
  // The text's left edge: the document's margin inside the view's viewport.
  const QPoint edge(static_cast<int>(m_view->document()->documentMargin()), 0);
  m_textLeft = mapFromGlobal(m_view->viewport()->mapToGlobal(edge)).x();
  m_scroll = m_view->horizontalScrollBar()->value();
  update();
}

QRect CRulerBar::marker_rect(int marker) const {
  const int x = x_of(m_markers.position(marker));
  const int top = kTopBorder;
  switch (marker) {
    case RulerMarkers::kLeftIndentUpper:
      return {x - kIndentWidth / 2, top + kIndentRow, kIndentWidth, kIndentHeight};
    case RulerMarkers::kLeftIndent:
      return {x - kIndentWidth / 2, top + kIndentRow + kIndentHeight, kIndentWidth, kLowerHeight};
    case RulerMarkers::kFirstLine:
      return {x - kIndentWidth / 2, top + kFirstLineRow, kIndentWidth, kIndentHeight};
    case RulerMarkers::kRightIndent:
      return {x - kIndentWidth / 2, top + kIndentRow, kIndentWidth, kIndentHeight};
    default:
      return {x, top + kTabRow, kTabSize, kTabSize};
  }
}

// The order of the hit tests: the left indent's lower part, its upper part,
// the first line, the right indent, then the tabs that hold a stop.
int CRulerBar::hit_test(const QPoint& p) const {
  for (int m : {RulerMarkers::kLeftIndent, RulerMarkers::kLeftIndentUpper, RulerMarkers::kFirstLine,
                RulerMarkers::kRightIndent})
    if (marker_rect(m).contains(p)) return m;
  for (int k = 0; k < kRulerTabCount; ++k) {
    const int m = RulerMarkers::kFirstTab + k;
    if (m_markers.position(m) != 0 && marker_rect(m).contains(p)) return m;
  }
  return RulerMarkers::kNoMarker;
}

void CRulerBar::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || m_dragged != RulerMarkers::kNoMarker) return;
  int marker = hit_test(e->position().toPoint());
  if (marker == RulerMarkers::kNoMarker) marker = m_markers.free_tab();  // a new tab stop
  if (marker == RulerMarkers::kNoMarker) return;                         // all 32 in use
  m_dragged = marker;
  move_to(e->position().toPoint());
}

void CRulerBar::mouseMoveEvent(QMouseEvent* e) {
  if (m_dragged != RulerMarkers::kNoMarker) move_to(e->position().toPoint());
}

void CRulerBar::mouseReleaseEvent(QMouseEvent* e) {
  if (m_dragged == RulerMarkers::kNoMarker || e->button() != Qt::LeftButton) return;
  move_to(e->position().toPoint());
  write_paragraph();
  m_dragged = RulerMarkers::kNoMarker;
  show_track_line();
  UpdateFromView();
}

// On the ruler: from the text's left edge to the page's right edge, within
// the band's 17 pixels.
void CRulerBar::move_to(const QPoint& p) {
  const int dx = p.x() - (m_textLeft - m_scroll);
  const int dy = p.y() - kTopBorder;
  const bool onRuler = dx >= 0 && dx <= pixels(m_markers.page_right()) && dy >= 0 && dy <= kBand;
  m_markers.track(m_dragged, snap_to_minimum_move(twips_of(p.x()), m_unit), onRuler);
  show_track_line();
  repaint();
}

// At the dragged marker's position, over the whole height of the view.
void CRulerBar::show_track_line() {
  if (!m_view) return;
  QWidget* viewport = m_view->viewport();
  if (!m_trackLine) m_trackLine = new TrackLine(viewport);
  const int position = m_markers.position(m_dragged);
  if (m_dragged == RulerMarkers::kNoMarker || position == 0) {
    m_trackLine->hide();
    return;
  }
  const int x = viewport->mapFromGlobal(mapToGlobal(QPoint(x_of(position), 0))).x();
  m_trackLine->setGeometry(x, 0, 1, viewport->height());
  m_trackLine->show();
  m_trackLine->raise();
}

// The markers' paragraph onto every paragraph of the view's selection.
void CRulerBar::write_paragraph() {
  if (!m_view) return;
  const RulerParagraph p = m_markers.paragraph();
  const auto px = [this](int twips) { return static_cast<double>(twips) * m_dpi / 1440.0; };
  QTextBlockFormat f;
  f.setLeftMargin(px(p.startIndent + p.offset));
  f.setTextIndent(px(-p.offset));
  f.setRightMargin(px(p.rightIndent));
  QList<QTextOption::Tab> tabs;
  for (int t : p.tabs) tabs.append(QTextOption::Tab(px(t), QTextOption::LeftTab));
  f.setTabPositions(tabs);
  QTextCursor c = m_view->textCursor();
  c.mergeBlockFormat(f);
}

void CRulerBar::paintEvent(QPaintEvent*) {
  if (m_unit.twipsPerUnit == 0) return;
  QPainter g(this);
  const QPalette& pal = palette();
  g.fillRect(rect(), pal.button());
  g.translate(m_textLeft - m_scroll, kTopBorder);
  const int a = pixels(m_markers.text_width());
  const int b = pixels(m_markers.page_right());
  // The text band on the window colour, the right margin on the face, both
  // sunken, the right margin marked at the text width.
  g.fillRect(QRect(QPoint(1, 2), QPoint(a - 1, 15)), pal.base());
  g.setPen(pal.dark().color());
  g.drawLine(0, 1, b, 1);
  g.drawLine(0, 1, 0, 15);
  g.setPen(pal.light().color());
  g.drawLine(0, 16, b, 16);
  g.setPen(pal.windowText().color());
  g.drawLine(a, 2, a, 15);
  // The scale.
  const RulerScale scale = ruler_scale(m_unit, m_markers.text_width(), m_markers.page_right());
  for (int p : scale.smallTicks) g.drawLine(pixels(p), 7, pixels(p), 8);
  for (int p : scale.mediumTicks) g.drawLine(pixels(p), 6, pixels(p), 10);
  QFont small = font();
  small.setPointSizeF(std::max(5.0, small.pointSizeF() * 0.8));
  g.setFont(small);
  for (const auto& [p, n] : scale.numbers)
    g.drawText(QRect(pixels(p) - 12, 0, 24, 17), Qt::AlignCenter, QString::number(n));
  // The default tab marks every 720 twips after the last tab stop.
  int last = 0;
  for (int k = 0; k < kRulerTabCount; ++k)
    last = std::max(last, m_markers.position(RulerMarkers::kFirstTab + k));
  g.setPen(pal.dark().color());
  for (int p = (last / 720 + 1) * 720; p < m_markers.text_width(); p += 720)
    g.drawLine(pixels(p), 16, pixels(p), 18);
  g.resetTransform();
  // The markers.
  g.setPen(pal.windowText().color());
  g.setBrush(pal.button());
  for (int k = 0; k < kRulerTabCount; ++k) {
    const int m = RulerMarkers::kFirstTab + k;
    if (m_markers.position(m) == 0) continue;
    const QRect r = marker_rect(m);
    g.drawPolyline(QPolygon({r.topLeft(), r.bottomLeft(), r.bottomRight()}));
  }
  const auto triangle = [&](const QRect& r, bool down) {
    if (down)
      g.drawPolygon(QPolygon({r.topLeft(), r.topRight(), QPoint(r.center().x(), r.bottom())}));
    else
      g.drawPolygon(QPolygon({r.bottomLeft(), r.bottomRight(), QPoint(r.center().x(), r.top())}));
  };
  triangle(marker_rect(RulerMarkers::kFirstLine), true);
  triangle(marker_rect(RulerMarkers::kLeftIndentUpper), false);
  g.drawRect(marker_rect(RulerMarkers::kLeftIndent).adjusted(0, 0, -1, -1));
  triangle(marker_rect(RulerMarkers::kRightIndent), false);
}
