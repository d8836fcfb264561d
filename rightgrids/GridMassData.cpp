// The large-order pane and its grid.
#include "rightgrids/GridMassData.h"

#include <algorithm>
#include <cstring>

#include "app/MainFrm.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "globals/Messages.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/PacketFields.h"
#include "market/MarketTable.h"
#include "market/MarketType.h"
#include "pageframe/FrameUtilities.h"
#include "pageframe/HostRoles.h"
#include "market/StockFind.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "rightgrids/GridBuySellOrder.h"
#include "uikit/TevButton.h"

// Lists large trades of a stock's whole market and frames the list with a strip that names the
// volume range. The pane asks its grid to reload, the grid builds one request per market change,
// and the answer or a later push is filtered by the class range into rows. A row is an owned copy
// of the stock's record plus a map of text cells keyed by column id, and both are found through
// the copy's address. Rows are then sorted and the columns fitted to the pane. Class changes are
// stored in the profile and force a new request.
IMPLEMENT_DYNCREATE(CGridMassData, CGridReportAnalysisBase)
IMPLEMENT_DYNCREATE(CDefMassData, CDefRightBase)

BEGIN_MESSAGE_MAP(CGridMassData, CGridReportAnalysisBase)
  ON_WM_CREATE()
  ON_WM_TIMER()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDefMassData, CDefRightBase)
  ON_WM_CREATE()
END_MESSAGE_MAP()

namespace {

// In milliseconds, so the reload comes 100 seconds after the window is created.
constexpr UINT kMassRefresh = 100000;  // one reload this long after the pane appears
// The strip is at least the class button's height, and as tall as a line of its font with a pixel
// above and below: the grid's header starts under the text, not over it.
constexpr int kStripHeight = 16;
// MoveGrid and DrawBackground both take the height from here, so the grid starts exactly where the
// painted strip ends. A font of height 12 without leading gives 14, raised to 16; one of height 18
// gives 20. Without a window or font the result is 20.
int MassStripHeight(CWnd* pane) {
  CFont* font = GridFont("报表字段文本");
  if (pane == nullptr || !::IsWindow(pane->m_hWnd) || font == nullptr) return kStripHeight + 4;
  CClientDC dc(pane);
  CFont* old = dc.SelectObject(font);
  TEXTMETRIC metric{};
  dc.GetTextMetrics(&metric);
  dc.SelectObject(old);
  return std::max(kStripHeight, (int)(metric.tmHeight + metric.tmExternalLeading) + 2);
}
// Column ids in display order. The answer and push handlers write cells for 11000, 10049, 10052
// and 11006; 10047 gets no cell from them.
constexpr int kMassColumns[] = {11000, 10047, 10049, 10052, 11006};
// Added to each measured text width, and taken off again when the header captions are wrapped.
constexpr int kMassCellPadding = 6;  // the text band's 2 + 3 pixels and the grid line

// Copies the bytes instead of casting the pointer, because packet fields can lie at addresses not
// aligned for their type.
template <class T>
T MassField(const BYTE* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

// Formats against the previous close. The first character of the result is a marker rather than a
// digit: OnMassPush copies it to the volume, and FitColumnsToPane leaves it out when measuring.
CString MassPriceText(const CStockInfo& stock, int price) {
  char text[48];
  FormatLongText(price, stock.m_nPrevClose, GetPriceUnitOfCode(&stock.m_code), GetDisplayPriceDecimals(&stock.m_code),
                 text);
  return text;
}

// The formatter is handed an int, so larger counts are capped first: 3000000000 becomes 2147483646
// instead of wrapping to a negative number.
CString MassCountText(long long value) {
  char text[48];
  FormatLongText((int)std::min<long long>(value, 0x7FFFFFFE), 0, 1, 0, text);
  return text;
}

// Reuses the cell already stored under the id or adds a new one, which then belongs to the map.
// The second text and the mark are reset so that nothing from an earlier use stays behind.
void PutMassCell(StockResultMap* map, int id, const CString& text) {
  ByteTwoTexts* cell = nullptr;
  if (!map->Lookup(id, cell) || cell == nullptr) {
    cell = new ByteTwoTexts;
    map->SetAt(id, cell);
  }
  cell->first = text;
  cell->second.Empty();
  cell->mark = 0;
}

// The market a large-order list is asked for: indices and bonds list with the market's A shares.
WORD MassRequestMarket(WORD type) {
  // The low four bits select the kind and the rest the market: 0x1103 is asked for as 0x1101,
  // while 0x1102 goes out unchanged.
  const int kind = type & 0xF;
  return (kind == 0 || kind == 3 || kind == 4) ? (WORD)((type & 0xFFF0) | 1) : type;
}

}  // namespace

// ---- the grid

CGridMassData::CGridMassData() {
  // Starts from the classes that CDefMassData::OnCommand stored in the profile, or 4 and 8 when
  // there are none. The check runs on the ints, before they are narrowed to SHORT.
  SetDisplayName("[个股-右小图单]");
  int lower = 4, upper = 8;
  if (CWinApp* app = AfxGetApp()) {
    lower = (int)app->GetProfileInt("UserData", "MassClassBegin", 4);
    upper = (int)app->GetProfileInt("UserData", "MassClassEnd", 8);
  }
  // A stored pair the class dialogs would refuse (one past 16 bits would wrap) gives the defaults.
  if (CheckMassClasses(lower, upper)) lower = 4, upper = 8;
  m_block.lower = (SHORT)lower;
  m_block.upper = (SHORT)upper;
}

CGridMassData::~CGridMassData() {
  UnregisterCommDataWindow(this);  // the window may be gone already; the list must still forget it
  ClearResults(TRUE, -1);
}

int CGridMassData::OnCreate(LPCREATESTRUCT cs) {
  if (CGridReportAnalysisBase::OnCreate(cs) == -1) return -1;
  RegisterCommDataWindow(this);
  // The object's address is the timer id, which lets OnTimer tell this timer from those of the
  // base class.
  m_refreshTimer = SetTimer((UINT_PTR)this, kMassRefresh, nullptr);
  return 0;
}

void CGridMassData::OnTimer(UINT_PTR id) {
  if (id != (UINT_PTR)this || m_refreshTimer == 0) return CGridReportAnalysisBase::OnTimer(id);
  // Stopped before anything else, so the reload happens once. Clearing the member also sends a
  // late tick with this id to the base class.
  KillTimer(m_refreshTimer);
  m_refreshTimer = 0;
  CFrameWnd* frame = GetParentFrame();
  auto* main = DYNAMIC_DOWNCAST(CMDIFrameWnd, AfxGetMainWnd());
  // A hidden pane, or one in an MDI child that is not active, skips the reload altogether; the
  // timer is not set again.
  if (IsWindowVisible() && (!main || !frame || main->MDIGetActive() == frame)) Reload(1);
}

// Changes the range only. Rows already listed stay as they are until the caller also calls Reload
// with a force value.
void CGridMassData::SetClasses(SHORT lower, SHORT upper) {
  m_block.lower = lower;
  m_block.upper = upper;
}

void CGridMassData::SetupColumns(LPCSTR name) {
  DeleteColumns(-1, -1);
  for (int id : kMassColumns) AddColumnById(id);
  CQvGridTable::SetupColumns(name);
  // The grid keeps at least one row, and that row is fixed, so the captions have a place before
  // any data arrives.
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
}

// The container's stock wins; the active child frame's current stock is the fallback, for instance
// when the grid's parent is not a right-panel container. May return null.
CStockInfo* CGridMassData::GetShownStock() {
  if (auto* container = DYNAMIC_DOWNCAST(CDefRightBase, GetParent()))
    if (container->GetStock()) return container->GetStock();
  auto* frame = dynamic_cast<CQvChildFrame*>(GetActiveChildFrame());
  return frame ? frame->GetCurrentStock() : nullptr;
}

BYTE* CGridMassData::BuildRequests(int*, BYTE serial, SHORT* length, int, CPtrArray*, CPtrArray*, CShortArray*) {
  return BuildMassRequest(GetShownStock(), serial, length, FALSE);
}

// Building a packet has side effects: it empties the list and records the market, so a second
// unforced call for the same market returns null. Call it only when the packet will really be
// sent.
BYTE* CGridMassData::BuildMassRequest(const CStockInfo* stock, BYTE serial, SHORT* size, BOOL force) {
  if (size) *size = 0;
  if (m_block.lower == 0 || stock == nullptr) return nullptr;
  const WORD market = stock->m_code.wMarketType;
  if (!force && m_lastMarket == (int)market) return nullptr;
  // The results go before the records, since their keys are the addresses of those records.
  ClearResults(TRUE, -1);
  m_records.clear();
  if (::IsWindow(m_hWnd)) InitializeRows(0x100000, 0);
  m_block.requested = 1;
  m_lastMarket = market;
  // The parentheses zero the packet, so bytes not written below, such as the last six, go out as
  // 0.
  BYTE* packet = new BYTE[MASS_REQUEST_SIZE]();
  const WORD type = 0x0901;
  const DWORD requester = RequesterId();
  const SHORT units = 18;
  memcpy(packet, &type, 2);
  packet[2] = serial;
  memcpy(packet + 4, &requester, 4);
  memcpy(packet + 8, &stock->m_code, 8);
  memcpy(packet + 16, &units, 2);
  // The statistics are blanked in a copy; the member keeps those of the last answer.
  MassClassBlock block = m_block;
  memset(block.statistics, 0, sizeof block.statistics);
  // The block takes bytes 20 to 155, so the market word follows directly at 156.
  memcpy(packet + 20, &block, sizeof block);
  // The packet carries the mapped market, but m_lastMarket keeps the stock's own type, which is
  // what the next call compares.
  const WORD asked = MassRequestMarket(market);
  memcpy(packet + 156, &asked, 2);
  if (size) *size = MASS_REQUEST_SIZE;
  return packet;
}

// Any nonzero force skips the same-market test. When no packet is built nothing is sent and the
// list stays as it was, though a serial has been used up.
void CGridMassData::Reload(int force) {
  CStockInfo* stock = GetShownStock();
  if (stock == nullptr) return;
  const BYTE serial = (BYTE)NextRequestSerial(1);
  SHORT size = 0;
  BYTE* packet = BuildMassRequest(stock, serial, &size, force);
  if (packet == nullptr) return;
  CPtrArray packets, stocks;
  CShortArray lengths;
  packets.Add(packet);
  lengths.Add(size);
  SendPackets(serial, packets, lengths, stocks, 2);
}

void CGridMassData::OnAnswer(const CommNotice* notice) {
  // At least 20 bytes are required, which covers the type word and the requester id read below.
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nTotal < 20) return;
  const BYTE* packet = notice->pData;
  const WORD type = PacketWord(packet);
  // Pushes are taken before the requester test because they carry 0x0A01 at offset 4 where an
  // answer carries the requester id.
  if (type == 0x0A01) {
    OnMassPush(packet, notice->nTotal);
    return;
  }
  // Drops answers to requests made by other windows.
  if (type != 0x0901 || MassField<DWORD>(packet + 4) != RequesterId()) return;
  OnMassAnswer(packet, notice->nTotal);
}

// An index below the record count overwrites that record in place, any other index appends.
// Records sit behind unique_ptr so their addresses survive growth of the vector; m_results and
// m_rowStocks hold those raw addresses.
StockResultMap* CGridMassData::AddRow(const CStockInfo& stock, size_t index) {
  if (index < m_records.size()) {
    *m_records[index] = stock;
  } else {
    m_records.push_back(std::make_unique<CStockInfo>(stock));
    index = m_records.size() - 1;
  }
  CStockInfo* row = m_records[index].get();
  StockResultMap* map = FindResults(row);
  if (map == nullptr) {
    map = new StockResultMap;
    map->InitHashTable(17);
    m_results.SetAt(row, map);
  }
  // Leading empty entries stand for the fixed rows, so that a position in m_rowStocks equals a
  // grid row number.
  if (m_rowStocks.GetSize() == 0) m_rowStocks.SetSize(std::max(m_nFixedRows, 1));
  m_rowStocks.Add(row);
  return map;
}

void CGridMassData::ShowRows() {
  if (!::IsWindow(m_hWnd)) return;
  // The count passed on leaves out the fixed rows: 13 entries with one fixed row make 12 data
  // rows.
  InitializeRows(0x200000, (int)(m_rowStocks.GetSize() - std::max(m_nFixedRows, 1)));
  // A shorter list can leave the focus past the end, so it moves to the last row, but not up into
  // the fixed ones.
  if (m_focus.row >= m_nRows) m_focus = CQvCellId(std::max(m_nFixedRows, m_nRows - 1), m_focus.col);
  m_bSortAscending = TRUE;
  // Pushed rows are appended at the end, so the list is sorted by time again after each batch.
  SortByColumn(11000);
  FitColumnsToPane();
}

CFont* CGridMassData::GetCustomFont() { return GridFont("右边小图表格字体"); }

// The rows on screen decide the widths, so the columns are fitted again after a page is filled.
void CGridMassData::FillRange(const GridPage* page) {
  CGridReportAnalysisBase::FillRange(page);
  FitColumnsToPane();
}

// Measures captions and visible cells, shares out the client width, then sets the header height.
// It redraws only when a width or the header height changed, so repeated calls with the same
// contents cause no repaint.
void CGridMassData::FitColumnsToPane() {
  const int columns = std::min<int>(m_nCols, (int)m_colWidths.GetSize());
  if (columns <= 0 || m_nRows < 1 || !::IsWindow(m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  const int width = std::max(0, client.Width() - 2);
  if (width == 0) return;
  CClientDC dc(this);
  // What each column needs for its texts on screen (without the colour marker), and for its caption
  // on one line or wrapped onto two.
  std::vector<int> cells(columns, 0), oneLine(columns, 0), twoLines(columns, 0);
  const int top = std::max(GetTopLeftNonFixedCell().row, m_nFixedRows);
  // One row beyond the visible count is measured too, within the end of the grid.
  const int last = std::min(m_nRows, top + GetVisibleRowCount() + 1);
  for (int c = 0; c < columns; ++c) {
    CFont* old = dc.SelectObject(GetCellFont(0, c));
    const CString caption = GetItemText(0, c);
    oneLine[c] = (int)dc.GetTextExtent(caption).cx + kMassCellPadding;
    // Lengths are in bytes. A caption of three double-byte characters has 6: 6 / 2 + 1 = 4, so the
    // first line gets two characters and the second gets one.
    const int half = (caption.GetLength() / 2 + 1) / 2 * 2;  // whole double-byte characters
    twoLines[c] = (int)std::max(dc.GetTextExtent(caption.Left(half)).cx, dc.GetTextExtent(caption.Mid(half)).cx) +
                  kMassCellPadding;
    for (int r = top; r < last; ++r) {
      CString text = GetItemText(r, c);
      if (!text.IsEmpty() && strchr("+- ", text[0])) text = text.Mid(1);
      if (text.IsEmpty()) continue;
      dc.SelectObject(GetCellFont(r, c));
      cells[c] = std::max(cells[c], (int)dc.GetTextExtent(text).cx + kMassCellPadding);
    }
    dc.SelectObject(old);
  }
  auto sum = [&](const std::vector<int>& captions) {
    int total = 0;
    for (int c = 0; c < columns; ++c) total += std::max(cells[c], captions[c]);
    return total;
  };
  // Captions stay on one line if the columns then fit the pane; otherwise each column needs room
  // only for the wider half of its caption.
  const std::vector<int>& captions = sum(oneLine) <= width ? oneLine : twoLines;
  std::vector<int> need(columns);
  for (int c = 0; c < columns; ++c) need[c] = std::max(cells[c], captions[c]);
  const int total = sum(captions);
  // Room to spare goes to every column alike; too little room takes from each by its share.
  std::vector<int> widths(columns);
  int used = 0;
  for (int c = 0; c < columns; ++c) {
    // With five columns and needs of 200 in a width of 250, each column gains 10. With needs of
    // 250 in a width of 200, a column needing 50 gets 40. The product is taken in 64 bits to avoid
    // overflow.
    widths[c] = total <= width ? need[c] + (width - total) / columns : (int)((long long)need[c] * width / total);
    used += widths[c];
  }
  // Integer division leaves a few pixels over; the last column takes them so that the widths add
  // up to the pane exactly.
  widths[columns - 1] += width - used;
  bool changed = false;
  for (int c = 0; c < columns; ++c) {
    changed |= (int)m_colWidths[c] != widths[c];
    m_colWidths[c] = (DWORD)widths[c];
  }
  // The header row is as tall as its captions in their columns.
  int header = 0;
  for (int c = 0; c < columns; ++c) {
    CFont* old = dc.SelectObject(GetCellFont(0, c));
    // Wraps at the width left for text after padding, and never at zero, even in a very narrow
    // pane.
    CRect text(0, 0, std::max(1, widths[c] - kMassCellPadding), 0);
    dc.DrawText(GetItemText(0, c), text, DT_WORDBREAK | DT_CALCRECT | DT_NOPREFIX);
    dc.SelectObject(old);
    header = std::max(header, (int)text.Height() + 4);
  }
  if (header > 4 && GetRowHeight(0) != header) SetRowHeight(0, header), changed = true;
  if (!changed) return;
  ResetScrollBars();
  InvalidateGrid();
}

// Replaces the whole list, including rows pushed since the request. An answer that is too short or
// has no items returns before anything is cleared.
void CGridMassData::OnMassAnswer(const BYTE* packet, int total) {
  if (packet == nullptr || total < MASS_ANSWER_ITEMS_AT) return;
  const int count = MassField<int>(packet + MASS_ANSWER_COUNT_AT);
  if (count < 1) return;
  // The 128 bytes from offset 16 end at 144, where the item count starts.
  memcpy(m_block.statistics, packet + 16, sizeof m_block.statistics);
  ClearResults(TRUE, -1);
  // Never more items than the answer holds.
  const int items = std::min(count, (total - MASS_ANSWER_ITEMS_AT) / MASS_ANSWER_ITEM);
  // Volumes here are compared in hands: classes 4 and 8 keep 400 up to 799.
  const int lower = m_block.lower * 100, upper = m_block.upper * 100;
  size_t kept = 0;
  for (int i = 0; i < items; ++i) {
    const BYTE* item = packet + MASS_ANSWER_ITEMS_AT + (size_t)i * MASS_ANSWER_ITEM;
    const int minute = MassField<int>(item);
    CodeInfo code;
    memcpy(&code, item + 4, sizeof code);
    const int price = MassField<int>(item + 12), volume = MassField<int>(item + 16), trades = MassField<int>(item + 20);
    if (volume < lower || volume >= upper) continue;
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (stock == nullptr) continue;
    // The index advances only for items that pass the filter, so rows have no gaps and existing
    // records are reused from the front.
    StockResultMap* map = AddRow(*stock, kept++);
    PutMassCell(map, 11000, CGridBuySellOrder::FormatSnapshotTime(stock, minute));
    PutMassCell(map, 10049, MassPriceText(*stock, price));
    CString hands = MassCountText(volume);
    // Replaces the marker in front of the number, not a digit.
    if (!hands.IsEmpty()) hands.SetAt(0, '+');
    PutMassCell(map, 10052, hands);
    // Counts outside 1 to 999998 are shown as an empty cell.
    PutMassCell(map, 11006, trades > 0 && trades <= 999998 ? MassCountText(trades) : CString());
  }
  // Frees the records left over from a longer previous list.
  m_records.resize(kept);
  ShowRows();
}

// Adds to the list instead of replacing it. Items start at offset 18 and take 20 bytes each, and
// the count is limited to what the packet holds.
int CGridMassData::OnMassPush(const BYTE* packet, int total) {
  if (packet == nullptr || total < 18 || MassField<DWORD>(packet + 4) != 0x0A01) return 0;
  const int count = MassField<SHORT>(packet + 16);
  if (count < 1) return 0;
  const int items = std::min(count, (total - 18) / MASS_PUSH_ITEM);
  // Negative classes are raised to 0 before the conversion, as they would otherwise turn into huge
  // unsigned limits.
  const unsigned lower = (unsigned)std::max<int>(m_block.lower, 0) * 100u;
  const unsigned upper = (unsigned)std::max<int>(m_block.upper, 0) * 100u;
  int added = 0;
  for (int i = 0; i < items; ++i) {
    const BYTE* item = packet + 18 + (size_t)i * MASS_PUSH_ITEM;
    CodeInfo code;
    memcpy(&code, item, sizeof code);
    const int minute = MassField<SHORT>(item + 10), price = MassField<int>(item + 12);
    const DWORD shares = MassField<DWORD>(item + 16);
    // Pushes carry shares, so they are scaled to hundreds for the filter: 45000 shares give 450,
    // inside 400 to 799.
    const unsigned hundreds = shares / 100u;
    if (hundreds < lower || hundreds >= upper) continue;
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (stock == nullptr) continue;
    // The current size as index makes AddRow append.
    StockResultMap* map = AddRow(*stock, m_records.size());
    PutMassCell(map, 11000, CGridBuySellOrder::FormatSnapshotTime(stock, minute));
    const CString priceText = MassPriceText(*stock, price);
    PutMassCell(map, 10049, priceText);
    // The displayed volume uses the stock's own hand size, with 1 for market group 0x4000 and 100
    // when the lookup gives nothing positive.
    int hand = (stock->m_code.wMarketType & 0xF000) == 0x4000 ? 1 : GetHandSize(&stock->m_code, 0);
    if (hand <= 0) hand = 100;
    CString volume = MassCountText(shares / (DWORD)hand);
    // The volume takes over the price's marker, so both cells carry the same sign.
    if (!volume.IsEmpty() && !priceText.IsEmpty()) volume.SetAt(0, priceText[0]);
    PutMassCell(map, 10052, volume);
    ++added;
  }
  // Without a visible window the rows are still stored and counted, but the grid is not laid out
  // here.
  if (added > 0 && ::IsWindow(m_hWnd) && IsWindowVisible()) ShowRows();
  return added;
}

void CGridMassData::ShowContextMenu(int x, int y, const CQvCellId&) {
  static const struct {
    UINT id;
    const char* text;
  } kEntries[] = {{40001, "明细"},     {40002, "分价图"},   {40003, "走势图"},    {40004, "大盘指数"},
                  {40034, "相关数值"}, {40030, "财务数据"}, {40032, "除权/配股"}, {40008, "成本分布"}};
  CTevMenu menu;
  menu.CreatePopupMenu();
  for (const auto& entry : kEntries) menu.AppendMenu(MF_STRING, entry.id, entry.text);
  CPoint at(x, y);
  ClientToScreen(&at);
  // The main window is the menu's owner, so the chosen command goes there and not to this grid.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, AfxGetMainWnd());
}

void CGridMassData::OnLButtonDblClk(UINT flags, CPoint point) {
  const CQvCellId cell = GetCellFromPt(point);
  if (!IsValid(cell)) return CGridReportAnalysisBase::OnLButtonDblClk(flags, point);
  // A double click on the header row opens nothing.
  if (cell.row < m_nFixedRows) return;
  CStockInfo* row = GetRowStock(m_focus.row);
  if (row == nullptr) return;
  // The host window (the large-order dialog) may open the row itself, as on Enter.
  if (CWnd* host = GetHostWindow()) {
    // Imitates the key notice for Enter: the message is in slot 1 and the key in slot 2, where
    // CDefMassData::OnGridKey reads it. A nonzero reply means the host has dealt with the row.
    int record[7] = {0, WM_KEYDOWN, VK_RETURN, 0, 0, 0, 0};
    if (host->SendMessage(g_nMsgParent, (WPARAM)this, (LPARAM)record)) return;
  }
  OpenRowStock(row);
}

BOOL CGridMassData::OpenFocusStock() { return OpenRowStock(GetFocusStock()); }

// Returns FALSE when there is no row, no active child frame, or no such code in the market tables.
BOOL CGridMassData::OpenRowStock(const CStockInfo* row) {
  CFrameWnd* frame = row ? GetActiveChildFrame() : nullptr;
  if (frame == nullptr) return FALSE;
  // The row holds a copy: the market tables' own record is the one pages show.
  CStockInfo* stock = FindStockByCode(&row->m_code, FALSE);
  if (stock == nullptr) return FALSE;
  // A local scope is enough because SendMessage returns only after the frame has handled it.
  StockScope scope;
  scope.Clear();
  scope.SetCode(&stock->m_code);
  // The name is measured with strnlen since it may fill its array without a terminating zero.
  if ((stock->m_code.wMarketType & 0xFFF0) == MARKET_SECTOR) {
    // A sector index opens its sector's report (by the sector's name) rather than a chart.
    scope.SetName(CString(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName)));
    frame->SendMessage(g_nMsgCompileDragData, 0x1005, (LPARAM)&scope);
    return TRUE;
  }
  frame->SendMessage(g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  return TRUE;
}

// ---- the pane

CDefMassData::~CDefMassData() { DestroyGrid(); }

int CDefMassData::OnCreate(LPCREATESTRUCT cs) {
  if (CDefRightBase::OnCreate(cs) == -1) return -1;
  auto* button = new CTevButton;
  // The id lies inside the range OnCommand accepts, so a click opens the class dialog. If the
  // button cannot be created, the pane carries on without it.
  if (!button->Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(1, 0, 16, 16), this, MASS_CLASS_BUTTON)) {
    delete button;
    return 0;
  }
  button->SetBitmaps(MAKEINTRESOURCE(10105));
  button->SetTooltipText("大单级别设置");
  m_classButton = button;
  return 0;
}

// Also run by the destructor, so it must bear a second call: the button pointer is cleared once
// the button is deleted.
void CDefMassData::DestroyGrid() {
  CDefRightBase::DestroyGrid();
  if (m_classButton) {
    if (::IsWindow(m_classButton->m_hWnd)) m_classButton->DestroyWindow();
    delete m_classButton;
    m_classButton = nullptr;
  }
}

CQvGridTable* CDefMassData::CreateGrid() {
  if (m_grid) return m_grid;
  auto* grid = new CGridMassData;
  // Created with an empty rectangle; MoveGrid gives it its place below the strip. The new grid is
  // returned without being stored in m_grid here.
  if (!grid->Create(CRect(0, 0, 0, 0), this, 1001, 0x50810000)) {
    delete grid;
    return nullptr;
  }
  CQvGridCreateParam param = CQvGridCreateParam::FromColumnSet();
  grid->Initialize(&param);
  return grid;
}

INT_PTR CDefMassData::EnsureGrid(CStockInfo* stock) {
  const INT_PTR grid = CDefRightBase::EnsureGrid(stock);
  // A stock of the market shown asks for nothing.
  if (auto* mass = DYNAMIC_DOWNCAST(CGridMassData, m_grid)) mass->Reload(0);
  return grid;
}

void CDefMassData::MoveGrid(const RECT& rect) {
  if (!m_grid || !::IsWindow(m_grid->m_hWnd)) return;
  const int top = rect.top + MassStripHeight(this);
  // A pane lower than the strip gives the grid height 0 instead of a negative one.
  m_grid->MoveWindow(rect.left, top, rect.right - rect.left, std::max(0, (int)rect.bottom - top), TRUE);
  if (auto* grid = DYNAMIC_DOWNCAST(CGridMassData, m_grid)) grid->FitColumnsToPane();
}

CString CDefMassData::GetStripText() const {
  auto* grid = DYNAMIC_DOWNCAST(CGridMassData, m_grid);
  if (grid == nullptr) return CString();
  CString text;
  text.Format(" >= %i手 < %i手的大单", grid->GetClassBlock().lower * 100, grid->GetClassBlock().upper * 100);
  return text;
}

void CDefMassData::DrawBackground(CDC* dc, const RECT& rect) {
  if (!m_grid || !dc) return;
  CFont* font = GridFont("报表字段文本");
  CFont* old = font ? dc->SelectObject(font) : nullptr;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GridColor("报表表头文本"));
  // The strip's left keeps the class button.
  const int height = MassStripHeight(this);
  dc->FillSolidRect(CRect(rect.left, rect.top, rect.right, rect.top + height), GridColor("背景"));
  // The text starts 20 pixels in, clear of the button, which ends at 16.
  CRect strip(rect.left + 20, rect.top + 1, rect.right, rect.top + height);
  const CString text = GetStripText();
  dc->DrawText(text, strip, DT_LEFT | DT_TOP | DT_SINGLELINE);
  if (old) dc->SelectObject(old);
}

// Serves two kinds of call, told apart by wParam: the grid's own pointer means a key record,
// PANE_LARGE_ORDERS means a query for the pane's request packet.
LRESULT CDefMassData::OnGridKey(WPARAM wParam, LPARAM lParam) {
  auto* grid = DYNAMIC_DOWNCAST(CGridMassData, m_grid);
  if (grid && wParam == (WPARAM)m_grid && lParam) {
    int* record = reinterpret_cast<int*>(lParam);
    const int key = record[2];
    if (key == VK_UP || key == VK_DOWN) {
      // The grid pages instead of moving one row.
      record[2] = key == VK_UP ? VK_PRIOR : VK_NEXT;
      return 0;
    }
    // The range from VK_PRIOR to VK_HOME covers Page Up, Page Down, End and Home. These keys go to
    // the page's view; without a live view, 0 leaves them to the grid.
    if (key == VK_RETURN || (key >= VK_PRIOR && key <= VK_HOME) || key == VK_F1 || key == VK_F2 || key == VK_F5) {
      auto* frame = dynamic_cast<CQvChildFrame*>(GetActiveChildFrame());
      CView* view = frame ? frame->GetCutPageView() : nullptr;
      if (!view || !::IsWindow(view->m_hWnd)) return 0;
      view->SendMessage(WM_KEYDOWN, (WPARAM)key, 0);
      return 1;
    }
    return CDefRightBase::OnGridKey(wParam, lParam);
  }
  const auto* query = reinterpret_cast<const PaneRequestQuery*>(lParam);
  if (grid && query && wParam == PANE_LARGE_ORDERS && query->pane == PANE_LARGE_ORDERS) {
    const int serial = query->serial ? *query->serial : 0;
    // The packet pointer travels back as the result, and the asker then owns it. It is null when
    // the market is already listed.
    return (LRESULT)grid->BuildMassRequest(query->stock ? *query->stock : nullptr, (BYTE)serial, query->size, FALSE);
  }
  return CDefRightBase::OnGridKey(wParam, lParam);
}

BOOL CDefMassData::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (id >= 4096 && id <= 4352) {
    auto* grid = DYNAMIC_DOWNCAST(CGridMassData, m_grid);
    if (grid == nullptr) return TRUE;
    SHORT lower = grid->GetClassBlock().lower, upper = grid->GetClassBlock().upper;
    // Leaving the dialog without OK changes neither the grid nor the profile.
    if (Host<CDialogHost>().EditLargeOrderClasses(this, &lower, &upper) != IDOK) return TRUE;
    grid->SetClasses(lower, upper);
    if (CWinApp* app = AfxGetApp()) {
      app->WriteProfileInt("UserData", "MassClassBegin", lower);
      app->WriteProfileInt("UserData", "MassClassEnd", upper);
    }
    // The new classes must be set first, because the request copies them. The force value is
    // needed since the market is unchanged.
    grid->Reload(2);
    // Repaints the strip, whose text names the range.
    Invalidate();
    return TRUE;
  }
  return CDefRightBase::OnCommand(wParam, lParam);
}
