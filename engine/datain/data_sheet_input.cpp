// OPENDA and CHEKMISS: recognition and conversion of data-sheet files.
//
// The sheet is read as a little-endian byte stream: the identifier
// "ZOZAZUZAR" at byte 78 (a sheet of the previous layout has it at 77, or
// "AVKTRWIN" at 78), the version's major digit at 94 (7, 8, 9: 33-byte name
// slots, else 9), kind, variables, rows and sample size at 116-128, the
// value-label record count at 144, the 176-byte header's name slots, the
// marker "$$&&$$&&" before the variable blocks, and per variable a 48-byte
// record (type at 2: 1 text, 0 and 2 numeric; extra bytes at 4; width at 8;
// missing codes at 16, 24, 32 and their kind at 40) followed by its cells.
// Every count and every read is checked: a sheet that is cut short or holds
// negative counts is refused as damaged before anything is written.
#include "datain/data_sheet_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/base.h"
#include "platform/edits.h"

namespace zav {

namespace {

constexpr char kMarker[] = "$$&&$$&&";

// The data sheet as a read-only byte stream; closed when it goes out of
// scope, on every path.
class ByteStream {
 public:
  // Opens `path` read-only when it is a regular file (a FIFO or a device is
  // not opened, so nothing blocks).
  explicit ByteStream(const std::string& path) {
    std::string why;
    f_ = path.empty() ? nullptr : UnitTable::open_input(path, why);
    if (f_ != nullptr && std::fseek(f_, 0, SEEK_END) == 0) size_ = std::ftell(f_);
    if (f_ != nullptr) std::rewind(f_);
  }
  ~ByteStream() { close(); }
  ByteStream(const ByteStream&) = delete;
  ByteStream& operator=(const ByteStream&) = delete;
  bool is_open() const { return f_ != nullptr; }
  void close() {
    if (f_ != nullptr) std::fclose(f_);
    f_ = nullptr;
  }
  bool read(void* p, std::size_t n) { return n == 0 || std::fread(p, 1, n, f_) == n; }
  bool skip(long long n) {
    char buf[4096];
    while (n > 0) {
      const std::size_t k = static_cast<std::size_t>(std::min<long long>(n, sizeof buf));
      if (!read(buf, k)) return false;
      n -= static_cast<long long>(k);
    }
    return true;
  }
  bool seek(long long pos) { return std::fseek(f_, static_cast<long>(pos), SEEK_SET) == 0; }
  int get() { return std::getc(f_); }
  // Bytes of the file, and bytes left after the current position.
  long long size() const { return size_; }
  long long left() const { return size_ - std::ftell(f_); }

 private:
  std::FILE* f_ = nullptr;
  long long size_ = 0;
};

std::int32_t i32(const unsigned char* p) {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
      (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}
std::int16_t i16(const unsigned char* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}
double f64(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = (u << 8) | p[k];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

std::string trimmed(const std::string& s) { return s.substr(0, static_cast<std::size_t>(LENSTR(s))); }

// The header fields the engine uses.
struct Header {
  int kind = 0, variables = 0, rows = 0, sample = 0, label_records = 0;
  int slot = 9;
};

enum class Recognition { NotASheet, PreviousLayout, Damaged, Sheet };

Recognition recognise(ByteStream& in, Header& h) {
  unsigned char b[176];
  if (!in.is_open() || !in.read(b, 78)) return Recognition::NotASheet;
  if (!in.read(b + 78, 9)) return Recognition::NotASheet;
  if (std::memcmp(b + 78, "ZOZAZUZAR", 9) != 0) {
    if (std::memcmp(b + 78, "AVKTRWIN", 8) == 0 || std::memcmp(b + 77, "ZOZAZUZAR", 9) == 0)
      return Recognition::PreviousLayout;
    return Recognition::NotASheet;
  }
  if (!in.read(b + 87, 176 - 87)) return Recognition::Damaged;
  h.slot = (b[94] == '7' || b[94] == '8' || b[94] == '9') ? 33 : 9;
  h.kind = i32(b + 116);
  h.variables = i32(b + 120);
  h.rows = i32(b + 124);
  h.sample = i32(b + 128);
  h.label_records = i32(b + 144);
  // Rows without a variable have no cells to be read from: the counts
  // contradict each other (and nothing would bound the rows by the length).
  if (h.variables < 0 || h.rows < 0 || (h.variables == 0 && h.rows > 0)) return Recognition::Damaged;
  // The counts against the file's length: the name table, the marker and
  // one block per variable of at least its record and one byte a row.
  const long long blocks = static_cast<long long>(h.variables) * (48LL + h.rows);
  if (176LL + static_cast<long long>(h.slot) * h.variables + 8 + blocks > in.size())
    return Recognition::Damaged;
  return Recognition::Sheet;
}

// Finds the marker and leaves the stream after it: first where the header's
// counts put it, then anywhere after the name table, one byte at a time.
bool find_marker(ByteStream& in, const Header& h) {
  const long long names_end = 176 + static_cast<long long>(h.slot) * h.variables;
  if (h.label_records >= 0) {
    const long long at = names_end + 204LL * h.label_records;
    char m[8];
    if (in.seek(at) && in.read(m, 8) && std::memcmp(m, kMarker, 8) == 0) return true;
  }
  if (!in.seek(names_end)) return false;
  char window[8];
  int filled = 0;
  for (int c = in.get(); c != EOF; c = in.get()) {
    if (filled < 8) {
      window[filled++] = static_cast<char>(c);
    } else {
      std::memmove(window, window + 1, 7);
      window[7] = static_cast<char>(c);
    }
    if (filled == 8 && std::memcmp(window, kMarker, 8) == 0) return true;
  }
  return false;
}

void damaged(Run& run) {
  if (SHOWMSG(run, 1, 125)) {
    report(run, "*** ERROR *** THE DATA FILE ENDS EARLY OR IS DAMAGED.");
    report(run, std::string(15, ' ') + "THIS IS PROBABLY NOT AN ZVD FILE.");
  }
  run.NERR += 1;
}

void two_lines(Run& run, int kind, int number, const std::string& first, const std::string& second,
               int indent) {
  if (SHOWMSG(run, kind, number)) {
    report(run, first);
    report(run, std::string(indent, ' ') + second);
  }
}

// The names pass's treatment of one name slot (variable i).
void take_name(Run& run, const unsigned char* slot, int size, int i, int variables_given, int& IPOS,
               char* LABELS) {
  int L = size;  // a slot without NUL ends as if its last byte were one
  for (int k = 0; k < size; ++k)
    if (slot[k] == 0) {
      L = k + 1;
      break;
    }
  std::string name(static_cast<std::size_t>(std::max(size, 9)), ' ');
  for (int k = 1; k < L; ++k) name[k - 1] = static_cast<char>(slot[k - 1]);
  run.LongestVLabel = std::max(run.LongestVLabel, L - 1);
  int F = 0;
  for (int k = 1; k <= 8; ++k) {
    char& c = name[k - 1];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (F == 0 && c != ' ') F = k;
  }
  if (F == 0) F = L;
  std::memcpy(LABELS + IPOS, name.data(), 8);
  IPOS += 8;
  if (!run.LabelsDiffer && i <= variables_given) {
    const std::string text = L - 1 >= F ? name.substr(F - 1, L - F) : std::string();
    if (text != "V" + std::to_string(i)) run.LabelsDiffer = true;
  }
}

}  // namespace

double CHEKMISS(double V, int KIND, double XMISS, double C1, double C2, double C3, int MCHAR, int /*IBLANK*/,
                int IZERO) {
  const double missing = 10.0 * XMISS;
  if (std::isnan(V) || V > XMISS) return missing;
  bool match = false;
  switch (KIND) {
    case 1:
      match = V == C1;
      break;
    case 2:
      match = V == C1 || V == C2;
      break;
    case 3:
      match = V == C1 || V == C2 || V == C3;
      break;
    case 4:
      match = C3 <= V && V <= C2;
      break;
    case 5:
      match = V == C1 || (C3 <= V && V <= C2);
      break;
    default:
      break;
  }
  if (match) return missing;
  if ((V == 0.0 || (V >= 1.0 && V < XMISS)) && MCHAR >= IZERO && MCHAR <= IZERO + 9) {
    const std::string field = edit_1PE(V, 9, 2);
    const std::size_t k = field.find_first_not_of(' ');
    if (k != std::string::npos && static_cast<unsigned char>(field[k]) == MCHAR) return missing;
  }
  return V;
}

void OPENDA(Run& run, int& KIND, RealPtr X, int& MAXWRD, bool NAMESONLY, int& IPOS, char* LABELS) {
  if (KIND >= 1) return;
  // The name as typed, or the file that stands for it (base/input_names).
  const std::string name = input_file_name(trimmed(run.SPECIFICATIONS.DataFileName[run.IGROUP - 1]));
  ByteStream in(name);
  if (in.is_open()) run.units.note_input(name);
  Header h;
  switch (recognise(in, h)) {
    case Recognition::NotASheet:
      in.close();
      if (!NAMESONLY) {
        run.units.close(run.SPECIFICATIONS.IUNIT);
        if (run.units.open(run.SPECIFICATIONS.IUNIT, name, UnitStatus::Old)) KIND = 2;
      }
      return;
    case Recognition::PreviousLayout:
      two_lines(run, 1, 126, "*** ERROR *** THE DATA FILE IS A VERSION 5 FILE.  IT MUST",
                "BE CONVERTED TO VERSION 6.", 15);
      run.NERR += 1;
      return;
    case Recognition::Damaged:
      damaged(run);
      return;
    case Recognition::Sheet:
      break;
  }

  const int p = h.variables;
  if (h.kind == 10 && h.rows == p + 2) run.IMNSD = 3;
  int cases = 0;
  long long rows_used = 0;
  const bool raw = h.kind == 2;
  if (raw) {
    if (run.SPECIFICATIONS.INDATA != 3) {
      two_lines(run, 1, 127, "*** ERROR *** THE FILE IS A RAW DATA FILE.  YOU MUST",
                "ADD MATRIX=RAW TO THE SPECIFICATION SECTION.", 15);
      run.NERR += 1;
      return;
    }
    cases = h.rows;
    rows_used = h.rows;
  } else {
    if (run.SPECIFICATIONS.INDATA == 3) {
      two_lines(run, 1, 128, "*** ERROR *** THE FILE IS NOT A RAW DATA FILE.  YOU MUST",
                "REMOVE MATRIX=RAW FROM THE SPECIFICATION SECTION.", 15);
      run.NERR += 1;
      return;
    }
    run.SPECIFICATIONS.INDATA = 4;
    cases = h.sample;
    // The moment rows are converted when the sheet has them.
    rows_used = run.IMNSD == 3 && h.rows >= p + 2 ? p + 2 : p;
    if (h.rows < p) {
      damaged(run);
      return;
    }
  }

  if (!NAMESONLY) {
    const long long need = 2LL * p * rows_used;
    if (MAXWRD < need) {
      report(run, "  READING DATA REQUIRES " + edit_words(need + IPOS - MAXWRD, 9) + " WORDS OF MEMORY.");
      report(run, "  PROGRAM ALLOCATED " + edit_words(IPOS, 9) + " WORDS.  PROGRAM STOPS.");
      run.NERR = 1;
      return;
    }
  }

  const int variables_given = run.SPECIFICATIONS.IVB;
  if (NAMESONLY) {
    if (variables_given > p && SHOWMSG(run, 2, 35)) {
      report(run, "*** WARNING *** THE NUMBER OF VARIABLES TO READ HAS BEEN");
      report(run,
             std::string(17, ' ') + "RESET TO THE NUMBER OF VARIABLES ON THE FILE," + edit_I(p, 6) + ".");
    }
    if (MAXWRD < 8LL * p) {
      MAXWRD = -1;
      return;
    }
  }
  std::vector<unsigned char> slot(static_cast<std::size_t>(h.slot));
  for (int i = 1; i <= p; ++i) {
    if (!in.read(slot.data(), slot.size())) {
      damaged(run);
      return;
    }
    if (NAMESONLY) take_name(run, slot.data(), h.slot, i, variables_given, IPOS, LABELS);
  }
  run.SPECIFICATIONS.IVB = p;
  if (NAMESONLY) return;

  if (!find_marker(in, h)) {
    damaged(run);
    return;
  }
  bool text_found = false;
  for (int j = 1; j <= p; ++j) {
    unsigned char r[48];
    if (!in.read(r, sizeof r)) {
      damaged(run);
      return;
    }
    const int type = i16(r + 2);
    const int extra = i32(r + 4);
    int width = i32(r + 8);
    // Type 1 is text (its width is the string's length), 0 and 2 are
    // numeric (width 8, or 0 for 8). Any other type, a numeric width other
    // than 8, a text of no width, a negative filler or a block that runs
    // past the end of the file is damage, not a long variable.
    const bool text = type == 1;
    if (!text && width == 0) width = 8;
    if ((type != 0 && type != 1 && type != 2) || (!text && width != 8) || width < 1 || extra < 0 ||
        extra + static_cast<long long>(h.rows) * width > in.left()) {
      damaged(run);
      return;
    }
    if (width > 256) {
      two_lines(run, 1, 125, "*** ERROR *** THE LENGTH OF A VARIABLE EXCEEDS 256 BYTES.",
                "THIS IS PROBABLY NOT AN ZVD FILE.", 15);
      run.NERR += 1;
      return;
    }
    if (!in.skip(extra)) {
      damaged(run);
      return;
    }
    const int cell = text ? width : 8;
    if (text) text_found = true;
    const double codes_kind = f64(r + 40);
    const int kind = codes_kind >= 1.0 && codes_kind < 6.0 ? static_cast<int>(codes_kind) : 0;
    const double c1 = f64(r + 16), c2 = f64(r + 24), c3 = f64(r + 32);
    unsigned char buf[256];
    const RealPtr column = X + static_cast<std::ptrdiff_t>((j - 1) * rows_used);
    for (long long k = 1; k <= h.rows; ++k) {
      if (!in.read(buf, static_cast<std::size_t>(cell))) {
        damaged(run);
        return;
      }
      if (k > rows_used) continue;
      const double v = text ? MissingDataMark
                            : CHEKMISS(f64(buf), kind, MissingDataMark, c1, c2, c3,
                                       run.SPECIFICATIONS.MissingChar, ' ', run.IOUNIT.zero_code);
      column.set(k - 1, v);
    }
  }
  in.close();

  run.units.close(run.SPECIFICATIONS.IUNIT);
  if (!run.units.open(run.SPECIFICATIONS.IUNIT, run.units.private_path("JUNK&&.OUT"), UnitStatus::Unknown,
                      UnitForm::Unformatted))
    return;
  std::vector<double> row(static_cast<std::size_t>(p));
  for (long long k = 0; k < rows_used; ++k) {
    for (int j = 0; j < p; ++j) row[j] = X.get(static_cast<std::ptrdiff_t>(j * rows_used + k));
    run.units.write_unformatted(run.SPECIFICATIONS.IUNIT, row.data(), row.size() * sizeof(double));
  }
  run.units.rewind(run.SPECIFICATIONS.IUNIT);

  run.SPECIFICATIONS.IFMT = 3;
  if (run.SPECIFICATIONS.KNNN <= 0 || run.SPECIFICATIONS.KNNN > cases) run.SPECIFICATIONS.KNNN = cases;
  report_blank(run);
  report_blank(run);
  report(run, "    DATA IS READ FROM " + name);
  report(run, "    THERE ARE " + edit_I(p, 3) + " VARIABLES AND " + edit_words(cases, 5) + " CASES");
  if (raw) {
    report(run, "    IT IS A RAW DATA ZVD FILE");
    KIND = 1;
  } else {
    report(run, "    IT IS A COV/COR MATRIX ZVD FILE");
    KIND = 3;
  }
  if (text_found)
    two_lines(run, 3, 52, "*** NOTE  *** THIS FILE CONTAINS ALPHANUMERIC VARIABLES,",
              "WHICH MUST NOT BE USED IN THE MODEL.", 15);
}

}  // namespace zav
