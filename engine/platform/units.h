// Unit table: the engine's files, addressed by unit number as its routines
// address them. A unit is opened with status OLD (must exist), UNKNOWN
// (created or overwritten), APPEND (created when missing; kept as it is,
// every write goes to its end, reads start at its beginning) or SCRATCH
// (anonymous, in the run's private temporary folder, removed at close or
// when the table goes away), and
// closed with KEEP or DELETE. Formatted units hold text records (lines);
// unformatted units hold sequential records, each framed by a 4-byte
// little-endian length before and after it, so they can be read forwards.
// Reading a closed unit reads as end of file; closing a unit that was never
// opened does nothing. Every number read or written goes through the C
// locale (see edits.h); nothing here depends on the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zav {

enum class UnitStatus { Old, Unknown, Append, Scratch };
enum class UnitForm { Formatted, Unformatted };
enum class CloseStatus { Keep, Delete };

// Outcome of one unformatted record write: `ok`, or the layer's I/O error
// message, "I/O ERROR WRITING UNIT <n>, FILE <name>: <reason>" with the C
// library's text for the error as the reason, or "I/O ERROR WRITING UNIT
// <n>: UNIT IS NOT OPEN".
struct UnitWrite {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
};

// Outcome of one formatted record read.
enum class RecordRead {
  Ok,       // a record was read
  End,      // end of file (or the unit is not open)
  TooLong,  // a record longer than the caller's limit; the rest was consumed
};

class UnitTable {
 public:
  UnitTable() = default;
  ~UnitTable();
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;

  // Opens `unit` on `path` (ignored for Scratch). Returns false when the file
  // cannot be opened; the unit is then closed. A unit already open is closed
  // (KEEP) first.
  bool open(int unit, const std::string& path, UnitStatus status, UnitForm form = UnitForm::Formatted);
  void close(int unit, CloseStatus status = CloseStatus::Keep);
  void close_all();
  void rewind(int unit);
  bool is_open(int unit) const;
  // The full name of the unit's file ("" when the unit is not open).
  std::string name(int unit) const;

  // One text record, without its line end; a trailing carriage return and
  // end-of-file characters (26) at its end are removed.
  RecordRead read_line(int unit, std::string& line, std::size_t limit = std::string::npos);
  // One record blank-padded or cut to `width` columns. False at end of file.
  bool read_record(int unit, std::string& record, std::size_t width = 80);
  // BACKSPACE of a formatted unit: steps back over the last record read, so
  // the next read returns it again. At the start of the file, or on a unit
  // that is not open, nothing happens. After end of file the last record of
  // the file is the one stepped back over.
  void backspace(int unit);
  // Writes `text` as one record (a line).
  void write_line(int unit, std::string_view text);
  // Writes text without ending the record (for prompts).
  void write_text(int unit, std::string_view text);
  void flush(int unit);

  // Unformatted sequential records. A record is flushed to the file before
  // the write returns, so a failure (a full disk) is reported by the write
  // that met it and not by a later one.
  UnitWrite write_unformatted(int unit, const void* data, std::size_t bytes);
  // Reads the next record into `record`. False at end of file or on a
  // damaged frame.
  bool read_unformatted(int unit, std::vector<unsigned char>& record);
  // Reads the next record and copies at most `bytes` of it into `data`;
  // returns the record's length, or -1 at end of file.
  long long read_unformatted(int unit, void* data, std::size_t bytes);

  // Byte-stream form (FORM "BINARY"): plain bytes, no record frame, on a
  // unit opened Unformatted. False when the unit is not open or a byte could
  // not be written.
  bool write_bytes(int unit, const void* data, std::size_t bytes);

  // True when both paths name one existing file (same device and inode), so
  // a writer can refuse a target that is one of the run's own files.
  static bool same_file(const std::string& a, const std::string& b);

  // The run's private temporary folder (made on first use, removed with the
  // table), and a path inside it.
  const std::string& private_dir();
  std::string private_path(std::string_view file_name);

 private:
  struct Unit {
    std::FILE* file = nullptr;
    std::string path;
    UnitStatus status = UnitStatus::Old;
    UnitForm form = UnitForm::Formatted;
  };
  Unit* find(int unit);
  const Unit* find(int unit) const;

  std::map<int, Unit> units_;
  std::string private_dir_;
  int scratch_serial_ = 0;
};

}  // namespace zav
