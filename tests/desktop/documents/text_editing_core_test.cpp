// The text windows' core without a window: undo snapshots, the keyword
// file and the colouring scan, and the plain text files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "documents/keyword_colouring.h"
#include "documents/text_file.h"
#include "documents/undo_snapshots.h"

namespace {

// A document whose whole state is one text.
class TextHistory : public CUndo {
 public:
  // The tests below rely on the 4: it is the number of steps Undo can go back.
  TextHistory() : CUndo(4, 32768) {}
  QString text;
  // One method serves both directions. When storing, the text goes out as UTF-8 bytes; otherwise
  // the same bytes replace the text, which is how an Undo or Redo becomes visible to the tests.
  void Serialize(SnapshotArchive& ar) override {
    if (ar.IsStoring())
      ar.bytes() = text.toUtf8();
    else
      text = QString::fromUtf8(ar.bytes());
  }
  void DeleteContents() override { text.clear(); }
  // The checkpoint comes after the change, so each snapshot already holds the new character. The
  // state before the first keystroke is kept only if the test calls CheckPoint beforehand.
  void type(QChar c) {
    text += c;
    CheckPoint();
  }
};

TEST(UndoSnapshots, AnOpenedDocumentHasNothingToUndo) {
  TextHistory h;
  // This single snapshot is the current state itself, so there is no earlier one to go back to.
  h.CheckPoint();
  EXPECT_FALSE(h.CanUndo());
  EXPECT_FALSE(h.CanRedo());
}

TEST(UndoSnapshots, FourStepsBackAfterSixCharacters) {
  TextHistory h;
  h.CheckPoint();  // opened, empty
  for (QChar c : QStringLiteral("abcdef")) h.type(c);
  // The opening and six characters make seven states, of which five remain: "ab" up to "abcdef".
  // That is the current state plus four to step back to.
  EXPECT_EQ(h.undo_count(), 5u);
  for (int i = 0; i < 4; ++i) h.Undo();
  EXPECT_EQ(h.text, QStringLiteral("ab"));
  EXPECT_FALSE(h.CanUndo());
  h.Undo();  // a fifth does nothing
  EXPECT_EQ(h.text, QStringLiteral("ab"));
  // As many Redo steps as Undo steps, in reverse order.
  for (const char* want : {"abc", "abcd", "abcde", "abcdef"}) {
    ASSERT_TRUE(h.CanRedo());
    h.Redo();
    EXPECT_EQ(h.text, QString::fromLatin1(want));
  }
  EXPECT_FALSE(h.CanRedo());
}

TEST(UndoSnapshots, TypingAfterUndoEndsTheRedoHistory) {
  TextHistory h;
  h.CheckPoint();
  for (QChar c : QStringLiteral("abc")) h.type(c);
  h.Undo();
  h.Undo();
  EXPECT_EQ(h.text, QStringLiteral("a"));
  // The text is "a" here, with "ab" and "abc" still ahead as redo steps. The new snapshot "ax"
  // takes their place, so the later Redo leads to "ax" and not to "ab".
  h.type(QLatin1Char('x'));
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.text, QStringLiteral("ax"));
  h.Undo();
  EXPECT_EQ(h.text, QStringLiteral("a"));
  h.Redo();
  EXPECT_EQ(h.text, QStringLiteral("ax"));
}

TEST(UndoSnapshots, AHistoryWithoutAFirstSnapshotNeedsTwoKeystrokes) {
  TextHistory h;
  // Without an opening snapshot, "a" is the oldest state known, and the empty text before it can't
  // be reached. Only the second keystroke leaves something to return to.
  h.type(QLatin1Char('a'));
  EXPECT_FALSE(h.CanUndo());
  h.type(QLatin1Char('b'));
  ASSERT_TRUE(h.CanUndo());
  h.Undo();
  EXPECT_EQ(h.text, QStringLiteral("a"));
}

const char kKeywordFixture[] = "[Keywords]\nEQUATIONS=Blue\n[Colors]\nBlue=0,0,255\nERROR=255,0,0\nBad=1,2\n";

ColouringRules command_rules(const KeywordFile& file) {
  ColouringRules r;
  r.quoteChars = QStringLiteral("'");
  // This kind lists the names in [Keywords]; Output, used further down, lists those in [Colors].
  r.keywordList = load_keyword_list(file, ColouringKind::CommandOrModel);
  return r;
}

// The colour of the character at `pos` after a scan of the whole text.
std::uint32_t colour_at(const std::vector<ColourRange>& ranges, int pos) {
  for (const ColourRange& r : ranges)
    if (pos >= r.start && pos < r.end) return r.colour;
  // The failure is recorded without leaving the test, because the function has to return a value.
  // The value returned is wider than a 24-bit colour, so the caller's comparison fails as well.
  ADD_FAILURE() << "position " << pos << " not painted";
  return 0xFFFFFFFF;
}

TEST(KeywordColouring, CommandViewWordsCommentsAndStrings) {
  const KeywordFile file = KeywordFile::from_text(kKeywordFixture);
  const ColouringRules rules = command_rules(file);
  EXPECT_EQ(rules.keywordList, QStringLiteral(" EQUATIONS "));
  const QString text = QStringLiteral("/EQUATIONS 'a!b' equations XEQUATIONS 2EQUATIONS EQUATIONS= !x");
  const auto ranges = colourize_ranges(text, 0, static_cast<int>(text.size()), rules, file);
  // The ranges cover the text in order.
  int next = 0;
  for (const ColourRange& r : ranges) {
    // Since next is the end of the range before, equality here rules out both gaps and overlaps.
    EXPECT_EQ(r.start, next);
    EXPECT_LT(r.start, r.end);
    next = r.end;
  }
  EXPECT_EQ(next, text.size());
  const std::uint32_t blue = 16711680;  // 255 * 65536
  struct Case {
    const char* token;
    // Counted from 0 over plain substring matches. Occurrence 1 of EQUATIONS is the one inside
    // XEQUATIONS, which has its own row; 2 is the one after the digit and 3 the one before the
    // equals sign.
    int occurrence;
    std::uint32_t colour;
  } cases[] = {
      {"EQUATIONS", 0, blue}, {"EQUATIONS", 2, blue}, {"EQUATIONS", 3, blue}, {"/", 0, 0}, {" ", 0, 0},
      {"'a!b'", 0, 0},        {"equations", 0, 0},    {"XEQUATIONS", 0, 0},   {"2", 0, 0}, {"=", 0, 0},
      {"!x", 0, 32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    qsizetype at = -1;
    // Starting at -1 makes the first search begin at 0; each further one begins a character past
    // the last match.
    for (int k = 0; k <= c.occurrence; ++k) at = text.indexOf(QString::fromLatin1(c.token), at + 1);
    ASSERT_GE(at, 0);
    for (qsizetype p = at; p < at + static_cast<qsizetype>(qstrlen(c.token)); ++p)
      EXPECT_EQ(colour_at(ranges, static_cast<int>(p)), c.colour);
  }
}

TEST(KeywordColouring, AnUnclosedQuoteEndsAtTheLineEnd) {
  const KeywordFile file = KeywordFile::from_text(kKeywordFixture);
  ColouringRules rules = command_rules(file);
  // A colour of its own is needed, because strings otherwise come out as 0, the same as ordinary
  // text.
  rules.stringColour = 0x112233;
  const QString text = QStringLiteral("'open !x\nEQUATIONS");
  const auto ranges = colourize_ranges(text, 0, static_cast<int>(text.size()), rules, file);
  // The line end is at 8, so 6 is still in the unclosed string and 9 is the first letter of the
  // next line.
  EXPECT_EQ(colour_at(ranges, 6), 0x112233u);  // "!" inside the string
  EXPECT_EQ(colour_at(ranges, 9), 16711680u);  // the next line scans normally
}

TEST(KeywordColouring, OutputViewReadsColoursDirectlyAndHasNoStrings) {
  const KeywordFile file = KeywordFile::from_text(kKeywordFixture);
  ColouringRules rules;
  rules.kind = ColouringKind::Output;
  rules.keywordList = load_keyword_list(file, ColouringKind::Output);
  EXPECT_EQ(rules.keywordList, QStringLiteral(" Blue ERROR Bad "));
  const QString text = QStringLiteral("*** ERROR *** it's Bad");
  const auto ranges = colourize_ranges(text, 0, static_cast<int>(text.size()), rules, file);
  // Position 4 is the E of ERROR, and 255,0,0 has its red in the low byte.
  EXPECT_EQ(colour_at(ranges, 4), 255u);
  EXPECT_EQ(colour_at(ranges, static_cast<int>(text.indexOf(QLatin1Char('\'')) + 1)), 0u);
  EXPECT_EQ(colour_at(ranges, static_cast<int>(text.indexOf(QStringLiteral("Bad")))),
            0u);  // "1,2" is no colour
}

TEST(KeywordColouring, ColourValues) {
  struct Case {
    const char* text;
    bool ok;
    // The first number goes into the low byte: 1,2,3 gives 0x030201. A three-digit 256 is accepted
    // and comes out as 0, while the four-digit 1000 is refused.
    std::uint32_t colour;
  } cases[] = {{"0,0,255", true, 0xFF0000}, {"255,0,0", true, 0xFF}, {"1,2,3", true, 0x030201},
               {"256,0,0", true, 0},        {"1,2", false, 0},       {"1,2,3,4", false, 0},
               {"1000,0,0", false, 0},      {"a,0,0", false, 0},     {"", false, 0},
               {",0,0", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // No row expects 7, so a successful parse that failed to write its result would be noticed.
    std::uint32_t v = 7;
    EXPECT_EQ(parse_colour_value(QString::fromLatin1(c.text), &v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.colour);
    }
  }
}

TEST(KeywordColouring, MissingFileLeavesASingleBlank) {
  const KeywordFile file = KeywordFile::read(QStringLiteral("/nonexistent/zavmodel.ini"));
  EXPECT_EQ(load_keyword_list(file, ColouringKind::CommandOrModel), QStringLiteral(" "));
}

TEST(KeywordColouring, SectionAndKeyNamesIgnoreCase) {
  const KeywordFile file = KeywordFile::from_text("[keywords]\nTitle=blue\n[COLORS]\nBLUE=0,0,255\n");
  // Two lookups have to ignore case: TITLE finds Title, and its value blue then finds BLUE. The
  // last argument is the colour returned for a key that isn't there.
  EXPECT_EQ(keyword_colour(file, ColouringKind::CommandOrModel, QStringLiteral("TITLE"), 5), 0xFF0000u);
  EXPECT_EQ(keyword_colour(file, ColouringKind::CommandOrModel, QStringLiteral("MISSING"), 5), 5u);
}

TEST(KeywordColouring, KeyNamesBeyondTheBufferAreNotSeen) {
  QByteArray text = "[Keywords]\n";
  // The zero padding makes the names equally long, 10 characters and one to end each, so 186 of
  // them take 2046 and one more would not fit.
  for (int i = 0; i < 300; ++i) text += "KEYWORD" + QByteArray::number(i).rightJustified(3, '0') + "=Blue\n";
  const KeywordFile file = KeywordFile::from_text(text);
  // 11 characters a name: 186 names fit in 2047 characters.
  EXPECT_EQ(file.key_names(QStringLiteral("Keywords")).size(), 186u);
}

TEST(TextFiles, CrLfFilesKeepTheirLineEnds) {
  // The length counts the bytes by hand; 0xE9 must become one character and return as the same
  // single byte.
  const QByteArray bytes("A\r\nB\xE9\r\n", 7);
  const TextFileContents t = decode_text_file(bytes);
  EXPECT_EQ(t.text, QStringLiteral("A\nB\u00e9\n"));
  EXPECT_TRUE(t.crlf);
  EXPECT_EQ(encode_text_file(t.text, t.crlf), bytes);
}

TEST(TextFiles, LineEndsAndZeroBytes) {
  struct Case {
    QByteArray bytes;
    const char* text;
    // In these rows the first line end decides: a lone CR before a CR LF gives false, a CR LF
    // before a lone LF gives true. Text stops at a zero byte, and empty input gives false.
    bool crlf;
  } cases[] = {{QByteArray("a\nb"), "a\nb", false},
               {QByteArray("a\rb\r\nc"), "a\nb\nc", false},
               {QByteArray("a\r\nb\nc"), "a\nb\nc", true},
               {QByteArray("ab\0cd", 5), "ab", false},
               {QByteArray(), "", false}};
  for (const Case& c : cases) {
    const TextFileContents t = decode_text_file(c.bytes);
    EXPECT_EQ(t.text, QString::fromLatin1(c.text));
    EXPECT_EQ(t.crlf, c.crlf);
  }
  // A character without a single-byte form, here the euro sign, is written as a question mark; the
  // paragraph separator is written as a line feed.
  EXPECT_EQ(encode_text_file(QStringLiteral("x\u20ACy\u2029z"), false), QByteArray("x?y\nz"));
}

TEST(TextFiles, ReadingNeedsAWritableFileWhenAsked) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("r.out"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("report");
  f.close();
  QFile::setPermissions(path, QFileDevice::ReadOwner);
  QByteArray bytes;
  EXPECT_TRUE(read_text_file(path, false, &bytes));
  EXPECT_EQ(bytes, QByteArray("report"));
  // Root passes the permission check, so the refusal can only be expected for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(read_text_file(path, true, &bytes));
  }
  EXPECT_FALSE(read_text_file(dir.filePath(QStringLiteral("none.out")), false, &bytes));
  // A folder is refused just as a missing file is.
  EXPECT_FALSE(read_text_file(dir.path(), false, &bytes));
}

}  // namespace
