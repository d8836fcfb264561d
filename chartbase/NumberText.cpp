#include "chartbase/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "chartbase/PublicData.h"

namespace {

// More decimals than a double holds only pad zeros.
constexpr int kMaxDecimals = 20;

void WriteMissing(char* out, int outSize, BYTE flags) {
  snprintf(out, outSize, "%s", (flags & NUMBER_BLANK_ZERO) ? " " : (LPCSTR)GetInvalidValueText());
}

char SignOf(int comparison, BYTE flags) {
  if (comparison > 0) return (flags & NUMBER_NO_PLUS) ? ' ' : '+';
  if (comparison < 0) return (flags & NUMBER_NO_MINUS) ? ' ' : '-';
  return ' ';
}

// A quotient as the 32-bit integer the display shows, saturated instead of undefined.
long TruncateToLong(double quotient) {
  if (!(quotient == quotient)) return 0;
  if (quotient >= 2147483647.0) return 2147483647L;
  if (quotient <= -2147483648.0) return -2147483647L - 1;
  return (long)quotient;
}

void AppendPercent(char* out, int outSize, BYTE flags) {
  if (!(flags & NUMBER_PERCENT)) return;
  const size_t length = strlen(out);
  if ((int)length + 1 < outSize) {
    out[length] = '%';
    out[length + 1] = 0;
  }
}

void WriteNumber(char* body, int room, double quotient, long integer, short decimals, bool roundWhole) {
  if (decimals < 0) {
    const int digits = -decimals > kMaxDecimals ? kMaxDecimals : -decimals;
    snprintf(body, room, "%0*ld", digits, integer);
  } else if (decimals == 0) {
    if (roundWhole)
      snprintf(body, room, "%.lf", quotient);
    else
      snprintf(body, room, "%ld", integer);
  } else {
    snprintf(body, room, "%.*lf", decimals > kMaxDecimals ? kMaxDecimals : (int)decimals, quotient);
  }
}

// The quotient of a whole number by a power of ten with `decimals` places, as printf's "%.*f" of
// the double quotient writes it, worked out in integers (a push formats thousands of these): the
// digits cut off decide the rounding, and only a cut of exactly one half looks at the double,
// on which side of the half it lies, ties going to the even digit. False for other divisors.
bool WriteDecimalQuotient(char* body, int room, long long magnitude, int divisor, short decimals) {
  static constexpr long long kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  int places = 0;
  while (places < 10 && kPowers[places] != divisor) ++places;
  if (places == 10 || decimals < 0 || decimals > places || room < 1) return false;
  const long long cut = kPowers[places - decimals];
  long long scaled = magnitude / cut;
  const long long rest = magnitude % cut;
  if (cut > 1) {
    if (2 * rest > cut) {
      ++scaled;
    } else if (2 * rest == cut) {
      const double quotient = (double)magnitude / divisor;
      const double side = std::fma(quotient, 2.0 * (double)kPowers[decimals], -(double)(2 * scaled + 1));
      if (side > 0 || (side == 0 && (scaled & 1))) ++scaled;
    }
  }
  char text[32];
  char* at = text + sizeof text;
  *--at = 0;
  const long long unit = kPowers[decimals];
  long long fraction = scaled % unit, whole = scaled / unit;
  for (int i = 0; i < decimals; ++i, fraction /= 10) *--at = (char)('0' + fraction % 10);
  if (decimals > 0) *--at = '.';
  do *--at = (char)('0' + whole % 10); while ((whole /= 10) != 0);
  const size_t length = std::min<size_t>(strlen(at), (size_t)room - 1);
  memcpy(body, at, length);
  body[length] = 0;
  return true;
}

}  // namespace

void FormatDoubleText(double value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags) {
  if (out == nullptr || outSize < 1) return;
  if (divisor == 0) divisor = 1;
  if (value == 0.0 || divisor < 0) return WriteMissing(out, outSize, flags);
  out[0] = SignOf(value > base ? 1 : value < base ? -1 : 0, flags);
  out[outSize > 1 ? 1 : 0] = 0;
  if (outSize < 2) return;
  const double quotient = std::fabs(value) / divisor;
  if (decimals == 0 && quotient == 0.0) return WriteMissing(out, outSize, flags);
  WriteNumber(out + 1, outSize - 1, quotient, TruncateToLong(quotient), decimals, false);
  AppendPercent(out, outSize, flags);
}

void FormatLongText(int value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags) {
  if (out == nullptr || outSize < 1) return;
  if (divisor == 0) divisor = 1;
  if (value == 0 || divisor < 0) return WriteMissing(out, outSize, flags);
  out[0] = SignOf(value > base ? 1 : value < base ? -1 : 0, flags);
  out[outSize > 1 ? 1 : 0] = 0;
  if (outSize < 2) return;
  // The absolute value in 64 bits: the smallest int has no 32-bit opposite.
  const long long magnitude = std::llabs((long long)value);
  const long long integer = magnitude / divisor;
  if (decimals == 0 && integer == 0) return WriteMissing(out, outSize, flags);
  if (!WriteDecimalQuotient(out + 1, outSize - 1, magnitude, divisor, decimals))
    WriteNumber(out + 1, outSize - 1, (double)magnitude / divisor, (long)integer, decimals, true);
  AppendPercent(out, outSize, flags);
}

void FormatUnsignedText(DWORD value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags) {
  FormatDoubleText((double)value, base, divisor, decimals, out, outSize, flags);
}

CString GetWeekdayText(int day) {
  static const char* const kDays[7] = {"日", "一", "二", "三", "四", "五", "六"};
  return day >= 1 && day <= 7 ? CString(kDays[day - 1]) : CString();
}
