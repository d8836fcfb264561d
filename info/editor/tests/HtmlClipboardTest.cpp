// The editor's fixed conversions: the clipboard block with its offsets, character references
// both ways, the read-only text stream, CSS lengths and percent decoding.
#include <gtest/gtest.h>

#include <string>

#include "info/editor/HtmlClipboard.h"

namespace {

// The eight digits after key in the block.
size_t HeaderNumber(const std::string& block, const char* key) {
  size_t at = block.find(key);
  EXPECT_NE(at, std::string::npos) << key;
  return std::stoul(block.substr(at + strlen(key), 8));
}

std::string ClipboardBytes(UINT format) {
  std::string out;
  if (!OpenClipboard(nullptr)) return out;
  HANDLE h = GetClipboardData(format);
  if (h) {
    out.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

}  // namespace

TEST(HtmlClipboardTest, FragmentOffsetsPointWhereTheySay) {
  ASSERT_EQ(WriteHtmlClipboard("<B>word</B>", "word"), S_OK);
  std::string block = ClipboardBytes(RegisterClipboardFormat("HTML Format"));
  ASSERT_GE(block.size(), 4u);
  // The block carries its terminator and three spare bytes; the text ends at the first zero.
  std::string text = block.substr(0, block.find('\0'));
  EXPECT_EQ(HeaderNumber(text, "StartHTML:"), text.find("<html>"));
  EXPECT_EQ(HeaderNumber(text, "EndHTML:"), text.size());
  const std::string start = "<!--StartFragment -->";
  EXPECT_EQ(HeaderNumber(text, "StartFragment:"), text.find(start) + start.size());
  EXPECT_EQ(HeaderNumber(text, "EndFragment:"), text.find("<!--EndFragment-->"));
  EXPECT_EQ(text.substr(HeaderNumber(text, "StartFragment:"),
                        HeaderNumber(text, "EndFragment:") - HeaderNumber(text, "StartFragment:")),
            "\r\n<B>word</B>\r\n");
  EXPECT_EQ(text.substr(0, 13), "Version:0.9\r\n");
  EXPECT_EQ(text.substr(text.size() - 36), "<!--EndFragment-->\r\n</body>\r\n</html>");
  std::string plain = ClipboardBytes(CF_TEXT);
  ASSERT_EQ(plain.size(), 5u);
  EXPECT_EQ(plain, std::string("word\0", 5));
}

TEST(HtmlClipboardTest, CharacterReferencesBothWays) {
  struct Case {
    std::wstring text;
    std::string encoded;
  } cases[] = {
      {L"\x4E2D", "&#x4E2D;"},
      {L"~", "~"},
      {L"\x7F", "&#x007F;"},
      {L"a\x00E9z", "a&#x00E9;z"},
  };
  for (const Case& c : cases) {
    char out[64];
    int consumed = int(c.text.size());
    int written = sizeof out;
    EncodeCharRefs(c.text.c_str(), consumed, out, written);
    EXPECT_EQ(std::string(out, size_t(written)), c.encoded);
    EXPECT_EQ(out[written], '\0');
    EXPECT_EQ(consumed, int(c.text.size()));
    WCHAR back[64];
    int length = written;
    int count = 64;
    DecodeCharRefs(out, length, back, count);
    EXPECT_EQ(std::wstring(back, size_t(count)), c.text);
    EXPECT_EQ(back[count], 0);
  }
  // A reference never goes in half: eight bytes must be left.
  char small[12];
  int consumed = 2;
  int written = 12;
  EncodeCharRefs(L"\x4E2D\x6587", consumed, small, written);
  EXPECT_EQ(consumed, 1);
  EXPECT_EQ(std::string(small, size_t(written)), "&#x4E2D;");
  // A reference without its semicolon stays as bytes; one that ends the text is read.
  WCHAR out[32];
  int length = 12;
  int count = 32;
  DecodeCharRefs("&#x4E2Dx&#x6", length, out, count);
  EXPECT_EQ(std::wstring(out, size_t(count)), L"&#x4E2Dx&#x6");
  length = 9;
  count = 32;
  DecodeCharRefs("ab&#x6587;", length, out, count);  // only 9 bytes given: the last ';' is outside
  EXPECT_EQ(std::wstring(out, size_t(count)), L"ab&#x6587");
  length = 10;
  count = 32;
  DecodeCharRefs("ab&#x6587;", length, out, count);
  EXPECT_EQ(std::wstring(out, size_t(count)), L"ab\x6587");
}

TEST(HtmlClipboardTest, TextStreamReadsAndRewinds) {
  CHtmlTextStream stream;
  stream.SetText("abcdef");
  char buffer[8] = {};
  ULONG got = 99;
  EXPECT_EQ(stream.Read(buffer, 4, &got), S_OK);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, 4), "abcd");
  // A request for nothing rewinds.
  EXPECT_EQ(stream.Read(buffer, 0, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(stream.Read(buffer, 8, &got), S_OK);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(std::string(buffer, 6), "abcdef");
  // At the end: nothing more, and the position stays there.
  EXPECT_EQ(stream.Read(buffer, 8, &got), S_FALSE);
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(stream.Read(buffer, 0, &got), S_FALSE);
  EXPECT_EQ(stream.Read(buffer, 8, &got), S_FALSE);
  EXPECT_EQ(stream.Read(nullptr, 8, &got), E_POINTER);
  void* itf = &stream;
  EXPECT_EQ(stream.QueryInterface(IID_IStream, &itf), E_NOINTERFACE);
  EXPECT_EQ(itf, nullptr);
  EXPECT_EQ(stream.AddRef(), 1u);
  EXPECT_EQ(stream.Release(), 1u);
  EXPECT_EQ(stream.Seek(0, 0, nullptr), E_NOTIMPL);
  stream.SetText("xy");  // a new text starts from its beginning
  EXPECT_EQ(stream.Read(buffer, 8, &got), S_OK);
  EXPECT_EQ(std::string(buffer, got), "xy");
}

TEST(HtmlClipboardTest, CssLengthsAndPercentEscapes) {
  struct Length {
    const char* text;
    int pixels;
  } lengths[] = {{"12pt", 16}, {"10mm", 38}, {"1cm", 38}, {"2pc", 32}, {"1in", 96},
                 {"15px", 15}, {"auto", 0},  {"pt", 0},   {"7", 7},     {"3pt", 4}};
  for (const Length& l : lengths) EXPECT_EQ(CssLengthToPixels(l.text), l.pixels) << l.text;
  struct Url {
    const char* in;
    const char* out;
  } urls[] = {{"a%20b", "a b"}, {"100%", "100%"}, {"%4G", "%4G"}, {"%e4%b8%ad", "\xE4\xB8\xAD"}, {"a+b", "a+b"},
              {"%%41", "%A"}};
  for (const Url& u : urls) EXPECT_EQ(UrlDecode(u.in), u.out) << u.in;
}
