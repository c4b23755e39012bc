// CChildFrame: the MDI child window of the data-sheet and plot windows. It
// holds one view; closing it asks the view's document first.
#pragma once

#include <QMdiSubWindow>

#include "platform/command_target.h"

class CView;
class CDocument;

class CChildFrame : public QMdiSubWindow, public CCmdTarget {
  Q_OBJECT
 public:
  // `view_widget` must also be a CView (the frame takes ownership).
  CChildFrame(QWidget* view_widget, CView* view, int menu_id);
  ~CChildFrame() override;

  CView* view() const { return m_view; }
  CDocument* document() const;
  // The menu of this window's template.
  int menu_id() const { return m_menuId; }
  // Closes without asking (the document is closing).
  void close_without_asking();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void update_title();

  CView* m_view;
  int m_menuId;
  bool m_noQuestions = false;
};
