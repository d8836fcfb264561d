/*
 * Lists the minutes of an index, with its value, rising and falling counts, amounts and volumes,
 * one record a row. BuildRequests asks for the day's minutes; OnAnswer has TakeMinuteAnswer
 * replace the list, while a pushed quote goes to AppendPushedMinute and adds at most one record.
 * Both paths turn cumulative figures into differences and keep m_lastMinute as the base for the
 * next push, so it must move along with the records taken. FillDetailRow formats a record, and
 * sorting reorders the list itself before the page is filled again.
 */
#include "rightgrids/GridMajorIndexDetail.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "chartbase/NumberText.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/ScreenUtils.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/table/PacketFields.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "rightgrids/RightGridContainers.h"

IMPLEMENT_DYNCREATE(CGridMajorIndexDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridMajorIndexDetail, CGridTableDetailBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

constexpr WORD kIndexMinutes = 0x0605;
constexpr WORD kQuotePush = 0x0A01;
constexpr int kFiveMinuteKind = 103;
constexpr int kMinuteItem = 16;
enum : int {
  COL_TIME = 11040, COL_VALUE, COL_CHANGE, COL_PERCENT, COL_RISING, COL_FALLING,
  COL_AMOUNT_SUM, COL_AMOUNT, COL_VOLUME_SUM, COL_VOLUME,
};

// Several categories share one index name; a category not listed shows the stock's own name.
CString IndexNameOfCategory(int category, const CStockInfo& stock) {
  switch (category) {
    case 16: return "上证30";
    case 17: case 18: case 21: case 22: case 23: return "上证指数";
    case 19: case 28: return "A股指数";
    case 20: case 29: return "B股指数";
    case 25: return "深综合指";
    case 26: case 27: case 30: case 31: case 32: return "深证指数";
    default: return stock.GetName();
  }
}

// Copies instead of casting, as a field may lie unaligned in the packet; the caller checks the
// length beforehand.
template <class T>
T Read(const BYTE* p) {
  T value;
  memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

CGridMajorIndexDetail::CGridMajorIndexDetail(CWnd* owner) : CGridTableDetailBase(owner) {
  SetColumnGroups(IsSmallScreen() ? 1 : 2);
}

CGridMajorIndexDetail::~CGridMajorIndexDetail() = default;

int CGridMajorIndexDetail::OnCreate(LPCREATESTRUCT cs) {
  if (CGridTableDetailBase::OnCreate(cs) == -1) return -1;
  SetColumnGroups(1);
  return 0;
}

// The first value of the scope selects the mode. Answers and pushes both ask here, so the two thin
// out the minutes by the same setting.
BOOL CGridMajorIndexDetail::IsFiveMinuteMode() const { return GetScope().first == kFiveMinuteKind; }

void CGridMajorIndexDetail::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  for (int id = COL_TIME; id <= COL_VOLUME; ++id) {
    const int col = AddColumnById(id);
    // 0 stands for no width of its own here, and the column then keeps the one it was added with.
    const int width = id == COL_VALUE || id == COL_AMOUNT ? 10 : id == COL_AMOUNT_SUM || id == COL_VOLUME_SUM ? 12 : 0;
    if (width && col >= 0)
      if (CQvGridColumn* column = GetColumnRecord(col)) column->SetWidthChars(width);
  }
  CGridTableDetailBase::SetupColumns(name);
}

int CGridMajorIndexDetail::SetScope(const ReportScope& scope, int flags) {
  const int result = CGridTableDetailBase::SetScope(scope, flags);
  // Comes after the base call so that the name is taken from the stock of the new scope.
  if (m_stock) m_indexName = IndexNameOfCategory(GetCategoryOfCode(&m_stock->m_code), *m_stock);
  return result;
}

void CGridMajorIndexDetail::ApplyRowList() { InitializeRows(0x200000, (int)m_minutes.size()); }

BYTE* CGridMajorIndexDetail::BuildRequests(int* count, BYTE serial, SHORT* length, int, CPtrArray* stocksOut,
                                           CPtrArray*, CShortArray*) {
  if (count) *count = 0;
  if (length) *length = 0;
  if (m_stock == nullptr) return nullptr;
  m_nLastSerial = serial;
  BYTE* packet = NewCodeRequest(kIndexMinutes, serial, RequesterId(), m_stock->m_code, 1, 28);
  if (length) *length = 28;
  AddListedStock(stocksOut, m_stock);
  return packet;
}

void CGridMajorIndexDetail::OnAnswer(const CommNotice* notice) {
  WORD type = 0;
  const BYTE* packet = CurrentAnswer(notice, &type);
  if (packet == nullptr) return;
  if (type == kQuotePush) {
    int length = 0;
    if (const BYTE* record = FindQuoteRecord(packet, notice->nTotal, &length)) AppendPushedMinute(record, length);
    return;
  }
  if (type != kIndexMinutes || !IsStockAnswer(packet) || !AcceptAnswer(packet)) return;
  TakeMinuteAnswer(packet, notice->nTotal);
  if (!IsRowCountFixed()) ApplyRowList();
}

void CGridMajorIndexDetail::TakeMinuteAnswer(const BYTE* packet, int total) {
  if (packet == nullptr || total < 20) return;
  // The count is bounded by the items that arrived.
  const int n = std::min<int>(PacketShort(packet + 16), (total - 20) / kMinuteItem);
  m_minutes.clear();
  const bool five = IsFiveMinuteMode() != FALSE;
  const IndexMinuteRecord* previous = nullptr;
  for (int i = 0; i < n; ++i) {
    // Five-minute mode keeps every fifth item and the last one, so the list reaches the newest
    // minute: 13 items leave 0, 5, 10 and 12.
    if (five && i % 5 != 0 && i != n - 1) continue;
    const BYTE* item = packet + 20 + (size_t)i * kMinuteItem;
    IndexMinuteRecord r;
    r.value = Read<int>(item);
    r.cumulativeVolume = Read<DWORD>(item + 4);
    r.cumulativeAmount = Read<float>(item + 8);
    r.rising = Read<SHORT>(item + 12);
    r.falling = Read<SHORT>(item + 14);
    // An item without volume or amount makes no row and does not become the base for the next
    // difference.
    if (r.cumulativeVolume == 0 || r.cumulativeAmount == 0.0f) continue;
    r.minute = (SHORT)i;
    // The difference is taken from the last record kept, not the last item read, so a five-minute
    // row covers all minutes since the row before. The first record takes its cumulative figures
    // whole.
    r.minuteVolume = previous ? r.cumulativeVolume - previous->cumulativeVolume : r.cumulativeVolume;
    r.minuteAmount = previous ? r.cumulativeAmount - previous->cumulativeAmount : r.cumulativeAmount;
    m_minutes.push_back(r);
    // Has to be set again after each push_back, which may move the vector's storage and leave the
    // old pointer dangling.
    previous = &m_minutes.back();
  }
  m_lastMinute = m_minutes.empty() ? IndexMinuteRecord{} : m_minutes.back();
}

void CGridMajorIndexDetail::AppendPushedMinute(const BYTE* record, int length) {
  // The last field read is the short at offset 58, hence at least 60 bytes.
  if (record == nullptr || length < 60 || m_stock == nullptr) return;
  IndexMinuteRecord r;
  r.minute = Read<SHORT>(record + 8);
  r.value = Read<int>(record + 44);
  r.cumulativeVolume = Read<DWORD>(record + 48);
  r.cumulativeAmount = Read<float>(record + 52);
  r.rising = Read<SHORT>(record + 56);
  r.falling = Read<SHORT>(record + 58);
  if (r.cumulativeVolume == m_lastMinute.cumulativeVolume) return;
  // The first push of a minute makes its row and later ones are dropped without moving
  // m_lastMinute. After minute 11 at volume 1200, a push at 1500 in the same minute is dropped,
  // and minute 12 at 1900 shows 700.
  if (!m_minutes.empty() && m_minutes.back().minute == r.minute) return;
  // A minute skipped here leaves m_lastMinute alone as well, so its volume and amount go into the
  // next row that is kept.
  if (IsFiveMinuteMode() && r.minute % 5 != 0) return;
  r.minuteVolume = r.cumulativeVolume - m_lastMinute.cumulativeVolume;
  r.minuteAmount = r.cumulativeAmount - m_lastMinute.cumulativeAmount;
  m_lastMinute = r;
  m_minutes.push_back(r);
  if (!IsRowCountFixed()) ApplyRowList();
}

BOOL CGridMajorIndexDetail::FillDetailRow(int row, int recordIndex, int unit, int decimals, int reference) {
  const int index = recordIndex - m_nFixedRows;
  if (m_stock == nullptr || index < 0 || index >= (int)m_minutes.size()) return FALSE;
  IndexMinuteRecord& r = m_minutes[(size_t)index];
  const int c = reference;
  // A missing value takes that of the record before, or the reference for the first. It is written
  // back into the record, so a run of zeros filled from the top carries the last known value down.
  if (r.value == 0) r.value = index > 0 ? m_minutes[(size_t)index - 1].value : c;
  char text[64];
  const int minute = TradingIndexToMinute(m_stock->m_code.wMarketType, r.minute, nullptr);
  snprintf(text, sizeof text, "%02d:%02d", minute / 60 % 100, minute % 60);
  SetDetailText(row, COL_TIME, text);
  FormatLongText(r.value, c, unit, (short)decimals, text);
  SetDetailText(row, COL_VALUE, text);
  // The subtraction runs in 64 bits and is clamped, as two int values far apart could overflow.
  const int change = (int)std::clamp<long long>((long long)r.value - c, INT_MIN, INT_MAX);
  FormatLongText(change, 0, unit, (short)decimals, text);
  SetDetailText(row, COL_CHANGE, text);
  // The percentage is the change times 100 with the reference in the unit's place: a change of
  // 3000 on 300000 passes 300000 over 300000, which is 1 percent. A reference of 0 would be no
  // usable unit, so 0 is shown instead.
  if (r.value != 0 && c != 0)
    FormatLongText((int)std::clamp<long long>((long long)change * 100, INT_MIN, INT_MAX), 0, c, (short)decimals, text);
  else
    FormatLongText(0, 0, unit, (short)decimals, text);
  SetDetailText(row, COL_PERCENT, text);
  FormatLongText(r.rising, 0, 1, 0, text);
  SetDetailText(row, COL_RISING, text);
  FormatLongText(r.falling, 0, 1, 0, text);
  SetDetailText(row, COL_FALLING, text);
  FormatDoubleText((double)r.cumulativeAmount * 100, 0, 10000, (short)decimals, text);
  SetDetailText(row, COL_AMOUNT_SUM, text);
  FormatDoubleText((double)r.minuteAmount, 0, 10000, (short)decimals, text);
  SetDetailText(row, COL_AMOUNT, text);
  FormatDoubleText((double)(r.cumulativeVolume / 100), 0, 1, 0, text);
  SetDetailText(row, COL_VOLUME_SUM, text);
  FormatDoubleText((double)(r.minuteVolume / 100), 0, 1, 0, text);
  SetDetailText(row, COL_VOLUME, text);
  return TRUE;
}

double CGridMajorIndexDetail::SortKey(const IndexMinuteRecord& r, int id) const {
  const double close = m_stock ? m_stock->m_nPrevClose : 0;
  switch (id) {
    case COL_TIME: return r.minute;
    case COL_VALUE: return r.value;
    case COL_CHANGE: return r.value - close;
    // The division by the close is left out; for one positive close it would not alter the order.
    case COL_PERCENT: return (r.value - close) * 100;
    case COL_RISING: return r.rising;
    case COL_FALLING: return r.falling;
    case COL_AMOUNT_SUM: return r.cumulativeAmount;
    case COL_AMOUNT: return r.minuteAmount;
    case COL_VOLUME_SUM: return r.cumulativeVolume;
    case COL_VOLUME: return r.minuteVolume;
    default: return 0;
  }
}

void CGridMajorIndexDetail::SortDetailRecords(int id) {
  const int n = (int)m_minutes.size();
  if (n > 0) {
    std::vector<void*> items((size_t)n);
    std::vector<double> values((size_t)n);
    // The pointers lead into m_minutes, so the list must not change until the records are copied
    // out in their new order below.
    for (int i = 0; i < n; ++i) items[(size_t)i] = &m_minutes[(size_t)i], values[(size_t)i] = SortKey(m_minutes[(size_t)i], id);
    SortByValues(items.data(), values.data(), n, m_bSortAscending);
    std::vector<IndexMinuteRecord> sorted;
    sorted.reserve((size_t)n);
    for (void* item : items) sorted.push_back(*static_cast<IndexMinuteRecord*>(item));
    m_minutes = std::move(sorted);
  }
  // Runs for an empty list too, so that the visible page is filled again in every case.
  FillRange(GetCurrentPage());
}
