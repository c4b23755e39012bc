/*
 * Frames one view as an MDI window, follows its document's title, and lets view and document veto
 * closing. An accepted close also deletes the frame.
 */
#include "services/child_frame.h"

#include <QCloseEvent>

#include "platform/document.h"

CChildFrame::CChildFrame(QWidget* view_widget, CView* view, int menu_id) : m_view(view), m_menuId(menu_id) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view_widget);
  update_title();
  if (CDocument* doc = document()) {
    connect(doc, &CDocument::titleChanged, this, &CChildFrame::update_title);
    connect(doc, &CDocument::modifiedChanged, this, &CChildFrame::update_title);
  }
}

CChildFrame::~CChildFrame() = default;

CDocument* CChildFrame::document() const { return m_view ? m_view->GetDocument() : nullptr; }

void CChildFrame::close_without_asking() {
  // Must be set before close(), which runs closeEvent at once.
  m_noQuestions = true;
  close();
}

void CChildFrame::update_title() {
  if (CDocument* doc = document()) setWindowTitle(doc->GetTitle());
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  CDocument* doc = document();
  if (!m_noQuestions && doc) {
    // The edited cell is stored first; a refused text keeps the window.
    if (!m_view->StoreCurrentEdit()) {
      event->ignore();
      return;
    }
    // The document's last window asks to save a modified document.
    if (doc->views().size() == 1 && !doc->CanCloseFrame()) {
      event->ignore();
      return;
    }
  }
  event->accept();
  QMdiSubWindow::closeEvent(event);
}
