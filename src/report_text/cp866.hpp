// Character-set conversion at the program's edges: laid-out text is UTF-32
// (one code unit per cell); the terminal takes UTF-8, the printer and the
// report file take code page 866.
#pragma once

#include <string>
#include <string_view>

namespace iir::text {

// Code page 866 bytes; a character the code page lacks becomes '?'.
std::string toCp866(std::u32string_view text);

// UTF-8 bytes of the text.
std::string toUtf8(std::u32string_view text);

// Decodes UTF-8; an invalid byte sequence becomes U+FFFD.
std::u32string fromUtf8(std::string_view bytes);

}  // namespace iir::text
