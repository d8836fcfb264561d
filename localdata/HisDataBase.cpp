/*
 * Merges runs of base records into longer bars. Build adjusts day records for ex-rights if asked,
 * then either takes the records as they are or calls NextBar until all are consumed. NextBar finds
 * how many records belong to the bar, and MergeRecords folds them together and moves the cursor
 * on. The walk is bounded by m_pLast and m_nConsumed, which Build sets first; the counting methods
 * rely on m_pLast too.
 */
#include "localdata/HisDataBase.h"

#include "foundation/PackedDate.h"
#include "market/ExRights.h"
#include "market/MarketTable.h"

#include <cstring>

namespace {

bool MarksTrailer(const KLineRecord& r) { return (r.nReserved1 & 0x80) != 0; }

// Trading-minute offset of a clock time; -1 outside trading.
int TradingOffset(const StockTypeInfo* entry, int hhmm) {
  // Turns the clock time into minutes of the day: 1305 gives 785.
  const int m = hhmm / 100 * 60 + hhmm % 100;
  if (entry) {
    int sum = 0;
    // Adds up the sessions before the matching one: with 570 to 690 and 780 to 900, minute 790
    // gives 120 + 10 = 130. The modulo keeps the length positive when a session closes after
    // midnight: 1260 to 150 counts 330.
    for (const TradingSession& s : entry->sessions) {
      if (s.nOpen <= m && m <= s.nClose) return sum + (m - s.nOpen);
      sum += (s.nClose - s.nOpen + 1440) % 1440;
    }
    return -1;
  }
  if (m >= 570 && m <= 690) return m - 570;
  if (m >= 780 && m <= 900) return m - 659;
  return -1;
}

// Checks ranges only, so 20230231 passes.
bool IsCalendarDate(int date) {
  const int y = date / 10000, m = date / 100 % 100, d = date % 100;
  return y >= 1900 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= 31;
}

}  // namespace

CHisDataBase& GetHisDataBase() {
  // One builder per thread: a chart's bars are not overwritten by a job building bars elsewhere.
  thread_local CHisDataBase builder;
  return builder;
}

KLineHolder* GetHisDataRecords(KLineRecord* records, int count, const KLinePeriodBlock* block, int mode, int param) {
  return GetHisDataBase().BuildPeriodRecords(records, count, block, mode, param);
}

KLineHolder* GetHisDataRecords(std::vector<KLineRecord>& records, const KLinePeriodBlock* block, int mode, int param) {
  return GetHisDataBase().BuildPeriodRecords(records, block, mode, param);
}

KLineHolder* CHisDataBase::BuildPeriodRecords(KLineRecord* records, int count, const KLinePeriodBlock* block, int mode,
                                               int exRights) {
  return Build(records, count, nullptr, block, mode, exRights);
}

KLineHolder* CHisDataBase::BuildPeriodRecords(std::vector<KLineRecord>& records, const KLinePeriodBlock* block,
                                               int mode, int exRights) {
  return Build(records.data(), (int)records.size(), &records, block, mode, exRights);
}

KLineHolder* CHisDataBase::Build(KLineRecord* records, int count, std::vector<KLineRecord>* owner,
                                 const KLinePeriodBlock* block, int mode, int exRights) {
  if (mode < 0 || mode > 2 || records == nullptr || count <= 0 || block == nullptr) return nullptr;
  Result& result = m_results[mode == 1 ? 1 : 0];
  // Changes the caller's array in place, so it has to come before the records are taken or merged.
  if (exRights != 0 && block->wPeriodCode == PERIOD_DAY)
    ApplyExRightsToRecords(reinterpret_cast<int*>(records), count, &block->code, exRights);
  if (block->nMultiplier == 1 || (GetServerOptionWord() & 0x2000)) {
    if (owner)
      result.records.swap(*owner);
    else
      result.records.assign(records, records + count);
  } else {
    if (block->wPeriodCode == PERIOD_SECONDS) return nullptr;
    // Each bar consumes at least one record, so `count` bars are enough room; the surplus is cut
    // off after the loop.
    result.records.resize(count);
    m_pLast = records + count - 1;
    m_nConsumed = 0;
    const KLineRecord* cursor = records;
    int bars = 0;
    while (m_nConsumed < count && bars < count) result.records[bars++] = *NextBar(cursor, block);
    result.records.resize(bars);
  }
  result.holder.pRecords = result.records.data();
  result.holder.nCount = (int)result.records.size();
  return &result.holder;
}

const KLineRecord* CHisDataBase::NextBar(const KLineRecord*& cursor, const KLinePeriodBlock* block) {
  int n = 1;
  switch (block->wPeriodCode) {
    case PERIOD_DAY:
      // For days, 30 and 7 stand for a calendar month and a week; any other multiplier is a plain
      // number of records.
      n = block->nMultiplier == 30 ? CountMonthRecords(cursor)
          : block->nMultiplier == 7 ? CountWeekRecords(cursor) : block->nMultiplier;
      break;
    case PERIOD_MIN5:
    case PERIOD_MIN1: n = CountMinuteBarRecords(cursor, block, block->wPeriodCode); break;
    default: break;
  }
  // At least one record is taken even when a count gives 0, as CountWeekRecords does for an
  // invalid date; otherwise the cursor would stand still.
  return MergeRecords(cursor, n < 1 ? 1 : n);
}

// The open stays that of the first record; time, close and net value come from the last. The
// returned bar is m_out, which the next call overwrites, so Build copies it.
const KLineRecord* CHisDataBase::MergeRecords(const KLineRecord*& cursor, int n) {
  const KLineRecord* r = cursor;
  m_out = *r;
  ++m_nConsumed;
  if (n > 1) {
    // The reserved fields are not summed: they come from a marked record of the run, and a later
    // one is taken only while nReserved2 is still 0.
    m_out.nReserved1 = m_out.nReserved2 = 0;
    if (MarksTrailer(*r)) {
      m_out.nReserved1 = r->nReserved1 & 0xFFFF;
      m_out.nReserved2 = r->nReserved2;
    }
    int taken = 1;
    // The last bar may be short: with n = 5 and 3 records left it holds 3.
    while (taken < n && r < m_pLast) {
      ++r;
      ++taken;
      ++m_nConsumed;
      if (r->nHigh > m_out.nHigh) m_out.nHigh = r->nHigh;
      if (r->nLow < m_out.nLow) m_out.nLow = r->nLow;
      m_out.nAmount += r->nAmount;
      m_out.nVolume += r->nVolume;
      if (m_out.nReserved2 == 0 && MarksTrailer(*r)) {
        m_out.nReserved1 = r->nReserved1 & 0xFFFF;
        m_out.nReserved2 = r->nReserved2;
      }
    }
    m_out.nTime = r->nTime;
    m_out.nClose = r->nClose;
    m_out.nNetValue = r->nNetValue;
  }
  cursor = r + 1;
  return &m_out;
}

int CHisDataBase::CountMinuteBarRecords(const KLineRecord* first, const KLinePeriodBlock* block, int periodCode) const {
  if (block->nMultiplier <= 1) return 1;
  const int length = periodCode == PERIOD_MIN5 ? block->nMultiplier * 5 : block->nMultiplier;
  const StockTypeInfo* entry = GetStockTypeEntry(block->code.wMarketType);
  // Minute stamps carry the year above MMDDHHMM and pass 2^31 from 2012 on: read them unsigned.
  const int start = TradingOffset(entry, (int)((UINT)first->nTime % 10000));
  if (start < 0) return 1;
  // Rounds the start up to the bar's closing offset. With length 30, start 31 gives 60 and start
  // 30 gives 30, so offsets 31 to 60 share a bar.
  const int end = length * ((start + length - 1) / length);
  const UINT day = (UINT)first->nTime / 10000;
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast; ++r) {
    // A bar ends with its day, even if it is not full.
    if ((UINT)r->nTime / 10000 != day) break;
    const int offset = TradingOffset(entry, (int)((UINT)r->nTime % 10000));
    if (offset < 0 || offset > end) break;
    ++count;
  }
  return count < 1 ? 1 : count;
}

// Only the month number is compared, not the year; the limit keeps the count within the days of
// that month.
int CHisDataBase::CountMonthRecords(const KLineRecord* first) const {
  const int month = first->nTime / 100 % 100;
  const int limit = DaysInMonth(first->nTime / 10000, month);
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast && count < limit; ++r) {
    if (r->nTime / 100 % 100 != month) break;
    ++count;
  }
  return count;
}

int CHisDataBase::CountWeekRecords(const KLineRecord* first) const {
  int count = 0;
  for (const KLineRecord* r = first; r <= m_pLast && count < 7; ++r) {
    if (!IsSameWeek(first->nTime, r->nTime)) break;
    ++count;
  }
  return count;
}

bool CHisDataBase::IsSameWeek(int a, int b) {
  if (!IsCalendarDate(a) || !IsCalendarDate(b)) return false;
  const int w = PackedDateWeekday(a);
  // Weekday 0 closes the week. A weekday of 3 leaves 4 days, so a date 4 days later is in the same
  // week and one 5 days later is not.
  const int left = w == 0 ? 0 : 7 - w;
  // Whole days from a to b, counted as the calendar does (a later date never counts as earlier).
  int days = 0;
  // A `b` not after `a` counts 0 days and so passes; callers hand in the earlier record first. The
  // loop stops once `left` is exceeded, so distant dates cost few steps.
  if (b > a) {
    for (int d = a; d < b && days <= left; d = AddDaysToPackedDate(d, 1)) ++days;
  }
  return days <= left;
}
