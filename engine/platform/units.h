// Unit table: the engine's files, addressed by unit number as its routines
// address them. A unit is opened with status OLD (must exist), UNKNOWN
// (created or replaced), APPEND (created when missing; its old records are
// kept, every write goes to its end, reads start at its beginning) or
// SCRATCH (anonymous, in the run's private temporary folder, removed at
// close or when the table goes away), and closed with KEEP or DELETE.
// Formatted units hold text records (lines); unformatted units hold
// sequential records, each framed by a 4-byte little-endian length before
// and after it, so they can be read forwards. A scratch unit holds its bytes
// in memory while they are small (see set_memory_limit), in its file in the
// private folder beyond that. Reading a closed unit reads
// as end of file; closing a unit that was never opened does nothing. Every
// number read or written goes through the C locale (see edits.h); nothing
// here depends on the process locale.
//
// Inputs (OLD) are opened read-only, and only when they are regular files
// (the null device reads as an empty file): a FIFO, a device or a folder is
// refused at once instead of blocking. Every input the run opens is noted,
// and no output may be opened on a noted input (same device and inode, or
// the same path).
//
// Result files (UNKNOWN and APPEND outside the private folder, on a regular
// file or a name that does not exist yet) are replaced, never truncated:
// the unit writes a temporary file beside its target, ".NAME.PID.N.zavtmp",
// and closing it with KEEP puts the complete file in place by a rename.
// Until then the target keeps its old content; a unit abandoned, or one
// whose writes failed, removes its temporary and leaves the old file. A
// temporary left by a process that no longer exists (a killed run) is
// removed when the next run opens the same target. A file that this run
// put in place, replaced again with the same bytes while it is unchanged
// (a simulation writes one every replication), is left as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct stat;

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

  // Opens `unit` on `path`. Returns false when the file cannot be opened
  // (the reason is in last_error()); the unit is then closed. A unit
  // already open is closed (KEEP) first. For Scratch, `path` is the file's
  // name in the private folder ("" for a name of the table's own); a
  // scratch unit is held in memory (below) while the memory limit allows.
  bool open(int unit, const std::string& path, UnitStatus status, UnitForm form = UnitForm::Formatted);
  // KEEP puts a result file in place, DELETE removes the unit's file (a
  // result file's old target too). False when a kept result file could not
  // be put in place: its writes failed, its target has become an input of
  // the run, or the rename failed (the old file then stays; see
  // last_error()).
  bool close(int unit, CloseStatus status = CloseStatus::Keep);
  // Closes the unit and removes what it wrote: a result file's old target
  // is left as it was.
  void abandon(int unit);
  void close_all();
  // Closes every unit except `kept` by abandon(), then the kept ones with
  // KEEP: the end of a run that was stopped.
  void abandon_all_except(const std::vector<int>& kept);
  void rewind(int unit);
  // The unit's position in bytes (-1 when it is not open), and a return to
  // a position tell gave: a reader steps back over records it wrote
  // without counting them.
  long long tell(int unit);
  bool seek(int unit, long long offset);
  bool is_open(int unit) const;
  // The full name of the unit's file ("" when the unit is not open): for a
  // result file its target, not the temporary.
  std::string name(int unit) const;
  // Where the unit's bytes are now: the temporary of a result file until it
  // is closed, otherwise name(). A unit held in memory is written to that
  // file first (and goes on there), so that the file can be read by name.
  std::string current_path(int unit);

  // Scratch units hold their bytes in memory, no file made, written or
  // removed, while all of them together stay within this many bytes; the
  // unit whose write would pass the limit moves to its file in the private
  // folder (its bytes so far, then every later operation, as a unit opened
  // on it), and a failure to make or write that file (a full disk, a folder
  // gone) fails that write as a write to the file would. 0: every scratch
  // unit in its file from the start.
  // (A simulation's scratch units hold a few records of each case of a
  // group, some 50 KB for 300 cases of 9 variables; a large data set goes
  // to the files, as before, after its first MiB.)
  static constexpr std::size_t kMemoryUnitBytes = std::size_t{1} << 20;
  void set_memory_limit(std::size_t bytes) { memory_limit_ = bytes; }
  // True while the unit's bytes are in memory (not in a file).
  bool in_memory(int unit) const;
  // The reason of the last failed open or close, for a message.
  const std::string& last_error() const { return last_error_; }

  // Notes `path` as an input of the run (files read outside the table).
  void note_input(const std::string& path);
  // True when `path` names a noted input: the same device and inode, or the
  // same absolute path.
  bool is_input(const std::string& path) const;
  // Opens `path` read-only when it is a regular file (or the null device);
  // nullptr otherwise, with the reason in `why`. Never blocks on a FIFO.
  static std::FILE* open_input(const std::string& path, std::string& why);

  // The handler of a stop request (see stop_signals.h), and a safe point
  // of the run: every record write is one, and so is every line to the
  // window (DRAW), and every stop point of a long computation while a
  // handler is set. At a safe point after a stop signal the handler is
  // called, once.
  void set_stop_handler(std::function<void()> handler);
  // Called with the target's name when a result file is not written because
  // it names an input of the run, so that the window can say so.
  void set_input_refusal_handler(std::function<void(const std::string&)> handler) {
    input_refusal_handler_ = std::move(handler);
  }
  void safe_point();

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
  // Records that a writer produces only when they are needed, for data a
  // run keeps in memory where its own file would be read back at once:
  // `produce` writes them to the unit at its first use after this call (a
  // read, write, positioning, position asked or close with KEEP), before
  // that use; closing the unit with DELETE or abandoning it drops them.
  void defer_records(int unit, std::function<void()> produce);
  bool has_deferred_records(int unit) const { return deferred_.count(unit) != 0; }
  // Writes text without ending the record (for prompts).
  void write_text(int unit, std::string_view text);
  void flush(int unit);

  // Unformatted sequential records. A record is flushed to the file before
  // the write returns, so a failure (a full disk) is reported by the write
  // that met it and not by a later one; on a unit whose records are held
  // (below) a failure is reported by the write whose bytes met it, or by
  // flush_records().
  UnitWrite write_unformatted(int unit, const void* data, std::size_t bytes);
  // Holds the unit's records in the stream's buffer (kHeldRecordBytes on a
  // scratch unit), so that they reach the file in large writes, not one
  // system call a record: for writers of a record a case. A failure met
  // while the records are held (when the buffer is written out, or at
  // flush_records) makes the unit's later writes fail with it;
  // flush_records() writes the records out, ends the hold and reports the
  // failure, so the writer learns of it before the file is used. A read,
  // positioning or close of the unit writes the held records out first.
  static constexpr std::size_t kHeldRecordBytes = 65536;
  void hold_records(int unit);
  UnitWrite flush_records(int unit);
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

  // The run's private temporary folder, "zavcalc.PID.XXXXXX" in the user's
  // folder "zavcalc-UID" of the system's temporary folder (made on first
  // use, removed with the table), and a path inside it. When that folder is
  // not the user's own private one (another owner, other users' access, a
  // link) the private folder is made in the temporary folder itself.
  const std::string& private_dir();
  std::string private_path(std::string_view file_name);
  // Removes the private folder now (a stopped run); scratch units must be
  // closed first.
  void remove_private_dir();
  // Removes private folders of this program whose process no longer
  // exists (left by a killed run), owned by this user: those in the user's
  // folder, which is all that is read (the temporary folder of a shared
  // machine can hold thousands of names, and reading them was a quarter of
  // a small run's system time), or in the temporary folder when the user's
  // folder cannot be used.
  static void remove_stale_private_dirs();
  // The folder that holds the user's private folders: "zavcalc-UID" in the
  // temporary folder (made, mode 0700, when missing), or the temporary
  // folder itself when that name is not the user's own private folder.
  static std::string private_parent();

 private:
  // The bytes of a unit in memory: a scratch unit within the table's
  // limit, or a result file's new bytes while they may equal the file they
  // replace (`replacement`: at most `bound` bytes, that file's length; its
  // temporary is made with `permissions`, that file's, when they differ).
  struct MemoryBytes {
    std::vector<char> bytes;
    std::size_t position = 0;
    bool replacement = false;
    std::size_t bound = 0;
    unsigned permissions = 0;
  };
  struct Unit {
    std::FILE* file = nullptr;
    std::string path;       // the name: a result file's target
    std::string temporary;  // a result file's temporary ("" when written in place)
    UnitStatus status = UnitStatus::Old;
    UnitForm form = UnitForm::Formatted;
    bool failed = false;  // a write failed
    // The last operation read from the stream: a write must position it
    // first (input is followed by output only through a positioning call).
    bool reading = false;
    // Held records (hold_records): the stream's buffer (scratch units),
    // whether the records are held, whether some wait in the buffer, and
    // the failure met writing them out ("" when none).
    std::shared_ptr<char[]> buffer;
    bool held = false;
    bool pending = false;
    std::string held_failure;
    // The bytes of a unit held in memory (no stream then); null for a unit
    // in a file.
    std::shared_ptr<MemoryBytes> memory;
  };
  struct Input {
    std::string path;
    unsigned long long device = 0, inode = 0;
    bool identified = false;
  };
  Unit* find(int unit);
  const Unit* find(int unit) const;
  bool open_output(Unit& u, UnitStatus status);
  // Writes out the records a held unit has waiting; false (the failure
  // kept) when they could not be written.
  bool write_out(int unit, Unit& u);
  void write_failed(Unit& u, bool ok) {
    if (!ok) u.failed = true;
  }

  // Runs the deferred records' writer of `unit`, if any.
  void produce_records(int unit);

  // Units in memory: whether `bytes` more fit at the position, writing
  // them there, moving the bytes to the unit's file (false, errno set,
  // when it cannot be made or written; the unit stays in memory), and
  // letting the bytes go. room() makes room: in memory, or in the file.
  bool fits(const Unit& u, std::size_t bytes) const;
  void put(Unit& u, const void* data, std::size_t bytes);
  bool to_file(Unit& u);
  void drop_memory(Unit& u);
  bool room(Unit& u, std::size_t bytes);
  // A record read (`length` bytes at `record`, without its line end) cut
  // to `limit` and stripped of trailing carriage returns and end-of-file
  // characters.
  static RecordRead cut_record(std::string& line, const char* record, std::size_t length, std::size_t limit);

  // A result file this table put in place: its file (device, inode,
  // modification time) and its bytes, so that a later replacement with the
  // same bytes can leave it as it is. Only small files are remembered.
  // Its change time, which only the system sets, is taken once it is in
  // place: any later change of the file (a write, a truncation, new
  // permissions) changes it.
  struct PutInPlace {
    unsigned long long device = 0, inode = 0;
    long long seconds = 0, nanoseconds = 0;  // modified
    long long changed_seconds = -1, changed_nanoseconds = 0;
    std::vector<char> bytes;
    bool same(const struct stat& st) const;
  };
  static constexpr std::size_t kRememberedBytes = 65536;
  // Remembers the file of `u` (open on `fd`, its bytes `bytes`, or read
  // from `fd` when null), or forgets its target when it cannot.
  void remember_put_in_place(const Unit& u, int fd, const std::vector<char>* bytes);
  // Takes the change time of a remembered file that has just been put in
  // place (forgets it when the file cannot be asked).
  void put_in_place_changed(const std::string& target);

  std::map<int, Unit> units_;
  std::map<int, std::function<void()>> deferred_;
  std::vector<Input> inputs_;
  std::string private_dir_;
  std::string last_error_;
  std::function<void()> stop_handler_;
  std::function<void(const std::string&)> input_refusal_handler_;
  int scratch_serial_ = 0;
  std::size_t memory_limit_ = kMemoryUnitBytes;
  std::size_t memory_bytes_ = 0;  // held by the units in memory
  int temporary_serial_ = 0;
  std::set<std::string> swept_targets_;      // whose stale temporaries are gone
  std::map<std::string, int> replacements_;  // result files put in place, by target
  std::map<std::string, PutInPlace> put_in_place_;
  long pid_ = 0;  // this process, in the temporaries' names
};

}  // namespace zav
