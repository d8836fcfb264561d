// The detail grid base and the daily-bar detail: one stock's bars, merged from every answer, built
// into the page's period and paged backwards through history.
#include <algorithm>
#include <cstring>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/PackedDate.h"
#include "foundation/RecordSort.h"
#include "foundation/ScreenUtils.h"
#include "grid/reports/GridDetail.h"
#include "grid/table/PacketFields.h"
#include "grid/table/ColumnCatalogue.h"
#include "localdata/HisDataBase.h"
#include "localdata/LocalDiskLink.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"
#include "mfc/MDIFrameWnd.h"
#include "companions/RecvSend/PacketTypes.h"

// Shows the records of a single stock as pages of rows. The base class holds a private copy of the
// stock, decides which packets concern the grid and fills the current page through FillDetailRow,
// which a derived grid overrides. In the bar grid, BuildRequests stores the serial that the reply
// must carry, OnAnswer checks the reply and AddBars rebuilds m_bars from the raw store m_raw.
// Paging towards the oldest page sets m_bMoreWanted, which OnScrolled turns into the next request
// and OnAnswer clears again.
IMPLEMENT_DYNCREATE(CGridTableDetailBase, CQvGridTable)
IMPLEMENT_DYNCREATE(CGridTechDetail, CGridTableDetailBase)

BEGIN_MESSAGE_MAP(CGridTableDetailBase, CQvGridTable)
  ON_WM_CREATE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CGridTechDetail, CGridTableDetailBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

CGridTechDetail::LocalAnswerTest CGridTechDetail::s_localTest = nullptr;


// ---- base ----

CGridTableDetailBase::CGridTableDetailBase(CWnd* owner) : m_owner(owner) {
  SetPagedLayout(TRUE);
  // Starting value only: OnCreate may lower it to one, and derived grids set their own count.
  m_nGroups = 2;
  // Opened on the newest records, the page shown is full: the remainder goes to the first page.
  SetLastPageFull(TRUE);
}

// m_stock is the copy made in SetScope, never a pointer into the shared stock list, so deleting it
// here is right.
CGridTableDetailBase::~CGridTableDetailBase() { delete m_stock; }

int CGridTableDetailBase::OnCreate(LPCREATESTRUCT cs) {
  if (CQvGridTable::OnCreate(cs) == -1) return -1;
  // Two column groups suit a page of its own; inside a list of views one group is kept.
  if (m_nGroups > 1) {
    CFrameWnd* frame = GetParentFrame();
    CPublicData* settings = GetPublicData();
    const bool styled = settings && settings->TestStyleBits(0x84);
    if (frame == nullptr && !styled) m_nGroups = 1;
  }
  return 0;
}

// Makes the grid ready for its stock. The copy is taken on the first call that finds the code and
// is kept from then on; while the code is unknown m_stock stays null, and the methods that need a
// stock return early.
int CGridTableDetailBase::SetScope(const ReportScope& scope, int flags) {
  CQvGridTable::SetScope(scope, flags);
  if (m_stock == nullptr) {
    if (CStockInfo* found = FindStockInfo(&scope.code, 1)) {
      m_stock = new CStockInfo;
      m_stock->CopyFrom(found);
    }
  }
  // A detail page hands its grid the stock only: the grid's own columns are set up here, or its
  // rows would fill and no cell would paint.
  if (m_columns.GetSize() == 0) SetupColumns("");
  return 1;
}

// Adds the entry found by code rather than the pointer passed in, because callers pass the grid's
// private copy, which dies with the grid. A code that is not found adds nothing.
void CGridTableDetailBase::AddListedStock(CPtrArray* list, const CStockInfo* stock) {
  if (!list || !stock) return;
  if (CStockInfo* listed = FindStockByCode(&stock->m_code, FALSE)) list->Add(listed);
}

int CGridTableDetailBase::SetScopeAndColumns(const ReportScope& scope, int flags) { return SetScope(scope, flags); }

// Gives the scale used to turn stored integer prices into text. Without a stock it falls back to
// unit 1, two decimals and a reference of 0, so callers need no null check.
void CGridTableDetailBase::GetPriceFormat(int* unit, int* decimals, int* reference) const {
  *unit = m_stock ? GetPriceUnitOfCode(&m_stock->m_code) : 1;
  *decimals = m_stock ? GetDisplayDecimals(&m_stock->m_code) : 2;
  *reference = m_stock ? m_stock->m_nPrevClose : 0;
}

// Returns the packet if this grid may read it, otherwise null. At least 20 bytes are required
// because the readers take the header fields up to offset 19 unchecked. The type is written only
// once these first tests pass.
const BYTE* CGridTableDetailBase::CurrentAnswer(const CommNotice* notice, WORD* type) const {
  if (notice == nullptr || notice->nStage != 4 || notice->pData == nullptr || notice->nTotal < 20) return nullptr;
  const BYTE* packet = notice->pData;
  *type = PacketWord(packet);
  // Pushes answer no request and so carry no serial to match; other packets must carry the serial
  // of the latest request, which drops late replies to an earlier one.
  const bool push = *type >= 0x0A00 && *type <= 0x0AFF;
  return push || packet[2] == m_nLastSerial ? packet : nullptr;
}

// Compares through the listed stock: the code at offset 8 is looked up first, so a packet for a
// code that is not listed is refused even if its bytes match.
BOOL CGridTableDetailBase::IsStockAnswer(const BYTE* packet) const {
  if (packet == nullptr || m_stock == nullptr) return FALSE;
  CodeInfo code;
  memcpy(&code, packet + 8, sizeof code);
  CStockInfo* known = FindStockByCode(&code, FALSE);
  return known != nullptr && IsSameCode(&known->m_code, &m_stock->m_code);
}

// Walks a packet of several stocks, where each entry is an 8-byte code, a 4-byte tick count and 24
// bytes per tick. The result is relative to the end of the 20-byte header, so callers add 20
// again. With 3 ticks in the first entry, the second is reported at 12 + 72 = 84. Returns -1 if
// the stock is absent.
int CGridTableDetailBase::FindStockEntryOffset(const BYTE* packet, int total, const CStockInfo* stock) {
  if (packet == nullptr || stock == nullptr || total < 20) return -1;
  const int count = PacketInt(packet + 16);
  int at = 20;
  for (int i = 0; i < count; ++i) {
    if (at + 12 > total) return -1;
    const int n = PacketInt(packet + at + 8);
    // An entry whose ticks do not fit in what was received ends the walk.
    if (n < 0 || (long long)n * 24 > total - at - 12) return -1;
    CodeInfo code;
    memcpy(&code, packet + at, sizeof code);
    if (IsSameCode(&code, &stock->m_code)) return at - 20;
    at += 12 + 24 * n;
  }
  return -1;
}

// Finds this stock's record among records of differing length: 32 bytes of head, then a body whose
// size depends on the market type in the record's own code.
const BYTE* CGridTableDetailBase::FindQuoteRecord(const BYTE* packet, int total, int* length) const {
  if (packet == nullptr || m_stock == nullptr || total < 20) return nullptr;
  const int count = PacketInt(packet + 16);
  int at = 20;
  for (int i = 0; i < count && at + 32 <= total; ++i) {
    CodeInfo code;
    memcpy(&code, packet + at, sizeof code);
    const int body = QuotePartSize(code.wMarketType);
    if (body <= 0) return nullptr;  // no way past a record of unknown length
    // A last record cut short is still returned, with the length that really arrived; the caller
    // must not read beyond that length.
    const int size = std::min(32 + body, total - at);
    if (IsSameCode(&code, &m_stock->m_code)) {
      *length = size;
      return packet + at;
    }
    at += 32 + body;
  }
  return nullptr;
}

// Orders items by their values and writes both arrays back in the new order, so items[i] and
// values[i] still belong together. Fewer than two pairs are left as they are.
void CGridTableDetailBase::SortByValues(void** items, double* values, int count, BOOL ascending) {
  if (count < 2) return;
#pragma pack(push, 1)
  struct Keyed {
    void* item;
    double value;
  };
#pragma pack(pop)
  std::vector<Keyed> keyed(count);
  for (int i = 0; i < count; ++i) keyed[i] = {items[i], values[i]};
  // The sorter works on raw bytes, so it is told the record size, the offset and kind of the key,
  // and the first and last index, both inclusive.
  RecordSortDesc desc{reinterpret_cast<BYTE*>(keyed.data()), (SHORT)sizeof(Keyed), (SHORT)offsetof(Keyed, value),
                      KEY_DOUBLE, 0, count - 1};
  if (ascending)
    SortFixedRecords(&desc);
  else
    SortFixedRecordsDesc(&desc);
  for (int i = 0; i < count; ++i) items[i] = keyed[i].item, values[i] = keyed[i].value;
}

void CGridTableDetailBase::SetDetailText(int row, int id, LPCSTR text) { SetCellText(row, id, text, 0x15, nullptr); }

// Wipes state and both texts before a row is refilled. FillDetailRow may return without writing
// anything, and the row would then go on showing the previous page's record.
void CGridTableDetailBase::ClearRowCells(int row) {
  for (int c = 0; c < m_nCols; ++c)
    if (CQvGridCell* cell = GetCell(row, c)) {
      cell->m_state = 0;
      cell->m_text.Empty();
      cell->m_text2.Empty();
    }
}

// Writes one page of records into the rows below the fixed ones. It is the common last step after
// paging and sorting, so it relies on the page table being laid out already.
void CGridTableDetailBase::FillRange(const GridPage* page) {
  if (m_stock == nullptr || page == nullptr) return;
  // A page of records 1 to 40 under one fixed row gives 41 rows; an empty page leaves just the
  // fixed rows.
  SetRowCount(std::max(page->last - page->first + 1, 0) + m_nFixedRows);
  if (!IsValid(m_focus) && (page->first >= 0 || page->last < -1))
    m_focus = CQvCellId(m_nFixedRows, m_nFixedCols);
  int unit, decimals, reference;
  GetPriceFormat(&unit, &decimals, &reference);
  const int slots = m_nGroups * std::max(m_nRowsPerGroup, 1);
  // Page indices are offset by the fixed rows, and the FillDetailRow overrides subtract
  // m_nFixedRows again: with one fixed row, index 1 is record 0.
  int index = page->first;
  for (int r = m_nFixedRows; r <= slots && r < m_nRows && index <= page->last; ++r, ++index) {
    ClearRowCells(r);
    FillDetailRow(r, index, unit, decimals, reference);
    // The highlight is set after filling because ClearRowCells has just reset the state of the
    // row's cells.
    if (r == m_focus.row)
      for (int c = 0; c < m_nCols; ++c)
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_state = GVIS_SELECTED | GVIS_HIGHLIGHT;
  }
  UpdateColumnWidths();
  InvalidateGrid();
}

BOOL CGridTableDetailBase::FillDetailRow(int, int, int, int, int) { return FALSE; }

// Sizing the table follows the base call; at least one row, which is also a fixed one, must exist
// for the column titles and for the index arithmetic of the fill methods.
void CGridTableDetailBase::SetupColumns(LPCSTR name) {
  CQvGridTable::SetupColumns(name);
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
}

// The default has no records of its own to reorder and only refills the page; grids with data
// override it.
void CGridTableDetailBase::SortDetailRecords(int) { FillRange(GetCurrentPage()); }

// Steps the sort state of the clicked column first, since SortDetailRecords reads the resulting
// direction. Records are reordered only if a sort column can be found afterwards.
void CGridTableDetailBase::OnFixedRowClick(const CQvCellId& cell, int direction) {
  if (!IsValid(cell)) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  StepSortState(cell.col, direction);
  InvalidateGrid();
  if (CQvGridColumn* column = GetColumnRecord(m_nSortColumn)) SortDetailRecords(column->GetId());
  ::SetCursor(previous);
}

BOOL CGridTableDetailBase::ClearSortColumn(BOOL redraw) {
  if (m_nSortColumn != -1) {
    m_nSortColumn = -1;
    if (redraw) InvalidateGrid();
    return TRUE;
  }
  // Nothing sorted: the previously active page comes to the front.
  if (auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd()))
    if (main->m_hWndMDIClient) main->MDINext();
  return TRUE;
}

// ---- daily-bar detail ----

CGridTechDetail::CGridTechDetail(CWnd* owner) : CGridTableDetailBase(owner) {
  SetDisplayName("[F1日线成交明细]");
  if (IsSmallScreen()) {
    m_nGroups = 1;
    m_dwStyle |= GS_EXPAND_COLUMNS;
  }
}

CGridTechDetail::~CGridTechDetail() {
  delete[] m_bars;
  delete[] m_raw;
}

int CGridTechDetail::OnCreate(LPCREATESTRUCT cs) { return CGridTableDetailBase::OnCreate(cs) == -1 ? -1 : 0; }

// The ids 11020 to 11028 are the same ones that SortValue and FillDetailRow use, so a column added
// here needs a case in both.
void CGridTechDetail::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  for (int id = 11020; id <= 11028; ++id) AddColumnById(id);
  CGridTableDetailBase::SetupColumns(name);
}

// Starts paging afresh. The stored start of -1 and the skip count of 0 make the next BuildRequests
// take its first-request branch, and m_bMoreWanted lets OnScrolled ask at once.
int CGridTechDetail::SetScope(const ReportScope& scope, int flags) {
  CGridTableDetailBase::SetScope(scope, flags);
  m_block.wSkipCount = 0;
  int start = -1;
  memcpy(m_block.reserved, &start, 4);
  m_bMoreWanted = TRUE;
  m_nPageAnchor = -1;
  // Only the low byte of kind is the period; it also decides how FillDetailRow prints the time
  // stamp.
  m_nPeriod = scope.kind & 0xFF;
  GetPeriodInfo(m_nPeriod, &m_block.nMultiplier, &m_block.wPeriodCode, &m_periodName);
  return -1;
}

// Builds the 44-byte request for the next stretch of bars, or returns null with length 0 if there
// is no stock. The buffer comes from new[] and no pointer to it is kept here, so it belongs to the
// caller.
BYTE* CGridTechDetail::BuildRequests(int* count, BYTE serial, SHORT* length, int, CPtrArray* stocksOut, CPtrArray*,
                                     CShortArray*) {
  if (count) *count = 0;
  *length = 0;
  if (m_stock == nullptr) return nullptr;
  GetPeriodInfo(m_nPeriod, &m_block.nMultiplier, &m_block.wPeriodCode, &m_periodName);
  // The start position is a 4-byte integer kept inside the block's reserved bytes, hence the
  // copies in and out with memcpy.
  int start;
  memcpy(&start, m_block.reserved, 4);
  // A positive start means that bars have been counted by OnAnswer already, so one page more is
  // enough.
  if (start > 0) {
    m_block.wWantCount = (WORD)(m_nRows - m_nFixedRows);
  } else {
    start = 0;
    memcpy(m_block.reserved, &start, 4);
    CRect grid;
    GetGridRect(grid);
    const int rowHeight = std::max(m_nDefRowHeight, 1);
    // The first request asks for about three pages: 400 pixels of height, 2 groups and 20-pixel
    // rows give 400 * 2 * 3 / 20 = 120 bars. A grid not yet sized would give almost nothing, so
    // below 24 it asks for 50.
    int want = grid.Height() * m_nGroups * 3 / rowHeight;
    if (want < 24) want = 50;
    m_block.wWantCount = (WORD)want;
  }
  m_block.code = m_stock->m_code;
  BYTE* packet = new BYTE[44]();
  const WORD type = PACKET_KLINE;
  memcpy(packet, &type, 2);
  packet[2] = serial;
  const DWORD requester = RequesterId();
  memcpy(packet + 4, &requester, 4);
  memcpy(packet + 8, &m_stock->m_code, 8);
  const SHORT three = 3;
  memcpy(packet + 16, &three, 2);
  memcpy(packet + 20, &m_block, sizeof m_block);
  *length = 44;
  // CurrentAnswer accepts the reply only by this serial.
  m_nLastSerial = serial;
  AddListedStock(stocksOut, m_stock);
  return packet;
}

// Takes bars from a reply to this grid's own request; pushes are ignored here. The tests come
// before any state changes, so a foreign packet does not disturb the paging.
void CGridTechDetail::OnAnswer(const CommNotice* notice) {
  WORD type = 0;
  const BYTE* packet = m_stock ? CurrentAnswer(notice, &type) : nullptr;
  if (packet == nullptr || (type >= 0x0A00 && type <= 0x0AFF)) return;
  if (!AcceptAnswer(packet) || !IsStockAnswer(packet)) return;
  if (type != PACKET_KLINE_BARS && type != PACKET_KLINE) return;
  // Cleared before the count is looked at, so an empty reply also ends the asking, until the user
  // pages back again.
  m_bMoreWanted = FALSE;
  int count = PacketInt(packet + 16);
  // Only the bars that arrived are read.
  count = std::min(count, (notice->nTotal - 20) / KLINE_ANSWER_RECORD_SIZE);
  if (count <= 0) return;
  std::vector<KLineRecord> records(count);
  for (int i = 0; i < count; ++i) {
    // Zeroed first, so that whatever part of a record the answer's record size does not cover is 0
    // and not left over.
    memset(&records[i], 0, sizeof(KLineRecord));
    memcpy(&records[i], packet + 20 + i * KLINE_ANSWER_RECORD_SIZE, KLINE_ANSWER_RECORD_SIZE);
  }
  // Two counters say how far back the next request begins: local answers advance the skip count,
  // the others the start position.
  if (s_localTest && s_localTest(notice)) {
    m_block.wSkipCount = (WORD)(m_block.wSkipCount + count);
  } else {
    int start;
    memcpy(&start, m_block.reserved, 4);
    start += count;
    memcpy(m_block.reserved, &start, 4);
  }
  AddBars(records.data(), count);
}

// Merges new bars into m_raw, rebuilds m_bars from it, works out the averages and lays out the
// pages again. m_raw stays separate from m_bars because sorting by a column reorders m_bars.
void CGridTechDetail::AddBars(const KLineRecord* records, int count) {
  if (records == nullptr || count <= 0) return;
  if (m_raw == nullptr) {
    m_raw = new (std::nothrow) KLineRecord[count];
    if (m_raw == nullptr) return;
    memcpy(m_raw, records, sizeof(KLineRecord) * count);
    m_nRawCount = count;
    m_nPageAnchor = -1;
  } else {
    std::vector<KLineRecord> all(m_raw, m_raw + m_nRawCount);
    all.insert(all.end(), records, records + count);
    // Stamps are compared unsigned (minute stamps of 2024 pass 2^31), and the sort is stable so that
    // of two records of one time the newer answer's comes later.
    std::stable_sort(all.begin(), all.end(),
                     [](const KLineRecord& a, const KLineRecord& b) { return (DWORD)a.nTime < (DWORD)b.nTime; });
    std::vector<KLineRecord> kept;
    kept.reserve(all.size());
    for (const KLineRecord& r : all) {
      // Records without a time or with a price of zero or less are dropped, as they would spoil
      // the built bars and the averages.
      if (r.nTime == 0 || r.nOpen <= 0 || r.nHigh <= 0 || r.nLow <= 0 || r.nClose <= 0) continue;
      if (kept.empty() || kept.back().nTime != r.nTime) {
        // Of two records with one time the later replaces the kept one, unless bit 0x08 of its
        // byte 33 is set; then the earlier one stays.
        kept.push_back(r);
      } else if (!(reinterpret_cast<const BYTE*>(&r)[33] & 0x08)) {
        kept.back() = r;
      }
    }
    KLineRecord* merged = new (std::nothrow) KLineRecord[std::max<size_t>(kept.size(), 1)];
    if (merged == nullptr) return;  // the old store stays
    if (!kept.empty()) memcpy(merged, kept.data(), sizeof(KLineRecord) * kept.size());
    delete[] m_raw;
    m_raw = merged;
    m_nRawCount = (int)kept.size();
  }
  // Has to be read before m_nBarCount is replaced, because the page anchor is moved by the
  // difference.
  const int oldCount = m_nBarCount;
  KLineHolder* built = GetHisDataRecords(m_raw, m_nRawCount, &m_block, 0, 0);
  // If nothing could be built, the bars shown so far stay in place.
  if (built && built->pRecords && built->nCount > 0) {
    DetailBarRecord* bars = new (std::nothrow) DetailBarRecord[built->nCount]();
    if (bars != nullptr) {
      for (int i = 0; i < built->nCount; ++i) bars[i].bar = built->pRecords[i];
      delete[] m_bars;
      m_bars = bars;
      m_nBarCount = built->nCount;
    }
  }
  // Older bars push the known ones down, so the anchor moves with them and then one further up, to
  // the record just above the page that was left. Leaving a page that began at 51, with 100 older
  // bars arriving, gives 51 + 100 - 1 = 150, which was record 50 before.
  if (m_nPageAnchor != -1) m_nPageAnchor = m_nPageAnchor + m_nBarCount - oldCount - 1;
  for (int i = 0; i < m_nBarCount; ++i) {
    // Five bars are needed for an average, so the first four show their own close and volume.
    if (i < 4) {
      m_bars[i].nAvgClose = m_bars[i].bar.nClose;
      m_bars[i].nAvgVolume = (int)m_bars[i].bar.nVolume;
      continue;
    }
    // The sums are 64 bits wide because five volumes can exceed an int. Closes of 10, 11, 12, 13
    // and 14 give 12 for the fifth bar.
    long long close = 0, volume = 0;
    for (int k = i - 4; k <= i; ++k) close += m_bars[k].bar.nClose, volume += m_bars[k].bar.nVolume;
    m_bars[i].nAvgClose = (int)(close / 5);
    m_bars[i].nAvgVolume = (int)(volume / 5);
  }
  InitializeRows(0x100000, m_nBarCount);
  // Finds the page that now holds the anchored record, so that the user stays at the same bars
  // although the page numbers have shifted.
  if (m_nPageAnchor > 0) {
    for (int p = 0; p < m_nPageCount; ++p) {
      const GridPage* page = GetPage(p);
      if (page && m_nPageAnchor >= page->first && m_nPageAnchor <= page->last) {
        if (p != m_nCurPage) {
          m_nCurPage = p;
          FillRange(GetCurrentPage());
          SetScrollPosRaw(p);
        }
        break;
      }
    }
  }
}

// Stamps go through DWORD so that those above 2^31 do not sort as negative, and the change is
// subtracted in double so that it cannot overflow.
double CGridTechDetail::SortValue(const DetailBarRecord& b, int id) const {
  switch (id) {
    case 11020: return (double)(DWORD)b.bar.nTime;
    case 11021: return (double)b.bar.nClose - b.bar.nOpen;
    case 11022: return b.bar.nOpen;
    case 11023: return b.bar.nHigh;
    case 11024: return b.bar.nLow;
    case 11025: return b.bar.nClose;
    case 11026: return (double)b.bar.nVolume;
    case 11027: return b.nAvgClose;
    case 11028: return b.nAvgVolume;
    default: return 0;
  }
}

// Reorders whole records, so the averages travel with their bars and are not recomputed in the
// sorted order. The next successful AddBars builds m_bars anew from m_raw.
void CGridTechDetail::SortDetailRecords(int id) {
  if (m_nBarCount >= 1) {
    std::vector<void*> items(m_nBarCount);
    std::vector<double> values(m_nBarCount);
    for (int i = 0; i < m_nBarCount; ++i) items[i] = &m_bars[i], values[i] = SortValue(m_bars[i], id);
    SortByValues(items.data(), values.data(), m_nBarCount, m_bSortAscending);
    DetailBarRecord* sorted = new DetailBarRecord[m_nBarCount]();
    // The items point into m_bars, so the copy must be complete before the old array is deleted.
    for (int i = 0; i < m_nBarCount; ++i) sorted[i] = *static_cast<DetailBarRecord*>(items[i]);
    delete[] m_bars;
    m_bars = sorted;
  }
  FillRange(GetCurrentPage());
}

BOOL CGridTechDetail::FillDetailRow(int row, int index, int unit, int decimals, int reference) {
  const DetailBarRecord* b = GetBar(index - m_nFixedRows);
  if (b == nullptr) return FALSE;
  char text[64];
  const DWORD t = (DWORD)b->bar.nTime;
  // Periods 1 to 5 carry minute stamps: 2405311430 modulo 100000000 leaves 5311430, printed as
  // 05/31 14:30. Other periods carry dates, so 20240531 becomes 2024/05/31.
  if (m_nPeriod >= 1 && m_nPeriod <= 5) {
    const DWORD mmddhhmm = t % 100000000u;
    snprintf(text, sizeof text, "%02u/%02u %02u:%02u", mmddhhmm / 1000000u, mmddhhmm / 10000u % 100u,
             mmddhhmm / 100u % 100u, mmddhhmm % 100u);
  } else {
    snprintf(text, sizeof text, "%04u/%02u/%02u", t / 10000u, t / 100u % 100u, t % 100u);
  }
  SetDetailText(row, 11020, text);
  // The change is the bar's close against its own open, while the four prices below are formatted
  // against the stock's reference price.
  FormatLongText(b->bar.nClose - b->bar.nOpen, 0, unit, (short)decimals, text);
  SetDetailText(row, 11021, text);
  const int prices[4] = {b->bar.nOpen, b->bar.nHigh, b->bar.nLow, b->bar.nClose};
  for (int k = 0; k < 4; ++k) {
    FormatLongText(prices[k], reference, unit, (short)decimals, text);
    SetDetailText(row, 11022 + k, text);
  }
  FormatDoubleText((double)b->bar.nVolume, 0, 1, 0, text);
  SetDetailText(row, 11026, text);
  FormatLongText(b->nAvgClose, 0, unit, (short)decimals, text);
  SetDetailText(row, 11027, text);
  FormatLongText(b->nAvgVolume, 0, 1, 0, text);
  SetDetailText(row, 11028, text);
  return TRUE;
}

void CGridTechDetail::OnScrolled(int, int) {
  if (m_bMoreWanted) RequestNow(-1, -1, 1, 0);
}

// Turns the page and asks for older bars when the beginning comes near. The anchor is taken from
// the page being left, before m_nCurPage changes, because AddBars needs it when the reply arrives.
void CGridTechDetail::OnPageKey(UINT key) {
  const GridPage* current = GetCurrentPage();
  m_nPageAnchor = current ? current->first : -1;
  int page = m_nCurPage;
  switch (key) {
    case VK_PRIOR:
      page = std::max(page - 1, 0);
      // Asks while one older page is still in hand, so that bars can arrive before the user
      // reaches the first page.
      if (page <= 1) m_bMoreWanted = TRUE;
      break;
    case VK_NEXT:
      page = std::min(page + 1, std::max(m_nPageCount - 1, 0));
      break;
    case VK_END:
      page = std::max(m_nPageCount - 1, 0);
      break;
    case VK_HOME:
      m_bMoreWanted = TRUE;
      page = 0;
      break;
    default:
      return;
  }
  m_nCurPage = page;
  FillRange(GetCurrentPage());
  SetScrollPosRaw(page);
  // Comes last, after the page has been filled and the scroll position set; it sends a request
  // only if m_bMoreWanted is set.
  OnScrolled(0, 0);
}
