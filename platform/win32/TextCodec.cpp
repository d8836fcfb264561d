#include "win32/TextCodec.h"

#include "win32/TextCodecDetail.h"

#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// One descriptor per direction and thread: iconv_t keeps shift state and is not shareable.
class Converter {
public:
  Converter(const char* to, const char* from)
      : cd_(iconv_open(to, from)), utf8Source_(std::string_view(from) == "UTF-8") {}
  ~Converter() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts all of in; an unconvertible or cut-off sequence becomes replacement and the
  // scan goes on one byte later. Returns false if a sequence had to be replaced.
  bool Run(std::string_view in, std::string& out, std::string_view replacement) {
    out.clear();
    if (cd_ == (iconv_t)-1) {
      out.assign(in);
      return false;
    }
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    bool clean = true;
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buf[1024];
    while (srcLeft > 0) {
      char* dst = buf;
      size_t dstLeft = sizeof buf;
      size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(buf, dst - buf);
      if (rc != (size_t)-1) continue;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: a byte that starts nothing valid here.
      clean = false;
      out.append(replacement);
      size_t skip = 1;
      // A bad or unconvertible UTF-8 sequence goes as a whole: its continuation bytes with it.
      if (utf8Source_)
        while (skip < srcLeft && (static_cast<unsigned char>(src[skip]) & 0xC0) == 0x80) ++skip;
      src += skip;
      srcLeft -= skip;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* dst = buf;
    size_t dstLeft = sizeof buf;
    iconv(cd_, nullptr, nullptr, &dst, &dstLeft);
    out.append(buf, dst - buf);
    return clean;
  }

  bool Valid() const { return cd_ != (iconv_t)-1; }

private:
  iconv_t cd_;
  bool utf8Source_;
};

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// GB18030 reads every GBK sequence and also the four-byte ones our own literals may carry.
// The program's text is written back as plain GBK, which its lead-byte logic understands.
constexpr const char* kReadCharset = "GB18030";
constexpr const char* kWriteCharset = "GBK";
constexpr const char* kWideCharset = "UTF-32LE";
static_assert(sizeof(wchar_t) == 4, "wide text is held as UTF-32");

Converter& GbkToUtf8Conv() {
  thread_local Converter c("UTF-8", kReadCharset);
  return c;
}
Converter& Utf8ToGbkConv() {
  thread_local Converter c(kWriteCharset, "UTF-8");
  return c;
}
Converter& GbkToWideConv() {
  thread_local Converter c(kWideCharset, kReadCharset);
  return c;
}
Converter& WideToGbkConv() {
  thread_local Converter c(kWriteCharset, kWideCharset);
  return c;
}
Converter& Utf8ToWideConv() {
  thread_local Converter c(kWideCharset, "UTF-8");
  return c;
}
Converter& WideToUtf8Conv() {
  thread_local Converter c("UTF-8", kWideCharset);
  return c;
}

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";

std::wstring BytesToWide(std::string_view bytes) {
  std::wstring w(bytes.size() / 4, L'\0');
  for (size_t i = 0; i < w.size(); ++i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
    w[i] = (wchar_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
  }
  return w;
}

std::string WideToBytes(std::wstring_view w) {
  std::string bytes(w.size() * 4, '\0');
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t v = (uint32_t)w[i];
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = (char)(v >> (8 * b));
  }
  return bytes;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  if (IsAscii(gbk)) return std::string(gbk);
  std::string out;
  GbkToUtf8Conv().Run(gbk, out, kUtf8Replacement);
  return out;
}

std::string CharsetToUtf8(std::string_view bytes, const char* charset) {
  Converter named("UTF-8", charset);
  Converter fallback("UTF-8", kReadCharset);
  Converter& c = named.Valid() ? named : fallback;
  std::string out;
  c.Run(bytes, out, kUtf8Replacement);
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  Utf8ToGbkConv().Run(utf8, out, "?");
  return out;
}

namespace detail {

bool GbkToWide(std::string_view gbk, std::wstring& out) {
  std::string bytes;
  bool clean = GbkToWideConv().Run(gbk, bytes, std::string_view("\xFD\xFF\0\0", 4));
  out = BytesToWide(bytes);
  return clean;
}

bool WideToGbk(std::wstring_view wide, std::string& out, char defaultChar) {
  std::string in = WideToBytes(wide);
  if (WideToGbkConv().Run(in, out, "")) return true;
  // Something did not convert: redo it unit by unit so each bad unit costs exactly one
  // default character.
  out.clear();
  std::string piece;
  for (size_t k = 0; k < wide.size(); ++k) {
    if (WideToGbkConv().Run(std::string_view(in).substr(k * 4, 4), piece, ""))
      out += piece;
    else
      out += defaultChar;
  }
  return false;
}

bool Utf8ToWide(std::string_view utf8, std::wstring& out) {
  std::string bytes;
  bool clean = Utf8ToWideConv().Run(utf8, bytes, std::string_view("\xFD\xFF\0\0", 4));
  out = BytesToWide(bytes);
  return clean;
}

bool WideToUtf8(std::wstring_view wide, std::string& out) {
  return WideToUtf8Conv().Run(WideToBytes(wide), out, kUtf8Replacement);
}

}  // namespace detail
}  // namespace platform
