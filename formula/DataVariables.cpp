// The data variables (prices, volumes and the calendar values of the date series) and BACKSET.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/NumberConvert.h"
#include "formula/Builtins.h"
#include "formula/QvDataSource.h"

namespace {

// Prices and volumes: the slot borrows the source's own series; nothing is copied.
FormulaValue PriceSeries(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, int type) {
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return FORMULA_INVALID;
  FormulaValue* series = source->GetSeries(type);
  if (series == nullptr) return FORMULA_INVALID;
  const int count = source->GetCount();
  // A whole-series request lends the array and returns the FORMULA_SERIES marker; a one-bar
  // request returns the number itself and leaves the slot without data.
  if (!slot->TestFlag(CALC_ONE_BAR)) {
    slot->Borrow(series, count);
    return FORMULA_SERIES;
  }
  return slot->index >= 0 && slot->index < count ? series[slot->index].value : FORMULA_INVALID;
}

using CalendarFn = double (*)(int t, int flags, bool* ok);

// Calendar values: each bar's date value through the function when its bit is set, else 0.0.
FormulaValue CalendarSeries(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status, int bits,
                            CalendarFn fn) {
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  if (source == nullptr) return FORMULA_INVALID;
  FormulaValue* dates = source->GetSeries(SERIES_DATE);
  const int count = source->GetCount();
  if (dates == nullptr || count <= 0) return FORMULA_INVALID;
  const int flags = source->GetFlags();
  // One matching bit is enough: the month asks for dates or times, and either of them enables it.
  const bool enabled = (flags & bits) != 0;
  // Returns false where the bar has no value, so that both the one-bar and the series path can
  // turn that into the invalid value.
  auto valueAt = [&](int i, double* out) {
    if (dates[i].value == FORMULA_INVALID) return false;
    if (!enabled) {
      *out = 0.0;
      return true;
    }
    bool ok = true;
    *out = fn(TruncateToInt(dates[i].value), flags, &ok);
    return ok;
  };
  if (slot->TestFlag(CALC_ONE_BAR)) {
    double v;
    if (slot->index < 0 || slot->index >= count || !valueAt(slot->index, &v)) return FORMULA_INVALID;
    return v;
  }
  // Every bar starts out invalid, so the loop can simply pass over those for which no value comes
  // back.
  slot->SetSize(count, FORMULA_INVALID);
  if (slot->data == nullptr) return FORMULA_SERIES;
  for (int i = 0; i < count; ++i) {
    double v;
    if (!enabled) slot->data[i].value = 0.0;
    else if (valueAt(i, &v)) slot->data[i].value = v;
  }
  return FORMULA_SERIES;
}

// Gives 0 for Sunday up to 6 for Saturday. A date that DateToTime refuses clears ok and leaves the
// bar invalid, while a time that cannot be turned into local time gives the number -1.
double Weekday(int t, int, bool* ok) {
  __time64_t when = DateToTime(t);
  if (when == -1) {
    *ok = false;
    return 0.0;
  }
  struct tm local = {};
  if (_localtime64_s(&local, &when) != 0) return -1.0;
  return local.tm_wday;
}

}  // namespace

// Tells three packed layouts apart by size. More than 8 digits are years since 1990, month, day,
// hour and minute: 1503151430 is 2005-03-15 14:30. A value whose part above the last four digits
// is at least 1900 is a plain date: 20240315 is 2024-03-15. Anything else is month, day, hour and
// minute of the current year: 3151430 is 15 March, 14:30. The last two cannot clash, since month
// and day together reach at most 1231.
__time64_t DateToTime(int packed) {
  char digits[16];
  int length = std::snprintf(digits, sizeof digits, "%ld", (long)packed);
  int year, month, day, hour = 0, minute = 0;
  if (length > 8) {
    year = packed / 100000000 + 1990;
    month = (packed % 100000000) / 10000 / 100;
    day = ((packed % 100000000) / 10000) % 100;
    hour = (packed % 10000) / 100;
    minute = packed % 100;
  } else if (packed / 10000 >= 1900) {
    year = packed / 10000;
    month = (packed % 10000) / 100;
    day = packed % 100;
  } else {
    int y = packed / 10000;
    month = y / 100;
    day = y % 100;
    hour = (packed % 10000) / 100;
    minute = packed % 100;
    __time64_t now = _time64(nullptr);
    struct tm local = {};
    _localtime64_s(&local, &now);
    year = local.tm_year + 1900;
  }
  // Checked here because _mktime64 does not refuse fields out of range but carries them over:
  // month 13 would quietly become January of the next year.
  if (day < 1 || day > 31 || month < 1 || month > 12 || hour < 0 || hour > 23 || minute < 0 || minute > 59)
    return -1;
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  // Zero makes _mktime64 read the fields as standard time, whatever the season.
  t.tm_isdst = 0;
  return _mktime64(&t);
}

#define PRICE_FN(name, type)                                                              \
  FormulaValue name(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {         \
    return PriceSeries(f, a, s, st, type);                                                \
  }
// These built-ins differ only in the series type they pass on; the borrowing and the one-bar case
// are PriceSeries's work.
PRICE_FN(FnOpen, SERIES_OPEN)
PRICE_FN(FnHigh, SERIES_HIGH)
PRICE_FN(FnLow, SERIES_LOW)
PRICE_FN(FnClose, SERIES_CLOSE)
PRICE_FN(FnVol, SERIES_VOL)
PRICE_FN(FnAmount, SERIES_AMOUNT)
PRICE_FN(FnNetValue, SERIES_NETVALUE)

#define CALENDAR_FN(name, bits, expr)                                                                      \
  FormulaValue name(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {                          \
    return CalendarSeries(f, a, s, st, bits, [](int t, int flags, bool*) -> double { (void)flags; return (expr); }); \
  }
CALENDAR_FN(FnDate, SOURCE_HAS_DATES, t)
CALENDAR_FN(FnDay, SOURCE_HAS_DATES, t % 100)
CALENDAR_FN(FnMonth, SOURCE_HAS_DATES | SOURCE_HAS_TIMES,
            (flags & SOURCE_HAS_TIMES) ? (t / 1000000) % 100 : (t / 100) % 100)
CALENDAR_FN(FnYear, SOURCE_HAS_DATES, t / 10000)
CALENDAR_FN(FnHour, SOURCE_HAS_TIMES, (t / 100) % 100)
CALENDAR_FN(FnMinute, SOURCE_HAS_TIMES, t % 100)
CALENDAR_FN(FnTime, SOURCE_HAS_TIMES, t % 1000000)

FormulaValue FnWeekday(CExpression* f, PtrArrayHolder* a, CalcSeries* s, int* st) {
  return CalendarSeries(f, a, s, st, SOURCE_HAS_DATES, Weekday);
}

// BACKSET(X, N): marks the N bars that end at a bar where X holds.
FormulaValue FnBackset(CExpression* formula, PtrArrayHolder* args, CalcSeries* slot, int* status) {
  if (args == nullptr || args->GetCount() == 0) {
    *status = 0;
    return FORMULA_INVALID;
  }
  CQvDataSource* source = GetDataSource(formula, args, slot, status);
  auto* xNode = static_cast<ExpNode*>(args->GetAt(0));
  auto* nNode = static_cast<ExpNode*>(args->GetAt(1));
  if (source == nullptr || source->GetCount() == 0 || formula == nullptr || xNode == nullptr || nNode == nullptr)
    return FORMULA_INVALID;
  CalcSeries xs(slot), ns(slot);
  // Each argument gets a slot of its own. A series shows by the data in its slot, a single number
  // by the returned value.
  double x = formula->Evaluate(xNode, &xs);
  double n = formula->Evaluate(nNode, &ns);
  if (xs.data == nullptr && ns.data == nullptr) return FORMULA_INVALID;
  // A lone series is the condition; the single value is the window length.
  const FormulaValue* cond = xs.data ? xs.data : ns.data;
  const int condCount = xs.data ? xs.count : ns.count;
  const FormulaValue* lengths = (xs.data && ns.data) ? ns.data : nullptr;
  const double scalarLength = xs.data ? n : x;
  // The result is as long as the longer argument, but the loop ends with the condition, so bars
  // past it stay invalid.
  const int total = std::max(xs.count, ns.count);
  slot->SetSize(total, FORMULA_INVALID);
  if (slot->data == nullptr) return FORMULA_SERIES;
  if (lengths == nullptr && scalarLength == FORMULA_INVALID) return FORMULA_SERIES;
  for (int i = 0; i < total && i < condCount; ++i) {
    double length = lengths ? (i < ns.count ? lengths[i].value : FORMULA_INVALID) : scalarLength;
    if (cond[i].value == FORMULA_INVALID || length == FORMULA_INVALID) continue;
    // A zero is written to its own bar before any later window can reach back over it, so marks
    // win over zeros. With X = 0 0 0 1 0 and N = 3, bar 3 marks bars 1 to 3 and the result is 0 1
    // 1 1 0.
    if (cond[i].value == 0.0) {
      slot->data[i].value = 0.0;
      continue;
    }
    if (length < 1) continue;
    // A window that would begin before bar 0 is dropped, not shortened: N = 3 at bar 1 marks
    // nothing. Comparing as doubles before the cast below also keeps a huge length from
    // overflowing the int.
    if (length > i + 1) continue;
    int start = i - (int)length + 1;
    if (start < 0) continue;
    // The length loses its fraction, so 2.5 at bar 4 marks bars 3 and 4. Bars without a valid
    // condition inside the window stay invalid.
    for (int k = start; k <= i; ++k)
      if (cond[k].value != FORMULA_INVALID) slot->data[k].value = 1.0;
  }
  return FORMULA_SERIES;
}
