#pragma once

// The elements written in a page's source, where each stands, and how they meet the
// elements a browser made of it.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One element as written: its start tag's `<`, the end of that tag, and the end of the
// element (after its end tag, or where the next tag closes it implicitly, or one past the
// end of the text for an element left open). Offsets are bytes of the whole text.
struct PageElement {
    std::string name;  // lower case
    std::size_t start = 0;
    std::size_t tagEnd = 0;
    std::size_t end = 0;
    int parent = -1;
    // Inside a template: the browser keeps it out of the document's tree.
    bool inTemplate = false;
};

// The elements of a page's source in the order of their start tags, read the way a browser
// reads them closely enough for pointing at them: comments, doctypes, the text of script,
// style, textarea and title, quoted attribute values and void elements are known; end tags
// close what they close, and the tags that close open paragraphs, list items, cells, rows
// and options implicitly do so.
class PageElements {
public:
    static PageElements Read(std::string_view text);

    const std::vector<PageElement>& Elements() const { return elements; }
    // The innermost element whose start tag, content or end tag holds the byte at `offset`
    // (an offset at a start tag's `<` is in it); -1 when none does.
    int At(std::size_t offset) const;
    // For each element the browser reports, by name in the order it made them, the written
    // element it stands for, or -1 for one the browser made up (an implied body, tbody, ...)
    // or a script made. Names compare without regard to case.
    std::vector<int> Align(const std::vector<std::string>& madeNames) const;

private:
    std::vector<PageElement> elements;
};
