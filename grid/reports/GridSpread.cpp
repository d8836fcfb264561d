// The price distribution: the day's volume of one stock per traded price, split into what traded at
// the ask (外盘) and at the bid (内盘), kept up to date from tick and quote pushes.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "chartbase/NumberText.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RunLog.h"
#include "grid/ctrl/GridLook.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/PacketFields.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "companions/RecvSend/PacketTypes.h"

// Collects one stock's traded volume in one entry per price and draws the two sides as bars.
// OnAnswer sorts the packets: a full tick answer empties the table and refills it through
// AddTicks, while a quote push goes to AddPushedQuote and adds only what traded since the last
// known volume. Both reach their entry through FindPrice or EntryForPrice and share m_nLastVolume,
// the cumulative volume already counted. FillDetailRow writes the texts, and DrawDataCellItem
// scales the bars over all entries, not just the visible page.
IMPLEMENT_DYNCREATE(CGridSpread, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridSpread, CGridTableDetailBase)
  ON_WM_CREATE()
  ON_WM_SIZE()
END_MESSAGE_MAP()

BOOL CGridSpread::s_failAlloc = FALSE;

namespace {

constexpr int kPrice = 11066, kVolume = 11067, kInner = 11068, kShare = 11069, kOuter = 11070;
// The drawing kinds a column can have; SetupColumns clears them together before choosing one, and
// DrawDataCellItem tests for them.
constexpr int kDrawTypes = COLFLAG_HBAR | COLFLAG_VBAR | COLFLAG_PICTURE;


// True for types such as 0x1100 or 0x110E; 0x1000 fails because its second digit is zero, and
// 0x1101 because its last is neither 0 nor E.
bool IsIndexCode(WORD type) {
  const WORD kind = type & 0xF;
  return (type & 0xF000) == 0x1000 && (type & 0x0F00) != 0 && (kind == 0 || kind == 0xE);
}

// Volumes of damaged or enormous tick lists stop at the int bounds instead of wrapping.
void AddVolume(int& total, long long step) {
  total = (int)std::clamp<long long>((long long)total + step, INT_MIN, INT_MAX);
}

// A trade at the ask is the buyer's (外盘), at the bid the seller's (内盘); midway it is split evenly,
// the odd unit going to the buyer's side rather than being lost.
void SplitSides(PriceVolumeEntry* entry, int price, int bid, int ask, int v) {
  // The nearer side wins, so a price outside the spread is still placed. Price 1001 between 1000
  // and 1002 is midway, and a volume of 5 goes 2 to the inner and 3 to the outer side. If bid and
  // ask are both 0 the distances are equal too, and the volume is halved.
  const long long a = std::llabs((long long)price - ask);
  const long long b = std::llabs((long long)price - bid);
  if (a == b) {
    AddVolume(entry->nInner, v / 2);
    AddVolume(entry->nOuter, v - v / 2);
  } else if (a < b) {
    AddVolume(entry->nOuter, v);
  } else {
    AddVolume(entry->nInner, v);
  }
}

}  // namespace

CGridSpread::CGridSpread(CWnd* owner) : CGridTableDetailBase(owner) {
  SetDisplayName("[F2分价报表]");
  m_entries.SetSize(0, 100);
}

CGridSpread::~CGridSpread() { EmptyTable(); }

// The base may have left two column groups; this must run after it, so that the table always has
// one group for the wide bar columns.
int CGridSpread::OnCreate(LPCREATESTRUCT cs) {
  if (CGridTableDetailBase::OnCreate(cs) == -1) return -1;
  m_nGroups = 1;
  m_dwStyle |= GS_LIVE | GS_EXPAND_COLUMNS;
  return 0;
}

// Frees the entries and forgets the last tick and quote. Clearing m_lastQuote matters: its volume
// of 0 tells AddPushedQuote to count from the ticks again.
void CGridSpread::EmptyTable() {
  memset(&m_lastTick, 0, sizeof m_lastTick);
  memset(m_lastQuote, 0, sizeof m_lastQuote);
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<PriceVolumeEntry*>(m_entries[i]);
  m_entries.SetSize(0, 100);
}

void CGridSpread::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  // The outer and inner columns come last and side by side, so their bars grow towards each other
  // from the two outside edges.
  for (int id : {kPrice, kVolume, kShare, kOuter, kInner}) {
    AddColumnById(id);
    // Only these two are marked as pictures; without a drawing flag DrawDataCellItem would leave
    // them to the base as plain text.
    if (id == kOuter || id == kInner)
      if (CQvColumnDef* def = GetColumnDefinition(id)) def->m_flags = (def->m_flags & ~kDrawTypes) | COLFLAG_PICTURE;
  }
  CGridTableDetailBase::SetupColumns(name);
}

// Refuses dragging for the ids 11066 to 11070, which are the table's own columns, and thereby
// keeps their order.
BOOL CGridSpread::CanStartDrag(int, int col) {
  CQvGridColumn* column = GetColumnRecord(col);
  return !(column && column->GetId() >= kPrice && column->GetId() <= kOuter);
}

BYTE* CGridSpread::BuildRequests(int* count, BYTE serial, SHORT* length, int, CPtrArray* stocksOut, CPtrArray* packets,
                                 CShortArray* lengths) {
  if (count) *count = 0;
  // Must be stored for every request, since CurrentAnswer compares the reply with it; the request
  // itself is the same as that of the tick detail.
  m_nLastSerial = serial;
  return CGridTrendDetail::BuildTickRequest(this, m_stock, serial, length, stocksOut, packets, lengths);
}

// Binary search that needs the entries ordered from the highest price down. On a miss, index is
// the place where the price belongs: looking for 1002 among 1003, 1001 and 1000 gives 1.
BOOL CGridSpread::FindPrice(int price, int* index) const {
  int lo = 0, hi = (int)m_entries.GetSize() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int at = GetEntry(mid)->nPrice;
    if (at == price) {
      *index = mid;
      return TRUE;
    }
    if (at > price)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  *index = lo;
  return FALSE;
}

// Returns the entry of a price and creates an empty one at the place FindPrice gave if there is
// none. On a failed allocation it returns null and leaves index unset, so callers must test the
// pointer first.
PriceVolumeEntry* CGridSpread::EntryForPrice(int price, BOOL* inserted, int* index) {
  *inserted = FALSE;
  int at;
  if (FindPrice(price, &at)) {
    *index = at;
    return static_cast<PriceVolumeEntry*>(m_entries[at]);
  }
  PriceVolumeEntry* entry = s_failAlloc ? nullptr : new (std::nothrow) PriceVolumeEntry{price, 0, 0, 0};
  if (entry == nullptr) return nullptr;
  // The table owns the entry from here on; EmptyTable deletes it.
  m_entries.InsertAt(at, entry);
  *inserted = TRUE;
  *index = at;
  return entry;
}

void CGridSpread::UpdateExtremes(const PriceVolumeEntry* e) {
  m_nInnerMax = std::max(m_nInnerMax, e->nInner);
  m_nInnerMin = std::min(m_nInnerMin, e->nInner);
  m_nOuterMax = std::max(m_nOuterMax, e->nOuter);
  m_nOuterMin = std::min(m_nOuterMin, e->nOuter);
}

// Adds a list of ticks whose volumes are cumulative, so each counts with its difference from the
// one before: 100 followed by 250 adds 100 and then 150. Counting begins at zero with each call.
void CGridSpread::AddTicks(const TickRecord* ticks, int count) {
  m_nLastVolume = 0;
  memset(&m_lastTick, 0, sizeof m_lastTick);
  const WORD type = m_stock ? m_stock->m_code.wMarketType : 0;
  const StockTypeInfo* typeEntry = GetStockTypeEntry(type);
  // Without a type entry the day is taken to be 240 minutes long.
  const int startMinute = typeEntry ? typeEntry->nDayMinutes : 240;
  const bool ownVolumes = IsSameMarketClass(type, 0x2000) || IsSameMarketClass(type, 0x5000);
  for (int i = 0; i < count; ++i) {
    TickRecord tick;
    // The ticks lie inside a packet at whatever alignment they arrived, so each is copied out
    // before its fields are read.
    memcpy(&tick, ticks + i, sizeof tick);
    if (tick.nPrice == 0) continue;
    // In these two market classes a tick carries its own volume, not a running total, so the
    // previous volume is set to 0 before each one.
    if (ownVolumes) m_lastTick.dwVolume = 0, m_nLastVolume = 0;
    // A tick that repeats the last volume traded nothing and is skipped. From the end of the day's
    // minutes on, a changed price is enough, and the price then gets its row even without new
    // volume.
    const bool take = tick.dwVolume != m_lastTick.dwVolume ||
                      (tick.nMinute >= startMinute && tick.nPrice != m_lastTick.nPrice);
    if (!take) continue;
    BOOL inserted;
    int index;
    PriceVolumeEntry* entry = EntryForPrice(tick.nPrice, &inserted, &index);
    if (entry == nullptr) {
      WriteErrorReport("Corvanex", "GridSpread", 378, "malloc memory fail...");
      // The ticks taken so far are kept, and their rows are still laid out below.
      break;
    }
    AddVolume(entry->nVolume, (int)(tick.dwVolume - m_nLastVolume));
    const long long step = (long long)tick.dwVolume - (long long)m_lastTick.dwVolume;
    // A total that falls gives the two sides nothing, as neither can have traded a negative
    // amount.
    const int v = step > 0 ? (int)std::min<long long>(step, 0x7FFFFFFF) : 0;
    SplitSides(entry, tick.nPrice, tick.nBuyPrice, tick.nSellPrice, v);
    m_lastTick = tick;
    UpdateExtremes(entry);
    m_nDayVolume = m_nLastVolume = tick.dwVolume;
  }
  InitializeRows(0x400000, (int)m_entries.GetSize());
}

// Adds what one quote shows as newly traded to the row of its price. The offsets count from the
// start of the record, so the caller must pass a buffer that reaches past the ask at 96.
void CGridSpread::AddPushedQuote(const BYTE* record, int count) {
  if (record == nullptr || count < 1) return;
  const WORD type = m_stock ? m_stock->m_code.wMarketType : 0;
  const WORD quoteType = (WORD)(record[0] | record[1] << 8);
  const WORD category = quoteType & 0xF000;
  const int price = PacketInt(record + 44);
  const DWORD volume = (DWORD)PacketInt(record + 48);
  const int bid = PacketInt(record + 56);
  // The place of the ask depends on the market category in the quote's own code, not on the grid's
  // stock.
  const int ask = PacketInt(record + (category == 0x4000 || category == 0x5000 ? 64 : 96));
  const int step = (int)(volume - m_nLastVolume);
  BOOL inserted = FALSE;
  int index;
  PriceVolumeEntry* entry = nullptr;
  if (FindPrice(price, &index)) {
    entry = static_cast<PriceVolumeEntry*>(m_entries[index]);
  } else {
    // A price without a row gets one only if volume has grown; a quote that merely moves the price
    // changes nothing.
    if (step < 1) return;
    entry = EntryForPrice(price, &inserted, &index);
    if (entry == nullptr) {
      WriteErrorReport("Corvanex", "GridSpread", 378, "malloc memory fail...");
      return;
    }
  }
  AddVolume(entry->nVolume, step);
  // Index codes get no split into sides, and their last quote is not stored.
  if (!IsIndexCode(type)) {
    DWORD lastVolume;
    // The stored copy begins at record byte 32, so the volume read from byte 48 is found at 48 -
    // 32 = 16.
    memcpy(&lastVolume, m_lastQuote + 16, 4);
    // Until a quote came, the ticks split the day so far: only what traded after them is new.
    if (lastVolume == 0) lastVolume = m_nLastVolume;
    const long long traded = (long long)volume - lastVolume;
    SplitSides(entry, price, bid, ask, traded > 0 ? (int)std::min<long long>(traded, INT_MAX) : 0);
    // Stored after the split, because the split needs the volume of the quote before.
    memcpy(m_lastQuote, record + 32, sizeof m_lastQuote);
  }
  UpdateExtremes(entry);
  m_nLastVolume = m_nDayVolume = volume;
  if (inserted && AppendToPages(1)) return;
  FillRange(GetCurrentPage());
}

// Sends each packet to the method for its kind. Category 0x8000 is ignored altogether, and 0x2000
// takes no quote pushes. Paths that change nothing return early, so the repaint at the end follows
// real changes only.
void CGridSpread::OnAnswer(const CommNotice* notice) {
  WORD type = 0;
  const BYTE* packet = m_stock ? CurrentAnswer(notice, &type) : nullptr;
  if (packet == nullptr) return;
  const WORD category = m_stock->m_code.wMarketType & 0xF000;
  if (category == 0x8000) return;
  const int total = notice->nTotal;
  if (type == PACKET_QUOTE_PUSH) {
    if (category == 0x2000) return;
    int length = 0;
    const BYTE* record = FindQuoteRecord(packet, total, &length);
    if (record == nullptr) return;
    // A record may have arrived cut short; copying it into a zeroed buffer makes missing fields
    // read as 0, so AddPushedQuote can use its fixed offsets.
    BYTE whole[144] = {};
    memcpy(whole, record, std::min<int>(length, sizeof whole));
    AddPushedQuote(whole, 1);
  } else {
    if (!IsStockAnswer(packet) || !AcceptAnswer(packet)) return;
    if (type == 0x0A06) {
      if (m_dwStyle & 0x800000) return;
      const int at = FindStockEntryOffset(packet, total, m_stock);
      if (at < 0) return;
      // The offset found is relative to the 20-byte header; the count lies 8 bytes into the entry
      // and the ticks begin at 12.
      const int n = PacketInt(packet + 20 + at + 8);
      if (n >= 1) AddTicks(reinterpret_cast<const TickRecord*>(packet + 20 + at + 12), n);
    } else if (type == PACKET_TICKS) {
      // The answer holds the whole list, so adding it to the old entries would count volume twice.
      EmptyTable();
      // The count is bounded by the ticks that arrived.
      const int n = std::min(PacketInt(packet + 16), (total - 20) / (int)sizeof(TickRecord));
      AddTicks(reinterpret_cast<const TickRecord*>(packet + 20), std::max(n, 0));
      FitBarColumns();
    } else {
      return;
    }
  }
  InvalidateGrid();
}

// Writes the five texts of one price. Volumes are shown in hands, and the hand size is held at 1
// or more because it is used as a divisor.
BOOL CGridSpread::FillDetailRow(int row, int recordIndex, int unit, int decimals, int reference) {
  const PriceVolumeEntry* e = GetEntry(recordIndex - m_nFixedRows);
  if (e == nullptr) return FALSE;
  const int hand = std::max(m_stock ? GetHandSizeOfType(m_stock->m_code.wMarketType, 0) : 1, 1);
  char text[64];
  FormatLongText(e->nPrice, reference, unit, (short)decimals, text);
  SetCellText(row, kPrice, text, 5, nullptr);
  FormatLongText(e->nVolume, 0, hand, 0, text);
  SetCellText(row, kVolume, text, 5, nullptr);
  // The share is taken from the sum of the entries, so the column adds up to about 100: 300 out of
  // 1200 prints 25.00. An empty sum prints 0.00.
  long long sum = 0;
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) sum += GetEntry((int)i)->nVolume;
  snprintf(text, sizeof text, "%4.2f  ", sum != 0 ? e->nVolume * 100.0 / (double)sum : 0.0);
  SetCellText(row, kShare, text, 5, nullptr);
  FormatLongText(e->nOuter, 0, hand, 0, text);
  SetCellText(row, kOuter, text, 5, nullptr);
  FormatLongText(e->nInner, 0, hand, 0, text);
  SetCellText(row, kInner, text, 5, nullptr);
  return TRUE;
}

// Sorts the entry pointers and writes them back in place; the entries are neither copied nor
// freed.
void CGridSpread::SortDetailRecords(int id) {
  const int n = (int)m_entries.GetSize();
  if (n > 0) {
    std::vector<void*> items(m_entries.GetData(), m_entries.GetData() + n);
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) {
      const auto* e = static_cast<const PriceVolumeEntry*>(items[i]);
      switch (id) {
        case kPrice: values[i] = e->nPrice; break;
        case kVolume: values[i] = e->nVolume; break;
        // The divisor is one value for the whole table, and a day volume of 0 gives 0 instead of a
        // division by zero.
        case kShare: values[i] = m_nDayVolume ? e->nVolume * 100.0 / m_nDayVolume : 0; break;
        case kOuter: values[i] = e->nOuter; break;
        case kInner: values[i] = e->nInner; break;
        default: values[i] = 0;
      }
    }
    SortByValues(items.data(), values.data(), n, m_bSortAscending);
    for (int i = 0; i < n; ++i) m_entries[i] = items[i];
  }
  FillRange(GetCurrentPage());
}

// Shares the width left by the other columns between the two bar columns. A grid 600 wide with 240
// taken gives (600 - 240 - 2) / 2 = 179 each, and 20 is the least. Does nothing before the window
// exists.
void CGridSpread::FitBarColumns() {
  if (!::IsWindow(m_hWnd)) return;
  CRect grid;
  GetGridRect(grid);
  int others = 0;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    if (column && column->GetId() != kInner && column->GetId() != kOuter) others += GetColumnWidth(c);
  }
  const int each = std::max((grid.Width() - others - 2) / 2, 20);
  for (int id : {kInner, kOuter}) {
    const int c = FindColumnById(id);
    if (c >= 0) SetColumnWidth(c, each);
  }
  if (m_dwStyle & GS_LIVE) InvalidateGrid();
  ResetScrollBars();
}

void CGridSpread::OnSize(UINT type, int cx, int cy) {
  CQvGridCtrl::OnSize(type, cx, cy);
  FitBarColumns();
}

// Gives four columns their own text colour and draws the inner and outer cells itself, as a bar
// with its text; other cells go to the base.
BOOL CGridSpread::DrawDataCellItem(CDC* dc, int row, int col, CRect rect, BOOL erase, int kind, CQvGridColumn* column,
                                   CQvColumnDef* def, CFont* font, CFont* numberFont,
                                   const GridHighlightStyle* highlight, CQvGridItem* itemArg) {
  const int id = column ? column->GetId() : -1;
  if (id != kInner && id != kOuter && id != kVolume && id != kShare)
    return CGridTableDetailBase::DrawDataCellItem(dc, row, col, rect, erase, kind, column, def, font, numberFont,
                                                  highlight, itemArg);
  CQvGridItem& item = *itemArg;
  COLORREF colour = id == kInner ? GridColor("下跌") : id == kOuter ? GridColor("上涨") : RGB(255, 255, 255);
  item.textColor = &colour;
  const bool bars = (id == kInner || id == kOuter) && def && (def->m_flags & kDrawTypes);
  const GridPage* page = GetCurrentPage();
  // Page index plus row leads back to the record that FillRange put in this row: with one fixed
  // row, row 1 of a page starting at 41 is entry 40.
  const PriceVolumeEntry* entry = page ? GetEntry(page->first + row - 1 - m_nFixedRows) : nullptr;
  // On paper, and for rows without an entry, the base draws the cell as text.
  if (!bars || entry == nullptr || dc->IsPrinting())
    return CGridTableDetailBase::DrawDataCellItem(dc, row, col, rect, erase, kind, column, def, font, numberFont,
                                                  highlight, &item);

  // One scale for both columns: that of the column with the larger range.
  int innerMax = 0, innerMin = 0x7FFFFFFF, outerMax = 0, outerMin = 0x7FFFFFFF;
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
    const PriceVolumeEntry* e = GetEntry((int)i);
    innerMax = std::max(innerMax, e->nInner), innerMin = std::min(innerMin, e->nInner);
    outerMax = std::max(outerMax, e->nOuter), outerMin = std::min(outerMin, e->nOuter);
  }
  // Pulls the lower end to 0 unless a volume is negative, so bar lengths start from nothing and
  // not from the smallest entry.
  innerMin = std::min(innerMin, 0), outerMin = std::min(outerMin, 0);
  const int hand = std::max(m_stock ? GetHandSizeOfType(m_stock->m_code.wMarketType, 0) : 1, 1);
  // Sharing one scale keeps the inner and outer bars comparable; if both ranges are equal the
  // inner one is used.
  const bool innerScale = (long long)innerMax - innerMin > (long long)outerMax - outerMin ||
                          ((long long)innerMax - innerMin == (long long)outerMax - outerMin &&
                           !(innerMax == outerMax && innerMin == outerMin && innerMax < outerMax));
  const float maximum = (float)((innerScale ? innerMax : outerMax) / hand);
  const float minimum = (float)((innerScale ? innerMin : outerMin) / hand);
  const DWORD mode = m_dwStyle;
  dc->FillSolidRect(rect, (item.state & GVIS_HIGHLIGHT) ? GridRowBarColor() : GridColor("背景"));
  const bool anything = innerMax || innerMin || outerMax || outerMin;
  int length = 0;
  // With no volume, or with less than one hand at most, the range is empty; no bar is drawn and
  // the division is avoided.
  if (anything && maximum > minimum) {
    const float value = (float)((id == kInner ? entry->nInner : entry->nOuter) / hand);
    // The largest value fills 80 percent of the cell less its margins. In a cell 186 wide, 450 out
    // of 900 gives 180 * 0.5 * 0.8 = 72 pixels; the text then starts 3 + 72 + 4 = 79 from the
    // edge.
    length = (int)((rect.Width() - 6) * (value - minimum) / (maximum - minimum) * 0.8f);
    length = std::max(length, 1);
    CRect bar(rect.left + 3, rect.top + 3, rect.left + 3 + length, rect.bottom - 3);
    // The inner bar is anchored at the right edge and grows to the left, the mirror image of the
    // outer one.
    if (id == kInner) bar.SetRect(rect.right - 3 - length, rect.top + 3, rect.right - 3, rect.bottom - 3);
    dc->FillSolidRect(bar, colour);
  }
  // The text follows the bar's end, in the fifth of the cell the bar never reaches.
  CFont* old = dc->SelectObject(font ? font : GetCellFont(row, col));
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(colour);
  CString text = StripSubTags(item.text);
  // One leading sign or blank is dropped, so the digits sit right beside the bar's end.
  if (!text.IsEmpty() && (text[0] == '+' || text[0] == '-' || text[0] == ' ')) text = text.Mid(1);
  CRect textRect(rect);
  if (id == kInner)
    textRect.right -= 3 + length + 4;
  else
    textRect.left += 3 + length + 4;
  dc->DrawText(text, textRect, (id == kInner ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(old);
  // When the grid draws no vertical lines of its own, the bar cells get one at the edge where
  // their bar starts.
  if (!(mode & GS_VLINES)) {
    CPen pen(PS_SOLID, 1, GridColor("报表竖线"));
    CPen* oldPen = dc->SelectObject(&pen);
    const int x = id == kOuter ? rect.left : rect.right - 1;
    dc->MoveTo(x, rect.top);
    dc->LineTo(x, rect.bottom);
    // The old pen goes back before the local pen is destroyed, since a pen must not be deleted
    // while it is selected into a device context.
    dc->SelectObject(oldPen);
  }
  return TRUE;
}
