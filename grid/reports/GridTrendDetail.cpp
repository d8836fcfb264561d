// The tick-by-tick detail: the day's ticks of one stock from the tick answer, then every tick
// pushed or derived from a pushed quote, one row each.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "chartbase/NumberText.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/SharedUtils.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/PacketFields.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/LocalDiskLink.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "companions/RecvSend/PacketTypes.h"

IMPLEMENT_DYNCREATE(CGridTrendDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridTrendDetail, CGridTableDetailBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// Minutes of a trading day of the type: the last minute at which a repeated volume still counts.
int DayMinutesOf(WORD type) {
  const StockTypeInfo* entry = GetStockTypeEntry(type);
  // A type without an entry counts as a day of 240 minutes.
  return entry ? entry->nDayMinutes : 240;
}

}  // namespace

CGridTrendDetail::CGridTrendDetail(CWnd* owner) : CGridTableDetailBase(owner) { SetDisplayName("[F1分笔成交明细]"); }

CGridTrendDetail::~CGridTrendDetail() { ClearTicks(); }

int CGridTrendDetail::OnCreate(LPCREATESTRUCT cs) { return CGridTableDetailBase::OnCreate(cs) == -1 ? -1 : 0; }

void CGridTrendDetail::ClearTicks() {
  // m_ticks owns its records through plain pointers, and RemoveAll frees just the array, so each
  // record is deleted first.
  for (INT_PTR i = 0; i < m_ticks.GetSize(); ++i) delete static_cast<TickRecord*>(m_ticks[i]);
  m_ticks.RemoveAll();
}

void CGridTrendDetail::AppendTick(const TickRecord& tick) { m_ticks.Add(new TickRecord(tick)); }

void CGridTrendDetail::ApplyRowList() {
  InitializeRows(0x80000, (int)m_ticks.GetSize());
}

void CGridTrendDetail::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  for (int id : {11000, 11001, 11002}) AddColumnById(id);
  // Category 0x8000 gets the three common columns in three groups, the others get six, and 0x4000
  // gets eight. The name argument has no part in this choice.
  const WORD category = m_stock ? (WORD)(m_stock->m_code.wMarketType & 0xF000) : 0;
  if (category == 0x8000) {
    m_nGroups = 3;
  } else {
    for (int id : {11003, 11004, 11005}) AddColumnById(id);
    if (category == 0x4000) AddColumnById(11007), AddColumnById(11008);
  }
  CGridTableDetailBase::SetupColumns(name);
}

int CGridTrendDetail::SetScope(const ReportScope& scope, int flags) {
  const int result = CGridTableDetailBase::SetScope(scope, flags);
  // The hand size is kept at 1 or more because it serves as the smallest volume step in
  // TakeTickAnswer and as the volume unit in FillDetailRow.
  if (m_stock) m_nHandSize = std::max(GetHandSize(&m_stock->m_code, 0), 1);
  return result;
}

// Returns a new 28-byte packet that the caller takes over, or null with length 0 when there is no
// stock. Extra packets go into the packets array with their lengths beside them.
BYTE* CGridTrendDetail::BuildTickRequest(CQvGridTable* table, const CStockInfo* stock, BYTE serial, SHORT* length,
                                         CPtrArray* stocksOut, CPtrArray* packets, CShortArray* lengths) {
  *length = 0;
  if (stock == nullptr) return nullptr;
  auto make = [&](WORD type) {
    // The parentheses zero the buffer, so bytes 3, 18 and 19, which are not written below, go out
    // as 0.
    BYTE* packet = new BYTE[28]();
    memcpy(packet, &type, 2);
    packet[2] = serial;
    const DWORD requester = table->RequesterId();
    memcpy(packet + 4, &requester, 4);
    memcpy(packet + 8, &stock->m_code, 8);
    const SHORT one = 1;
    memcpy(packet + 16, &one, 2);
    memcpy(packet + 20, &stock->m_code, 8);
    return packet;
  };
  BYTE* packet = make(0x0601);
  *length = 28;
  AddListedStock(stocksOut, stock);
  // Category 0x2000 needs a second request, whose answer OnAnswer receives as type 0x0A06.
  if ((stock->m_code.wMarketType & 0xF000) == 0x2000 && packets && lengths) {
    packets->Add(make(0x0A06));
    lengths->Add(28);
  }
  return packet;
}

BYTE* CGridTrendDetail::BuildRequests(int* count, BYTE serial, SHORT* length, int, CPtrArray* stocksOut,
                                      CPtrArray* packets, CShortArray* lengths) {
  if (count) *count = 0;
  m_nLastSerial = serial;
  return BuildTickRequest(this, m_stock, serial, length, stocksOut, packets, lengths);
}

void CGridTrendDetail::OnAnswer(const CommNotice* notice) {
  WORD type = 0;
  const BYTE* packet = CurrentAnswer(notice, &type);
  if (packet == nullptr) return;
  const int total = notice->nTotal;
  if (type == PACKET_QUOTE_PUSH) {
    int length = 0;
    if (const BYTE* record = FindQuoteRecord(packet, total, &length)) AddQuoteTick(record, length);
    return;
  }
  // The ticks of this answer are added to the list, whereas a PACKET_TICKS answer replaces it.
  if (type == 0x0A06) {
    const int at = FindStockEntryOffset(packet, total, m_stock);
    if (at < 0) return;
    const int n = PacketInt(packet + 20 + at + 8);
    if (n >= 1) {
      if (m_stock) m_nHandSize = std::max(GetHandSize(&m_stock->m_code, 0), 1);
      AppendTicks(reinterpret_cast<const TickRecord*>(packet + 20 + at + 12), n);
    }
    return;
  }
  if (type != PACKET_TICKS || !IsStockAnswer(packet) || !AcceptAnswer(packet)) return;
  // The count is bounded by the ticks that arrived.
  const int count = std::min(PacketInt(packet + 16), (total - 20) / (int)sizeof(TickRecord));
  if (count < 1) return;
  TakeTickAnswer(reinterpret_cast<const TickRecord*>(packet + 20), count);
  if (!IsRowCountFixed()) ApplyRowList();
}

// Replaces the list with the answer's ticks. Except in category 0x2000 the records carry the day's
// running volume, which is turned into a volume per tick by subtracting the preceding record. The
// count must be at least 1, as OnAnswer ensures, because the first and last records are read
// without a test.
void CGridTrendDetail::TakeTickAnswer(const TickRecord* records, int count) {
  ClearTicks();
  const WORD type = m_stock ? m_stock->m_code.wMarketType : 0;
  const WORD category = type & 0xF000;
  // Records are copied out because their place in the packet need not be aligned for direct
  // access.
  auto read = [&](int i) {
    TickRecord r;
    memcpy(&r, records + i, sizeof r);
    return r;
  };
  if (m_stock && category == 0x2000) {
    for (int i = 0; i < count; ++i) {
      const TickRecord r = read(i);
      // Here the volume is used as it arrives. Ticks without volume are dropped, except for types
      // 0x2300 to 0x230F.
      if (r.dwVolume != 0 || (type & 0xFFF0) == 0x2300) AppendTick(r);
    }
    m_nLastVolume = 0;
    return;
  }
  if (m_stock && (category == 0x8000 || category == 0x5000)) {
    // The first tick is shown with volume 0 and the baseline also starts at 0: running volumes
    // 100, 250 and 400 give rows of 0, 250 and 150.
    TickRecord first = read(0);
    first.dwVolume = 0;
    AppendTick(first);
    TickRecord p = read(0);
    p.dwVolume = 0;  // its cumulative volume counts as 0 from here on
    for (int i = 1; i < count; ++i) {
      const TickRecord r = read(i);
      if (type == 0x5900) {
        // A record from an earlier minute gives no row but becomes the new point of comparison.
        if (r.nMinute < p.nMinute) {
          p = r;
          continue;
        }
        // When the seconds step back within a minute, the rows already taken for that minute are
        // removed and the records from here on take their place.
        if (r.nMinute == p.nMinute && r.bySecond < p.bySecond) {
          while (m_ticks.GetSize() > 0 && GetTick((int)m_ticks.GetSize() - 1)->nMinute == r.nMinute) {
            delete static_cast<TickRecord*>(m_ticks[m_ticks.GetSize() - 1]);
            m_ticks.RemoveAt(m_ticks.GetSize() - 1);
          }
        }
        // Requiring growth also keeps the unsigned subtraction from wrapping.
        if (r.dwVolume > p.dwVolume) {
          TickRecord t = r;
          t.dwVolume = r.dwVolume - p.dwVolume;
          AppendTick(t);
          m_nLastVolume = r.dwVolume;
        }
      } else if (r.nMinute >= p.nMinute) {
        TickRecord t = r;
        t.dwVolume = r.dwVolume - p.dwVolume;
        AppendTick(t);
        m_nLastVolume = r.dwVolume;
      }
      p = r;
    }
    return;
  }
  const int dayMinutes = DayMinutesOf(type);
  bool haveP = false;
  TickRecord p{};
  for (int i = 0; i < count; ++i) {
    const TickRecord r = read(i);
    bool take = false;
    if (haveP && r.dwVolume != p.dwVolume) {
      // The 64-bit difference turns a falling volume into a negative number, which is refused,
      // instead of a huge unsigned one. With a hand size of 100, running volumes 500, 550 and 700
      // give rows of 500 and 150: the step of 50 is too small, yet p moves on to 550.
      if ((long long)r.dwVolume - (long long)p.dwVolume >= m_nHandSize && r.dwVolume != 0) take = true;
    } else if (!haveP && r.dwVolume != 0) {
      take = true;
    } else if (!(haveP && r.nPrice == p.nPrice)) {
      // Reached when the volume did not change or the first record has none. With the same price
      // as before nothing is taken; otherwise the tick counts from the last minute of the day on.
      take = m_stock != nullptr && r.nMinute >= dayMinutes;
    }
    if (take) {
      TickRecord t = r;
      t.dwVolume = haveP ? r.dwVolume - p.dwVolume : r.dwVolume;
      AppendTick(t);
    }
    p = r;
    haveP = true;
  }
  // The last running volume becomes the baseline from which AddQuoteTick computes the next tick.
  m_nLastVolume = read(count - 1).dwVolume;
}

void CGridTrendDetail::AppendTicks(const TickRecord* ticks, int count) {
  int unit, decimals, reference;
  GetPriceFormat(&unit, &decimals, &reference);
  for (int i = 0; i < count; ++i) {
    TickRecord tick;
    memcpy(&tick, ticks + i, sizeof tick);
    const TickRecord* last = GetTick((int)m_ticks.GetSize() - 1);
    // The list stays in time order: the first tick older than the last one ends the whole batch.
    if (last && tick.nMinute < last->nMinute) return;
    AppendTick(tick);
    if (AppendToPages(1)) return;
    const int row = InsertRow(nullptr, -1);
    // The record number includes the fixed rows, which FillDetailRow subtracts again: with one
    // fixed row and five ticks, 5 leads to index 4, the new tick.
    if (row >= 0) FillDetailRow(row, (int)m_ticks.GetSize(), unit, decimals, reference);
  }
}

void CGridTrendDetail::AddQuoteTick(const BYTE* record, int length) {
  // The farthest field read below is the four bytes at offset 96, hence the minimum of 100.
  if (m_stock == nullptr || record == nullptr || length < 100) return;
  const WORD type = m_stock->m_code.wMarketType;
  const WORD category = type & 0xF000;
  const DWORD volume = (DWORD)PacketInt(record + 48);
  if (category != 0x8000 && category != 0x5000) {
    // For these categories an unchanged running volume means no new trade and so no row.
    if (volume == 0 || volume == m_nLastVolume) return;
    // The first push of category 0x4000 just sets the baseline; otherwise the whole volume so far
    // would appear as a single tick.
    if (category == 0x4000 && m_nLastVolume < 1) {
      m_nLastVolume = volume;
      return;
    }
  }
  const SHORT stamp = PacketShort(record + 10);
  if (type == 0x5900) {
    if (volume <= m_nLastVolume) return;
  } else {
    // A push with the same stamp as the last one is taken as a repeat. Type 0x5900 is judged by
    // growing volume instead.
    if (stamp == m_nLastPushStamp) return;
    m_nLastPushStamp = stamp;
  }
  TickRecord tick{};
  tick.nMinute = PacketShort(record + 8);
  tick.bySecond = (BYTE)(stamp & 0xFF);
  tick.nPrice = PacketInt(record + 44);
  tick.nBuyPrice = PacketInt(record + 56);
  // The selling price stands at a different offset in these two categories, and they alone fill
  // nExtra.
  if (category == 0x4000 || category == 0x5000) {
    tick.nSellPrice = PacketInt(record + 64);
    tick.nExtra = PacketInt(record + 52);
  } else {
    tick.nSellPrice = PacketInt(record + 96);
  }
  // The push carries the running volume: after 1200, a push of 1500 gives a tick of 300 and 1500
  // becomes the new baseline.
  tick.dwVolume = volume - m_nLastVolume;
  m_nLastVolume = volume;
  AppendTicks(&tick, 1);
}

// Gives the sort key of a column for SortDetailRecords. Columns not listed, such as 11008, give 0
// for each tick and so have no order of their own.
double CGridTrendDetail::GetTickValue(const TickRecord* tick, int id) const {
  if (tick == nullptr) return 0;
  switch (id) {
    case 11000: {
      // The first four bytes of the record, read as one number, serve as the time key.
      DWORD word;
      memcpy(&word, tick, 4);
      return (double)word;
    }
    case 11001: return tick->nPrice;
    case 11002: return (double)tick->nPrice - (m_stock ? m_stock->m_nPrevClose : 0);
    case 11003: return tick->nBuyPrice;
    case 11004: return tick->nSellPrice;
    case 11005: return (double)tick->dwVolume;
    case 11007: return (double)(DWORD)tick->nExtra;
    default: return 0;
  }
}

void CGridTrendDetail::SortDetailRecords(int id) {
  const int n = (int)m_ticks.GetSize();
  if (n > 0) {
    std::vector<void*> items(m_ticks.GetData(), m_ticks.GetData() + n);
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) values[i] = GetTickValue(static_cast<TickRecord*>(items[i]), id);
    SortByValues(items.data(), values.data(), n, m_bSortAscending);
    // Just the pointers change places, so each record is still owned once by m_ticks.
    for (int i = 0; i < n; ++i) m_ticks[i] = items[i];
  }
  FillRange(GetCurrentPage());
}

BOOL CGridTrendDetail::FillDetailRow(int row, int recordIndex, int unit, int decimals, int reference) {
  const int index = recordIndex - m_nFixedRows;
  const TickRecord* tick = GetTick(index);
  if (tick == nullptr || m_stock == nullptr) return FALSE;
  const TickRecord* p = GetTick(index - 1);
  const WORD type = m_stock->m_code.wMarketType;
  const WORD category = type & 0xF000;
  char text[64];
  // For category 0x2000 the low byte of nExtra is shown as a letter behind hours and minutes
  // unless it is 'A': minute 605 reads 10:05 plus that letter. Everything else shows seconds.
  if (category == 0x2000 && (tick->nExtra & 0xFF) != 'A') {
    const int minute = TradingIndexToMinute(type, tick->nMinute, nullptr);
    snprintf(text, sizeof text, "%02d:%02d%c", minute / 60 % 100, minute % 60, (char)(tick->nExtra & 0xFF));
  } else {
    CTime time;
    if (!TradingMinuteToTime(time, type, tick->nMinute, FALSE)) return FALSE;
    snprintf(text, sizeof text, "%02d:%02d:%02d", time.GetHour(), time.GetMinute(), tick->bySecond);
  }
  SetDetailText(row, 11000, text);
  // A tick without a price shows that of the tick before it, or the reference price when it is the
  // first.
  const int price = tick->nPrice != 0 ? tick->nPrice : p ? p->nPrice : reference;
  FormatLongText(price, reference, unit, (short)decimals, text);
  SetDetailText(row, 11001, text);
  // Prices from a damaged answer can be far apart: the change stops at the int bounds.
  const int change = (int)std::clamp<long long>((long long)price - reference, INT_MIN, INT_MAX);
  FormatLongText(change, 0, unit, (short)decimals, text);
  SetDetailText(row, 11002, text);
  FormatLongText(tick->nBuyPrice, reference, unit, (short)decimals, text);
  SetDetailText(row, 11003, text);
  FormatLongText(tick->nSellPrice, reference, unit, (short)decimals, text);
  SetDetailText(row, 11004, text);
  FormatDoubleText((double)tick->dwVolume, 0, std::max(m_nHandSize, 1), 0, text);
  // The first character is overwritten with a mark from the previous tick's quotes. With buy 1000
  // and sell 1002, a price of 1000 gives '-', 1001 a blank and 1002 '+'.
  text[0] = p == nullptr ? ' ' : price <= p->nBuyPrice ? '-' : price < p->nSellPrice ? ' ' : '+';
  SetDetailText(row, 11005, text);
  if (category == 0x4000) {
    // Both columns compare with the previous tick, so the first row has nothing to show.
    if (p) {
      const DWORD held = (DWORD)tick->nExtra - (DWORD)p->nExtra;
      FormatDoubleText((double)held, 0, 1, 0, text);
      SetDetailText(row, 11007, text);
      const CString side = GetPositionChangeText((int)tick->dwVolume, change, tick->byFlag);
      SetDetailText(row, 11008, " " + side);
    } else {
      SetDetailText(row, 11007, " ");
      SetDetailText(row, 11008, " ");
    }
  }
  m_nLastShownTime = tick->nMinute;
  return TRUE;
}
