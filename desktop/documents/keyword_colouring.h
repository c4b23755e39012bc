// Keyword colouring of the text windows, without a window: the keyword file
// (pref/zavmodel.ini) as the profile reader sees it, and the scan that turns
// a range of text into coloured token ranges. The views paint the ranges.
//
// Colours are COLORREF values, red + 256 green + 65536 blue.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The keyword file: sections of "key=value" lines. Section and key names
// compare ignoring case; a missing key reads as the empty string.
class KeywordFile {
 public:
  // Reads the file; a missing file reads as empty.
  static KeywordFile read(const QString& path);
  static KeywordFile from_text(const QByteArray& bytes);

  // The key names of `section` in file order, as far as the 2048-character
  // buffer of the profile reader holds them (each with its NUL).
  std::vector<QString> key_names(const QString& section) const;
  // The value of `key`, at most `size` - 1 characters.
  QString value(const QString& section, const QString& key, int size) const;

 private:
  struct Section {
    std::vector<std::pair<QString, QString>> entries;  // key, value in file order
  };
  std::vector<std::pair<QString, Section>> sections_;
  const Section* find(const QString& section) const;
};

// "R,G,B", each part 1 to 3 digits, each kept to its low 8 bits; false for
// any other text.
bool parse_colour_value(const QString& text, std::uint32_t* colour);

enum class ColouringKind { CommandOrModel, Output };

// The keyword list of a view: one blank, then every key of its list section
// ("Keywords"; "Colors" in the output view), each followed by one blank.
QString load_keyword_list(const KeywordFile& file, ColouringKind kind);
// True when `list` holds " word " (exact case).
bool is_keyword(const QString& list, const QString& word);
// The colour of a keyword: command and model views look its colour name up
// in "Keywords" and that name's value in "Colors"; the output view reads
// "Colors" directly. A value not of the form "R,G,B" gives `plain`.
std::uint32_t keyword_colour(const KeywordFile& file, ColouringKind kind, const QString& word,
                             std::uint32_t plain);

struct ColouringRules {
  ColouringKind kind = ColouringKind::CommandOrModel;
  QChar commentChar = QLatin1Char('!');
  QString quoteChars;  // "'" in the command and model views; empty in the output view
  std::uint32_t commentColour = 0x008000;
  std::uint32_t stringColour = 0;
  std::uint32_t plainColour = 0;
  QString keywordList = QStringLiteral(" ");
};

// One painted range [start, end) with its colour.
struct ColourRange {
  int start = 0;
  int end = 0;
  std::uint32_t colour = 0;
  bool operator==(const ColourRange&) const = default;
};

// Colours text[start, end) (positions of `text`, a line break one position):
// comments, quoted strings, keywords, and the gaps between them in the plain
// colour. The ranges cover [start, end) in order. `file` gives the keywords'
// colours (read once per pass by the caller).
std::vector<ColourRange> colourize_ranges(const QString& text, int start, int end,
                                          const ColouringRules& rules, const KeywordFile& file);

// Letters of the scan: ASCII and Latin-1 letters and "_" start a word;
// digits 0-9 continue it.
bool is_word_start(QChar c);
bool is_word_char(QChar c);
