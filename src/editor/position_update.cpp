/*
 * Shifts a stored position across an insertion or a deletion. Points before the change stay,
 * points on later lines move by whole lines, and points behind it on its last line also get a new
 * column.
 */
#include "editor/position_update.h"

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
    // Tested before the start line because both can be the same line: deleting columns 2 to 5
    // moves column 7 to 4.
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
}  // namespace

void CPositionUpdate::AdjustPoint(CPoint& point) const {
    if (kind == Kind::Insert)
        AfterInsert(point, start, end);
    else
        AfterDelete(point, start, end);
}
