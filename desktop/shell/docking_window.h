// CDockingWnd: the "Docking Window" bar at the main frame's left, holding a
// tree of ten root items with three children each.
#pragma once

#include <QDockWidget>

class QTreeWidget;

class CDockingWnd : public QDockWidget {
  Q_OBJECT
 public:
  explicit CDockingWnd(QWidget* parent);
  QTreeWidget* tree() const { return m_wndTree; }

 private:
  QTreeWidget* m_wndTree;
};
