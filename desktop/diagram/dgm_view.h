// The diagram window: CZAVDgmFrame (an MDI child with the 15-button tool
// bar at its left), CZAVDgmView (the document's view: display, caption and
// file commands) and CZAVDgmViewport (the kit's viewport on Qt Graphics
// View: one item per component, rulers, the mouse to the controller, the
// picture as SVG).
#pragma once

#include <QGraphicsView>
#include <QPointer>
#include <memory>

#include "diagram/dgm_controller.h"
#include "platform/document.h"
#include "services/child_frame.h"

class CZAVDgmDoc;
class CZAVDgmView;
class QGraphicsScene;
class QPrinter;
class QToolBar;

class CZAVDgmViewport : public QGraphicsView {
  Q_OBJECT
 public:
  explicit CZAVDgmViewport(CZAVDgmView* view);
  ~CZAVDgmViewport() override;

  // Set-up: the document's model, the controller, the coordinates.
  void OnInitialUpdate();
  CZAVDgmControler* GetController() const { return m_controller.get(); }
  // Builds the scene again from the model.
  void Rebuild();
  // The picture of the diagram as SVG: the union of the top-level
  // components' bounds widened by 2 and 3; 0 when nothing was written.
  int WriteMetafile(const QString& path, const QString& description);
  // Prints the same picture on one page, fitted to it; false when the
  // printer cannot be drawn on.
  bool PrintTo(QPrinter* printer);
  bool RulersShown() const;
  CODPoint WindowToLogical(CODPoint p) const;
  CODPoint LogicalToWindow(CODPoint p) const;
  // Where a new caption goes: ((l + r) / 2, 3 (t + b) / 4) of the window.
  CODPoint CaptionPoint() const;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void resizeEvent(QResizeEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void PlaceRulers();
  CODRect PictureBounds() const;

  CZAVDgmView* m_view;
  QGraphicsScene* m_scene;
  QWidget* m_rulers[2] = {nullptr, nullptr};
  std::unique_ptr<CZAVDgmControler> m_controller;
  CODComponent* m_dragged = nullptr;
  CODPoint m_dragStart;
  bool m_dragging = false;
};

class CZAVDgmView : public QWidget, public CView {
  Q_OBJECT
 public:
  CZAVDgmView();
  ~CZAVDgmView() override;

  CZAVDgmDoc* GetDocument() const;
  CZAVDgmViewport* GetViewport() const { return m_viewport; }
  void OnInitialUpdate();
  void OnUpdate(CView* sender, int hint, void* extra) override;
  void ActivateFrame() override;
  void CloseFrame() override;
  bool OnCmdMsg(int id, CCmdUI* ui) override;

  // The data sheet current when the window was made; none once it closes.
  QPointer<CDocument> m_pDataSheet;
  // The window's data sheet, also its controller's (a wizard ties the new
  // window to the sheet it was started on).
  void SetDataSheet(CDocument* sheet);
  // The path model builder's hand-over: the controller builds the model of
  // the equations and empties both lists; its result.
  int BuildPathModel(std::vector<int>& dependents, std::vector<std::vector<int>>& predictors);

 private:
  void RegisterCommands();
  CZAVDgmViewport* m_viewport;
};

class CZAVDgmFrame : public CChildFrame {
  Q_OBJECT
 public:
  CZAVDgmFrame(QWidget* client, CZAVDgmView* view);
  QToolBar* GetToolBar() const { return m_wndToolBar; }

 private:
  QToolBar* m_wndToolBar;
};

// Makes the frame and view of a diagram document (template 134).
bool make_diagram_frame(CDocTemplate* tmpl, CDocument* doc);
