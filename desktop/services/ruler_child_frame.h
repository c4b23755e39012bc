// CRulerChildFrame: the frame of the command, model and output windows: the
// ruler bar (control bar 555), the view, a status bar of three panes (the
// insert mode in the second, the caret's position in the third), and the
// text windows' menu (137).
#pragma once

#include "services/child_frame.h"

class CRulerBar;
class QLabel;
class QStatusBar;

class CRulerChildFrame : public CChildFrame {
  Q_OBJECT
 public:
  // `view_widget` must also be a CView (the frame takes ownership).
  CRulerChildFrame(QWidget* view_widget, CView* view);
  ~CRulerChildFrame() override;

  // Pane 2 of the status bar, repainted at once.
  void SetCaretText(const QString& text);
  QString CaretText() const;
  // The insert-mode switch (1 in a new frame) and pane 1, which shows it:
  // "Insert", or "To" after the Insert key switched it off. The key goes
  // neither to the view nor further, so the editor's own typing mode
  // stays as it is.
  int InsertMode() const { return m_insertMode; }
  QString InsertText() const;
  QStatusBar* status_bar() const { return m_statusBar; }
  // The ruler bar (control bar 555) above the view.
  CRulerBar* ruler_bar() const { return m_rulerBar; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int m_insertMode = 1;
  QStatusBar* m_statusBar = nullptr;
  CRulerBar* m_rulerBar = nullptr;
  QLabel* m_panes[3] = {nullptr, nullptr, nullptr};
};
