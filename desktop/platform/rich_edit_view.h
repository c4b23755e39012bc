// CRichEditView: the rich-edit control of the text windows over QTextEdit,
// with the operations the views use in the control's terms: character
// positions (a line break is one position), lines counted from 0, character
// formats with a validity mask, heights in twips (1440 an inch).
#pragma once

#include <QTextEdit>
#include <cstdint>

#include "platform/document.h"
#include "platform/find_replace_dialog.h"

// A character format and which of its attributes hold over the whole range
// it was read from (the mask); on applying, only masked attributes change.
struct RichCharFormat {
  enum Mask : std::uint32_t {
    kBold = 1u << 0,
    kItalic = 1u << 1,
    kUnderline = 1u << 2,
    kStrikeOut = 1u << 3,
    kColour = 1u << 4,
    kFace = 1u << 5,
    kSize = 1u << 6,
    kCharSet = 1u << 7,
    kOffset = 1u << 8,  // sub- and superscript
    kUnderlineType = 1u << 9,
    kBackColour = 1u << 10,
  };
  std::uint32_t mask = 0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool subscript = false;
  bool superscript = false;
  bool autoColour = true;
  std::uint32_t colour = 0;  // 0x00BBGGRR
  std::uint32_t backColour = 0xFFFFFF;
  int heightTwips = 200;
  QString faceName;
  int charSet = 1;
  int pitchAndFamily = 0;
  int underlineType = 255;  // 255 single, 3 double (drawn single)
};

// COLORREF values and QColor.
QColor colour_from_ref(std::uint32_t ref);
std::uint32_t ref_from_colour(const QColor& colour);

class CRichEditView : public QTextEdit, public CView {
  Q_OBJECT
 public:
  CRichEditView();
  ~CRichEditView() override;

  // Text and selection.
  QString GetWindowText() const;
  void SetWindowText(const QString& text);
  int GetTextLength() const;
  void GetSel(long& start, long& end) const;
  void SetSel(long start, long end);
  QString GetSelText() const;
  // Replaces the selection (the caret after the new text).
  void ReplaceSel(const QString& text);
  void HideSelection(bool hide);

  // Lines.
  int GetLineCount() const;
  int LineFromChar(long pos) const;  // -1: the caret's line
  long LineIndex(int line) const;    // first character of `line`, -1 when none
  int LineLength(int line) const;
  int CaretLine() const { return LineFromChar(-1); }

  // Case-insensitive search for `what` in [from, to); -1 when not found.
  long FindText(long from, long to, const QString& what) const;
  // The search of the Find and Replace dialogs: from the end of the
  // selection toward the end of the text, or from its start toward the
  // beginning; no wrap-around. Selects the hit; false, and the selection
  // unchanged, when there is none.
  bool FindNext(const FindRequest& request);
  // Whether the selection is an occurrence of what `request` looks for.
  bool SelectionMatches(const FindRequest& request) const;
  // Replaces every occurrence from the start of the text, as one edit of
  // the control, and leaves the caret after the last; the count replaced.
  int ReplaceAll(const FindRequest& request, const QString& with);

  // Character formats of [start, end) (a caret reads the character before it).
  RichCharFormat GetCharFormat(long start, long end) const;
  void SetCharFormat(long start, long end, const RichCharFormat& format);
  RichCharFormat GetSelectionCharFormat() const;
  void SetSelectionCharFormat(const RichCharFormat& format);
  void SetDefaultCharFormat(const RichCharFormat& format);
  // The colour and boldness of one range: colour set (automatic colour
  // off) and bold off, unless it already has both throughout.
  void SetColourAndPlain(long start, long end, std::uint32_t colour);
  std::uint32_t ColourAt(long pos) const;
  bool BoldAt(long pos) const;

  void SetBackgroundColor(std::uint32_t colour);
  void SetTabStopsTwips(int every, int count);
  void SetPageMargins(int twips) { m_marginTwips = twips; }
  int PageMarginTwips() const { return m_marginTwips; }
  // The paper the text is laid out for: US Letter, 8.5 by 11 inches.
  int PaperWidthTwips() const { return 12240; }

 private:
  int m_marginTwips = 720;
};
