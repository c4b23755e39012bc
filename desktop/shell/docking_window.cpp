/*
 * Fills a dockable side panel with a fixed tree of editable items whose icons are painted at run
 * time instead of being loaded. The constructor does all the work in one pass: it configures the
 * tree, takes the pictures from the helper, adds the items and hands the tree to the dock.
 */
#include "shell/docking_window.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <array>

namespace {

// The tree's four 16 x 16 images: a root folder and three child kinds.
std::array<QIcon, 4> tree_images() {
  std::array<QIcon, 4> icons;
  const QColor colours[4] = {QColor(230, 190, 60), QColor(60, 120, 200), QColor(60, 160, 90),
                             QColor(190, 70, 70)};
  for (int i = 0; i < 4; ++i) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(colours[i]);
    // Picture 0 is a folder, a body with a tab above it; the others share one page outline and
    // differ only in colour.
    if (i == 0) {
      p.drawRect(1, 4, 13, 9);
      p.drawRect(1, 2, 5, 2);
    } else {
      p.drawRect(3, 1, 9, 13);
      p.drawLine(5, 5, 10, 5);
      p.drawLine(5, 8, 10, 8);
    }
    icons[static_cast<std::size_t>(i)] = QIcon(pm);
  }
  return icons;
}

}  // namespace

CDockingWnd::CDockingWnd(QWidget* parent) : QDockWidget(QStringLiteral("Docking Window"), parent) {
  setObjectName(QStringLiteral("Docking Window"));
  // Closable is left out of the features, so the title bar offers no close button.
  setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  m_wndTree = new QTreeWidget(this);
  m_wndTree->setHeaderHidden(true);
  m_wndTree->setRootIsDecorated(true);
  m_wndTree->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
  m_wndTree->setFrameShape(QFrame::StyledPanel);
  m_wndTree->setFrameShadow(QFrame::Sunken);
  const auto images = tree_images();
  for (int i = 0; i < 10; ++i) {
    auto* root = new QTreeWidgetItem(m_wndTree, QStringList{QStringLiteral("Root Item %1").arg(i)});
    root->setIcon(0, images[0]);
    // Tree items are not editable by default, so the edit triggers above would do nothing without
    // this flag.
    root->setFlags(root->flags() | Qt::ItemIsEditable);
    for (int j = 0; j < 3; ++j) {
      auto* child = new QTreeWidgetItem(root, QStringList{QStringLiteral("Child Item %1").arg(j)});
      // Picture 0 belongs to the roots, hence j + 1: child 2 takes images[3], the last one.
      child->setIcon(0, images[static_cast<std::size_t>(j + 1)]);
      child->setFlags(child->flags() | Qt::ItemIsEditable);
    }
  }
  setWidget(m_wndTree);
  setMinimumWidth(120);
}
