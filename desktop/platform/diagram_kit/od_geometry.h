// Geometry of the diagram kit: logical units, y down; a component's
// position is the top-left of its bounds.
#pragma once

#include <algorithm>
#include <cmath>

struct CODPoint {
  int x = 0;
  int y = 0;
  bool operator==(const CODPoint&) const = default;
};

struct CODSize {
  int cx = 0;
  int cy = 0;
  bool operator==(const CODSize&) const = default;
};

struct CODRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  CODPoint TopLeft() const { return {left, top}; }
  CODPoint Center() const { return {left + Width() / 2, top + Height() / 2}; }
  bool Contains(CODPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  void Offset(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  CODRect Normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  }
  // The smallest rectangle holding both; an empty side yields the other.
  CODRect United(const CODRect& o) const {
    if (o.IsEmpty()) return *this;
    if (IsEmpty()) return o;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  bool operator==(const CODRect&) const = default;
};

// x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy; results rounded to the
// nearest unit.
struct CODTransform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  CODPoint Map(CODPoint p) const {
    return {static_cast<int>(std::lround(m11 * p.x + m21 * p.y + dx)),
            static_cast<int>(std::lround(m12 * p.x + m22 * p.y + dy))};
  }
  // A quarter turn clockwise on screen (y down) about `c`.
  static CODTransform QuarterTurn(CODPoint c) { return {0, 1, -1, 0, double(c.x + c.y), double(c.y - c.x)}; }
  // A mirror about the vertical line through `c`.
  static CODTransform MirrorX(CODPoint c) { return {-1, 0, 0, 1, 2.0 * c.x, 0}; }
};
