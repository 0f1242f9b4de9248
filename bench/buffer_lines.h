#pragma once

#include "editor/text/text_buffer.h"
#include "editor/search/text_search.h"

namespace bench {

// A loaded buffer's lines, as the search walks them.
class BufferLines : public SearchLines {
public:
    explicit BufferLines(const CTextBuffer& buffer) : buffer(buffer) {}
    int LineCount() const override { return buffer.LineCount(); }
    std::string_view Line(int line) const override { return buffer.Line(line); }

private:
    const CTextBuffer& buffer;
};

}  // namespace bench
