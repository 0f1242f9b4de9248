#pragma once

#include <cstdint>

class CPositionUpdate;

// Hints sent with every buffer change notice.
enum UpdateFlags : std::uint32_t {
    UF_HORZRANGE = 0x0001,
    UF_VERTRANGE = 0x0002,
    UF_SINGLELINE = 0x0100,
    UF_FLAGSONLY = 0x0200,
    UF_RESET = 0x1000,
};

// What a buffer expects of a view attached to it. The buffer's lines are already in
// their new state when the notice arrives.
class CBufferView {
public:
    virtual ~CBufferView() = default;
    // `source` is the view that asked for the change (or none); `adjust` is given for
    // insertions and deletions only; `line` is the first changed line (-1 on reset).
    virtual void OnBufferChanged(CBufferView* source, const CPositionUpdate* adjust,
                                 std::uint32_t flags, int line) = 0;
};
