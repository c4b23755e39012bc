// Import of raw text data (.dat), covariance matrices (.cov) and zavcalc's
// simulation and /OUTPUT files (.zvt with their codebook .cbk) into a new
// data-sheet file beside the input. Two passes: the text is parsed into
// fixed-length case records in the scratch file "TAVOBODY&&.TMP" of the
// program's private temporary folder, then read back column by column and
// written as the .zvd. Numbers are read in C form under any locale.
#pragma once

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The raw-data import settings the main frame holds: filled by the raw-data
// and matrix dialogs (and by File Open for a .zvt), read by the importer.
struct RawDataSettings {
  std::int32_t variableCount = 0;  // fixed-format layout size; after a matrix, its order
  std::int32_t caseCount = 0;      // fixed format: cases read; matrix: the sample size
  std::int32_t inputKind = 0;      // 0 space, 1 comma & space, 2 tab, 3 user, 4 fixed,
                                   // 5 full matrix, 6 lower triangle, 7 simulation file
  std::int32_t linesPerCase = 1;   // lines per record (full matrix: per matrix row)
  std::string missingMark = "*";   // at most 15 characters
  std::string delimiters;          // kind 3: at most 15 characters, the first 11 used
  // The fixed-format layout, one entry per variable; empty = no layout.
  std::vector<std::int32_t> startColumns, endColumns, decimals, types, recordNumbers;

  bool has_layout() const;
  void clear_layout();
  // Resizes the five arrays to `n` entries (zeros) and sets variableCount.
  void set_layout_size(int n);
};

// The data-sheet file an import of `path` writes: the path cut before the
// last '.' of its file name, plus ".zvd" (case kept).
QString imported_sheet_path(const QString& path);
// The codebook beside a simulation file: the cut plus ".cbk".
QString codebook_path(const QString& path);

class TextImporter {
 public:
  TextImporter(RawDataSettings& settings, int& lineBufferSize, int maxVariables);

  // Writes the data-sheet file for `path`; 1 when it was written, 0
  // otherwise (after its own messages; the caller adds 11003, 11002 or
  // 11056 by the input's kind).
  int import_text_data(const QString& path);

  // One token of free-format text is a number when it is wholly a C number
  // (a 'D' exponent read as 'E'); `value` then holds it.
  static bool read_free_number(std::string_view token, double* value);

 private:
  struct Column {
    int width = 0;  // 8: numbers; -w: strings of w bytes
  };
  using Records = std::vector<std::string>;

  int check_record_delimiters(const Records& records);
  int scan_free_format(const Records& records, int* caseCount, int* variableCount, bool* namesFound);
  int read_free_format(const Records& records, int variableCount, bool namesFound,
                       std::vector<std::string>* names);
  int read_fixed_format(const std::vector<std::string>& lines);
  int read_lower_triangle(const std::vector<std::string>& lines, int* variableCount);
  int read_codebook_names(const std::vector<std::string>& codebook, int scanned, int* dropped,
                          std::vector<std::string>* names);
  bool is_missing_token(std::string_view token) const;
  bool is_numeric_token(std::string_view token) const;
  bool open_scratch();
  bool append_record(const std::vector<std::uint8_t>& record);
  int record_length() const;

  RawDataSettings& m_settings;
  int& m_lineBufferSize;
  int m_maxVariables;
  int m_kind = 0;  // the input kind of this import
  std::string m_delimiters;
  std::vector<Column> m_columns;
  std::FILE* m_scratch = nullptr;
  int m_scratchRecords = 0;
};
