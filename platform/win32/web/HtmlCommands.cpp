// The document's commands (formatting, paragraphs, lists, insertion, clipboard, undo), their
// states, and the keys of design mode.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "win32/WinUser.h"
#include "win32/web/HtmlDocument.h"
#include "win32/web/HtmlEditing.h"
#include "win32/web/HtmlMarkup.h"

namespace platform::web {

DWORD HtmlDocument::QueryStatus(UINT id) {
  (void)id;
  return 0;
}

HRESULT HtmlDocument::Exec(UINT id, DWORD option, const VARIANT* in, VARIANT* out) {
  (void)id, (void)option, (void)in, (void)out;
  return E_NOTIMPL;
}

bool HtmlDocument::KeyDown(UINT vk, bool shift, bool ctrl) {
  (void)vk, (void)shift, (void)ctrl;
  return false;
}

bool HtmlDocument::TypeText(std::wstring_view text) {
  (void)text;
  return false;
}

// "HTML Format": a header of four offsets, each eight digits, then the fragment between its
// two marker comments. StartFragment is the first byte after the start marker.
std::string BuildClipboardHtml(std::string_view fragment) {
  std::string text =
      "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\n"
      "EndFragment:00000000\r\n<html><body>\r\n<!--StartFragment -->\r\n";
  text += fragment;
  text += "\r\n<!--EndFragment-->\r\n</body>\r\n</html>";
  auto fill = [&](const char* key, size_t value) {
    size_t at = text.find(key) + strlen(key);
    char digits[16];
    snprintf(digits, sizeof digits, "%08u", unsigned(value));
    text.replace(at, 8, digits, 8);
  };
  const char* kStartMarker = "<!--StartFragment -->";
  fill("StartHTML:", text.find("<html>"));
  fill("EndHTML:", text.size());
  fill("StartFragment:", text.find(kStartMarker) + strlen(kStartMarker));
  fill("EndFragment:", text.rfind("<!--EndFragment-->"));
  return text;
}

namespace {

// The number after "key:" in the header, or -1.
long ClipboardHeaderNumber(std::string_view block, std::string_view key) {
  size_t head = block.find("<");
  std::string_view header = block.substr(0, head == std::string_view::npos ? block.size() : head);
  size_t at = header.find(key);
  if (at == std::string_view::npos) return -1;
  at += key.size();
  long value = 0;
  int digits = 0;
  while (at < header.size() && header[at] >= '0' && header[at] <= '9' && digits < 10) {
    value = value * 10 + (header[at++] - '0');
    ++digits;
  }
  return digits ? value : -1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (tolower(static_cast<unsigned char>(text[i])) != tolower(static_cast<unsigned char>(prefix[i]))) return false;
  return true;
}

}  // namespace

// Writers differ on StartFragment: the first byte of the fragment, or the start of the marker
// comment before it; both read the same here, and so do both ends of EndFragment.
std::string ClipboardHtmlFragment(std::string_view block) {
  long start = ClipboardHeaderNumber(block, "StartFragment:");
  long end = ClipboardHeaderNumber(block, "EndFragment:");
  std::string_view fragment;
  if (start >= 0 && end >= start && size_t(end) <= block.size()) {
    fragment = block.substr(size_t(start), size_t(end - start));
  } else {
    size_t s = block.find("<!--StartFragment");
    size_t e = block.find("<!--EndFragment");
    if (s == std::string_view::npos || e == std::string_view::npos || e < s) return {};
    fragment = block.substr(s, e - s);
  }
  size_t lead = 0;
  while (lead < fragment.size() && (fragment[lead] == ' ' || fragment[lead] == '\r' || fragment[lead] == '\n')) ++lead;
  if (StartsWithNoCase(fragment.substr(lead), "<!--StartFragment")) {
    size_t close = fragment.find("-->", lead);
    fragment = close == std::string_view::npos ? std::string_view() : fragment.substr(close + 3);
  }
  size_t endMarker = fragment.rfind("<!--EndFragment");
  if (endMarker != std::string_view::npos) fragment = fragment.substr(0, endMarker);
  return std::string(fragment);
}

}  // namespace platform::web
