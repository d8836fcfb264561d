/*
 * Converts between GBK (code page 936) and UTF-16 in two passes: the first call measures, the
 * second fills a buffer of that size. Lengths are passed explicitly, so no terminator is counted;
 * a failed measurement gives an empty result.
 */
#include "info/editor/HtmlText.h"

#include "win32/WinNls.h"

std::wstring HtmlWide(LPCSTR text) {
  if (!text || !*text) return {};
  int length = int(strlen(text));
  int needed = MultiByteToWideChar(936, 0, text, length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring out(size_t(needed), L'\0');
  MultiByteToWideChar(936, 0, text, length, out.data(), needed);
  return out;
}

CString HtmlNarrow(std::wstring_view text) {
  if (text.empty()) return CString();
  int needed = WideCharToMultiByte(936, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return CString();
  CString out;
  char* buffer = out.GetBuffer(needed);
  WideCharToMultiByte(936, 0, text.data(), int(text.size()), buffer, needed, nullptr, nullptr);
  out.ReleaseBuffer(needed);
  return out;
}
