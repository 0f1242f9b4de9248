#pragma once

#include "platform/geometry.h"

// Moves a stored text position to where the same text stands after a change. Handed
// to views with each insertion or deletion notice; lives only for that call.
class CPositionUpdate {
public:
    virtual ~CPositionUpdate() = default;
    virtual void AdjustPoint(CPoint& point) const = 0;
};

// Text was inserted from `start`; the inserted text ends at `end`.
class CInsertPositionUpdate final : public CPositionUpdate {
public:
    CInsertPositionUpdate(CPoint start, CPoint end) : start(start), end(end) {}
    void AdjustPoint(CPoint& point) const override;
    CPoint start;
    CPoint end;
};

// The range from `start` to `end` was deleted.
class CDeletePositionUpdate final : public CPositionUpdate {
public:
    CDeletePositionUpdate(CPoint start, CPoint end) : start(start), end(end) {}
    void AdjustPoint(CPoint& point) const override;
    CPoint start;
    CPoint end;
};
