#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"

class CTextBuffer;

// The tags and comment marks of one line, in order, as the two finders below read them.
struct TagToken {
    enum class Kind { Start, End, CommentOpen, CommentClose };
    Kind kind;
    std::string name;     // upper case, for start and end tags
    std::string written;  // as written
    int nameBegin = 0;    // the name's bytes in the line
    int nameEnd = 0;
};
std::vector<TagToken> TagTokensOf(std::string_view line);

// With `at` in the name of a start or end tag (or just after it), the name's place and
// that of its partner: the end tag that closes the start tag, or the start tag the end
// tag closes, counting nested elements of the same name; none for void elements, names
// outside any tag and partners more than `maxLines` lines away. False when there is no
// pair; `partnerLine` is -1 when the tag has no partner. With `known`, a name it refuses
// (as written) has no pair either, told before any line is read for the partner.
struct TagPair {
    int line = -1, begin = 0, end = 0;                 // the tag's name
    int partnerLine = -1, partnerBegin = 0, partnerEnd = 0;
};
bool MatchingTagAt(const CTextBuffer& buffer, CPoint at, TagPair& pair, int maxLines = 10000,
                   const std::function<bool(std::string_view)>& known = {});

// The name of the innermost element open at `at`: the nearest start tag before it that no
// end tag closes, skipping void elements (br, img, ...), self-closed tags, comments and
// the contents of style and script. Looks back at most `maxLines` lines; empty when none.
// The name is as written in the text.
std::string OpenElementBefore(const CTextBuffer& buffer, CPoint at, int maxLines = 10000);
