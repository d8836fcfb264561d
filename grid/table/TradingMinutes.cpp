// Trading times of the report tables: the sessions of a stock's market on its date, and a minute
// offset of the day shown as a clock time.
#include "grid/table/QvGridTable.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "market/MarketTable.h"
#include "market/Records.h"

namespace {

// The local time of the date (YYYYMMDD) at a minute of the day; -1 when it cannot be built.
__time64_t LocalTimeAtMinute(int date, int minuteOfDay) {
  struct tm t {};
  t.tm_year = date / 10000 - 1900;
  t.tm_mon = date / 100 % 100 - 1;
  t.tm_mday = date % 100;
  t.tm_hour = minuteOfDay / 60;
  t.tm_min = minuteOfDay % 60;
  t.tm_isdst = -1;
  return (__time64_t)mktime(&t);
}

// Hour * 60 + minute of a time value as it reads back in local time; -61 when it does not.
SHORT MinuteOfDayOf(__time64_t value) {
  const time_t plain = (time_t)value;
  struct tm t {};
  if (value == -1 || localtime_r(&plain, &t) == nullptr) return (SHORT)(-1 * 60 - 1);
  return (SHORT)(t.tm_hour * 60 + t.tm_min);
}

}  // namespace

int CQvGridTable::GetStockPeriodData(const BYTE* stockItem, SHORT* firstLength, SHORT* firstOpen,
                                     SHORT* secondStart, __time64_t* firstStartTime,
                                     __time64_t* secondStartTime) {
  if (stockItem == nullptr) return 0;
  CodeInfo code;
  memcpy(&code, stockItem + 4, sizeof code);
  const MarketInfo* market = GetMarketInfoOfMarket(code.wMarketType);
  if (market == nullptr || market->nDate <= 0) return 0;
  const StockTypeInfo* entry = GetStockTypeEntry(code.wMarketType);
  if (entry == nullptr) return 0;
  const TradingSession& first = entry->sessions[0];
  const TradingSession& second = entry->sessions[1];
  const __time64_t start = LocalTimeAtMinute(market->nDate, first.nOpen);
  __time64_t afternoon = LocalTimeAtMinute(market->nDate, second.nOpen);
  // The second session's first bar is the minute after its open.
  if (afternoon != -1) afternoon += 60;
  if (firstLength) *firstLength = (SHORT)(first.nClose - first.nOpen + 1);
  if (firstStartTime) *firstStartTime = start;
  if (secondStartTime) *secondStartTime = afternoon;
  if (firstOpen) *firstOpen = MinuteOfDayOf(start);
  if (secondStart) *secondStart = MinuteOfDayOf(afternoon);
  return 1;
}

int FormatTradingMinute(char* out, int outSize, int offset, int firstLength, int secondStart, int firstOpen) {
  if (out == nullptr || outSize <= 0) return 0;
  const int minute = offset > firstLength ? offset - firstLength + secondStart : offset + firstOpen;
  const int written = snprintf(out, (size_t)outSize, "%02d:%02d", minute / 60, minute % 60);
  if (written < 0) {
    *out = 0;
    return 0;
  }
  return written < outSize ? written : outSize - 1;
}
