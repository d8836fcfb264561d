/*
 * Splits long Hong Kong lists into pages and shows one page at a time under a title row whose
 * outer cells turn the pages. The derived tables turn raw bytes, a queue answer or a static
 * record, into entries in m_pageCells, and ShowPage copies the current page into m_cells for
 * display. Init has to run first, since it sets the page size and row counts that the index
 * arithmetic uses. An entry starts with a colour code and a space, which the click handlers cut
 * off before they look up a broker or a stock.
 */
#include "charts/rightpanels/DrawRHKBroker.h"

#include <algorithm>
#include <cstring>

#include "chartbase/DrawingUtilities.h"
#include "chartbase/MainDataObject.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/RequestBatch.h"
#include "charts/rightpanels/PanelRecords.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/RunLog.h"
#include "globals/Messages.h"
#include "market/HKStaticData.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "mfc/DC.h"
#include "mfc/GdiObject.h"
#include "formula/ColorSetting.h"
#include "mfc/WinThread.h"
#include "mfc/Wnd.h"

namespace {

enum : int {
  ITEM_BROKER_FIXED = 5, ITEM_BROKER_GRID = 17, ITEM_ARROW_ON = 133, ITEM_ARROW_OFF = 134,
  ITEM_RELATED_BACK = 131, ITEM_RELATED_TEXT = 132,
  FONT_BROKER_FIXED = 2003, FONT_BROKER = 2026,
};

constexpr int kMaxQueueItems = 80;
const COLORREF kBrokerTitle = RGB(206, 206, 255);

HWND MainWindow() {
  CWinThread* thread = AfxGetThread();
  CWnd* main = thread ? thread->m_pMainWnd : nullptr;
  return main ? main->GetSafeHwnd() : nullptr;
}

// The pen of colour item "横线" (its style and width).
struct GridPen {
  CPen pen;
  explicit GridPen(int style) {
    const ColorSetting* item = GetPublicData()->GetColorItem(ITEM_BROKER_GRID);
    // The width falls back to 1 when the item is missing or has no positive width. GDI keeps
    // PS_DOT dotted only at width 1; a wider pen comes out solid.
    pen.CreatePen(style, item && item->penWidth > 0 ? item->penWidth : 1, *PanelColour(ITEM_BROKER_GRID));
  }
};

}  // namespace

// One value shared by all broker tables. The broker constructor writes it, and Init and BuildPages
// read it, so the constructor has to come before both.
int& BrokerRowsPerPage() {
  static int rows = 10;
  return rows;
}

// The second modulo folds negative numbers back into range: -1 gives -1 + 3 = 2 and so '^', while
// 5 gives 2 directly.
char BrokerColourCode(int n) {
  static const char kCodes[3] = {'~', '`', '^'};
  return kCodes[((n % 3) + 3) % 3];
}

// ---- the paged base

void CDrawRHKPagedTable::ShowPage(int page) {
  // With -1 a rebuilt list stays on the page being read; if the new list is too short for that
  // page, it starts again at page 0.
  if (page == -1) {
    if (m_nPageIndex >= m_nPageCount) m_nPageIndex = 0;
    page = m_nPageIndex;
  }
  for (int i = 0; i < m_nPageSize; ++i) {
    const size_t e = (size_t)page * m_nPageSize + i;
    // The first m_nColumns cells are the title row, so the page starts one row lower. Positions
    // past the end of the list are blanked, which wipes what an earlier page left there.
    const int cell = m_nColumns + i;
    if (cell < (int)m_cells.size()) m_cells[cell] = e < m_pageCells.size() ? m_pageCells[e] : CString();
  }
  Redraw();
}

// Pages lie one after the other in m_pageCells, each stored row by row. With 4 columns and 40
// cells a page, column 5 and row 3 give 3 * 4 + 1 + 40 = 53, which is cell 13 of page 1. An index
// out of range is ignored.
void CDrawRHKPagedTable::SetPageCell(int t, int r, LPCSTR text) {
  if (m_nColumns <= 0) return;
  const long long index = (long long)r * m_nColumns + t % m_nColumns + (long long)(t / m_nColumns) * m_nPageSize;
  if (index >= 0 && index < (long long)m_pageCells.size()) m_pageCells[(size_t)index] = text;
}

// Adds to the count already there, so a fresh list needs ClearPages first. The division rounds up:
// 41 entries at 40 a page make 2 pages. One page of cells is kept even for no entries.
void CDrawRHKPagedTable::AddPages(int entries) {
  if (m_nPageSize <= 0) return;
  m_nPageCount += (std::max(0, entries) + m_nPageSize - 1) / m_nPageSize;
  m_pageCells.resize((size_t)m_nPageSize * std::max(1, m_nPageCount));
}

void CDrawRHKPagedTable::NextPage() {
  if (m_nPageIndex < m_nPageCount - 1) {
    ++m_nPageIndex;
    ShowPage(m_nPageIndex);
  }
}

void CDrawRHKPagedTable::PreviousPage() {
  if (m_nPageIndex > 0) {
    --m_nPageIndex;
    ShowPage(m_nPageIndex);
  }
}

// m_nPageIndex is left as it is, which lets ShowPage(-1) return to the same page once the new list
// is built.
void CDrawRHKPagedTable::ClearPages(int rows) {
  m_cells.assign((size_t)m_nColumns * std::max(0, rows), CString());
  m_pageCells.clear();
  m_nPageCount = 0;
}

int CDrawRHKPagedTable::OnLButtonDown(UINT, int x, int y, CWnd*) {
  const int h = HitTestCell(x, y, m_pHost, nullptr, nullptr) + 1;
  if (h <= 0) return -1;
  // The first and last cells of the title row are the arrows. Title cells between them pass
  // through like list cells, and the derived handlers drop them because their text is empty.
  if (h == 1) {
    PreviousPage();
    return 0;
  }
  if (h == m_nColumns) {
    NextPage();
    return 0;
  }
  return h;
}

BOOL CDrawRHKPagedTable::TitleBand(const RECT* clip, RECT* band) {
  RECT cell, meet;
  if (m_nUsedRows <= 0 || !GetCellRect(0, 0, &cell)) return FALSE;
  if (clip && (!IntersectRect(&meet, clip, &cell) || clip->bottom < cell.bottom)) return FALSE;
  *band = RECT{m_rcArea.left, cell.top - 1, m_rcArea.right + 4, cell.bottom};
  return TRUE;
}

void CDrawRHKPagedTable::Draw(CDC* dc, const RECT* clip) {
  CDrawRTable::Draw(dc, clip);
  RECT band;
  if (!TitleBand(clip, &band)) return;
  const int mode = dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = nullptr;
  if (CFontItem* font = PanelFont(FONT_BROKER_FIXED); font && font->font) oldFont = dc->SelectObject(font->font);
  dc->FillSolidRect(&band, m_pTitleBack ? *m_pTitleBack : *PanelColour(ITEM_RELATED_BACK));
  GridPen grid(PS_SOLID);
  CPen* oldPen = dc->SelectObject(&grid.pen);
  dc->MoveTo(m_rcArea.left, band.bottom), dc->LineTo(band.right, band.bottom);
  // The old pen goes back before grid leaves scope, because a GDI pen must not be deleted while it
  // is selected.
  dc->SelectObject(oldPen);
  const int q = (band.right - band.left - 1) / 4;
  auto text = [&](LPCSTR s, RECT r, COLORREF colour) {
    dc->SetTextColor(colour);
    dc->DrawText(s, &r, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  };
  text("<<<", RECT{band.left, band.top, band.left + q, band.bottom},
       *PanelColour(m_nPageIndex > 0 ? ITEM_ARROW_ON : ITEM_ARROW_OFF));
  text(">>>", RECT{m_rcArea.right - q, band.top, m_rcArea.right, band.bottom},
       *PanelColour(m_nPageIndex < m_nPageCount - 1 ? ITEM_ARROW_ON : ITEM_ARROW_OFF));
  text(m_strCaption, RECT{m_rcArea.left, std::max<LONG>(1, band.top + 1), m_rcArea.right, band.bottom},
       m_pTitleText ? *m_pTitleText : *PanelColour(ITEM_RELATED_TEXT));
  if (oldFont) dc->SelectObject(oldFont);
  dc->SetBkMode(mode);
}

// ---- broker queues

CDrawRHKBroker::CDrawRHKBroker(const RECT* area, int side) : CDrawRHKPagedTable(area), m_nSide((SHORT)side) {
  m_nStyle |= 0x4001000;
  m_pTitleBack = &kBrokerTitle;
  SetDisplayName("[港股-经纪龙虎榜]");
  BrokerRowsPerPage() = GetPublicData()->TestStyleBits(0x84) ? 10 : 7;
}

// Numbers get four columns and names two. With 10 rows a page holds 40 or 20 entries, with 7 rows
// 28 or 14; the one extra used row is the title. The column count is fixed here, whatever
// SetNameMode does later.
int CDrawRHKBroker::Init(CQvViewObj* host, int mode) {
  m_nNameMode = (SHORT)mode;
  const int columns = mode == 0 ? 4 : 2;
  std::vector<TableItemDef> columnDefs(columns, TableItemDef(0, "123456", 0x0A00, 0, nullptr, nullptr));
  for (TableItemDef& c : columnDefs) c.pValueColour = nullptr;
  std::vector<TableItemDef> rows{TableItemDef(0, "", 0, 2, nullptr, nullptr)};
  m_nUsedRows = BrokerRowsPerPage() + 1;
  m_nPageSize = BrokerRowsPerPage() * columns;
  TableSetup setup = PanelTableSetup(FONT_BROKER, columnDefs, rows, host);
  setup.nRowsPerGroup = BrokerRowsPerPage() + 1;
  return SetupTable(setup);
}

void CDrawRHKBroker::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  CDrawRTable::SetStocks(records, count, host);
  ClearPages(BrokerRowsPerPage() + 1);
}

BYTE* CDrawRHKBroker::MakeRequests(const CodeInfo*, int serial, SHORT* length, INT_PTR, INT_PTR, CPtrArray*,
                                   CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  CStockInfo* stock = GetStock();
  return stock ? NewCodeRequest(ANSWER_BROKER_QUEUE, serial, this, stock->m_code, length) : nullptr;
}

int CDrawRHKBroker::OnCommData(CommNotice* notice, CWnd*) {
  const BYTE* data;
  int received;
  WORD type;
  if (!TakeAnswer(notice, &data, &received, &type) || type != ANSWER_BROKER_QUEUE) return 0;
  if (!IsSameCode(reinterpret_cast<const CodeInfo*>(data + 8), &GetStock()->m_code)) return 0;
  StoreQueue(data, received);
  return 1;
}

void CDrawRHKBroker::StoreQueue(const BYTE* answer, int received) {
  CStockInfo* stock = GetStock();
  if (!answer || !stock || received < 20) return;
  int records;
  memcpy(&records, answer + 16, 4);
  if (records < 1) return;
  // Each record is walked within the answer: its head, then n items that must all be there.
  int at = 20;
  const BYTE* own = nullptr;
  int items = 0;
  for (int i = 0; i < records && at + (int)sizeof(BrokerQueueHead) <= received; ++i) {
    BrokerQueueHead head;
    memcpy(&head, answer + at, sizeof head);
    // Dividing the bytes left by the item size avoids a product that could overflow. With 64 bytes
    // received and a record at 20, 24 bytes follow the head, so 3 items fit and a count of 4 ends
    // the walk: past a bad count the next record cannot be found.
    if (head.nItems < 0 || head.nItems > (received - at - (int)sizeof head) / (int)sizeof(BrokerQueueItem)) break;
    if (IsSameCode(&head.code, &stock->m_code)) {
      own = answer + at;
      items = head.nItems;
      break;
    }
    at += (int)sizeof head + head.nItems * (int)sizeof(BrokerQueueItem);
  }
  if (!own) return;
  // Up to here a failure keeps the earlier queue. From now on a count of 0 or over 80 leaves
  // m_queue empty and the page blank, so a non-empty queue has a head and at least one item, which
  // CopyQueueFrom relies on.
  m_queue.clear();
  if (items >= 1 && items <= kMaxQueueItems)
    m_queue.assign(own, own + sizeof(BrokerQueueHead) + (size_t)items * sizeof(BrokerQueueItem));
  BuildPages();
}

void CDrawRHKBroker::BuildPages() {
  const int perColumn = BrokerRowsPerPage();
  ClearPages(perColumn + 1);
  if (m_queue.size() < sizeof(BrokerQueueHead)) return ShowPage(-1);
  BrokerQueueHead head;
  memcpy(&head, m_queue.data(), sizeof head);
  const int n = std::min<int>(head.nItems, kMaxQueueItems);
  std::vector<CString> entries;
  int k = 0, level = 0;
  for (int i = 0; i < n; ++i) {
    BrokerQueueItem item;
    memcpy(&item, m_queue.data() + sizeof head + sizeof item * (size_t)i, sizeof item);
    if (item.nSide != m_nSide) continue;
    // A header is added whenever the level differs from that of the previous item on this side.
    // level begins at 0, so leading items of level 0 get none. On the sell side a first level of 2
    // gives k = 1 and a header ending in +2s.
    if (item.nLevel != level) {
      ++k;
      level = item.nLevel;
      CString header;
      header.Format("%c %s%ds", BrokerColourCode(k), m_nSide ? " -" : " +", std::abs(level));
      entries.push_back(header);
    }
    if (item.szNumber[0] == 0) continue;
    CString number(item.szNumber, 4);
    number.Trim();
    CString shown = number;
    if (m_nNameMode == 1 || m_nNameMode == 2)
      if (BrokerRecord* broker = FindBroker(number)) {
        const char* name = m_nNameMode == 1 ? broker->szName : broker->szSecondName;
        shown = CString(name, (int)strnlen(name, 36));
      }
    CString entry;
    // The code and the space are the two characters that the click handlers remove with Mid(2).
    entry.Format("%c %s", BrokerColourCode(k), (LPCSTR)shown);
    entries.push_back(entry);
  }
  m_nPageCount = m_nPageSize > 0 ? ((int)entries.size() + m_nPageSize - 1) / m_nPageSize : 0;
  m_pageCells.assign((size_t)m_nPageSize * std::max(1, m_nPageCount), CString());
  // Entries run down one column before the next. With 10 rows and 4 columns, entry 23 goes to
  // column 2, row 3, and entry 45 to column 4, which is the first column of page 1.
  for (size_t m = 0; m < entries.size(); ++m) SetPageCell((int)m / perColumn, (int)m % perColumn, entries[m]);
  ShowPage(-1);
}

void CDrawRHKBroker::CopyQueueFrom(const CDrawRHKBroker* other) {
  if (!other || other->m_queue.empty()) return;
  // Handled before the clear below, which would otherwise empty the very queue that is to be
  // rebuilt.
  if (other == this) return BuildPages();
  m_queue.clear();
  CStockInfo* stock = GetStock();
  BrokerQueueHead head;
  memcpy(&head, other->m_queue.data(), sizeof head);
  if (!stock || !IsSameCode(&head.code, &stock->m_code)) return;
  m_queue = other->m_queue;
  BuildPages();
}

// Tells headers from broker entries by their text alone. Up to 3 characters count as a header,
// since that leaves at most one character after the prefix.
BOOL CDrawRHKBroker::IsLevelHeader(const CString& text) {
  if (text.GetLength() <= 3) return TRUE;
  if (text[text.GetLength() - 1] == 's' && (text.Find('+') >= 0 || text.Find('-') >= 0)) return TRUE;
  return text == InvalidText();
}

CString CDrawRHKBroker::BrokerTipText(const CString& key) {
  BrokerRecord* broker = FindBroker(key);
  CString tip;
  tip.Format("经纪名：%s\r\nName:%s\r\n代码：", broker ? CString(broker->szName, (int)strnlen(broker->szName, 36)).GetString() : "无",
             broker ? CString(broker->szSecondName, (int)strnlen(broker->szSecondName, 36)).GetString() : "无");
  if (broker)
    for (int i = 0; i < broker->nSeats; ++i) tip += CString(broker->Seat(i), 4) + " ";
  return tip;
}

int CDrawRHKBroker::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  const int h = CDrawRHKPagedTable::OnLButtonDown(flags, x, y, window);
  if (h <= 0) return h == 0 ? 1 : 0;
  const CString text = GetCellText(h - 1);
  if (text.IsEmpty() || IsLevelHeader(text) || text.GetLength() < 3) return 0;
  const HWND owner = m_pHost ? m_pHost->GetHostWindow() : nullptr;
  // With the mouse captured, the release reaches the host window even when it happens outside it,
  // so OnLButtonUp can hide the tip.
  if (owner) ::SetCapture(owner);
  POINT at;
  ::GetCursorPos(&at);
  ShowDataTip(at.x, at.y, "经纪信息", BrokerTipText(text.Mid(2)));
  return 0;
}

int CDrawRHKBroker::OnLButtonUp(UINT, int, int, CWnd*) {
  HideDataTip();
  if (::GetCapture() && m_pHost && ::GetCapture() == m_pHost->GetHostWindow()) ::ReleaseCapture();
  return 1;
}

int CDrawRHKBroker::OnLButtonDblClk(UINT, int x, int y, CWnd*) {
  const int h = HitTestCell(x, y, m_pHost, nullptr, nullptr) + 1;
  if (h <= 0) return 0;
  // In the two-column modes cell 1 is the ">>>" arrow; the double click is reported as handled but
  // turns no page here.
  if (m_nNameMode != 0 && h - 1 == 1) return 1;
  const CString text = GetCellText(h - 1);
  if (text.IsEmpty() || IsLevelHeader(text) || text.GetLength() < 3) return 0;
  const CString key = text.Mid(2);
  const HWND main = MainWindow();
  if (!FindBroker(key) || !main) return 0;
  // Sent, not posted: the window reads the number before the next click can change it.
  PostedBrokerKey number{};
  // At most four bytes are copied, and a shorter key is followed by the zeros of the initialiser.
  memcpy(number.number, (LPCSTR)key, std::min(4, key.GetLength()));
  ::SendMessage(main, g_nMsgCompileDragData, 0x100D, (LPARAM)&number);
  return 1;
}

void CDrawRHKBroker::Draw(CDC* dc, const RECT* clip) {
  m_strCaption = m_nSide ? "买入经纪" : "卖出经纪";
  CDrawRHKPagedTable::Draw(dc, clip);
  RECT band;
  if (!TitleBand(clip, &band) || m_nColumns <= 1) return;
  GridPen dotted(PS_DOT);
  CPen* old = dc->SelectObject(&dotted.pen);
  const int w = (m_rcArea.right - m_rcArea.left - 1) / m_nColumns;
  const int bottom = clip ? clip->bottom : m_rcArea.bottom;
  for (int j = 1; j < m_nColumns; ++j) {
    const int x = m_rcArea.left + j * w;
    dc->MoveTo(x, band.bottom), dc->LineTo(x, bottom);
  }
  dc->SelectObject(old);
}

// ---- related securities

namespace {

// Where a Hong Kong static record keeps the related codes.
constexpr int kFooterAt = 80, kFooterSize = 40, kCountsAt = 144, kCodesAt = 152;

}  // namespace

CDrawRHKRelated::CDrawRHKRelated(const RECT* area) : CDrawRHKPagedTable(area) {
  m_nStyle = 0x4001000;
  SetDisplayName("[港股-相关股票页]");
  m_strCaption = "相关证券";
  m_pTitleText = PanelColour(ITEM_RELATED_TEXT);
  m_pTitleBack = PanelColour(ITEM_RELATED_BACK);
}

// The three rows beyond the page are the title and two footer rows. For rows = 10 a page holds 40
// entries, the table has 13 rows and the footer starts at row 11.
int CDrawRHKRelated::Init(CQvViewObj* host, int rows) {
  std::vector<TableItemDef> columns(4, TableItemDef(0, "123456", 0x0B00, 0, nullptr, nullptr));
  for (TableItemDef& c : columns) c.pValueColour = nullptr;
  std::vector<TableItemDef> rowDefs{TableItemDef(0, "", 0, 2, nullptr, nullptr)};
  m_nPageSize = rows * 4;
  m_nUsedRows = rows + 3;
  TableSetup setup = PanelTableSetup(FONT_BROKER_FIXED, columns, rowDefs, host);
  setup.nRowsPerGroup = rows + 3;
  return SetupTable(setup);
}

void CDrawRHKRelated::SetStocks(const CStockInfo* records, int count, CQvViewObj* host) {
  // Has to come first, because BuildRelated reads the record size through GetStock.
  CDrawRTable::SetStocks(records, count, host);
  if (records && count > 0) BuildRelated(FindHKStatic(&records[0].m_code));
}

void CDrawRHKRelated::BuildRelated(const BYTE* record) {
  const int pageRows = m_nUsedRows - 3;
  ClearPages(m_nUsedRows - 2);
  m_strFooter.Empty();
  if (!record) {
    AddPages(m_nUsedRows - 2);
    return;
  }
  // The static record's size bounds every field read from it.
  const int held = GetStock() ? GetHKStaticRecordSize(&GetStock()->m_code) : 0;
  if (held >= kFooterAt + kFooterSize)
    m_strFooter = CString(reinterpret_cast<const char*>(record) + kFooterAt,
                          (int)strnlen(reinterpret_cast<const char*>(record) + kFooterAt, kFooterSize));
  SHORT counts[3] = {0, 0, 0};
  if (held >= kCodesAt) memcpy(counts, record + kCountsAt, sizeof counts);
  // Counts the whole codes that fit after byte 152. A CodeInfo takes 8 bytes, so a record of 192
  // bytes has room for 5.
  const int room = held > kCodesAt ? (held - kCodesAt) / (int)sizeof(CodeInfo) : 0;
  int left = room;
  for (SHORT& c : counts) {
    // Each group gets what it claims or what is left, and a negative count becomes 0. With room
    // for 5, counts of 3, 4 and 1 become 3, 2 and 0, which keeps the copy below inside the record.
    c = (SHORT)std::clamp<int>(c, 0, left);
    left -= c;
  }
  AddPages(counts[0] + counts[1] + counts[2] + 3);
  static const char* const kHeads[3] = {"股票", "认购证", "认沽证"};
  // m counts the entries placed, heads included; at counts codes only, because the record stores
  // the three groups back to back.
  int m = 0, at = 0;
  for (int group = 0; group < 3; ++group) {
    if (counts[group] <= 0) continue;
    CString head;
    head.Format("%c %s", BrokerColourCode(group), kHeads[group]);
    SetPageCell(m / pageRows, m % pageRows, head), ++m;
    for (int i = 0; i < counts[group]; ++i, ++at, ++m) {
      CodeInfo code;
      memcpy(&code, record + kCodesAt + sizeof code * (size_t)at, sizeof code);
      CString entry;
      entry.Format("%c %s", BrokerColourCode(group), (LPCSTR)GetCodeText(&code).TrimRight());
      SetPageCell(m / pageRows, m % pageRows, entry);
    }
  }
  // A new stock starts on its first page, unlike a refreshed broker queue, which keeps its page.
  m_nPageIndex = 0;
  ShowPage(0);
}

int CDrawRHKRelated::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  const int h = CDrawRHKPagedTable::OnLButtonDown(flags, x, y, window);
  if (h <= 0) return h == 0 ? 1 : 0;
  const CString text = GetCellText(h - 1);
  if (text.IsEmpty() || text.Find("股票") >= 0 || text.Find("认沽证") >= 0 || text.Find("认购证") >= 0 ||
      text.GetLength() <= 3)
    return 0;
  CStockInfo* stock = FindStock(text.Mid(2), 0, 0x11, 1);
  const HWND main = MainWindow();
  if (!stock || !main) return 0;
  // Sent with a scope of its own: nothing shared is left for a later click to overwrite.
  StockScope scope;
  scope.Clear();
  scope.SetCode(&stock->m_code);
  ::SendMessage(main, g_nMsgCompileDragData, 0x1000, (LPARAM)&scope);
  return 0;
}

void CDrawRHKRelated::Draw(CDC* dc, const RECT* clip) {
  CDrawRHKPagedTable::Draw(dc, clip);
  RECT title, footer, meet;
  const int footerRow = m_nRowsPerGroup - 2;
  if (!GetCellRect(0, 0, &title) || !GetCellRect(0, footerRow, &footer)) return;
  // Lines and footer text are left out unless the clip touches both the title and the footer row
  // and reaches the footer's bottom.
  if (clip && (!IntersectRect(&meet, clip, &title) || !IntersectRect(&meet, clip, &footer) ||
               clip->bottom < footer.bottom))
    return;
  GridPen solid(PS_SOLID);
  CPen* old = dc->SelectObject(&solid.pen);
  dc->MoveTo(m_rcArea.left, footer.top), dc->LineTo(m_rcArea.right, footer.top);
  GridPen dotted(PS_DOT);
  // old still names the pen from before solid, so the single restore below frees both pens before
  // they are destroyed.
  dc->SelectObject(&dotted.pen);
  const int w = (m_rcArea.right - m_rcArea.left - 1) / 4;
  for (int j = 1; j <= 3; ++j) dc->MoveTo(m_rcArea.left + j * w, title.bottom), dc->LineTo(m_rcArea.left + j * w, footer.top);
  dc->SelectObject(old);
  RECT text{m_rcArea.left, footer.top + 2, m_rcArea.right, m_rcArea.bottom};
  const int mode = dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(*PanelColour(ITEM_BROKER_FIXED));
  dc->DrawText(m_strFooter, &text, DT_WORDBREAK | DT_NOPREFIX);
  dc->SetBkMode(mode);
}
