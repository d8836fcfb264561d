/*
 * Creates a rich-edit window from whichever of two system libraries loads, and keeps that library
 * loaded for as long as the window exists.
 */
#include "info/editor/HtmlSourceEdit.h"

#include "win32/RichEdit.h"

CHtmlSourceEdit::~CHtmlSourceEdit() {
  // The window goes before the libraries: its window procedure lives in the loaded DLL, and
  // destroying it still runs that code.
  if (::IsWindow(m_hWnd)) DestroyWindow();
  if (m_hRichEdit20) FreeLibrary(m_hRichEdit20);
  if (m_hRichEdit10) FreeLibrary(m_hRichEdit10);
}

BOOL CHtmlSourceEdit::Create(DWORD exStyle, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  LPCSTR className = nullptr;
  m_hRichEdit20 = LoadLibrary("RICHED20.DLL");
  if (m_hRichEdit20) {
    className = "RichEdit20A";
  } else {
    m_hRichEdit10 = LoadLibrary("RICHED32.DLL");
    if (m_hRichEdit10) className = "RICHEDIT";
  }
  if (!className) return FALSE;
  return CreateEx(exStyle, className, nullptr, style, rect, parent, id);
}
