#pragma once
// The program's GBK texts to and from the wide texts of the editor's document.
#include <string>
#include <string_view>

#include "mfc/Afx.h"

std::wstring HtmlWide(LPCSTR text);             // null reads as empty
CString HtmlNarrow(std::wstring_view text);     // characters GBK lacks become "?"
