// The text windows' ruler without its window: the measuring units, the
// scale over the page, and the markers of a paragraph's indents and tab
// stops with the rules by which they are dragged. Every position is in
// twips (1440 to the inch) from the left edge of the text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// A measuring unit of the ruler.
struct RulerUnit {
  std::int32_t twipsPerUnit = 0;
  std::int32_t smallDivision = 0;
  std::int32_t mediumDivision = 0;
  std::int32_t largeDivision = 0;
  std::int32_t minimumMove = 0;
  std::int32_t abbreviationId = 0;
  std::int32_t spaceBeforeAbbreviation = 0;
  std::string abbreviation;
};

// The application's seven units (inch with the inch sign, cm, pt, pi, in,
// inch, inches) and the index of the one in use, which nothing changes.
const std::array<RulerUnit, 7>& ruler_units();
inline constexpr int kCurrentRulerUnit = 0;

// The scale between 0 and the page's right edge: ticks 2 pixels long at the
// small divisions, 5 at the medium ones (drawn over the small), and each
// large division's number (its position / twips per unit) in place of a
// tick; the text width itself gets no mark.
struct RulerScale {
  std::vector<int> smallTicks;
  std::vector<int> mediumTicks;
  std::vector<std::pair<int, int>> numbers;  // (position, number)
};
RulerScale ruler_scale(const RulerUnit& unit, int textWidth, int pageRight);

// A dragged position rounded to the unit's minimum move: half a move added,
// then the remainder dropped (1000 twips become 990 in inches, 1050 1080).
int snap_to_minimum_move(int twips, const RulerUnit& unit);

// A paragraph's indents and tab stops as the ruler reads and writes them:
// the first line's indent, the other lines' offset from it, the right
// indent from the right edge of the text, the tab stops in ascending order.
struct RulerParagraph {
  int startIndent = 0;
  int offset = 0;
  int rightIndent = 0;
  std::vector<int> tabs;
};

inline constexpr int kRulerTabCount = 32;

// The markers on the ruler and what a drag does to them.
class RulerMarkers {
 public:
  enum Marker {
    kNoMarker = -1,
    kLeftIndent = 0,       // its lower part: the first-line marker moves with it
    kLeftIndentUpper = 1,  // its upper part: the left indent alone
    kFirstLine = 2,
    kRightIndent = 3,
    kFirstTab = 4,  // kFirstTab + k is tab k
  };

  RulerMarkers(int textWidth, int pageRight) : textWidth_(textWidth), pageRight_(pageRight) {}

  // The markers of `paragraph` (its first 32 tab stops; the others at 0).
  void place(const RulerParagraph& paragraph);
  // The paragraph the markers give: tab stops sorted, those at 0 and
  // repeated ones dropped.
  RulerParagraph paragraph() const;

  int position(int marker) const;
  // The first tab marker holding no tab stop; kNoMarker when all hold one.
  int free_tab() const;
  // The range a marker may be dragged in.
  std::pair<int, int> bounds(int marker) const;
  // Moves `marker` to `twips` within its bounds; a tab dragged off the ruler
  // (`onRuler` false) goes to 0, which holds no tab stop. The lower part of
  // the left indent takes the first-line marker along and stops where
  // either would leave its bounds.
  void track(int marker, int twips, bool onRuler);

  int text_width() const { return textWidth_; }
  int page_right() const { return pageRight_; }

 private:
  int textWidth_;
  int pageRight_;
  int leftIndent_ = 0;
  int firstLine_ = 0;
  int rightIndent_ = 0;
  std::array<int, kRulerTabCount> tabs_{};
};
