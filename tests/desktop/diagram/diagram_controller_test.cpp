// The controller's tools: placing variables, drawing paths and covariances
// with their refusals, links and residuals built in code, the queries, and
// deleting with the widening and the refresh of independent variables.
#include <cmath>
#include <functional>

#include "datasheet/grid_doc.h"
#include "diagram/dgm_controller.h"
#include "diagram/dgm_displays.h"
#include "diagram/dgm_growth_curve.h"
#include "diagram_test_support.h"
#include "platform/resource_ids.h"
#include "support/zvd_fixture.h"

using namespace dgm_test;

namespace {

// A new empty document with a controller on it. The controller keeps working on doc_ through the
// pointer it is given, so doc_ is declared first: members are destroyed in reverse order and the
// controller goes before its document. The controller is made only after OnNewDocument has
// succeeded.
class ControllerTest : public DiagramTest {
 protected:
  void SetUp() override {
    DiagramTest::SetUp();
    ASSERT_TRUE(doc_.OnNewDocument());
    ctl_ = std::make_unique<CZAVDgmControler>(&doc_);
  }
  CODModel& model() { return *doc_.GetModel(); }
  CZAVDgmSym* find(const std::string& code) { return ctl_->FindVariableByCode(code); }
  // Presses on the centres of `from` and `to` with the current link tool.
  std::string draw(int tool, CZAVDgmSym* from, CZAVDgmSym* to, int flags = MK_LBUTTON) {
    // The tool is chosen anew for each link, because a refused link leaves the controller idle.
    // The command is sent outside messages_of, so the returned text holds only what the two
    // presses reported; an empty string means the link was accepted. The first symbol pressed
    // becomes the tail.
    ctl_->OnCommand(tool);
    return messages_of([&] {
      ctl_->OnLButtonDown(flags, from->GetBounds().Center());
      ctl_->OnLButtonDown(flags, to->GetBounds().Center());
    });
  }
  // Looks through the links of `a` and ignores direction, so (a,b) and (b,a) give the same answer.
  // Returns the first match, or null when the two are not joined.
  CODLinkComponent* link_between(CZAVDgmSym* a, CZAVDgmSym* b) {
    for (CODLinkComponent* l : a->links())
      if (l->GetOtherSymbol(a) == b) return l;
    return nullptr;
  }
  // Counts links at the top level of the model only; a link inside a group is not counted.
  int links() {
    int n = 0;
    for (int i = 0; i < model().ComponentCount(); ++i)
      n += dynamic_cast<CODLinkComponent*>(model().Component(i)) != nullptr;
    return n;
  }

  CZAVDgmDoc doc_;
  std::unique_ptr<CZAVDgmControler> ctl_;
};

TEST_F(ControllerTest, VariableToolPlacesNumberedSymbols) {
  ctl_->OnCommand(cmd::kToolVariable);
  EXPECT_EQ(ctl_->GetState(), kStatePlaceV);
  // The tool stays active after a release, so one command serves for three symbols.
  for (int x : {100, 300, 500}) ctl_->OnLButtonUp(0, {x, 100});
  ASSERT_TRUE(find("V1") && find("V2") && find("V3"));
  EXPECT_EQ(find("V2")->GetBounds().Center(), (CODPoint{300, 100}));
  EXPECT_EQ(find("V1")->Spec()->GetVarianceName(), "(V1,V1)");
  ctl_->Select({find("V2")});
  ctl_->OnCommand(cmd::kEditClear);
  EXPECT_EQ(find("V2"), nullptr);
  ctl_->OnCommand(cmd::kToolVariable);
  // The new number follows the highest one in use, 3, and the gap left by V2 is not filled. Errors
  // are numbered apart from variables, so the first one below is E1.
  ctl_->OnLButtonUp(0, {700, 100});
  EXPECT_NE(find("V4"), nullptr);
  ctl_->OnCommand(cmd::kToolError);
  ctl_->OnLButtonUp(0, {700, 300});
  EXPECT_NE(find("E1"), nullptr);
  ctl_->OnRButtonUp(0, {0, 0});
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
}

TEST_F(ControllerTest, QueriesCountSignedNumbersOneGroupDeep) {
  ctl_->OnCommand(cmd::kToolVariable);
  for (int x : {100, 300, 500}) ctl_->OnLButtonUp(0, {x, 100});
  // For a moment two symbols are numbered 3. The next lookup finds one of them and makes it 7, so
  // the diagram holds 1, 3 and 7 whichever it was.
  find("V2")->Spec()->SetNumber(3);
  find("V3")->Spec()->SetNumber(7);
  CZAVDgmSym* v7 = find("V7");
  auto group = std::make_unique<CODGroupComponent>();
  // Take hands the symbol's ownership from the model to the group. The object itself stays the
  // same, which is why v7 can still be compared below.
  group->AddChild(model().Take(v7));
  model().Add(std::move(group));
  EXPECT_EQ(ctl_->GetMaxVariableNumber("V_Variable"), 7);
  EXPECT_EQ(ctl_->FindVariableByCode("V7"), v7);
  EXPECT_EQ(ctl_->FindVariableByCode("v1"), nullptr);
  EXPECT_EQ(ctl_->FindVariableByNumber(7, "V_Variable"), v7);
  ctl_->OnCommand(cmd::kToolConstant);
  ctl_->OnLButtonUp(0, {100, 500});
  // The constant is a V symbol numbered 999, so it raises the highest V number, and the next
  // variable placed becomes V1000.
  EXPECT_EQ(ctl_->GetMaxVariableNumber("V_Variable"), 999);
  CZAVDgmSym* constant = find("V999");
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->Spec()->GetLabel(), "CONSTANT");
  EXPECT_EQ(constant->GetFillColor(), kFixedVariance);
  ctl_->OnCommand(cmd::kToolVariable);
  ctl_->OnLButtonUp(0, {700, 500});
  find("V1000")->Spec()->SetNumber(-1);
  // Numbers are compared as signed values: -1 loses to 999, where an unsigned comparison would
  // make it the largest.
  EXPECT_EQ(ctl_->GetMaxVariableNumber("V_Variable"), 999);
  // Two groups deep counts for neither.
  auto outer = std::make_unique<CODGroupComponent>();
  auto inner = std::make_unique<CODGroupComponent>();
  auto deep = std::make_unique<CZAVDgmSym>(&model());
  ASSERT_TRUE(deep->CreateFromTemplate(kTemplateV));
  deep->Spec()->SetNumber(5000);
  inner->AddChild(std::move(deep));
  outer->AddChild(std::move(inner));
  model().Add(std::move(outer));
  EXPECT_EQ(ctl_->GetMaxVariableNumber("V_Variable"), 999);
  CZAVDgmSym probe(&model());
  // GetNextNumber gives back the highest number in use, 999, and not one more than it; a caller
  // that wants an unused number has to add the one itself. The probe is not part of the model and
  // has no effect on the answer.
  EXPECT_EQ(probe.GetNextNumber("V_Variable"), 999);
  EXPECT_NE(ctl_->FindVariableByCode("V5000"), nullptr);  // found at any depth
}

TEST_F(ControllerTest, DrawingAPathMakesTheHeadDependentWithItsError) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 300);
  EXPECT_EQ(draw(cmd::kToolPath, f1, v1), "");
  CODLinkComponent* path = link_between(f1, v1);
  ASSERT_TRUE(path);
  // Names put the head first: a path from F1 to V1 is (V1,F1).
  EXPECT_EQ(path->GetLinkSpec()->GetName(), "(V1,F1)");
  EXPECT_EQ(path->GetLinkSpec()->GetLinkType(), 0);
  EXPECT_EQ(path->GetLinkSpec()->GetToolKind(), 1);
  EXPECT_EQ(path->GetLinkSpec()->GetFree(), 1);
  EXPECT_EQ(path->GetLinkSpec()->GetStartValue(), "*");
  EXPECT_EQ(path->GetTailSymbol(), f1);
  EXPECT_EQ(path->GetHeadSymbol(), v1);
  EXPECT_EQ(v1->Spec()->GetDependentFlag(), 1);
  EXPECT_EQ(v1->GetFillColor(), kDependent);
  // The test placed no error. Becoming dependent is what gives V1 its residual E1, with a path
  // fixed at 1.0.
  CZAVDgmSym* e1 = find("E1");
  ASSERT_TRUE(e1);
  // Opposite F1, one and a half V widths from V1's centre.
  EXPECT_EQ(e1->GetBounds().Center(), (CODPoint{562, 300}));
  CODLinkComponent* error = link_between(e1, v1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->GetLinkSpec()->GetName(), "(V1,E1)");
  EXPECT_EQ(error->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(error->GetLinkSpec()->GetStartValue(), "1.0");
  EXPECT_EQ(error->GetLineColor(), kFixedParameter);
  EXPECT_EQ(ctl_->GetState(), kStateLinkReady);  // the tool again

  // Another link between V1 and F1, any tool, either way.
  for (int tool : {cmd::kToolPath, cmd::kToolCovariance, cmd::kToolCurvedPath}) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(testing::Message() << tool << (reverse ? " reversed" : ""));
      const int before = links();
      const std::string out = reverse ? draw(tool, v1, f1) : draw(tool, f1, v1);
      // V1 is dependent by now, and for a covariance that is tested before the search for an
      // existing link. The same pair therefore gives 11209 with the covariance tool and 11203 with
      // the two path tools.
      if (tool == cmd::kToolCovariance) {
        EXPECT_EQ(out, "MSG 11209: A dependent variable cannot correlate with another variable.\n");
      } else {
        // The message text itself ends in a backslash and an n; the real newline after them closes
        // the entry in the collected output.
        EXPECT_EQ(out, "MSG 11203: This parameter already exists, Drawing will be ignored.\\n\n");
      }
      // A refusal must leave no trace: the number of links is unchanged, the tool is given up and
      // no half-drawn link stays pending.
      EXPECT_EQ(links(), before);
      EXPECT_EQ(ctl_->GetState(), kStateIdle);
      EXPECT_EQ(ctl_->GetPendingLink(), nullptr);
    }
  }
}

TEST_F(ControllerTest, CovarianceWithADependentAndPathsIntoTheConstantAreRefused) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 300);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 400, 500);
  // This path makes V1 dependent, which is what the covariance is then refused for, although V1 is
  // only its second end.
  draw(cmd::kToolPath, f1, v1);
  EXPECT_EQ(draw(cmd::kToolCovariance, v2, v1),
            "MSG 11209: A dependent variable cannot correlate with another variable.\n");
  ctl_->OnCommand(cmd::kToolConstant);
  ctl_->OnLButtonUp(0, {700, 700});
  CZAVDgmSym* v999 = find("V999");
  EXPECT_EQ(draw(cmd::kToolPath, v2, v999),
            "MSG 11210: The Constant (V999) cannot be a dependent Variable.\n");
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
  // Only the direction into the constant is refused. As a tail it is accepted, and its path makes
  // F1 dependent like any other.
  EXPECT_EQ(draw(cmd::kToolPath, v999, f1), "");
  EXPECT_NE(link_between(v999, f1), nullptr);
  EXPECT_NE(find("D1"), nullptr);  // F1 is dependent now, with its disturbance

  // A double-click off a port while drawing.
  ctl_->OnCommand(cmd::kToolPath);
  // The first press starts the link at V2 and the second, on empty canvas, adds a bend. The
  // double-click there finds no symbol to end on, so the link is dropped with a message.
  ctl_->OnLButtonDown(MK_LBUTTON, v2->GetBounds().Center());
  ctl_->OnLButtonDown(MK_LBUTTON, {900, 900});
  const std::string out = messages_of([&] { ctl_->OnLButtonDblClk(MK_LBUTTON, {900, 900}); });
  EXPECT_EQ(
      out,
      "MSG 11244: Please complete both ends of connection by a click while mouse cursor is well inside the "
      "target object.\n");
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
  EXPECT_EQ(ctl_->GetPendingLink(), nullptr);
}

TEST_F(ControllerTest, ShiftBendsAreHorizontalOrVertical) {
  CZAVDgmSym* v1 = place(model(), kTemplateV, 100, 100);
  ctl_->OnCommand(cmd::kToolCovariance);
  ctl_->OnLButtonDown(MK_LBUTTON, {100, 100});
  // With shift held, the point keeps whichever coordinate moved less from the previous point. From
  // (100,100) to (300,140) the x change of 200 beats 40, giving (300,100). The next point is
  // measured from there and not from the mouse: 10 against 300 gives (300,400).
  ctl_->OnLButtonDown(MK_LBUTTON | MK_SHIFT, {300, 140});
  ctl_->OnLButtonDown(MK_LBUTTON | MK_SHIFT, {310, 400});
  const auto& pts = ctl_->GetTrackingPoints();
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[1], (CODPoint{300, 100}));
  EXPECT_EQ(pts[2], (CODPoint{300, 400}));
  (void)v1;
}

TEST_F(ControllerTest, CreateLinkJoinsTheRequestedControlPoints) {
  CZAVDgmSym* v3 = place(model(), kTemplateV, 300, 100);
  CZAVDgmSym* e3 = place(model(), kTemplateE, 500, 100);
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 400, 300);
  // Both symbols are renumbered before they are linked, since the link's name is built from their
  // codes.
  v3->Spec()->SetNumber(3);
  e3->Spec()->SetNumber(3);
  // The arguments after the two symbols are the link type, whether it is free, and the control
  // points at the tail and at the head. Point 8 is the centre and 7 the middle of the left side. A
  // fixed link of type 0 starts at 1.0.
  CODLinkComponent* a = ctl_->CreateLink(e3, v3, 0, 0, 8, 8);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetPoints().front(), e3->GetBounds().Center());
  EXPECT_EQ(a->GetPoints().back(), v3->GetBounds().Center());
  EXPECT_EQ(a->GetLinkSpec()->GetStartValue(), "1.0");
  EXPECT_EQ(a->GetLinkSpec()->GetName(), "(V3,E3)");
  EXPECT_EQ(a->GetLinkSpec()->GetToolKind(), 1);
  EXPECT_EQ(a->GetLineColor(), kFixedParameter);
  CODLinkComponent* b = ctl_->CreateLink(f1, v2, 0, 1, 8, 7);
  EXPECT_EQ(b->GetPoints().back(), (CODPoint{v2->GetBounds().left, v2->GetBounds().Center().y}));
  EXPECT_EQ(b->GetLinkSpec()->GetStartValue(), "*");
  EXPECT_EQ(b->GetLinkSpec()->GetName(), "(V2,F1)");
  EXPECT_EQ(b->GetLineColor(), 0u);
  // Type 2 does not follow the rule for type 0: although it is created as not free, it keeps the
  // start value * and the colour 0, and it gets four points.
  CODLinkComponent* c = ctl_->CreateLink(f1, v3, 2, 0, 8, 8);
  EXPECT_EQ(c->GetLinkSpec()->GetStartValue(), "*");
  EXPECT_EQ(c->GetLineColor(), 0u);
  EXPECT_EQ(c->GetPoints().size(), 4u);
  // An unknown link type yields null without a message, so the caller has to test the result.
  std::string out = messages_of([&] { EXPECT_EQ(ctl_->CreateLink(f1, v3, 5, 0, 8, 8), nullptr); });
  EXPECT_EQ(out, "");
  // With m_nParamDocking at 1 the requested head point 7 gives way to the centre, 8.
  ctl_->m_nParamDocking = 1;
  CODLinkComponent* d = ctl_->CreateLink(f1, e3, 0, 1, 8, 7);
  EXPECT_EQ(d->GetHeadPort()->code, 8);
}

TEST_F(ControllerTest, DeletingWidensAndRefreshes) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 200);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 400, 400);
  draw(cmd::kToolPath, f1, v1);
  draw(cmd::kToolPath, f1, v2);
  CZAVDgmSym* e1 = find("E1");
  CZAVDgmSym* e2 = find("E2");
  draw(cmd::kToolCovariance, e2, e1);
  ASSERT_NE(link_between(e1, e2), nullptr);
  // Leaves the link tool, so the commands that follow act on the selection and not on a link being
  // drawn.
  ctl_->OnCommand(cmd::kToolSelect);
  const auto before = model().Snapshot();

  // Deleting the path (V1,F1) leaves V1 dependent: its error path still points at it.
  ctl_->Select({link_between(f1, v1)});
  ctl_->OnCommand(cmd::kEditClear);
  EXPECT_EQ(v1->Spec()->GetDependentFlag(), 1);
  ASSERT_TRUE(model().Undo());
  // After an undo the symbols are looked up by code again; pointers taken before it are not relied
  // on.
  v1 = find("V1");
  e1 = find("E1");
  f1 = find("F1");

  // Only V1 is selected, but the deletion widens to its error E1 and to the links at either
  // symbol: (V1,F1), (V1,E1) and the covariance with E2. The paths (V2,F1) and (V2,E2) are the two
  // links left.
  ctl_->Select({v1});
  ctl_->OnCommand(cmd::kEditClear);
  EXPECT_EQ(find("V1"), nullptr);
  EXPECT_EQ(find("E1"), nullptr);
  EXPECT_NE(find("F1"), nullptr);
  v2 = find("V2");
  e2 = find("E2");
  ASSERT_TRUE(v2 && e2);
  EXPECT_EQ(e2->links().size(), 1u);  // (E2,E1) went with E1
  EXPECT_EQ(links(), 2);
  // The widened deletion is a single undo step: one call brings back the whole snapshot.
  ASSERT_TRUE(model().Undo());
  EXPECT_EQ(model().Snapshot(), before);
}

TEST_F(ControllerTest, OnlyPathsKeepAVariableDependent) {
  CZAVDgmSym* v5 = place(model(), kTemplateV, 400, 200);
  CZAVDgmSym* v6 = place(model(), kTemplateV, 400, 400);
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  v5->Spec()->SetNumber(5);
  v6->Spec()->SetNumber(6);
  // The covariance has to come first. Once the path has made V6 dependent, the same covariance
  // would be refused with 11209.
  draw(cmd::kToolCovariance, v6, v5);
  draw(cmd::kToolPath, f1, v6);
  CZAVDgmSym* e6 = find("E6");
  ASSERT_TRUE(e6);
  // With the path and the error gone, V6 still has its covariance with V5. That link does not
  // count as a path, so V6 turns independent and takes the colour of a free variance.
  ctl_->Select({link_between(f1, v6), e6});
  ctl_->OnCommand(cmd::kEditClear);
  EXPECT_EQ(v6->Spec()->GetDependentFlag(), 0);
  EXPECT_EQ(v6->GetFillColor(), kFreeVariance);
}

TEST_F(ControllerTest, SelectionCommandsTakeTopLevelComponentsOfOneSort) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 200);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 400, 400);
  // One fixed and one free path, so that the command for fixed paths has something to leave out.
  // AddResidual then brings in two fixed error paths.
  ctl_->CreateLink(f1, v1, 0, 0, 8, 8);
  ctl_->CreateLink(f1, v2, 0, 1, 8, 8);
  ctl_->AddResidual(v1);
  ctl_->AddResidual(v2);
  ctl_->OnCommand(cmd::kToolVariable);
  // A selection command also ends an active tool; the variable tool chosen just before is gone
  // afterwards.
  ctl_->OnCommand(cmd::kSelectAllErrors);
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
  EXPECT_EQ(ctl_->GetSelection(), (std::vector<CODComponent*>{find("E1"), find("E2")}));
  ctl_->OnCommand(cmd::kEditDeselectAll);
  ctl_->OnCommand(cmd::kSelectFixedPaths);
  ASSERT_EQ(ctl_->GetSelection().size(), 3u);  // (V1,F1) and the two error paths
  for (CODComponent* c : ctl_->GetSelection()) EXPECT_EQ(c->GetLinkSpec()->GetFree(), 0);
  ctl_->OnCommand(cmd::kEditDeselectAll);
  ctl_->OnCommand(cmd::kSelectAllObjects);
  // Once grouped, the symbols are no longer top-level components. The command for measured
  // variables finds none, and selecting all objects gives just the group.
  ctl_->OnCommand(cmd::kEditGroup);
  ctl_->OnCommand(cmd::kEditDeselectAll);
  ctl_->OnCommand(cmd::kSelectAllMeasured);
  EXPECT_TRUE(ctl_->GetSelection().empty());
  ctl_->OnCommand(cmd::kSelectAllObjects);
  ASSERT_EQ(ctl_->GetSelection().size(), 1u);
  EXPECT_EQ(ctl_->GetSelection()[0]->GetType(), "Group");
}

TEST_F(ControllerTest, RotateFlipAndCanvas) {
  CZAVDgmSym* v = place(model(), kTemplateV, 154, 230);  // position (100,200), 108 by 60
  ctl_->Select({v});
  // A quarter turn keeps the centre (154,230) and swaps width and height: x is 154 - 60 / 2 = 124
  // and y is 230 - 108 / 2 = 176. Four turns must come back to the start with no rounding drift.
  ctl_->OnCommand(cmd::kEditRotate);
  EXPECT_EQ(v->GetPosition(), (CODPoint{124, 176}));
  EXPECT_EQ(v->GetSize(), (CODSize{60, 108}));
  for (int k = 0; k < 3; ++k) ctl_->OnCommand(cmd::kEditRotate);
  EXPECT_EQ(v->GetPosition(), (CODPoint{100, 200}));
  EXPECT_EQ(v->GetSize(), (CODSize{108, 60}));
  EXPECT_EQ(v->GetRotation(), 0);

  const std::string out = messages_of([&] { ctl_->OnCommand(cmd::kEditHorizontalFlip); });
  EXPECT_EQ(
      out,
      "MSG 11245: You try to flip mixture of grouped and ungrouped diagrams.  Please group the ungrouped "
      "diagram and leave the grouped ones untouched.\n");
  EXPECT_EQ(v->GetPosition(), (CODPoint{100, 200}));

  CZAVDgmSym* v2 = place(model(), kTemplateV, 354, 230);  // position (300,200)
  ctl_->Select({v, v2});
  ctl_->OnCommand(cmd::kEditGroup);
  // The group spans x from 100 to 408, so its middle is 254. The flip mirrors the children about
  // it: the centre at 154 goes to 354, which is position 300, and V2 takes the place of V1. The
  // label's text is kept.
  ctl_->OnCommand(cmd::kEditHorizontalFlip);
  EXPECT_EQ(v->GetPosition(), (CODPoint{300, 200}));
  EXPECT_EQ(v2->GetPosition(), (CODPoint{100, 200}));
  EXPECT_EQ(v->GetLabelText()->GetText(), "V1");
  ctl_->Select({});
  const auto before = model().Snapshot();
  // With nothing selected the flip changes nothing.
  ctl_->OnCommand(cmd::kEditHorizontalFlip);
  EXPECT_EQ(model().Snapshot(), before);

  const CODSize canvas = model().GetSize();
  // A factor of 2 doubles the width but makes the height only half as large again.
  ctl_->EnlargeCanvas(2);
  EXPECT_EQ(model().GetSize(), (CODSize{canvas.cx * 2, canvas.cy * 3 / 2}));
}

TEST(LayoutMetrics, FromThePreferenceSettings) {
  PreferencesP prefs;
  CZAVDgmDoc doc;
  CZAVDgmControler ctl(&doc);
  struct Case {
    int setting;
    int size, gap, distance;
  };
  // For a setting s the sizes are 10 * s + 20, the gap is half a size and the distance a size plus
  // 20; s = 15 gives 170, 85 and 190. Settings are held to 0 to 15, so 16 acts as 15 and -3 as 0.
  const Case cases[] = {{0, 20, 10, 40}, {15, 170, 85, 190}, {16, 170, 85, 190}, {-3, 20, 10, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    DiagrammerPreferences& d = *thePreferences->diagrammer;
    // The controller was made before the loop and still follows each change, so the metrics come
    // from the preferences at the time of the call.
    d.variableWidth = d.variableHeight = d.factorWidth = d.horizontalSpace = c.setting;
    EXPECT_EQ(ctl.VariableWidth(), c.size);
    EXPECT_EQ(ctl.VariableHeight(), c.size);
    EXPECT_EQ(ctl.FactorWidth(), c.size);
    EXPECT_EQ(ctl.IndicatorGap(), c.gap);
    EXPECT_EQ(ctl.FactorIndicatorDistance(), c.distance);
  }
}

TEST_F(ControllerTest, ShiftDoubleClickShowsOneVariableAndItsNeighbours) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 200);
  CZAVDgmSym* v2 = place(model(), kTemplateV, 400, 400);
  CZAVDgmSym* v3 = place(model(), kTemplateV, 700, 400);
  CODLinkComponent* a = ctl_->CreateLink(f1, v1, 0, 1, 8, 8);
  CODLinkComponent* b = ctl_->CreateLink(f1, v2, 0, 1, 8, 8);
  CODLinkComponent* c = ctl_->CreateLink(v3, v1, 1, 1, 8, 8);
  // V2 keeps its direct neighbour F1 and the link between them. V1 is two links away, by way of
  // F1, and is hidden with its links, as is V3.
  ctl_->OnLButtonDblClk(MK_LBUTTON | MK_SHIFT, v2->GetBounds().Center());
  EXPECT_TRUE(v2->IsVisible() && f1->IsVisible() && b->IsVisible());
  EXPECT_FALSE(v1->IsVisible() || v3->IsVisible() || a->IsVisible() || c->IsVisible());
  // The same gesture on empty canvas shows everything again.
  ctl_->OnLButtonDblClk(MK_LBUTTON | MK_SHIFT, {900, 900});
  EXPECT_TRUE(v1->IsVisible() && v3->IsVisible() && a->IsVisible() && c->IsVisible());
}

TEST_F(ControllerTest, DeletedComponentsGoToTheClipboardAndPasteBack) {
  CZAVDgmSym* f1 = place(model(), kTemplateF, 100, 300);
  CZAVDgmSym* v1 = place(model(), kTemplateV, 400, 300);
  draw(cmd::kToolPath, f1, v1);  // (V1,F1), E1 and (V1,E1)
  ctl_->OnCommand(cmd::kToolSelect);
  ctl_->Select({find("V1")});
  // The cut widens as a deletion does, taking E1 and both links along with V1, so only F1 remains.
  ctl_->OnCommand(cmd::kEditCut);
  ASSERT_EQ(model().ComponentCount(), 1);  // F1
  CZAVDgmDoc other;
  ASSERT_TRUE(other.OnNewDocument());
  CZAVDgmControler paster(&other);
  ASSERT_TRUE(paster.Paste());
  CODModel& m = *other.GetModel();
  ASSERT_EQ(m.ComponentCount(), 3);  // V1, E1 and (V1,E1); (V1,F1) lost its tail
  EXPECT_NE(paster.FindVariableByCode("V1"), nullptr);
  EXPECT_NE(paster.FindVariableByCode("E1"), nullptr);
  auto* l = dynamic_cast<CODLinkComponent*>(m.Component(2));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->GetLinkSpec()->GetName(), "(V1,E1)");
  // The pasted link must be joined to the copy of V1 in the new document, not merely carry its
  // name.
  EXPECT_EQ(l->GetHeadSymbol(), paster.FindVariableByCode("V1"));
  EXPECT_EQ(paster.FindVariableByCode("V1")->Spec()->GetDependentFlag(), 1);
  EXPECT_FALSE(paster.Paste());  // not into a diagram that holds components
}

// The multi-click tool from one variable with the record the start-value
// dialog left (intercept 1.5, then slopes from 2 by 0.5), and a pick
// deleted before the finish.
TEST_F(ControllerTest, PathsFromOneApplyTheStartValueRecord) {
  ctl_->OnCommand(cmd::kToolFactor);
  ctl_->OnLButtonUp(0, {100, 300});
  ctl_->OnCommand(cmd::kToolVariable);
  for (int y : {100, 300, 500}) ctl_->OnLButtonUp(0, {400, y});
  CZAVDgmSym* f1 = find("F1");
  CZAVDgmSym* v[] = {find("V1"), find("V2"), find("V3")};
  int asked = 0;
  // Stands in for the start-value dialog and counts how often it is asked. Path type 2 with 1.5
  // gives both new paths the fixed value 1.50.
  ctl_->ask_start_values = [&](StartValueSpec& s) {
    ++asked;
    EXPECT_EQ(s.removeDisabled, 1);
    s.pathType = 2;
    s.startValue = 1.5;
    return true;
  };
  const auto pick = [&](CZAVDgmSym* s) { ctl_->OnLButtonUp(0, s->GetBounds().Center()); };
  ctl_->OnCommand(cmd::kToolPathsFromOne);
  // The first pick is the source, the next ones are targets, and picking the source again finishes
  // and draws the paths.
  for (CZAVDgmSym* s : {f1, v[0], v[1], f1}) pick(s);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(link_between(f1, v[0])->GetLinkSpec()->GetStartValue(), "1.50");
  EXPECT_EQ(link_between(f1, v[1])->GetLinkSpec()->GetStartValue(), "1.50");
  EXPECT_EQ(link_between(f1, v[1])->GetLinkSpec()->GetFree(), 0);
  // The value applied to these paths does not linger: the current start value is back at 1.0.
  EXPECT_EQ(CZAVDgmControler::CurrentStartValueText(), "1.0");

  // These settings are written directly and serve both runs below; the dialog is not asked again,
  // so `asked` stays 1.
  ctl_->m_startValueSettings = {2.0, 0.5, 3, 1, 1};
  ctl_->OnCommand(cmd::kToolPathsFromOne);
  pick(f1);
  pick(v[2]);
  const int before = links();
  ctl_->Select({v[2]});
  // V3 goes while it is still a pending pick. Finishing must drop it instead of following a
  // pointer to a deleted symbol: no link is drawn and the tool ends. V3 had no links, so the count
  // taken before the deletion still holds.
  ctl_->DeleteSelection();
  ASSERT_EQ(find("V3"), nullptr);
  pick(f1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
  EXPECT_EQ(links(), before);

  // Slopes: the i-th path (i - 1) * increment + start.
  ctl_->OnCommand(cmd::kToolVariable);
  ctl_->OnLButtonUp(0, {400, 700});
  ctl_->OnLButtonUp(0, {400, 900});
  // The new variables are found by position, so the test does not depend on the numbers they were
  // given.
  CZAVDgmSym* w1 = ctl_->HitTestSymbol({400, 700});
  CZAVDgmSym* w2 = ctl_->HitTestSymbol({400, 900});
  ASSERT_TRUE(w1 && w2);
  ctl_->OnCommand(cmd::kToolPathsFromOne);
  for (CZAVDgmSym* s : {f1, w1, w2, f1}) pick(s);
  EXPECT_EQ(link_between(f1, w1)->GetLinkSpec()->GetStartValue(), "2.00");
  // Second target in the order of picking: (2 - 1) * 0.5 + 2 = 2.50.
  EXPECT_EQ(link_between(f1, w2)->GetLinkSpec()->GetStartValue(), "2.50");
}

TEST_F(ControllerTest, CodeNameTags) {
  ctl_->OnCommand(cmd::kToolVariable);
  ctl_->OnLButtonUp(0, {100, 100});
  ctl_->OnLButtonUp(0, {300, 100});
  CZAVDgmSym* v2 = find("V2");
  const struct {
    const char* code;
    int refusal;
  } cases[] = {{"V0", 11213},      {"V", 11213},
               {"", 11213},        {"Vx", 11213},
               {"V-5", 11213},     {"V 7", 0},
               {"V+7", 0},         {"V1", 11214},
               {"V2", 0},          {"V12abc", 0},
               {"F1", 0},          {"V-0", 11213},
               {"V2147483648", 0}, {"V-99999999999", 11213}};
  for (const auto& k : cases) EXPECT_EQ(ctl_->CheckCodeName(k.code, v2), k.refusal) << k.code;
}

// A controller beside a data sheet of numeric columns named `names`.
class PathModelTest : public ControllerTest {
 protected:
  void open_sheet(const std::vector<std::string>& names) {
    zav_fixture::Sheet sheet;
    sheet.fileName = "abcd.zvd";
    for (const std::string& n : names)
      sheet.variables.push_back(zav_fixture::Variable::numeric(n, {1, 2, 3}));
    ASSERT_TRUE(zav_fixture::write_file(path("abcd.zvd"), zav_fixture::build_zvd(sheet)));
    // The fixture owns the sheet and the controller gets a bare pointer. A second call replaces
    // the sheet, so SetDataSheet has to follow before anything is built.
    sheet_ = std::make_unique<CZAVGridDoc>();
    ASSERT_TRUE(sheet_->OnOpenDocument(qpath("abcd.zvd")));
    ctl_->SetDataSheet(sheet_.get());
  }
  // dependents[i] is explained by predictors[i], both as column indexes from 0. The lists are
  // taken by value because BuildPathModel empties the ones it is given, whether it returns 1 or 0.
  int build(std::vector<int> dependents, std::vector<std::vector<int>> predictors) {
    const int r = ctl_->BuildPathModel(dependents, predictors);
    EXPECT_TRUE(dependents.empty());
    EXPECT_TRUE(predictors.empty());
    return r;
  }
  // Every link of the diagram, grouped ones too.
  std::vector<CODLinkComponent*> all_links() {
    std::vector<CODLinkComponent*> out;
    // A std::function, so that the lambda can call itself for groups within groups. Only groups
    // are entered; the children of other components are not looked at.
    std::function<void(CODComponent*)> walk = [&](CODComponent* c) {
      if (auto* l = dynamic_cast<CODLinkComponent*>(c)) out.push_back(l);
      if (dynamic_cast<CODGroupComponent*>(c))
        for (int k = 0; k < c->ChildCount(); ++k) walk(c->Child(k));
    };
    for (int i = 0; i < model().ComponentCount(); ++i) walk(model().Component(i));
    return out;
  }
  // Unlike link_between, this searches inside groups and respects direction: (V2,V1) and (V1,V2)
  // are different questions.
  CODLinkComponent* link(CZAVDgmSym* tail, CZAVDgmSym* head) {
    for (CODLinkComponent* l : all_links())
      if (l->GetTailSymbol() == tail && l->GetHeadSymbol() == head) return l;
    return nullptr;
  }
  std::unique_ptr<CZAVGridDoc> sheet_;
};

// C on A and B, then D on C; sizes 0 give a variable height of 20, less
// than the box's own 60, so h = 60 and, with g = 10, the layers' steps are
// 70: layer 0 of two from y = 50, the single C and D centred at
// 70 * (2 - 1) / 2 + 50 = 85. An error goes 3 * 108 / 2 = 162 right of
// its variable, away from the predictor.
TEST_F(PathModelTest, LayersPathsCovariancesAndErrors) {
  open_sheet({"A", "B", "C", "D"});
  ASSERT_EQ(build({2, 3}, {{0, 1}, {2}}), 1);
  const struct {
    const char* code;
    const char* label;
    CODPoint centre;
    int dependent;
  } want[] = {{"V1", "A", {200, 50}, 0},
              {"V2", "B", {200, 120}, 0},
              {"V3", "C", {320, 85}, 1},
              {"V4", "D", {440, 85}, 1}};
  for (const auto& w : want) {
    CZAVDgmSym* s = find(w.code);
    ASSERT_TRUE(s) << w.code;
    EXPECT_EQ(s->GetBounds().Center(), w.centre) << w.code;
    EXPECT_EQ(s->Spec()->GetLabel(), w.label) << w.code;
    EXPECT_EQ(s->Spec()->GetStartValue(), "*") << w.code;
    EXPECT_EQ(s->Spec()->GetDependentFlag(), w.dependent) << w.code;
  }
  // A covariance between two predictors runs from the later to the earlier one. Its head is V1,
  // entered at the left side, and the name again puts the head first.
  CODLinkComponent* cov = link(find("V2"), find("V1"));
  ASSERT_TRUE(cov);
  EXPECT_EQ(cov->GetLinkSpec()->GetLinkType(), 3);
  EXPECT_EQ(cov->GetLinkSpec()->GetToolKind(), 4);
  EXPECT_EQ(cov->GetLinkSpec()->GetFree(), 1);
  EXPECT_EQ(cov->GetLinkSpec()->GetName(), "(V1,V2)");
  EXPECT_EQ(cov->GetHeadPort(), find("V1")->GetPort(7));
  for (const auto& [p, d] : {std::pair{"V1", "V3"}, {"V2", "V3"}, {"V3", "V4"}}) {
    CODLinkComponent* l = link(find(p), find(d));
    ASSERT_TRUE(l) << p << d;
    EXPECT_EQ(l->GetLinkSpec()->GetLinkType(), 0);
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 1);
  }
  ASSERT_TRUE(find("E3") && find("E4"));
  // V1 is not predicted by anything and gets no error.
  EXPECT_EQ(find("E1"), nullptr);
  EXPECT_EQ(find("E3")->GetBounds().Center(), (CODPoint{482, 85}));
  EXPECT_EQ(find("E4")->GetBounds().Center(), (CODPoint{602, 85}));
  for (const char* e : {"E3", "E4"}) {
    CODLinkComponent* l = find(e)->links().front();
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 0) << e;
    EXPECT_EQ(l->GetLinkSpec()->GetStartValue(), "1.0") << e;
  }
  // One covariance, three paths and two error paths.
  EXPECT_EQ(all_links().size(), 1u + 3u + 2u);
  // V1's links are grouped; deleting V1 takes them with it.
  ctl_->Select({find("V1")});
  ctl_->DeleteSelection();
  EXPECT_EQ(find("V1"), nullptr);
  // No remaining link may have lost an end, which is what a grouped link of V1 left behind would
  // show.
  for (CODLinkComponent* l : all_links()) {
    EXPECT_NE(l->GetTailSymbol(), nullptr);
    EXPECT_NE(l->GetHeadSymbol(), nullptr);
  }
}

// The layout is in logical units: a window with rulers (20), scrolled by
// (40, 30) and drawn at 150 % puts the symbols where a plain one does; a
// variable height of 6 (10 * 6 + 20 = 80 above the box's 60) steps by 90.
TEST_F(PathModelTest, TheLayoutIsLogicalAndTakesTheLargerHeight) {
  open_sheet({"A", "B", "C", "D"});
  // The two functions undo each other. Logical (200,50) is drawn at window (200 * 1.5 - 40 + 20,
  // 50 * 1.5 - 30 + 20) = (280,65), and that maps back to (200,50).
  ctl_->to_logical = [](CODPoint w) {
    return CODPoint{static_cast<int>(std::lround((w.x - 20 + 40) / 1.5)),
                    static_cast<int>(std::lround((w.y - 20 + 30) / 1.5))};
  };
  ctl_->to_window = [](CODPoint l) {
    return CODPoint{static_cast<int>(std::lround(l.x * 1.5)) - 40 + 20,
                    static_cast<int>(std::lround(l.y * 1.5)) - 30 + 20};
  };
  ASSERT_EQ(build({2, 3}, {{0, 1}, {2}}), 1);
  const std::pair<const char*, CODPoint> want[] = {{"V1", {200, 50}}, {"V2", {200, 120}}, {"V3", {320, 85}},
                                                   {"V4", {440, 85}}, {"E3", {482, 85}},  {"E4", {602, 85}}};
  for (const auto& [code, centre] : want) {
    ASSERT_TRUE(find(code)) << code;
    EXPECT_EQ(find(code)->GetBounds().Center(), centre) << code;
  }
  model().Clear();
  thePreferences->diagrammer->variableHeight = 6;
  ASSERT_EQ(build({2, 3}, {{0, 1}, {2}}), 1);
  // Now the step is 90: V2 stands at 50 + 90 = 140, and the single C is centred at 90 * (2 - 1) /
  // 2 + 50 = 95.
  EXPECT_EQ(find("V2")->GetBounds().Center(), (CODPoint{200, 140}));
  EXPECT_EQ(find("V3")->GetBounds().Center(), (CODPoint{320, 95}));
}

// Every builder is busy (wait cursor, no repainting) from its start to
// its end, also when it stops early.
TEST_F(PathModelTest, BuildersAreBusyUntilTheyEnd) {
  open_sheet({"A", "B", "C", "D"});
  std::vector<bool> told;
  // Records each call in order, so a missing end, a doubled start or a nested pair would show in
  // the vector.
  ctl_->on_busy = [&](bool busy) { told.push_back(busy); };
  ASSERT_EQ(build({2}, {{0, 1}}), 1);
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  told.clear();
  model().Clear();
  EXPECT_EQ(build({0}, {{}}), 0);  // one variable: stops after placing it
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  told.clear();
  GrowthCurveRequest growth;
  growth.variables = {1, 2, 3};
  growth.timeScores = {1, 2, 3};
  growth_initial_status(growth);
  ASSERT_TRUE(ctl_->BuildGrowthCurveModel(growth));
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(PathModelTest, TheOnePassLayering) {
  const struct {
    std::vector<int> dependents;
    std::vector<std::vector<int>> predictors;
    std::vector<int> x;  // centre x of V1..V4: layer 200 + 120 l
  } cases[] = {
      {{1, 2, 3}, {{0}, {1}, {2}}, {200, 320, 440, 560}},  // B on A, C on B, D on C
      {{3, 2, 1}, {{2}, {1}, {0}}, {200, 320, 440, 440}},  // listed the other way
  };
  // The order of the lists matters. With the same three regressions listed from the last to the
  // first, D ends in layer 2 at x = 440 beside its own predictor C, instead of reaching layer 3 at
  // 560.
  for (const auto& k : cases) {
    model().Clear();
    open_sheet({"A", "B", "C", "D"});
    ASSERT_EQ(build(k.dependents, k.predictors), 1);
    for (int v = 0; v < 4; ++v) {
      CZAVDgmSym* s = find("V" + std::to_string(v + 1));
      ASSERT_TRUE(s) << v;
      EXPECT_EQ(s->GetBounds().Center().x, k.x[v]) << v;
    }
  }
}

TEST_F(PathModelTest, EdgeCases) {
  open_sheet({"A", "B", "C", "D"});
  // Three predictors of one variable: three covariances, later to earlier.
  ASSERT_EQ(build({3}, {{0, 1, 2}}), 1);
  for (const auto& [b, a] : {std::pair{"V2", "V1"}, {"V3", "V1"}, {"V3", "V2"}})
    EXPECT_TRUE(link(find(b), find(a))) << b << a;
  EXPECT_EQ(all_links().size(), 3u + 3u + 1u);

  // One predictor: two variables, one path, one error, no covariance.
  model().Clear();
  ASSERT_EQ(build({1}, {{0}}), 1);
  EXPECT_EQ(all_links().size(), 2u);
  EXPECT_TRUE(link(find("V1"), find("V2")));
  EXPECT_TRUE(find("E2"));

  // A variable with no predictors stays independent, without paths or error.
  model().Clear();
  // B is listed as a dependent with an empty list. That is enough to put it in layer 1, at x =
  // 320, but without a predictor it is not marked dependent.
  ASSERT_EQ(build({2, 1}, {{0}, {}}), 1);
  EXPECT_EQ(find("V2")->GetBounds().Center().x, 320);
  EXPECT_EQ(find("V2")->Spec()->GetDependentFlag(), 0);
  EXPECT_TRUE(find("V2")->links().empty());
  EXPECT_EQ(find("E2"), nullptr);

  // Fewer than two variables, a column the sheet lacks, no sheet: 0.
  model().Clear();
  // The single variable is placed before the count stops the build, so a result of 0 does not mean
  // an untouched model.
  EXPECT_EQ(build({0}, {{}}), 0);
  EXPECT_EQ(model().ComponentCount(), 1);
  model().Clear();
  // Here nothing is placed: the sheet has four columns and no index 7. In the next call one
  // dependent comes with two predictor lists, and lists of different lengths are refused as well.
  EXPECT_EQ(build({1}, {{7}}), 0);
  EXPECT_EQ(build({1}, {{0}, {2}}), 0);
  EXPECT_EQ(model().ComponentCount(), 0);
  ctl_->SetDataSheet(nullptr);
  EXPECT_EQ(build({1}, {{0}}), 0);
  EXPECT_EQ(model().ComponentCount(), 0);
}

// The factor-structure tool on a sheet: indicators numbered by their
// columns, variance starts equal to their loadings'; more than 16 enlarge
// the page first by the next whole multiple of 16 (20: width x 2, height
// x 1.5), 16 do not; no indicator builds nothing and the tool stays.
TEST_F(PathModelTest, TheFactorStructureToolOnASheet) {
  std::vector<std::string> names;
  for (int k = 1; k <= 20; ++k) names.push_back("X" + std::to_string(k));
  open_sheet(names);
  FactorStructureRequest answer;
  bool asked = false;
  // Stands in for the dialog and hands out whatever `answer` holds at the time of the click, so
  // the test can change the answer between clicks. The first one has no indicators.
  ctl_->ask_factor_structure = [&](FactorStructureRequest& r) {
    asked = true;
    EXPECT_TRUE(r.fromSheet);
    r = answer;
    return true;
  };
  ctl_->OnCommand(cmd::kToolFactorStructure);
  ctl_->OnLButtonUp(0, {300, 100});
  EXPECT_TRUE(asked);
  EXPECT_EQ(model().ComponentCount(), 0);
  EXPECT_EQ(ctl_->GetState(), kStateFactorStructure);

  // The build with 20 indicators changes the page, and Clear is not relied on to restore it, so
  // the original settings are put back before each round.
  const CODPageSettings page = model().GetPageSettings();
  for (int n : {16, 20}) {
    model().Clear();
    model().SetPageSettings(page);
    answer = {};
    answer.fromSheet = true;
    for (int k = 0; k < n; ++k) {
      answer.indicators.push_back(names[static_cast<std::size_t>(k)]);
      // The first loading is fixed at 1.0 to set the factor's scale; the others are free.
      answer.fixed.push_back(k == 0 ? 1 : 0);
      answer.starts.push_back(k == 0 ? "1.0" : "*");
    }
    answer.factorName = "F1";
    answer.factorLabel = "Skill";
    // No tool command is sent again: the tool is still active after the empty answer and after
    // each build.
    ctl_->OnLButtonUp(0, {300, 100});
    const CODPageSettings now = model().GetPageSettings();
    EXPECT_EQ(now.canvasWidth, n > 16 ? page.canvasWidth * 2 : page.canvasWidth) << n;
    EXPECT_EQ(now.canvasHeight, n > 16 ? page.canvasHeight * 3 / 2 : page.canvasHeight) << n;
    CZAVDgmSym* f = find("F1");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Spec()->GetLabel(), "Skill");
    for (int k : {0, 1, n - 1}) {
      CZAVDgmSym* v = find("V" + std::to_string(k + 1));
      ASSERT_TRUE(v) << k;
      EXPECT_EQ(v->Spec()->GetLabel(), names[static_cast<std::size_t>(k)]);
      EXPECT_EQ(v->Spec()->GetStartValue(), k == 0 ? "1.0" : "*");
      // The first indicator is centred on the click and each further one is 70 lower, so the
      // twentieth stands at 100 + 70 * 19 = 1430.
      EXPECT_EQ(v->GetBounds().Center(), (CODPoint{300, 100 + 70 * k}));
      CODLinkComponent* l = link(f, v);
      ASSERT_TRUE(l) << k;
      EXPECT_EQ(l->GetLinkSpec()->GetFree(), k == 0 ? 0 : 1);
      EXPECT_TRUE(find("E" + std::to_string(k + 1))) << k;
    }
  }
  ctl_->OnRButtonUp(0, {0, 0});
  EXPECT_EQ(ctl_->GetState(), kStateIdle);
}

// The factor model builder beside a sheet X1..X6, in a window 1000 wide:
// W / 2 + D / 2 = 520 for the indicators, 520 - 40 - 108 = 372 for the
// factors; a column of three from y steps by 70 and centres its factor on
// the middle one; the cursor then moves on by half a factor's 36.
class FactorModelTest : public PathModelTest {
 protected:
  void SetUp() override {
    PathModelTest::SetUp();
    open_sheet({"X1", "X2", "X3", "X4", "X5", "X6"});
    ctl_->visible_width = [] { return 1000; };
  }
  // Replaces the wizard by a fixed answer. The callback refers to the parameter, so it serves this
  // call only and each build sets a new one. The request lists, in order, the factors, the
  // indicator columns of each factor, the dependent factors, the predictors of each of those, and
  // the covariance pairs.
  bool build(FactorModelRequest request) {
    ctl_->run_factor_wizard = [&](FactorModelRequest& r) {
      r = request;
      return true;
    };
    return ctl_->BuildFactorModel();
  }
  CODPoint at(const char* code) {
    CZAVDgmSym* s = find(code);
    EXPECT_TRUE(s) << code;
    // A missing symbol gives a point off the canvas, so the comparison in the caller fails too and
    // no null pointer is used.
    return s ? s->GetBounds().Center() : CODPoint{-1, -1};
  }
  int factors() {
    int n = 0;
    for (int k = 1; k < 10; ++k) n += find("F" + std::to_string(k)) != nullptr;
    return n;
  }
};

TEST_F(FactorModelTest, OneFactorAndTwoCorrelated) {
  // The part before the hyphen gives the factor its number and the part after it the label.
  ASSERT_TRUE(build({{"F1-Anxiety"}, {{0, 1, 2}}, {}, {}, {}}));
  for (const auto& [code, y] : {std::pair{"V1", 100}, {"V2", 170}, {"V3", 240}}) {
    EXPECT_EQ(at(code), (CODPoint{520, y})) << code;
    EXPECT_EQ(find(code)->Spec()->GetLabel(), std::string("X") + code[1]);
  }
  EXPECT_EQ(at("F1"), (CODPoint{372, 170}));
  EXPECT_EQ(find("F1")->Spec()->GetLabel(), "Anxiety");
  EXPECT_EQ(link(find("F1"), find("V1"))->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(link(find("F1"), find("V1"))->GetLinkSpec()->GetStartValue(), "1.0");
  EXPECT_EQ(link(find("F1"), find("V2"))->GetLinkSpec()->GetFree(), 1);
  // 520 + 3 * 108 / 2 = 682, on the side away from the factor.
  for (const char* e : {"E1", "E2", "E3"}) EXPECT_EQ(at(e).x, 682) << e;
  EXPECT_EQ(model().ComponentCount(), 1);  // one group

  model().Clear();
  ASSERT_TRUE(build({{"F1-Anxiety", "F2-Stress"}, {{0, 1, 2}, {3, 4, 5}}, {}, {}, {"(F1,F2)"}}));
  // V3 stands at 240; one step of 70 and half of 36 put V4 at 328.
  for (const auto& [code, y] : {std::pair{"V4", 328}, {"V5", 398}, {"V6", 468}})
    EXPECT_EQ(at(code), (CODPoint{520, y}));
  EXPECT_EQ(at("F2"), (CODPoint{372, 398}));
  // The pair is written (F1,F2), yet the link is drawn from the later factor to the earlier one,
  // as between predictors in a path model.
  CODLinkComponent* cov = link(find("F2"), find("F1"));
  ASSERT_TRUE(cov);
  EXPECT_EQ(cov->GetLinkSpec()->GetLinkType(), 3);
}

TEST_F(FactorModelTest, StructuralPathsGoToTheFactorOfTheirNumber) {
  ASSERT_TRUE(
      build({{"F1-Anxiety", "F2-Stress"}, {{0, 1, 2}, {3, 4, 5}}, {"F2-Stress"}, {{"F1-Anxiety"}}, {}}));
  // Dependent factors are laid out first, so F2 gets the upper column although F1 comes first in
  // the list.
  EXPECT_EQ(at("F2"), (CODPoint{372, 170}));
  EXPECT_EQ(at("F1"), (CODPoint{372, 398}));
  CODLinkComponent* path = link(find("F1"), find("F2"));
  ASSERT_TRUE(path);
  EXPECT_EQ(path->GetLinkSpec()->GetLinkType(), 2);
  EXPECT_EQ(path->GetLinkSpec()->GetFree(), 1);
  EXPECT_EQ(path->GetLinkSpec()->GetName(), "(F2,F1)");
  // D2 is 90 above F2, on the side away from F1, whose path arrives from below.
  EXPECT_EQ(at("D2"), (CODPoint{372, 80}));
  EXPECT_EQ(find("F2")->Spec()->GetDependentFlag(), 1);

  // F02-C is F2 again: its predictor's path goes to F2, nothing into F1.
  model().Clear();
  ASSERT_TRUE(build({{"F1-A", "F2-B", "F02-C", "F3-D"},
                     {{0}, {1}, {2}, {3}},
                     {"F2-B", "F02-C"},
                     {{"F1-A"}, {"F3-D"}},
                     {}}));
  EXPECT_EQ(factors(), 3);
  EXPECT_TRUE(link(find("F1"), find("F2")));
  EXPECT_TRUE(link(find("F3"), find("F2")));
  for (CODLinkComponent* l : find("F1")->links()) EXPECT_NE(l->GetHeadSymbol(), find("F1"));

  // A lower-case f names the same factor as F.
  model().Clear();
  // f4-E is a predictor in one equation and the dependent of another, so its number has to be read
  // the same way in both roles.
  ASSERT_TRUE(build({{"F1-A", "f4-E", "F5-G"}, {{0}, {1}, {2}}, {"f4-E", "F5-G"}, {{"F1-A"}, {"f4-E"}}, {}}));
  EXPECT_EQ(factors(), 3);
  ASSERT_TRUE(find("F4") && find("F5"));
  EXPECT_EQ(find("F4")->Spec()->GetLabel(), "E");
  EXPECT_TRUE(link(find("F1"), find("F4")));
  EXPECT_TRUE(link(find("F4"), find("F5")));
  EXPECT_EQ(CZAVDgmControler::ParseFactorNumber("f4-E"), 4);
  EXPECT_EQ(CZAVDgmControler::ParseFactorNumber("F02-C"), 2);
  // The digits must follow the first letter directly; a second F gives 0, which is no factor.
  EXPECT_EQ(CZAVDgmControler::ParseFactorNumber("FF3-X"), 0);
}

// A factor whose indicators are all shown already has nothing new to
// centre on: it goes one indicator step (60 + g) below the cursor, which
// after F1's column (V1-V3 at 100-240, F1 at 170) stands at 310 + 36 / 2 =
// 328, so at y 398, linked to them with the first loading fixed; the
// column's errors are not doubled. A step-3 pair naming a code outside the
// factor list is skipped; the others are drawn.
TEST_F(FactorModelTest, AFactorOfShownIndicatorsAndAPairOutsideTheList) {
  ASSERT_TRUE(build({{"F1-A", "F2-B"}, {{0, 1, 2}, {0, 1}}, {}, {}, {"(F1,F9)", "(F1,F2)"}}));
  EXPECT_EQ(at("F1"), (CODPoint{372, 170}));
  EXPECT_EQ(at("F2"), (CODPoint{372, 398}));
  EXPECT_EQ(find("V4"), nullptr);
  EXPECT_EQ(find("F9"), nullptr);
  CODLinkComponent* first = link(find("F2"), find("V1"));
  CODLinkComponent* second = link(find("F2"), find("V2"));
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->GetLinkSpec()->GetFree(), 0);
  EXPECT_EQ(first->GetLinkSpec()->GetStartValue(), "1.0");
  EXPECT_EQ(second->GetLinkSpec()->GetFree(), 1);
  // F2 was given columns 0 and 1 only, so the shown V3 stays unlinked to it.
  EXPECT_EQ(link(find("F2"), find("V3")), nullptr);
  // Into V1 and V2: F1, F2 and one error each.
  for (const char* v : {"V1", "V2"}) {
    int into = 0;
    for (CODLinkComponent* l : all_links()) into += l->GetHeadSymbol() == find(v);
    EXPECT_EQ(into, 3) << v;
  }
  int covariances = 0;
  for (CODLinkComponent* l : all_links()) covariances += l->GetLinkSpec()->GetLinkType() == 3;
  EXPECT_EQ(covariances, 1);
  EXPECT_TRUE(link(find("F2"), find("F1")));
}

GrowthCurveRequest growth_request(std::vector<int> scores) {
  GrowthCurveRequest r;
  // Growth requests number the sheet's columns from 1, where the path and factor builders count
  // from 0: variable 1 is the first column, T1 in the model test.
  for (std::size_t k = 0; k < scores.size(); ++k) r.variables.push_back(static_cast<int>(k) + 1);
  // Moved only after the loop, which still needs the size of `scores`.
  r.timeScores = std::move(scores);
  for (auto& c : r.basis) c.assign(r.variables.size(), 0.0);
  return r;
}

void expect_column(const std::vector<double>& got, const std::vector<double>& want, double tol,
                   const char* what) {
  // Leaves the function when the sizes differ, before the loop could read past the end of `got`. A
  // tolerance of 0 asks for exact equality.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], tol) << what << " " << k;
}

// The trend loadings: powers of the time since the first score; the
// orthogonal polynomials (R's contr.poly up to scale), whole where they
// can be; the spline's mean steps.
TEST(GrowthBasis, TheThreeModelOptions) {
  GrowthCurveRequest r = growth_request({1, 2, 3});
  growth_initial_status(r);
  expect_column(r.basis[1], {0, 1, 2}, 0, "linear");
  expect_column(r.basis[2], {0, 1, 4}, 0, "quadratic");

  r = growth_request({1, 2, 3, 4, 5});
  growth_time_averaged(r);
  expect_column(r.basis[1], {-2, -1, 0, 1, 2}, 1e-9, "linear");
  expect_column(r.basis[2], {2, -1, -2, -1, 2}, 1e-9, "quadratic");
  expect_column(r.basis[3], {-1, 2, 0, -2, 1}, 1e-9, "cubic");
  expect_column(r.basis[4], {1, -4, 6, -4, 1}, 1e-9, "quartic");

  // 0, 1, 3, 6: x - 2.5 over 0.5; the quadratic, by hand, x^2 - 11.5 less
  // its projection 129 / 21 (x - 2.5) on the linear: not whole.
  r = growth_request({0, 1, 3, 6});
  growth_time_averaged(r);
  expect_column(r.basis[1], {-5, -3, 1, 7}, 1e-9, "linear");
  // For the last score: 36 - 11.5 - 129 / 21 * 3.5 = 24.5 - 21.5 = 3.
  expect_column(r.basis[2], {27.0 / 7, -9.0 / 7, -39.0 / 7, 3.0}, 1e-9, "quadratic");

  r = growth_request({1, 2, 3, 4});
  // Column 6 carries the means in. Each loading is the rise from the first mean divided by the
  // first step of 2: (15 - 10) / 2 = 2.5 and (20 - 10) / 2 = 5.
  r.basis[6] = {10, 12, 15, 20};
  growth_linear_spline(r);
  expect_column(r.basis[1], {0, 1, 2.5, 5}, 1e-12, "spline");
  r = growth_request({1, 2, 3});
  // The first step is 0 and cannot be a divisor, so the plain rises 0, 0 and 2 are kept.
  r.basis[6] = {10, 10, 12};
  growth_linear_spline(r);
  expect_column(r.basis[1], {0, 0, 2}, 1e-12, "equal first means");
  r = growth_request({1});
  r.basis[6] = {10};
  growth_linear_spline(r);
  expect_column(r.basis[1], {0}, 0, "one variable");
}

// Linear growth over four measures in a window 1000 wide: the column at
// W / 2 + D / 2 = 520 stepping by 70; factors at 500 - (40 + 60 / 2) = 430,
// gap (380 - 100 - 2 * 60) / 3 = 53: y 153 and 266; the constant at
// 430 - 2 * 108 = 214, y 100 + 60 + (379 - 100 - 120) / 2 = 239.
TEST_F(PathModelTest, TheLinearGrowthModel) {
  open_sheet({"T1", "T2", "T3", "T4", "T5", "T6"});
  ctl_->visible_width = [] { return 1000; };
  GrowthCurveRequest r = growth_request({1, 2, 3, 4});
  growth_initial_status(r);
  ASSERT_TRUE(ctl_->BuildGrowthCurveModel(r));
  for (int i = 1; i <= 4; ++i) {
    CZAVDgmSym* v = find("V" + std::to_string(i));
    ASSERT_TRUE(v) << i;
    EXPECT_EQ(v->GetBounds().Center(), (CODPoint{520, 30 + 70 * i}));
    EXPECT_EQ(v->Spec()->GetDependentFlag(), 1);
    EXPECT_EQ(v->Spec()->GetLabel(), "T" + std::to_string(i));
    CODLinkComponent* one = link(find("F1"), v);
    CODLinkComponent* slope = link(find("F2"), v);
    ASSERT_TRUE(one && slope) << i;
    EXPECT_EQ(one->GetLinkSpec()->GetFree(), 0);
    // The intercept's loading is written as a bare 1, while the slopes below get two decimals.
    EXPECT_EQ(one->GetLinkSpec()->GetStartValue(), "1");
    EXPECT_EQ(slope->GetLinkSpec()->GetFree(), 0);
    EXPECT_DOUBLE_EQ(slope->GetLinkSpec()->GetValue(), i - 1.0);
    EXPECT_EQ(slope->GetLinkSpec()->GetStartValue(), dgm_fixed2(i - 1.0));
    EXPECT_TRUE(find("E" + std::to_string(i)));
  }
  EXPECT_EQ(link(find("F2"), find("V4"))->GetLinkSpec()->GetStartValue(), "3.00");
  EXPECT_EQ(find("F1")->Spec()->GetLabel(), "Intercept");
  EXPECT_EQ(find("F2")->Spec()->GetLabel(), "Linear");
  EXPECT_EQ(find("F1")->GetBounds().Center(), (CODPoint{430, 153}));
  // F1 is at 100 + 53 = 153, and F2 follows after a factor's height of 60 and another gap of 53.
  EXPECT_EQ(find("F2")->GetBounds().Center(), (CODPoint{430, 266}));
  CZAVDgmSym* constant = find("V999");
  ASSERT_TRUE(constant);
  EXPECT_EQ(constant->GetBounds().Center(), (CODPoint{214, 239}));
  EXPECT_EQ(constant->Spec()->GetLabel(), "Constant");
  EXPECT_EQ(constant->Spec()->GetStartValue(), "1");
  EXPECT_EQ(constant->Spec()->GetVarianceMode(), 1);
  for (const char* f : {"F1", "F2"}) {
    CODLinkComponent* l = link(constant, find(f));
    ASSERT_TRUE(l) << f;
    EXPECT_EQ(l->GetLinkSpec()->GetFree(), 1);
    EXPECT_EQ(l->GetLinkSpec()->GetStartValue(), "*");
    // The paths from the constant make the factors dependent, which is why they get the
    // disturbances D1 and D2.
    EXPECT_EQ(find(f)->Spec()->GetDependentFlag(), 1);
  }
  EXPECT_TRUE(find("D1") && find("D2"));
  EXPECT_EQ(model().ComponentCount(), 1);

  // Quartic over six: five factors, gap (520 - 100 - 300) / 6 = 20.
  model().Clear();
  r = growth_request({1, 2, 3, 4, 5, 6});
  growth_initial_status(r);
  r.growthType = 3;
  ASSERT_TRUE(ctl_->BuildGrowthCurveModel(r));
  // The first factor is at 100 + 20 = 120 and the step is 60 + 20 = 80.
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(find("F" + std::to_string(k))->GetBounds().Center().y, 40 + 80 * k);
  // A type the wizard never sends builds nothing.
  model().Clear();
  r.growthType = 4;
  EXPECT_FALSE(ctl_->BuildGrowthCurveModel(r));
  EXPECT_EQ(model().ComponentCount(), 0);
}

TEST_F(ControllerTest, TheTitleIsCentredAtItsPointAndSnapsToTheGrid) {
  CODTextComponent* free = ctl_->AddDiagramTitle("Chi Sq.=9.88", {333, 333});
  ASSERT_TRUE(free);
  EXPECT_EQ(free->GetName(), "ZAVDiagramTitle");
  // Halving an odd width or height can shift the centre by one unit, hence the tolerance.
  EXPECT_LE(std::abs(free->GetBounds().Center().x - 333), 1);
  EXPECT_LE(std::abs(free->GetBounds().Center().y - 333), 1);
  // Kept as a number, because `free` is not to be used once the model is cleared.
  const int width = free->GetBounds().Width();
  model().Clear();
  CODPageSettings page = model().GetPageSettings();
  page.snapToGrid = 1;
  page.gridSpacing = 50;
  model().SetPageSettings(page);
  CODTextComponent* snapped = ctl_->AddDiagramTitle("Chi Sq.=9.88", {333, 333});
  ASSERT_TRUE(snapped);
  // Snapping moves the corner, not the centre, to a multiple of 50, and must leave the size alone.
  EXPECT_EQ(snapped->GetPosition().x % 50, 0);
  EXPECT_EQ(snapped->GetPosition().y % 50, 0);
  EXPECT_EQ(snapped->GetBounds().Width(), width);
}

}  // namespace
