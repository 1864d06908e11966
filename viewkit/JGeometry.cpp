/*
 * Implements the rectangle tests and set operations, treating right and bottom as inclusive and
 * invalid rectangles as empty.
 */
#include <viewkit/JGeometry.h>

#include <algorithm>
#include <utility>

// Corners are swapped only when reversed by more than one. The empty (0, 0, -1, -1) is therefore
// kept as it is and contains no point, since 0 <= x <= -1 never holds.
bool JRect::Contains(JPoint point, bool proper) const
{
    int l = left, r = right, t = top, b = bottom;
    if (r < l - 1)
        std::swap(l, r);
    if (b < t - 1)
        std::swap(t, b);
    if (proper)
        return l < point.x && point.x < r && t < point.y && point.y < b;
    return l <= point.x && point.x <= r && t <= point.y && point.y <= b;
}

bool JRect::Contains(const JRect& rect, bool proper) const
{
    if (!IsValid() || !rect.IsValid())
        return false;
    if (proper)
        return left < rect.left && right > rect.right && top < rect.top && bottom > rect.bottom;
    return left <= rect.left && right >= rect.right && top <= rect.top && bottom >= rect.bottom;
}

bool JRect::Intersects(const JRect& rect) const
{
    if (!IsValid() || !rect.IsValid())
        return false;
    return left <= rect.right && right >= rect.left && top <= rect.bottom && bottom >= rect.top;
}

JRect JRect::operator|(const JRect& rect) const
{
    if (!IsValid())
        return rect;
    if (!rect.IsValid())
        return *this;
    return {std::min(left, rect.left), std::min(top, rect.top), std::max(right, rect.right),
            std::max(bottom, rect.bottom)};
}

// Edges are inclusive, so touching rectangles intersect: columns 0..5 and 5..9 give 5..5.
JRect JRect::operator&(const JRect& rect) const
{
    if (!Intersects(rect))
        return {};
    return {std::max(left, rect.left), std::max(top, rect.top), std::min(right, rect.right),
            std::min(bottom, rect.bottom)};
}
