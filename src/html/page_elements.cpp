// The elements written in a page's source, read as a browser reads them, and their match
// with the elements the browser made.
#include "html/page_elements.h"

#include <algorithm>
#include <array>

#include "html/void_elements.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

template <std::size_t N>
bool OneOf(std::string_view name, const std::array<std::string_view, N>& names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Their text is not markup.
constexpr std::array<std::string_view, 9> kRawText = {
    "script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "noscript"};
// A start tag of these closes an open paragraph.
constexpr std::array<std::string_view, 37> kClosesParagraph = {
    "address", "article", "aside",    "blockquote", "center", "details", "dialog",  "dir",
    "div",     "dl",      "fieldset", "figcaption", "figure", "footer",  "form",    "h1",
    "h2",      "h3",      "h4",       "h5",         "h6",     "header",  "hgroup",  "hr",
    "main",    "menu",    "nav",      "ol",         "p",      "pre",     "section", "table",
    "ul",      "li",      "dd",       "dt",         "search"};
// Where the search for an element to close implicitly stops.
constexpr std::array<std::string_view, 11> kScopeBoundary = {
    "html",   "table",  "td",     "th",      "caption", "template",
    "button", "object", "applet", "marquee", "select"};
constexpr std::array<std::string_view, 6> kHeading = {"h1", "h2", "h3", "h4", "h5", "h6"};
constexpr std::array<std::string_view, 3> kTableSection = {"thead", "tbody", "tfoot"};

struct Reader {
    std::string_view text;
    std::size_t pos = 0;
    std::vector<PageElement> elements;
    std::vector<int> open;  // indices into elements, innermost last
    int foreignDepth = 0;   // open svg and math elements
    int templateDepth = 0;
    bool seen[3] = {false, false, false};  // html, head, body: the browser makes one each

    // Closes the open elements above `depth` of the stack: implicitly at `at`, except that
    // the last one, when `endTagEnd` is given, closes at the end of its end tag.
    void CloseTo(std::size_t depth, std::size_t at, std::size_t endTagEnd = 0) {
        while (open.size() > depth) {
            PageElement& e = elements[static_cast<std::size_t>(open.back())];
            e.end = (open.size() == depth + 1 && endTagEnd) ? endTagEnd : at;
            if (e.name == "svg" || e.name == "math") --foreignDepth;
            if (e.name == "template") --templateDepth;
            open.pop_back();
        }
    }
    // The depth of the innermost open element named as one of `names` that no boundary
    // (nor one of `stops`) hides; -1 when none.
    template <std::size_t N, std::size_t M = 0>
    long FindOpen(const std::array<std::string_view, N>& names,
                  const std::array<std::string_view, M>& stops = {}) const {
        for (std::size_t i = open.size(); i-- > 0;) {
            const std::string& name = elements[static_cast<std::size_t>(open[i])].name;
            if (OneOf(name, names)) return static_cast<long>(i);
            if (OneOf(name, kScopeBoundary) || OneOf(name, stops)) return -1;
        }
        return -1;
    }
    void CloseIfOpen(long depth, std::size_t at) {
        if (depth >= 0) CloseTo(static_cast<std::size_t>(depth), at);
    }
    const std::string* Current() const {
        return open.empty() ? nullptr : &elements[static_cast<std::size_t>(open.back())].name;
    }

    // The implied ends a start tag brings, as the browser closes elements before it.
    void ImpliedEnds(const std::string& name, std::size_t at) {
        if (foreignDepth > 0) return;
        if (OneOf(name, kClosesParagraph))
            CloseIfOpen(FindOpen(std::array<std::string_view, 1>{"p"}), at);
        if (name == "li") {
            CloseIfOpen(FindOpen(std::array<std::string_view, 1>{"li"},
                                 std::array<std::string_view, 2>{"ul", "ol"}),
                        at);
        } else if (name == "dd" || name == "dt") {
            CloseIfOpen(FindOpen(std::array<std::string_view, 2>{"dd", "dt"},
                                 std::array<std::string_view, 1>{"dl"}),
                        at);
        } else if (OneOf(name, kHeading)) {
            if (const std::string* current = Current(); current && OneOf(*current, kHeading))
                CloseTo(open.size() - 1, at);
        } else if (name == "option" || name == "optgroup") {
            if (const std::string* current = Current(); current && *current == "option")
                CloseTo(open.size() - 1, at);
            if (name == "optgroup")
                if (const std::string* current = Current(); current && *current == "optgroup")
                    CloseTo(open.size() - 1, at);
        } else if (name == "td" || name == "th") {
            CloseIfOpen(FindOpen(std::array<std::string_view, 2>{"td", "th"},
                                 std::array<std::string_view, 1>{"tr"}),
                        at);
        } else if (name == "tr" || OneOf(name, kTableSection)) {
            // A cell is a boundary of its own: it is closed first, then the row, then the
            // section.
            CloseIfOpen(FindOpen(std::array<std::string_view, 2>{"td", "th"},
                                 std::array<std::string_view, 1>{"tr"}),
                        at);
            CloseIfOpen(FindOpen(std::array<std::string_view, 1>{"tr"}), at);
            if (name != "tr") CloseIfOpen(FindOpen(kTableSection), at);
        }
    }

    // Past the attributes of a tag whose name ended at `pos`, to just after its `>`;
    // whether the tag closed itself.
    bool SkipAttributes() {
        bool selfClosing = false;
        while (pos < text.size()) {
            const char c = text[pos];
            if (c == '>') {
                ++pos;
                return selfClosing;
            }
            if (c == '/') {
                selfClosing = true;
                ++pos;
                continue;
            }
            selfClosing = false;
            if (IsSpace(c)) {
                ++pos;
                continue;
            }
            // An attribute's name, then maybe its value.
            ++pos;
            while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '/' &&
                   text[pos] != '>' && text[pos] != '=')
                ++pos;
            while (pos < text.size() && IsSpace(text[pos])) ++pos;
            if (pos < text.size() && text[pos] == '=') {
                ++pos;
                while (pos < text.size() && IsSpace(text[pos])) ++pos;
                if (pos < text.size() && (text[pos] == '"' || text[pos] == '\'')) {
                    const std::size_t close = text.find(text[pos], pos + 1);
                    pos = close == std::string_view::npos ? text.size() : close + 1;
                } else {
                    while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '>') ++pos;
                }
            }
        }
        return selfClosing;
    }

    std::string ReadName() {
        std::string name;
        while (pos < text.size() && !IsSpace(text[pos]) && text[pos] != '/' && text[pos] != '>')
            name += Lower(text[pos++]);
        return name;
    }

    // Past the text of a raw-text element, to the `<` of its end tag.
    void SkipRawText(const std::string& name) {
        if (name == "plaintext") {
            pos = text.size();
            return;
        }
        for (std::size_t at = pos; (at = text.find("</", at)) != std::string_view::npos; ++at) {
            const std::size_t after = at + 2 + name.size();
            if (after > text.size()) break;
            if (!EqualNoCase(text.substr(at + 2, name.size()), name)) continue;
            if (after == text.size() || IsSpace(text[after]) || text[after] == '/' ||
                text[after] == '>') {
                pos = at;
                return;
            }
        }
        pos = text.size();
    }

    void StartTag(std::size_t at) {
        std::string name = ReadName();
        const bool selfClosing = SkipAttributes();
        const std::size_t tagEnd = pos;
        // A second html, head or body tag adds its attributes to the one element there is.
        const int once = name == "html" ? 0 : name == "head" ? 1 : name == "body" ? 2 : -1;
        if (once >= 0) {
            if (seen[once]) return;
            seen[once] = true;
        }
        ImpliedEnds(name, at);
        PageElement e;
        e.start = at;
        e.tagEnd = tagEnd;
        e.end = tagEnd;
        e.parent = open.empty() ? -1 : open.back();
        e.inTemplate = templateDepth > 0;
        e.name = std::move(name);
        const bool isVoid = foreignDepth > 0 ? selfClosing : IsVoidElement(e.name);
        const bool raw = foreignDepth == 0 && (OneOf(e.name, kRawText) || e.name == "plaintext");
        elements.push_back(std::move(e));
        if (isVoid) return;
        const PageElement& made = elements.back();
        open.push_back(static_cast<int>(elements.size() - 1));
        if (made.name == "svg" || made.name == "math") ++foreignDepth;
        if (made.name == "template") ++templateDepth;
        if (raw) SkipRawText(made.name);
    }

    void EndTag(std::size_t at) {
        const std::string name = ReadName();
        SkipAttributes();
        for (std::size_t i = open.size(); i-- > 0;) {
            if (elements[static_cast<std::size_t>(open[i])].name != name) continue;
            CloseTo(i, at, pos);
            return;
        }
    }

    void Run() {
        while (pos < text.size()) {
            const std::size_t at = text.find('<', pos);
            if (at == std::string_view::npos) break;
            pos = at + 1;
            if (pos >= text.size()) break;
            const char c = text[pos];
            if (text.compare(pos, 3, "!--") == 0) {
                const std::size_t close = text.find("-->", pos + 3);
                pos = close == std::string_view::npos ? text.size() : close + 3;
            } else if (c == '!' || c == '?') {
                const std::size_t close = text.find('>', pos);
                pos = close == std::string_view::npos ? text.size() : close + 1;
            } else if (c == '/' && pos + 1 < text.size() && IsAsciiLetter(text[pos + 1])) {
                ++pos;
                EndTag(at);
            } else if (IsAsciiLetter(c)) {
                StartTag(at);
            }
        }
        // One past the text: a caret at its very end is still in what is left open.
        CloseTo(0, text.size() + 1);
    }
};

}  // namespace

PageElements PageElements::Read(std::string_view text) {
    Reader reader;
    reader.text = text;
    reader.Run();
    PageElements page;
    page.elements = std::move(reader.elements);
    return page;
}

int PageElements::At(std::size_t offset) const {
    // The last element starting at or before the offset, then out to the first that holds it.
    const auto after =
        std::upper_bound(elements.begin(), elements.end(), offset,
                         [](std::size_t at, const PageElement& e) { return at < e.start; });
    int i = static_cast<int>(after - elements.begin()) - 1;
    while (i >= 0 && elements[static_cast<std::size_t>(i)].end <= offset)
        i = elements[static_cast<std::size_t>(i)].parent;
    return i;
}

std::vector<int> PageElements::Align(const std::vector<std::string>& madeNames) const {
    // In step, mostly one for one. Where the names differ, either the browser made an
    // element of its own (skip it) or a written tag made none (a stray cell, a template's
    // content: skip that); whichever side meets the other again sooner is the one skipped.
    constexpr std::size_t kLookAhead = 12;
    std::vector<int> match(madeNames.size(), -1);
    std::size_t i = 0;
    std::size_t j = 0;
    const auto nextWritten = [this](std::size_t from) {
        while (from < elements.size() && elements[from].inTemplate) ++from;
        return from;
    };
    j = nextWritten(j);
    while (i < madeNames.size() && j < elements.size()) {
        if (EqualNoCase(madeNames[i], elements[j].name)) {
            match[i++] = static_cast<int>(j);
            j = nextWritten(j + 1);
            continue;
        }
        std::size_t madeAhead = 0;  // browser's elements to skip till the written one
        for (std::size_t k = 1; k <= kLookAhead && i + k < madeNames.size(); ++k)
            if (EqualNoCase(madeNames[i + k], elements[j].name)) {
                madeAhead = k;
                break;
            }
        std::size_t writtenAhead = 0;  // written tags to skip till the browser's one
        for (std::size_t k = j + 1, n = 1; k < elements.size() && n <= kLookAhead; ++k) {
            if (elements[k].inTemplate) continue;
            if (EqualNoCase(madeNames[i], elements[k].name)) {
                writtenAhead = k - j;
                break;
            }
            ++n;
        }
        if (writtenAhead && (!madeAhead || writtenAhead < madeAhead))
            j = nextWritten(j + writtenAhead);
        else
            ++i;
    }
    return match;
}
