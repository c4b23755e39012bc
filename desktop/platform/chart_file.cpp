/*
 * Turns a chart record into a line-based text file and back. Each line is a key followed by
 * space-separated numbers and quoted texts; the first line is a fixed magic text and the last is
 * "end". Writing appends the record field by field to one string. Reading splits the bytes into
 * lines, each line into tokens, and hands them by key to a handler that fills a local record,
 * copied out only once the whole file has proved well formed. Writer and reader share no table of
 * keys, so a new field needs a line in chart_file_bytes and a matching branch in Reader::field.
 */
#include "platform/chart_file.h"

#include <QFile>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomic_write.h"

namespace {

// ---- writing ----

void put_double(std::string& out, double v) {
  // to_chars without a precision gives the shortest digits that read back to the same double,
  // whatever the locale, so values survive a round trip exactly. That form needs far fewer than 64
  // characters, hence no check of the result.
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// The widest 64-bit integer takes 20 characters, sign included, so 32 always hold it.
template <typename Int>
void put_int(std::string& out, Int v) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, res.ptr);
}

// Quotes and escapes a text so that it stays on one line: the reader splits at raw line feeds
// before it looks at quotes. A tab becomes \x09, a quote \" and a line feed \n; bytes from 0x80
// up, the parts of longer UTF-8 characters, pass unchanged.
void put_text(std::string& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  out.push_back('"');
  for (const char c : utf8) {
    // Plain char may be signed; without the cast UTF-8 bytes could compare as negative, fall under
    // 0x20 and be escaped.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || u == 0x7F) {
      static const char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(hex[u >> 4]);
      out.push_back(hex[u & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Writes a head line with series, points and the open flag, then one row line per series that
// starts with its index. A block of 2 series and 3 points under "y" gives "y 2 3 0", then "ys 0
// ..." and "ys 1 ..." with three values each. With no points the rows still appear, holding only
// their index, because the reader insists on one row per series.
void put_block(std::string& out, const char* head, const char* row, const ChartValueBlock& b) {
  out += head;
  out.push_back(' ');
  put_int(out, b.series);
  out.push_back(' ');
  put_int(out, b.points);
  out += b.open ? " 1\n" : " 0\n";
  for (std::int32_t s = 0; s < b.series; ++s) {
    out += row;
    out.push_back(' ');
    put_int(out, s);
    for (std::int32_t p = 0; p < b.points; ++p) {
      out.push_back(' ');
      put_double(out, b.at(s, p));
    }
    out.push_back('\n');
  }
}

// One line per entry, so an empty map leaves no trace in the file and reads back as empty.
template <typename Map>
void put_text_map(std::string& out, const char* key, const Map& map) {
  for (const auto& [k, text] : map) {
    out += key;
    out.push_back(' ');
    put_int(out, k);
    out.push_back(' ');
    put_text(out, text);
    out.push_back('\n');
  }
}

template <typename Map>
void put_int_map(std::string& out, const char* key, const Map& map) {
  for (const auto& [k, v] : map) {
    out += key;
    out.push_back(' ');
    put_int(out, k);
    out.push_back(' ');
    put_int(out, v);
    out.push_back('\n');
  }
}

// ---- reading ----

// One line's tokens: bare words and quoted texts (unescaped, UTF-8).
struct Token {
  std::string text;
  // Keeps the two kinds apart: "5" in quotes is refused as a number, and a bare word is refused as
  // a text.
  bool quoted = false;
};

// Undoes put_text's escapes and leaves *pos just after the closing quote. Answers false for an
// unknown escape or when the line ends before the closing quote.
bool unescape(std::string_view in, std::size_t* pos, std::string* out) {
  // *pos is just after the opening quote.
  while (*pos < in.size()) {
    const char c = in[(*pos)++];
    if (c == '"') return true;
    if (c != '\\') {
      out->push_back(c);
      continue;
    }
    if (*pos >= in.size()) return false;
    const char e = in[(*pos)++];
    if (e == '"' || e == '\\') {
      out->push_back(e);
    } else if (e == 'n') {
      out->push_back('\n');
    } else if (e == 'x') {
      // Exactly two hex digits must follow; from_chars stops early at any other character, which
      // the pointer comparison catches.
      if (*pos + 2 > in.size()) return false;
      unsigned v = 0;
      const auto res = std::from_chars(in.data() + *pos, in.data() + *pos + 2, v, 16);
      if (res.ptr != in.data() + *pos + 2) return false;
      out->push_back(static_cast<char>(v));
      *pos += 2;
    } else {
      return false;
    }
  }
  return false;
}

// Splits at spaces, treating runs of them as one separator; an empty line gives no tokens and
// still answers true, so the caller has to check for that.
bool tokenize(std::string_view line, std::vector<Token>* tokens) {
  tokens->clear();
  std::size_t pos = 0;
  while (pos < line.size()) {
    if (line[pos] == ' ') {
      ++pos;
      continue;
    }
    Token t;
    if (line[pos] == '"') {
      ++pos;
      t.quoted = true;
      if (!unescape(line, &pos, &t.text)) return false;
      // A closing quote must be followed by a space or the line's end, so "a"b is an error and not
      // two tokens.
      if (pos < line.size() && line[pos] != ' ') return false;
    } else {
      // find answers npos for the last word, which min turns into the line's length.
      const std::size_t end = std::min(line.find(' ', pos), line.size());
      t.text.assign(line.substr(pos, end - pos));
      pos = end;
    }
    tokens->push_back(std::move(t));
  }
  return true;
}

// The whole token must be a number that fits Int: "12x", an empty token and an out-of-range value
// all fail. For unsigned types a minus sign fails too.
template <typename Int>
bool get_int(const Token& t, Int* v) {
  if (t.quoted) return false;
  const char* end = t.text.data() + t.text.size();
  const auto res = std::from_chars(t.text.data(), end, *v);
  return res.ec == std::errc() && res.ptr == end;
}

bool get_double(const Token& t, double* v) {
  if (t.quoted) return false;
  const char* end = t.text.data() + t.text.size();
  const auto res = std::from_chars(t.text.data(), end, *v);
  return res.ec == std::errc() && res.ptr == end;
}

bool get_text(const Token& t, QString* text) {
  if (!t.quoted) return false;
  const QByteArray bytes(t.text.data(), static_cast<qsizetype>(t.text.size()));
  *text = QString::fromUtf8(bytes);
  return true;
}

// Goes through an int so that a number other than 0 or 1 is refused instead of being taken as
// true.
bool get_flag(const Token& t, bool* v) {
  int i = 0;
  if (!get_int(t, &i) || (i != 0 && i != 1)) return false;
  *v = i == 1;
  return true;
}

// Parses one file in a single pass. The position and the row marks carry over from line to line,
// so each file needs a fresh Reader.
class Reader {
 public:
  // Keeps only a view: the bytes must outlive the reader.
  Reader(std::string_view bytes) : bytes_(bytes) {}

  // Lines between the magic and "end" may come in any order, except that a block's head must
  // precede its rows. A key that is absent leaves the field at its ChartRecord default; a bad line
  // fails the whole read with *out untouched.
  bool read(ChartRecord* out) {
    std::string_view line;
    if (!next_line(&line) || line != kChartFileMagic) return false;
    ChartRecord r;
    bool ended = false;
    while (next_line(&line)) {
      if (!tokenize(line, &tokens_) || tokens_.empty() || tokens_[0].quoted) return false;
      // Refers into tokens_, so it is valid only until the next tokenize call.
      const std::string& key = tokens_[0].text;
      if (key == "end") {
        // Anything after "end" on its line leaves this false and fails the read.
        ended = tokens_.size() == 1;
        break;
      }
      if (!field(key, &r)) return false;
    }
    // A missing "end" shows a file cut short, and bytes left after it are refused as well.
    if (!ended || pos_ != bytes_.size()) return false;
    // Checked only here because a block's rows may be spread over the file.
    if (!rows_complete(r.y, y_rows_) || !rows_complete(r.x, x_rows_)) return false;
    *out = std::move(r);
    return true;
  }

 private:
  bool next_line(std::string_view* line) {
    if (pos_ >= bytes_.size()) return false;
    const std::size_t nl = bytes_.find('\n', pos_);
    // A last piece without a line feed therefore counts as no line, so a file cut within "end" is
    // refused.
    if (nl == std::string_view::npos) return false;  // every line ends in a line feed
    *line = bytes_.substr(pos_, nl - pos_);
    pos_ = nl + 1;
    return true;
  }

  // Counts the tokens after the key. The subtraction relies on read having refused lines without
  // tokens.
  std::size_t args() const { return tokens_.size() - 1; }
  // Does no range check: callers compare args() first and rely on && to stop before reading a
  // token that isn't there.
  const Token& arg(std::size_t i) const { return tokens_[i + 1]; }

  // Sizes the block and marks its rows as not yet seen. A second head for a block that already has
  // series or points is refused, as it would discard rows already read.
  bool block_head(ChartValueBlock* b, std::vector<bool>* rows) {
    std::int32_t s = 0;
    std::int32_t p = 0;
    bool open = false;
    if (args() != 3 || !get_int(arg(0), &s) || !get_int(arg(1), &p) || !get_flag(arg(2), &open)) return false;
    if (s < 0 || p < 0 || !rows->empty() || b->series != 0 || b->points != 0) return false;
    // Each value takes at least two bytes: more than the file holds is no file.
    const auto cells = static_cast<std::uint64_t>(s) * static_cast<std::uint64_t>(p);
    // The product is taken in 64 bits, where two 32-bit counts can't overflow, and tested before
    // resize allocates the values. With 100 bytes left after the head line at most 51 values pass,
    // so a head claiming 1000 by 1000 fails here.
    if (cells > (bytes_.size() - pos_) / 2 + 1) return false;
    b->resize(s, p);
    b->open = open;
    rows->assign(static_cast<std::size_t>(s), false);
    return true;
  }

  bool block_row(ChartValueBlock* b, std::vector<bool>* rows) {
    std::int32_t s = 0;
    // Before the head is read the block has no series, so a row that comes too early fails on this
    // range test.
    if (args() < 1 || !get_int(arg(0), &s) || s < 0 || s >= b->series) return false;
    // Each series may be given once; a repeated row fails the file instead of overwriting the
    // first.
    if ((*rows)[static_cast<std::size_t>(s)]) return false;
    if (args() != static_cast<std::size_t>(b->points) + 1) return false;
    for (std::int32_t p = 0; p < b->points; ++p) {
      double v = 0.0;
      if (!get_double(arg(static_cast<std::size_t>(p) + 1), &v)) return false;
      // Values lie series after series: with 3 points, series 1 point 2 lands at 1 * 3 + 2 = 5.
      b->values[static_cast<std::size_t>(s) * static_cast<std::size_t>(b->points) +
                static_cast<std::size_t>(p)] = v;
    }
    (*rows)[static_cast<std::size_t>(s)] = true;
    return true;
  }

  // Tells whether every series of the block got its row, so that no value silently stays at what
  // resize left there. A block without series needs none.
  static bool rows_complete(const ChartValueBlock& b, const std::vector<bool>& rows) {
    if (b.series == 0) return true;
    if (rows.size() != static_cast<std::size_t>(b.series)) return false;
    for (const bool seen : rows) {
      if (!seen) return false;
    }
    return true;
  }

  // Reads "key number text" into a map. The key type is named by the caller, so its range is
  // checked by get_int; a repeated number keeps the last text.
  template <typename Key, typename Map>
  bool text_entry(Map* map) {
    Key k{};
    QString text;
    if (args() != 2 || !get_int(arg(0), &k) || !get_text(arg(1), &text)) return false;
    (*map)[k] = text;
    return true;
  }

  template <typename Key, typename Value, typename Map>
  bool int_entry(Map* map) {
    Key k{};
    Value v{};
    if (args() != 2 || !get_int(arg(0), &k) || !get_int(arg(1), &v)) return false;
    (*map)[k] = v;
    return true;
  }

  // Reads a count, the open flag and then the entries, all on one line. "constants 2 0 1.5 3" has
  // 4 arguments, which is the count plus 2.
  template <typename T>
  bool list_block(ChartListBlock<T>* b) {
    std::int64_t n = 0;
    if (args() < 2 || !get_int(arg(0), &n) || n < 0 || args() != static_cast<std::size_t>(n) + 2 ||
        !get_flag(arg(1), &b->open))
      return false;
    // The count has already been matched against the tokens present, so it can't ask for more
    // entries than the line holds.
    b->entries.assign(static_cast<std::size_t>(n), T{});
    for (std::size_t i = 0; i < b->entries.size(); ++i) {
      bool ok = false;
      if constexpr (std::is_floating_point_v<T>) {
        ok = get_double(arg(i + 2), &b->entries[i]);
      } else {
        ok = get_int(arg(i + 2), &b->entries[i]);
      }
      if (!ok) return false;
    }
    return true;
  }

  // Stores one line's arguments under its key. It may leave the record half changed when it fails,
  // which does no harm because read passes a local record and drops it. An unknown key fails, so a
  // file with a key this list lacks is refused whole.
  bool field(const std::string& key, ChartRecord* r) {
    if (key == "style") return args() == 1 && get_int(arg(0), &r->style);
    if (key == "child") return args() == 1 && get_int(arg(0), &r->child_id);
    if (key == "rect") {
      return args() == 4 && get_int(arg(0), &r->rect.left) && get_int(arg(1), &r->rect.top) &&
             get_int(arg(2), &r->rect.width) && get_int(arg(3), &r->rect.height);
    }
    if (key == "y") return block_head(&r->y, &y_rows_);
    if (key == "ys") return block_row(&r->y, &y_rows_);
    if (key == "x") return block_head(&r->x, &x_rows_);
    if (key == "xs") return block_row(&r->x, &x_rows_);
    if (key == "constants") return list_block(&r->constants);
    if (key == "colours") return list_block(&r->colours);
    if (key == "title") return text_entry<std::int32_t>(&r->titles);
    if (key == "legend") return text_entry<std::int32_t>(&r->legends);
    if (key == "pointlabel") return text_entry<std::int32_t>(&r->point_labels);
    if (key == "xticklabel") return text_entry<std::int32_t>(&r->x_tick_labels);
    if (key == "readout") return args() == 1 && get_text(arg(0), &r->readout);
    if (key == "titlefont") return int_entry<std::int32_t, std::int64_t>(&r->title_fonts);
    if (key == "decimals") return int_entry<std::int64_t, std::int32_t>(&r->decimals);
    if (key == "flags") return int_entry<std::int32_t, std::int64_t>(&r->flags);
    if (key == "margin") return int_entry<std::int32_t, std::int32_t>(&r->margins);
    if (key == "palette") return int_entry<std::int32_t, std::uint32_t>(&r->palette);
    if (key == "axis") {
      std::int32_t code = 0;
      double v = 0.0;
      if (args() != 2 || !get_int(arg(0), &code) || !get_double(arg(1), &v)) return false;
      r->axis[code] = v;
      return true;
    }
    if (key == "axislabel") {
      std::int32_t axis = 0;
      QString text;
      QString shown;
      if (args() != 3 || !get_int(arg(0), &axis) || !get_text(arg(1), &text) || !get_text(arg(2), &shown))
        return false;
      r->axis_labels[{axis, text}] = shown;
      return true;
    }
    if (key == "primitive") {
      ChartPrimitive p;
      if (args() != 9 || !get_int(arg(0), &p.kind) || !get_int(arg(1), &p.group) ||
          !get_double(arg(2), &p.x0) || !get_double(arg(3), &p.y0) || !get_double(arg(4), &p.x1) ||
          !get_double(arg(5), &p.y1) || !get_int(arg(6), &p.colour) || !get_int(arg(7), &p.fill) ||
          !get_int(arg(8), &p.size))
        return false;
      // Appended, not keyed: the order of the lines is the order of the primitives, and equal ones
      // are all kept.
      r->primitives.push_back(p);
      return true;
    }
    if (key == "slotwidth") return args() == 1 && get_int(arg(0), &r->slot_width);
    if (key == "mousetracking") return args() == 1 && get_flag(arg(0), &r->mouse_tracking);
    if (key == "setting") {
      std::int32_t code = 0;
      std::int64_t w = 0;
      std::int64_t l = 0;
      if (args() != 3 || !get_int(arg(0), &code) || !get_int(arg(1), &w) || !get_int(arg(2), &l))
        return false;
      r->settings[{code, w}] = l;
      return true;
    }
    if (key == "textsetting") {
      std::int32_t code = 0;
      std::int64_t w = 0;
      QString text;
      if (args() != 3 || !get_int(arg(0), &code) || !get_int(arg(1), &w) || !get_text(arg(2), &text))
        return false;
      r->text_settings[{code, w}] = text;
      return true;
    }
    return false;
  }

  // The input, not owned.
  std::string_view bytes_;
  // Start of the next unread line.
  std::size_t pos_ = 0;
  std::vector<Token> tokens_;
  // One mark per series, set once its row is read; empty until the block's head.
  std::vector<bool> y_rows_;
  std::vector<bool> x_rows_;
};

}  // namespace

// Builds the complete file in memory. Several of the pieces begin with the line feed that closes
// the line before them, so a line inserted between two of them has to keep that pairing.
QByteArray chart_file_bytes(const ChartRecord& r) {
  std::string out;
  out += kChartFileMagic;
  out += "\nstyle ";
  put_int(out, r.style);
  out += "\nchild ";
  put_int(out, r.child_id);
  out += "\nrect ";
  put_int(out, r.rect.left);
  out.push_back(' ');
  put_int(out, r.rect.top);
  out.push_back(' ');
  put_int(out, r.rect.width);
  out.push_back(' ');
  put_int(out, r.rect.height);
  out.push_back('\n');
  // Each head goes out before its rows, which the reader requires.
  put_block(out, "y", "ys", r.y);
  put_block(out, "x", "xs", r.x);
  out += "constants ";
  put_int(out, r.constants.entries.size());
  out += r.constants.open ? " 1" : " 0";
  for (const double v : r.constants.entries) {
    out.push_back(' ');
    put_double(out, v);
  }
  // The leading line feed ends the constants line, which the loop above leaves open.
  out += "\ncolours ";
  put_int(out, r.colours.entries.size());
  out += r.colours.open ? " 1" : " 0";
  for (const std::uint32_t c : r.colours.entries) {
    out.push_back(' ');
    put_int(out, c);
  }
  out.push_back('\n');
  put_text_map(out, "title", r.titles);
  put_int_map(out, "titlefont", r.title_fonts);
  put_text_map(out, "legend", r.legends);
  put_text_map(out, "pointlabel", r.point_labels);
  put_text_map(out, "xticklabel", r.x_tick_labels);
  out += "readout ";
  put_text(out, r.readout);
  out.push_back('\n');
  for (const auto& [key, shown] : r.axis_labels) {
    out += "axislabel ";
    put_int(out, key.first);
    out.push_back(' ');
    put_text(out, key.second);
    out.push_back(' ');
    put_text(out, shown);
    out.push_back('\n');
  }
  // Nine arguments in the order in which Reader::field takes them; both places must change
  // together.
  for (const ChartPrimitive& p : r.primitives) {
    out += "primitive ";
    put_int(out, p.kind);
    out.push_back(' ');
    put_int(out, p.group);
    for (const double v : {p.x0, p.y0, p.x1, p.y1}) {
      out.push_back(' ');
      put_double(out, v);
    }
    out.push_back(' ');
    put_int(out, p.colour);
    out.push_back(' ');
    put_int(out, p.fill);
    out.push_back(' ');
    put_int(out, p.size);
    out.push_back('\n');
  }
  for (const auto& [code, v] : r.axis) {
    out += "axis ";
    put_int(out, code);
    out.push_back(' ');
    put_double(out, v);
    out.push_back('\n');
  }
  put_int_map(out, "decimals", r.decimals);
  put_int_map(out, "flags", r.flags);
  put_int_map(out, "margin", r.margins);
  put_int_map(out, "palette", r.palette);
  out += "slotwidth ";
  put_int(out, r.slot_width);
  out += r.mouse_tracking ? "\nmousetracking 1\n" : "\nmousetracking 0\n";
  for (const auto& [key, l] : r.settings) {
    out += "setting ";
    put_int(out, key.first);
    out.push_back(' ');
    put_int(out, key.second);
    out.push_back(' ');
    put_int(out, l);
    out.push_back('\n');
  }
  for (const auto& [key, text] : r.text_settings) {
    out += "textsetting ";
    put_int(out, key.first);
    out.push_back(' ');
    put_int(out, key.second);
    out.push_back(' ');
    put_text(out, text);
    out.push_back('\n');
  }
  // Marks the file as complete; the reader accepts nothing after this line feed.
  out += "end\n";
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// The reader views the bytes in place, which is fine as it lives only within this call. On false
// the record is unchanged.
bool parse_chart_file(const QByteArray& bytes, ChartRecord* record) {
  Reader reader(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  return reader.read(record);
}

bool write_chart_file(const ChartRecord& record, const QString& path) {
  return write_file_atomically(path, chart_file_bytes(record));
}

bool read_chart_file(const QString& path, ChartRecord* record) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // If reading stops early, the shortened bytes lack the "end" line and parsing refuses them.
  return parse_chart_file(file.readAll(), record);
}
