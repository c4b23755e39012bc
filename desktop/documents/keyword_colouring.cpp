/*
 * Parses a keyword file into sections and uses it to cut text into coloured ranges. KeywordFile
 * keeps sections and entries in file order, and its lookups cut their results to fixed buffer
 * sizes. load_keyword_list turns one section into the blank-padded string that colourize_ranges
 * expects in its rules. The scan tests words against that string and asks keyword_colour for the
 * colour of each hit.
 */
#include "documents/keyword_colouring.h"

#include <QFile>

namespace {

// The profile reader's buffers: key names 2048, a colour name 24, a colour
// value 20 characters, each with its terminating NUL.
constexpr int kKeyNameBuffer = 2048;
constexpr int kColourNameBuffer = 24;
constexpr int kColourValueBuffer = 20;

QString list_section(ColouringKind kind) {
  return kind == ColouringKind::Output ? QStringLiteral("Colors") : QStringLiteral("Keywords");
}

}  // namespace

KeywordFile KeywordFile::read(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return from_text(f.readAll());
}

// Entries ahead of the first section header are dropped, and a line without "=" becomes a key with
// an empty value. A ";" marks a comment only at the start of a line, so "a=1;2" keeps the value
// "1;2".
KeywordFile KeywordFile::from_text(const QByteArray& bytes) {
  KeywordFile file;
  Section* current = nullptr;
  for (QByteArray raw : bytes.split('\n')) {
    if (raw.endsWith('\r')) raw.chop(1);
    const QString line = QString::fromLatin1(raw).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      // For "[Colors]" the bracket is at 7, so six characters from position 1 are taken. Without a
      // closing bracket the rest of the line is the name.
      const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      current = nullptr;
      // A repeated section name continues the earlier section. `current` points into the vector,
      // so it is taken afresh after emplace_back, which may move the sections.
      for (auto& s : file.sections_)
        if (s.first.compare(name, Qt::CaseInsensitive) == 0) current = &s.second;
      if (!current) {
        file.sections_.emplace_back(name, Section{});
        current = &file.sections_.back().second;
      }
      continue;
    }
    if (!current) continue;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const QString key = (eq < 0 ? line : line.left(eq)).trimmed();
    const QString value = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    if (key.isEmpty()) continue;
    bool seen = false;
    for (const auto& e : current->entries)
      if (e.first.compare(key, Qt::CaseInsensitive) == 0) seen = true;  // the first one counts
    if (!seen) current->entries.emplace_back(key, value);
  }
  return file;
}

const KeywordFile::Section* KeywordFile::find(const QString& section) const {
  for (const auto& s : sections_)
    if (s.first.compare(section, Qt::CaseInsensitive) == 0) return &s.second;
  return nullptr;
}

std::vector<QString> KeywordFile::key_names(const QString& section) const {
  std::vector<QString> names;
  const Section* s = find(section);
  if (!s) return names;
  int used = 1;  // the list's closing NUL
  for (const auto& e : s->entries) {
    const int need = static_cast<int>(e.first.size()) + 1;
    // Stops at the first key that does not fit, even if a later one would. With 9-character keys
    // each needs 10: 204 keys use 2041, and one more would make 2051.
    if (used + need > kKeyNameBuffer) break;
    used += need;
    names.push_back(e.first);
  }
  return names;
}

// `size` counts the closing NUL, so a size of 20 returns at most 19 characters.
QString KeywordFile::value(const QString& section, const QString& key, int size) const {
  const Section* s = find(section);
  if (!s) return {};
  for (const auto& e : s->entries)
    if (e.first.compare(key, Qt::CaseInsensitive) == 0) return e.second.left(size - 1);
  return {};
}

bool parse_colour_value(const QString& text, std::uint32_t* colour) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 3) return false;
  std::uint32_t c = 0;
  for (int i = 0; i < 3; ++i) {
    const QString& p = parts.at(i);
    if (p.isEmpty() || p.size() > 3) return false;
    int v = 0;
    for (const QChar ch : p) {
      if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
      v = v * 10 + (ch.unicode() - '0');
    }
    // The first part lands in the lowest byte: "255,128,0" gives 0x0080FF. A part above 255 wraps,
    // so 300 becomes 44. `*colour` is written only once all three parts have passed.
    c |= static_cast<std::uint32_t>(v & 0xFF) << (8 * i);
  }
  *colour = c;
  return true;
}

QString load_keyword_list(const KeywordFile& file, ColouringKind kind) {
  QString list = QStringLiteral(" ");
  for (const QString& name : file.key_names(list_section(kind))) list += name + QLatin1Char(' ');
  return list;
}

// The blanks on both sides keep a word from matching inside a longer key. This is why the list
// must begin and end with a blank.
bool is_keyword(const QString& list, const QString& word) {
  return list.contains(QLatin1Char(' ') + word + QLatin1Char(' '));
}

std::uint32_t keyword_colour(const KeywordFile& file, ColouringKind kind, const QString& word,
                             std::uint32_t plain) {
  QString value;
  if (kind == ColouringKind::Output) {
    value = file.value(QStringLiteral("Colors"), word, kColourValueBuffer);
  } else {
    const QString name = file.value(QStringLiteral("Keywords"), word, kColourNameBuffer);
    value = file.value(QStringLiteral("Colors"), name, kColourValueBuffer);
  }
  std::uint32_t colour = 0;
  // A name or value that is not found comes back empty and fails the parse, so it ends in `plain`
  // too.
  return parse_colour_value(value, &colour) ? colour : plain;
}

bool is_word_start(QChar c) {
  const char16_t u = c.unicode();
  if (u == '_') return true;
  if (u < 0x80) return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
  // Characters from 0x100 up never start a word, even if they are letters.
  return u < 0x100 && c.isLetter();
}

bool is_word_char(QChar c) {
  const char16_t u = c.unicode();
  return is_word_start(c) || (u >= '0' && u <= '9');
}

// Nothing before `start` is looked at, so a range beginning inside a comment or string is scanned
// as ordinary text.
std::vector<ColourRange> colourize_ranges(const QString& text, int start, int end,
                                          const ColouringRules& rules, const KeywordFile& file) {
  std::vector<ColourRange> out;
  end = std::min<int>(end, static_cast<int>(text.size()));
  if (start < 0) start = 0;
  if (start >= end) return out;
  const auto is_break = [](QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x2029);
  };
  // Start of the text not yet put into a range; everything before it is already in `out`.
  int gap = start;
  // Emits the pending plain text, then the token. For "a !b" with "a" no keyword, the comment at 2
  // yields [0, 2) plain and [2, 4) in the comment colour.
  const auto token = [&](int s, int e, std::uint32_t colour) {
    if (gap < s) out.push_back({gap, s, rules.plainColour});
    if (s < e) out.push_back({s, e, colour});
    gap = e;
  };
  int i = start;
  while (i < end) {
    const QChar c = text.at(i);
    if (c == rules.commentChar) {
      int e = i;
      while (e < end && !is_break(text.at(e))) ++e;
      token(i, e, rules.commentColour);
      i = e;
    } else if (rules.kind == ColouringKind::CommandOrModel && rules.quoteChars.contains(c)) {
      // A string without a closing quote ends at the line break or at `end`. Comment characters
      // inside it are passed over here and start no comment.
      int e = i + 1;
      while (e < end && !is_break(text.at(e)) && text.at(e) != c) ++e;
      if (e < end && text.at(e) == c) ++e;  // the closing quote belongs to the string
      token(i, e, rules.stringColour);
      i = e;
    } else if (is_word_start(c)) {
      int e = i + 1;
      while (e < end && is_word_char(text.at(e))) ++e;
      const QString word = text.mid(i, e - i);
      // A word that is no keyword leaves `gap` alone, so it joins its surroundings in one plain
      // range.
      if (is_keyword(rules.keywordList, word))
        token(i, e, keyword_colour(file, rules.kind, word, rules.plainColour));
      i = e;
    } else {
      ++i;
    }
  }
  if (gap < end) out.push_back({gap, end, rules.plainColour});
  return out;
}
