// Join files: the chosen variables of two data sheets side by side in a
// third, cases paired by position or by equal values of one numeric key
// variable in each source (one forward pass over both, so both must be in
// ascending key order, empty keys last).
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "datasheet/sheet_file_writer.h"

class CZAVGridDoc;

// 0: cases found on both sources; 1: on either (the other side empty);
// 2: each source-1 case with the source-2 case of its key (by position: the
// larger source's cases, the other side empty past its end).
enum class JoinMode { Common = 0, Either = 1, Expand = 2 };

struct JoinSide {
  const CZAVGridDoc* doc = nullptr;
  std::vector<std::int32_t> selection;  // 0-based, file order
  int key = -1;                         // 0-based; -1: match by position
};

// One chosen column of a source: its record (filler 0) and width bytes
// per case.
struct SourceColumn {
  DataSheetVariableRecord record;
  int width = 8;
  std::vector<std::uint8_t> bytes;
};
std::vector<SourceColumn> read_source_columns(const JoinSide& side);

// The No... outcomes name the working area that could not be had: the
// columns of either source, the output area, either key column, the
// target's names and records, or its category records.
enum class JoinOutcome {
  Done,
  NoCases,
  Source1NotSorted,
  Source2NotSorted,
  NoColumns1,
  NoColumns2,
  NoOutputArea,
  NoKey1,
  NoKey2,
  NoTargetRecords,
  NoCategoryRecords
};

// The target's content (untouched unless Done): per case source 1's chosen variables then source
// 2's, each variable with its source record (filler 0, codes and kind
// kept) and the category records of the chosen variables.
JoinOutcome join_files(const JoinSide& side1, const JoinSide& side2, JoinMode mode, const QString& target,
                       SheetFileContent* out);

// The header of a target made from `source` (source 1): its identifier and
// version when it is a data sheet of this program's family, else a fresh
// header; kind 2, "*" as missing mark, the target's file-name fields.
DataSheetHeader target_header(const DataSheetHeader& source, const QString& target);
