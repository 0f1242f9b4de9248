#pragma once

#include <string>

#include "platform/geometry.h"

class CTextBuffer;

// The name of the innermost element open at `at`: the nearest start tag before it that no
// end tag closes, skipping void elements (br, img, ...), self-closed tags, comments and
// the contents of style and script. Looks back at most `maxLines` lines; empty when none.
// The name is as written in the text.
std::string OpenElementBefore(const CTextBuffer& buffer, CPoint at, int maxLines = 10000);
