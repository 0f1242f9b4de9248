#include "html/html_parser.h"

#include <cstring>

#include "editor/text_block.h"
#include "options/color_index.h"
#include "options/syntax_settings.h"

namespace {

bool IsWordChar(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

int SlotForState(std::uint32_t state) {
    if (state & HC_COMMENT) return CI_COMMENT;
    if (state & HC_STRING) return CI_STRING;
    if (state & HC_TAG) return CI_TAGPARAMETER;
    return CI_NORMALTEXT;
}

// Stores runs in order. A run that would start before the last stored one is dropped:
// that keeps the order the view relies on, and it is also what holds a line to at most
// two runs per character plus one, well inside the caller's room.
class RunWriter {
public:
    explicit RunWriter(TextBlock* blocks) : blocks_(blocks) {}

    void Append(int start, int slot) {
        if (count_ > 0 && blocks_[count_ - 1].startChar > start) return;
        blocks_[count_++] = TextBlock{start, slot};
    }
    int Count() const { return count_; }

private:
    TextBlock* blocks_;
    int count_ = 0;
};

// Tag lookups for the spans of one line. After an unknown word inside a tag the span
// keeps growing up to the next bracket and is looked up at every word end, so a long
// tag would cost time quadratic in its length. A name is looked up upper-cased byte by
// byte, which keeps its length, so a span longer than every known name cannot match
// and need not be copied and searched.
class TagLookup {
public:
    TagLookup(const SyntaxSettings& settings, const char* text)
        : settings_(settings), text_(text) {}

    bool IsTag(int from, int to) {
        int length = to - from;
        if (length > kShortSpan) {
            if (longest_ < 0) {
                longest_ = 0;
                for (const std::string& name : settings_.tagNames)
                    if (static_cast<int>(name.size()) > longest_)
                        longest_ = static_cast<int>(name.size());
            }
            if (length > longest_) return false;
        }
        return settings_.IsTag(text_ + from, length);
    }

private:
    // Ordinary words go straight to the settings; only longer spans pay for the bound.
    static constexpr int kShortSpan = 16;

    const SyntaxSettings& settings_;
    const char* text_;
    int longest_ = -1;
};

// The next position of one byte at or after a point, remembered while the scan moves
// forward so that each stretch of the line is searched once.
class NextByte {
public:
    explicit NextByte(char ch) : ch_(ch) {}

    // `length` when there is none.
    int From(const char* text, int from, int length) {
        if (at_ < from) {
            const void* hit =
                std::memchr(text + from, ch_, static_cast<std::size_t>(length - from));
            at_ = hit ? static_cast<int>(static_cast<const char*>(hit) - text) : length;
        }
        return at_;
    }

private:
    char ch_;
    int at_ = -1;
};

}  // namespace

std::uint32_t ColorizeHtmlLine(std::uint32_t cookie, const char* text, int length,
                               TextBlock* blocks, int& count, const SyntaxSettings& settings) {
    if (!blocks) return HtmlLineEndCookie(cookie, text, length);
    count = 0;
    if (length <= 0) return cookie & kHtmlStateMask;

    std::uint32_t state = cookie;
    RunWriter runs(blocks);
    TagLookup tags(settings, text);
    bool redefine = true;  // a new run opens before the current character
    bool backUp = false;   // ... or one character earlier
    int wordStart = -1;

    for (int i = 0;; ++i) {
        if (redefine) {
            runs.Append(backUp ? i - 1 : i, SlotForState(state));
            redefine = false;
            backUp = false;
        }
        if (i == length) break;
        char c = text[i];

        if (state & HC_STRING) {
            // The closing quote keeps the string colour. There is no escape character.
            if (c == '"') {
                state &= ~HC_STRING;
                redefine = true;
            }
            continue;
        }
        if (state & HC_COMMENT) {
            // The hyphens may be those of the opening, so "<!-->" is a whole comment.
            if (i >= 2 && c == '>' && text[i - 1] == '-' && text[i - 2] == '-') {
                state &= ~HC_COMMENT;
                redefine = true;
            }
            continue;
        }
        if (c == '"') {
            runs.Append(i, CI_STRING);
            state |= HC_STRING;
            continue;
        }
        if (i >= 3 && c == '-' && text[i - 3] == '<' && text[i - 2] == '!' && text[i - 1] == '-') {
            runs.Append(i - 3, CI_COMMENT);
            state = (state & ~HC_TAG) | HC_COMMENT;
            continue;
        }
        if (IsWordChar(c)) {
            if (wordStart < 0) wordStart = i;
            continue;
        }
        // An unknown word stays open, so the next lookup covers it and what followed.
        if (wordStart >= 0 && (state & HC_TAG) && tags.IsTag(wordStart, i)) {
            runs.Append(wordStart, CI_TAG);
            redefine = true;
            backUp = true;
            wordStart = -1;
        }
        if (c == '<' || c == '{') {
            // No run here: the bracket keeps the colour of the text before it.
            state |= HC_TAG;
            wordStart = -1;
            continue;
        }
        if ((state & HC_TAG) && (c == '>' || c == '}')) {
            runs.Append(i, CI_NORMALTEXT);
            state &= ~HC_TAG;
            wordStart = -1;
        }
    }

    // A tag name may end the line, as in "<table" before its attributes.
    if (wordStart >= 0 && (state & HC_TAG) && tags.IsTag(wordStart, length))
        runs.Append(wordStart, CI_TAG);

    count = runs.Count();
    return state & kHtmlStateMask;
}

// Same states as the drawing pass with the tag rules left out: inside a string only the
// next double quote matters, inside a comment only a '>' after two hyphens, and
// elsewhere only a double quote or "<!--". The three characters before the opening's
// last hyphen cannot change the state, so finding the whole "<!--" at or after the
// current point is the same as stepping to its hyphen.
std::uint32_t HtmlLineEndCookie(std::uint32_t cookie, const char* text, int length) {
    std::uint32_t state = cookie;
    if (length <= 0) return state & kHtmlStateMask;

    NextByte quote('"');
    NextByte greater('>');
    NextByte bang('!');
    int opening = -1;  // the '<' of the next "<!--" at or after `i`, or `length`
    int i = 0;
    while (i < length) {
        if (state & HC_STRING) {
            int q = quote.From(text, i, length);
            if (q == length) break;
            state &= ~HC_STRING;
            i = q + 1;
            continue;
        }
        if (state & HC_COMMENT) {
            int g = greater.From(text, i, length);
            if (g == length) break;
            if (g >= 2 && text[g - 1] == '-' && text[g - 2] == '-') state &= ~HC_COMMENT;
            i = g + 1;
            continue;
        }
        if (opening < i) {
            opening = length;
            for (int from = i + 1; from < length;) {
                int b = bang.From(text, from, length);
                if (b + 2 >= length) break;
                if (text[b - 1] == '<' && text[b + 1] == '-' && text[b + 2] == '-') {
                    opening = b - 1;
                    break;
                }
                from = b + 1;
            }
        }
        int q = quote.From(text, i, length);
        if (q < opening) {
            state |= HC_STRING;
            i = q + 1;
        } else if (opening < length) {
            state = (state & ~HC_TAG) | HC_COMMENT;
            i = opening + 4;
        } else {
            break;
        }
    }
    return state & kHtmlStateMask;
}
