/*
 * Builds printf-style text by parsing the format itself and appending to a std::string.
 * AppendFormatV reads each '%' sequence into a Conversion, takes the matching argument, turns it
 * into a body through Integer, FloatBody or WideText, and lets Pad add sign and fill. Floating
 * values pass through Decimal, a string of digits that is rounded as text before it is laid out.
 * Nothing is kept between calls, and the other public functions are thin wrappers over
 * AppendFormatV.
 */
#include "win32/Printf.h"

#include "win32/TextCodecDetail.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string_view>

namespace platform {
namespace {

// Widths and number precisions beyond this are cut to it: a format (which may come from a
// file) names the size of what is built, and no text needs more padding or digits than this.
constexpr int kMaxField = 65536;

// A field number read from the format, saturating instead of overflowing.
int ReadFieldNumber(const char*& p) {
  // The long long has room for INT_MAX * 10 + 9, so the clamp comes in time. Digits are consumed
  // even after saturation; with no digits the result is 0 and p stays put.
  long long n = 0;
  while (*p >= '0' && *p <= '9') {
    n = n * 10 + (*p++ - '0');
    if (n > INT_MAX) n = INT_MAX;
  }
  return (int)n;
}

// A precision of -1 means none was given, which differs from 0: integers then print at least one
// digit and floats get six decimals.
struct Conversion {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  enum Size { Default, Short, Long, LongLong, LongDouble, Wide } size = Default;
};

// A decimal significand: digits[0] is the digit of 10^exp; digits past len are zeros.
// Infinities and NaNs carry the runtime's marker text in place of digits, and go through the
// same rounding.
struct Decimal {
  char digits[24] = {};
  int len = 0;
  int exp = 0;

  // No terminator is copied, so len alone bounds the text. An exp of 0 puts the marker's '1'
  // before the point, and "%f" of infinity gives "1.#INF00".
  void Set(const char* text) {
    len = (int)std::strlen(text);
    std::memcpy(digits, text, len);
    exp = 0;
  }
  char At(int i) const { return i >= 0 && i < len ? digits[i] : '0'; }
  bool IsZero() const {
    for (int i = 0; i < len; ++i)
      if (digits[i] != '0') return false;
    return true;
  }
};

// The sign is dropped here and supplied by the caller as a prefix.
Decimal Decompose(double a) {
  Decimal d;
  if (std::isinf(a)) {
    d.Set("1#INF");
    return d;
  }
  if (std::isnan(a)) {
    uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    // The top mantissa bit marks a quiet NaN; a set sign with only that bit gives the IND marker.
    const uint64_t mantissa = bits & ((1ull << 52) - 1);
    const bool quiet = mantissa & (1ull << 51);
    if (!quiet)
      d.Set("1#SNAN");
    else if ((bits >> 63) && mantissa == (1ull << 51))
      d.Set("1#IND");
    else
      d.Set("1#QNAN");
    return d;
  }
  char buf[40];
  // Seventeen significant digits identify any double. In "1.2345000000000000e+03" the fraction
  // starts at index 2 and the signed exponent at 19, so 1234.5 becomes digits 12345... with exp 3.
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(a));
  d.digits[0] = buf[0];
  std::memcpy(d.digits + 1, buf + 2, 16);
  d.len = 17;
  d.exp = std::atoi(buf + 19);
  return d;
}

// Keeps n leading digits, rounding half up on the digit text. A carry out of the first digit
// makes a leading '1' and raises exp.
void RoundDigits(Decimal& d, int n) {
  // Nothing to cut: At supplies zeros past the end.
  if (n >= d.len) return;
  // A negative n means even the first digit lies below the place after the last one kept, so the
  // value rounds to zero. With n of 0 the first digit decides: 0.6 under "%.0f" becomes 1.
  const bool up = n >= 0 && d.digits[n] >= '5';
  if (!up) {
    d.len = n > 0 ? n : 0;
    if (n <= 0) d.exp = 0;
    return;
  }
  d.len = n;
  int i = n - 1;
  while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
  if (i >= 0) {
    ++d.digits[i];
  } else {
    // All kept digits were nines: 9.99 to one decimal keeps "99", turns it into "00", then into
    // "100" with exp 1, printed as "10.0".
    std::memmove(d.digits + 1, d.digits, n);
    d.digits[0] = '1';
    ++d.len;
    ++d.exp;
  }
}

char DigitAt(const Decimal& d, int power) { return d.At(d.exp - power); }

void FixedBody(const Decimal& d, int precision, bool alt, std::string& out) {
  // Starting at power 0 or higher gives values below one their leading "0".
  for (int k = d.exp > 0 ? d.exp : 0; k >= 0; --k) out += DigitAt(d, k);
  if (precision > 0 || alt) out += '.';
  for (int k = -1; k >= -precision; --k) out += DigitAt(d, k);
}

void ExponentBody(const Decimal& d, int precision, bool alt, char e, std::string& out) {
  out += d.At(0);
  if (precision > 0 || alt) out += '.';
  for (int i = 1; i <= precision; ++i) out += d.At(i);
  out += e;
  // Zero always shows exponent +000; the format below pads to at least three digits, as in
  // "e+005".
  const int exp = d.IsZero() ? 0 : d.exp;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%03d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
  out += buf;
}

// Trims zeros only between the point and any exponent: "1.50000e+010" becomes "1.5e+010", and
// "2.000" loses its point too. Text without a point is left alone, so "100" keeps its zeros.
void StripFractionZeros(std::string& s) {
  const size_t dot = s.find('.');
  if (dot == std::string::npos) return;
  size_t end = s.size();
  const size_t e = s.find_first_of("eE", dot);
  if (e != std::string::npos) end = e;
  size_t keep = end;
  while (keep > dot + 1 && s[keep - 1] == '0') --keep;
  if (keep == dot + 1) keep = dot;
  s.erase(keep, end - keep);
}

// The body (no sign) of one floating conversion.
std::string FloatBody(double a, char conv, int precision, bool alt) {
  if (precision < 0) precision = 6;
  if (precision > kMaxField) precision = kMaxField;
  Decimal d = Decompose(a);
  std::string out;
  switch (conv) {
    case 'f':
      // Digits to keep are those before the point plus the decimals: 1234.5 at precision 2 needs 3
      // + 1 + 2 = 6.
      RoundDigits(d, d.exp + 1 + precision);
      FixedBody(d, precision, alt, out);
      break;
    case 'e':
    case 'E':
      RoundDigits(d, precision + 1);
      ExponentBody(d, precision, alt, conv, out);
      break;
    default: {  // g, G
      const int p = precision == 0 ? 1 : precision;
      RoundDigits(d, p);
      // The exponent is read after rounding because a carry can change the layout: 999999.5 under
      // "%g" rounds to exp 6, which reaches p = 6 and prints as "1e+006".
      const int x = d.IsZero() ? 0 : d.exp;
      if (x < -4 || x >= p)
        ExponentBody(d, p - 1, alt, conv == 'G' ? 'E' : 'e', out);
      else
        FixedBody(d, p - 1 - x, alt, out);
      if (!alt) StripFractionZeros(out);
    }
  }
  return out;
}

// The sign or base prefix is separate from the body so that zeros go between them: -42 in width 6
// gives "-00042", while spaces go before the sign. Left alignment overrides zero fill.
void Pad(std::string& out, const Conversion& s, std::string_view prefix, std::string_view body,
         bool zeroPadAllowed) {
  const size_t len = prefix.size() + body.size();
  // Compared before subtracting, as the unsigned difference would wrap when the text is wider than
  // the field.
  const size_t fill = (size_t)s.width > len ? s.width - len : 0;
  if (s.left) {
    out += prefix;
    out += body;
    out.append(fill, ' ');
  } else if (s.zero && zeroPadAllowed) {
    out += prefix;
    out.append(fill, '0');
    out += body;
  } else {
    out.append(fill, ' ');
    out += prefix;
    out += body;
  }
}

void Integer(std::string& out, const Conversion& s, char conv, uint64_t magnitude, bool negative) {
  const unsigned base = conv == 'o' ? 8 : (conv == 'x' || conv == 'X') ? 16 : 10;
  const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[32];
  int n = 0;
  // Digits come out lowest first and are reversed below. Zero yields none, so the minimum digit
  // count provides its "0"; with precision 0 it prints as empty text.
  for (uint64_t v = magnitude; v; v /= base) buf[n++] = digitSet[v % base];
  std::string body;
  const int minDigits = s.precision < 0 ? 1 : std::min(s.precision, kMaxField);
  if (n < minDigits) body.append(minDigits - n, '0');
  while (n) body += buf[--n];
  const char* prefix = "";
  if (conv == 'd' || conv == 'i') {
    if (negative)
      prefix = "-";
    else if (s.plus)
      prefix = "+";
    else if (s.space)
      prefix = " ";
  } else if (s.alt && magnitude != 0) {
    if (base == 16) prefix = conv == 'X' ? "0X" : "0x";
    // Octal gets a leading zero only if precision has not already put one there.
    if (base == 8 && (body.empty() || body[0] != '0')) body = "0" + body;
  }
  // An explicit precision turns zero fill off: "%08.3d" of 5 gives five spaces and "005".
  Pad(out, s, prefix, body, s.precision < 0);
}

// The text must end in a null even when a precision is given, since all of it is converted first.
// Precision then counts bytes of the narrow result, not wide characters.
std::string WideText(const wchar_t* w, int precision) {
  std::string narrow;
  detail::WideToGbk(std::wstring_view(w), narrow, '?');
  if (precision >= 0 && (size_t)precision < narrow.size()) narrow.resize(precision);
  return narrow;
}

}  // namespace

void AppendFormatV(std::string& out, const char* format, va_list args, PrintfDialect dialect) {
  if (!format) return;
  va_list ap;
  // Working on a copy leaves the caller's args where they were. Every way out of the loop must
  // reach the va_end at the bottom.
  va_copy(ap, args);
  const char* p = format;
  while (*p) {
    if (*p != '%') {
      const char* run = p;
      while (*p && *p != '%') ++p;
      out.append(run, p - run);
      continue;
    }
    ++p;
    Conversion s;
    for (;; ++p) {
      if (*p == '-') s.left = true;
      else if (*p == '+') s.plus = true;
      else if (*p == ' ') s.space = true;
      else if (*p == '#') s.alt = true;
      else if (*p == '0') s.zero = true;
      else break;
    }
    if (*p == '*') {
      const int width = va_arg(ap, int);
      if (width < 0) s.left = true;
      // INT_MIN has no positive counterpart, so it maps to INT_MAX and is then cut to kMaxField.
      s.width = width == INT_MIN ? INT_MAX : width < 0 ? -width : width;
      ++p;
    } else {
      s.width = ReadFieldNumber(p);
    }
    if (s.width > kMaxField) s.width = kMaxField;
    if (*p == '.') {
      ++p;
      // A point with no number after it means precision 0, while a negative '*' value counts as
      // none given.
      s.precision = 0;
      if (*p == '*') {
        s.precision = va_arg(ap, int);
        if (s.precision < 0) s.precision = -1;
        ++p;
      } else {
        s.precision = ReadFieldNumber(p);
      }
    }
    // Argument size.
    if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
      // The longer spellings are tested first; a lone 'I' would otherwise match and leave '6' as
      // the conversion letter.
      s.size = Conversion::LongLong;
      p += 3;
    } else if (p[0] == 'I' && p[1] == '3' && p[2] == '2') {
      s.size = Conversion::Default;
      p += 3;
    } else if (*p == 'I' || *p == 'z' || *p == 'j' || *p == 't') {
      s.size = Conversion::LongLong;
      ++p;
    } else if (p[0] == 'l' && p[1] == 'l') {
      s.size = Conversion::LongLong;
      p += 2;
    } else if (*p == 'l' || *p == 'w') {
      s.size = Conversion::Long;
      ++p;
    } else if (*p == 'h') {
      s.size = Conversion::Short;
      ++p;
      if (*p == 'h') ++p;
    } else if (*p == 'L') {
      s.size = Conversion::LongDouble;
      ++p;
    }
    const char conv = *p;
    // The format ended inside a conversion, so "50%" prints "50".
    if (!conv) break;
    ++p;
    switch (conv) {
      case '%':
        out += '%';
        break;
      case 'd':
      case 'i': {
        int64_t v;
        // Short arguments arrive promoted to int and are cut back: "%hd" of 70000 prints 4464.
        if (s.size == Conversion::LongLong) v = va_arg(ap, long long);
        else if (s.size == Conversion::Short) v = (short)va_arg(ap, int);
        else v = va_arg(ap, int);  // "%ld" is a 32-bit LONG here
        // Negating in unsigned arithmetic also gives the right magnitude for the lowest 64-bit
        // value.
        Integer(out, s, conv, v < 0 ? 0 - (uint64_t)v : (uint64_t)v, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        if (s.size == Conversion::LongLong) v = va_arg(ap, unsigned long long);
        else if (s.size == Conversion::Short) v = (unsigned short)va_arg(ap, unsigned);
        else v = va_arg(ap, unsigned);
        Integer(out, s, conv, v, false);
        break;
      }
      case 'p': {
        // A fresh Conversion ignores flags and width from the format; the precision gives two
        // digits per byte, zero-filled.
        Conversion ps;
        ps.width = 0;
        ps.precision = (int)sizeof(void*) * 2;
        Integer(out, ps, 'X', (uintptr_t)va_arg(ap, void*), false);
        break;
      }
      case 'c':
      case 'C': {
        // Capital 'C' and 'S' are wide unless marked 'h'; the small letters are wide only with 'l'
        // or 'w'.
        const bool wide = conv == 'C' ? s.size != Conversion::Short : s.size == Conversion::Long;
        std::string body;
        if (wide) {
          wchar_t w[2] = {(wchar_t)va_arg(ap, wint_t), 0};
          body = WideText(w, -1);
        } else {
          // Assigned by count so that a zero character still lands in the output.
          body.assign(1, (char)va_arg(ap, int));
        }
        Pad(out, s, {}, body, true);
        break;
      }
      case 's':
      case 'S': {
        const bool wide = conv == 'S' ? s.size != Conversion::Short : s.size == Conversion::Long;
        std::string body;
        if (wide) {
          const wchar_t* w = va_arg(ap, const wchar_t*);
          body = w ? WideText(w, s.precision) : "(null)";
        } else {
          const char* t = va_arg(ap, const char*);
          if (!t) t = "(null)";
          // With a precision, no more than that many bytes are read, so the text need not be
          // terminated.
          size_t n = s.precision < 0 ? std::strlen(t) : strnlen(t, s.precision);
          body.assign(t, n);
        }
        if (s.precision >= 0 && body.size() > (size_t)s.precision) body.resize(s.precision);
        Pad(out, s, {}, body, true);
        break;
      }
      // The pointer is consumed to keep later arguments in step, but nothing is stored through it.
      case 'n':
        (void)va_arg(ap, void*);
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': {
        // This dialect prints the letter itself and takes no argument.
        if (dialect == PrintfDialect::WinUser) {
          out += conv;
          break;
        }
        double v = s.size == Conversion::LongDouble ? (double)va_arg(ap, long double) : va_arg(ap, double);
        // Negative zero prints without a sign, but the test precedes rounding, so -0.001 under
        // "%.1f" gives "-0.0".
        const bool negative = std::signbit(v) && v != 0;
        const char* prefix = negative ? "-" : s.plus ? "+" : s.space ? " " : "";
        Pad(out, s, prefix, FloatBody(v, conv, s.precision, s.alt), std::isfinite(v));
        break;
      }
      case 'a':
      case 'A': {
        if (dialect == PrintfDialect::WinUser) {
          out += conv;
          break;
        }
        double v = va_arg(ap, double);
        char buf[64];
        std::snprintf(buf, sizeof buf, conv == 'a' ? "%a" : "%A", v);
        Pad(out, s, {}, buf, false);
        break;
      }
      // An unknown letter is printed as it stands and takes no argument.
      default:
        out += conv;
    }
  }
  va_end(ap);
}

std::string FormatV(const char* format, va_list args) {
  std::string out;
  AppendFormatV(out, format, args);
  return out;
}

std::string Format(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  std::string out = FormatV(format, ap);
  va_end(ap);
  return out;
}

// The '*' takes its int before the value, hence the argument order. Halves round up, so 2.5 with 0
// decimals gives "3"; negative decimals mean the default of six.
std::string FormatFixed(double value, int decimals) { return Format("%.*f", decimals, value); }

}  // namespace platform
