#pragma once

#include <string>
#include <string_view>

#include "platform/text_encoding.h"

// The encoding a document is edited in: UTF-8 when its bytes are valid UTF-8, unless the
// page says otherwise in a <meta> charset near its top (as a browser reads it, so the
// source and the preview agree); windows-1252 otherwise. A UTF-8 byte order mark wins
// over what the page says.
TextEncoding DocumentEncoding(std::string_view bytes);
// The same when the bytes are known to be valid UTF-8 (`byBytes` Utf8) or not.
TextEncoding DocumentEncoding(std::string_view bytes, TextEncoding byBytes);

// The charset a <meta> tag in the first 1024 bytes names, lower case; empty when none.
std::string DeclaredCharset(std::string_view bytes);
