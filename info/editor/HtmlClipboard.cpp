// The editor's fixed conversions: clipboard fragment, character references, the text stream,
// CSS lengths and percent escapes.
#include "info/editor/HtmlClipboard.h"

#include "foundation/TextCodec.h"
#include "win32/MemoryApi.h"
#include "win32/web/HtmlDocument.h"

// Builds the HTML block before the clipboard is opened, so running out of memory there leaves the
// clipboard's present content alone. Null texts are written as empty ones. The format number is
// registered once and kept for later calls.
HRESULT WriteHtmlClipboard(LPCSTR html, LPCSTR text) {
  static UINT htmlFormat = 0;
  if (!html) html = "";
  if (!text) text = "";
  std::string block;
  try {
    block = platform::web::BuildClipboardHtml(html);
  } catch (const std::bad_alloc&) {
    return E_FAIL;
  }
  if (!htmlFormat) htmlFormat = RegisterClipboardFormat("HTML Format");
  if (!OpenClipboard(nullptr)) return E_FAIL;
  EmptyClipboard();
  auto put = [](UINT format, UINT flags, const char* bytes, size_t length, size_t blockSize) {
    // Clipboard memory has to be movable. A format whose memory cannot be had is left out, and the
    // other one is still put.
    HGLOBAL memory = GlobalAlloc(flags, blockSize);
    if (!memory) return;
    char* into = static_cast<char*>(GlobalLock(memory));
    // The block is larger than the text, so clearing it first leaves the zero bytes that end the
    // text: four for the HTML, one for CF_TEXT.
    memset(into, 0, blockSize);
    memcpy(into, bytes, length);
    GlobalUnlock(memory);
    // After a successful call the system owns the memory and it must not be freed here; after a
    // failed one it is still ours.
    if (!SetClipboardData(format, memory)) GlobalFree(memory);
  };
  put(htmlFormat, GMEM_DDESHARE | GMEM_MOVEABLE, block.data(), block.size(), block.size() + 4);
  size_t textLength = strlen(text);
  put(CF_TEXT, GMEM_MOVEABLE, text, textLength, textLength + 1);
  CloseClipboard();
  return S_OK;
}

namespace {

// Writes exactly eight bytes and no terminator, with the highest of the four digits first: 0xE9
// becomes "&#x00E9;". Just the low 16 bits are used, so larger codes must be split beforehand.
void WriteCharRef(char* out, unsigned long code) {
  static const char kHex[] = "0123456789ABCDEF";
  out[0] = '&', out[1] = '#', out[2] = 'x';
  for (int k = 0; k < 4; ++k) out[3 + k] = kHex[(code >> (12 - 4 * k)) & 0xF];
  out[7] = ';';
}

}  // namespace

// Every reference is eight bytes; a character beyond 16 bits is written as its two UTF-16
// halves, as the document's own text would carry it.
void EncodeCharRefs(const WCHAR* text, int& consumed, char* output, int& written) {
  const int available = consumed;
  const int capacity = written;
  int in = 0;
  int out = 0;
  // Eight free bytes are asked for even before a plain character that takes one, so the loop may
  // stop with a few bytes unused; consumed then tells the caller how far it got.
  auto room = [&] { return capacity - (out + 8) >= 0; };
  while (in < available && text[in] && room()) {
    auto c = static_cast<unsigned long>(text[in]);
    if (c <= 126) {
      output[out++] = char(c);
    } else if (c > 0xFFFF) {
      if (capacity - (out + 16) < 0) break;
      // For 0x1F600, v is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
      // give 0xDE00.
      unsigned long v = c - 0x10000;
      WriteCharRef(output + out, 0xD800 + (v >> 10));
      WriteCharRef(output + out + 8, 0xDC00 + (v & 0x3FF));
      out += 16;
    } else {
      WriteCharRef(output + out, c);
      out += 8;
    }
    ++in;
  }
  if (out < capacity) output[out] = 0;
  consumed = in;
  written = out;
}

void DecodeCharRefs(const char* text, int& consumed, WCHAR* output, int& written) {
  const int length = consumed;
  const int capacity = written;
  int in = 0;
  int out = 0;
  // One place is kept for the terminator.
  while (in < length && out + 1 < capacity) {
    // Just the exact eight-byte form is decoded. Anything else, such as "&amp;" or a decimal
    // reference, passes through byte by byte.
    if (in + 8 <= length && text[in] == '&' && text[in + 1] == '#' && text[in + 2] == 'x' && text[in + 7] == ';') {
      unsigned code = 0;
      for (int k = 3; k < 7; ++k) code = code * 16 + unsigned(HexDigitValue(text[in + k]));
      // Two halves of a character beyond 16 bits join again.
      if (code >= 0xD800 && code < 0xDC00 && in + 16 <= length && text[in + 8] == '&' && text[in + 9] == '#' &&
          text[in + 10] == 'x' && text[in + 15] == ';') {
        unsigned low = 0;
        for (int k = 11; k < 15; ++k) low = low * 16 + unsigned(HexDigitValue(text[in + k]));
        if (low >= 0xDC00 && low < 0xE000) {
          // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. A first half without a
          // fitting second one is written as it stands below.
          output[out++] = WCHAR(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
          in += 16;
          continue;
        }
      }
      output[out++] = WCHAR(code);
      in += 8;
    } else {
      // The cast keeps bytes above 127 in the range 128 to 255 where char is signed.
      output[out++] = WCHAR(static_cast<unsigned char>(text[in]));
      ++in;
    }
  }
  if (out < capacity) output[out] = 0;
  consumed = in;
  written = out;
}

CHtmlTextStream::~CHtmlTextStream() { delete[] m_pBuffer; }

void CHtmlTextStream::SetText(LPCSTR text) {
  size_t length = text ? strlen(text) : 0;
  // The copy is made before the old buffer goes, so a failed allocation leaves the stream as it
  // was. It has no terminator; m_nSize alone marks its end.
  char* copy = length ? new char[length] : nullptr;
  if (length) memcpy(copy, text, length);
  delete[] m_pBuffer;
  m_pBuffer = copy;
  m_nSize = ULONG(length);
  m_nPosition = 0;
}

HRESULT CHtmlTextStream::QueryInterface(REFIID, void** ppv) {
  if (ppv) *ppv = nullptr;
  return E_NOINTERFACE;
}

// Hands out what is left, up to cb bytes: ten bytes read in eights give 8, then 2, both with S_OK,
// and then S_FALSE with a count of 0.
HRESULT CHtmlTextStream::Read(void* pv, ULONG cb, ULONG* pcbRead) {
  if (pcbRead) *pcbRead = 0;
  if (!pv) return E_POINTER;
  if (m_nPosition >= m_nSize) return S_FALSE;
  ULONG n = std::min<ULONG>(m_nSize - m_nPosition, cb);
  if (n == 0) {
    // Reached when cb is 0 before the end of the text: reading starts over from the beginning.
    m_nPosition = 0;
    return S_FALSE;
  }
  memcpy(pv, m_pBuffer + m_nPosition, n);
  m_nPosition += n;
  if (pcbRead) *pcbRead = n;
  return S_OK;
}

int CssLengthToPixels(LPCSTR text) {
  if (!text) return 0;
  long long n = 0;
  const char* p = text;
  while (*p >= '0' && *p <= '9' && n < 100000000) n = n * 10 + (*p++ - '0');
  // Also the way out for text that does not start with a digit, such as "-5px" or "auto".
  if (n == 0) return 0;
  const char* rest = text + 1;
  struct Unit {
    const char* name;
    long long num, den;
  };
  // Pixels per unit as fractions, at 96 to the inch, so the sum stays in whole numbers: "12pt"
  // gives 12 * 4 / 3 = 16. Text with none of these units, "12px" for instance, gives its number
  // unchanged.
  static const Unit kUnits[] = {{"pt", 4, 3}, {"mm", 38, 10}, {"cm", 38, 1}, {"pc", 16, 1}, {"in", 96, 1}};
  for (const Unit& u : kUnits)
    if (strstr(rest, u.name)) return int(n * u.num / u.den);
  return int(n);
}

CString UrlDecode(LPCSTR text) {
  CString out;
  if (!text) return out;
  auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  for (const char* p = text; *p; ++p) {
    // The tests run left to right and stop at the terminator, so a "%" at the very end reads
    // nothing beyond it and is copied as it is. "%41" becomes 4 * 16 + 1 = 65, the letter A.
    if (*p == '%' && isHex(p[1]) && isHex(p[2])) {
      out += char(HexDigitValue(p[1]) * 16 + HexDigitValue(p[2]));
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}
