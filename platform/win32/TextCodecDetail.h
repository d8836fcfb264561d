#pragma once
// Conversions between the program's GBK, UTF-8 and wide (UTF-32) text, for the layer's own use
// (MultiByteToWideChar and friends). Each returns false when some input had to be replaced.
#include <string>
#include <string_view>

namespace platform::detail {

bool GbkToWide(std::string_view gbk, std::wstring& out);
bool WideToGbk(std::wstring_view wide, std::string& out, char defaultChar);
bool Utf8ToWide(std::string_view utf8, std::wstring& out);
bool WideToUtf8(std::wstring_view wide, std::string& out);

}  // namespace platform::detail
