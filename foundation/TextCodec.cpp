/*
 * Turns bytes into plain letters and back, and splits, trims and pads short texts. Encoder and
 * decoder rest on the same pair arithmetic modulo 256, so pairs written from signed or from
 * unsigned nibbles decode to the same byte. No function keeps state between calls.
 */
#include "foundation/TextCodec.h"

#include <cstring>

CString TextEncodeHexLetters(const void* data, int count) {
  CString out;
  if (!data || count <= 0) return out;
  const signed char* p = (const signed char*)data;
  char* buf = out.GetBufferSetLength(count * 2);
  for (int i = 0; i < count; ++i) {
    // For byte 0xFF s is -1, q is 0 and r is -1, giving "@A"; unsigned nibbles would give "PP".
    int s = p[i];
    int q = s / 16;  // truncates toward zero, so the remainder keeps the sign
    int r = s - 16 * q;
    buf[2 * i] = (char)('A' + r);
    buf[2 * i + 1] = (char)('A' + q);
  }
  out.ReleaseBuffer(count * 2);
  return out;
}

void TextDecodeHexLetters(const char* text, int length, BYTE* buf, int capacity) {
  if (!text || !buf || capacity < 1) return;
  int i = 0;
  for (; 2 * i < length; ++i) {
    if (text[2 * i] == 0 || i >= capacity) break;
    // An odd last letter pairs with the terminator; never read past the given length.
    unsigned c1 = (unsigned char)text[2 * i];
    unsigned c2 = 2 * i + 1 < length ? (unsigned char)text[2 * i + 1] : 0;
    // 0x51 is the low byte of 'A' + 16 * 'A' (0x451). "@A" gives 64 + 1040 - 81 = 0x3FF and "PP"
    // gives 0x4FF, so the mask leaves 0xFF for both.
    buf[i] = (BYTE)((c1 + 16 * c2 - 0x51) & 0xFF);
  }
  // i can equal capacity here, which is why buf needs one byte more.
  buf[i] = 0;
}

CString EncodeMarkedBlock(const void* data, int count) {
  if (count < 0) count = 0;
  CByteArray block;
  block.SetSize(count + 4);
  std::memset(block.GetData(), 0xFE, 4);
  if (data && count) std::memcpy(block.GetData() + 4, data, count);
  return TextEncodeHexLetters(block.GetData(), count + 4);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

CString HexTextToBytes(const char* hexText) {
  CString out;
  if (!hexText) return out;
  int n = (int)std::strlen(hexText);
  int count = (n + 1) / 2;
  if (count == 0) return out;
  char* buf = out.GetBufferSetLength(count);
  for (int k = 0; k < count; ++k) {
    // For an odd length the low nibble comes from the terminator, value 0.
    char lo = (2 * k + 1 < n) ? hexText[2 * k + 1] : 0;
    buf[k] = (char)(16 * HexDigitValue(hexText[2 * k]) + HexDigitValue(lo));
  }
  // The count is passed because the bytes may include zeros, at which a measured length would
  // stop.
  out.ReleaseBuffer(count);
  return out;
}

int SplitString(const char* text, const char* delimiters, CStringArray& out) {
  out.RemoveAll();
  if (!text) return 0;
  if (!delimiters) delimiters = "";
  const char* p = text;
  while (*p) {
    p += std::strspn(p, delimiters);
    if (!*p) break;
    size_t len = std::strcspn(p, delimiters);
    out.Add(CString(p, (int)len));
    p += len;
  }
  return (int)out.GetSize();
}

int SplitStringByText(const char* text, const char* separator, CStringArray& out) {
  out.RemoveAll();
  // Unlike in SplitString, a null or empty text still yields one empty piece.
  if (!text) text = "";
  size_t sepLen = separator ? std::strlen(separator) : 0;
  if (sepLen == 0) {
    out.Add(CString(text));
    return 1;
  }
  const char* p = text;
  for (const char* hit; (hit = std::strstr(p, separator)) != nullptr; p = hit + sepLen)
    out.Add(CString(p, (int)(hit - p)));
  out.Add(CString(p));
  return (int)out.GetSize();
}

CString TrimNumberText(const CString& text) {
  CString s = text;
  int i = s.GetLength() - 1;
  if (s.Find('.') >= 0) {
    while (i >= 1) {
      char c = s[i];
      if (c == '0') {
        s.Delete(i);
        --i;
      } else if (c == '.') {
        s.Delete(i);
        break;
      } else {
        break;
      }
    }
    if (i < 1) i = 0;
  }
  // i is 1 for a two-character text or when a point at index 1 was just removed. So "05" gives "5"
  // and "0.0" ends empty, while a plain "0" has i = 0 and stays.
  if (i == 1 && !s.IsEmpty() && s[0] == '0') s.Delete(0);
  return s;
}

CString PadRight(const CString& text, int length) {
  CString s = text;
  while (s.GetLength() < length) s += ' ';
  return s;
}
