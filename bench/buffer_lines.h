#pragma once

#include "editor/search/text_search.h"
#include "editor/text/text_buffer.h"

namespace bench {

// A loaded buffer's lines, as the search walks them.
class BufferLines : public SearchLines {
public:
    explicit BufferLines(const CTextBuffer& buffer) : buffer(buffer) {}
    int LineCount() const override { return buffer.LineCount(); }
    std::string_view Line(int line) const override { return buffer.Line(line); }
    // Rows of about 64 KiB, as the view's search lines give them.
    int LinesInRow(int first, int last, std::string_view& bytes) const override {
        return buffer.LinesInRow(first, last, std::size_t(64) << 10, bytes);
    }

private:
    const CTextBuffer& buffer;
};

}  // namespace bench
