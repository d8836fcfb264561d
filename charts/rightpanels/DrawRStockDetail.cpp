/*
 * Fills a scrolling table with the trades of one stock or, when that stock is an index, with the
 * latest prices of related indices. Network answers and pushes enter through OnCommData, which
 * bounds tick counts by the bytes received; TakeTicks then starts the list again from a block of
 * ticks, while AddTick appends one row. Ticks mostly carry running totals, so a row's volume is
 * the difference from the totals remembered from the tick before. SetStocks resets that memory,
 * and SetupColumns must have run before rows can be added. The futures variant draws the same
 * cells with its own column widths and colours.
 */
#include "charts/rightpanels/DrawRStockDetail.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include "foundation/NumberConvert.h"

#include "companions/RecvSend/CommNotice.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "chartbase/RequesterIds.h"
#include "charts/rightpanels/DrawRStockInfo.h"
#include "charts/rightpanels/PanelRecords.h"
#include "foundation/SharedUtils.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "market/QvChildFrameComm.h"
#include "market/StockFind.h"
#include "mfc/DC.h"

IMPLEMENT_DYNCREATE(CDrawRStockDetail, CDrawRTable)
IMPLEMENT_DYNCREATE(CDrawRFuturesDetail, CDrawRStockDetail)

namespace {

// Null until SetRelatedCodeSource is called; MakeRequests falls back to ReferenceIndices
// meanwhile.
RelatedCodeSource g_relatedSource = nullptr;
// The day's latest ticks a station keeps per stock, and what the list shows of a history day.
constexpr int kStationTicks = 18;

BOOL IsIndexCode(WORD type) {
  return MarketCategory(type) == 0x1000 && (type & 0x0F00) && (MarketKind(type) == 0 || MarketKind(type) == 0xE);
}

// The reference indices of the report categories: what an index's list shows by default.
int ReferenceIndices(const CodeInfo*, CodeInfo* out, int room) {
  int n = 0;
  for (int category = 16; category <= 34 && n < room; ++category) {
    CStockInfo* stock = GetReferenceIndexStock(category);
    if (!stock) continue;
    BOOL listed = FALSE;
    // Two categories can yield the same index, so a code is compared with those already taken and
    // listed once.
    for (int i = 0; i < n && !listed; ++i) listed = IsSameCode(&out[i], &stock->m_code);
    if (!listed) out[n++] = stock->m_code;
  }
  return n;
}

// A tick's volume of a Hong Kong trade: " 2M", " 3K", " 800".
CString HongKongVolume(DWORD v) {
  // The division cuts rather than rounds: 1999 gives " 1K". The leading blank is needed, because
  // AddTick overwrites the first character with the side of the trade.
  CString text;
  if (v >= 1000000)
    text.Format(" %uM", v / 1000000);
  else if (v >= 1000)
    text.Format(" %uK", v / 1000);
  else
    text.Format(" %u", v);
  return text;
}

CString WithoutPositionWord(CString text) {
  text.Replace("仓", "");
  return text;
}

}  // namespace

void SetRelatedCodeSource(RelatedCodeSource source) { g_relatedSource = source; }

// Builds the packet that asks for the quotes of several codes. Three codes give 20 + 3 * 8 = 44
// bytes: the head, the count as a 16-bit value at offset 16, then the codes from offset 20. A
// count outside 0 to MAX_RELATED_CODES is clamped, so surplus codes are dropped.
std::vector<BYTE> BuildQuoteListRequest(const CodeInfo& own, const CodeInfo* codes, int count, BYTE serial,
                                        DWORD requester) {
  count = std::clamp(count, 0, MAX_RELATED_CODES);
  std::vector<BYTE> packet(20 + 8 * (size_t)count, 0);
  RequestHead head{};
  head.wType = ANSWER_QUOTE;
  head.bySerial = serial;
  head.dwRequester = requester;
  head.code = own;
  memcpy(packet.data(), &head, sizeof head);
  const SHORT n = (SHORT)count;
  memcpy(&packet[16], &n, 2);
  for (int i = 0; i < count; ++i) memcpy(&packet[20 + 8 * i], &codes[i], 8);
  return packet;
}

// ---- the list

CDrawRStockDetail::CDrawRStockDetail() { SetDisplayName("[个股-右小图明]"); }

CDrawRStockDetail::CDrawRStockDetail(const RECT* area) : CDrawRTable(area) { SetDisplayName("[个股-右小图明]"); }

void CDrawRStockDetail::SetupColumns(CQvViewObj* host, int kind) {
  // The same layout again leaves the table as it is. In a new one the order of the add calls fixes
  // the column numbers AddTick writes to: 0 time, 1 price, 2 volume or change, then the extras of
  // the layout.
  if (kind == m_nLayoutKind) return;
  m_nLayoutKind = kind;
  const COLORREF* fixed = PanelColour(5);
  const COLORREF* time = PanelColour(15);
  const COLORREF* hands = PanelColour(13);
  std::vector<TableItemDef> columns;
  auto add = [&](LPCSTR title, WORD flags, WORD align, const COLORREF* value) {
    columns.emplace_back(0, title, flags, align, fixed, value);
  };
  switch (kind) {
    case TICKS_COUNT:
      add("时间", 0x8A00, 0, time), add("最新", 0x0300, 2, nullptr), add("    手", 0x1A00, 2, hands);
      add("   笔", 0x8A00, 2, nullptr);
      break;
    case TICKS_FUTURES:
      add("时间       时间", 0x8A00, 0, time), add("最新价", 0x0A00, 2, nullptr), add("手数", 0x1A00, 2, hands);
      add("增仓", 0x8200, 2, nullptr), add("开平", 0x8300, 2, nullptr);
      break;
    case TICKS_CHANGE:
      add("  时间", 0x8300, 0, time), add("    最新价", 0x0A00, 2, nullptr), add("    涨跌", 0x1A00, 2, hands);
      break;
    case TICKS_PRICE:
      add("  时间", 0x8A00, 0, time), add("最新价", 0x0A00, 2, hands);
      break;
    case TICKS_RELATED:
      add("  名称", 0x8300, 0, time), add("最新价", 0x0A00, 2, nullptr), add("  涨跌", 0x1A00, 2, hands);
      break;
    default:
      add("  时间", 0x8A00, 0, time), add("最新价", 0x0300, 2, nullptr), add("    手数", 0x1A00, 2, hands);
      break;
  }
  std::vector<TableItemDef> rows{TableItemDef(0, "", 0, 2, fixed, nullptr)};
  TableSetup setup = PanelTableSetup(2003, columns, rows, host);
  SetupTable(setup);
}

void CDrawRStockDetail::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  CDrawRTable::SetStocks(records, count, host);
  // The remembered totals and quotes belong to the former stock; kept, they would make the new
  // stock's first differences meaningless. With m_bDayTaken cleared, a first push in category
  // 0x1000 serves only as a base.
  m_nUsedRows = 0;
  m_dwLastVolume = 0;
  m_nLastPrice = m_nLastExtra = m_nLastBuyPrice = m_nLastSellPrice = 0;
  m_nLastMinute = -1;
  m_bDayTaken = FALSE;
  if (CStockInfo* stock = GetStock()) {
    m_nPriceUnit = GetPriceUnitOfCode(&stock->m_code);
    m_nDecimals = GetDisplayDecimals(&stock->m_code);
  }
}

BOOL CDrawRStockDetail::ListsRelated() const {
  return !m_stocks.empty() && IsIndexCode(m_stocks[0].m_code.wMarketType);
}

// Two more ticks than a group has rows, at most 1000, or 18 while the group has one row or none:
// 25 rows give 27. OnCommData uses the smaller of this and 18 to tell a cut-off answer from a
// whole day.
int CDrawRStockDetail::TicksToAsk() const {
  const int rows = GetRowsPerGroup();
  return rows <= 1 ? kStationTicks : std::min(rows + 2, 1000);
}

// Puts the last used row at the bottom of a group: 30 used rows with 20 to a group make row 10 the
// first. With fewer rows than fit, the position passed on is negative.
void CDrawRStockDetail::FollowNewest() { SetScrollPos(0, m_nUsedRows - m_nRowsPerGroup); }

int CDrawRStockDetail::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  const int moved = CDrawRTable::MoveTo(rect, notify);
  // A new size can change how many rows fit, so the scroll position is worked out again.
  FollowNewest();
  return moved;
}

// Turns one tick into a row and returns whether a row was added. The tick is measured against the
// m_nLast fields and m_dwLastVolume, so ticks must come in time order. A prevClose of 0 means the
// stock's own previous close. The tick is taken by value because its flag is changed on the way.
BOOL CDrawRStockDetail::AddTick(TickItem t, int prevClose, BOOL fromPush) {
  CStockInfo* stock = GetStock();
  if (!stock || t.nPrice <= 0 || m_nColumns <= 0) return FALSE;
  const CodeInfo& code = stock->m_code;
  const WORD type = code.wMarketType;
  const WORD category = MarketCategory(type);
  const int layout = m_nLayoutKind;
  // In the two price layouts a row stands for a change of price. The price is remembered here
  // because these layouts return before the fields are saved at the end.
  if (layout == TICKS_CHANGE || layout == TICKS_PRICE) {
    if (t.nPrice == m_nLastPrice) return FALSE;
    m_nLastPrice = t.nPrice;
  } else if (t.dwVolume == 0 && MarketWithoutKind(type) != 0x2300) {
    return FALSE;
  }
  m_nLotSize = GetHandSize(&code);
  // The lot size divides the volume below, so it must not be zero.
  if (m_nLotSize <= 0) m_nLotSize = 1;
  // Category 0x2000 shows a tick's volume as it stands, and 0x5000 may add a row without growth,
  // so neither is compared here. Elsewhere an equal total means nothing was traded since the last
  // row.
  if (category != 0x2000 && category != 0x5000 && layout != TICKS_PRICE) {
    if (t.dwVolume == m_dwLastVolume) return FALSE;
    if (t.dwVolume < m_dwLastVolume) {
      // A new day: the counts start again from this tick.
      m_dwLastVolume = t.dwVolume;
      m_nLastExtra = t.nExtra;
      m_nLastBuyPrice = t.nBuyPrice;
      m_nLastSellPrice = t.nSellPrice;
      m_nLastPrice = t.nPrice;
      return FALSE;
    }
    // Less than one lot makes no row, and the base stays put so that small trades add up. With
    // lots of 100 and a base of 5000, a total of 5060 is skipped and 5130 then shows 130 / 100 =
    // 1.
    if (category == 0x1000 && t.dwVolume - m_dwLastVolume < (DWORD)m_nLotSize) return FALSE;
  }
  // Dropping half at once keeps the costly erase rare. It lowers m_nUsedRows, so the row number
  // must be taken afterwards.
  if (m_nUsedRows >= MAX_TICK_ROWS) DropOldestRows(MAX_TICK_ROWS / 2);
  const int row = m_nUsedRows;
  // The table may already hold empty cells for this row; it grows only when they run out. The
  // product is widened so that it cannot overflow an int.
  if ((long long)(row + 1) * m_nColumns > (long long)m_cells.size()) GrowRows(1);
  ++m_nUsedRows;
  // A pushed total with nothing before it becomes its own base, so the row's volume comes to 0 and
  // not to the whole day's.
  if (category == 0x5000 && fromPush && m_dwLastVolume == 0) m_dwLastVolume = t.dwVolume;
  const int base = prevClose ? prevClose : stock->m_nPrevClose;
  using namespace paneltext;

  CTime when;
  CString time;
  // A minute that cannot be converted still gives a row, with 00:00 for the hour and minute.
  const BOOL clock = TradingMinuteToTime(when, type, t.nMinute, FALSE);
  // Here nExtra is read as a character and not as a total: anything but 'A' takes the place of the
  // seconds, as in "09:45X".
  if (category == 0x2000 && t.nExtra != 'A')
    time.Format("%02d:%02d%c", clock ? when.GetHour() : 0, clock ? when.GetMinute() : 0, (char)t.nExtra);
  else
    time.Format("%02d:%02d:%02d", clock ? when.GetHour() : 0, clock ? when.GetMinute() : 0, (int)t.bySecond);
  SetCellText(0, row, time);
  SetCellText(1, row, Long(t.nPrice, base, m_nPriceUnit, m_nDecimals));
  if (layout == TICKS_CHANGE) {
    // Prices of a station are any int: the difference saturates.
    const int change = TruncateToInt((double)t.nPrice - base);
    // A change below 0.001 in price shows as invalid text, and so does no change at all. With a
    // unit of 10000, a change of 9 is 0.0009 and is not shown, while 10 is.
    const BOOL shown = t.nPrice >= 1 && std::abs((double)change / m_nPriceUnit) >= 0.001;
    SetCellText(2, row, shown ? Long(change, 0, m_nPriceUnit, m_nDecimals) : InvalidText());
    return TRUE;
  }
  if (layout == TICKS_PRICE) return TRUE;

  // A missing quote is filled from the tick itself. If the tick has no sell price either, the 0
  // stays and any price above the last buy price counts as '+'.
  if (m_nLastBuyPrice == 0) m_nLastBuyPrice = t.nBuyPrice;
  if (m_nLastSellPrice == 0) m_nLastSellPrice = t.nSellPrice;
  // The trade is judged by the quotes of the tick before it. With 1010 bid and 1012 asked, a trade
  // at 1010 gets '-', one at 1012 '+', and one at 1011 a blank.
  const char side = t.nPrice <= m_nLastBuyPrice ? '-' : t.nPrice >= m_nLastSellPrice ? '+' : ' ';
  CString volume;
  if (category == 0x2000) {
    volume = HongKongVolume(t.dwVolume);
  } else if ((category == 0x4000 || category == 0x5000) && m_dwLastVolume == 0) {
    // With no earlier total the tick's own share is unknown, and the whole total would pass for
    // one trade.
    volume = InvalidText();
  } else {
    // A total of 12500 after 12000, with lots of 100, gives 5.
    volume = Long((int)((t.dwVolume - m_dwLastVolume) / (DWORD)m_nLotSize), 0, 1, 0, NUMBER_BLANK_ZERO);
  }
  // The first character is the sign place, which the futures Draw reads for the colour and may cut
  // off. A " 3K" traded at the ask becomes "+3K"; invalid text keeps its own first character.
  if (volume != InvalidText() && !volume.IsEmpty()) volume.SetAt(0, side);
  SetCellText(2, row, volume);
  if (layout == TICKS_COUNT) {
    SetCellText(3, row, Long(std::max(0, TruncateToInt((double)t.nExtra - m_nLastExtra)), 0, 1, 0, NUMBER_NO_PLUS | NUMBER_NO_MINUS));
  } else if (layout == TICKS_FUTURES) {
    // Without a base the change counts as 0, since the full total would look like one huge change.
    // The subtraction is done in double because two ints can differ by more than an int holds.
    const int change = m_nLastExtra ? TruncateToInt((double)t.nExtra - m_nLastExtra) : 0;
    SetCellText(3, row, Long(change, 0, 1, 0));
    // Unlike the side above, this flag compares the price with the tick's own bid.
    t.byFlag = t.nPrice == t.nBuyPrice ? 1 : 0;
    SetCellText(4, row,
                " " + WithoutPositionWord(GetPositionChangeText((int)(t.dwVolume - m_dwLastVolume), change, t.byFlag)));
  }
  // Saved only now, because everything above measures against the former tick.
  m_nLastExtra = t.nExtra;
  m_dwLastVolume = t.dwVolume;
  m_nLastBuyPrice = t.nBuyPrice;
  m_nLastSellPrice = t.nSellPrice;
  m_nLastPrice = t.nPrice;
  m_nLastMinute = t.nMinute;
  return TRUE;
}

// Cells lie row after row, so the oldest rows are the front of the array. The resize keeps at
// least a screenful of cells, and the first shown row moves with the data: dropping 100 rows turns
// a first row of 250 into 150, which shows the same ticks.
void CDrawRStockDetail::DropOldestRows(int rows) {
  rows = std::clamp(rows, 0, m_nUsedRows);
  m_cells.erase(m_cells.begin(), m_cells.begin() + (size_t)rows * m_nColumns);
  m_cells.resize(std::max(m_cells.size(), (size_t)m_nRowsPerGroup * m_nGroups * m_nColumns));
  m_nUsedRows -= rows;
  m_nFirstRow = std::max(0, m_nFirstRow - rows);
}

void CDrawRStockDetail::AddRelatedQuote(int newPrice, const CStockInfo& stock) {
  if (m_nColumns < 3) return;
  // A name that fills all 16 bytes has no terminator, so its length is bounded.
  CString name(stock.m_szName, (int)strnlen(stock.m_szName, 16));
  name.Trim();
  if (name.IsEmpty()) name = GetCodeText(&stock.m_code);
  int row = -1;
  // The shown name is the key, without regard to case: a quote whose name is already listed
  // updates that row instead of adding one.
  for (int i = 0; i < m_nUsedRows && row < 0; ++i)
    if (GetCellText(0, i).CompareNoCase(name) == 0) row = i;
  if (row < 0) {
    row = m_nUsedRows;
    if ((long long)(row + 1) * m_nColumns > (long long)m_cells.size()) GrowRows(1);
    ++m_nUsedRows;
  }
  const int unit = GetPriceUnitOfCode(&stock.m_code);
  const int decimals = GetDisplayDecimals(&stock.m_code);
  const int change = TruncateToInt((double)newPrice - stock.m_nPrevClose);
  SetCellText(0, row, name);
  SetCellText(1, row, paneltext::Long(newPrice, stock.m_nPrevClose, unit, decimals));
  const BOOL shown = newPrice > 0 && std::abs((double)change / unit) >= 0.001;
  SetCellText(2, row, shown ? paneltext::Long(change, 0, unit, decimals) : InvalidText());
  if (m_nColumns > 3) SetCellText(3, row, " ");
}

// Only an index list asks for anything here; otherwise the result is null and the length 0. The
// packet comes from new[] and passes to the caller, who must release it with delete[].
BYTE* CDrawRStockDetail::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                      CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  if (!ListsRelated()) return nullptr;
  CodeInfo codes[MAX_RELATED_CODES];
  RelatedCodeSource source = g_relatedSource ? g_relatedSource : ReferenceIndices;
  const int n = std::clamp(source(&m_stocks[0].m_code, codes, MAX_RELATED_CODES), 0, MAX_RELATED_CODES);
  if (n < 1) return nullptr;
  const std::vector<BYTE> bytes = BuildQuoteListRequest(m_stocks[0].m_code, codes, n, (BYTE)serial, GetRequesterId(this));
  BYTE* packet = new BYTE[bytes.size()];
  memcpy(packet, bytes.data(), bytes.size());
  if (length) *length = (SHORT)bytes.size();
  return packet;
}

// Starts the list again from count records of 24 bytes. `before`, when given, is the tick just
// ahead of the first: it makes no row and only supplies the base. The caller must make sure that a
// stock is set and that the records lie within the answer.
void CDrawRStockDetail::TakeTicks(const BYTE* ticks, int count, int lot, BOOL history, const BYTE* before) {
  CStockInfo* stock = GetStock();
  const WORD type = stock->m_code.wMarketType;
  const WORD category = MarketCategory(type);
  m_nLotSize = lot > 0 ? lot : 1;
  m_nLastExtra = m_nLastPrice = 0;
  m_nUsedRows = 0;
  // Set even for an empty answer: the day is then known to have no earlier ticks, and OnCommData
  // lets the next push show its full volume.
  m_bDayTaken = TRUE;
  m_nLastMinute = -1;
  m_dwLastVolume = 0;
  if (count <= 0) return;
  TickItem first, last;
  // The records sit at arbitrary offsets in the received bytes, so they are copied out rather than
  // read in place.
  memcpy(&first, ticks, sizeof first);
  memcpy(&last, ticks + 24 * (count - 1), sizeof last);
  m_nLastBuyPrice = first.nBuyPrice;
  m_nLastSellPrice = first.nSellPrice;
  if (before) {
    // The day's volume and trades up to the first row are not the first row's own.
    TickItem previous;
    memcpy(&previous, before, sizeof previous);
    // With 8000 here and 8300 in the first tick, the first row counts 300 and not 8300.
    m_dwLastVolume = previous.dwVolume;
    m_nLastExtra = previous.nExtra;
    if (previous.nBuyPrice > 0) m_nLastBuyPrice = previous.nBuyPrice;
    if (previous.nSellPrice > 0) m_nLastSellPrice = previous.nSellPrice;
  } else if (history) {
    // The first tick's total is the base, so where AddTick compares totals that tick itself makes
    // no row. When the last tick has no volume, the base is 0.
    m_dwLastVolume = last.dwVolume != 0 ? first.dwVolume : 0;
    m_nLastExtra = first.nExtra;
  }
  // Ticks without volume get past the loop's filter in these markets only; AddTick still applies
  // its own tests to them.
  const BOOL every = category == 0x8000 || (!history && (category == 0x5000 || MarketWithoutKind(type) == 0x2300));
  DWORD previous = 0;
  for (int i = 0; i < count; ++i) {
    TickItem t;
    memcpy(&t, ticks + 24 * i, sizeof t);
    if (!every && t.dwVolume == 0) continue;
    // A repeated total is dropped here for this market. The test on i is needed because `previous`
    // starts at 0 and would match a first tick without volume.
    if (every && MarketWithoutKind(type) == 0x5900 && i > 0 && t.dwVolume == previous) continue;
    previous = t.dwVolume;
    AddTick(t, history ? HistoryPrevClose() : 0, FALSE);
  }
}

// Returns 1 when the answer was used and 0 when it does not concern this list or changes nothing.
int CDrawRStockDetail::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type)) return 0;
  CStockInfo* stock = GetStock();
  const WORD market = stock->m_code.wMarketType;
  const WORD category = MarketCategory(market);
  // A list without this style bit takes the day's answers and pushes; one with it takes only
  // ANSWER_HISTORY_TICKS.
  const BOOL live = !TestStyle(TABLE_NO_INPUT);
  // An answer can arrive after the stock was switched, so the code in its head must match the
  // present one.
  auto ownHead = [&]() { return IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &stock->m_code); };
  // Counts from outside are bounded by what the answer holds.
  auto bounded = [&](int count, int from) { return std::clamp(count, 0, std::max(0, (received - from) / 24)); };
  // While Hong Kong quotes are delayed, no tick list of theirs is taken.
  const BOOL hkDelayed = GetHKDelay() != 0;
  BOOL listChanged = FALSE;
  switch (type) {
    case ANSWER_PUSH_QUOTES: {
      if (!live) return 0;
      if (ListsRelated()) {
        ForEachQuoteRecord(data, received, [&](const BYTE* record, int, int) {
          const CodeInfo* code = reinterpret_cast<const CodeInfo*>(record);
          // The low four bits of the market are left out of the comparison, so indices of other
          // kinds in the same market pass.
          if ((code->wMarketType >> 4) == (market >> 4) && IsIndexCode(code->wMarketType))
            if (CStockInfo* other = FindStockByCode(code, FALSE); other && other->m_szName[0]) {
              int newPrice;
              memcpy(&newPrice, record + 32 + 12, 4);
              AddRelatedQuote(newPrice, *other);
            }
          return true;
        });
        Redraw();
        return 1;
      }
      const BYTE* record = nullptr;
      if (FindQuoteRecords(data, received, &record, stock, nullptr, 0) < 0 || !record) return 0;
      const int size = GetQuoteRecordSize(record);
      const BYTE* body = record + 32;
      PanelTradeBlock trade;
      memcpy(&trade, record + 8, sizeof trade);
      TickItem t{};
      t.nMinute = (SHORT)trade.wMinutes;
      t.bySecond = trade.bySecond;
      auto at = [&](int offset) {
        int value = 0;
        // A field beyond the end of a short record reads as 0.
        if (32 + offset + 4 <= size) memcpy(&value, body + offset, 4);
        return value;
      };
      if (category == 0x4000 || category == 0x5000) {
        t.nPrice = at(12), t.dwVolume = (DWORD)at(16), t.nExtra = at(20), t.nBuyPrice = at(24), t.nSellPrice = at(32);
      } else if (category == 0x8000) {
        t.nPrice = at(12), t.nBuyPrice = at(16), t.nSellPrice = at(20);
      } else {
        // This quote is copied whole, so the record must hold all of it.
        if (size < 32 + (int)sizeof(PanelStockQuote)) return 0;
        PanelStockQuote quote;
        memcpy(&quote, body, sizeof quote);
        t.nPrice = quote.nNew, t.dwVolume = quote.dwVolume, t.nBuyPrice = quote.bids[0].nPrice;
        t.nSellPrice = quote.asks[0].nPrice, t.nExtra = trade.nFourth;
      }
      if (!m_bDayTaken && category == 0x1000 && m_dwLastVolume == 0) {
        // No tick of the day yet to count from: a row would show the whole day's volume as one
        // trade. The record is the base of the next one.
        m_dwLastVolume = t.dwVolume, m_nLastExtra = t.nExtra, m_nLastPrice = t.nPrice;
        m_nLastBuyPrice = t.nBuyPrice, m_nLastSellPrice = t.nSellPrice;
        return 0;
      }
      const BOOL added = MarketWithoutKind(market) == 0x5900 ? (t.dwVolume > m_dwLastVolume && AddTick(t, 0, TRUE))
                                                             : AddTick(t, 0, TRUE);
      if (!added) return 0;
      FollowNewest();
      Redraw();
      return 1;
    }
    case ANSWER_QUOTE: {
      if (!live || !ListsRelated()) return 0;
      // The rows are rewritten from the top. If no record is usable, no cell has been touched, and
      // restoring the count brings the old list back.
      const int old = m_nUsedRows;
      m_nUsedRows = 0;
      ForEachQuoteRecord(data, received, [&](const BYTE* record, int size, int) {
        const CodeInfo* code = reinterpret_cast<const CodeInfo*>(record);
        int newPrice = 0;
        if (size >= 48) memcpy(&newPrice, record + 32 + 12, 4);
        if (IsIndexCode(code->wMarketType) && newPrice >= 1)
          if (CStockInfo* other = FindStockByCode(code, FALSE); other && other->m_szName[0]) AddRelatedQuote(newPrice, *other);
        return true;
      });
      if (m_nUsedRows == 0) m_nUsedRows = old;
      Redraw();
      return 1;
    }
    case ANSWER_HISTORY_HEAD:
    case ANSWER_LADDER_TICKS:
    case ANSWER_TICKS: {
      if (!live || !ownHead() || ListsRelated() || (category == 0x2000 && hkDelayed)) return 0;
      int count = 0, from = 20, lot = GetHandSize(&stock->m_code);
      const BYTE* before = nullptr;
      if (type == ANSWER_HISTORY_HEAD) {
        if (received < HISTORY_HEAD_TICKS) return 0;
        memcpy(&count, data + HISTORY_HEAD_TICK_COUNT, 4);
        from = HISTORY_HEAD_TICKS;
        count = bounded(count, from);
        // Only the latest 18 of a history day's ticks; the one before them is their base.
        if (count > kStationTicks) {
          // Of 50 ticks the first 32 are skipped, and `before` then points to the 32nd. The count
          // was bounded first, so both offsets stay within the answer.
          from += 24 * (count - kStationTicks), count = kStationTicks;
          before = data + from - 24;
        }
        SHORT hand;
        memcpy(&hand, data + HISTORY_HEAD_QUOTE + 104, 2);
        lot = GetHandSize(&stock->m_code, hand);
      } else {
        if (received < 20) return 0;
        memcpy(&count, data + 16, 4);
        count = bounded(count, from);
        // The day's latest ticks, as many as were asked or the station keeps: the day may have
        // begun before them, so the first only counts the next one's volume. Fewer are the whole day.
        if (type == ANSWER_TICKS && count > 1 && count >= std::min(TicksToAsk(), kStationTicks))
          before = data + from, from += 24, --count;
      }
      // ANSWER_HISTORY_HEAD passes FALSE as well: its rows are measured against the stock's own
      // previous close, and with 18 ticks or fewer the first counts from a total of 0.
      TakeTicks(data + from, count, lot, FALSE, before);
      SetScrollPos(0, m_nUsedRows - m_nRowsPerGroup + 1);
      listChanged = TRUE;
      break;
    }
    case ANSWER_HISTORY_TICKS: {
      if (live || !ownHead() || received < 20) return 0;
      int count;
      memcpy(&count, data + 16, 4);
      TakeTicks(data + 20, bounded(count, 20), GetHandSize(&stock->m_code), TRUE);
      listChanged = TRUE;
      break;
    }
    case ANSWER_PUSH_TICKS: {
      if (!live || hkDelayed) return 0;
      const BYTE* ticks = nullptr;
      const int n = FindPushedTicks(data, received, stock->m_code, &ticks);
      if (!ticks) return 0;
      if (n > 0) {
        TickItem first;
        memcpy(&first, ticks, sizeof first);
        // The first pushed tick is judged by its own quotes, not by those of the last listed row.
        m_nLastBuyPrice = first.nBuyPrice;
        m_nLastSellPrice = first.nSellPrice;
      }
      const BOOL every = category == 0x8000 || category == 0x5000 || category == 0x2000 ||
                         MarketWithoutKind(market) == 0x2300;
      for (int k = 0; k < n; ++k) {
        TickItem t;
        memcpy(&t, ticks + 24 * k, sizeof t);
        if (every || t.dwVolume != 0) AddTick(t, 0, TRUE);
      }
      FollowNewest();
      Redraw();
      return 1;
    }
    default:
      return 0;
  }
  if (listChanged) {
    // More rows from the first shown one than a group holds means the newest are out of view, so
    // the list moves down and the selection goes to its first shown row.
    if (m_nUsedRows - m_nFirstRow > m_nRowsPerGroup) {
      SetScrollPos(0, m_nUsedRows - m_nRowsPerGroup);
      m_nSelColumn = 0, m_nSelRow = m_nFirstRow;
    }
    Redraw();
  }
  return 1;
}

int CDrawRStockDetail::OnMouseWheel(UINT, SHORT delta, int x, int y) {
  const POINT point{x, y};
  if (!PtInRect(&m_rcArea, point)) return 0;
  // A delta of 240 moves two rows up. One smaller than 120 moves nothing but still counts as
  // handled.
  for (int notch = delta / 120; notch > 0; --notch) OnKeyDown(VK_UP, 1, 0, m_pHost);
  for (int notch = delta / 120; notch < 0; ++notch) OnKeyDown(VK_DOWN, 1, 0, m_pHost);
  return 1;
}

// Up and down move by one row, left and right by a whole group when there are at least two. A
// result of 0 means that nothing moved.
int CDrawRStockDetail::OnKeyDown(UINT key, UINT, UINT, CQvViewObj*) {
  if (m_cells.empty() || m_nUsedRows <= 0) return 0;
  int row = m_nFirstRow;
  switch (key) {
    case VK_UP:
      if (row == 0) return 0;
      --row;
      break;
    case VK_DOWN:
      // Stops once the last used row is in view: with 50 rows and two groups of 20, the first row
      // gets no further than 10.
      if (row + m_nRowsPerGroup * m_nGroups >= m_nUsedRows) return 0;
      ++row;
      break;
    case VK_LEFT:
      if (m_nGroups < 2) return 0;
      row = std::max(0, row - m_nRowsPerGroup);
      break;
    case VK_RIGHT:
      if (m_nGroups < 2) return 0;
      row = std::min(m_nUsedRows - 1, row + m_nRowsPerGroup);
      break;
    default:
      return 0;
  }
  SetScrollPos(m_nFirstColumn, row);
  Redraw();
  return 1;
}

// ---- the futures list

void CDrawRFuturesDetail::SetColumnRatios(CQvViewObj* host, int kind, const int* widths, int count) {
  m_ratios.clear();
  int sum = 0;
  for (int i = 0; widths && i < count; ++i) sum += widths[i];
  // Widths of 1, 1 and 2 become 0.25, 0.25 and 0.5. Null widths or a sum of 0 leave the ratios
  // empty, and Draw then uses the base class's drawing.
  for (int i = 0; widths && sum > 0 && i < count; ++i) m_ratios.push_back((float)widths[i] / sum);
  SetupColumns(host, kind);
}

// Colours a cell by comparing its row's price with the price one row above, counting three cells
// to a row: cells 6, 7 and 8 all compare cell 7 with cell 4. The first row has nothing above it
// and gets no colour, shown by -1.
COLORREF CDrawRFuturesDetail::RowMoveColour(int c) const {
  if (c <= 2 || m_nColumns <= 0) return (COLORREF)-1;
  auto number = [&](int index) {
    if (index < 0 || index >= (int)m_cells.size()) return -1.0;
    // The sign is dropped because it marks a direction and is not part of the price.
    return std::fabs(atof(m_cells[index]));
  };
  int current, reference;
  switch (c % 3) {
    case 0: current = c + 1, reference = c - 2; break;
    case 1: current = c, reference = c - 3; break;
    default: current = c - 1, reference = c - 4; break;
  }
  if (current >= (int)m_cells.size()) return (COLORREF)-1;
  const double x = number(current), r = number(reference);
  // Covers a reference that is out of range (-1) as well as an empty cell (0).
  if (!(r > 0)) return (COLORREF)-1;
  return r > x ? RGB(0, 255, 0) : r < x ? RGB(255, 0, 0) : RGB(255, 255, 255);
}

void CDrawRFuturesDetail::Draw(CDC* dc, const RECT* clip) {
  if (m_ratios.empty()) return CDrawRStockDetail::Draw(dc, clip);
  if (!dc || !IsShown()) return;
  CFont* entry = m_pFont && m_pFont->font ? dc->SelectObject(m_pFont->font) : nullptr;
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldText = dc->GetTextColor();
  DrawFrame(dc);
  // The panel's font serves the frame alone; the cells use the font the device context came with.
  if (entry) dc->SelectObject(entry);
  const int width = m_rcArea.right - m_rcArea.left;
  WalkShownCells([&](int index, int column, int, RECT cell, const TableItemDef& item) {
    if (column < (int)m_ratios.size()) {
      float before = 0;
      // The left edge is the sum of the ratios before it: with 0.25, 0.25 and 0.5 over 200 pixels,
      // the third column starts at 100 and is 100 wide. Columns without a ratio keep the table's
      // own rectangle.
      for (int k = 0; k < column; ++k) before += m_ratios[k];
      cell.left = m_rcArea.left + (int)(before * width);
      cell.right = cell.left + (int)(m_ratios[column] * width);
    }
    RECT meet;
    if (clip && !IntersectRect(&meet, &cell, clip)) return true;
    const CString& stored = m_cells[index];
    const char code = stored.IsEmpty() ? ' ' : stored[0];
    COLORREF colour = item.pValueColour ? *item.pValueColour
                      : code == '+'     ? *PanelColour(9)
                      : code == '-'     ? *PanelColour(10)
                                        : *PanelColour(11);
    // The price move comes last, so it overrides both the column's fixed colour and the one chosen
    // by sign.
    const COLORREF moved = RowMoveColour(index);
    if (moved != (COLORREF)-1) colour = moved;
    dc->SetTextColor(colour);
    // With ITEM_KEEP_MINUS only a '+' is cut, so "-5" stays whole. Otherwise the first character
    // goes, whatever it is: "+12.30" shows as "12.30".
    const CString shown = (item.wFlags & ITEM_KEEP_MINUS) ? (code == '+' ? stored.Mid(1) : stored) : stored.Mid(1);
    const UINT align = item.wAlign == 2 ? DT_RIGHT : item.wAlign == 1 ? DT_CENTER : DT_LEFT;
    dc->DrawText(shown, shown.GetLength(), &cell, align | DT_SINGLELINE | DT_NOCLIP);
    return true;
  });
  dc->SetBkMode(oldMode);
  dc->SetTextColor(oldText);
}
