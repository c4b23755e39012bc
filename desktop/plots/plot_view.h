// CZAVPlotView: the view of a plot window. Builds its chart (or, for a
// multiple-frame plot, one chart per gathered plot) once, at its first
// draw, from its document's sheet and request copy; a document opened from
// a chart file gets an empty chart that imports the file. Every chart owns
// its series and state (PlotChart); each chart's notifications go to that
// chart's handler, and its "destroyed" then releases only that chart's.
#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>
#include <vector>

#include "platform/chart_binding.h"
#include "platform/document.h"
#include "plots/open_plots.h"
#include "plots/plot_builders.h"

class CZAVPlotDoc;

class CZAVPlotView : public QWidget, public CView, public ChartParent {
 public:
  CZAVPlotView();
  ~CZAVPlotView() override;

  CZAVPlotDoc* GetDocument() const;
  // The first draw: builds when nothing was built yet (whatever came of it).
  void OnDraw();
  bool built() const { return m_built; }

  // The charts, in frame order; the last one is the view's chartHandle.
  const std::vector<std::unique_ptr<PlotChart>>& charts() const { return m_charts; }
  ChartHandle chartHandle() const;
  // The frames of a multiple-frame plot (kind and cell); empty otherwise.
  struct FrameRecord {
    int kind = 0;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  };
  const std::vector<FrameRecord>& frameList() const { return m_frames; }
  // How many "destroyed" notifications each chart has had.
  int destroyed_count() const { return m_destroyed; }
  // The chart record of `chart`, null when it is none of this view's.
  PlotChart* plot_chart(ChartHandle chart) const;

  // File > Save and Save As: the chart's Save As.
  void OnFileSaveAs();

  // CView
  void ActivateFrame() override;
  void CloseFrame() override;
  // ChartParent
  void chart_notification(ChartHandle chart, int child_id, int code) override;
  QWidget* chart_host_widget() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build();
  void build_frames(CZAVGridDoc& sheet);
  void lay_out_frames();
  // Closes the plot window once the current event is done.
  void close_frame_later();
  QWidget* frame_window();

  bool m_built = false;
  std::vector<std::unique_ptr<PlotChart>> m_charts;
  std::vector<FrameRecord> m_frames;
  std::vector<std::size_t> m_chartFrame;      // chart i's frame
  std::vector<OpenPlotEntry> m_frameEntries;  // the frames' request copies
  // Where this view's plot registered: its entry leaves when the window does.
  QPointer<CZAVGridDoc> m_registeredIn;
  QWidget* m_registeredWindow = nullptr;
  int m_destroyed = 0;
};

// The frame and view of a plot document (templates 138 and 143); the frame
// goes to the main frame's services. False when `doc` is no plot document.
bool make_plot_frame(CDocTemplate* tmpl, CDocument* doc);
