/*
 * Assembles the body of a text window and keeps the small status display at its bottom. The
 * constructor hands a finished stack of ruler, view and status bar to the base frame, then finds
 * both bars again by type among that body's children, so the body must exist first. From then on
 * the pane labels hold the caret and insert texts, while the switch is a number flipped by an
 * event filter on the view.
 */
#include "services/ruler_child_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

#include "platform/resource_ids.h"
#include "platform/rich_edit_view.h"
#include "services/ruler_bar.h"

namespace {

// The ruler, the view and the status bar under it, in one widget for the
// MDI child.
QWidget* frame_body(QWidget* view_widget) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new CRulerBar(dynamic_cast<CRichEditView*>(view_widget), body));
  // The stretch of 1 gives the view the spare height; ruler and status bar keep their own.
  layout->addWidget(view_widget, 1);
  auto* bar = new QStatusBar(body);
  bar->setSizeGripEnabled(false);
  layout->addWidget(bar);
  return body;
}

}  // namespace

CRulerChildFrame::CRulerChildFrame(QWidget* view_widget, CView* view)
    : CChildFrame(frame_body(view_widget), view, res::kModelTemplate) {
  m_statusBar = widget()->findChild<QStatusBar*>();
  m_rulerBar = widget()->findChild<CRulerBar*>();
  // Panes: 1 pixel, 40 pixels, three quarters of the frame's width.
  const int widths[3] = {1, 40, 0};
  for (int i = 0; i < 3; ++i) {
    m_panes[i] = new QLabel(m_statusBar);
    m_panes[i]->setObjectName(QStringLiteral("pane%1").arg(i));
    if (widths[i] > 0) m_panes[i]->setFixedWidth(widths[i]);
    m_statusBar->addWidget(m_panes[i], i == 2 ? 3 : 0);
  }
  m_panes[1]->setText(QStringLiteral("Insert"));
  m_panes[2]->setText(QStringLiteral("     "));
  // A filter on the view itself sees its key events before the view handles them.
  view_widget->installEventFilter(this);
}

bool CRulerChildFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Insert) {
    m_insertMode = m_insertMode ? 0 : 1;
    m_panes[1]->setText(m_insertMode ? QStringLiteral("Insert") : QStringLiteral("To"));
    return true;
  }
  return CChildFrame::eventFilter(watched, event);
}

QString CRulerChildFrame::InsertText() const { return m_panes[1]->text(); }

CRulerChildFrame::~CRulerChildFrame() = default;

void CRulerChildFrame::SetCaretText(const QString& text) {
  m_panes[2]->setText(text);
  // setText only schedules a paint; repaint shows the text even while the caller keeps the event
  // loop waiting.
  m_panes[2]->repaint();
}

QString CRulerChildFrame::CaretText() const { return m_panes[2]->text(); }
