#pragma once

#include <vector>

#include "platform/geometry.h"

// Moves a stored text position to where the same text stands after a change. Handed
// to views with each insertion or deletion notice; lives only for that call. What the
// change was is in `kind`, so a reader that cares (a parser's line memos) need not
// guess it from the type.
class CPositionUpdate {
public:
    enum class Kind { Insert, Delete, Replace };

    virtual ~CPositionUpdate() = default;
    void AdjustPoint(CPoint& point) const;

    // Insert: text was inserted from `start` and ends at `end`.
    // Delete: the range from `start` to `end` was deleted.
    // Replace: the `oldLength` bytes at each of `*replaced` (ascending, each within one
    // line) became `newLength` bytes; `start` and `end` are the first and the last.
    Kind kind;
    CPoint start;
    CPoint end;
    const std::vector<CPoint>* replaced = nullptr;
    int oldLength = 0;
    int newLength = 0;

protected:
    CPositionUpdate(Kind kind, CPoint start, CPoint end) : kind(kind), start(start), end(end) {}
};

class CInsertPositionUpdate final : public CPositionUpdate {
public:
    CInsertPositionUpdate(CPoint start, CPoint end) : CPositionUpdate(Kind::Insert, start, end) {}
};

class CDeletePositionUpdate final : public CPositionUpdate {
public:
    CDeletePositionUpdate(CPoint start, CPoint end) : CPositionUpdate(Kind::Delete, start, end) {}
};

class CReplacePositionUpdate final : public CPositionUpdate {
public:
    CReplacePositionUpdate(const std::vector<CPoint>& at, int oldLength, int newLength)
        : CPositionUpdate(Kind::Replace, at.front(), at.back()) {
        replaced = &at;
        this->oldLength = oldLength;
        this->newLength = newLength;
    }
};
