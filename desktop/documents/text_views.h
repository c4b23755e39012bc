// The text windows' views: CZAVTextView carries the editing services the
// command, model and output views share (keyword colouring, the status
// ribbon, find, go to line, zoom, page break, fonts and colours, undo);
// each view adds its own set-up and commands.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "documents/keyword_colouring.h"
#include "platform/rich_edit_view.h"

class QPrinter;
class SectionDialogRun;

class CDocTemplate;
class CDocument;
class CRulerChildFrame;
class CUndo;
class CZAVCommandDoc;
class CZAVModelDoc;
class CZAVOutputDoc;
class CZAVTextDocument;
struct PreferenceSet;

class CZAVTextView : public CRichEditView {
  Q_OBJECT
 public:
  explicit CZAVTextView(ColouringKind kind);
  ~CZAVTextView() override;

  virtual void OnInitialUpdate() = 0;

  // Colouring (the state of the view's first update).
  void SetCommentChar(QChar c) { rules_.commentChar = c; }
  void SetQuoteChars(const QString& q) { rules_.quoteChars = q; }
  void SetCommentStyle(std::uint32_t colour) { rules_.commentColour = colour; }
  void SetStringStyle(std::uint32_t colour) { rules_.stringColour = colour; }
  void LoadKeywords();
  void Colorize(long start, long end);
  void ColorizeLines(long a, long b);
  void ColorizeAll();
  const ColouringRules& colouring_rules() const { return rules_; }

  // The editing commands.
  void OnFindForward();
  // Edit > Find... and Edit > Replace...: the dialogs offer the selection
  // (when it lies on one line) or the last text looked for. A search that
  // finds nothing beeps and leaves the selection. Each replacement is an
  // undo step of the document and is coloured at once.
  void OnEditFind();
  void OnEditReplace();
  void OnGotoLine();
  void GotoLine(int line);
  void OnZoom();
  void OnFullView();
  void OnPageBreak();
  void OnFontDialog();
  void OnTextColour();
  void OnBackgroundColour();
  void OnNormal();
  void ToggleUnderline(int type);
  void ToggleOffset(bool superscript);
  // Bold, italic, strike-out: inverted when uniform over the selection,
  // else switched on.
  void ToggleEffect(std::uint32_t bit, bool RichCharFormat::*effect);
  void OnEditUndo();
  void OnEditRedo();
  // File > Print, direct print and Print Preview: the text as the window
  // shows it, its colours and fonts, broken into the printer's pages. The
  // document and the view's selection stay as they were. False when the
  // printer cannot be painted on.
  bool PrintTo(QPrinter* printer);
  void UpdateStatusRibbon();
  // The typed-character handler (after the control took the character).
  void OnChar();

  int zoomPercent = 100;
  int appliedZoom = 100;
  int statusRibbonShown = 1;
  int rulerShown = 1;
  std::vector<long> pageBreakLines;
  int lastScrollLine = 0;
  int colorizing = 0;
  int lastChangeKind = 0;
  long savedSelectionStart = 0;
  long savedSelectionEnd = 0;
  QString lastFindText;  // what the Find and Replace dialogs looked for last

  CRulerChildFrame* ruler_frame() const;
  void ActivateFrame() override;
  void CloseFrame() override;

 protected:
  // The editor's set-up shared by the three views: margins, tab stops,
  // "Courier New" 10 point, the background, the colouring state.
  void setup_editor(bool quotes);
  // The document's undo history (none: the view takes no snapshots).
  virtual CUndo* undo_history() const = 0;
  // Whether keystrokes may change the text.
  virtual bool editable() const { return true; }
  void register_editing_commands();

  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

  ColouringRules rules_;

 private:
  void classify(QKeyEvent* event);
  std::uint32_t plain_colour() const;
  QString offered_find_text() const;
  // After a replacement of [start, end): the undo step and its colours.
  void after_replacing(long start, long end);
};

class CZAVCommandView : public CZAVTextView {
  Q_OBJECT
 public:
  CZAVCommandView();
  CZAVCommandDoc* GetDocument() const;
  void OnInitialUpdate() override;
  // Build_ZAV > Run ZAV.
  void RunEngine();

 protected:
  CUndo* undo_history() const override;
};

class CZAVOutputView : public CZAVTextView {
  Q_OBJECT
 public:
  CZAVOutputView();
  CZAVOutputDoc* GetDocument() const;
  void OnInitialUpdate() override;

 protected:
  CUndo* undo_history() const override;
};

class CZAVModelView : public CZAVTextView {
  Q_OBJECT
 public:
  CZAVModelView();
  ~CZAVModelView() override;
  CZAVModelDoc* GetDocument() const;
  void OnInitialUpdate() override;
  // Rebuilds the whole command text (section code `code`) and shows it.
  void BuildCommandText(int code);
  // Build_ZAV > Run ZAV.
  void RunEngine();
  // The model's diagram document (none when it is not open).
  CDocument* FindDiagramDoc() const;
  // Runs the section dialog of Build_ZAV command `id` over the record the
  // command edits (which becomes the current group): after OK the model is
  // marked modified and its text rebuilt with section code `code`; after
  // Cancel nothing changes, except that Title/Specifications rebuilds its
  // text (code 0) without marking the model. True after OK.
  bool RunSectionDialog(int id, int code, SectionDialogRun& dialog);

  int builtFromDiagram = 0;
  int selectedGroup = 0;
  int currentGroup = 0;  // index into the group list

 protected:
  CUndo* undo_history() const override { return nullptr; }
  bool editable() const override { return false; }

 private:
  std::unique_ptr<PreferenceSet> modelPreferences;
};

// Shows the engine's progress line in the main window's status bar.
void show_engine_progress(const QString& line);
