#include "editor/text/position_update.h"

#include <algorithm>

namespace {
void AfterInsert(CPoint& point, CPoint start, CPoint end) {
    if (point.y < start.y) return;
    if (point.y > start.y) {
        point.y += end.y - start.y;
        return;
    }
    // A point exactly at the insertion stays before the inserted text.
    if (point.x <= start.x) return;
    point.y = end.y;
    point.x = end.x + (point.x - start.x);
}

void AfterDelete(CPoint& point, CPoint start, CPoint end) {
    if (point.y < start.y) return;
    if (point.y > end.y) {
        point.y -= end.y - start.y;
        return;
    }
    if (point.y == end.y && point.x >= end.x) {
        point.y = start.y;
        point.x = start.x + (point.x - end.x);
        return;
    }
    if (point.y == start.y) {
        if (point.x > start.x) point.x = start.x;
        return;
    }
    point = start;  // inside the deleted range
}

// A position inside a replaced occurrence keeps its offset into the new text, cut to it;
// one at an occurrence's end stays at the end of its replacement.
void AfterReplace(CPoint& point, const std::vector<CPoint>& at, int oldLength, int newLength) {
    auto before = [](CPoint a, CPoint b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
    auto it = std::lower_bound(at.begin(), at.end(), CPoint(0, point.y), before);
    int shift = 0;
    for (; it != at.end() && it->y == point.y && it->x < point.x; ++it) {
        if (point.x < it->x + oldLength) {
            point.x = it->x + shift + std::min(point.x - it->x, newLength);
            return;
        }
        shift += newLength - oldLength;
    }
    point.x += shift;
}
}  // namespace

void CPositionUpdate::AdjustPoint(CPoint& point) const {
    switch (kind) {
        case Kind::Insert:
            AfterInsert(point, start, end);
            break;
        case Kind::Delete:
            AfterDelete(point, start, end);
            break;
        case Kind::Replace:
            AfterReplace(point, *replaced, oldLength, newLength);
            break;
    }
}
