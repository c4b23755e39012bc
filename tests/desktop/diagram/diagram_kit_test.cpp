// The diagram kit's model: control points and ports, curves, links that
// follow their symbols, groups, and undo.
#include "diagram_test_support.h"

using namespace dgm_test;

using KitTest = DiagramTest;

TEST(CurvePoints, BowedCurvesAsComputedByHand) {
  // r = 0.7 d (at least 60), A = 75 degrees: for (0,0)->(100,0) r = 70,
  // C1 = (70 cos A, 70 sin A) = (18.1, 67.6), C2 = (100 - 18.1, 67.6).
  struct Case {
    CODPoint a, b;
    bool flipped;
    CODPoint c1, c2;
  };
  // Results are cut toward zero, not rounded: 81.9 gives 81, and -49.5 in the diagonal case gives
  // -49, where rounding down would give -50. In the 30-long case 0.7 d is only 21, so the minimum
  // r = 60 applies and C1 = (15.5, 57.9). Equal ends skip that minimum and all four points
  // coincide.
  const Case cases[] = {
      {{0, 0}, {100, 0}, false, {18, 67}, {81, 67}}, {{0, 0}, {100, 100}, false, {-49, 85}, {14, 149}},
      {{0, 0}, {30, 0}, false, {15, 57}, {14, 57}},  {{0, 100}, {100, 0}, false, {85, 149}, {149, 85}},
      {{5, 5}, {5, 5}, false, {5, 5}, {5, 5}},       {{0, 0}, {100, 0}, true, {18, -67}, {81, -67}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "->" << c.b.x << "," << c.b.y);
    const auto pts = curve_points(c.a, c.b, c.flipped);
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0], c.a);
    EXPECT_EQ(pts[1], c.c1);
    EXPECT_EQ(pts[2], c.c2);
    EXPECT_EQ(pts[3], c.b);
  }
}

TEST(ControlPoints, NinePointsOfTheBounds) {
  const CODRect r{100, 200, 208, 260};
  // Ports run clockwise from the top left corner, with y growing downwards, and index 8 is the
  // centre. The middles are halves of the sides: (100 + 208) / 2 = 154.
  const CODPoint want[9] = {{100, 200}, {154, 200}, {208, 200}, {208, 230}, {208, 260},
                            {154, 260}, {100, 260}, {100, 230}, {154, 230}};
  for (int k = 0; k < 9; ++k) EXPECT_EQ(control_point(r, k), want[k]) << k;
}

TEST_F(KitTest, PortLookupTakesTheTolerance) {
  CODModel m;
  CZAVDgmSym* v = place(m, kTemplateV, 154, 230);  // bounds (100,200)-(208,260)
  // The tolerance is 5 on each axis, limit included. (105,205) is about 7 away from the corner in
  // a straight line and still hits port 0.
  EXPECT_EQ(v->FindPortAt({104, 196})->code, 0);
  EXPECT_EQ(v->FindPortAt({105, 205})->code, 0);
  EXPECT_EQ(v->FindPortAt({106, 205})->code, 8);  // inside: the centre port
  // This point is inside the symbol too, so a border port within reach wins over the centre port.
  EXPECT_EQ(v->FindPortAt({203, 230})->code, 3);
  EXPECT_EQ(v->FindPortAt({94, 230}), nullptr);
}

TEST_F(KitTest, LinksFollowTheirSymbols) {
  CODModel m;
  CZAVDgmSym* f = place(m, kTemplateF, 100, 100);
  CZAVDgmSym* v = place(m, kTemplateV, 300, 100);
  CODLinkComponent* straight = join(m, f, v, 0, 1);
  CODLinkComponent* curved = join(m, v, f, 3, 1);
  v->MoveCenterTo({300, 300});
  EXPECT_EQ(straight->GetPoints().front(), (CODPoint{100, 100}));
  EXPECT_EQ(straight->GetPoints().back(), (CODPoint{300, 300}));
  // The curve starts at v, its tail, and must be computed anew after the move; shifting only its
  // end point would leave stale control points.
  EXPECT_EQ(curved->GetPoints(), curve_points({300, 300}, {100, 100}, false));
  EXPECT_EQ(straight->GetLinkEnd(0), f);
  EXPECT_EQ(straight->GetLinkEnd(1), v);
  EXPECT_EQ(CZAVDgmLinkSpec::GetLinkCategory(straight), 2);
}

TEST_F(KitTest, DeletingASymbolTakesItsLinks) {
  CODModel m;
  CZAVDgmSym* f = place(m, kTemplateF, 100, 100);
  CZAVDgmSym* v = place(m, kTemplateV, 300, 100);
  join(m, f, v, 0, 1);
  // The link has to go with v and also leave the list held by f, which would otherwise keep a
  // pointer to a removed link.
  m.Remove(v);
  EXPECT_EQ(m.ComponentCount(), 1);
  EXPECT_TRUE(f->links().empty());
}

TEST_F(KitTest, UndoAndRedoRestoreTheModel) {
  CODModel m;
  CZAVDgmSym* f = place(m, kTemplateF, 100, 100);
  CZAVDgmSym* v = place(m, kTemplateV, 300, 100);
  join(m, f, v, 0, 1);
  const auto before = m.Snapshot();
  // BeginEdit comes before the change, so that Undo has the state with all three components to
  // return to.
  m.BeginEdit();
  m.Remove(v);
  EXPECT_TRUE(m.CanUndo());
  ASSERT_TRUE(m.Undo());
  EXPECT_EQ(m.Snapshot(), before);
  ASSERT_EQ(m.ComponentCount(), 3);
  // Components are fetched again by index, because f and v need not be valid after the removal and
  // undo. The link's ends must point at the restored symbols.
  auto* link = dynamic_cast<CODLinkComponent*>(m.Component(2));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->GetTailSymbol(), m.Component(0));
  EXPECT_EQ(link->GetHeadSymbol(), m.Component(1));
  ASSERT_TRUE(m.Redo());
  EXPECT_EQ(m.ComponentCount(), 1);
  EXPECT_FALSE(m.Redo());
}

TEST_F(KitTest, GroupsMoveTheirChildren) {
  CODModel m;
  auto g = std::make_unique<CODGroupComponent>();
  auto a = std::make_unique<CZAVDgmSym>(&m);
  ASSERT_TRUE(a->CreateFromTemplate(kTemplateV));
  a->MoveCenterTo({154, 230});
  // The group takes ownership here and a is null afterwards, so the child is reached through
  // group->Child(0) below.
  g->AddChild(std::move(a));
  auto* group = static_cast<CODGroupComponent*>(m.Add(std::move(g)));
  EXPECT_EQ(group->GetBounds(), (CODRect{100, 200, 208, 260}));
  group->Translate(10, 20);
  EXPECT_EQ(group->Child(0)->GetBounds(), (CODRect{110, 220, 218, 280}));
  EXPECT_EQ(group->GetBounds(), (CODRect{110, 220, 218, 280}));
  EXPECT_EQ(group->GetTypeName(), "Group");
}
