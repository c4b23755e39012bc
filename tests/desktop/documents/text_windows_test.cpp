// The command and output windows: new and opened files, saving, colouring,
// undo, the status ribbon and the editing commands.
#include <QCheckBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>

#include "desktop/documents/text_windows_support.h"
#include "documents/text_editor_dialogs.h"
#include "documents/text_editor_rules.h"
#include "platform/find_replace_dialog.h"
#include "platform/held_file.h"
#include "services/ruler_bar.h"
#include "services/small_dialogs.h"

namespace {

using text_windows::read_bytes;
using text_windows::TextWindowTest;
using text_windows::write_bytes;

// The tests drive the command and output windows as a user would: they write a file, open it
// through the application, send keys, mouse events or menu commands, and read back the text,
// colours, selection or saved bytes. A modal dialog waits for input, so each test queues its
// answer, path or driver before it triggers the command that shows the dialog. Messages shown
// while a lambda runs are gathered by messages_of and compared as text. The helpers of this class
// turn a file name and its bytes into an open view.
class CommandWindow : public TextWindowTest {
 protected:
  CZAVCommandDoc* open_command(const QString& path) { return open<CZAVCommandDoc>(path); }
  // The command file `name` of the test folder, holding `bytes`, in its
  // window: the view.
  CZAVCommandView* open_text(const QString& name, const QByteArray& bytes) {
    const QString p = dir_.filePath(name);
    EXPECT_TRUE(write_bytes(p, bytes));
    return view_of<CZAVCommandView>(open_command(p));
  }
  // Both ends come back as one pair, so a single comparison covers the selection; the expected
  // numbers must be long, as in 6L.
  static std::pair<long, long> selection(const CZAVCommandView* view) {
    long s = 0, e = 0;
    view->GetSel(s, e);
    return {s, e};
  }
  CZAVCommandDoc* new_command() {
    // An empty path asks the template for a new document instead of an existing file.
    auto* doc = dynamic_cast<CZAVCommandDoc*>(app_->m_pCommandTemplate->OpenDocumentFile(QString()));
    desk_test::process_events();
    return doc;
  }
};

// Compared character by character with the window and byte by byte with a saved file, so blank
// lines, the tab and the absence of a final line end all count.
const char kNewText[] =
    "/TITLE\n\tYour ZAV 6 Model\n/SPECIFICATIONS\nVARIABLES= ; CASES= ;\nDATAFILE=' '; "
    "MATRIX=RAW;\nMETHOD=ML;\n"
    "/EQUATIONS\n\n/VARIANCES\n\n/COVARIANCES\n\n/LMTEST\n\n/END";

TEST_F(CommandWindow, NewFileShowsTheTemplateModified) {
  CZAVCommandDoc* doc = new_command();
  ASSERT_NE(doc, nullptr);
  auto* view = view_of<CZAVCommandView>(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->GetWindowText(), QString::fromLatin1(kNewText));
  EXPECT_EQ(view->GetWindowText().size(), 151);
  EXPECT_TRUE(doc->IsModified());
  // A new document counts as modified and asks before it closes, so the answer must be waiting
  // already.
  queue_message_answer(IDNO);
  EXPECT_EQ(messages_of([&] { text_frame(doc)->close(); }), "MSG -: Save changes to Untitled?\n");
}

TEST_F(CommandWindow, AnEmptyFileOpensAsANewOne) {
  const QString p = dir_.filePath(QStringLiteral("empty.zav"));
  ASSERT_TRUE(write_bytes(p, QByteArray()));
  CZAVCommandDoc* doc = open_command(p);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(view_of<CZAVCommandView>(doc)->GetWindowText(), QString::fromLatin1(kNewText));
  // The window shows the template while the file on disk is still empty, so the document has to
  // count as changed although nobody typed.
  EXPECT_TRUE(doc->IsModified());
}

TEST_F(CommandWindow, CrLfTextOpensAsLinesAndSavesTheSameBytes) {
  const QString p = dir_.filePath(QStringLiteral("crlf.zav"));
  const QByteArray bytes("A\r\nB\xE9\r\n", 7);
  ASSERT_TRUE(write_bytes(p, bytes));
  CZAVCommandDoc* doc = open_command(p);
  ASSERT_NE(doc, nullptr);
  auto* view = view_of<CZAVCommandView>(doc);
  // The text ends with a line end, so an empty third line follows the two written ones.
  EXPECT_EQ(view->GetLineCount(), 3);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("A\nB\u00e9\n"));
  EXPECT_FALSE(doc->IsModified());
  // The file is overwritten behind the window's back; otherwise the comparison below would pass
  // even if the save wrote nothing.
  ASSERT_TRUE(write_bytes(p, "changed"));
  ASSERT_TRUE(doc->DoFileSave());
  EXPECT_EQ(read_bytes(p), bytes);
}

TEST_F(CommandWindow, SaveAsKeepsTheCaseAndAddsTheExtension) {
  CZAVCommandDoc* doc = new_command();
  ASSERT_NE(doc, nullptr);
  const QString mixed = dir_.filePath(QStringLiteral("Model1.ZAV"));
  queue_chooser_answer(mixed);
  CDocument* reopened = doc->SaveAs();
  desk_test::process_events();
  // From here the test uses the returned document and no longer touches doc. The template must
  // still hold one document, so the save may not leave a second window behind.
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(QFileInfo::exists(mixed));
  // This check needs a file system that tells case apart; elsewhere the lower-case name would find
  // Model1.ZAV.
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("model1.zav"))));
  EXPECT_EQ(read_bytes(mixed), QByteArray(kNewText));
  EXPECT_EQ(reopened->GetPathName(), mixed);
  EXPECT_FALSE(reopened->IsModified());
  EXPECT_EQ(app_->m_pCommandTemplate->documents().size(), 1u);

  // Another extension is kept as part of the name and .zav is added after it, whereas .ZAV above
  // already counted as the extension.
  queue_chooser_answer(dir_.filePath(QStringLiteral("x.txt")));
  CDocument* second = dynamic_cast<CZAVCommandDoc*>(reopened)->SaveAs();
  desk_test::process_events();
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("x.txt.zav"))));
  EXPECT_FALSE(QFileInfo::exists(dir_.filePath(QStringLiteral("x.txt"))));
}

TEST_F(CommandWindow, SaveAsIntoAFolderWeCannotWriteKeepsTheWindow) {
  CZAVCommandDoc* doc = new_command();
  ASSERT_NE(doc, nullptr);
  const QString folder = dir_.filePath(QStringLiteral("locked"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // The folder can still be listed and entered, but no file can be created in it.
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  // Root writes into a read-only folder: a folder that is a file stops it too.
  const QString target =
      ::geteuid() == 0 ? dir_.filePath(QStringLiteral("plain/m.zav")) : folder + QStringLiteral("/m.zav");
  if (::geteuid() == 0) {
    ASSERT_TRUE(write_bytes(dir_.filePath(QStringLiteral("plain")), "x"));
  }
  queue_chooser_answer(target);
  CDocument* result = nullptr;
  EXPECT_EQ(messages_of([&] { result = doc->SaveAs(); }),
            ("MSG -: Cannot save file " + target + ".\n").toStdString());
  // Null reports the failed save, and the document stays open so that its text isn't lost.
  EXPECT_EQ(result, nullptr);
  EXPECT_EQ(app_->m_pCommandTemplate->documents().size(), 1u);
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(CommandWindow, AReportWeMayNotWriteDoesNotOpen) {
  const QString p = dir_.filePath(QStringLiteral("locked.out"));
  ASSERT_TRUE(write_bytes(p, "report\n"));
  QFile::setPermissions(p, QFileDevice::ReadOwner);
  // Root may write any file; a report another program holds is refused too.
  HeldFile held;
  if (::geteuid() == 0) {
    ASSERT_TRUE(held.open(p));
  }
  CDocument* doc = nullptr;
  EXPECT_EQ(messages_of([&] { doc = app_->OpenDocumentFile(p); }),
            ("MSG -: Cannot open file " + p + ".\n").toStdString());
  EXPECT_EQ(doc, nullptr);
  // The refused file must not leave a half-opened document in the template's list.
  EXPECT_TRUE(app_->m_pOutputTemplate->documents().empty());
}

TEST_F(CommandWindow, KeywordsCommentsAndStringsTakeTheirColours) {
  const QString p = dir_.filePath(QStringLiteral("c.zav"));
  const QString text = QStringLiteral("/EQUATIONS 'a!b' equations XEQUATIONS 2EQUATIONS EQUATIONS= !x");
  ASSERT_TRUE(write_bytes(p, text.toLatin1()));
  auto* view = view_of<CZAVCommandView>(open_command(p));
  ASSERT_NE(view, nullptr);
  // Occurrences are plain substring matches counted from 0, so 2 is the word after the digit and 3
  // the one before the equals sign. Only the first character of the match is looked at.
  const auto colour = [&](const QString& token, int occurrence) {
    qsizetype at = -1;
    for (int k = 0; k <= occurrence; ++k) at = text.indexOf(token, at + 1);
    return view->ColourAt(at);
  };
  EXPECT_EQ(colour(QStringLiteral("EQUATIONS"), 0), 16711680u);
  EXPECT_EQ(colour(QStringLiteral("EQUATIONS"), 2), 16711680u);
  EXPECT_EQ(colour(QStringLiteral("EQUATIONS"), 3), 16711680u);
  EXPECT_EQ(colour(QStringLiteral("/"), 0), 0u);
  EXPECT_EQ(colour(QStringLiteral("'a!b'"), 0), 0u);
  // The exclamation mark starts a comment only outside a string; here it is within quotes and
  // keeps the text colour.
  EXPECT_EQ(colour(QStringLiteral("!b"), 0), 0u);
  EXPECT_EQ(colour(QStringLiteral("equations"), 0), 0u);
  EXPECT_EQ(colour(QStringLiteral("XEQUATIONS"), 0), 0u);
  EXPECT_EQ(colour(QStringLiteral("!x"), 0), 32768u);
  for (long i = 0; i < text.size(); ++i) EXPECT_FALSE(view->BoldAt(i)) << i;
}

TEST_F(CommandWindow, TypingTheLastLetterOfAKeywordColoursIt) {
  const QString p = dir_.filePath(QStringLiteral("t.zav"));
  // An empty file would open with the new-file template, so the file gets one character, which the
  // first key then replaces because everything is selected.
  ASSERT_TRUE(write_bytes(p, "x"));
  auto* view = view_of<CZAVCommandView>(open_command(p));
  ASSERT_NE(view, nullptr);
  view->SetSel(0, -1);
  QTest::keyClicks(view, QStringLiteral("/EQUATION"));
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("/EQUATION"));
  EXPECT_EQ(view->ColourAt(1), 0u);
  QTest::keyClicks(view, QStringLiteral("S"));
  // Position 1 is the E and 9 the final S. Completing the word has to recolour the letters typed
  // before it, while the slash at 0 stays as it was.
  EXPECT_EQ(view->ColourAt(1), 16711680u);
  EXPECT_EQ(view->ColourAt(9), 16711680u);
  EXPECT_EQ(view->ColourAt(0), 0u);
}

TEST_F(CommandWindow, OutputWordsTakeTheColourSection) {
  const QString p = dir_.filePath(QStringLiteral("r.out"));
  const QString text = QStringLiteral("*** ERROR *** it's Bad");
  ASSERT_TRUE(write_bytes(p, text.toLatin1()));
  // The .out name must lead to an output document; with any other type the cast gives null and the
  // view check below stops the test.
  auto* doc = open<CZAVOutputDoc>(p);
  auto* view = view_of<CZAVOutputView>(doc);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(doc->IsModified());
  EXPECT_EQ(view->ColourAt(text.indexOf(QStringLiteral("ERROR"))), 255u);
  EXPECT_EQ(view->ColourAt(text.indexOf(QLatin1Char('\'')) + 1), 0u);
  EXPECT_EQ(view->ColourAt(text.indexOf(QStringLiteral("Bad"))), 0u);
}

TEST_F(CommandWindow, UndoStepsBackOverTheLastFourKeystrokes) {
  const QString p = dir_.filePath(QStringLiteral("u.zav"));
  ASSERT_TRUE(write_bytes(p, ""));
  ASSERT_TRUE(write_bytes(p, "!"));
  CZAVCommandDoc* doc = open_command(p);
  auto* view = view_of<CZAVCommandView>(doc);
  ASSERT_NE(view, nullptr);
  view->SetSel(0, -1);
  // Opening the file leaves only the current state in the history, so there is nothing to undo
  // yet.
  EXPECT_FALSE(state(cmd::kEditUndo).enabled);
  QTest::keyClicks(view, QStringLiteral("abcdef"));
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("abcdef"));
  // The first key replaces the selected character, so the states run from "!" over "a" to
  // "abcdef". Four steps back from there end at "ab", and the extra Undo further down changes
  // nothing.
  for (int i = 0; i < 4; ++i) route(cmd::kEditUndo);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("ab"));
  EXPECT_FALSE(state(cmd::kEditUndo).enabled);
  route(cmd::kEditUndo);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("ab"));
  EXPECT_TRUE(state(cmd::kEditRedo).enabled);
  route(cmd::kEditRedo);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("abc"));
  route(cmd::kEditUndo);
  // The Undo before this one already returned to "ab", the oldest state kept, so this one has no
  // effect and "abc" remains as a redo step until the next key is typed.
  route(cmd::kEditUndo);
  view->SetSel(-1, -1);
  QTest::keyClicks(view, QStringLiteral("z"));
  EXPECT_FALSE(state(cmd::kEditRedo).enabled);
}

TEST_F(CommandWindow, TheStatusRibbonShowsTheCaretLine) {
  const QString p = dir_.filePath(QStringLiteral("s.zav"));
  ASSERT_TRUE(write_bytes(p, "!"));
  CZAVCommandDoc* doc = open_command(p);
  auto* view = view_of<CZAVCommandView>(doc);
  ASSERT_NE(view, nullptr);
  view->SetSel(0, -1);
  QTest::keyClick(view, Qt::Key_Backspace);
  // Row and line count from 1, the column from 0. An empty text therefore shows 1, 1 and 0, and
  // after Return and two letters the caret is at 2, 2 and 2.
  EXPECT_EQ(text_frame(doc)->CaretText(), QStringLiteral("Row:    1 Line:    1 Col:    0"));
  QTest::keyClicks(view, QStringLiteral("abc"));
  QTest::keyClick(view, Qt::Key_Return);
  QTest::keyClicks(view, QStringLiteral("de"));
  EXPECT_EQ(text_frame(doc)->CaretText(), QStringLiteral("Row:    2 Line:    2 Col:    2"));
}

TEST_F(CommandWindow, FindForward) {
  CZAVCommandView* view = open_text(QStringLiteral("f.zav"), "abc x ABC y");
  ASSERT_NE(view, nullptr);
  // The search takes its text from the selection, so an empty one can only give a message.
  view->SetSel(0, 0);
  EXPECT_EQ(messages_of([&] { route(cmd::kEditFindNext); }),
            "MSG 11613: You must highlight a text string to search forward.\n");
  view->SetSel(0, 3);
  route(cmd::kEditFindNext);
  // The search ignores case and finds ABC at 6 to 9. From there it doesn't wrap around to the
  // "abc" at the start, so the second try reports nothing found and leaves the selection alone.
  EXPECT_EQ(selection(view), std::make_pair(6L, 9L));
  EXPECT_EQ(messages_of([&] { route(cmd::kEditFindNext); }), "MSG 11602: Text not found.\n");
  EXPECT_EQ(selection(view), std::make_pair(6L, 9L));
}

// View > Ruler hides the ruler and clears its check mark; again, and both
// come back.
TEST_F(CommandWindow, ViewRulerHidesAndShowsTheRuler) {
  CZAVCommandView* view = open_text(QStringLiteral("r.zav"), "abc");
  ASSERT_NE(view, nullptr);
  CRulerBar* ruler = text_frame(view->GetDocument())->ruler_bar();
  ASSERT_NE(ruler, nullptr);
  EXPECT_TRUE(ruler->isVisible());
  EXPECT_TRUE(state(cmd::kViewRuler).checked);
  route(cmd::kViewRuler);
  EXPECT_FALSE(ruler->isVisible());
  EXPECT_FALSE(state(cmd::kViewRuler).checked);
  route(cmd::kViewRuler);
  EXPECT_TRUE(ruler->isVisible());
  EXPECT_TRUE(state(cmd::kViewRuler).checked);
}

// A click on free ruler space sets a tab stop where it lands (rounded to the
// inch unit's 90 twips); dragging it off the ruler removes it; dragging the
// left indent's lower part moves the first line with it. The paragraph at
// the caret holds the result, in the view's pixels.
TEST_F(CommandWindow, TheRulerWritesTheParagraphsIndentsAndTabs) {
  CZAVCommandView* view = open_text(QStringLiteral("tabs.zav"), "one\ntwo");
  ASSERT_NE(view, nullptr);
  CRulerBar* ruler = text_frame(view->GetDocument())->ruler_bar();
  ASSERT_NE(ruler, nullptr);
  view->SetSel(0, 0);
  // Before each mouse action the ruler is reloaded from the paragraph at the caret, so that marker
  // positions match what the previous action wrote.
  ruler->UpdateFromView();
  const double dpi = view->logicalDpiX();
  // A twip is 1/1440 inch: at 96 dots per inch, 1440 twips are 96 pixels and the tolerance of 90
  // twips is 6 pixels.
  const auto px = [dpi](int twips) { return twips * dpi / 1440.0; };
  const int y = CRulerBar::kTopBorder + 4;  // inside the band, above the markers
  const QPoint at1440(ruler->x_of(1440), y);
  QTest::mouseClick(ruler, Qt::LeftButton, {}, at1440);
  QList<QTextOption::Tab> tabs = view->textCursor().blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 1);
  // The click's pixel, back in twips and rounded, may lie one move away.
  EXPECT_NEAR(tabs[0].position, px(1440), px(90));
  // The second paragraph keeps its format.
  EXPECT_TRUE(view->document()->findBlockByNumber(1).blockFormat().tabPositions().isEmpty());

  ruler->UpdateFromView();
  const QRect tab = ruler->marker_rect(RulerMarkers::kFirstTab);
  QTest::mousePress(ruler, Qt::LeftButton, {}, tab.center());
  // Forty pixels below the marker's centre lies outside the ruler, and letting go there is what
  // removes the tab.
  QTest::mouseMove(ruler, tab.center() + QPoint(0, 40));
  QTest::mouseRelease(ruler, Qt::LeftButton, {}, tab.center() + QPoint(0, 40));
  EXPECT_TRUE(view->textCursor().blockFormat().tabPositions().isEmpty());

  ruler->UpdateFromView();
  const QRect lower = ruler->marker_rect(RulerMarkers::kLeftIndent);
  const QPoint to(ruler->x_of(360), lower.center().y());
  QTest::mousePress(ruler, Qt::LeftButton, {}, lower.center());
  QTest::mouseMove(ruler, to);
  // While dragging, a line follows the marker across the view.
  ASSERT_NE(ruler->track_line(), nullptr);
  EXPECT_TRUE(ruler->track_line()->isVisible());
  EXPECT_EQ(ruler->track_line()->height(), view->viewport()->height());
  QTest::mouseRelease(ruler, Qt::LeftButton, {}, to);
  // The line is only hidden after the release, not destroyed, so the pointer may still be used.
  EXPECT_FALSE(ruler->track_line()->isVisible());
  const QTextBlockFormat f = view->textCursor().blockFormat();
  EXPECT_NEAR(f.leftMargin(), px(360), px(90));
  // The text indent is measured from the left margin, so it stays 0 when both markers move
  // together.
  EXPECT_DOUBLE_EQ(f.textIndent(), 0.0);  // the first line moved along
}

// The Insert key switches the frame's insert pane, and nothing else.
TEST_F(CommandWindow, InsertKeySwitchesThePaneOnly) {
  CZAVCommandView* view = open_text(QStringLiteral("ins.zav"), "ab");
  ASSERT_NE(view, nullptr);
  CRulerChildFrame* frame = text_frame(view->GetDocument());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->InsertText(), QStringLiteral("Insert"));
  view->SetSel(1, 1);
  QTest::keyClick(view, Qt::Key_Insert);
  EXPECT_EQ(frame->InsertText(), QStringLiteral("To"));
  EXPECT_EQ(frame->InsertMode(), 0);
  EXPECT_FALSE(view->overwriteMode());
  // The caret stands between the two letters. Overwriting would give "ax"; "axb" shows that the
  // key changed the pane and not the way text is entered.
  QTest::keyClicks(view, QStringLiteral("x"));
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("axb"));  // still inserting
  QTest::keyClick(view, Qt::Key_Insert);
  EXPECT_EQ(frame->InsertText(), QStringLiteral("Insert"));
  EXPECT_EQ(frame->InsertMode(), 1);
}

// Edit > Find...: each Find Next from the selection, as the options say;
// nothing found leaves the selection where it was.
TEST_F(CommandWindow, FindDialogSearchesAsItsOptionsSay) {
  //                                                      0    5    10   15
  CZAVCommandView* view = open_text(QStringLiteral("find.zav"), "abc ABC abcd xabc");
  ASSERT_NE(view, nullptr);
  view->SetSel(0, 3);
  struct Step {
    // The steps depend on their order: each search starts from the selection the previous one
    // left, so inserting or moving a row changes the results after it.
    bool matchCase, wholeWord, down;
    long start, end;  // the selection after Find Next
  };
  const Step steps[] = {
      {false, true, true, 4, 7},    // "ABC": case ignored
      {false, true, true, 4, 7},    // "abcd" and "xabc" are not whole words: not found
      {true, false, true, 8, 11},   // "abc" of "abcd"
      {true, false, true, 14, 17},  // "abc" of "xabc"
      {true, false, false, 8, 11},  // up again
      {true, false, false, 0, 3},   // "ABC" skipped by case
      {false, false, false, 0, 3},  // nothing before the start: no wrap-around
  };
  // The driver runs while the command below shows the dialog, so it may capture the local steps
  // and view by reference.
  queue_dialog_driver([&](QDialog& d) {
    auto& f = dynamic_cast<CFindReplaceDialog&>(d);
    EXPECT_EQ(f.findEdit->text(), QStringLiteral("abc"));  // the selection offered
    // One dialog class serves Find and Replace, and the controls a mode lacks are null. Here that
    // is the replacement field; in Replace it is the direction button up.
    EXPECT_EQ(f.replaceEdit, nullptr);
    // The dialog stays open between steps and keeps its settings, so all three options are set
    // each time.
    for (const Step& step : steps) {
      f.matchCase->setChecked(step.matchCase);
      f.wholeWord->setChecked(step.wholeWord);
      (step.down ? f.down : f.up)->setChecked(true);
      f.findNext->click();
      EXPECT_EQ(selection(view), std::make_pair(step.start, step.end));
    }
    d.reject();
  });
  route(cmd::kEditFind);
  // Searching moves the selection but must not mark the document as changed.
  EXPECT_FALSE(view->GetDocument()->IsModified());
  // Nothing selected: the dialog offers the text looked for last.
  view->SetSel(2, 2);
  queue_dialog_driver([](QDialog& d) {
    EXPECT_EQ(dynamic_cast<CFindReplaceDialog&>(d).findEdit->text(), QStringLiteral("abc"));
    d.reject();
  });
  route(cmd::kEditFind);
}

// Edit > Replace...: Replace changes the selected occurrence and selects the
// next; Replace All changes every whole word from the start; each is an
// undo step, and the new keywords take their colour.
TEST_F(CommandWindow, ReplaceDialogChangesTheTextAsOneUndoStepEach) {
  CZAVCommandView* view = open_text(QStringLiteral("replace.zav"), "/X a; aa; A;");
  ASSERT_NE(view, nullptr);
  CZAVCommandDoc* doc = view->GetDocument();
  view->SetSel(0, 0);
  queue_dialog_driver([&](QDialog& d) {
    auto& f = dynamic_cast<CFindReplaceDialog&>(d);
    EXPECT_EQ(f.up, nullptr);
    f.findEdit->setText(QStringLiteral("X"));
    f.replaceEdit->setText(QStringLiteral("EQUATIONS"));
    f.replaceButton->click();  // nothing selected: finds the first
    EXPECT_EQ(selection(view), std::make_pair(1L, 2L));
    EXPECT_EQ(view->GetWindowText(), QStringLiteral("/X a; aa; A;"));
    f.replaceButton->click();
    EXPECT_EQ(view->GetWindowText(), QStringLiteral("/EQUATIONS a; aa; A;"));
    f.findEdit->setText(QStringLiteral("a"));
    f.replaceEdit->setText(QStringLiteral("b"));
    f.wholeWord->setChecked(true);
    // Case is ignored unless asked for, so both "a" and "A" become "b", while "aa" is no whole
    // word and stays.
    f.replaceAll->click();
    EXPECT_EQ(view->GetWindowText(), QStringLiteral("/EQUATIONS b; aa; b;"));
    d.reject();
  });
  route(cmd::kEditReplace);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(view->ColourAt(2), 16711680u);  // EQUATIONS after "/" is blue
  // One step takes back both changes made by Replace All; the next takes back the single Replace
  // before it.
  route(cmd::kEditUndo);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("/EQUATIONS a; aa; A;"));
  route(cmd::kEditUndo);
  EXPECT_EQ(view->GetWindowText(), QStringLiteral("/X a; aa; A;"));
}

TEST(TextEditorRules, PageBreakText) {
  // The expected length is the number of whole characters that fit, less two: 500 / 7 gives 71, so
  // 69. The words take 10 of these and 59 dashes remain, the odd one going to the right.
  EXPECT_EQ(page_break_text(500, 7), QString(29, '-') + "Page Break" + QString(30, '-'));
  EXPECT_EQ(page_break_text(84, 7), QStringLiteral("Page Break"));
  // 91 / 7 is 13, less two is 11, so there is room for one dash, and it goes to the right.
  EXPECT_EQ(page_break_text(91, 7), QStringLiteral("Page Break-"));
  // A character width of 0 must not be divided by; the words then stand alone.
  EXPECT_EQ(page_break_text(10, 0), QStringLiteral("Page Break"));
}

// A point is 20 twips, so 190 is 9.5 and " 12 " is 240, with the blanks ignored. A negative height
// gives no text. Of the entries that are no size, an empty one gives -1, letters give -2 and a
// negative number gives 0.
TEST(TextEditorRules, PointStringsAndSizes) {
  const std::pair<int, const char*> points[] = {
      {190, "9.5"}, {200, "10"}, {170, "8.5"}, {160, "8"}, {-20, ""}};
  for (const auto& [twips, text] : points) EXPECT_EQ(point_string(twips), QString::fromLatin1(text)) << twips;
  const std::pair<const char*, int> sizes[] = {{"9.5", 190}, {"", -1}, {"abc", -2}, {"-3", 0}, {" 12 ", 240}};
  for (const auto& [text, twips] : sizes)
    EXPECT_EQ(twip_size_from_text(QString::fromLatin1(text)), twips) << text;
  // The sizes are in text order, not number order, which is why 8 and 9 come last.
  EXPECT_EQ(standard_size_list(), QStringList({"10", "11", "12", "14", "16", "18", "20", "22", "24", "26",
                                               "28", "36", "48", "72", "8", "9"}));
}

TEST_F(CommandWindow, ZoomAndFullViewScaleTheText) {
  const QString p = dir_.filePath(QStringLiteral("z.zav"));
  ASSERT_TRUE(write_bytes(p, "abc\ndef"));
  auto* view = view_of<CZAVCommandView>(open_command(p));
  ASSERT_NE(view, nullptr);
  const auto zoom = [&](const char* percent) {
    // The driver is queued before the command is sent, because the command doesn't return until
    // the dialog is closed.
    queue_dialog_driver([percent](QDialog& d) {
      auto& z = dynamic_cast<CZoomDlg&>(d);
      z.m_edit->setText(QString::fromLatin1(percent));
      d.accept();
    });
    route(cmd::kViewTextZoom);
  };
  const auto height = [&] { return view->GetCharFormat(0, view->GetTextLength()).heightTwips; };
  EXPECT_EQ(height(), 200);
  zoom("150");
  // The percentage applies to the normal 200 twips, not to the present height: 150 gives 300, and
  // 100 after it gives 200 again.
  EXPECT_EQ(height(), 300);
  zoom("100");
  EXPECT_EQ(height(), 200);
  zoom("150");
  route(cmd::kViewFullView);
  // Full view drops the zoom, and leaving it again doesn't bring the 300 back.
  EXPECT_EQ(height(), 200);
  route(cmd::kViewFullView);
  EXPECT_EQ(height(), 200);
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  route(cmd::kViewTextZoom);
  EXPECT_EQ(height(), 200);
  // Even after a cancelled zoom dialog, the whole text is expected to be selected.
  long s = 0, e = 0;
  view->GetSel(s, e);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(e, view->GetTextLength());
}

TEST_F(CommandWindow, GoToLine) {
  const QString p = dir_.filePath(QStringLiteral("g.zav"));
  ASSERT_TRUE(write_bytes(p, "one\ntwo\nthree"));
  auto* view = view_of<CZAVCommandView>(open_command(p));
  ASSERT_NE(view, nullptr);
  const auto go = [&](const char* typed) {
    queue_dialog_driver([typed](QDialog& d) {
      auto& g = dynamic_cast<CdlgGotoLine&>(d);
      // The dialog offers 1 each time it opens, wherever the caret stands.
      EXPECT_EQ(g.edit->text(), QStringLiteral("1"));
      g.edit->setText(QString::fromLatin1(typed));
      d.accept();
      // An entry that is refused, such as "x", leaves the dialog open after accept. It has to be
      // cancelled then, or the command would never return.
      if (d.result() != QDialog::Accepted) d.reject();
    });
    route(cmd::kEditGotoLine);
    return view->CaretLine();
  };
  std::string said = messages_of([&] { go("x"); });
  EXPECT_EQ(said, "MSG -: Please enter an integer.\n");
  // The dialog counts lines from 1 and CaretLine from 0, so 2 gives 1. Numbers outside the text
  // are brought to the nearest line: 0 goes to the first, 99 to the last, which is index 2.
  EXPECT_EQ(go("2"), 1);
  EXPECT_EQ(go("0"), 0);
  EXPECT_EQ(go("99"), 2);
}

TEST_F(CommandWindow, FontDialogListsScalableSizesAndSetsOnlyTheHeight) {
  const QString p = dir_.filePath(QStringLiteral("font.zav"));
  ASSERT_TRUE(write_bytes(p, "abc"));
  auto* view = view_of<CZAVCommandView>(open_command(p));
  ASSERT_NE(view, nullptr);
  view->SetSel(0, 3);
  const QString faceBefore = view->GetCharFormat(0, 3).faceName;
  queue_dialog_driver([](QDialog& d) {
    auto& f = dynamic_cast<CdlgFontSelection&>(d);
    for (int i = 0; i < f.faceList->count(); ++i) {
      // An entry may carry an addition in brackets after the face name; it is cut off because the
      // font database knows only the bare name.
      const QString face = f.faceList->item(i)->text().section(QStringLiteral(" ("), 0, 0);
      if (!QFontDatabase::isScalable(face)) continue;
      f.faceList->setCurrentRow(i);
      QStringList listed;
      for (int k = 0; k < f.sizeList->count(); ++k) listed << f.sizeList->item(k)->text();
      EXPECT_EQ(listed, standard_size_list());
      // The first scalable face is enough. On a machine without one, the size list isn't compared
      // at all.
      break;
    }
    // Selecting a row above may have filled this field, so it is cleared afterwards: an empty face
    // must leave the text's own face alone, while the 12 points become 240 twips.
    f.faceEdit->clear();
    f.sizeEdit->setText(QStringLiteral("12"));
    d.accept();
  });
  route(cmd::kFormatFontDialog);
  const RichCharFormat after = view->GetCharFormat(0, 3);
  EXPECT_EQ(after.heightTwips, 240);
  EXPECT_EQ(after.faceName, faceBefore);
}

// The pages of a PDF: its page objects ("/Type /Page", not "/Pages").
int pdf_pages(const QByteArray& pdf) {
  int pages = 0;
  // The searched text is 11 bytes long, so the byte after it tells a page from the page list. The
  // count relies on page objects standing uncompressed in the file.
  for (qsizetype at = 0; (at = pdf.indexOf("/Type /Page", at)) != -1; at += 11)
    if (pdf.mid(at + 11, 1) != "s") ++pages;
  return pages;
}

TEST_F(CommandWindow, PrintingPutsTheTextOnPagesAndChangesNothing) {
  QByteArray many;
  for (int k = 1; k <= 400; ++k) many += "LINE " + QByteArray::number(k) + "\n";
  struct Case {
    const char* name;
    QByteArray text;
    bool morePages;
  };
  const Case cases[] = {{"one", "/TITLE\n", false}, {"many", many, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CZAVCommandView* view = open_text(QString::fromLatin1(c.name) + QStringLiteral(".zav"), c.text);
    ASSERT_NE(view, nullptr);
    // The selection lies inside the text rather than at its start, so a print that moves the caret
    // or resets the selection is noticed.
    view->SetSel(1, 3);
    // With PDF output and a file name set, the printing goes to that file and needs no installed
    // printer.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(view->PrintTo(&printer));
    // 400 lines of a 10-point font need more than one page of any paper
    // size; one line needs one.
    const int pages = pdf_pages(read_bytes(pdf));
    if (c.morePages)
      EXPECT_GT(pages, 1);
    else
      EXPECT_EQ(pages, 1);
    EXPECT_EQ(view->GetWindowText(), QString::fromLatin1(c.text));
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(selection(view), std::make_pair(1L, 3L));
  }
  // The print dialog and the preview cancelled: nothing printed, nothing
  // changed.
  int shown = 0;
  queue_dialog_driver([&](QDialog& d) {
    ++shown;
    d.reject();
  });
  route(cmd::kFilePrint);
  queue_dialog_driver([&](QDialog& d) {
    // Only a real preview dialog is counted. The pointer cast gives null for another type, which
    // leaves the count at 1 and fails the check at the end.
    shown += dynamic_cast<QPrintPreviewDialog*>(&d) != nullptr ? 1 : 0;
    d.reject();
  });
  route(cmd::kFilePrintPreview);
  // The count also shows that both dialogs appeared; a driver that never ran would otherwise go
  // unnoticed.
  EXPECT_EQ(shown, 2);
}

}  // namespace
