/*
 * Drives an editor that colours its text as the user types and offers the menu commands for
 * finding, formatting, zooming and printing. A key press is classified before the control handles
 * it, and OnChar then takes an undo snapshot and recolours only the lines that change can have
 * touched. Both halves share lastChangeKind and the saved selection, so classification has to come
 * first. Edits made by the Replace dialog bypass the keyboard and do their own snapshot and
 * colouring. While a colouring pass runs, the colorizing flag is 1, so that format changes are not
 * taken for edits.
 */
#include "documents/text_views.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <utility>

#include "common/preference_set.h"
#include "datasheet/document_lookup.h"
#include "documents/text_documents.h"
#include "documents/text_editor_dialogs.h"
#include "documents/text_editor_rules.h"
#include "platform/choosers.h"
#include "platform/frame_services.h"
#include "platform/help_viewer.h"
#include "platform/message_box.h"
#include "platform/modal_dialog.h"
#include "platform/resource_ids.h"
#include "services/application_services.h"
#include "services/preference_file.h"
#include "services/ruler_bar.h"
#include "services/ruler_child_frame.h"
#include "services/small_dialogs.h"

namespace {

// Black stands in until the preferences are loaded, and white for the background below.
std::uint32_t preference_text_colour() {
  return thePreferences && thePreferences->general ? thePreferences->general->textColor : 0;
}
std::uint32_t preference_background_colour() {
  return thePreferences && thePreferences->general ? thePreferences->general->textBackgroundColor : 0xFFFFFF;
}

}  // namespace

// ---- CZAVTextView --------------------------------------------------------

CZAVTextView::CZAVTextView(ColouringKind kind) {
  // The kind has to be set before LoadKeywords runs, since it selects the word list.
  rules_.kind = kind;
  setUndoRedoEnabled(false);  // undo is the document's snapshots
  register_editing_commands();
}

CZAVTextView::~CZAVTextView() = default;

// Walks up the parent chain, so it gives null as long as the view sits in no ruler frame. Callers
// must test for that.
CRulerChildFrame* CZAVTextView::ruler_frame() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (auto* f = dynamic_cast<CRulerChildFrame*>(w)) return f;
  return nullptr;
}

void CZAVTextView::ActivateFrame() {
  if (CRulerChildFrame* f = ruler_frame())
    if (QMdiArea* area = f->mdiArea()) area->setActiveSubWindow(f);
}

void CZAVTextView::CloseFrame() {
  if (CRulerChildFrame* f = ruler_frame()) f->close_without_asking();
}

// Fetched anew for each colouring pass, so a changed text colour takes effect at the next pass
// without a new set-up.
std::uint32_t CZAVTextView::plain_colour() const { return preference_text_colour(); }

// Measures are in twips, 1440 to the inch: the 720 margin is half an inch and the 200 font height
// is 10 points. Strings get the ordinary text colour, so only comments (green) and keywords can
// stand out. The keywords come last and rely on the kind given to the constructor.
void CZAVTextView::setup_editor(bool quotes) {
  SetPageMargins(720);
  colorizing = 0;
  lastChangeKind = 0;
  savedSelectionStart = savedSelectionEnd = 0;
  SetCommentStyle(0x008000);
  SetStringStyle(preference_text_colour());
  SetTabStopsTwips(288, 32);
  RichCharFormat f;
  f.faceName = QStringLiteral("Courier New");
  f.heightTwips = 200;
  SetDefaultCharFormat(f);
  SetBackgroundColor(preference_background_colour());
  if (quotes) SetQuoteChars(QStringLiteral("'"));
  SetCommentChar(QLatin1Char('!'));
  LoadKeywords();
}

void CZAVTextView::LoadKeywords() {
  rules_.keywordList = load_keyword_list(KeywordFile::read(get_keyword_ini_path()), rules_.kind);
}

// Recolours [start, end) and does nothing for an empty range. The rules are copied so that the
// current plain colour can be filled in without changing the view's own set.
void CZAVTextView::Colorize(long start, long end) {
  if (start >= end) return;
  // Colour changes also make the text document emit contentsChanged. The views' handlers test this
  // flag and leave the modified mark alone while it is 1, so it must be back at 0 on every way
  // out.
  colorizing = 1;
  // The keyword file is read once a pass; the plain colour at each pass.
  const KeywordFile file = KeywordFile::read(get_keyword_ini_path());
  ColouringRules rules = rules_;
  rules.plainColour = plain_colour();
  const QString text = GetWindowText();
  // Repainting is held back so that the window is drawn once after the pass and not after each
  // range.
  setUpdatesEnabled(false);
  for (const ColourRange& r :
       colourize_ranges(text, static_cast<int>(start), static_cast<int>(end), rules, file))
    SetColourAndPlain(r.start, r.end, r.colour);
  setUpdatesEnabled(true);
  colorizing = 0;
}

// Widens two character positions to whole lines, as a comment or string can reach past the edited
// character. With the text "ab", line break, "cd" and the positions 1 and 4, the range runs from 0
// to 3 + 2 = 5. Negative positions count as 0.
void CZAVTextView::ColorizeLines(long a, long b) {
  const int la = LineFromChar(std::max<long>(a, 0));
  const int lb = LineFromChar(std::max<long>(b, 0));
  const long start = LineIndex(la);
  const long end = LineIndex(lb) + LineLength(lb);
  Colorize(start, end);
}

void CZAVTextView::ColorizeAll() { Colorize(0, GetTextLength()); }

// Records what a key is about to do: 3 for Delete, 4 for Backspace, 2 for a key that carries text,
// 1 for the rest. It must run before the control handles the key, because the saved selection has
// to be the one from before the edit; OnChar uses its start as the beginning of the inserted text.
void CZAVTextView::classify(QKeyEvent* e) {
  const int key = e->key();
  if (key == Qt::Key_Delete)
    lastChangeKind = 3;
  else if (key == Qt::Key_Backspace)
    lastChangeKind = 4;
  else if (!e->text().isEmpty())
    lastChangeKind = 2;
  else
    lastChangeKind = 1;
  if (lastChangeKind != 7) GetSel(savedSelectionStart, savedSelectionEnd);
}

bool CZAVTextView::event(QEvent* e) {
  // The accelerators of Undo and Find Forward reach the frame's commands,
  // not the control's own.
  if (e->type() == QEvent::ShortcutOverride) {
    // Qt asks the focused widget first whether it wants a shortcut for itself. Accepting would
    // deliver the key as an ordinary key press, and the control's own undo, cut or paste would run
    // without the bookkeeping of the registered commands.
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) || k->key() == Qt::Key_F3 ||
        k->matches(QKeySequence::Cut) || k->matches(QKeySequence::Paste)) {
      e->ignore();
      return false;
    }
  }
  return CRichEditView::event(e);
}

void CZAVTextView::keyPressEvent(QKeyEvent* e) {
  classify(e);
  if (!editable()) {
    // The text changes only by a rebuild: the caret may move, nothing else.
    const bool moves = e->key() >= Qt::Key_Home && e->key() <= Qt::Key_PageDown;
    // Home, End, the four arrows, Page Up and Page Down are consecutive in Qt::Key, so a range
    // test covers them. Other keys are dropped here and never reach the control.
    if (moves || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll))
      CRichEditView::keyPressEvent(e);
    return;
  }
  const QString typed = e->text();
  CRichEditView::keyPressEvent(e);
  // Delete and Escape can carry a control character as their text although they type nothing, so
  // they are excluded by key. Backspace carries one too and does go on to OnChar.
  const bool character = !typed.isEmpty() && e->key() != Qt::Key_Delete && e->key() != Qt::Key_Escape;
  if (character) OnChar();
}

void CZAVTextView::keyReleaseEvent(QKeyEvent* e) {
  CRichEditView::keyReleaseEvent(e);
  // Updated on release, when the control has already moved the caret, so plain navigation keys
  // refresh the ribbon as well.
  UpdateStatusRibbon();
}

void CZAVTextView::resizeEvent(QResizeEvent* e) {
  CRichEditView::resizeEvent(e);
  // The formatting rectangle starts 15 pixels in and 5 down.
  setViewportMargins(15, 5, 0, 0);
}

// The snapshot is taken before the colouring. A view without an undo history skips it and is still
// coloured.
void CZAVTextView::OnChar() {
  if (colorizing == 1) return;
  if (CUndo* u = undo_history()) u->CheckPoint();
  long s = 0, e = 0;
  GetSel(s, e);
  if (lastChangeKind == 7 && s == e) lastChangeKind = 6;
  // The kind decides how little can be recoloured. Deletions leave the caret on the line that
  // changed, insertions reach back to where they began, and a kind not listed recolours the whole
  // text.
  switch (lastChangeKind) {
    case 0:
    case 3:
    case 4:
    case 5:
      ColorizeLines(s, e);
      break;
    case 2:
    case 6:
      // Enter typed at position 10 saves 10 and leaves the caret at 11, so both the line that was
      // split off and the new one are coloured.
      ColorizeLines(savedSelectionStart, e);
      break;
    case 7:
      ColorizeLines(s, e);
      if (s > savedSelectionStart)
        ColorizeLines(savedSelectionStart, savedSelectionStart);
      else
        ColorizeLines(savedSelectionEnd, savedSelectionEnd);
      break;
    default:
      ColorizeAll();
      break;
  }
  lastChangeKind = 0;
}

void CZAVTextView::UpdateStatusRibbon() {
  const int line = CaretLine();
  if (CRulerChildFrame* f = ruler_frame()) f->SetCaretText(status_ribbon_text(line, LineLength(line)));
}

void CZAVTextView::OnFindForward() {
  const QString what = GetSelText();
  if (what.isEmpty()) {
    message_box(str::kHighlightToSearch);
    return;
  }
  long s = 0, e = 0;
  GetSel(s, e);
  // The search starts behind the selection so that it does not find the selection itself: "abc"
  // selected at 5 is looked for from 8. It runs to the end of the text and does not wrap round.
  const long start = std::max<long>(0, s + what.size());
  const long hit = FindText(start, GetTextLength(), what);
  if (hit < 0) {
    // The old selection is put back, so the same text can be searched for again.
    SetSel(s, e);
    message_box(str::kTextNotFound);
    return;
  }
  SetSel(hit, hit + what.size());
  ensureCursorVisible();
  lastScrollLine = LineFromChar(start);
}

void CZAVTextView::GotoLine(int line) {
  // Lines beyond the text go to its first or last line.
  const int n = std::clamp(line, 1, std::max(1, GetLineCount()));
  // Line numbers count from 1 here and from 0 in LineIndex: 500 in a text of 40 lines becomes 40
  // and goes to index 39. The inner max keeps the upper bound of the clamp from falling below the
  // lower one.
  const long pos = LineIndex(n - 1);
  SetSel(pos, pos);
  ensureCursorVisible();
}

void CZAVTextView::OnGotoLine() {
  CdlgGotoLine dialog(this);
  if (run_modal(dialog) == QDialog::Accepted) GotoLine(dialog.lineNumber);
}

// Font heights are scaled from the zoom already applied, not from 100. Text of 200 twips goes to
// 300 at 150 percent, and then to 300 * 50 / 150 = 100 at 50 percent. After Cancel zoomPercent is
// still the applied value, so the heights stay as they are.
void CZAVTextView::OnZoom() {
  CZoomDlg dialog(this);
  dialog.m_nZoomPercent = 0;
  if (run_modal(dialog) == QDialog::Accepted) zoomPercent = dialog.m_nZoomPercent;
  SetSel(0, -1);
  RichCharFormat f = GetSelectionCharFormat();
  // Keeps the division below from meeting a zero or negative zoom.
  const int base = appliedZoom > 0 ? appliedZoom : 100;
  if (f.mask & RichCharFormat::kSize) {
    RichCharFormat z;
    z.mask = RichCharFormat::kSize;
    z.heightTwips = f.heightTwips * zoomPercent / base;
    SetSelectionCharFormat(z);
  }
  appliedZoom = zoomPercent;
}

// Undoes the zoom by the inverse ratio: 300 twips at 150 percent become 300 * 100 / 150 = 200.
// Both zoom fields are then reset together, since the next OnZoom divides by appliedZoom.
void CZAVTextView::OnFullView() {
  SetSel(0, -1);
  RichCharFormat f = GetSelectionCharFormat();
  const int base = appliedZoom > 0 ? appliedZoom : 100;
  if (f.mask & RichCharFormat::kSize) {
    RichCharFormat z;
    z.mask = RichCharFormat::kSize;
    z.heightTwips = f.heightTwips * 100 / base;
    SetSelectionCharFormat(z);
  }
  appliedZoom = zoomPercent = 100;
}

void CZAVTextView::OnPageBreak() {
  // The line is noted before the insertion, which moves the caret.
  pageBreakLines.push_back(CaretLine());
  // The average character of a fresh drawing context's font, not the text's.
  const QFontMetrics metrics(QApplication::font());
  ReplaceSel(page_break_text(viewport()->width(), metrics.averageCharWidth()));
}

void CZAVTextView::OnFontDialog() {
  RichCharFormat f = GetSelectionCharFormat();
  CdlgFontSelection dialog(this);
  // The dialog works directly on f, which therefore has to outlive it. Unless OK is chosen, f is
  // simply dropped.
  dialog.charFormat = &f;
  if (run_modal(dialog) == QDialog::Accepted) SetSelectionCharFormat(f);
}

void CZAVTextView::OnTextColour() {
  RichCharFormat f = GetSelectionCharFormat();
  std::uint32_t colour = f.colour;
  if (choose_colour(0, &colour)) f.colour = colour;
  f.autoColour = false;
  // Only the colour is marked as valid, so the font, size and effects read along with it are not
  // written back over a mixed selection.
  f.mask = RichCharFormat::kColour;
  SetSelectionCharFormat(f);
}

void CZAVTextView::OnBackgroundColour() {
  std::uint32_t colour = 0;
  // Cancelling the chooser leaves the selection's format alone.
  if (!choose_colour(0, &colour)) return;
  RichCharFormat f;
  f.mask = RichCharFormat::kBackColour;
  f.backColour = colour;
  SetSelectionCharFormat(f);
}

void CZAVTextView::OnNormal() {
  const RichCharFormat f = GetSelectionCharFormat();
  RichCharFormat n;
  n.mask = 0;
  // Each effect the whole selection agrees on is flipped.
  for (const auto& [bit, effect] : {std::pair{RichCharFormat::kItalic, &RichCharFormat::italic},
                                    std::pair{RichCharFormat::kStrikeOut, &RichCharFormat::strikeOut},
                                    std::pair{RichCharFormat::kUnderline, &RichCharFormat::underline}}) {
    // A missing bit means that the selection is mixed in this effect. It then stays out of the new
    // mask too, and the text keeps its mixture.
    if (!(f.mask & bit)) continue;
    n.mask |= bit;
    n.*effect = !(f.*effect);
  }
  // Sub- and superscript are one attribute here: superscript wins.
  if (f.mask & RichCharFormat::kOffset) {
    // On plain text both flips would come out true; the test of n.superscript then leaves
    // subscript off.
    n.mask |= RichCharFormat::kOffset;
    n.superscript = !f.superscript;
    n.subscript = !f.subscript && !n.superscript;
  }
  SetSelectionCharFormat(n);
}

void CZAVTextView::ToggleUnderline(int type) {
  const RichCharFormat f = GetSelectionCharFormat();
  RichCharFormat n;
  n.mask = RichCharFormat::kUnderline | RichCharFormat::kUnderlineType;
  // A mixed selection is first made uniformly underlined, and a second call then removes the
  // underline.
  n.underline = (f.mask & RichCharFormat::kUnderline) ? !f.underline : true;
  n.underlineType = type;
  SetSelectionCharFormat(n);
}

void CZAVTextView::ToggleOffset(bool superscript) {
  const RichCharFormat f = GetSelectionCharFormat();
  RichCharFormat n;
  n.mask = RichCharFormat::kOffset;
  const bool on = superscript ? f.superscript : f.subscript;
  // Only the requested position is looked at. Asking for superscript on subscript text finds
  // superscript off, so it is switched on, and subscript is cleared because the two flags below
  // can't both be true.
  const bool now = (f.mask & RichCharFormat::kOffset) ? !on : true;
  n.superscript = superscript && now;
  n.subscript = !superscript && now;
  SetSelectionCharFormat(n);
}

void CZAVTextView::ToggleEffect(std::uint32_t bit, bool RichCharFormat::*effect) {
  const RichCharFormat f = GetSelectionCharFormat();
  RichCharFormat n;
  n.mask = bit;
  // The member pointer must name the field that belongs to the bit, as the bit tells whether that
  // field is valid.
  n.*effect = (f.mask & bit) ? !(f.*effect) : true;
  SetSelectionCharFormat(n);
}

void CZAVTextView::OnEditUndo() {
  if (CUndo* u = undo_history()) u->Undo();
  // The views are told only after the history has moved. A null sender leaves no view out, so this
  // one is notified too.
  if (CDocument* d = GetDocument()) d->UpdateAllViews(nullptr, 0, nullptr);
}

void CZAVTextView::OnEditRedo() {
  if (CUndo* u = undo_history()) u->Redo();
  if (CDocument* d = GetDocument()) d->UpdateAllViews(nullptr, 0, nullptr);
}

QString CZAVTextView::offered_find_text() const {
  const QString selected = GetSelText();
  // Selected text marks a paragraph end with U+2029 and not with a line feed, so both are tested.
  // A selection over several lines is passed over in favour of the last search text.
  if (!selected.isEmpty() && !selected.contains(QChar(0x2029)) && !selected.contains(QLatin1Char('\n')))
    return selected;
  return lastFindText;
}

// ReplaceSel does not pass through keyPressEvent, so the work that OnChar does for typed text is
// done here.
void CZAVTextView::after_replacing(long start, long end) {
  if (CUndo* u = undo_history()) u->CheckPoint();
  ColorizeLines(start, end);
  UpdateStatusRibbon();
}

void CZAVTextView::OnEditFind() {
  CFindReplaceDialog dialog(false, offered_find_text(), this);
  // The handler refers to the dialog on this stack frame, which is sound because it is called only
  // while run_modal is running.
  dialog.onFindNext = [this, &dialog] {
    lastFindText = dialog.request().what;
    if (!FindNext(dialog.request())) QApplication::beep();
  };
  run_modal(dialog);
}

void CZAVTextView::OnEditReplace() {
  if (!editable()) return;
  CFindReplaceDialog dialog(true, offered_find_text(), this);
  dialog.onFindNext = [this, &dialog] {
    lastFindText = dialog.request().what;
    if (!FindNext(dialog.request())) QApplication::beep();
  };
  // Replace: the selected occurrence is replaced, then the next one is
  // selected; without one selected, the next is found first.
  dialog.onReplace = [this, &dialog] {
    const FindRequest r = dialog.request();
    lastFindText = r.what;
    // Without this test, Replace would overwrite whatever the user happens to have selected.
    if (SelectionMatches(r)) {
      long s = 0, e = 0;
      GetSel(s, e);
      ReplaceSel(dialog.replacement());
      // The coloured range is measured with the new text: "abc" at 10 replaced by "de" gives 10 to
      // 12.
      after_replacing(s, s + dialog.replacement().size());
    }
    if (!FindNext(r)) QApplication::beep();
  };
  dialog.onReplaceAll = [this, &dialog] {
    const FindRequest r = dialog.request();
    lastFindText = r.what;
    // With nothing replaced there is no snapshot, so no empty undo step appears. Otherwise one
    // snapshot covers all replacements, and a single Undo takes them back together.
    if (ReplaceAll(r, dialog.replacement()) == 0) {
      QApplication::beep();
      return;
    }
    if (CUndo* u = undo_history()) u->CheckPoint();
    ColorizeAll();
    UpdateStatusRibbon();
  };
  run_modal(dialog);
}

bool CZAVTextView::PrintTo(QPrinter* printer) {
  if (!printer || !printer->isValid()) return false;
  // QTextEdit lays a copy of the text out on the printer's pages, so the
  // window's own layout, selection and modified flag are not touched.
  print(printer);
  // Printing reports no result of its own, so the printer's state afterwards decides.
  return printer->printerState() != QPrinter::Error && printer->printerState() != QPrinter::Aborted;
}

// Called from the base constructor, when the derived view does not exist yet. The virtual
// undo_history and editable may therefore be used only inside the handlers, which run later, and
// not directly in this body.
void CZAVTextView::register_editing_commands() {
  const auto can_undo = [this](CCmdUI& ui) {
    CUndo* u = undo_history();
    // A view that returns no history, as the model view does, has Undo and Redo greyed out.
    ui.Enable(u && u->CanUndo());
  };
  const auto can_redo = [this](CCmdUI& ui) {
    CUndo* u = undo_history();
    ui.Enable(u && u->CanRedo());
  };
  on_command(
      cmd::kEditUndo, [this](int) { OnEditUndo(); }, can_undo);
  on_command(
      cmd::kEditRedo, [this](int) { OnEditRedo(); }, can_redo);
  on_command(cmd::kEditFindNext, [this](int) { OnFindForward(); });
  // The sheet belongs to this window.
  on_command(
      cmd::kEditPreference,
      [this](int) {
        if (ApplicationServices* app = application_services()) app->run_preference_sheet(this);
      },
      [](CCmdUI& ui) { ui.Enable(application_services() != nullptr); });
  on_command(cmd::kEditFind, [this](int) { OnEditFind(); });
  on_command(cmd::kEditGotoLine, [this](int) { OnGotoLine(); });
  on_command(cmd::kFileCloseAllWindows, [](int) { close_all_windows(); });
  on_command(cmd::kFilePrint, [this](int) {
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (run_modal(dialog) == QDialog::Accepted) PrintTo(&printer);
  });
  on_command(cmd::kFilePrintDirect, [this](int) {
    // A default QPrinter stands for the system's default printer, so no dialog is needed.
    QPrinter printer;
    PrintTo(&printer);
  });
  on_command(cmd::kFilePrintPreview, [this](int) {
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for its pages through this signal and may do so repeatedly, for instance
    // after a change of paper or orientation. Each request lays the text out again.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { PrintTo(p); });
    run_modal(preview);
  });
  on_command(cmd::kViewTextZoom, [this](int) { OnZoom(); });
  on_command(cmd::kViewFullView, [this](int) { OnFullView(); });
  on_command(cmd::kViewStatusRibbon, [this](int) {
    // The flag flips only when there is a frame, so it stays in step with the bar that is really
    // shown. The ruler command below does the same.
    if (CRulerChildFrame* f = ruler_frame()) {
      statusRibbonShown = statusRibbonShown ? 0 : 1;
      f->status_bar()->setVisible(statusRibbonShown == 1);
    }
  });
  on_command(
      cmd::kViewRuler,
      [this](int) {
        CRulerChildFrame* f = ruler_frame();
        if (!f || !f->ruler_bar()) return;
        rulerShown = rulerShown ? 0 : 1;
        f->ruler_bar()->setVisible(rulerShown == 1);
      },
      [this](CCmdUI& ui) { ui.SetCheck(rulerShown == 1); });
  const auto writable = [this](CCmdUI& ui) { ui.Enable(editable()); };
  on_command(
      cmd::kInsertPageBreak,
      [this](int) {
        if (editable()) OnPageBreak();
      },
      writable);
  on_command(cmd::kInsertEmbeddedPicture, [](int) {});
  on_command(
      cmd::kEditReplace, [this](int) { OnEditReplace(); }, writable);
  on_command(cmd::kFormatFontNormal, [this](int) { OnNormal(); });
  on_command(
      cmd::kFormatBold, [this](int) { ToggleEffect(RichCharFormat::kBold, &RichCharFormat::bold); },
      [this](CCmdUI& ui) {
        const RichCharFormat f = GetSelectionCharFormat();
        ui.SetCheck((f.mask & RichCharFormat::kBold) && f.bold);
      });
  on_command(
      cmd::kFormatItalic, [this](int) { ToggleEffect(RichCharFormat::kItalic, &RichCharFormat::italic); },
      [this](CCmdUI& ui) {
        const RichCharFormat f = GetSelectionCharFormat();
        ui.SetCheck((f.mask & RichCharFormat::kItalic) && f.italic);
      });
  on_command(
      cmd::kFormatStrike,
      [this](int) { ToggleEffect(RichCharFormat::kStrikeOut, &RichCharFormat::strikeOut); },
      [this](CCmdUI& ui) {
        const RichCharFormat f = GetSelectionCharFormat();
        ui.SetCheck((f.mask & RichCharFormat::kStrikeOut) && f.strikeOut);
      });
  // The loop variables are structured bindings, which lambdas cannot capture portably before
  // C++20, hence the copies made in the capture lists.
  for (const auto& [id, type] :
       {std::pair{cmd::kFormatUnderline, 255}, std::pair{cmd::kFormatDoubleUnderline, 3}})
    on_command(
        id, [this, t = type](int) { ToggleUnderline(t); },
        [this, t = type](CCmdUI& ui) { ui.SetCheck(GetSelectionCharFormat().underlineType == t); });
  for (const auto& [id, super] :
       {std::pair{cmd::kFormatSuperscript, true}, std::pair{cmd::kFormatSubscript, false}})
    on_command(
        id, [this, s = super](int) { ToggleOffset(s); },
        [this, s = super](CCmdUI& ui) {
          const RichCharFormat f = GetSelectionCharFormat();
          ui.SetCheck((f.mask & RichCharFormat::kOffset) && (s ? f.superscript : f.subscript));
        });
  on_command(cmd::kFormatFontDialog, [this](int) { OnFontDialog(); });
  on_command(cmd::kFormatFontStyle, [this](int) {
    CdlgFontStyle dialog(this);
    run_modal(dialog);
  });
  on_command(cmd::kFormatTextColor, [this](int) { OnTextColour(); });
  on_command(cmd::kFormatBackgroundColor, [this](int) { OnBackgroundColour(); });
  on_command(cmd::kHelpUsersGuide, [](int) { open_help_file(QStringLiteral("ZAV6W.hlp")); });
  on_command(cmd::kHelpProgramManual, [](int) { open_help_file(QStringLiteral("ZAV6PM.hlp")); });
  on_command(
      cmd::kEditCut,
      [this](int) {
        lastChangeKind = 5;
        // The selection is saved first because cut() collapses it.
        GetSel(savedSelectionStart, savedSelectionEnd);
        cut();
      },
      writable);
  on_command(cmd::kEditCopy, [this](int) { copy(); });
  on_command(
      cmd::kEditPaste,
      [this](int) {
        // A paste that finds the mark of a cut still standing is recorded as 7, a move, and any
        // other as 6.
        lastChangeKind = lastChangeKind == 5 ? 7 : 6;
        paste();
      },
      writable);
  on_command(cmd::kEditSelectAll, [this](int) { selectAll(); });
  on_command(cmd::kEditClear, [this](int) {
    // textCursor() returns a copy, but editing through it changes the shared document. The
    // clipboard is not touched.
    if (editable()) textCursor().removeSelectedText();
  });
}
