// Expand variables into flat data: clustered cases (runs of equal values of
// a cluster variable, or blocks of a fixed number of cases) become one case
// per cluster. A variable constant within every cluster keeps one column;
// one that varies is spread over as many columns as the largest cluster has
// cases, its name ending in A, B, C and so on.
#pragma once

#include <QString>

#include "datasheet/sheet_file_writer.h"

class DataSheetAccess;
class CZAVGridDoc;

struct ExpandRequest {
  bool byCluster = true;
  int clusterVariable = 0;  // 0-based, cluster method
  int casesPerCluster = 2;  // case-number method; divides the case count
};

// The flat file's content: a fresh header (identifier, version, kind 2),
// each written variable with its sheet record (no filler) and its cells;
// text variables keep their width, and positions beyond a cluster's last
// case are empty (1.0e35, or zero bytes for a text). False when a column
// cannot be read.
bool expand_variables(DataSheetAccess& sheet, const ExpandRequest& request, const QString& target,
                      SheetFileContent* out);

// Where a result of the sheet's operations goes: beside the sheet's file,
// or into StartupPath when the sheet has none.
QString result_file_path(const CZAVGridDoc& doc, const QString& file_name);
