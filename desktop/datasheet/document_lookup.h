// Document lookup: the current data sheet, open sheets and listings by path,
// and closing every window.
#pragma once

#include <QString>

class CZAVGridDoc;
class CDocument;

// The current data sheet: while a command routed through a data-sheet view
// runs, that view's sheet; otherwise the first open sheet whose m_bPreferred
// is set, else the one opened last; none when no sheet is open.
CZAVGridDoc* get_current_data_sheet();
// The sheet opened last (no flag test); none when there is none.
CZAVGridDoc* get_last_data_sheet();
// The open sheet of `path` (paths compared canonical, byte for byte).
CZAVGridDoc* find_data_sheet_by_path(QString path);
// The open output listing of `path` (template ".out").
CDocument* find_output_doc_by_path(QString path);
// Closes every document and its windows; a modified one first asks "Save
// changes to <title>?" (Cancel keeps it and every later one open).
void close_all_windows();
