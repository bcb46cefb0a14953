// Screen points and rectangles (right and bottom exclusive). Plain data.
#pragma once

namespace vistrel {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;   // exclusive
    int bottom = 0;  // exclusive

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    // A rectangle whose right lies before its left, a negative width, counts as empty as well.
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(Point p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Takes the larger left and top and the smaller right and bottom; with no overlap the result
    // collapses to zero size at that corner, e.g. {0,0,10,10} with {20,5,30,15} gives {20,5,20,5}.
    Rect Intersected(const Rect& o) const {
        Rect r{left > o.left ? left : o.left, top > o.top ? top : o.top,
               right < o.right ? right : o.right, bottom < o.bottom ? bottom : o.bottom};
        if (r.Empty()) r = {r.left, r.top, r.left, r.top};
        return r;
    }
    bool operator==(const Rect&) const = default;
};

}  // namespace vistrel
