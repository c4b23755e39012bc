#include "plots/plot_view.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <cmath>

#include "datasheet/grid_doc.h"
#include "datasheet/grid_row_selection.h"
#include "datasheet/grid_view.h"
#include "platform/chart_view.h"
#include "platform/frame_services.h"
#include "platform/message_box.h"
#include "platform/resource_ids.h"
#include "plots/chart_saving.h"
#include "plots/open_plots.h"
#include "plots/plot_doc.h"
#include "services/child_frame.h"

namespace {

constexpr int kMultiplotTooFew = 11401;  // "A multiplot chart must contain at least 2 single charts."

// Selects in `sheet`'s grid the rows of the cases whose flag is 0 or more,
// after clearing the grid's whole selection (a current cell left selected
// would select its case too).
void select_kept_case_rows(CZAVGridDoc& sheet, const std::vector<std::int32_t>& flags) {
  CZAVGridView* grid = nullptr;
  for (CView* v : sheet.views())
    if ((grid = dynamic_cast<CZAVGridView*>(v))) break;
  if (!grid || !grid->selectionModel()) return;
  grid->selectionModel()->clearSelection();
  const int cases = static_cast<int>(flags.size());
  for (int c = 0; c < cases;) {
    if (flags[static_cast<std::size_t>(c)] < 0) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < cases && flags[static_cast<std::size_t>(last) + 1] >= 0) ++last;
    select_grid_rows(grid, c + 1, last + 1);
    c = last + 1;
  }
}

}  // namespace

CZAVPlotView::CZAVPlotView() {
  // This view's charts get windows that draw them.
  use_chart_views();
  on_command(cmd::kFileSave, [this](int) { OnFileSaveAs(); });
  on_command(cmd::kFileSaveAs, [this](int) { OnFileSaveAs(); });
}

CZAVPlotView::~CZAVPlotView() {
  // The window as registered: while it goes, it is no CChildFrame any more.
  if (CZAVGridDoc* sheet = m_registeredIn.data()) remove_open_plots(*sheet, m_registeredWindow);
  // Each chart goes once; its "destroyed" releases its own state.
  for (auto& c : m_charts) {
    ChartHandle h = c->chartHandle;
    if (h) chart_destroy(h);
  }
}

CZAVPlotDoc* CZAVPlotView::GetDocument() const { return dynamic_cast<CZAVPlotDoc*>(CView::GetDocument()); }

ChartHandle CZAVPlotView::chartHandle() const {
  for (auto it = m_charts.rbegin(); it != m_charts.rend(); ++it)
    if ((*it)->chartHandle) return (*it)->chartHandle;
  return nullptr;
}

QWidget* CZAVPlotView::frame_window() {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (dynamic_cast<CChildFrame*>(w)) return w;
  return this;
}

void CZAVPlotView::paintEvent(QPaintEvent*) {
  const CZAVPlotDoc* doc = GetDocument();
  if (doc && doc->fromRequest && doc->kind == kPlotKindMultipleFrame) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(192, 192, 192));
  }
  // The charts' windows are made right after this first paint, not inside it.
  if (!m_built) QTimer::singleShot(0, this, [this] { OnDraw(); });
}

void CZAVPlotView::OnDraw() {
  if (m_built) return;
  m_built = true;
  build();
}

void CZAVPlotView::build() {
  CZAVPlotDoc* doc = GetDocument();
  if (!doc) return;
  const int w = width(), h = height();
  if (!doc->fromRequest) {
    auto chart = std::make_unique<PlotChart>();
    chart->kind = 1;
    chart->chartHandle = chart_create(0x11804108u, -1, this, 0, 0, w, h, 0, 0, 57410);
    if (!doc->GetPathName().isEmpty())
      chart_send(chart->chartHandle, chart_codes::kImport, chart_codes::kExportChartFile, doc->GetPathName());
    m_charts.push_back(std::move(chart));
    return;
  }
  CZAVGridDoc* sheet = doc->sheet();
  if (!sheet) return;
  const PlotKindRow* row = plot_kind_row(doc->kind);
  if (doc->kind == kPlotKindMultipleFrame) {
    build_frames(*sheet);
    return;
  }
  QString title;
  if (row && row->build) {
    auto chart = std::make_unique<PlotChart>();
    chart->kind = doc->kind;
    if (doc->kind == kPlotKindLine) take_line_plot_cases(*chart);
    PlotBuildArgs args{this, 0, 0, w, h, false, sheet, &doc->request()};
    chart->args = args;
    const bool made = row->build(*chart, args);
    // The missing-data plots never join the frames.
    if (made && doc->kind != kPlotKindMissingData) {
      if (register_open_plot(*sheet, frame_window(), doc->kind, doc->request())) {
        // A line plot of cases keeps its mode and flags with its entry.
        for (OpenPlotEntry& e : sheet->openPlots)
          if (e.window.data() == frame_window()) {
            e.caseMode = chart->caseMode;
            e.caseFlags = chart->caseFlags;
          }
        m_registeredIn = sheet;
        m_registeredWindow = frame_window();
      }
    }
    // The missing-data plot's kept cases become the sheet's selection.
    if (made && doc->kind == kPlotKindMissingData && !chart->caseFlags.empty())
      select_kept_case_rows(*sheet, chart->caseFlags);
    m_charts.push_back(std::move(chart));
    title = QString::fromLatin1(row->title);
    // A plot with nothing to draw has said so; its window goes (the line
    // and area plots keep their empty window).
    if (!made && doc->kind != kPlotKindLine && doc->kind != kPlotKindArea) close_frame_later();
  }
  doc->SetTitle(title);
}

void CZAVPlotView::build_frames(CZAVGridDoc& sheet) {
  const int n = open_plot_count(sheet);
  if (n < 2) {
    message_box(kMultiplotTooFew);
    close_frame_later();
    return;
  }
  m_frameEntries = take_open_plots(sheet);
  std::vector<OpenPlotEntry>& entries = m_frameEntries;
  for (OpenPlotEntry& e : entries) {
    m_frames.push_back(FrameRecord{e.kind});
    if (auto* window = qobject_cast<QWidget*>(e.window.data())) window->close();
  }
  lay_out_frames();
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const FrameRecord& f = m_frames[k];
    const PlotKindRow* row = plot_kind_row(f.kind);
    if (!row || !row->build) continue;
    auto chart = std::make_unique<PlotChart>();
    chart->kind = f.kind;
    chart->caseMode = entries[k].caseMode;
    chart->caseFlags = entries[k].caseFlags;
    PlotBuildArgs args{this, f.left, f.top, f.right, f.bottom, true, &sheet, &entries[k].request};
    chart->args = args;
    row->build(*chart, args);
    m_charts.push_back(std::move(chart));
    m_chartFrame.push_back(k);
    if (!chartHandle()) break;
  }
  // Frames register as they are built: the gathered table ends empty.
  take_open_plots(sheet);
  if (CZAVPlotDoc* doc = GetDocument()) doc->SetTitle(QStringLiteral("Multiple Frame Plot"));
}

void CZAVPlotView::close_frame_later() {
  QWidget* frame = frame_window();
  if (frame != this) QTimer::singleShot(0, frame, [frame] { frame->close(); });
}

void CZAVPlotView::lay_out_frames() {
  const int n = static_cast<int>(m_frames.size());
  if (n == 0) return;
  const int s = static_cast<int>(std::sqrt(static_cast<double>(n)));
  const int columns = s + (s * s < n ? 1 : 0);
  int rows = s + (columns * s < n ? 1 : 0);
  if (rows == 1) rows = 2;
  const int cell_w = width() / columns, cell_h = height() / rows;
  for (int k = 0; k < n; ++k) {
    FrameRecord& f = m_frames[k];
    f.left = (k % columns) * cell_w;
    f.top = (k / columns) * cell_h;
    f.right = f.left + cell_w;
    f.bottom = f.top + cell_h;
  }
}

void CZAVPlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_frames.empty()) {
    lay_out_frames();
    for (std::size_t i = 0; i < m_charts.size() && i < m_chartFrame.size(); ++i) {
      const FrameRecord& f = m_frames[m_chartFrame[i]];
      if (ChartHandle c = m_charts[i]->chartHandle)
        chart_move(c, f.left, f.top, f.right - f.left, f.bottom - f.top);
    }
    return;
  }
  for (auto& c : m_charts)
    if (c->chartHandle) chart_move(c->chartHandle, 0, 0, width(), height());
}

PlotChart* CZAVPlotView::plot_chart(ChartHandle chart) const {
  if (!chart) return nullptr;
  for (const auto& c : m_charts)
    if (c->chartHandle == chart) return c.get();
  return nullptr;
}

void CZAVPlotView::chart_notification(ChartHandle chart, int, int code) {
  // Each chart's own handler, a frame's too; a chart still being created
  // (no handle yet) has none.
  PlotChart* c = plot_chart(chart);
  if (!c) return;
  if (c->handler) c->handler(*c, code);
  if (code != chart_codes::kNotifyDestroyed) return;
  // The handler may have rebuilt the chart in place: only the old one goes.
  if (c->chartHandle != chart) return;
  ++m_destroyed;
  c->data = PlotSeriesSet{};
  c->caseFlags.clear();
  c->chartHandle = nullptr;
}

void CZAVPlotView::OnFileSaveAs() {
  ChartHandle chart = chartHandle();
  if (!chart) return;
  const CZAVPlotDoc* doc = GetDocument();
  run_chart_save_as(chart, doc && !doc->fromRequest ? doc->GetPathName() : QString());
}

void CZAVPlotView::ActivateFrame() {
  if (auto* frame = dynamic_cast<CChildFrame*>(frame_window())) frame->setFocus();
}

void CZAVPlotView::CloseFrame() {
  QWidget* frame = frame_window();
  if (auto* child = dynamic_cast<CChildFrame*>(frame))
    child->close_without_asking();
  else if (frame)
    frame->close();
}

bool make_plot_frame(CDocTemplate* tmpl, CDocument* doc) {
  if (!dynamic_cast<CZAVPlotDoc*>(doc)) return false;
  auto* view = new CZAVPlotView;
  doc->AddView(view);
  auto* frame = new CChildFrame(view, view, tmpl->GetResourceId());
  if (CFrameServices* services = frame_services()) services->add_child(frame);
  return true;
}
