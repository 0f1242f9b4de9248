#pragma once

#include <string_view>

// Whether an element of this name has no content and no end tag (br, img, ...), as a
// browser reads a page today, the old ones it still reads so (basefont, bgsound, keygen)
// included. The name is compared without regard to case.
bool IsVoidElement(std::string_view name);
