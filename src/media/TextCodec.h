#pragma once

#include <string>
#include <string_view>

namespace evo {

// Shift-JIS (code page 932) bytes to UTF-8, for display only. Bytes that do not convert are
// replaced by U+FFFD; never fails.
std::string cp932ToUtf8(std::string_view bytes);

// UTF-8 to code page 932 (for texts typed into tests and scripts); unconvertible characters
// become "?".
std::string utf8ToCp932(std::string_view text);

} // namespace evo
