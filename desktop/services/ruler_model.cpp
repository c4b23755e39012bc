/*
 * Computes the ruler's scale and holds its markers, without any window. A paragraph enters through
 * place, which turns indents into absolute positions; track moves one marker at a time within
 * bounds; paragraph turns the positions back into indents. Position 0 means an unused tab
 * throughout, so no tab stop can stand at the left edge.
 */
#include "services/ruler_model.h"

#include <algorithm>

const std::array<RulerUnit, 7>& ruler_units() {
  static const std::array<RulerUnit, 7> units = {{
      {1440, 180, 720, 1440, 90, 61446, 0, {}},
      {568, 142, 284, 568, 142, 61450, 1, {}},
      {20, 120, 720, 720, 100, 61451, 1, {}},
      {240, 240, 1440, 1440, 120, 61452, 1, {}},
      {1440, 180, 720, 1440, 90, 61447, 0, {}},
      {1440, 180, 720, 1440, 90, 61448, 0, {}},
      {1440, 180, 720, 1440, 90, 61449, 0, {}},
  }};
  return units;
}

RulerScale ruler_scale(const RulerUnit& u, int textWidth, int pageRight) {
  RulerScale s;
  // A step of zero would keep the loops below from ever ending, so an incomplete unit gives an
  // empty scale.
  if (u.twipsPerUnit <= 0 || u.smallDivision <= 0 || u.mediumDivision <= 0 || u.largeDivision <= 0) return s;
  for (int p = u.smallDivision; p < pageRight; p += u.smallDivision)
    if (p != textWidth && p % u.largeDivision != 0) s.smallTicks.push_back(p);
  for (int p = u.mediumDivision; p < pageRight; p += u.mediumDivision)
    if (p != textWidth && p % u.largeDivision != 0) s.mediumTicks.push_back(p);
  // With the pi row a large division of 1440 twips over 240 per unit gives the numbers 6, 12, 18.
  for (int p = u.largeDivision; p < pageRight; p += u.largeDivision)
    if (p != textWidth) s.numbers.emplace_back(p, p / u.twipsPerUnit);
  return s;
}

int snap_to_minimum_move(int twips, const RulerUnit& u) {
  if (u.minimumMove <= 0) return twips;
  const int t = twips + u.minimumMove / 2;
  return t - t % u.minimumMove;
}

// With a text width of 9360, a start indent of 360, an offset of 360 and a right indent of 720 put
// the markers at 720, 360 and 8640.
void RulerMarkers::place(const RulerParagraph& p) {
  leftIndent_ = p.startIndent + p.offset;
  firstLine_ = p.startIndent;
  rightIndent_ = textWidth_ - p.rightIndent;
  tabs_.fill(0);
  for (std::size_t k = 0; k < p.tabs.size() && k < tabs_.size(); ++k) tabs_[k] = p.tabs[k];
}

RulerParagraph RulerMarkers::paragraph() const {
  RulerParagraph p;
  p.startIndent = firstLine_;
  p.offset = leftIndent_ - firstLine_;
  p.rightIndent = textWidth_ - rightIndent_;
  // The sort works on a copy, so marker numbers keep meaning the same tab. It also brings equal
  // stops together, which lets one look at the last kept stop drop repeats.
  std::array<int, kRulerTabCount> sorted = tabs_;
  std::sort(sorted.begin(), sorted.end());
  for (int t : sorted)
    if (t != 0 && (p.tabs.empty() || p.tabs.back() != t)) p.tabs.push_back(t);
  return p;
}

int RulerMarkers::position(int marker) const {
  switch (marker) {
    case kLeftIndent:
    case kLeftIndentUpper:
      return leftIndent_;
    case kFirstLine:
      return firstLine_;
    case kRightIndent:
      return rightIndent_;
    default:
      break;
  }
  const int k = marker - kFirstTab;
  return k >= 0 && k < kRulerTabCount ? tabs_[static_cast<std::size_t>(k)] : 0;
}

int RulerMarkers::free_tab() const {
  for (int k = 0; k < kRulerTabCount; ++k)
    if (tabs_[static_cast<std::size_t>(k)] == 0) return kFirstTab + k;
  return kNoMarker;
}

std::pair<int, int> RulerMarkers::bounds(int marker) const {
  switch (marker) {
    case kLeftIndent:
    case kLeftIndentUpper:
    case kFirstLine:
      return {0, rightIndent_};
    case kRightIndent:
      // The right marker may go past the text width up to the page edge; paragraph then gives a
      // negative right indent.
      return {std::max(leftIndent_, firstLine_), pageRight_};
    default:
      return {0, pageRight_};
  }
}

void RulerMarkers::track(int marker, int twips, bool onRuler) {
  const auto [low, high] = bounds(marker);
  const int to = std::clamp(twips, low, high);
  switch (marker) {
    case kLeftIndent: {
      // Both move by one difference, as far as the nearer bound allows.
      int diff = to - leftIndent_;
      // With the left indent at 720 and the first line at 360, a drag to 0 asks for -720 but gets
      // -360, leaving them at 360 and 0.
      diff =
          std::clamp(diff, low - std::min(leftIndent_, firstLine_), high - std::max(leftIndent_, firstLine_));
      leftIndent_ += diff;
      firstLine_ += diff;
      return;
    }
    case kLeftIndentUpper:
      leftIndent_ = to;
      return;
    case kFirstLine:
      firstLine_ = to;
      return;
    case kRightIndent:
      rightIndent_ = to;
      return;
    default:
      break;
  }
  const int k = marker - kFirstTab;
  if (k >= 0 && k < kRulerTabCount) tabs_[static_cast<std::size_t>(k)] = onRuler ? to : 0;
}
