// Cell coordinates: x grows to the right, y downwards, (0, 0) is the top-left
// cell. A Rect holds its left/top corner inclusive and its right/bottom bound
// exclusive, so Rect{7, 1, 78, 4} covers columns 7..77 and rows 1..3.
#pragma once

#include <algorithm>

namespace iir::tui {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
};

struct Rect {
  int ax = 0, ay = 0;  // top-left, inclusive
  int bx = 0, by = 0;  // bottom-right, exclusive

  Rect() = default;
  Rect(int left, int top, int right, int bottom) : ax(left), ay(top), bx(right), by(bottom) {}

  int width() const { return bx - ax; }
  int height() const { return by - ay; }
  bool empty() const { return bx <= ax || by <= ay; }
  bool contains(Point p) const { return p.x >= ax && p.x < bx && p.y >= ay && p.y < by; }
  Rect moved(int dx, int dy) const { return {ax + dx, ay + dy, bx + dx, by + dy}; }
  Rect intersect(const Rect& o) const {
    return {std::max(ax, o.ax), std::max(ay, o.ay), std::min(bx, o.bx), std::min(by, o.by)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace iir::tui
