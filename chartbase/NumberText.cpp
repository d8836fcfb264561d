#include "chartbase/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "chartbase/PublicData.h"

namespace {

// More decimals than a double holds only pad zeros.
constexpr int kMaxDecimals = 20;

// Text into a buffer of `room` bytes as snprintf leaves it: cut to fit, always ended.
void WriteCut(char* out, int room, const char* text, size_t length) {
  if (room < 1) return;
  length = std::min(length, (size_t)room - 1);
  memcpy(out, text, length);
  out[length] = 0;
}

void WriteMissing(char* out, int outSize, BYTE flags) {
  if (flags & NUMBER_BLANK_ZERO) return WriteCut(out, outSize, " ", 1);
  const CString text = GetInvalidValueText();
  WriteCut(out, outSize, text, (size_t)text.GetLength());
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

constexpr long long kPowers[] = {1,           10,           100,           1000,           10000,
                                 100000,      1000000,      10000000,      100000000,      1000000000,
                                 10000000000, 100000000000, 1000000000000, 10000000000000, 100000000000000,
                                 1000000000000000};
constexpr int kExactPlaces = (int)std::size(kPowers) - 1;

// The digits "00" to "99" by pairs: a number's text is written two digits a step.
struct DigitPairs {
  char pair[200];
  constexpr DigitPairs() : pair() {
    for (int i = 0; i < 100; ++i) pair[2 * i] = (char)('0' + i / 10), pair[2 * i + 1] = (char)('0' + i % 10);
  }
};
constexpr DigitPairs kDigitPairs;

// The last `count` digits of `value` written to end at `at`, zeros before it where it is shorter.
char* WriteDigitsBack(char* at, unsigned long long value, int count) {
  for (; count >= 2; count -= 2, value /= 100) memcpy(at -= 2, kDigitPairs.pair + 2 * (value % 100), 2);
  if (count) *--at = (char)('0' + value % 10);
  return at;
}

// A non-negative whole number of 1/10^decimals units written with its decimal point, and at least
// `digits` digits before it, as printf's "%.*f" and "%0*ld" write them.
void WriteScaled(char* body, int room, unsigned long long scaled, int decimals, int digits = 1) {
  char text[48];
  char* at = text + sizeof text;
  if (decimals >= 0 && decimals <= kExactPlaces) {
    // Written to the middle of a room twice the text's, so that a body with the room takes a
    // copy of a set size, which needs no call; the bytes after the text's end are never read.
    char wide[2 * sizeof text];
    char* const end = wide + sizeof text;
    at = end;
    // The decimals and the whole part apart, each two digits a step.
    const unsigned long long unit = (unsigned long long)kPowers[decimals];
    unsigned long long whole = scaled / unit;
    if (decimals > 0) at = WriteDigitsBack(at, scaled % unit, decimals), *--at = '.';
    const char* const wholeEnd = at;
    for (; whole >= 100; whole /= 100) memcpy(at -= 2, kDigitPairs.pair + 2 * (whole % 100), 2);
    if (whole >= 10) memcpy(at -= 2, kDigitPairs.pair + 2 * whole, 2);
    else *--at = (char)('0' + whole);
    for (int written = (int)(wholeEnd - at); written < digits; ++written) *--at = '0';
    const size_t length = (size_t)(end - at);
    if (room <= (int)sizeof text) return WriteCut(body, room, at, length);
    memcpy(body, at, sizeof text);
    body[length] = 0;
    return;
  }
  for (int i = 0; i < decimals; ++i, scaled /= 10) *--at = (char)('0' + scaled % 10);
  if (decimals > 0) *--at = '.';
  int written = 0;
  do *--at = (char)('0' + scaled % 10), ++written; while ((scaled /= 10) != 0);
  for (; written < digits; ++written) *--at = '0';
  WriteCut(body, room, at, (size_t)(text + sizeof text - at));
}

// A non-negative double to `decimals` places as printf's "%.*f" writes it: its exact binary value
// rounded, a tie to the even digit. The scaled value is settled in integers, its neighbours told
// apart by the sign of a fused multiply-add, which rounds once and so never flips a sign. False
// where the scaled value passes 52 bits (or is no number): printf writes those.
bool WriteRoundedDouble(char* body, int room, double quotient, int decimals) {
  if (!(quotient >= 0) || decimals < 0 || decimals > kExactPlaces) return false;
  const double scale = (double)kPowers[decimals];
  const double product = quotient * scale;
  if (!(product < 4503599627370496.0)) return false;  // 2^52
  long long whole = (long long)product;  // the product was rounded: the exact one's floor is a neighbour
  if (std::fma(quotient, scale, -(double)whole) < 0) --whole;
  else if (std::fma(quotient, scale, -(double)(whole + 1)) >= 0) ++whole;
  const double side = std::fma(quotient, 2.0 * scale, -(double)(2 * whole + 1));
  if (side > 0 || (side == 0 && (whole & 1))) ++whole;
  WriteScaled(body, room, (unsigned long long)whole, decimals);
  return true;
}

void WriteNumber(char* body, int room, double quotient, long integer, short decimals, bool roundWhole) {
  if (decimals < 0) {
    const int digits = -decimals > kMaxDecimals ? kMaxDecimals : -decimals;
    if (integer >= 0) return WriteScaled(body, room, (unsigned long long)integer, 0, digits);
    snprintf(body, room, "%0*ld", digits, integer);
  } else if (decimals == 0) {
    if (!roundWhole && integer >= 0) return WriteScaled(body, room, (unsigned long long)integer, 0);
    if (roundWhole && WriteRoundedDouble(body, room, quotient, 0)) return;
    if (roundWhole)
      snprintf(body, room, "%.lf", quotient);
    else
      snprintf(body, room, "%ld", integer);
  } else {
    if (WriteRoundedDouble(body, room, quotient, decimals)) return;
    snprintf(body, room, "%.*lf", decimals > kMaxDecimals ? kMaxDecimals : (int)decimals, quotient);
  }
}

// A quotient cut to `scaled` units of 1/10^decimals with `rest` of `cut` left over, rounded as
// printf rounds the double magnitude / divisor: over a half up, under it down, and a tie by the
// side of the half the double lies on, an exact half to the even digit.
bool WriteRoundedQuotient(char* body, int room, long long magnitude, int divisor, long long scaled, long long rest,
                          long long cut, short decimals) {
  if (cut > 1) {
    if (2 * rest > cut) {
      ++scaled;
    } else if (2 * rest == cut) {
      const double quotient = (double)magnitude / divisor;
      const double side = std::fma(quotient, 2.0 * (double)kPowers[decimals], -(double)(2 * scaled + 1));
      if (side > 0 || (side == 0 && (scaled & 1))) ++scaled;
    }
  }
  WriteScaled(body, room, (unsigned long long)scaled, decimals);
  return true;
}

// The n of a divisor 10^n an int holds, or -1: a branch tree rather than a walk of the powers,
// which every number of a push that is not over a power of ten would take whole.
int PlacesOfPowerOfTen(int divisor) {
  switch (divisor) {
    case 1: return 0;
    case 10: return 1;
    case 100: return 2;
    case 1000: return 3;
    case 10000: return 4;
    case 100000: return 5;
    case 1000000: return 6;
    case 10000000: return 7;
    case 100000000: return 8;
    case 1000000000: return 9;
    default: return -1;
  }
}

// The quotient of a whole number by a power of ten with `decimals` places, as printf's "%.*f" of
// the double quotient writes it, worked out in integers (a push formats thousands of these): the
// digits cut off decide the rounding, and only a cut of exactly one half looks at the double,
// on which side of the half it lies, ties going to the even digit. False for other divisors.
bool WriteDecimalQuotient(char* body, int room, long long magnitude, int divisor, short decimals) {
  const int places = PlacesOfPowerOfTen(divisor);
  if (places < 0 || decimals < 0 || decimals > places || room < 1) return false;
  const long long cut = kPowers[places - decimals];
  return WriteRoundedQuotient(body, room, magnitude, divisor, magnitude / cut, magnitude % cut, cut, decimals);
}

// The same for any other divisor (percentages and ratios divide by a price), to at most
// kSettledPlaces places. The double quotient is off the exact one by at most 2^-53 of it, and the
// scaled quotient is under 2^32 * 10^6 / divisor < 2^52 / divisor: the double is off by under
// 1 / (2 divisor), nearer than any exact quotient that is not a tie lies to a half. So the exact
// remainder decides the rounding printf makes of the double, and a tie looks at the double.
constexpr int kSettledPlaces = 6;
bool WriteAnyQuotient(char* body, int room, long long magnitude, int divisor, short decimals) {
  if (divisor <= 0 || decimals < 0 || decimals > kSettledPlaces || room < 1 || magnitude >= (1LL << 32)) return false;
  const long long scaledUp = magnitude * kPowers[decimals];
  return WriteRoundedQuotient(body, room, magnitude, divisor, scaledUp / divisor, scaledUp % divisor, divisor, decimals);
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
  if (!WriteDecimalQuotient(out + 1, outSize - 1, magnitude, divisor, decimals) &&
      !WriteAnyQuotient(out + 1, outSize - 1, magnitude, divisor, decimals))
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
