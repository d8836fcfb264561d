// The report table: structure, rows, columns, cell writers, requests and answers.
#include "grid/table/QvGridTable.h"
#include "grid/table/CellWriters.h"

#include "companions/RecvSend/PacketTypes.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "chartbase/MainDataObject.h"
#include "chartbase/NumberText.h"
#include "chartbase/PublicData.h"
#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "grid/ctrl/GridLook.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/table/PacketFields.h"
#include "localdata/LocalDiskLink.h"
#include "market/MarketTable.h"
#include "market/FieldValues.h"
#include "market/CurrentFinance.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "foundation/SectorFile.h"
#include "localdata/SectorIndex.h"
#include "globals/Messages.h"
#include "resources/Resource.h"
#include "foundation/TextRoutines.h"

namespace {

constexpr UINT kFillTimer = 4096;
constexpr UINT kPagingTimer = 30030;


WORD ReadWord(const BYTE* p) { return PacketWord(p); }
SHORT ReadShort(const BYTE* p) { return PacketShort(p); }
int ReadInt(const BYTE* p) { return PacketInt(p); }
void WriteShort(BYTE* p, SHORT v) { memcpy(p, &v, 2); }
void WriteInt(BYTE* p, int v) { memcpy(p, &v, 4); }

}  // namespace

int ReportMarketScopeStocks(const ReportScope& scope, CPtrArray* stocks, int* focusRow) {
  if (focusRow) *focusRow = -1;
  // A sector scope lists the stocks of its sector file, named by the scope.
  const WORD sectorKind = scope.kind & 0xF00;
  if (sectorKind == 0x200 || sectorKind == 0x300) {
    if (!IsPlainSectorName(scope.name)) return 0;
    const int count = ReadBlkCodes(stocks, scope.name);
    // A sector index's code names the sector its definition holds.
    return count > 0 ? count : AppendSectorIndexStocks(scope.name, stocks);
  }
  const WORD type = scope.code.wMarketType;
  // A special domestic category (bit 0x40, as 0x1141 "A股"): its kind in Shanghai, then in
  // Shenzhen, and the A shares take the growth board too.
  if ((type & 0xF000) == 0x1000 && (type & 0x40) != 0) {
    const WORD kind = type & 0xF;
    std::vector<WORD> parts = {(WORD)(0x1100 | kind), (WORD)(0x1200 | kind)};
    if ((type & 0xFFBF) == 0x1101) parts.push_back(0x1206);
    int count = 0;
    for (WORD part : parts) {
      ReportScope one = scope;
      one.code.wMarketType = part;
      count += ReportMarketScopeStocks(one, stocks, nullptr);
    }
    return count;
  }
  CStockList* list = GetMarketList(MarketOfType(type));
  if (list == nullptr) list = GetMarketList(type);
  if (list == nullptr) return 0;
  const bool whole = (type & 0xF) == 0;
  int count = 0;
  for (int i = 0; i < list->GetCount(); ++i) {
    CStockInfo* stock = list->GetStock(i);
    if (stock == nullptr || stock->m_code.wMarketType == 0) continue;
    if (!whole && stock->m_code.wMarketType != type) continue;
    if (whole && MarketWithoutKind(stock->m_code.wMarketType) != MarketWithoutKind(type)) continue;
    stocks->Add(stock);
    ++count;
  }
  return count;
}

namespace {

void DefaultSender(CWnd* table, BYTE serial, CPtrArray* packets, CShortArray* lengths, CPtrArray* stocks, int mode) {
  SendRequestBatch(serial, packets, lengths, stocks, mode, table);
  for (INT_PTR i = 0; i < packets->GetSize(); ++i) delete[] static_cast<BYTE*>(packets->GetAt(i));
  packets->RemoveAll();
  lengths->RemoveAll();
}

}  // namespace

ReportScopeProvider CQvGridTable::s_scopeProvider = nullptr;
ReportRequestSender CQvGridTable::s_requestSender = nullptr;
ReportOpenStockHandler CQvGridTable::s_openStock = nullptr;

IMPLEMENT_DYNCREATE(CQvGridTable, CQvGridCtrl)

BEGIN_MESSAGE_MAP(CQvGridTable, CQvGridCtrl)
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_SYSCHAR()
  ON_WM_SYSKEYDOWN()
  ON_COMMAND_EX_RANGE(ID_GRID_HEADER_FIRST, ID_GRID_HEADER_LAST, OnHeaderCommand)
  ON_UPDATE_COMMAND_UI_RANGE(27442, 27443, OnUpdateColumnDialogCommand)
  ON_MESSAGE(WM_USER + 100, OnRefreshRequest)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommDataMessage)
END_MESSAGE_MAP()

IReportTable* CreateReportTable(LPCSTR className) {
  RegisterReportGridClasses();
  CRuntimeClass* type = CRuntimeClass::FromName(className);
  if (type == nullptr || !type->IsDerivedFrom(RUNTIME_CLASS(CQvGridTable))) return nullptr;
  return dynamic_cast<IReportTable*>(type->CreateObject());
}

CQvGridTable::CQvGridTable() { m_columnIndex.InitHashTable(17); }

CQvGridTable::~CQvGridTable() {
  ReleaseRequesterId(this);
  ClearRowList();
  m_bAutoDelete = 0;
  DeleteAllItems(FALSE);
  DeleteColumns(-1, -1);
}

BOOL CQvGridTable::CreateTable(CWnd* parent, const RECT& rect, UINT id) {
  return Create(rect, parent, id, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL) != 0;
}

int CQvGridTable::OnCreate(LPCREATESTRUCT cs) {
  if (CQvGridCtrl::OnCreate(cs) == -1) return -1;
  RouteAnswersTo(RequesterId(), this);
  return 0;
}

void CQvGridTable::OnDestroy() {
  StopRoutingAnswers(this);
  // Answers still under way for this window name nobody once it is gone.
  ReleaseRequesterId(this);
  if (m_nFillTimer) KillTimer(m_nFillTimer);
  m_nFillTimer = 0;
  m_nPagingMode = -1;
  CQvGridCtrl::OnDestroy();
}

void CQvGridTable::SetPagingMode(int mode) {
  m_nPagingMode = mode;
  if (!::IsWindow(m_hWnd)) return;
  KillTimer(kPagingTimer);
  if (mode == -1) return;
  UINT interval = 1000;
  if (mode != 0 && mode != 1)
    if (CPublicData* settings = GetPublicData())
      if (COptionItem* item = settings->GetOptionItem(26165)) {
        const double seconds = atof(item->text);
        interval = seconds > 0 && seconds < 86400 ? (UINT)(seconds * 1000) : 0;
        if (interval == 0) {
          item->text = "1";
          interval = 1000;
        }
      }
  SetTimer(kPagingTimer, interval, nullptr);
}

void CQvGridTable::OnTimer(UINT_PTR id) {
  if (id >= 1 && id <= 99) {
    KillTimer(id);
    RedrawRowCells((int)id);
    return;
  }
  if (id == kPagingTimer) {
    if (!IsWindowVisible() || m_nPagingMode < 0 || m_nPagingMode > 3) {
      m_nPagingMode = -1;
      KillTimer(kPagingTimer);
      return;
    }
    if (m_bPaged) {
      if ((m_nPagingMode == 0 || m_nPagingMode == 2) && m_nCurPage <= 0) m_nCurPage = m_nPageCount;
      if ((m_nPagingMode == 1 || m_nPagingMode == 3) && m_nCurPage >= m_nPageCount - 1) m_nCurPage = -1;
    }
    static UINT tick = 0;
    OnVScroll((UINT)m_nPagingMode, ++tick, nullptr);
    return;
  }
  if (id == kFillTimer) {
    KillTimer(kFillTimer);
    m_nFillTimer = 0;
    if (m_nDeferredRows > 0) FillRows(m_nDeferredRows, FALSE);
    m_nDeferredRows = 0;
    return;
  }
  CQvGridCtrl::OnTimer(id);
}

LRESULT CQvGridTable::OnRefreshRequest(WPARAM wParam, LPARAM) {
  if (wParam == 1)
    OnScrolled(1, 0);
  else
    RequestNow(0, 30, 0, 0);
  return 0;
}

// ---- rows ----

void CQvGridTable::ClearRowList() {
  m_rowStocks.RemoveAll();
  m_nRankedFirst = 0, m_nRankedLast = -1;
}

void CQvGridTable::ClearRowsToFixed() {
  ClearRowList();
  for (int r = 0; r < m_nFixedRows; ++r) m_rowStocks.Add(nullptr);
  m_nPendingFocusRow = -1;
}

void CQvGridTable::SetRowsFromList(const CPtrArray& stocks) {
  ClearRowList();
  for (int r = 0; r < std::max(m_nFixedRows, 1); ++r) m_rowStocks.Add(nullptr);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    m_rowStocks.Add(stock);
    if (stock && m_nPendingFocusRow == -1 && m_scope.code.wMarketType != 0 &&
        stock->m_code.wMarketType == m_scope.code.wMarketType &&
        memcmp(stock->m_code.szCode, m_scope.code.szCode, 6) == 0)
      m_nPendingFocusRow = (int)m_rowStocks.GetSize() - 1;
  }
}

CStockInfo* CQvGridTable::GetRowStock(int row) {
  if (row <= 0 || row >= m_nRows) return nullptr;
  int col = FindColumnById(COLID_NAME);
  if (col < 0) col = FindColumnById(COLID_CODE);
  if (col < 0) return nullptr;
  CQvGridCell* cell = GetCell(row, col);
  return cell ? reinterpret_cast<CStockInfo*>(cell->m_data) : nullptr;
}

CStockInfo* CQvGridTable::GetListStock(int index) {
  return index >= 0 && index < m_rowStocks.GetSize() ? static_cast<CStockInfo*>(m_rowStocks[index]) : nullptr;
}

CStockInfo* CQvGridTable::GetFocusStock() {
  if (IsValid(m_selStart) && m_selStart.row >= m_nFixedRows)
    if (CStockInfo* stock = GetRowStock(m_selStart.row)) return stock;
  if (!IsValid(m_focus) || m_focus.row < m_nFixedRows) return nullptr;
  if (CStockInfo* stock = GetRowStock(m_focus.row)) return stock;
  // A server-sorted page laid out anew (resized behind another page) shows no rows until its
  // answer; the list entry under the row bar still holds the bar's stock.
  return IsServerSorted() ? GetListStock(GetFocusListRow()) : nullptr;
}

BOOL CQvGridTable::RefreshRowList() {
  if (const BOOL fixed = IsRowCountFixed()) return fixed;
  ApplyRowList();
  return FALSE;
}

BOOL CQvGridTable::FillRow(int row, CStockInfo* stock, int flags) {
  if (stock == nullptr) stock = GetListStock(row);
  if ((flags & 1) && stock != nullptr && GetRowStock(row) == stock) return FALSE;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridCell* cell = GetCell(row, c);
    if (cell == nullptr) continue;
    if (c >= m_nFixedCols) cell->m_text.Empty(), cell->m_text2.Empty();
    CQvGridItem item;
    item.row = row;
    item.col = c;
    FormatRowCells(row, c, &item, stock, -1, 1, 0);
  }
  return TRUE;
}

void CQvGridTable::FillVisibleRows() {
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  for (int r = visible.minRow; r <= visible.maxRow; ++r) FillRow(r, nullptr, 1);
}

void CQvGridTable::FillRows(int count, BOOL fromStart) {
  const int old = m_nRows;
  if (m_nGroups > 1) count *= m_nGroups;
  SetRowCount(count);
  CQvCellRange visible;
  GetVisibleNonFixedRange(visible);
  int first = visible.minRow, last = visible.maxRow;
  if (last < first) first = m_nFixedRows, last = m_nFixedRows + 24;
  for (int r = fromStart ? 0 : old; r < count && r < m_rowStocks.GetSize(); ++r) {
    CStockInfo* stock = GetListStock(r);
    if (stock == nullptr) continue;
    for (int c = 0; c < m_nFixedCols; ++c) {
      CQvGridItem item;
      item.row = r;
      item.col = c;
      FormatRowCells(r, c, &item, stock, -1, 1, 0);
    }
    if (r >= first && r <= last)
      for (int c = m_nFixedCols; c < m_nCols; ++c)
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_text.Empty(), cell->m_state = 0;
  }
}

void CQvGridTable::FillRange(const GridPage* page) {
  if (page == nullptr) return;
  SetRowCount(std::max(page->last - page->first + 1, 0) + m_nFixedRows);
  if (!IsValid(m_selStart)) m_selStart = CQvCellId(m_nFixedRows, m_nFixedCols);
  // The row cursor starts on the first row of a list.
  if (!IsValid(m_focus) || m_focus.row < m_nFixedRows) m_focus = m_selStart;
  const bool server = IsServerSorted() != FALSE;
  // A server-sorted page laid out for a new size keeps the rows its last answer ranked that stay
  // where they were: the answer to the layout's request reaches the page in front alone, and a
  // page that went behind meanwhile (a page opened over it, tiled windows) would stay blank.
  const bool keepRanked = server && m_bSizeLayout;
  if (!keepRanked) m_nRankedFirst = 0, m_nRankedLast = -1;
  const int slots = m_nGroups * std::max(m_nRowsPerGroup, 1);
  int index = page->first;
  for (int r = m_nFixedRows; r <= slots && r < m_nRows; ++r, ++index) {
    if (keepRanked && index >= m_nRankedFirst && index <= m_nRankedLast && GetRowStock(r) &&
        GetRowStock(r) == GetListStock(index)) {
      for (int c = 0; c < m_nCols; ++c)
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_state = r == m_focus.row ? GVIS_SELECTED | GVIS_HIGHLIGHT : 0;
      continue;
    }
    CStockInfo* stock = server ? nullptr : GetListStock(index);
    for (int c = 0; c < m_nCols; ++c) {
      CQvGridItem item;
      item.row = r;
      item.col = c;
      if (CQvGridCell* cell = GetCell(r, c)) {
        cell->m_text.Empty();
        cell->m_state = 0;
        if (c < m_nFixedCols || stock == nullptr) cell->m_data = 0;
      }
      FormatRowCells(r, c, &item, stock, index, 0, 0);
      if (r == m_focus.row)
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_state = GVIS_SELECTED | GVIS_HIGHLIGHT;
    }
  }
  if (m_focus.row >= m_nFixedRows && m_focus.row < m_nRows) {
    m_selected.RemoveAll();
    for (int c = 0; c < m_nCols; ++c) m_selected.SetAt(GridCellKey(m_focus.row, c), CQvCellId(m_focus.row, c));
  }
  UpdateColumnWidths();
  InvalidateGrid();
}

// ---- columns ----

CQvGridColumn* CQvGridTable::GetColumnRecord(int col) {
  return col >= 0 && col < m_columns.GetSize() ? static_cast<CQvGridColumn*>(m_columns[col]) : nullptr;
}

CQvGridColumn* CQvGridTable::FindColumnRecordById(int id, int* index) {
  const int at = FindColumnById(id);
  if (index) *index = at;
  return GetColumnRecord(at);
}

int CQvGridTable::FindColumnById(int id) {
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
    if (static_cast<CQvGridColumn*>(m_columns[i])->GetId() == (short)id) return (int)i;
  return -1;
}

int CQvGridTable::GetColumnIndex(int id) {
  int at;
  return m_columnIndex.Lookup((WORD)id, at) ? at : -1;
}

INT_PTR CQvGridTable::GetItemData(int row, int col) {
  if (row == 0 || (row >= 0 && row < m_nFixedRows)) return reinterpret_cast<INT_PTR>(GetColumnRecord(col));
  return CQvGridCtrl::GetItemData(row, col);
}

BOOL CQvGridTable::OnColumnDeleted(int col) {
  if (col < 0 || col >= m_columns.GetSize()) return FALSE;
  delete static_cast<CQvGridColumn*>(m_columns[col]);
  m_columns.RemoveAt(col);
  RebuildColumnIndex();
  return TRUE;
}

void CQvGridTable::OnColumnCopied(int source, int before) {
  // A column moved by a drag: its record goes with it (the old one goes with the old column).
  const int at = before < 0 || before > m_columns.GetSize() ? (int)m_columns.GetSize() : before;
  const auto* original = source >= 0 && source < m_columns.GetSize() ? static_cast<CQvGridColumn*>(m_columns[source]) : nullptr;
  auto* copy = new CQvGridColumn(original ? original->GetId() : -1);
  if (original) {
    copy->m_caption = original->m_caption;
    copy->m_wantChars = original->m_wantChars;
  }
  m_columns.InsertAt(at, copy);
  RebuildColumnIndex();
}

void CQvGridTable::RebuildColumnIndex() {
  m_columnIndex.RemoveAll();
  if (m_columns.GetSize() == 0) return;
  m_columnIndex.InitHashTable((UINT)std::max<int>((int)(1.2 * m_columns.GetSize()), 1));
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    const WORD id = (WORD)static_cast<CQvGridColumn*>(m_columns[i])->GetId();
    int unused;
    if (!m_columnIndex.Lookup(id, unused)) m_columnIndex.SetAt(id, (int)i);
  }
}

void CQvGridTable::DeleteColumns(int first, int end) {
  if (first == -1) first = 0;
  if (end == -1) end = (int)m_columns.GetSize();
  end = std::min<int>(end, (int)m_columns.GetSize());
  for (int i = end - 1; i >= first; --i) {
    delete static_cast<CQvGridColumn*>(m_columns[i]);
    m_columns.RemoveAt(i);
    if (i < m_nCols) {
      for (int r = 0; r < m_nRows; ++r) {
        auto* row = static_cast<CQvGridRow*>(m_rows[r]);
        delete row->GetAt(i);
        row->RemoveAt(i);
      }
      m_colWidths.RemoveAt(i);
      --m_nCols;
    }
  }
  m_nFixedCols = 0;
  RebuildColumnIndex();
}

int CQvGridTable::AddColumnById(int id, int position) {
  if (position >= 0 && position > m_columns.GetSize()) return -1;
  const int index = position < 0 ? (int)m_columns.GetSize() : position;
  const int width = ColumnWidthForId(id);
  m_columns.InsertAt(index, new CQvGridColumn(id));
  if (m_nRows == 0) SetRowCount(1);
  m_colWidths.InsertAt(index, (DWORD)width);
  for (int r = 0; r < m_nRows; ++r) static_cast<CQvGridRow*>(m_rows[r])->InsertAt(index, CreateCell(r, index));
  ++m_nCols;
  if (m_nSortColumn >= index) ++m_nSortColumn;
  return index;
}

BOOL CQvGridTable::ReplaceColumn(int position, int id) {
  const int present = FindColumnById(id);
  if (present >= 0) DeleteColumn(present, FALSE);
  position = std::min<int>(position, (int)m_columns.GetSize());
  AddColumnById(id, position);
  RebuildColumnIndex();
  return TRUE;
}

BOOL CQvGridTable::ApplyColumnSet(LPCSTR nameArg) {
  CString name = nameArg && *nameArg ? nameArg : (LPCSTR)GetCurrentColumnSetName();
  m_savedColumnSet = name;
  SetupColumns(name);
  RebuildColumnIndex();
  ApplyCatalogueWidths();
  if (GridPage* page = GetCurrentPage()) FillRange(page);
  RequestNow(-1, -1, 1, 0);
  return TRUE;
}

void CQvGridTable::SerializeColumns(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_savedColumnSet << m_tabName;
    return;
  }
  CString saved, tab;
  ar >> saved >> tab;
  m_tabName = tab;
  if (!saved.IsEmpty()) ApplyColumnSet(saved);
}

void CQvGridTable::SkipColumns(CArchive& ar) {
  CString saved, tab;
  ar >> saved >> tab;
}

void CQvGridTable::SetRankState(int id, BOOL ascending) {
  m_nSortColumn = (short)m_nFixedCols;
  m_bSortAscending = ascending ? 1 : 0;
  m_nRankColumnId = id;
}

void CQvGridTable::OnSortColumnChanged() {
  const int col = FindColumnById(COLID_SEQUENCE);
  if (col < 0) return;
  const GridPage* page = GetCurrentPage();
  int number = page ? page->first : 1;
  int longest = 1;
  for (int r = m_nFixedRows; r < m_nRows; ++r, ++number) {
    CString text;
    text.Format("%i", number);
    SetItemTextEx(r, col, text, 0, FALSE);
    longest = std::max(longest, text.GetLength());
  }
  if (CQvGridColumn* column = GetColumnRecord(col)) column->SetWidthChars(longest + 1);
  InvalidateGrid();
}

// ---- cell writers ----

namespace {

// The room a number's text is formatted into: WriteNumberText copies the first bytes of it whole.
constexpr int kNumberTextRoom = 64;

}  // namespace

int CQvGridTable::SetCellText(int row, int col, LPCSTR text, int flags, const void* colours) {
  if (m_nCols == 0) return -1;
  // Flag 1 names the column by id unless flag 8 says it is a position.
  if ((flags & 1) && !(flags & CELL_WRITE_BY_POSITION)) col = GetColumnIndex(col);
  if (col < 0 || col >= m_nCols) return 0;
  CQvGridCell* cell = GetCell(row, col);
  if (cell == nullptr) return -1;
  WriteTextAt(cell, row, col, text, flags, colours);
  return 1;
}

void CQvGridTable::WriteTextAt(CQvGridCell* cell, int row, int col, LPCSTR text, int flags, const void* colours) {
  if (text == nullptr) text = "";
  const int length = (int)strlen(text);
  WriteCellText(cell, row, col, text, length, memchr(text, '<', (size_t)length) != nullptr, flags, colours);
}

// What SetCellText does to a cell found, with the text's length known and whether it holds a tag;
// whether the text changed.
bool CQvGridTable::WriteCellText(CQvGridCell* cell, int row, int col, LPCSTR text, int length, bool tagged, int flags,
                                 const void* colours) {
  // An unchanged text still wants its room: the next spread then counts every column on screen.
  if (flags & CELL_WRITE_WIDEN) KeepColumnWidth(col, tagged ? TextLengthWithoutSubTags(text) : length);
  if (cell->m_text.GetLength() == length && SameBytes(cell->m_text.GetString(), text, length)) return false;
  if ((flags & CELL_WRITE_FLASH) && colours) FlashChangedCell(row, col, text, colours);
  cell->m_text.SetString(text, length);
  if (row >= 0 && row < m_nFixedRows)
    if (CQvGridColumn* column = GetColumnRecord(col)) column->m_caption = StripSubTags(text);
  if (flags & CELL_WRITE_MARK) MarkChangedCell(row, col);
  if (flags & CELL_WRITE_REPAINT) {
    CQvGridColumn* column = GetColumnRecord(col);
    CPublicData* settings = GetPublicData();
    // A just-changed price is boxed in the colour of its move until the row's flash timer.
    if ((flags & CELL_WRITE_COLOURS) && colours && column && UsesHighlightStyle(column->GetId()) && settings &&
        settings->TestSwitch(0x4000000))
      RepaintCell(row, col, nullptr, static_cast<const GridHighlightStyle*>(colours));
    else
      RedrawCell(row, col);
  }
  return true;
}

BOOL UsesHighlightStyle(int id) {
  switch (id) {
    case 10049: case 10050: case 10052: case 10057: case 10170: case 10175: case 10177: case 10178:
      return TRUE;
    default:
      return FALSE;
  }
}

// The cell a writer with these flags means (its column as a position), or null.
CQvGridCell* CQvGridTable::WrittenCell(int row, int& col, int flags) {
  if (m_nCols == 0) return nullptr;
  if ((flags & 1) && !(flags & CELL_WRITE_BY_POSITION)) col = GetColumnIndex(col);
  if (col < 0 || col >= m_nCols) return nullptr;
  return GetCell(row, col);
}

// Writes a number's formatted text as SetCellText does, and keeps the number beside it.
int CQvGridTable::WriteNumberText(CQvGridCell* cell, int row, int col, const NumberKey& key, const char* text,
                                  int flags, const void* colours) {
  const int length = (int)strlen(text);
  const bool tagged = memchr(text, '<', (size_t)length) != nullptr;
  const bool drawn = (flags & (CELL_WRITE_FLASH | CELL_WRITE_REPAINT)) != 0;
  // A text written here is the cell's unless a flash or repaint, which draw at once, came between:
  // the cell is then looked up again and its text compared.
  const bool written = WriteCellText(cell, row, col, text, length, tagged, flags, colours);
  if (written && drawn) {
    cell = GetCell(row, col);
    if (cell == nullptr) return 1;
  }
  // Only a plain number of a few characters is kept; a zero shows the missing-value text of the
  // settings, which may change, and is formatted each time.
  CQvGridCell::Source& source = cell->m_source;
  if (key.value == 0 || length >= (int)sizeof source.text || tagged ||
      ((!written || drawn) && (cell->m_text.GetLength() != length || !SameBytes(cell->m_text.GetString(), text, length)))) {
    source.kind = 0;
    return 1;
  }
  source.kind = key.kind, source.value = key.value, source.base = key.base, source.divisor = key.divisor;
  source.decimals = key.decimals;
  static_assert(sizeof source.text <= kNumberTextRoom, "the whole kept text is copied from the formatted one");
  memcpy(source.text, text, sizeof source.text);  // the bytes after its end are never read
  return 1;
}

int CQvGridTable::SetCellValue(int row, int col, int value, int base, int divisor, int decimals, int flags,
                               const void* colours) {
  const NumberKey key{1, value, base, divisor, decimals};
  const int named = col;
  CQvGridCell* cell = WrittenCell(row, col, flags);
  if (cell && RewritesSameNumber(cell, col, flags, key)) return 1;
  if (cell) return WriteCellNumber(cell, row, col, key, flags, colours);
  char text[kNumberTextRoom];
  FormatLongText(value, base, divisor, (short)decimals, text);
  return SetCellText(row, named, text, flags, colours);
}

int CQvGridTable::WriteCellNumber(CQvGridCell* cell, int row, int col, const NumberKey& key, int flags,
                                  const void* colours) {
  char text[kNumberTextRoom];
  if (key.kind == 2) {
    float number;
    memcpy(&number, &key.value, sizeof number);
    FormatDoubleText(number, key.base, key.divisor, (short)key.decimals, text);
  } else {
    FormatLongText(key.value, key.base, key.divisor, (short)key.decimals, text);
  }
  return WriteNumberText(cell, row, col, key, text, flags, colours);
}

int CQvGridTable::SetCellDouble(int row, int col, const float* value, int base, int divisor, int decimals, int flags,
                                const void* colours) {
  const float number = value ? *value : 0.0f;
  NumberKey key{2, 0, base, divisor, decimals};
  memcpy(&key.value, &number, sizeof number);
  const int named = col;
  CQvGridCell* cell = WrittenCell(row, col, flags);
  // NaN is never equal to itself: such a value is formatted each time.
  if (cell && number == number && RewritesSameNumber(cell, col, flags, key)) return 1;
  char text[kNumberTextRoom];
  FormatDoubleText(number, base, divisor, (short)decimals, text);
  if (cell == nullptr) return SetCellText(row, named, text, flags, colours);
  if (!(number == number)) key.value = 0;  // never kept
  return WriteNumberText(cell, row, col, key, text, flags, colours);
}

int CQvGridTable::GetColumnCaptionLength(CQvGridColumn* column) {
  CString caption;
  if (!m_headerCaptions.Lookup((WORD)column->GetId(), caption)) caption = column->GetCaption();
  return StripSubTags(caption).GetLength();
}

void CQvGridTable::EnsureColumnWidth(int col, int length) {
  CQvGridColumn* column = CQvGridTable::GetColumnRecord(col);
  if (column == nullptr) return;
  int want = column->m_wantChars;
  // Most texts of an answer fit what their column already wants.
  if (want > length && col != m_nSortColumn) return;
  // The caption is measured once a spread, and for the sort column's mark.
  const int caption = want <= 0 || col == m_nSortColumn ? GetColumnCaptionLength(column) : 0;
  if (want <= 0) want = caption + 1;
  want = std::max(want, length + 1);
  // The sort column leaves room for its sort mark.
  if (col == m_nSortColumn && want < caption + 2) want += 2;
  column->m_wantChars = want;
}

int SpreadColumnShare(int spare, int columns, int index) {
  if (columns < 1 || spare <= 0) return 0;
  return spare / columns + (index < spare % columns ? 1 : 0);
}

namespace {

// Columns whose width stays put whatever their texts: the mark, the buttons and the code.
int FixedColumnChars(int id) {
  switch (id) {
    case 10075: return 1;
    case 10076: return 6;
    case 10058: return 9;
    default: return 0;
  }
}

}  // namespace

bool CQvGridTable::UpdateColumnWidths() {
  if (!::IsWindow(m_hWnd) || m_nCols == 0) return false;
  if (KeepsOwnColumnWidths()) {
    for (int c = 0; c < m_nCols; ++c)
      if (CQvGridColumn* column = GetColumnRecord(c)) column->m_wantChars = 0;
    return false;
  }
  // The characters the columns take: what their texts want, else their catalogue width. Columns of a
  // set width count as that and take no share.
  int sum = 0, wanting = 0;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    const int fixed = column ? FixedColumnChars(column->GetId()) : 0;
    if (column && column->m_wantChars > 0) {
      sum += fixed ? fixed : column->m_wantChars;
      wanting += fixed == 0;
    } else if (CQvColumnDef* def = column ? GetColumnDefinition(column->GetId()) : nullptr) {
      sum += def->m_width;
    } else {
      sum += 7;
    }
  }
  int spare = 0, fixedAvg = 0, dataAvg = 0;
  {
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetGridFont(1));
    const int w = dc.GetTextExtent("0", 1).cx;
    dc.SelectObject(GetGridFont(2));
    dataAvg = std::max<int>(dc.GetTextExtent("0", 1).cx, 1);
    dc.SelectObject(old);
    fixedAvg = std::max(w, 1);
    CRect rect;
    GetGridRect(rect);
    // Each column is laid out a pixel wider than its characters.
    if (w >= 1) spare = (rect.Width() - m_nCols - w - w / 2) / w - sum;
  }
  // The spare characters go to the columns whose texts were written, the remainder one by one to the
  // first of them, so the report fills the width.
  int wanted = 0;
  bool changed = false;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    if (column == nullptr || column->m_wantChars <= 0) continue;
    int width = FixedColumnChars(column->GetId());
    // A share never more than doubles a column: a few columns do not stretch over a wide window.
    if (width == 0)
      width = column->m_wantChars + std::min(SpreadColumnShare(spare, wanting, wanted++), column->m_wantChars);
    width = std::min(std::max(width, 1), 127);
    column->m_wantChars = 0;
    if (column->GetWidthChars() != width) column->SetWidthChars(width), changed = true;
    const int before = GetColumnWidth(c);
    SetColumnWidthByIndex(c, fixedAvg, dataAvg);
    changed = changed || before != GetColumnWidth(c);
  }
  if (changed) ResetHorzScrollRange();
  return changed;
}

// ---- requests ----

BYTE* CQvGridTable::BuildQuotePacket(BYTE serial, SHORT* length, CPtrArray* stocksOut) {
  if (m_rowStocks.GetSize() == 0 && !m_bPaged) return nullptr;
  const CQvCellId top = GetTopLeftNonFixedCell();
  int first = top.row - 1;
  int n = GetVisibleRowCount();
  if (m_nGroups > 1) n *= m_nGroups;
  n = std::min(n, m_nRows - 1 - first);
  if (n < 1) return nullptr;
  const int size = 8 * n + 36;
  BYTE* packet = new BYTE[size]();
  WriteShort(packet, (SHORT)PACKET_QUOTES);
  packet[2] = serial;
  const DWORD requester = RequesterId();
  memcpy(packet + 4, &requester, 4);
  WriteShort(packet + 16, (SHORT)(n + 1));
  WriteShort(packet + 18, 6);
  bool headSet = false;
  for (int i = 1; i <= n; ++i) {
    CStockInfo* stock = GetRowStock(first + i);
    if (stock == nullptr) continue;
    memcpy(packet + 20 + 8 * i, &stock->m_code, 8);
    if (!headSet) memcpy(packet + 8, &stock->m_code, 8), headSet = true;
    if (stocksOut) stocksOut->Add(stock);
  }
  *length = (SHORT)size;
  return packet;
}

BOOL CQvGridTable::GetSortScope(int id, int* count, int* marketType) {
  *count = 0;
  *marketType = -1;
  switch (m_scope.kind & 0xF00) {
    case 0x100:
    case 0x400: {
      WORD type = m_scope.code.wMarketType;
      if (type & 0x40) type = 0x1300 | (type & 0xF);
      if (type == 0xFFFF) return FALSE;
      *marketType = type;
      if (id == 10122 || id == 10124) *count = std::max<int>((int)m_rowStocks.GetSize() - m_nFixedRows, 0);
      return TRUE;
    }
    case 0x200:
    case 0x300:
      *marketType = 0x800;
      *count = std::max<int>((int)m_rowStocks.GetSize() - m_nFixedRows, 0);
      return TRUE;
    default:
      return FALSE;
  }
}

int SortedPageUnits(int type, int count, bool floats) {
  int units = 3;
  if (type == 0x800) units = count + 3;
  // A selection by sector name: its units, and never less than the int32 and the 32-byte name.
  if (type == 0x400) units = std::max(3 + (9 * count + 1) / 2, 7);
  if (floats) units += count / 2 + 1;
  return units;
}

int SortedPageFloatsAt(int type, int count) {
  // After the codes, or after the sector name that the provider reads at 40.
  return type == 0x800 ? 36 + 8 * count : type == 0x400 ? 72 : 36;
}

BYTE* CQvGridTable::BuildSortedPagePacket(int id, BYTE serial, SHORT* length, CPtrArray* stocksOut) {
  int F = 0, type = -1;
  if (!GetSortScope(id, &F, &type)) return nullptr;
  const GridPage* page = GetCurrentPage();
  const GridPage* firstPage = GetPage(0);
  const GridPage* rowsOf = firstPage ? firstPage : page;
  if (page == nullptr || rowsOf == nullptr) return nullptr;
  // Turnover and earnings sorts carry one float per list entry, after the codes or the name.
  const bool floats = (id == 10122 || id == 10124) && stocksOut == nullptr && F > 0;
  // The list (codes, floats) is cut to what the 16-bit length can carry.
  F = std::min(F, 30000);
  while (F > 0 && 8 * SortedPageUnits(type, F, floats) + 20 > 0x7FFF) F = F * 9 / 10;
  const int G = SortedPageUnits(type, F, floats && F > 0);
  const int floatsAt = SortedPageFloatsAt(type, F);
  const int size = 8 * G + 20;
  BYTE* packet = new BYTE[size]();
  WriteShort(packet, (SHORT)PACKET_SORTED_PAGE);
  packet[2] = serial;
  const DWORD requester = RequesterId();
  memcpy(packet + 4, &requester, 4);
  WriteShort(packet + 16, (SHORT)G);
  WriteShort(packet + 18, 6);
  WriteShort(packet + 20, (SHORT)type);
  WriteShort(packet + 22, (SHORT)(page->first - m_nFixedRows));
  WriteShort(packet + 24, (SHORT)(rowsOf->last - rowsOf->first + 1));
  packet[26] = m_bSortAscending == 0 ? 1 : 0;
  WriteInt(packet + 28, id == 10126 ? 10059 : id);
  WriteShort(packet + 32, (SHORT)F);
  if (type == 0x800) {
    int k = 0;
    for (INT_PTR i = m_nFixedRows; i < m_rowStocks.GetSize() && k < F; ++i, ++k)
      if (auto* stock = static_cast<CStockInfo*>(m_rowStocks[i])) {
        memcpy(packet + 36 + 8 * k, &stock->m_code, 8);
        if (k == 0) memcpy(packet + 8, &stock->m_code, 8);
      }
  }
  if (type == 0x400) {
    char name[32] = {};
    CopyZeroPadded(name, m_scope.name, sizeof name);
    memcpy(packet + 40, name, sizeof name);
  }
  if (floats && F > 0)
    for (int k = 0; k < F && m_nFixedRows + k < m_rowStocks.GetSize(); ++k) {
      auto* stock = static_cast<CStockInfo*>(m_rowStocks[m_nFixedRows + k]);
      const CurrentFinance* finance = stock ? FindFinanceRecord(&stock->m_code) : nullptr;
      if (finance == nullptr) continue;
      const double value = id == 10122 ? GetScaledShareField(finance, &stock->m_code)
                                       : GetExtraFieldValue(finance, 11195) * 1000.0;
      if (value == INVALID_FIELD_VALUE || value == 0.0 || value != value) continue;
      const float f = (float)value;
      memcpy(packet + floatsAt + 4 * k, &f, 4);
    }
  if (stocksOut)
    for (int r = m_nFixedRows; r < m_nRows; ++r)
      if (CStockInfo* stock = GetRowStock(r)) stocksOut->Add(stock);
  *length = (SHORT)size;
  return packet;
}

BYTE* CQvGridTable::BuildInfoRequestPacket(BYTE serial, SHORT* length) {
  WORD size = 0;
  BYTE* packet = ::BuildInfoRequest(&m_scope.code, serial, &size, 0x0502, "%s报表资讯路径",
                                    RequesterId(), nullptr, "", "", "infopath.ini");
  if (packet == nullptr || size < 36) {
    delete[] packet;
    *length = 0;
    return nullptr;
  }
  WriteInt(packet + 24, 0);
  WriteInt(packet + 28, 0);
  WriteInt(packet + 32, 1);
  *length = (SHORT)size;
  return packet;
}

BYTE* CQvGridTable::BuildRequests(int* count, BYTE serial, SHORT* length, int infoFlag, CPtrArray* stocksOut,
                                  CPtrArray* packets, CShortArray* lengths) {
  if (count) *count = 0;
  *length = 0;
  // The answers taken are those of the latest request built, whoever sends it (the page frame
  // collects it again after a login).
  m_nLastSerial = serial;
  m_bScopeUnasked = FALSE;
  if (infoFlag != -1 && packets && lengths) {
    SHORT infoLength = 0;
    if (BYTE* info = BuildInfoRequestPacket(serial, &infoLength)) {
      packets->Add(info);
      lengths->Add(infoLength);
    }
  }
  if (m_nSortColumn != -1) {
    CQvGridColumn* column = GetColumnRecord(m_nSortColumn);
    GridPage* page = GetCurrentPage();
    if (column == nullptr || page == nullptr) {
      m_nSortColumn = -1;
      InvalidateGrid();
      return nullptr;
    }
    const int id = column->GetId();
    const bool local = (id >= 11151 && id <= 11159) || (id >= 11172 && id <= 11199) || id == COLID_NAME || id == COLID_CODE;
    if (local) {
      SortByLocalValues(&m_rowStocks, id, m_bSortAscending);
      FillRange(page);
      const short keep = m_nSortColumn;
      m_nSortColumn = -1;
      BYTE* packet = BuildRequests(count, serial, length, -1, stocksOut, nullptr, nullptr);
      m_nSortColumn = keep;
      return packet;
    }
    BYTE* packet = BuildSortedPagePacket(id, serial, length, stocksOut);
    if (packet == nullptr) {
      m_nSortColumn = -1;
      InvalidateGrid();
    }
    return packet;
  }
  return BuildQuotePacket(serial, length, stocksOut);
}

void CQvGridTable::SendPackets(BYTE serial, CPtrArray& packets, CShortArray& lengths, CPtrArray& stocks, int mode) {
  m_nLastSerial = serial;
  m_bScopeUnasked = FALSE;
  (s_requestSender ? s_requestSender : DefaultSender)(this, serial, &packets, &lengths, &stocks, mode);
  for (INT_PTR i = 0; i < packets.GetSize(); ++i) delete[] static_cast<BYTE*>(packets[i]);
  packets.RemoveAll();
}

void CQvGridTable::RequestNow(int, int, int, int) {
  const BYTE serial = (BYTE)NextRequestSerial(1);
  SHORT length = 0;
  CPtrArray stocks, packets;
  CShortArray lengths;
  BYTE* packet = BuildRequests(nullptr, serial, &length, -1, &stocks, &packets, &lengths);
  if (packet == nullptr) return;
  packets.InsertAt(0, packet);
  lengths.InsertAt(0, length);
  // The batch names the page's other stocks too (its charts'), or their pushes would stop.
  CollectPageStocks(nullptr, stocks);
  SendPackets(serial, packets, lengths, stocks, m_nSortColumn != -1 ? 2 : 1);
}

void CQvGridTable::RequestOwnData(int, int, int flag) {
  const BYTE serial = (BYTE)NextRequestSerial(1);
  SHORT length = 0;
  CPtrArray stocks, packets;
  CShortArray lengths;
  BYTE* packet = BuildRequests(nullptr, serial, &length, -1, nullptr, nullptr, nullptr);
  if (packet == nullptr) {
    if (flag) RequestNow(-1, -1, 1, 0);
    return;
  }
  packets.Add(packet);
  lengths.Add(length);
  SendPackets(serial, packets, lengths, stocks, 2);
}

void CQvGridTable::OnScrolled(int, int) {
  if (!IsServerSorted())
    RequestNow(-1, -1, 1, 0);
  else
    RequestOwnData(m_nSortColumn, -1, 1);
}

// ---- answers ----

LRESULT CQvGridTable::OnCommDataMessage(WPARAM wParam, LPARAM lParam) { return OnCommData(wParam, lParam); }

LRESULT CQvGridTable::OnCommData(WPARAM, LPARAM lParam) {
  // The page frame may have handed this answer over already.
  const CommNotice* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!WasRoutedTo(notice, this)) OnAnswer(notice);
  return 0;
}

// The rows on screen by their stock's code (a stock shown twice: its first row), made once for the
// records of an answer in place of a search of every row for each record.
struct CQvGridTable::RowIndex {
  // (code, row) slots of an open-addressed table of a power of two at least twice the rows, a row
  // of -1 for an empty slot. The room is the table's, kept between answers.
  std::vector<std::pair<unsigned long long, int>>& slots;
  int shift = 64;
  static unsigned long long KeyOf(const CodeInfo& code) {
    unsigned long long key = 0;
    memcpy(&key, &code, sizeof code);
    return key;
  }
  size_t SlotOf(unsigned long long key) const { return shift >= 64 ? 0 : (size_t)((key * 0x9E3779B97F4A7C15ull) >> shift); }
  void Start(int rows) {
    int bits = 4;
    while ((1 << bits) < 2 * rows) ++bits;
    shift = 64 - bits;
    slots.assign((size_t)1 << bits, std::make_pair(0ull, -1));
  }
  // The rows are added in order: a code already there keeps its first row.
  void Add(const CodeInfo& code, int row) {
    const unsigned long long key = KeyOf(code);
    for (size_t at = SlotOf(key);; at = (at + 1) & (slots.size() - 1)) {
      if (slots[at].second < 0) {
        slots[at] = {key, row};
        return;
      }
      if (slots[at].first == key) return;
    }
  }
  int Find(const CodeInfo& code) const {
    const unsigned long long key = KeyOf(code);
    for (size_t at = SlotOf(key);; at = (at + 1) & (slots.size() - 1)) {
      if (slots[at].second < 0) return -1;
      if (slots[at].first == key) return slots[at].second;
    }
  }
};

// Indexes the rows while it lives: the answer walks that search rows by code hold one.
class CQvGridTable::RowIndexScope {
 public:
  // An answer handled inside another one's walk indexes into room of its own.
  explicit RowIndexScope(CQvGridTable* table)
      : m_table(table), m_outer(table->m_pRowIndex), m_index{m_outer ? m_own : table->m_rowIndexRoom} {
    const int first = std::max(table->m_nFixedRows, 1);
    m_index.Start(std::max(table->m_nRows - first, 0));
    for (int r = first; r < table->m_nRows; ++r)
      if (CStockInfo* stock = table->GetRowStock(r)) m_index.Add(stock->m_code, r);
    m_table->m_pRowIndex = &m_index;
    // The columns stay as they are while an answer is walked, one inside it included.
    if (m_outer == nullptr) m_table->ForgetColumnPlans();
  }
  ~RowIndexScope() { m_table->m_pRowIndex = m_outer; }

 private:
  CQvGridTable* m_table;
  const RowIndex* m_outer;
  std::vector<std::pair<unsigned long long, int>> m_own;
  RowIndex m_index;
};

BOOL CQvGridTable::AcceptAnswer(const BYTE* packet) {
  DWORD requester;
  memcpy(&requester, packet + 4, 4);
  return requester != 0 && requester == FindRequesterId(static_cast<const CQvGridTable*>(this));
}

DWORD CQvGridTable::RequesterId() const { return GetRequesterId(static_cast<const CQvGridTable*>(this)); }

void CQvGridTable::OnAnswer(const CommNotice* notice) {
  if (notice == nullptr || notice->nStage != 4 || notice->pData == nullptr || notice->nTotal < 20) return;
  const BYTE* packet = notice->pData;
  const WORD type = ReadWord(packet);
  if (type < 0x0A00 || type > 0x0AFF) {
    if (m_bScopeUnasked || (BYTE)packet[2] != m_nLastSerial) return;
    if (!AcceptAnswer(packet)) return;
  }
  const int total = notice->nTotal;
  if (type == PACKET_SORTED_PAGE) {
    const int count = ReadShort(packet + 16);
    const int listTotal = ReadShort(packet + 18);
    GridPage* page = GetCurrentPage();
    if (count <= 0 || page == nullptr) return;
    if (listTotal > 0 && listTotal != m_rowStocks.GetSize() - m_nFixedRows) {
      if (m_bPaged) SetRowCountGrouped(listTotal + 1, 1, 0x1000000);
      m_rowStocks.SetSize(listTotal + 1);
    } else if (count < page->last - page->first + 1 && m_bPaged) {
      SetRowCountGrouped(page->first + count, page->first + count - 1, 0x1000000);
    }
    ApplySortedPage(packet, total);
  } else if (type == PACKET_QUOTES) {
    const int count = ReadShort(packet + 16);
    if (count > 0) ApplyRealtimeRecords(packet, packet + 20, count, total);
  } else if (type == PACKET_QUOTE_PUSH) {
    const int count = ReadInt(packet + 16);
    if (count > 0) ApplyPushRecords(packet, packet + 20, count, total);
  } else if (type == 0x0AAA) {
    ApplyPushRecords(packet, nullptr, 0, total);
  } else if (type == PACKET_LARGE_ORDERS) {
    // The count sits at 144 and the records start at the packet's first byte; both are read only
    // within what arrived.
    if (total >= 148) {
      const int count = ReadInt(packet + 144);
      if (count > 0) ApplyRealtimeRecords(packet, packet, count, total);
    }
  } else if (type == 0x0606 || type == 0x0207) {
    ApplyRealtimeRecords(packet, nullptr, 0, total);
  } else if (type == PACKET_STATISTICS) {
    ApplyStatsAnswer(packet, total);
  }
  // A server-ranked grid's first row is the first ranked only once its ranked page came.
  if (type == PACKET_SORTED_PAGE || !IsServerSorted()) NotifyFocusFollower(FALSE);
}

void CQvGridTable::SetFocusFollower(std::function<void(CStockInfo*)> follower, BOOL focusFirst) {
  m_focusFollower = std::move(follower);
  m_bFollowerFocusFirst = focusFirst;
  m_pFollowedStock = nullptr;
}

void CQvGridTable::NotifyFocusFollower(BOOL always) {
  if (!m_focusFollower) return;
  // Once, when the first rows come: the cursor goes to the first of them, wherever the grid's
  // own start put it.
  if (m_bFollowerFocusFirst && m_nRows > m_nFixedRows)
    if (CStockInfo* first = GetRowStock(m_nFixedRows)) {
      m_bFollowerFocusFirst = FALSE;
      FollowFocusStock(first);
      InvalidateGrid();
    }
  CStockInfo* stock = GetFocusStock();
  if (stock == m_pFollowedStock && !always) return;
  m_pFollowedStock = stock;
  // The follower may be told while the grid is being torn down: it checks its own panes.
  const auto follower = m_focusFollower;
  follower(stock);
}

void CQvGridTable::OnLButtonDown(UINT flags, CPoint point) {
  const HWND self = m_hWnd;
  CQvGridCtrl::OnLButtonDown(flags, point);
  // A click may open another page and take this grid with its window.
  if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) NotifyFocusFollower(FALSE);
}

void CQvGridTable::ApplyStatsAnswer(const BYTE* packet, int total) {
  if (packet == nullptr || total < 24) return;
  const WORD kind = ReadWord(packet + 16);
  const int size = kind == 100 ? 20 : kind == 101 ? 18 : 0;
  if (size == 0) return;
  // Only the entries that arrived are read.
  const int count = std::min(ReadInt(packet + 20), (total - 24) / size);
  const RowIndexScope index(this);
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = packet + 24 + i * size;
    CodeInfo code;
    memcpy(&code, entry, sizeof code);
    int row = -1;
    CStockInfo* stock = FindVisibleStockRow(code, &row);
    if (row >= m_nRows) break;
    if (stock != nullptr) ApplyStatsRow(row, kind, entry);
  }
  InvalidateGrid();
}

void CQvGridTable::ApplyStatsRow(int row, int kind, const BYTE* entry) {
  auto put = [&](int id, int value) {
    const int col = FindColumnById(id);
    if (col < 0) return;
    char text[16];
    snprintf(text, sizeof text, "%i", value);
    SetCellText(row, col, text, CELL_WRITE_BY_POSITION, nullptr);
  };
  if (kind == 100) {
    put(10138, ReadInt(entry + 8));
    put(10141, ReadInt(entry + 12));
    put(10144, ReadInt(entry + 16));
    return;
  }
  struct Slot {
    int positive, negative, offset;
  } slots[] = {{10128, 10130, 8}, {10129, 10131, 10}, {10132, 10135, 12}, {10133, 10136, 14}, {10134, 10137, 16}};
  for (const Slot& slot : slots) {
    const int value = ReadShort(entry + slot.offset);
    if (value > 0) put(slot.positive, value);
    if (value < 0) put(slot.negative, value);
  }
}

int CQvGridTable::RecordStride(const BYTE* packet, int total, int d) {
  // The market type of the first record must lie within the answer before it is read.
  if (d < 1 || total < 22 || (total - 20) % d != 0) return 0;
  const int stride = (total - 20) / d;
  // An even split holds only when it is the record length of the answer's own market class.
  const WORD type = ReadWord(packet + 20);
  return stride == 32 + QuotePartSize(type) ? stride : 0;
}

// The bytes of a record's market part that arrived: its length in the answer, cut at the answer's end.
int CQvGridTable::RecordBodyBytes(const BYTE* record, int length, const BYTE* end) {
  return (int)std::min<ptrdiff_t>(length - 32, end - record - 32);
}

CStockInfo* CQvGridTable::FindVisibleStockRow(const CodeInfo& code, int* row) {
  if (m_pRowIndex) {
    const int at = m_pRowIndex->Find(code);
    CStockInfo* stock = at < 0 ? nullptr : GetRowStock(at);
    *row = stock ? at : -1;
    return stock;
  }
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    CStockInfo* stock = GetRowStock(r);
    if (stock && stock->m_code.wMarketType == code.wMarketType && memcmp(stock->m_code.szCode, code.szCode, 6) == 0) {
      *row = r;
      return stock;
    }
  }
  *row = -1;
  return nullptr;
}

void CQvGridTable::ApplyRealtimeRecords(const BYTE* packet, const BYTE* records, int count, int total) {
  if (records == nullptr || count < 1) return;
  const int stride = RecordStride(packet, total, count - 1);
  const BYTE* end = packet + total;
  const RowIndexScope index(this);
  // A record's length and the row showing its stock; false for no record there (the answer's end,
  // a record cut short, or one of unknown length, past which there is no way).
  struct Placed {
    CodeInfo code{};
    int length = 0, row = -1;
    CStockInfo* stock = nullptr;
  };
  // The records of an answer are mostly of one market type: its part size is asked for once.
  WORD sizedType = 0;
  int sizedBody = -1;
  const auto place = [&](const BYTE* at, Placed& placed) {
    if (at + 32 > end) return false;
    memcpy(&placed.code, at, 8);
    if (sizedBody < 0 || placed.code.wMarketType != sizedType)
      sizedType = placed.code.wMarketType, sizedBody = QuotePartSize(sizedType);
    const int body = sizedBody;
    placed.length = stride ? stride : (body ? 32 + body : 0);
    if (placed.length == 0 || at + 32 + body > end) return false;
    placed.stock = FindVisibleStockRow(placed.code, &placed.row);
    return true;
  };
  // Records are placed two ahead: the cells of a row come in two records before it is written,
  // and their texts (found through the cells) one record before.
  Placed ahead[3];
  const BYTE* starts[3] = {};
  int placedCount = 0;
  bool stopped = false;
  const auto placeNext = [&] {
    if (stopped || placedCount >= count) return;
    const BYTE* next = placedCount == 0 ? records : starts[(placedCount - 1) % 3] + ahead[(placedCount - 1) % 3].length;
    Placed& slot = ahead[placedCount % 3];
    if (!place(next, slot)) {
      stopped = true;
      return;
    }
    starts[placedCount % 3] = next;
    if (slot.stock) PrefetchRowCells(slot.row);
    ++placedCount;
  };
  placeNext();
  placeNext();
  if (placedCount > 0 && ahead[0].stock) PrefetchRowTexts(ahead[0].row);
  for (int i = 0; i < placedCount; ++i) {
    placeNext();
    if (i + 1 < placedCount && ahead[(i + 1) % 3].stock) PrefetchRowTexts(ahead[(i + 1) % 3].row);
    const Placed& now = ahead[i % 3];
    const BYTE* record = starts[i % 3];
    // Only the cells whose text changes are marked for the next paint.
    if (now.stock && now.code.wMarketType != 0)
      FillRowByMarket(now.row, now.stock, GetPriceUnitOfCode(&now.code), GetPriceDecimals(&now.code),
                      now.stock->m_nPrevClose, record + 32, RecordBodyBytes(record, now.length, end), record + 8, nullptr,
                      CELL_WRITE_BY_POSITION | CELL_WRITE_WIDEN | CELL_WRITE_MARK);
  }
  if (UpdateColumnWidths()) InvalidateGrid();
}

void CQvGridTable::ApplySortedPage(const BYTE* packet, int total) {
  GridPage* page = GetCurrentPage();
  if (page == nullptr) return;
  const int count = ReadShort(packet + 16);
  const int stride = RecordStride(packet, total, count);
  const BYTE* end = packet + total;
  const BYTE* at = packet + 20;
  int r = m_nFixedRows, index = page->first;
  CStockInfo* followed = m_pPendingFocusStock;
  if (followed == nullptr && IsValid(m_focus) && m_focus.row >= m_nFixedRows) followed = GetRowStock(m_focus.row);
  // A page laid out anew (the report resized) shows no rows until this answer: its list entry
  // under the row bar holds the stock the bar was on.
  if (followed == nullptr && IsValid(m_focus) && m_focus.row >= m_nFixedRows) followed = GetListStock(GetFocusListRow());
  m_pPendingFocusStock = nullptr;
  // Where each stock of the list is now: a ranked stock moves to its page entry and the stock it
  // displaces takes its old entry, so the list keeps every stock once for later local sorts and
  // for the codes of the next sorted request.
  std::unordered_map<void*, INT_PTR> entryOf;
  for (INT_PTR k = m_nFixedRows; k < m_rowStocks.GetSize(); ++k)
    if (m_rowStocks[k]) entryOf[m_rowStocks[k]] = k;
  for (int i = 0; i < count && r < m_nRows && at + 32 <= end; ++i) {
    CodeInfo code;
    memcpy(&code, at, 8);
    const int body = QuotePartSize(code.wMarketType);
    const int length = stride ? stride : (body ? 32 + body : 0);
    if (length == 0 || at + 32 + body > end) break;
    CStockInfo* stock = FindStockByCode(&code, FALSE);
    if (stock != nullptr) {
      if (index < m_rowStocks.GetSize() && m_rowStocks[index] != stock) {
        void* displaced = m_rowStocks[index];
        const auto was = entryOf.find(stock);
        if (was != entryOf.end() && was->second != index) {
          m_rowStocks[was->second] = displaced;
          if (displaced) entryOf[displaced] = was->second;
        } else if (displaced) {
          entryOf.erase(displaced);
        }
        m_rowStocks[index] = stock;
        entryOf[stock] = index;
      }
      for (int c = 0; c < m_nCols; ++c) {
        CQvGridItem item;
        item.row = r;
        item.col = c;
        if (CQvGridCell* cell = GetCell(r, c)) cell->m_text.Empty(), cell->m_state = 0;
        FormatRowCells(r, c, &item, stock, index, 0, 0);
        if (r == m_focus.row)
          if (CQvGridCell* cell = GetCell(r, c)) cell->m_state = GVIS_SELECTED | GVIS_HIGHLIGHT;
      }
      FillRowByMarket(r, stock, GetPriceUnitOfCode(&code), GetPriceDecimals(&code), stock->m_nPrevClose, at + 32,
                      RecordBodyBytes(at, length, end), at + 8, nullptr, CELL_WRITE_BY_POSITION | CELL_WRITE_WIDEN);
      ++r;
      ++index;
    }
    at += length;
  }
  m_nRankedFirst = page->first;
  m_nRankedLast = index - 1;
  FollowFocusStock(followed);
  UpdateColumnWidths();
  InvalidateGrid();
}

void CQvGridTable::FollowFocusStock(CStockInfo* stock) {
  if (stock == nullptr) return;
  int found = -1;
  for (int r = m_nFixedRows; r < m_nRows && found < 0; ++r)
    if (GetRowStock(r) == stock) found = r;
  const bool marked = IsValid(m_focus) && m_focus.row >= m_nFixedRows;
  if (found < 0) return;
  // The selection follows too, even when the focus row already is the stock's (a restored page
  // puts the focus there before its rows come): the selected stock is the selection's.
  if (marked && found == m_focus.row && m_selStart == m_focus) return;
  for (int c = 0; c < m_nCols; ++c) {
    if (CQvGridCell* cell = marked ? GetCell(m_focus.row, c) : nullptr) cell->m_state &= ~(GVIS_SELECTED | GVIS_HIGHLIGHT);
    if (CQvGridCell* cell = GetCell(found, c)) cell->m_state |= GVIS_SELECTED | GVIS_HIGHLIGHT;
  }
  m_focus = CQvCellId(found, marked ? m_focus.col : m_nFixedCols);
  m_selStart = m_focus;
  m_selected.RemoveAll();
  for (int c = 0; c < m_nCols; ++c) m_selected.SetAt(GridCellKey(found, c), CQvCellId(found, c));
}

void CQvGridTable::ApplyPushRecords(const BYTE* packet, const BYTE* records, int count, int total) {
  if (records == nullptr || count < 1 || m_rowStocks.GetSize() == 0) return;
  const int stride = count >= 2 ? RecordStride(packet, total, count) : 0;
  const BYTE* end = packet + total;
  const BYTE* at = records;
  const RowIndexScope index(this);
  for (int i = 0; i < count && at + 32 <= end; ++i) {
    CodeInfo code;
    memcpy(&code, at, 8);
    const int body = QuotePartSize(code.wMarketType);
    const int length = stride ? stride : (body ? 32 + body : 0);
    if (length == 0 || at + 32 + body > end) break;
    int row;
    CStockInfo* stock = FindVisibleStockRow(code, &row);
    if (stock != nullptr) {
      const int unit = GetPriceUnitOfCode(&code);
      GridHighlightStyle colours{GridColor("平盘"), GridColor("背景"), nullptr};
      if (row >= 1 && row <= 99) {
        int shown = 0;
        m_lastPrices.Lookup(stock, shown);
        const int price = ReadInt(at + 44);
        colours.fill = price < shown ? GridColor("下跌") : price == shown ? RGB(255, 255, 255) : GridColor("上涨");
        if (::IsWindow(m_hWnd)) SetTimer((UINT_PTR)row, 500, nullptr);
      }
      FillRowByMarket(row, stock, unit, GetPriceDecimals(&code), stock->m_nPrevClose, at + 32,
                      RecordBodyBytes(at, length, end), at + 8, row >= 1 && row <= 99 ? &colours : nullptr,
                      0x3C | CELL_WRITE_MARK);
    }
    at += length;
  }
}

// ---- record searches for subclasses ----

int CQvGridTable::FindStockRecords(const BYTE* answer, int total, const BYTE** record, CStockInfo* stock,
                                   CPtrArray* list) {
  if (stock == nullptr) stock = GetFocusStock();
  if (answer == nullptr || stock == nullptr || total < 20) return list ? 0 : -1;
  // The count is the answer's word; the walk never passes the bytes that came.
  const int count = ReadInt(answer + 16);
  const BYTE* end = answer + total;
  const BYTE* at = answer + 20;
  for (int i = 0; i < count && at + 32 <= end; ++i) {
    CodeInfo code;
    memcpy(&code, at, 8);
    const int body = QuotePartSize(code.wMarketType);
    if (body == 0 || at + 32 + body > end) break;  // no way past a record of unknown length
    if (IsSameCode(&code, &stock->m_code)) {
      if (list == nullptr) {
        if (record == nullptr) return -1;
        *record = at;
        return i;
      }
      list->Add(const_cast<BYTE*>(at));
    }
    at += 32 + body;
  }
  return list ? (int)list->GetSize() : -1;
}

BOOL CQvGridTable::IsStockAnswer(const BYTE* answer, int total, CStockInfo* stock) {
  if (stock == nullptr) stock = GetFocusStock();
  if (answer == nullptr || stock == nullptr || total < 16) return FALSE;
  CodeInfo code;
  memcpy(&code, answer + 8, 8);
  CStockInfo* named = FindStockByCode(&code, FALSE);
  return named != nullptr && IsSameCode(&named->m_code, &stock->m_code);
}

// ---- sort state ----

BOOL CQvGridTable::IsServerSorted() { return CQvGridCtrl::IsServerSorted(); }

BOOL CQvGridTable::ClearSortColumn(BOOL redraw) {
  if (m_nSortColumn == -1) return FALSE;
  m_nSortColumn = -1;
  FreeLocalSortOrder();
  if (m_nRankColumnId != -1) {
    m_nRankColumnId = -1;
    SetupColumns(m_columnSetName);
  }
  // Reload the scope as it stands, so that the unsorted list comes back.
  const ReportScope copy = m_scope;
  SetScope(copy, SCOPE_FORCE_RELOAD);
  // A scope that ranks its rows itself is sorted by the server again: its rows come with the
  // answer, so they are asked for now rather than left empty until the next refresh.
  if (IsServerSorted()) RequestNow(0, 30, 0, 0);
  if (redraw) InvalidateGrid();
  return TRUE;
}

void CQvGridTable::ClearNonFixedCells() {
  m_nSortColumn = -1;
  m_nRankColumnId = -1;
  FreeLocalSortOrder();
}

BOOL CQvGridTable::IsColumnSortable(int row, int col) { return CQvGridCtrl::IsColumnSortable(row, col); }


void CQvGridTable::OnKeyDown(UINT keyArg, UINT repeat, UINT flags) {
  UINT key = keyArg;
  // The containers of the page layer see the key first and may take it or change it.
  if (CWnd* parent = GetParent()) {
    // The right-panel containers are asked in every kind of container.
    BOOL container = FALSE;
    for (const CRuntimeClass* type = parent->GetRuntimeClass(); type && !container; type = type->m_pBaseClass)
      container = strcmp(type->m_lpszClassName, "CDefRightBase") == 0;
    const char* name = parent->GetRuntimeClass()->m_lpszClassName;
    if (strcmp(name, "CQvSplitterWnd") == 0 || strcmp(name, "CTevTabCtrl") == 0 || container ||
        strcmp(name, "CTevBaseDialog") == 0) {
      int record[7] = {0, WM_KEYDOWN, (int)key, 0, 0, 0, 0};
      if (parent->SendMessage(g_nMsgParent, (WPARAM)this, (LPARAM)record)) return;
      key = (UINT)record[2];
    }
  }
  const HWND self = m_hWnd;
  CQvGridCtrl::OnKeyDown(key, repeat, flags);
  if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) NotifyFocusFollower(FALSE);
  switch (key) {
    case VK_RETURN:
    case VK_F5:
    case VK_F7:
    case VK_F8:
      // F7 and F8 open the row's technical page as Enter does.
      SendMessage(WM_LBUTTONDBLCLK, key, 0);
      break;
    case VK_SUBTRACT:
    case 189:
      if (m_nPagingMode == -1)
        SetPagingMode(3);
      else
        SetPagingMode(-1);
      break;
    default:
      break;
  }
}

int CQvGridTable::GetAllStocks(CPtrArray& stocks) {
  if (IsServerSorted()) {
    for (int r = m_nFixedRows; r < m_nRows; ++r)
      if (CStockInfo* stock = GetRowStock(r)) stocks.Add(stock);
  } else {
    for (INT_PTR i = 0; i < m_rowStocks.GetSize(); ++i)
      if (m_rowStocks[i]) stocks.Add(m_rowStocks[i]);
  }
  return (int)stocks.GetSize();
}

void CQvGridTable::OnLButtonDblClk(UINT flags, CPoint point) {
  const bool key = flags == VK_RETURN || flags == VK_F5 || flags == VK_F7 || flags == VK_F8;
  if (!key) {
    if (!CanOpenOnDblClk(flags, point.x, point.y)) {
      CQvGridCtrl::OnLButtonDblClk(flags, point);
      return;
    }
    const CQvCellId cell = GetCellFromPt(point, TRUE);
    if (cell.row >= 0 && cell.row < m_nFixedRows) return;
  }
  CStockInfo* stock = GetFocusStock();
  if (stock == nullptr) {
    if (!key) CQvGridCtrl::OnLButtonDblClk(flags, point);
    return;
  }
  const CString options = GetSpecialPath(SF_SETTING) + "FilterMenu.cfg";
  if (ReadProfileIntDefault("选项", "是否优先打开技术分析图", 0, options) != 0) {
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, 30012, 0);
    return;
  }
  if (s_openStock) {
    CPtrArray stocks;
    GetAllStocks(stocks);
    s_openStock(this, stock, stocks, key ? (int)flags : 0);
  }
}

CString CQvGridTable::ExportText(LPCSTR fileName) {
  const CString path = GetSpecialPath(SF_SAVEGRIDINFO) + fileName;
  return SaveGridTextAs(path) ? path : CString();
}

// ---- report tab titles and column sets ----

int CQvGridTable::GetReportTabTitle(CString& out) {
  if (m_tabName.IsEmpty()) return 0;
  if (!m_fixedTitle.IsEmpty()) {
    out = m_fixedTitle;
    return 1;
  }
  CWinApp* app = AfxGetApp();
  CString stored = app ? app->GetProfileString("报表TAB对应的抬头", m_tabName, "") : CString();
  if (stored.CompareNoCase("缺省") == 0) stored.Empty();
  if (!stored.IsEmpty()) {
    out = stored;
    return 1;
  }
  const WORD type = m_scope.code.wMarketType;
  const int kind = m_scope.kind & 0xF00;
  const int marketClass = (type >> 12) & 0xF;
  if (kind == 0x200 || kind == 0x300)
    out = "股票";
  else if (marketClass == 0x4 || marketClass == 0x5)
    out = (type & 0xFFF0) == 0x5100 ? "股票" : "期货";
  else if (marketClass == 0x2)
    out = "港股";
  else if (marketClass == 0x8)
    out = "外汇";
  else if (marketClass == 0x1 && ((type & 0xF) == 4 || (type & 0xF) == 8))
    out = "基金";
  else if (marketClass == 0x1 && (type & 3) == 3)
    out = "债券";
  else
    out = "股票";
  return 0;
}

CString CQvGridTable::GetTabSettingsSection() {
  CString section;
  section.Format("%hx-报表标签设置", (unsigned short)(m_scope.code.wMarketType & 0xF000));
  return section;
}

void CQvGridTable::SetReportTabTitle(LPCSTR title) {
  if (m_tabName.IsEmpty() || IsHostedWithoutTitles()) return;
  if (CWinApp* app = AfxGetApp()) {
    app->WriteProfileString("报表TAB对应的抬头", m_tabName, title);
    app->WriteProfileString(GetTabSettingsSection(), m_tabName, title);
  }
}

CString CQvGridTable::GetColumnSetSummary(LPCSTR setName) {
  CStringArray values;
  if (!ReadProfileSectionValues(setName, values, GetSpecialPath(SF_SETTING) + "TableColGroup.cfg")) return CString();
  CString summary;
  int shown = 0;
  for (INT_PTR i = 0; i < values.GetSize() && i < 3; ++i) {
    CStringArray fields;
    if (GetPublicData()->SplitText(values[i], ";", fields) < 1) continue;
    CQvColumnDef* def = GetColumnDefinition(atoi(fields[0]));
    if (def == nullptr) continue;
    if (shown++) summary += ",";
    summary += def->m_caption;
  }
  if (values.GetSize() > 3) summary += "...";
  return summary;
}

// ---- set-up ----

void CQvGridTable::InitializeRows(int flags, int rows) {
  CQvGridCreateParam param;
  param.flags = flags;
  param.rows = rows;
  param.columns = 1;
  param.fixedRows = 1;
  param.fixedColumns = 3;
  Initialize(&param);
}

void CQvGridTable::Initialize(CQvGridCreateParam* param) {
  if (param == nullptr) return;
  if (param->flags & CQvGridCreateParam::FROM_COLUMN_SET) {
    ClearNonFixedCells();
    SetupColumns(param->text);
    param->columns = (int)m_columns.GetSize();
    if (param->columns <= 0) return;
    SetRowCount(std::max(param->rows, param->fixedRows));
    SetFixedRowCount(param->fixedRows);
    ResetScrollBars();
  }
  if (param->flags & CQvGridCreateParam::ROWS_FROM_LIST) {
    const int count = (int)m_rowStocks.GetSize();
    if (m_bPaged) {
      SetRowCountGrouped(count, -1, 0);
    } else if (count > 29) {
      FillRows(30, TRUE);
      m_nDeferredRows = count;
      if (::IsWindow(m_hWnd)) {
        if (m_nFillTimer) KillTimer(m_nFillTimer);
        m_nFillTimer = SetTimer(kFillTimer, 1000, nullptr);
      }
    } else {
      FillRows(count, TRUE);
    }
  }
  if (param->flags & CQvGridCreateParam::PLACEHOLDER_ROWS && param->rows >= 0) {
    if (m_bPaged) {
      const int last = OpensOnLastRow(param) ? param->rows + m_nFixedRows - 1 : -1;
      SetRowCountGrouped(param->rows + m_nFixedRows, last, param->flags);
    } else {
      SetRowCount(param->rows + m_nFixedRows);
      for (int r = m_nFixedRows; r < m_nRows; ++r)
        for (int c = 0; c < m_nFixedCols; ++c) SetItemTextEx(r, c, " －", 0, FALSE);
    }
  }
}

void CQvGridTable::ForgetAnswersOfOtherScope(const ReportScope& scope) {
  // An answer still on its way was asked for the old scope: a ranked page's answer names its own
  // stocks and would put them in place of the new scope's rows.
  if (!scope.SameAs(m_scope)) m_bScopeUnasked = TRUE;
}

int CQvGridTable::SetScope(const ReportScope& scope, int) {
  ResetStyleBits(FALSE);
  ForgetAnswersOfOtherScope(scope);
  m_scope = scope;
  return 1;
}
