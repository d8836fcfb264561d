/*
 * Works out which bars of a K-line figure a date range or a selection covers, and what their
 * prices and sums come to. The date functions share one binary search, so the bars must be in
 * ascending order of unsigned stamps. FillStatistics first settles the range as two indexes, then
 * resets the record and fills it in a single pass. Nothing is kept between calls.
 */
#include "charts/kline/KLineStatistics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "charts/kline/DrawTechKLine.h"
#include "formula/QvDataSource.h"
#include "foundation/PackedDate.h"

namespace {

bool Missing(int v) { return v == 0x7FFFFFFF || v == (int)0x80000000; }

int MidnightTime(int date) { return (int)(PackedDateToTime((UINT)date).GetTime() & 0xFFFFFFFF); }

}  // namespace

int FindBarByDate(const CDrawTechKLine* figure, int date, int* nearest) {
  int count = 0;
  const KLineRecord* bars = figure ? figure->GetBars(&count) : nullptr;
  // Stays -1 on an exact hit too, so callers test the returned index before they use nearest.
  if (nearest) *nearest = -1;
  if (!bars || count <= 0) return -2;
  int lo = 0, hi = count - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    // Stamps compare unsigned: minute stamps of 2012 and later pass the signed range.
    if (bars[mid].nTime == date) return mid;
    if ((UINT)bars[mid].nTime < (UINT)date)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // With bars 20240102 and 20240104, a search for 20240103 ends with lo = 1 and hi = 0, so bar 0
  // is the nearest.
  if (nearest) *nearest = hi;  // the last bar before the date, -1 when none
  return -1;
}

int CountBarsBetween(const CDrawTechKLine* figure, int firstDate, int lastDate) {
  int nearest;
  int end = FindBarByDate(figure, lastDate, &nearest);
  if (end == -2) return 0;
  if (end < 0) end = nearest;
  if (end < 0) return 0;
  int start = FindBarByDate(figure, firstDate, &nearest);
  // A first date between two bars starts the count at the earlier one, a date before the oldest
  // bar at index 0.
  if (start < 0) start = nearest < 0 ? 0 : nearest;
  return std::max(0, end - start + 1);
}

int FillStatistics(const CDrawTechKLine* figure, KLineStatistics* r, int selectionCount, double selectionLast,
                   const CodeInfo* code, double capital) {
  int count = 0;
  const KLineRecord* bars = figure ? figure->GetBars(&count) : nullptr;
  if (!bars || count <= 0 || !r) return 0;
  const int shownEnd = std::min(count, figure->GetFirstBar() + figure->GetVisibleCount());
  int first, last;
  if (r->startDate == -1 && r->endDate == -1) {
    int n = selectionCount;
    // With 5 bars selected and selectionLast 9, last is 11 and first 6. A shownEnd of 20 gives the
    // range 7..11; a shownEnd of 10 pulls last down to 9 and leaves 4 bars, 6..9.
    last = (int)(selectionLast + 2);
    first = last - n;
    if (first >= shownEnd) return 0;
    first = std::max(0, first);
    last = std::min(last, shownEnd - 1);
    if (last - first + 1 < n) n = last - first + 1;
    if (n < 1) return 0;
    first = last - n + 1;
  } else {
    int nearest;
    first = FindBarByDate(figure, r->startDate, &nearest);
    if (first < 0) first = nearest < 0 ? 0 : nearest;
    last = FindBarByDate(figure, r->endDate, &nearest);
    if (last < 0) last = nearest < 0 ? shownEnd - 1 : nearest;
    if (first >= shownEnd || last - first + 1 < 1) return 0;
  }
  // The returns of 0 all lie above this, so a failed call leaves the record as it was. The reset
  // below would wipe the inputs, hence the copies.
  const int keepStart = r->startDate, keepEnd = r->endDate;
  const int reserved0 = r->reserved[0], reserved1 = r->reserved[1];
  *r = KLineStatistics();
  r->startDate = keepStart, r->endDate = keepEnd;
  r->reserved[0] = reserved0, r->reserved[1] = reserved1;
  if (code) {
    memcpy(&r->code1, code, 4);
    memcpy(&r->code2, reinterpret_cast<const BYTE*>(code) + 4, 4);
  }
  r->count = last - first + 1;
  r->open = bars[first].nOpen;
  r->close = bars[last].nClose;
  // The oldest bar has no bar before it, so its own open stands in.
  r->previousClose = first > 0 ? bars[first - 1].nClose : bars[first].nOpen;
  if (r->startDate < 19900101) r->startDate = bars[first].nTime;
  if (r->endDate < 19900101) r->endDate = bars[last].nTime;
  r->startTime = MidnightTime(bars[first].nTime);
  r->endTime = MidnightTime(bars[last].nTime);
  // Indexes are kept so that price and time come from the same bar; of equal highs or lows the
  // earliest wins. A missing field drops out alone, a zero stamp drops the whole bar.
  int highAt = -1, lowAt = -1;
  bool anyVolume = false, anyAmount = false, anyClose = false;
  for (int i = first; i <= last; ++i) {
    const KLineRecord& b = bars[i];
    if (b.nTime == 0) continue;
    if (!Missing(b.nHigh) && (highAt < 0 || b.nHigh > bars[highAt].nHigh)) highAt = i;
    if (!Missing(b.nLow) && (lowAt < 0 || b.nLow < bars[lowAt].nLow)) lowAt = i;
    if (!Missing((int)b.nVolume)) r->volumeSum += b.nVolume, anyVolume = true;
    if (!Missing(b.nAmount)) r->amountSum += b.nAmount, anyAmount = true;
    if (!Missing(b.nClose)) r->closeSum += b.nClose, anyClose = true;
  }
  // Tells a sum without any value from a true sum of 0.
  if (!anyVolume) r->volumeSum = -2147483648.0;
  if (!anyAmount) r->amountSum = -2147483648.0;
  if (!anyClose) r->closeSum = -2147483648.0;
  if (highAt >= 0) r->high = bars[highAt].nHigh, r->highTime = MidnightTime(bars[highAt].nTime);
  if (lowAt >= 0) r->low = bars[lowAt].nLow, r->lowTime = MidnightTime(bars[lowAt].nTime);
  r->capital = capital;
  return 1;
}

int GetPercentChanges(const CDrawTechKLine* figure, double* highChange, double* lowChange) {
  *highChange = *lowChange = 0;
  if (!figure) return 0;
  int low = 0;
  const int first = figure->GetFirstBar();
  const int high = figure->GetHighLow(first, first + figure->GetVisibleCount(), &low);
  const int open = figure->GetFirstBarOpen();
  // The open is the divisor. With open 1000, high 1050 and low 980 the changes are 5 and -2.
  if (open == 0x7FFFFFFF || std::fabs((double)open) <= 0.001) return 0;
  *highChange = (high - open) * 100.0 / open;
  *lowChange = (low - open) * 100.0 / open;
  return 1;
}

CString FormatAmountSum(double amount, int decimals) {
  CString text;
  // With one decimal 99999 shows as 9999.9万 and 100000 as 1.0亿.
  if (amount > 99999999)
    text.Format("%.*f千亿", decimals, amount / 100000000);
  else if (amount > 99999)
    text.Format("%.*f亿", decimals, amount / 100000);
  else
    text.Format("%.*f万", decimals, amount / 10);
  return text;
}
