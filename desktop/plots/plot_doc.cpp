/*
 * Makes the document behind a plot window and chooses how plots read its sheet.
 * expect_plot_request sets a one-shot flag that the next constructor run uses up: if set, the
 * document takes over the current sheet's request, otherwise fromRequest becomes 0. sheet()
 * decides at each call whether that sheet still counts as open.
 */
#include "plots/plot_doc.h"

#include <QFileInfo>

#include "datasheet/document_lookup.h"
#include "platform/message_box.h"
#include "statistics/library/data_sheet_access.h"

namespace {

bool request_expected = false;

}  // namespace

void expect_plot_request() { request_expected = true; }

CZAVPlotDoc::CZAVPlotDoc() {
  const bool expected = request_expected;
  // Cleared before any return, so one call serves one document even when no sheet is current;
  // fromRequest then stays 1 and sheet() gives null.
  request_expected = false;
  if (!expected) {
    fromRequest = 0;
    return;
  }
  CZAVGridDoc* sheet = get_current_data_sheet();
  if (!sheet) return;
  m_sheet = sheet;
  m_sheetHadTemplate = sheet->GetDocTemplate() != nullptr;
  PlotRequest& mine = *this;
  PlotRequest& theirs = sheet->m_plotRequest;
  // The lists are consumed; the surface grid passes over; the rest is copied.
  QStringList names = std::move(theirs.variableNames), x_names = std::move(theirs.xVariableNames);
  std::vector<double> sx = std::move(theirs.surfaceX), sy = std::move(theirs.surfaceY),
                      sz = std::move(theirs.surfaceZ);
  mine = theirs;
  variableNames = std::move(names);
  xVariableNames = std::move(x_names);
  surfaceX = std::move(sx);
  surfaceY = std::move(sy);
  surfaceZ = std::move(sz);
  theirs.variableNames.clear();
  theirs.xVariableNames.clear();
  theirs.surfaceX.clear();
  theirs.surfaceY.clear();
  theirs.surfaceZ.clear();
}

CZAVGridDoc* CZAVPlotDoc::sheet() const {
  CZAVGridDoc* s = m_sheet.data();
  // A missing template means closed only for a sheet that had one when the plot was made.
  return s && (!m_sheetHadTemplate || s->GetDocTemplate()) ? s : nullptr;
}

bool CZAVPlotDoc::OnOpenDocument(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || !info.isReadable()) {
    message_box(text_cannot_open_file(path));
    return false;
  }
  fromRequest = 0;
  // The full path: the view imports from it whatever the current folder.
  return CDocument::OnOpenDocument(info.absoluteFilePath());
}

bool CZAVPlotDoc::OnSaveDocument(const QString&) { return false; }

PlotSheetAccess::PlotSheetAccess(CZAVGridDoc& sheet) {
  for (CView* view : sheet.views())
    if (auto* grid = dynamic_cast<DataSheetAccess*>(view)) {
      m_access = grid;
      return;
    }
  // Only this adapter is owned; when a grid view was found, m_owned stays null and the destructor
  // deletes nothing.
  m_owned = m_access = new DocumentSheetAccess(sheet);
}

PlotSheetAccess::~PlotSheetAccess() { delete m_owned; }
