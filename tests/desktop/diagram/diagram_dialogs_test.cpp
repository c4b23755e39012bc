// Editing by double-click (the variance, variable, factor, parameter and
// covariance dialogs) and the multi-click path tools with their start-value
// dialog, in a diagram window, preferences P.
#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include "desktop/desk_test_support.h"
#include "desktop/diagram/diagram_test_support.h"
#include "diagram/dgm_doc.h"
#include "diagram/dgm_model_helper.h"
#include "diagram/dgm_symbol.h"
#include "diagram/dgm_view.h"
#include "platform/modal_dialog.h"

namespace {

// Runs the diagram editor in its real frame window: commands go in by numeric id and clicks as
// window points. A dialog is answered by a driver queued before the click that opens it. The
// driver runs while that click is still being handled, so it may capture a test's locals by
// reference, and the checks on the outcome follow the click.
class DiagramEditTest : public desk_test::DeskTest {
 protected:
  // The preferences must be on disk before the base SetUp starts the desk, because the colour
  // checks in the tests compare symbols and paths with these five values.
  void SetUp() override {
    zav_fixture::PreferenceFile prefs;
    const std::uint32_t colours[] = {dgm_test::kDependent, dgm_test::kFixedVariance, dgm_test::kFreeVariance,
                                     dgm_test::kFreeParameter, dgm_test::kFixedParameter};
    // The colours fill the consecutive 32-bit slots 9 to 13 of the diagrammer block: k = 0 lands
    // at byte offset 36 in it, k = 4 at 52. The order of the array is therefore the order of the
    // slots.
    for (int k = 0; k < 5; ++k)
      prefs.put_i32(zav_fixture::PreferenceFile::kDiagrammer + 4 * (9 + k),
                    static_cast<std::int32_t>(colours[k]));
    desk_test::write_preferences(prefs);
    // Cleared before the base SetUp runs, so that the file just written stays the one in use.
    write_default_preferences_ = false;
    DeskTest::SetUp();
    clear_dialog_drivers();
    auto* t = CDocManager::instance().find_template(134);
    ASSERT_TRUE(t);
    doc_ = dynamic_cast<CZAVDgmDoc*>(t->OpenDocumentFile(QString()));
    // A fatal failure in SetUp skips the test body but still runs TearDown, so the tests use doc_
    // without checking it and TearDown must not touch it.
    ASSERT_TRUE(doc_);
    desk_test::process_events();
    vp_ = dynamic_cast<CZAVDgmView*>(doc_->first_view())->GetViewport();
    c_ = vp_->GetController();
  }
  void TearDown() override {
    // Drivers go first: one left unused by a test must not answer a dialog that comes up while the
    // base class closes down, or in the next test.
    clear_dialog_drivers();
    DeskTest::TearDown();
  }
  // The tool `id`, then a click of it at each diagram point.
  void tool(int id, std::initializer_list<CODPoint> points) {
    frame()->route_command(id);
    // The controller takes window coordinates, so each logical point is converted here. Only the
    // release is sent, which is enough for the placing and multi-click tools; the drawing commands
    // 32922 and 32923 are driven by button-down calls in the tests instead.
    for (CODPoint p : points) c_->OnLButtonUp(0, vp_->LogicalToWindow(p));
  }
  // Relies on the new symbol being the last component of the model, so use it just for ids that
  // append one symbol per click. The result is null if the last component is something other than
  // a symbol.
  CZAVDgmSym* place(int id, CODPoint p) {
    tool(id, {p});
    return dynamic_cast<CZAVDgmSym*>(doc_->GetModel()->Component(doc_->GetModel()->ComponentCount() - 1));
  }
  // Chooses no tool itself: the caller routes the command first, and the clicks then go to
  // whatever tool is active. Naming the first symbol again at the end is how the tests finish a
  // multi-click tool.
  void pick(std::initializer_list<CZAVDgmSym*> symbols) {
    for (CZAVDgmSym* s : symbols) c_->OnLButtonUp(0, vp_->LogicalToWindow(s->GetBounds().Center()));
  }
  void double_click(CODPoint logical, int flags = MK_LBUTTON) {
    // Back to plain selection first, so that a tool still active from an earlier step does not
    // take the double click.
    frame()->route_command(44525);
    c_->OnLButtonDblClk(flags, vp_->LogicalToWindow(logical));
  }
  // Direction counts: the tail is the symbol clicked first when the link was drawn, so swapping
  // the arguments gives null. That holds for covariances as well as paths, and the first match in
  // the head's list is returned.
  CODLinkComponent* link(CZAVDgmSym* tail, CZAVDgmSym* head) const {
    for (CODLinkComponent* l : head->links())
      if (l->GetTailSymbol() == tail && l->GetHeadSymbol() == head) return l;
    return nullptr;
  }
  // The dialogs' child widgets carry their control numbers as object names, so "303" is looked up
  // as text. An id the dialog lacks gives null, and the callers use the result unchecked.
  static QLineEdit* edit(QDialog& d, const char* id) {
    return d.findChild<QLineEdit*>(QString::fromLatin1(id));
  }
  static QAbstractButton* button(QDialog& d, const char* id) {
    return d.findChild<QAbstractButton*>(QString::fromLatin1(id));
  }
  // Clicks the real OK button, so the dialog's own checks run and may refuse to close it. A caller
  // that cares has to look at the result afterwards.
  static void press_ok(QDialog& d) {
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  }

  // Plain pointers into the open document and its first view, looked up afresh in each SetUp; the
  // fixture deletes none of them.
  CZAVDgmDoc* doc_ = nullptr;
  CZAVDgmViewport* vp_ = nullptr;
  CZAVDgmControler* c_ = nullptr;
};

TEST_F(DiagramEditTest, TheVarianceDialogEditsAnIndependentVariable) {
  place(32904, {100, 100});
  CZAVDgmSym* v2 = place(32904, {300, 100});
  QString title, nameBefore, nameTyped, startFixed;
  // Starts as the opposite of the expected value, so the check below also fails if the driver did
  // not run.
  bool freeChecked = false;
  queue_dialog_driver([&](QDialog& d) {
    title = d.windowTitle();
    nameBefore = d.findChild<QLabel*>(QStringLiteral("302"))->text();
    freeChecked = button(d, "311")->isChecked();
    // Typing alone must rename the variance label, before OK: "V9" turns "(V2,V2)" into "(V9,V9)"
    // while the dialog is still open.
    edit(d, "303")->setText(QStringLiteral("V9"));
    nameTyped = d.findChild<QLabel*>(QStringLiteral("302"))->text();
    // Choosing Fixed replaces the start value with "1.0" at once; going back to Free further down
    // restores "*".
    button(d, "313")->click();
    startFixed = edit(d, "314")->text();
    press_ok(d);
  });
  double_click(v2->GetBounds().Center());
  EXPECT_EQ(title, QStringLiteral("Variance Specification"));
  EXPECT_EQ(nameBefore, QStringLiteral("(V2,V2)"));
  EXPECT_TRUE(freeChecked);
  EXPECT_EQ(nameTyped, QStringLiteral("(V9,V9)"));
  EXPECT_EQ(startFixed, QStringLiteral("1.0"));
  EXPECT_EQ(v2->Spec()->GetNumber(), 9);
  EXPECT_EQ(v2->Spec()->GetCodeName(), "V9");
  EXPECT_EQ(v2->Spec()->GetVarianceName(), "(V9,V9)");
  // Mode 1 is a fixed variance and mode 3 a free one, as the second half shows. The fill colour
  // has to change along with the mode.
  EXPECT_EQ(v2->Spec()->GetVarianceMode(), 1);
  EXPECT_EQ(v2->Spec()->GetStartValue(), "1.0");
  EXPECT_EQ(v2->GetFillColor(), dgm_test::kFixedVariance);

  // Free again, with a label and the show box cleared.
  queue_dialog_driver([&](QDialog& d) {
    button(d, "311")->click();
    EXPECT_EQ(edit(d, "314")->text(), QStringLiteral("*"));
    edit(d, "306")->setText(QStringLiteral("CUBES"));
    button(d, "315")->click();
    press_ok(d);
  });
  double_click(v2->GetBounds().Center());
  EXPECT_EQ(v2->Spec()->GetVarianceMode(), 3);
  EXPECT_EQ(v2->Spec()->GetStartValue(), "*");
  EXPECT_EQ(v2->Spec()->GetLabel(), "CUBES");
  EXPECT_EQ(v2->GetLabelText()->GetText(), "CUBES");
  EXPECT_EQ(v2->Spec()->GetShowFlag(), 0);
  EXPECT_EQ(v2->GetFillColor(), dgm_test::kFreeVariance);
}

TEST_F(DiagramEditTest, ACodeNameNeedsAPositiveTagAndNoOtherVariable) {
  place(32904, {100, 100});
  CZAVDgmSym* v2 = place(32904, {300, 100});
  // The cases run in order on the same symbol. The refused ones leave it as V2, which is what
  // makes the later "V2" its own code, and each accepted one renames it, so the checks after the
  // loop see the last case. The tag is the number read after the letter: "Vx" has none and counts
  // as 0, "V-5" is below zero, "V12abc" gives 12.
  const struct {
    const char* code;
    const char* said;  // empty: accepted
  } cases[] = {
      {"V0", "MSG 11213: Variable tag must be greater than zero.\n"},
      {"V", "MSG 11213: Variable tag must be greater than zero.\n"},
      {"Vx", "MSG 11213: Variable tag must be greater than zero.\n"},
      {"V-5", "MSG 11213: Variable tag must be greater than zero.\n"},
      {"V1", "MSG 11214: Specified variable already exists.\\nTry another one.\n"},
      {"V2", ""},  // its own code
      {"V99999999999", ""},
      {"V12abc", ""},
  };
  for (const auto& k : cases) {
    int stayedOpen = 0;
    queue_dialog_driver([&](QDialog& d) {
      edit(d, "303")->setText(QString::fromLatin1(k.code));
      press_ok(d);
      // A refused OK leaves the result at -1, whereas accept() and reject() set it to 1 and 0, so
      // -1 here means the dialog is still open.
      stayedOpen = d.result() == -1;
    });
    const std::string said = dgm_test::messages_of([&] { double_click(v2->GetBounds().Center()); });
    EXPECT_EQ(said, k.said) << k.code;
    // The dialog must stay open exactly when a message is expected.
    EXPECT_EQ(stayedOpen, *k.said != 0) << k.code;
  }
  EXPECT_EQ(v2->Spec()->GetCodeName(), "V12abc");
  EXPECT_EQ(v2->Spec()->GetNumber(), 12);
}

TEST_F(DiagramEditTest, DependentVariablesAndLinksOpenTheirOwnDialogs) {
  CZAVDgmSym* f1 = place(32903, {100, 300});
  CZAVDgmSym* v1 = place(32904, {400, 300});
  CZAVDgmSym* f2 = place(32903, {100, 500});
  CZAVDgmSym* f3 = place(32903, {400, 500});
  // This tool works in pairs of button-down clicks, tail then head, and stays active between
  // pairs: F1 to V1, then F2 to F3.
  frame()->route_command(32922);
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(f1->GetBounds().Center()));
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(v1->GetBounds().Center()));
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(f2->GetBounds().Center()));
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(f3->GetBounds().Center()));
  frame()->route_command(44525);
  CODLinkComponent* path = link(f1, v1);
  ASSERT_TRUE(path);
  // Drawing a path makes its head dependent and gives it an error symbol with the same number: E1
  // for V1 and D3 for F3, the third factor placed.
  CZAVDgmSym* e1 = c_->FindVariableByCode("E1");
  CZAVDgmSym* d3 = c_->FindVariableByCode("D3");
  ASSERT_TRUE(e1 && d3);

  QStringList titles;
  const auto record = [&](QDialog& d) {
    titles << d.windowTitle();
    d.reject();
  };
  // One driver is queued for each dialog expected. None is queued for E1, so the two titles
  // checked below are those of V1 and F3 alone.
  queue_dialog_driver(record);
  double_click(v1->GetBounds().Center());
  queue_dialog_driver(record);
  double_click(f3->GetBounds().Center());
  double_click(e1->GetBounds().Center());  // a dependent E: nothing opens
  EXPECT_EQ(titles, (QStringList{"Measured Variable Specification", "Factor Specification"}));
  // A driver left in the queue would answer the next dialog ahead of the one queued for it.
  clear_dialog_drivers();

  // The measured-variable dialog: code, label and show flag; dependent colour.
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(edit(d, "1032")->text(), QStringLiteral("V1"));
    edit(d, "1032")->setText(QStringLiteral("V4"));
    edit(d, "1033")->setText(QStringLiteral("LOZENGES"));
    press_ok(d);
  });
  double_click(v1->GetBounds().Center());
  EXPECT_EQ(v1->Spec()->GetCodeName(), "V4");
  EXPECT_EQ(v1->Spec()->GetLabel(), "LOZENGES");
  EXPECT_EQ(v1->GetFillColor(), dgm_test::kDependent);

  // A path: "Parameter Specification" on (V1,F1), Fixed at 0.8.
  const CODPoint middle = path->GetBounds().Center();
  QString name;
  queue_dialog_driver([&](QDialog& d) {
    titles << d.windowTitle();
    name = d.findChild<QLabel*>(QStringLiteral("100"))->text();
    button(d, "103")->click();
    edit(d, "105")->setText(QStringLiteral("0.8"));
    press_ok(d);
  });
  double_click(middle);
  EXPECT_EQ(titles.back(), QStringLiteral("Parameter Specification"));
  // The variable was renamed to V4 above, yet the path keeps the name it got when drawn, with the
  // head's code first and the tail's second.
  EXPECT_EQ(name, QStringLiteral("(V1,F1)"));
  EXPECT_EQ(path->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(path->GetLinkSpec()->GetStartValue(), "0.8");
  EXPECT_EQ(path->GetLineColor(), dgm_test::kFixedParameter);
  // Cancel changes nothing.
  queue_dialog_driver([&](QDialog& d) {
    // Switches to Free before cancelling, so the checks show that the dialog holds its edits back
    // from the path until OK.
    button(d, "102")->click();
    d.reject();
  });
  double_click(middle);
  EXPECT_EQ(path->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(path->GetLinkSpec()->GetStartValue(), "0.8");

  // A covariance: its own dialog; Free and the show box.
  CZAVDgmSym* v5 = place(32904, {700, 100});
  CZAVDgmSym* v6 = place(32904, {700, 300});
  frame()->route_command(32923);
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(v5->GetBounds().Center()));
  c_->OnLButtonDown(MK_LBUTTON, vp_->LogicalToWindow(v6->GetBounds().Center()));
  frame()->route_command(44525);
  CODLinkComponent* cov = link(v5, v6);
  ASSERT_TRUE(cov);
  // Set to fixed directly on the spec, so that the dialog has to open with Fixed checked and the
  // click on Free is a real change.
  cov->GetLinkSpec()->SetFree(0);
  queue_dialog_driver([&](QDialog& d) {
    titles << d.windowTitle();
    EXPECT_TRUE(button(d, "103")->isChecked());
    button(d, "102")->click();
    button(d, "106")->click();
    press_ok(d);
  });
  double_click(cov->GetBounds().Center());
  EXPECT_EQ(titles.back(), QStringLiteral("Covariance Specification"));
  EXPECT_EQ(cov->GetLinkSpec()->GetFree(), 1);
  EXPECT_EQ(cov->GetLinkSpec()->GetStartValue(), "*");
  EXPECT_EQ(cov->GetLinkSpec()->GetShowFlag(), 0);
  EXPECT_EQ(cov->GetLineColor(), dgm_test::kFreeParameter);
}

TEST_F(DiagramEditTest, PathsFromOneVariableTakeTheStartValueDialogsSeries) {
  CZAVDgmSym* f1 = place(32903, {100, 300});
  CZAVDgmSym* v1 = place(32904, {400, 100});
  CZAVDgmSym* v2 = place(32904, {400, 300});
  CZAVDgmSym* v3 = place(32904, {400, 500});

  // True to begin with, so the check for false below cannot pass without the driver having run.
  bool removeEnabled = true;
  QString start, increment;
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Start Value Specifications"));
    removeEnabled = button(d, "8")->isEnabled();
    EXPECT_TRUE(button(d, "5")->isChecked());  // "Fix one and free others" first
    EXPECT_FALSE(edit(d, "16")->isEnabled());
    button(d, "7")->click();  // "Slope paths"
    EXPECT_TRUE(edit(d, "16")->isEnabled());
    EXPECT_TRUE(edit(d, "17")->isEnabled());
    start = edit(d, "16")->text();
    increment = edit(d, "17")->text();
    press_ok(d);
  });
  frame()->route_command(32901);
  // The picks are split in two calls so that the state can be checked while the tool is still
  // collecting. Only the second click on F1, the common tail, ends the picking and opens the
  // dialog.
  pick({f1, v1, v2, v3});
  EXPECT_EQ(c_->GetState(), 1010);
  pick({f1});
  EXPECT_FALSE(removeEnabled);
  EXPECT_EQ(start, QStringLiteral("0.00"));
  EXPECT_EQ(increment, QStringLiteral("1.00"));
  EXPECT_EQ(c_->GetState(), 0);
  // Path i starts at start + i * increment, in the order the heads were picked: 0.00, then 0.00 +
  // 1.00, then 0.00 + 2 * 1.00. Slope paths are all fixed.
  const char* slopes[] = {"0.00", "1.00", "2.00"};
  CZAVDgmSym* v[] = {v1, v2, v3};
  for (int i = 0; i < 3; ++i) {
    CODLinkComponent* l = link(f1, v[i]);
    ASSERT_TRUE(l) << i;
    EXPECT_EQ(l->GetLinkSpec()->GetName(), "(V" + std::to_string(i + 1) + ",F1)");
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 0);
    EXPECT_EQ(l->GetLinkSpec()->GetStartValue(), slopes[i]);
    EXPECT_EQ(l->GetLineColor(), dgm_test::kFixedParameter);
    EXPECT_EQ(v[i]->Spec()->GetDependentFlag(), 1);
    // Each head became dependent and so got its own error, whose path is fixed at 1.0 and takes no
    // part in the series.
    CZAVDgmSym* e = c_->FindVariableByCode("E" + std::to_string(i + 1));
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(link(e, v[i])->GetLinkSpec()->GetStartValue(), "1.0");
  }
  // The current start value is shared by the whole controller class, so the series must not leave
  // its last slope, 2.00, behind as the default for the next path.
  EXPECT_EQ(CZAVDgmControler::CurrentStartValueText(), "1.0");
}

TEST_F(DiagramEditTest, TheStartValueModesAndTheRepeatBox) {
  CZAVDgmSym* f1 = place(32903, {100, 300});
  CZAVDgmSym* v1 = place(32904, {400, 100});
  CZAVDgmSym* v2 = place(32904, {400, 300});
  CZAVDgmSym* v3 = place(32904, {400, 500});
  // Button 5 fixes the first path picked at 1.0 and frees the rest, 4 frees them all, and 6 fixes
  // them all at the typed value, written with two decimals: "1.5" becomes "1.50". The start text
  // given for 5 and 4 has no effect on the result.
  const struct {
    const char* type;  // the radio button clicked
    const char* start;
    std::vector<std::string> texts;  // start values of the three paths
    std::vector<int> free;
  } cases[] = {
      {"5", "0", {"1.0", "*", "*"}, {0, 1, 1}},
      {"4", "0", {"*", "*", "*"}, {1, 1, 1}},
      {"6", "1.5", {"1.50", "1.50", "1.50"}, {0, 0, 0}},
  };
  for (const auto& k : cases) {
    queue_dialog_driver([&](QDialog& d) {
      button(d, k.type)->click();
      edit(d, "16")->setText(QString::fromLatin1(k.start));
      press_ok(d);
    });
    frame()->route_command(32901);
    pick({f1, v1, v2, v3, f1});
    CZAVDgmSym* v[] = {v1, v2, v3};
    for (int i = 0; i < 3; ++i) {
      CODLinkComponent* l = link(f1, v[i]);
      ASSERT_TRUE(l) << k.type << i;
      EXPECT_EQ(l->GetLinkSpec()->GetStartValue(), k.texts[i]) << k.type << i;
      EXPECT_EQ(l->GetLinkSpec()->GetFree(), k.free[i]) << k.type << i;
    }
    // The next case starts from an empty diagram of the same four symbols.
    std::vector<CODComponent*> links;
    // The links are gathered first and removed afterwards, since removing inside this loop would
    // change the count and positions it runs on.
    for (int i = 0; i < doc_->GetModel()->ComponentCount(); ++i)
      if (dynamic_cast<CODLinkComponent*>(doc_->GetModel()->Component(i)))
        links.push_back(doc_->GetModel()->Component(i));
    for (CODComponent* l : links) doc_->GetModel()->Remove(l);
  }

  // Cancel: nothing, state 0; the type clicked stays chosen.
  const int before = doc_->GetModel()->ComponentCount();
  queue_dialog_driver([&](QDialog& d) {
    button(d, "7")->click();
    d.reject();
  });
  frame()->route_command(32901);
  pick({f1, v1, f1});
  EXPECT_EQ(doc_->GetModel()->ComponentCount(), before);
  EXPECT_EQ(c_->GetState(), 0);
  // Path type 3 belongs to button 7. It is kept in the controller's settings although the dialog
  // was rejected.
  EXPECT_EQ(c_->m_startValueSettings.pathType, 3);

  // "Repeat without asking ?" confirmed: the dialog is not shown again.
  int shown = 0;
  queue_dialog_driver([&](QDialog& d) {
    ++shown;
    // The cancelled dialog left button 7 chosen, so the all-free type is clicked here. The path to
    // V2 further down must then come out free, which shows that the remembered type was used
    // without asking.
    button(d, "4")->click();
    button(d, "15")->click();
    press_ok(d);
  });
  frame()->route_command(32901);
  pick({f1, v1, f1});
  // Queued only to count a dialog that should not appear; as it stays unused, it is cleared at the
  // end.
  queue_dialog_driver([&](QDialog&) { ++shown; });
  frame()->route_command(32901);
  pick({f1, v2, f1});
  EXPECT_EQ(shown, 1);
  ASSERT_TRUE(link(f1, v2));
  EXPECT_EQ(link(f1, v2)->GetLinkSpec()->GetFree(), 1);
  clear_dialog_drivers();
}

TEST_F(DiagramEditTest, PathsToOneAndCovariancesAmongPicks) {
  // Command 32900 mirrors 32901: the first symbol picked is the common head and the others become
  // tails. Here V1 is the head.
  CZAVDgmSym* v1 = place(32904, {400, 300});
  CZAVDgmSym* v2 = place(32904, {100, 100});
  CZAVDgmSym* v3 = place(32904, {100, 500});
  CZAVDgmSym* e[4] = {};
  // Indexed from 1 to match the pairs checked at the end; e[0] stays null and unused.
  for (int k = 1; k <= 3; ++k) e[k] = place(32906, {700, 100 + 150 * k});

  // V1 and V1 again: nothing.
  const int before = doc_->GetModel()->ComponentCount();
  frame()->route_command(32900);
  pick({v1, v1});
  EXPECT_EQ(doc_->GetModel()->ComponentCount(), before);
  EXPECT_EQ(c_->GetState(), 0);
  // Ending the tool without a tail must leave the head independent too, not just add no links.
  EXPECT_EQ(v1->Spec()->GetDependentFlag(), 0);

  // A click on empty space is ignored; the picks go on.
  frame()->route_command(32900);
  pick({v1});
  c_->OnLButtonUp(0, vp_->LogicalToWindow({250, 700}));
  // Still collecting after the click that hit nothing, so V2 and V3 can be added to the V1 picked
  // before it.
  EXPECT_EQ(c_->GetState(), 1008);
  pick({v2, v3, v1});
  EXPECT_EQ(c_->GetState(), 0);
  for (CZAVDgmSym* s : {v2, v3}) {
    CODLinkComponent* l = link(s, v1);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->GetLinkSpec()->GetLinkType(), 0);
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 1);
    EXPECT_EQ(l->GetLinkSpec()->GetName(), "(V1," + s->Spec()->GetCodeName() + ")");
  }
  EXPECT_EQ(v1->Spec()->GetDependentFlag(), 1);
  CZAVDgmSym* e1 = v1->FindConnectedSymbol(2);
  ASSERT_TRUE(e1);
  EXPECT_EQ(e1->Spec()->GetCodeName(), "E1");

  // The right button ends a tool; nothing is made.
  frame()->route_command(32902);
  pick({e[2], e[3]});
  c_->OnRButtonUp(0, {0, 0});
  EXPECT_EQ(c_->GetState(), 0);

  frame()->route_command(32902);
  pick({e[1], e[2], e[3], e[1]});
  EXPECT_EQ(c_->GetState(), 0);
  // Every two of the three picks get one covariance, three in all. The earlier pick is the tail
  // and the later one the head, whose code comes first in the name. Link type 1 marks a
  // covariance, 0 a path.
  const std::pair<int, int> pairs[] = {{1, 2}, {1, 3}, {2, 3}};
  for (const auto& [i, j] : pairs) {
    CODLinkComponent* l = link(e[i], e[j]);
    ASSERT_TRUE(l) << i << j;
    EXPECT_EQ(l->GetLinkSpec()->GetLinkType(), 1);
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 1);
    EXPECT_EQ(l->GetLinkSpec()->GetName(),
              "(" + e[j]->Spec()->GetCodeName() + "," + e[i]->Spec()->GetCodeName() + ")");
  }
}

TEST_F(DiagramEditTest, ViewScaleSetsTheDrawingScaleCanvasAndSnap) {
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  frame()->route_command(32956);
  EXPECT_FALSE(doc_->IsModified());
  // Cancel must leave the page at its default settings as well as the document unmodified.
  EXPECT_EQ(doc_->GetModel()->GetPageSettings(), CODPageSettings{});

  QString title;
  queue_dialog_driver([&](QDialog& d) {
    title = d.windowTitle();
    d.findChild<QSpinBox*>(QStringLiteral("scale"))->setValue(200);
    d.findChild<QSpinBox*>(QStringLiteral("width"))->setValue(2500);
    d.findChild<QSpinBox*>(QStringLiteral("grid"))->setValue(50);
    d.findChild<QCheckBox*>(QStringLiteral("snap"))->setChecked(true);
    press_ok(d);
  });
  frame()->route_command(32956);
  desk_test::process_events();
  EXPECT_EQ(title, QStringLiteral("Measurements and Size"));
  const CODPageSettings& page = doc_->GetModel()->GetPageSettings();
  EXPECT_EQ(page.scalePercent, 200);
  EXPECT_EQ(page.canvasWidth, 2500);
  // The height was not touched in the dialog, so it must keep its earlier value while the width
  // changes.
  EXPECT_EQ(page.canvasHeight, 1000);
  EXPECT_EQ(page.gridSpacing, 50);
  EXPECT_EQ(page.snapToGrid, 1);
  EXPECT_TRUE(doc_->IsModified());
  // Twice the size on screen: 200 logical units are 400 window pixels.
  const CODPoint a = vp_->LogicalToWindow({100, 100});
  const CODPoint b = vp_->LogicalToWindow({300, 200});
  EXPECT_EQ(b.x - a.x, 400);
  EXPECT_EQ(b.y - a.y, 200);
  // A V (108 by 60) centred at (230, 140) snaps its corner to (200, 100).
  CZAVDgmSym* v = place(32904, {230, 140});
  EXPECT_EQ(v->GetPosition(), (CODPoint{200, 100}));
}

TEST_F(DiagramEditTest, PrintingDrawsThePictureAndChangesNothing) {
  // Prints the current diagram to a PDF of its own name and returns the file's size. The empty
  // diagram gives the baseline, and one with two symbols has to come out larger.
  const auto print = [&](const QString& name) {
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir_.path() + QLatin1Char('/') + name;
    printer.setOutputFileName(pdf);
    EXPECT_TRUE(vp_->PrintTo(&printer));
    return QFileInfo(pdf).size();
  };
  const qint64 empty = print(QStringLiteral("empty.pdf"));
  EXPECT_GT(empty, 0);
  place(32903, {100, 100});
  place(32904, {400, 100});
  // Placing the symbols marked both the document and the model as modified. Both flags are cleared
  // so that the check after printing reports on printing alone.
  doc_->SetModifiedFlag(false);
  doc_->GetModel()->SetModified(false);
  const std::vector<std::uint8_t> before = doc_->GetModel()->Snapshot();
  EXPECT_GT(print(QStringLiteral("two.pdf")), empty);
  EXPECT_EQ(doc_->GetModel()->Snapshot(), before);
  EXPECT_FALSE(doc_->IsModified());
  // The print dialog cancelled: nothing printed.
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  frame()->route_command(57607);
  EXPECT_FALSE(doc_->IsModified());
}

TEST_F(DiagramEditTest, TheTextToolPlacesATypedText) {
  queue_dialog_driver([](QDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Figure 1"));
    press_ok(d);
  });
  tool(44526, {{300, 200}});
  // One text per choice of the tool: it returns to state 0 after the click, so the command is
  // routed again for each attempt below.
  EXPECT_EQ(c_->GetState(), 0);
  ASSERT_EQ(doc_->GetModel()->ComponentCount(), 1);
  auto* t = dynamic_cast<CODTextComponent*>(doc_->GetModel()->Component(0));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->GetText(), "Figure 1");
  EXPECT_EQ(t->GetPosition(), (CODPoint{300, 200}));
  EXPECT_GT(t->GetBounds().Width(), 0);
  // Cancelled or empty: nothing.
  queue_dialog_driver([](QDialog& d) { d.reject(); });
  tool(44526, {{300, 400}});
  queue_dialog_driver([](QDialog& d) { press_ok(d); });
  tool(44526, {{300, 500}});
  EXPECT_EQ(doc_->GetModel()->ComponentCount(), 1);
}

TEST_F(DiagramEditTest, EveryToolIsEnabledAndTheRightButtonEndsTools) {
  EXPECT_TRUE(frame()->update_command(32910).enabled);
  EXPECT_TRUE(frame()->update_command(32901).enabled);
  // Each round starts from state 0, as the round before has just checked, so a nonzero state must
  // come from the command itself. The loop variable hides the fixture's tool(), hence the direct
  // call.
  for (int tool : {32910, 32904, 32903, 32906, 32905, 32909, 32900, 32901, 32902, 32922}) {
    frame()->route_command(tool);
    EXPECT_NE(c_->GetState(), 0) << tool;
    c_->OnRButtonUp(0, {10, 10});
    EXPECT_EQ(c_->GetState(), 0) << tool;
  }
}

// A missing list gives an empty result, just like a list without items. The tests see the same
// list filled before they expect it empty.
QStringList list_items(QDialog& d, const char* id) {
  QStringList out;
  auto* l = d.findChild<QListWidget*>(QString::fromLatin1(id));
  for (int i = 0; l && i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// The loading the dialog shows for item k of its indicator list.
std::pair<std::string, bool> loading_of(QDialog& d, int k) {
  // Fields 118 and 116 show the current indicator only, so the row is moved to k and left there. A
  // driver that edits a loading afterwards has to set the row again.
  d.findChild<QListWidget*>(QStringLiteral("113"))->setCurrentRow(k);
  return {d.findChild<QLineEdit*>(QStringLiteral("118"))->text().toStdString(),
          d.findChild<QAbstractButton*>(QStringLiteral("116"))->isChecked()};
}

// Without a data sheet: new indicators named by a range or a list; the
// structure at the click, g = 10 and D = 40 at sizes 0, boxes 108 by 60:
// the column 170 apart, the factor 40 + 108 left of it at the column's
// middle, the errors 3 * 108 / 2 right of it.
TEST_F(DiagramEditTest, TheFactorStructureToolPlacesNewIndicators) {
  // V1 to V4 exist already, so the dialog should offer the next three numbers, V5 to V7. They sit
  // at y = 600, clear of the structure made further up.
  for (int k = 0; k < 4; ++k) place(32904, {100 + 150 * k, 600});
  std::string said;
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(edit(d, "103")->text(), QStringLiteral("F1"));
    EXPECT_EQ(edit(d, "105")->text(), QStringLiteral("F1"));
    EXPECT_EQ(edit(d, "121")->text(), QStringLiteral("V5"));
    EXPECT_EQ(edit(d, "123")->text(), QStringLiteral("V7"));
    EXPECT_EQ(list_items(d, "113"), (QStringList{"V5", "V6", "V7"}));
    EXPECT_EQ(loading_of(d, 1), (std::pair<std::string, bool>{"*", false}));
    said = messages_of([&] {
      // Three refused entries, each leaving the list as it was: a range running backwards, a tag
      // of 0, and a list with a blank after its comma. They give the three messages checked below,
      // in that order.
      edit(d, "121")->setText(QStringLiteral("V7"));
      edit(d, "123")->setText(QStringLiteral("V5"));
      button(d, "125")->click();
      edit(d, "121")->setText(QStringLiteral("V0"));
      button(d, "125")->click();
      EXPECT_EQ(list_items(d, "113"), (QStringList{"V5", "V6", "V7"}));
      // Switches from the range to the typed list, which disables the range's fields.
      button(d, "120")->click();
      EXPECT_FALSE(edit(d, "121")->isEnabled());
      edit(d, "124")->setText(QStringLiteral("V3, V8"));
      button(d, "125")->click();
      EXPECT_EQ(list_items(d, "113"), (QStringList{"V5", "V6", "V7"}));
      // V3 is on the diagram already, but the indicator list takes it at this point.
      edit(d, "124")->setText(QStringLiteral("V3,V8,V10"));
      button(d, "125")->click();
      EXPECT_EQ(list_items(d, "113"), (QStringList{"V3", "V8", "V10"}));
      edit(d, "124")->setText(QString());
      button(d, "125")->click();
      EXPECT_TRUE(list_items(d, "113").isEmpty());
    });
    // Accepting with no indicators closes the dialog and places nothing. The tool stays active in
    // state 1005, so the next structure needs just a click and no command.
    d.accept();
  });
  const int before = doc_->GetModel()->ComponentCount();
  tool(32910, {{300, 100}});
  EXPECT_EQ(said,
            "MSG 11215: FROM variable number must be less than TO variable number.\n"
            "MSG 11213: Variable tag must be greater than zero.\n"
            "MSG 11213: Variable tag must be greater than zero.\n");
  EXPECT_EQ(doc_->GetModel()->ComponentCount(), before);
  EXPECT_EQ(c_->GetState(), 1005);

  queue_dialog_driver([&](QDialog& d) {
    edit(d, "121")->setText(QStringLiteral("V5"));
    edit(d, "123")->setText(QStringLiteral("V7"));
    button(d, "125")->click();
    d.findChild<QListWidget*>(QStringLiteral("113"))->setCurrentRow(0);
    // Fixing the first indicator's loading turns its "*" into "1.0"; the other two stay free.
    button(d, "116")->click();
    EXPECT_EQ(edit(d, "118")->text(), QStringLiteral("1.0"));
    d.accept();
  });
  c_->OnLButtonUp(0, vp_->LogicalToWindow({300, 100}));
  const auto find = [&](const char* code) { return c_->FindVariableByCode(code); };
  // The click is the centre of the first indicator. Each next one is 70 lower, a box height of 60
  // plus the gap of 10: 100, 170, 240.
  for (const auto& [code, y] : {std::pair{"V5", 100}, {"V6", 170}, {"V7", 240}}) {
    ASSERT_TRUE(find(code)) << code;
    EXPECT_EQ(find(code)->GetBounds().Center(), (CODPoint{300, y})) << code;
    EXPECT_EQ(find(code)->Spec()->GetDependentFlag(), 1) << code;
  }
  ASSERT_TRUE(find("F1"));
  // The factor's x is 300 - (40 + 108) = 152, and its y is that of the middle indicator, 170.
  EXPECT_EQ(find("F1")->GetBounds().Center(), (CODPoint{152, 170}));
  CODLinkComponent* first = link(find("F1"), find("V5"));
  ASSERT_TRUE(first && link(find("F1"), find("V6")) && link(find("F1"), find("V7")));
  EXPECT_EQ(first->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(first->GetLinkSpec()->GetStartValue(), "1.0");
  EXPECT_EQ(first->GetLineColor(), dgm_test::kFixedParameter);
  for (const char* v : {"V6", "V7"}) {
    EXPECT_EQ(link(find("F1"), find(v))->GetLinkSpec()->GetFree(), 1) << v;
    EXPECT_EQ(link(find("F1"), find(v))->GetLinkSpec()->GetStartValue(), "*") << v;
  }
  for (const auto& [code, y] : {std::pair{"E5", 100}, {"E6", 170}, {"E7", 240}}) {
    ASSERT_TRUE(find(code)) << code;
    // The errors stand at 300 + 3 * 108 / 2 = 462, each level with its indicator.
    EXPECT_EQ(find(code)->GetBounds().Center(), (CODPoint{462, y})) << code;
  }
  EXPECT_EQ(c_->GetState(), 1005);

  // A factor name that is taken keeps the dialog open.
  queue_dialog_driver([&](QDialog& d) {
    edit(d, "103")->setText(QStringLiteral("V2"));
    said = messages_of([&] { d.accept(); });
    // accept() was refused because V2 is on the diagram, so the dialog still has to be closed by
    // reject().
    EXPECT_NE(d.result(), QDialog::Accepted);
    d.reject();
  });
  c_->OnLButtonUp(0, vp_->LogicalToWindow({700, 100}));
  EXPECT_EQ(said, "MSG 11214: Specified variable already exists.\\nTry another one.\n");
  c_->OnRButtonUp(0, {10, 10});
  EXPECT_EQ(c_->GetState(), 0);

  // The constant is not a number to follow: V8 comes after V7.
  place(32909, {700, 600});
  // The constant has the code V999. Counting it would make the next indicator V1000.
  ASSERT_TRUE(find("V999"));
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(edit(d, "103")->text(), QStringLiteral("F2"));
    EXPECT_EQ(edit(d, "121")->text(), QStringLiteral("V8"));
    EXPECT_EQ(edit(d, "123")->text(), QStringLiteral("V10"));
    d.reject();
  });
  tool(32910, {{300, 400}});
  EXPECT_FALSE(find("V8"));
}

// With a data sheet: the sheet's variables not yet shown; loadings as
// intercepts or slopes ("%10.2f"), the first loading's "*" counting as 0.
TEST_F(DiagramEditTest, TheFactorStructureToolTakesTheSheetsVariables) {
  zav_fixture::Sheet six;
  six.fileName = "six.zvd";
  for (const char* n : {"A", "B", "C", "D", "E", "F"})
    six.variables.push_back(zav_fixture::Variable::numeric(n, {1, 2, 3}));
  CZAVGridDoc* sheet = open_sheet(write_sheet("six.zvd", six));
  ASSERT_TRUE(sheet);
  CZAVDgmView* view = open_diagram_for_sheet(sheet);
  ASSERT_TRUE(view);
  CZAVDgmControler* c = view->GetViewport()->GetController();
  // A is put on the diagram as V1 beforehand, so the dialog should leave it out and number the new
  // indicators from V2.
  ASSERT_TRUE(c->CreateNumberedVariableAt(2000, 1, "A", 0, {100, 500}, "*", true));
  using L = std::pair<std::string, bool>;
  queue_dialog_driver([&](QDialog& d) {
    EXPECT_EQ(list_items(d, "1025"), (QStringList{"B", "C", "D", "E", "F"}));
    // With no indicator in the list there is no loading to edit yet.
    EXPECT_FALSE(edit(d, "118")->isEnabled());
    auto* vars = d.findChild<QListWidget*>(QStringLiteral("1025"));
    for (int r : {0, 1, 2}) vars->item(r)->setSelected(true);
    button(d, "107")->click();
    EXPECT_EQ(list_items(d, "113"), (QStringList{"B", "C", "D"}));
    // Button 99 makes the loadings intercepts: the first keeps its own text and all stay free.
    // Button 98 below makes them slopes, all fixed and starting at 0.00.
    button(d, "99")->click();
    // With a data sheet field 121 holds the increment, not the first code of a range as in the
    // dialog without one. Item k gets 0 + k * 1, padded to ten characters.
    edit(d, "121")->setText(QStringLiteral("1"));
    EXPECT_EQ(loading_of(d, 0), (L{"*", false}));
    EXPECT_EQ(loading_of(d, 1), (L{"      1.00", false}));
    EXPECT_EQ(loading_of(d, 2), (L{"      2.00", false}));
    // B, C and D have left the list of variables, so row 0 is now E.
    vars->item(0)->setSelected(true);  // E
    button(d, "107")->click();
    // Adding an indicator drops the series: all four loadings are back at "*" and free, and the
    // series has to be chosen again.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(loading_of(d, k), (L{"*", false})) << k;
    auto* indicators = d.findChild<QListWidget*>(QStringLiteral("113"));
    // Reading the loadings moved the current row, so the selection is cleared first; button 109
    // then takes out E alone.
    indicators->clearSelection();
    indicators->item(3)->setSelected(true);
    button(d, "109")->click();
    button(d, "98")->click();
    EXPECT_EQ(loading_of(d, 0), (L{"      0.00", true}));
    EXPECT_EQ(loading_of(d, 1), (L{"      1.00", true}));
    EXPECT_EQ(loading_of(d, 2), (L{"      2.00", true}));
    // A new increment reworks the slopes at once: 0.00, 0.50, 1.00.
    edit(d, "121")->setText(QStringLiteral("0.5"));
    EXPECT_EQ(loading_of(d, 1), (L{"      0.50", true}));
    EXPECT_EQ(loading_of(d, 2), (L{"      1.00", true}));
    d.accept();
  });
  frame()->route_command(32910);
  c->OnLButtonUp(0, view->GetViewport()->LogicalToWindow({400, 100}));
  const char* starts[] = {"      0.00", "      0.50", "      1.00"};
  CZAVDgmSym* f = c->FindVariableByCode("F1");
  ASSERT_TRUE(f);
  // Code V(k + 2), as V1 is A: V2 to V4 carry the labels B to D. The series goes into the
  // variable's own start value as well as its path's, with the padding kept.
  for (int k = 0; k < 3; ++k) {
    const std::string code = "V" + std::to_string(k + 2);
    CZAVDgmSym* v = c->FindVariableByCode(code);
    ASSERT_TRUE(v) << code;
    EXPECT_EQ(v->Spec()->GetLabel(), std::string(1, static_cast<char>('B' + k)));
    EXPECT_EQ(v->Spec()->GetStartValue(), starts[k]) << code;
    CODLinkComponent* l = link(f, v);
    ASSERT_TRUE(l) << code;
    EXPECT_EQ(l->GetLinkSpec()->GetStartValue(), starts[k]) << code;
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 0) << code;
  }
}

// Intercepts step from the first indicator's start value: a text that is
// no number counts as 0, as a slope starts there; a number is the base.
TEST_F(DiagramEditTest, InterceptsStepFromTheFirstStartValue) {
  zav_fixture::Sheet six;
  six.fileName = "six.zvd";
  for (const char* n : {"A", "B", "C", "D", "E", "F"})
    six.variables.push_back(zav_fixture::Variable::numeric(n, {1, 2, 3}));
  CZAVGridDoc* sheet = open_sheet(write_sheet("six.zvd", six));
  ASSERT_TRUE(sheet);
  CZAVDgmView* view = open_diagram_for_sheet(sheet);
  ASSERT_TRUE(view);
  using L = std::pair<std::string, bool>;
  std::vector<L> seen;
  queue_dialog_driver([&](QDialog& d) {
    auto* vars = d.findChild<QListWidget*>(QStringLiteral("1025"));
    for (int r : {1, 2, 3}) vars->item(r)->setSelected(true);
    button(d, "107")->click();
    // Puts a start value on the first indicator. The row is chosen each time because loading_of()
    // leaves it on the last one read.
    const auto first_start = [&](const char* text) {
      d.findChild<QListWidget*>(QStringLiteral("113"))->setCurrentRow(0);
      ASSERT_TRUE(edit(d, "118")->isEnabled());
      edit(d, "118")->setText(QString::fromLatin1(text));
    };
    // "abc" counts as 0, so with an increment of 1 the others become 1.00 and 2.00, while the
    // first keeps the text as typed.
    first_start("abc");
    button(d, "99")->click();
    edit(d, "121")->setText(QStringLiteral("1"));
    for (int k : {0, 1, 2}) seen.push_back(loading_of(d, k));
    // The new base is typed before the new increment, so the readings follow from both: 2.5 + 0.5
    // = 3.00 and 2.5 + 2 * 0.5 = 3.50.
    first_start("2.5");
    edit(d, "121")->setText(QStringLiteral("0.5"));
    for (int k : {0, 1, 2}) seen.push_back(loading_of(d, k));
    // Rejected, as only the numbers shown in the dialog matter here.
    d.reject();
  });
  frame()->route_command(32910);
  view->GetViewport()->GetController()->OnLButtonUp(0, view->GetViewport()->LogicalToWindow({400, 100}));
  EXPECT_EQ(seen, (std::vector<L>{{"abc", false},
                                  {"      1.00", false},
                                  {"      2.00", false},
                                  {"2.5", false},
                                  {"      3.00", false},
                                  {"      3.50", false}}));
}

// The path model builder and the factor-structure tool lay out in logical
// units: a window with rulers, drawn at 150 % and scrolled, places the
// symbols where a plain one does.
TEST_F(DiagramEditTest, ThePathModelIgnoresRulersScaleAndScrolling) {
  zav_fixture::Sheet abcd;
  abcd.fileName = "abcd.zvd";
  for (const char* n : {"A", "B", "C", "D", "E", "F", "G"})
    abcd.variables.push_back(zav_fixture::Variable::numeric(n, {1, 2, 3}));
  CZAVGridDoc* sheet = open_sheet(write_sheet("abcd.zvd", abcd));
  ASSERT_TRUE(sheet);
  CZAVDgmView* view = open_diagram_for_sheet(sheet);
  ASSERT_TRUE(view);
  CZAVDgmViewport* vp = view->GetViewport();
  CODModel* model = view->GetDocument()->GetModel();
  CODPageSettings page = model->GetPageSettings();
  page.scalePercent = 150;
  page.canvasWidth = 4000;
  page.canvasHeight = 4000;
  model->SetPageSettings(page);
  // The changed settings reach the viewport through Rebuild(), and the events are run before
  // scrolling so that the scroll bars have their new ranges. On a canvas too small to scroll, the
  // offsets below would be lost.
  vp->Rebuild();
  desk_test::process_events();
  ASSERT_TRUE(vp->RulersShown());
  vp->horizontalScrollBar()->setValue(60);
  vp->verticalScrollBar()->setValue(45);
  desk_test::process_events();
  // Guards the test itself: if window and logical points were the same, the positions below would
  // prove nothing about conversion.
  ASSERT_NE(vp->WindowToLogical({100, 100}), (CODPoint{100, 100}));
  // Indexes into the sheet's variables, counted from 0: C depends on A and B, and D depends on C.
  // On the diagram that is V1 and V2 to V3, then V3 to V4.
  std::vector<int> dependents{2, 3};
  std::vector<std::vector<int>> predictors{{0, 1}, {2}};
  ASSERT_EQ(view->BuildPathModel(dependents, predictors), 1);
  CZAVDgmControler* c = vp->GetController();
  // V1 and V2 are 70 apart, and V3 stands at the middle of them, (50 + 120) / 2 = 85. Each further
  // column is 120 to the right, and the errors are 162 right of their variable: 320 + 162 = 482,
  // 440 + 162 = 602.
  const std::pair<const char*, CODPoint> want[] = {{"V1", {200, 50}}, {"V2", {200, 120}}, {"V3", {320, 85}},
                                                   {"V4", {440, 85}}, {"E3", {482, 85}},  {"E4", {602, 85}}};
  for (const auto& [code, centre] : want) {
    ASSERT_TRUE(c->FindVariableByCode(code)) << code;
    EXPECT_EQ(c->FindVariableByCode(code)->GetBounds().Center(), centre) << code;
  }
  // The factor-structure tool converts its click once: E, F, G as V5-V7
  // from logical (600, 400) down by 70, F1 148 left of the middle one,
  // the errors 162 right.
  queue_dialog_driver([](QDialog& d) {
    auto* vars = d.findChild<QListWidget*>(QStringLiteral("1025"));
    // Seven variables less the four the path model has placed leaves E, F and G.
    ASSERT_EQ(vars->count(), 3);
    for (int r : {0, 1, 2}) vars->item(r)->setSelected(true);
    d.findChild<QPushButton*>(QStringLiteral("107"))->click();
    d.accept();
  });
  frame()->route_command(32910);
  c->OnLButtonUp(0, vp->LogicalToWindow({600, 400}));
  // The same layout as at 100 %: the factor at 600 - 148 = 452, level with V6, and the errors at
  // 600 + 162 = 762. Converting the click twice, or leaving out the scroll offset, would shift
  // them all.
  const std::pair<const char*, CODPoint> factor[] = {{"V5", {600, 400}}, {"V6", {600, 470}},
                                                     {"V7", {600, 540}}, {"F1", {452, 470}},
                                                     {"E5", {762, 400}}, {"E7", {762, 540}}};
  for (const auto& [code, centre] : factor) {
    ASSERT_TRUE(c->FindVariableByCode(code)) << code;
    EXPECT_EQ(c->FindVariableByCode(code)->GetBounds().Center(), centre) << code;
  }
}

}  // namespace
