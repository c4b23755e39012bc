/*
 * Lets callers edit a QTextEdit by character position, turning offsets into QTextCursor
 * selections, and colour references and twips into Qt formats and back. Formatting is read by
 * collecting the runs of a range with formats_of and converting them with from_qt; masked
 * formatting is written by building a partial format in to_qt and merging it. textCursor() hands
 * out a copy, so a moved or changed cursor reaches the widget through setTextCursor. Lines are
 * text blocks, which match the lines on screen because wrapping is off.
 */
#include "platform/rich_edit_view.h"

#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QVector>

// Red sits in the low byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor colour_from_ref(std::uint32_t ref) {
  return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                static_cast<int>((ref >> 16) & 0xFF));
}

// Inverse of colour_from_ref for the three colour bytes; alpha is dropped, so the top byte is
// always 0.
std::uint32_t ref_from_colour(const QColor& c) {
  return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
         (static_cast<std::uint32_t>(c.blue()) << 16);
}

namespace {

// Heights are kept in twips and Qt takes points: 200 twips are 10 points.
constexpr double kTwipsPerPoint = 20.0;
// The property that marks a double underline (drawn single).
constexpr int kUnderlineTypeProperty = QTextFormat::UserProperty + 1;

// Leaves the mask at 0 and charSet and pitchAndFamily at their defaults; callers set the mask
// themselves.
RichCharFormat from_qt(const QTextCharFormat& f) {
  RichCharFormat r;
  r.bold = f.fontWeight() >= QFont::Bold;
  r.italic = f.fontItalic();
  r.underline = f.fontUnderline();
  r.strikeOut = f.fontStrikeOut();
  r.subscript = f.verticalAlignment() == QTextCharFormat::AlignSubScript;
  r.superscript = f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
  // A run counts as automatic when it has no foreground property at all, so explicit black stays
  // distinct from it although both have colour 0.
  r.autoColour = !f.hasProperty(QTextFormat::ForegroundBrush);
  r.colour = r.autoColour ? 0 : ref_from_colour(f.foreground().color());
  r.backColour =
      f.hasProperty(QTextFormat::BackgroundBrush) ? ref_from_colour(f.background().color()) : 0xFFFFFF;
  // Adding 0.5 rounds to the nearest twip: 8.33 points are 166.6 twips and become 167. A format
  // without a point size yields 0, which to_qt then skips.
  r.heightTwips = static_cast<int>(f.fontPointSize() * kTwipsPerPoint + 0.5);
  const QStringList families = f.fontFamilies().toStringList();
  r.faceName = families.isEmpty() ? QString() : families.constFirst();
  r.underlineType = f.hasProperty(kUnderlineTypeProperty) ? f.intProperty(kUnderlineTypeProperty) : 255;
  return r;
}

// Starts from an empty format and sets properties for masked attributes alone, so merging the
// result leaves the text's other attributes as they were.
QTextCharFormat to_qt(const RichCharFormat& r) {
  QTextCharFormat f;
  if (r.mask & RichCharFormat::kBold) f.setFontWeight(r.bold ? QFont::Bold : QFont::Normal);
  if (r.mask & RichCharFormat::kItalic) f.setFontItalic(r.italic);
  if (r.mask & RichCharFormat::kUnderline) f.setFontUnderline(r.underline);
  if (r.mask & RichCharFormat::kStrikeOut) f.setFontStrikeOut(r.strikeOut);
  if (r.mask & RichCharFormat::kColour) {
    if (r.autoColour)
      f.clearForeground();
    else
      f.setForeground(colour_from_ref(r.colour));
  }
  if (r.mask & RichCharFormat::kBackColour) f.setBackground(colour_from_ref(r.backColour));
  if (r.mask & RichCharFormat::kSize && r.heightTwips > 0) f.setFontPointSize(r.heightTwips / kTwipsPerPoint);
  if (r.mask & RichCharFormat::kFace && !r.faceName.isEmpty()) {
    f.setFontFamilies({r.faceName});
    // The low bit of pitchAndFamily selects fixed pitch; it is applied together with the face, not
    // by itself.
    f.setFontFixedPitch(r.pitchAndFamily & 1);
  }
  // One mask bit covers both flags: subscript wins if both are set, and neither returns the text
  // to the baseline.
  if (r.mask & RichCharFormat::kOffset)
    f.setVerticalAlignment(r.subscript     ? QTextCharFormat::AlignSubScript
                           : r.superscript ? QTextCharFormat::AlignSuperScript
                                           : QTextCharFormat::AlignNormal);
  if (r.mask & RichCharFormat::kUnderlineType) f.setProperty(kUnderlineTypeProperty, r.underlineType);
  return f;
}

// The formats of the characters of [start, end).
QVector<QTextCharFormat> formats_of(const QTextDocument* doc, long start, long end) {
  // Holds one entry per run of equal format, not per character. It is never returned empty, which
  // GetCharFormat relies on when it takes the first entry.
  QVector<QTextCharFormat> out;
  if (end <= start) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(static_cast<int>(start));
    out.push_back(c.charFormat());
    return out;
  }
  for (QTextBlock b = doc->findBlock(static_cast<int>(start)); b.isValid() && b.position() < end;
       b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Skips runs that merely touch the range: for [5, 7), a run covering 0 to 5 ends at the
      // start and is left out.
      if (frag.position() + frag.length() <= start || frag.position() >= end) continue;
      out.push_back(frag.charFormat());
    }
    // The line break of a block inside the range takes the block's format.
    if (b.position() + b.length() - 1 >= start && b.position() + b.length() - 1 < end && out.isEmpty())
      out.push_back(b.charFormat());
  }
  // Reached when neither a run nor a line break supplied a format; the cursor's format at start
  // stands in.
  if (out.isEmpty()) {
    QTextCursor c(const_cast<QTextDocument*>(doc));
    c.setPosition(static_cast<int>(start));
    out.push_back(c.charFormat());
  }
  return out;
}

}  // namespace

CRichEditView::CRichEditView() {
  setAcceptRichText(false);
  // The line methods count blocks, so wrapping must stay off for a block to be one visible line.
  setLineWrapMode(QTextEdit::NoWrap);
  setWordWrapMode(QTextOption::NoWrap);
}

CRichEditView::~CRichEditView() = default;

QString CRichEditView::GetWindowText() const { return document()->toPlainText(); }

void CRichEditView::SetWindowText(const QString& text) {
  // Taken before the text is replaced, so that the new text can be given the format that was
  // current until then.
  const QTextCharFormat f = currentCharFormat();
  setPlainText(text);
  QTextCursor c(document());
  c.select(QTextCursor::Document);
  c.setCharFormat(f);
  c.clearSelection();
  c.setPosition(0);
  setTextCursor(c);
}

// Qt counts the closing paragraph separator too: an empty document has a count of 1 and so length
// 0.
int CRichEditView::GetTextLength() const { return document()->characterCount() - 1; }

// The pair comes back in ascending order whichever way the selection was made; both equal the
// caret position when nothing is selected.
void CRichEditView::GetSel(long& start, long& end) const {
  const QTextCursor c = textCursor();
  start = c.selectionStart();
  end = c.selectionEnd();
}

// Negative or too large values mean the end of the text: (0, -1) selects everything, (-1, -1) puts
// the caret at the end. With start above end, the caret lands before the anchor.
void CRichEditView::SetSel(long start, long end) {
  const long n = GetTextLength();
  if (start < 0) start = n;
  if (end < 0 || end > n) end = n;
  if (start > n) start = n;
  QTextCursor c(document());
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

QString CRichEditView::GetSelText() const {
  QString s = textCursor().selectedText();
  // Qt separates paragraphs with U+2029 in selected text. Swapping one character for one keeps
  // offsets in the string in step with document positions.
  s.replace(QChar(0x2029), QLatin1Char('\n'));
  return s;
}

void CRichEditView::ReplaceSel(const QString& text) {
  QTextCursor c = textCursor();
  c.insertText(text);
  setTextCursor(c);
}

void CRichEditView::HideSelection(bool hide) {
  QPalette p = palette();
  if (hide) {
    // The selection stays in place and is merely painted in the normal text and background
    // colours.
    p.setColor(QPalette::Highlight, p.color(QPalette::Base));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Text));
  } else {
    p = style()->standardPalette();
  }
  setPalette(p);
}

int CRichEditView::GetLineCount() const { return document()->blockCount(); }

int CRichEditView::LineFromChar(long pos) const {
  if (pos < 0) return textCursor().blockNumber();
  return document()->findBlock(static_cast<int>(pos)).blockNumber();
}

long CRichEditView::LineIndex(int line) const {
  const QTextBlock b = document()->findBlockByNumber(line);
  return b.isValid() ? b.position() : -1;
}

int CRichEditView::LineLength(int line) const {
  const QTextBlock b = document()->findBlockByNumber(line);
  // A block's length includes its separator, hence the minus 1; a line that doesn't exist reports
  // 0, the same as an empty one.
  return b.isValid() ? b.length() - 1 : 0;
}

long CRichEditView::FindText(long from, long to, const QString& what) const {
  if (what.isEmpty()) return -1;
  QTextCursor c(document());
  c.setPosition(static_cast<int>(std::min<long>(from, GetTextLength())));
  const QTextCursor hit = document()->find(what, c);
  // The whole match must fit before `to`: a hit covering 4 to 7 is rejected when `to` is 6.
  if (hit.isNull() || hit.selectionEnd() > to) return -1;
  return hit.selectionStart();
}

namespace {

QTextDocument::FindFlags find_flags(const FindRequest& r) {
  QTextDocument::FindFlags flags;
  if (r.matchCase) flags |= QTextDocument::FindCaseSensitively;
  if (r.wholeWord) flags |= QTextDocument::FindWholeWords;
  if (!r.down) flags |= QTextDocument::FindBackward;
  return flags;
}

}  // namespace

bool CRichEditView::FindNext(const FindRequest& request) {
  if (request.what.isEmpty()) return false;
  long s = 0, e = 0;
  GetSel(s, e);
  QTextCursor from(document());
  // Starting beyond the current selection in the search direction keeps a repeated call from
  // finding the same hit again.
  from.setPosition(static_cast<int>(request.down ? e : s));
  const QTextCursor hit = document()->find(request.what, from, find_flags(request));
  if (hit.isNull()) return false;
  setTextCursor(hit);
  ensureCursorVisible();
  return true;
}

// Repeats the search from the selection's start and requires the hit to cover exactly the
// selection, so the case and whole-word options apply as in FindNext. The direction is forced
// forward because a backward search would look at the text before the selection.
bool CRichEditView::SelectionMatches(const FindRequest& request) const {
  long s = 0, e = 0;
  GetSel(s, e);
  if (s == e || request.what.isEmpty()) return false;
  QTextCursor from(document());
  from.setPosition(static_cast<int>(s));
  FindRequest forward = request;
  forward.down = true;
  const QTextCursor hit = document()->find(request.what, from, find_flags(forward));
  return !hit.isNull() && hit.selectionStart() == s && hit.selectionEnd() == e;
}

int CRichEditView::ReplaceAll(const FindRequest& request, const QString& with) {
  if (request.what.isEmpty()) return 0;
  FindRequest forward = request;
  forward.down = true;
  QTextCursor edit(document());
  // Groups all replacements into a single undo step; it must be paired with the endEditBlock after
  // the loop.
  edit.beginEditBlock();
  int count = 0;
  QTextCursor at(document());
  for (;;) {
    const QTextCursor hit = document()->find(request.what, at, find_flags(forward));
    if (hit.isNull()) break;
    QTextCursor replace = hit;
    replace.insertText(with);  // keeps the format of the replaced text's start
    // Continues after the inserted text, so replacing "a" with "aa" doesn't match its own output
    // and the loop ends.
    at = replace;
    ++count;
  }
  edit.endEditBlock();
  if (count > 0) setTextCursor(at);
  return count;
}

// Values come from the first run, and a mask bit is cleared when a later run differs. A bold run
// followed by a plain one returns bold true with kBold cleared, so check the mask before trusting
// a value.
RichCharFormat CRichEditView::GetCharFormat(long start, long end) const {
  const QVector<QTextCharFormat> all = formats_of(document(), start, end);
  RichCharFormat r = from_qt(all.front());
  r.mask = ~0u;
  for (const QTextCharFormat& qf : all) {
    const RichCharFormat o = from_qt(qf);
    if (o.bold != r.bold) r.mask &= ~RichCharFormat::kBold;
    if (o.italic != r.italic) r.mask &= ~RichCharFormat::kItalic;
    if (o.underline != r.underline) r.mask &= ~RichCharFormat::kUnderline;
    if (o.strikeOut != r.strikeOut) r.mask &= ~RichCharFormat::kStrikeOut;
    // The flag is compared as well as the colour because automatic and explicit black both carry
    // colour 0.
    if (o.autoColour != r.autoColour || o.colour != r.colour) r.mask &= ~RichCharFormat::kColour;
    if (o.heightTwips != r.heightTwips) r.mask &= ~RichCharFormat::kSize;
    if (o.faceName != r.faceName) r.mask &= ~RichCharFormat::kFace;
    if (o.subscript != r.subscript || o.superscript != r.superscript) r.mask &= ~RichCharFormat::kOffset;
    if (o.underlineType != r.underlineType) r.mask &= ~RichCharFormat::kUnderlineType;
    if (o.backColour != r.backColour) r.mask &= ~RichCharFormat::kBackColour;
  }
  return r;
}

void CRichEditView::SetCharFormat(long start, long end, const RichCharFormat& format) {
  QTextCursor c(document());
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  // Without a range there is no text to reformat, so the attributes go into the caret's own
  // format, for text inserted there next. The merge works on a copy, so setTextCursor must put it
  // back.
  if (start == end) {
    QTextCursor t = textCursor();
    t.mergeCharFormat(to_qt(format));
    setTextCursor(t);
    return;
  }
  c.mergeCharFormat(to_qt(format));
}

RichCharFormat CRichEditView::GetSelectionCharFormat() const {
  long s = 0, e = 0;
  GetSel(s, e);
  if (s == e) {
    // At a caret, the current format also includes attributes set for typing but not yet used by
    // any text.
    RichCharFormat r = from_qt(currentCharFormat());
    r.mask = ~0u;
    return r;
  }
  return GetCharFormat(s, e);
}

void CRichEditView::SetSelectionCharFormat(const RichCharFormat& format) {
  long s = 0, e = 0;
  GetSel(s, e);
  SetCharFormat(s, e, format);
}

// Ignores the mask. The font goes to the document default, the widget, the typing format and the
// existing text, where merging keeps the colours.
void CRichEditView::SetDefaultCharFormat(const RichCharFormat& format) {
  QFont font(format.faceName);
  // Steers Qt toward a monospaced substitute when the named face isn't available.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSizeF(format.heightTwips / kTwipsPerPoint);
  font.setBold(format.bold);
  font.setItalic(format.italic);
  document()->setDefaultFont(font);
  setFont(font);
  QTextCharFormat f;
  f.setFont(font);
  setCurrentCharFormat(f);
  QTextCursor c(document());
  c.select(QTextCursor::Document);
  c.mergeCharFormat(f);
}

void CRichEditView::SetColourAndPlain(long start, long end, std::uint32_t colour) {
  // An empty range must stop here, as formats_of would still return a format for it.
  if (start >= end) return;
  bool done = true;
  for (const QTextCharFormat& f : formats_of(document(), start, end)) {
    // Automatic colour counts as different even when black is requested, because the colour must
    // be set explicitly. The first run that differs settles the check; if none does, the document
    // isn't touched.
    if (!f.hasProperty(QTextFormat::ForegroundBrush) || ref_from_colour(f.foreground().color()) != colour ||
        f.fontWeight() >= QFont::Bold) {
      done = false;
      break;
    }
  }
  if (done) return;
  QTextCharFormat f;
  f.setForeground(colour_from_ref(colour));
  f.setFontWeight(QFont::Normal);
  QTextCursor c(document());
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
  c.mergeCharFormat(f);
}

// Reads the single character at pos; 0 stands for both automatic colour and black.
std::uint32_t CRichEditView::ColourAt(long pos) const {
  const RichCharFormat f = GetCharFormat(pos, pos + 1);
  return f.autoColour ? 0 : f.colour;
}

bool CRichEditView::BoldAt(long pos) const { return GetCharFormat(pos, pos + 1).bold; }

void CRichEditView::SetBackgroundColor(std::uint32_t colour) {
  QPalette p = palette();
  p.setColor(QPalette::Base, colour_from_ref(colour));
  setPalette(p);
}

// Converts twips to pixels at the screen's resolution: 720 twips at 96 dpi are 48 pixels. The
// spacing repeats along the line, so the count isn't used.
void CRichEditView::SetTabStopsTwips(int every, int /*count*/) {
  // One tab stop every `every` twips; at 1440 twips an inch.
  setTabStopDistance(every * logicalDpiX() / 1440.0);
}
