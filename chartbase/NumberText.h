#pragma once
// The one formatter of numbers for display: a sign against a base value, a fixed number of
// decimals, an optional percent sign, and " －" for a missing value. Every form takes the size of
// the output buffer and never writes past it; the array forms take it from the array.
#include "mfc/Afx.h"

enum : BYTE {
  NUMBER_NO_PLUS = 0x1,     // a blank instead of "+" above the base
  NUMBER_NO_MINUS = 0x2,    // a blank instead of "-" below the base
  NUMBER_PERCENT = 0x4,     // append "%"
  NUMBER_BLANK_ZERO = 0x8,  // a zero or missing value is a single blank, not " －"
};

// decimals < 0: an integer of at least -decimals digits with leading zeros; 0: an integer
// (truncated here, rounded by FormatLongText); > 0: that many decimals.
void FormatDoubleText(double value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags);
void FormatLongText(int value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags);
void FormatUnsignedText(DWORD value, int base, int divisor, short decimals, char* out, int outSize, BYTE flags);
inline void FormatDoubleText2(double value, int base, int divisor, short decimals, char* out, int outSize,
                              BYTE flags) {
  FormatDoubleText(value, base, divisor, decimals, out, outSize, flags);
}

template <size_t N>
void FormatDoubleText(double value, int base, int divisor, short decimals, char (&out)[N], BYTE flags = 0) {
  FormatDoubleText(value, base, divisor, decimals, out, (int)N, flags);
}
template <size_t N>
void FormatLongText(int value, int base, int divisor, short decimals, char (&out)[N], BYTE flags = 0) {
  FormatLongText(value, base, divisor, decimals, out, (int)N, flags);
}
template <size_t N>
void FormatUnsignedText(DWORD value, int base, int divisor, short decimals, char (&out)[N], BYTE flags = 0) {
  FormatUnsignedText(value, base, divisor, decimals, out, (int)N, flags);
}

// "日", "一" ... "六" for 1 (Sunday) to 7; empty for any other number.
CString GetWeekdayText(int day);
