// The ruler's scale, its rounding of dragged positions and the rules of its
// markers. The expected values are worked out by hand from the unit table
// (inches: small division 180, medium 720, large 1440, minimum move 90).
#include "services/ruler_model.h"

#include <gtest/gtest.h>

namespace {

const RulerUnit& inches() { return ruler_units()[kCurrentRulerUnit]; }

// A text 6 inches wide (8640 twips) with a right margin of 1800: the page's
// right edge at 10440.
TEST(RulerScale, TicksAndNumbersOverTheTextAndTheMargin) {
  const RulerScale s = ruler_scale(inches(), 8640, 10440);
  std::vector<int> small, medium;
  for (int p = 180; p < 10440; p += 180)
    if (p != 8640 && p % 1440 != 0) small.push_back(p);
  for (int p = 720; p < 10440; p += 720)
    if (p != 8640 && p % 1440 != 0) medium.push_back(p);
  EXPECT_EQ(s.smallTicks, small);
  EXPECT_EQ(s.mediumTicks, medium);
  // 1 to 5 at 1440 to 7200, none at the text width 8640, 7 at 10080.
  const std::vector<std::pair<int, int>> numbers = {{1440, 1}, {2880, 2}, {4320, 3},
                                                    {5760, 4}, {7200, 5}, {10080, 7}};
  EXPECT_EQ(s.numbers, numbers);
  EXPECT_EQ(small.size(), 50u);  // 57 multiples of 180 below 10440, less the 7 of 1440 (8640 one of them)
}

TEST(RulerScale, PositionsRoundToTheMinimumMove) {
  struct Case {
    int in, out;
  } cases[] = {{1000, 990}, {1050, 1080}, {0, 0}, {44, 0}, {45, 90}, {1440, 1440}};
  for (const Case& c : cases) EXPECT_EQ(snap_to_minimum_move(c.in, inches()), c.out) << c.in;
  // Centimetres: a move of 142 twips.
  EXPECT_EQ(snap_to_minimum_move(1000, ruler_units()[1]), 994);
}

RulerParagraph paragraph(int start, int offset, int right, std::vector<int> tabs) {
  RulerParagraph p;
  p.startIndent = start;
  p.offset = offset;
  p.rightIndent = right;
  p.tabs = std::move(tabs);
  return p;
}

TEST(RulerMarkers, PlaceAndReadBackAParagraph) {
  RulerMarkers m(8640, 10440);
  m.place(paragraph(360, 720, 1440, {720, 2160}));
  EXPECT_EQ(m.position(RulerMarkers::kFirstLine), 360);
  EXPECT_EQ(m.position(RulerMarkers::kLeftIndent), 1080);
  EXPECT_EQ(m.position(RulerMarkers::kRightIndent), 7200);
  EXPECT_EQ(m.position(RulerMarkers::kFirstTab + 1), 2160);
  EXPECT_EQ(m.free_tab(), RulerMarkers::kFirstTab + 2);
  const RulerParagraph back = m.paragraph();
  EXPECT_EQ(back.startIndent, 360);
  EXPECT_EQ(back.offset, 720);
  EXPECT_EQ(back.rightIndent, 1440);
  EXPECT_EQ(back.tabs, (std::vector<int>{720, 2160}));
}

TEST(RulerMarkers, DraggingFollowsTheMarkersRules) {
  // The lower part of the left indent takes the first line along: both 360
  // further; the upper part moves the left indent alone, so the offset
  // changes.
  RulerMarkers m(8640, 10440);
  m.place(paragraph(720, 0, 0, {}));
  m.track(RulerMarkers::kLeftIndent, 1080, true);
  EXPECT_EQ(m.paragraph().startIndent, 1080);
  EXPECT_EQ(m.paragraph().offset, 0);
  m.track(RulerMarkers::kLeftIndentUpper, 1440, true);
  EXPECT_EQ(m.paragraph().startIndent, 1080);
  EXPECT_EQ(m.paragraph().offset, 360);
  // Both together stop where the first line would pass 0.
  m.track(RulerMarkers::kLeftIndent, 0, true);
  EXPECT_EQ(m.position(RulerMarkers::kFirstLine), 0);
  EXPECT_EQ(m.position(RulerMarkers::kLeftIndent), 360);
  // The right indent cannot pass left of either left marker.
  m.track(RulerMarkers::kRightIndent, 100, true);
  EXPECT_EQ(m.position(RulerMarkers::kRightIndent), 360);
  // Tabs: two dragged to one place give one stop; one dragged off the
  // ruler is removed.
  m.place(paragraph(0, 0, 0, {720, 1440, 2160}));
  m.track(RulerMarkers::kFirstTab + 1, 720, true);
  EXPECT_EQ(m.paragraph().tabs, (std::vector<int>{720, 2160}));
  m.track(RulerMarkers::kFirstTab + 2, 5000, false);
  EXPECT_EQ(m.paragraph().tabs, (std::vector<int>{720}));
  // No tab beyond the page's right edge.
  m.track(RulerMarkers::kFirstTab, 20000, true);
  EXPECT_EQ(m.paragraph().tabs, (std::vector<int>{720, 10440}));
}

TEST(RulerMarkers, ThirtyTwoTabsLeaveNoFreeMarker) {
  RulerMarkers m(8640, 10440);
  std::vector<int> tabs;
  for (int k = 1; k <= 40; ++k) tabs.push_back(k * 180);
  m.place(paragraph(0, 0, 0, tabs));
  EXPECT_EQ(m.free_tab(), RulerMarkers::kNoMarker);
  EXPECT_EQ(m.paragraph().tabs.size(), 32u);  // the rest lie outside the ruler's model
}

}  // namespace
