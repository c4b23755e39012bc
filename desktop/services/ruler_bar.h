// CRulerBar: the ruler above the text of the command, model and output
// windows (control bar 555 of their frame). It shows the scale of the
// current unit over the page and the markers of the indents and tab stops
// of the paragraph at the caret; dragging a marker, or clicking free ruler
// space for a new tab stop, writes the paragraph format of the selection
// when the mouse is released. A tab dragged off the ruler is removed.
#pragma once

#include <QWidget>

#include "services/ruler_model.h"

class CRichEditView;

class CRulerBar : public QWidget {
  Q_OBJECT
 public:
  explicit CRulerBar(CRichEditView* view, QWidget* parent = nullptr);

  // The idle update: the paper, the unit, the paragraph at the caret, the
  // text's left edge and the scroll position (nothing while dragging).
  void UpdateFromView();

  const RulerMarkers& markers() const { return m_markers; }
  // The x in this widget of a position on the ruler, and back.
  int x_of(int twips) const;
  int twips_of(int x) const;
  // The marker's rectangle in this widget's coordinates.
  QRect marker_rect(int marker) const;
  int dragged() const { return m_dragged; }
  // The line that follows a dragged marker across the view (none when idle
  // or at position 0).
  const QWidget* track_line() const { return m_trackLine; }

  static constexpr int kTopBorder = 4;
  static constexpr int kBottomBorder = 6;
  static constexpr int kBand = 17;  // the ruler's own height in pixels

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  QSize sizeHint() const override;

 private:
  int pixels(int twips) const;
  int hit_test(const QPoint& p) const;
  void move_to(const QPoint& p);
  void write_paragraph();
  void show_track_line();

  CRichEditView* m_view;
  RulerUnit m_unit;
  RulerMarkers m_markers;
  int m_dpi = 96;
  int m_textLeft = 0;  // the x of the text's left edge before any scrolling
  int m_scroll = 0;
  int m_dragged = RulerMarkers::kNoMarker;
  QWidget* m_trackLine = nullptr;  // the dotted line across the view while dragging
};
