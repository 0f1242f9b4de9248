#include "editor/position_update.h"

void CInsertPositionUpdate::AdjustPoint(CPoint& point) const {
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

void CDeletePositionUpdate::AdjustPoint(CPoint& point) const {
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
