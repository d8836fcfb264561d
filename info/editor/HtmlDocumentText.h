#pragma once
// The 8-bit form in which the editor keeps texts of its document: ASCII as it is, every other
// character as a "&#xHHHH;" reference, so no character is lost to the code page. And the one
// holder of a range of the document that the editor's operations take from the selection.
#include <string_view>

#include "mfc/String.h"
#include "win32/web/HtmlDocument.h"

CString HtmlTextForm(std::wstring_view text);

// Holds the new reference of a range (the selection's) and releases it when it goes.
class CHtmlRangeRef {
 public:
  explicit CHtmlRangeRef(platform::web::HtmlRange* range) : m_pRange(range) {}
  ~CHtmlRangeRef() {
    if (m_pRange) m_pRange->Release();
  }
  CHtmlRangeRef(const CHtmlRangeRef&) = delete;
  CHtmlRangeRef& operator=(const CHtmlRangeRef&) = delete;
  platform::web::HtmlRange* operator->() const { return m_pRange; }
  platform::web::HtmlRange* Get() const { return m_pRange; }

 private:
  platform::web::HtmlRange* m_pRange;
};
