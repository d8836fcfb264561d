/*
 * Manages the storage of one formula output line and turns its values into text. The value block
 * comes from the host with spare room, so moderate growth happens in place; the display format is
 * a host block of its own. The destructor returns both, along with the extensions of the two range
 * values.
 */
#include "formula/FormulaLine.h"
#include "foundation/NumberConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FormulaLine::~FormulaLine() {
  FreeValues();
  FreeText();
  maxValue.FreeExt();
  minValue.FreeExt();
}

void FormulaLine::SetSize(int n, int previous, const FormulaValue* numbers) {
  if (n <= 0) {
    FreeValues();
    return;
  }
  // After a first SetSize(500) the capacity is 1500, so growing to 1200 moves nothing. On this
  // path elements that get no number keep what they held.
  if (values && (n == previous || n <= capacity)) {
    if (n != previous) count = n;
    // The n == previous case has not been checked against the capacity, hence the cap.
    if (numbers) CopyNumbers(values, numbers, std::min(n, capacity));
    return;
  }
  FreeValues();
  values = static_cast<FormulaValue*>(HostAlloc(n + 1000, FORMULA_MEM_VALUES));
  if (values == nullptr) return;
  capacity = n + 1000;
  count = n;
  // A new block is invalid throughout already.
  if (numbers) CopyNumbers(values, numbers, n);
}

void FormulaLine::FreeValues() {
  HostFree(values, FORMULA_MEM_VALUES);
  values = nullptr;
  count = capacity = 0;
}

// The index is not checked, so it must lie within the block. An invalid value reads as 0, just
// like a real zero.
int FormulaLine::GetAt(int index) const {
  if (values == nullptr || values[index].value == FORMULA_INVALID) return 0;
  return TruncateToInt(values[index].value);
}

void FormulaLine::ResetRange() {
  // The minimum starts above the maximum, so the first int-range value compared can replace both.
  minValue.value = 2147483647.0;
  maxValue.value = -2147483648.0;
}

void FormulaLine::SetText(LPCSTR text) {
  FreeText();
  format = static_cast<CString*>(HostAlloc(0, FORMULA_MEM_EMPTYTEXT));
  if (format && text) *format = text;
}

void FormulaLine::FreeText() {
  HostFree(format, FORMULA_MEM_EMPTYTEXT);
  format = nullptr;
}

namespace {
// The format's one conversion letter, or 0 when it has none or several: a format comes from
// formula texts, and a "%s" or a second conversion would read what was never passed.
char SingleConversion(const CString& format) {
  char letter = 0;
  LPCSTR s = format;
  for (int i = 0; s[i]; ++i) {
    if (s[i] != '%') continue;
    if (s[i + 1] == '%') {
      ++i;
      continue;
    }
    // Skips flags, width, precision and l, so "%8.2lf" yields 'f'. A '*' is not skipped and gives
    // 0, as it would take an argument of its own.
    int j = i + 1;
    while (s[j] && std::strchr("-+ #0123456789.l", s[j])) ++j;
    if (letter || !s[j] || !std::strchr("dDiIfFeEgGxXu", s[j])) return 0;
    letter = s[j];
    i = j;
  }
  return letter;
}
}  // namespace

CString FormulaLine::FormatValue(const FormulaValue& value) const {
  CString text;
  if (value.ext && value.ext->text) return *value.ext->text;
  if (value.value == FORMULA_INVALID) return text;
  if (format && format->Find('%') >= 0 && SingleConversion(*format)) {
    if (format->FindOneOf("DdIi") >= 0)
      text.Format(*format, TruncateToInt(value.value));
    else
      text.Format(*format, value.value);
    return text;
  }
  text.Format("%.3f", value.value);
  return text;
}

int FormulaLine::GetRangeChange(int first, int end, double* up, double* down) const {
  if (values == nullptr) return 0;
  int i = first;
  for (; i < end; ++i)
    if (values[i].value != FORMULA_INVALID && values[i].value != FORMULA_LOWMARK) break;
  if (i >= end) return 0;
  double start = values[i].value;
  // The first usable value is the divisor of both percentages, so one too close to zero is refused
  // and the outputs stay unset. Values 10, 12, 9 give 20 up and -10 down.
  if (std::fabs(start) <= 0.001) return 0;
  double high = start, low = start;
  for (++i; i < end; ++i) {
    double v = values[i].value;
    if (v == FORMULA_INVALID || v == FORMULA_LOWMARK) continue;
    if (v > high) high = v;
    if (v < low) low = v;
  }
  *up = (high - start) / start * 100;
  *down = (low - start) / start * 100;
  return 1;
}
