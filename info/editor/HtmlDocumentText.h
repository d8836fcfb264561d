#pragma once
// The 8-bit form in which the editor keeps texts of its document: ASCII as it is, every other
// character as a "&#xHHHH;" reference, so no character is lost to the code page.
#include <string_view>

#include "mfc/String.h"

CString HtmlTextForm(std::wstring_view text);
