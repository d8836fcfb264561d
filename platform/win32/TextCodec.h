#pragma once
// Conversion at the layer's edge: the program's text is GBK (code page 936); Linux file names,
// pango, the clipboard and the terminal want UTF-8. Bytes that do not convert are replaced, never
// dropped silently into a shorter string that could name another file.
#include <string>
#include <string_view>

namespace platform {

std::string GbkToUtf8(std::string_view gbk);
std::string Utf8ToGbk(std::string_view utf8);
// Bytes in a charset iconv names ("BIG5", "UTF-8", ...) as UTF-8; a charset iconv does not know
// reads as GB18030. Bytes that do not convert become U+FFFD.
std::string CharsetToUtf8(std::string_view bytes, const char* charset);

}  // namespace platform
