// CZAVPlotDoc: the document of a plot window. A new plot copies the plot
// request of the data sheet current when it is made (and empties that
// sheet's two name lists); it keeps a guarded pointer to that sheet, so a
// plot draws the data of the window it was asked in, and nothing once that
// sheet has closed. A document opened from a chart file imports the file
// into its chart instead (the view does, from the full path).
#pragma once

#include <QPointer>
#include <cstdint>
#include <vector>

#include "datasheet/grid_doc.h"
#include "platform/document.h"

class DataSheetAccess;

// Called by a Data Plot command just before it opens the plot's window:
// the next plot document made takes the current sheet's request. Others
// (File New's empty chart, a chart file) take none and leave the sheet's
// request as it is.
void expect_plot_request();

// Its request fields are the PlotRequest's, under their own names.
class CZAVPlotDoc : public CDocument, public PlotRequest {
 public:
  CZAVPlotDoc();

  // Opened from a chart file: fromRequest 0; the file itself is read when
  // the view first draws. False, with "Cannot open file <path>.", when the
  // file cannot be read.
  bool OnOpenDocument(const QString& path) override;
  // A plot is saved through its chart's Save As only.
  bool OnSaveDocument(const QString& path) override;

  // The sheet current when the document was made; none when there was
  // none or it has closed since (a closed sheet leaves its template at
  // once, before it is deleted).
  CZAVGridDoc* sheet() const;
  // The request copy alone.
  const PlotRequest& request() const { return *this; }

  // 1 for a new plot, 0 for an empty chart or one loaded from a chart file.
  std::int32_t fromRequest = 1;
  // The missing-data plot's per-case and per-variable arrays.
  std::vector<std::int32_t> caseExcluded;
  std::vector<double> variableMeans;
  std::vector<double> variableDeviations;
  std::vector<std::int16_t> caseOutlier;

 private:
  QPointer<CZAVGridDoc> m_sheet;
  bool m_sheetHadTemplate = false;
};

// The way the plots read `sheet`: its grid view when it has one (the grid's
// row selection then counts), else the document alone.
class PlotSheetAccess {
 public:
  explicit PlotSheetAccess(CZAVGridDoc& sheet);
  ~PlotSheetAccess();
  DataSheetAccess& access() { return *m_access; }

 private:
  DataSheetAccess* m_access = nullptr;
  DataSheetAccess* m_owned = nullptr;
};
