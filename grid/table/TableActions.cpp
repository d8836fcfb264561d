// What a user does to a report table beyond the grid's own keys and mouse: the header menu of
// column sets, grid lines, sorting and alignment, fitted column widths, the correlation column's
// tip, moving and deleting the rows of a user sector, the sector's export as a stock list and the
// price under the mouse.
#include <cstring>
#include <cstdlib>
#include <vector>

#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "chartbase/SectorLists.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "grid/table/ColumnDialogs.h"
#include "grid/table/QvGridTable.h"
#include "market/StockFind.h"
#include "mfc/File.h"
#include "mfc/FileDialog.h"
#include "resources/Resource.h"

namespace {

// Column set n of the header menu has command id 27448 + n, so the ids run from 27448 to 27467.
// FillColumnSetMenu hands them out and OnHeaderCommand turns them back into positions, so both
// must use the same base and count.
constexpr int kFirstSetItem = 27448;
constexpr int kSetItems = 20;

// Accepts both sector kinds, 0x200 and 0x300, whatever the other bits of the kind hold.
// ListsUserSector is narrower and takes 0x300 alone.
bool IsSectorScope(const ReportScope& scope) {
  const WORD kind = scope.kind & 0xF00;
  return kind == 0x200 || kind == 0x300;
}

// The price columns a dropped price may come from; others give the last price.
bool IsPriceColumn(int id) {
  switch (id) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056: case 10059: case 10061: case 10063:
    case 10069:
      return true;
    default:
      // In this range only ids at an even distance from 10102 count: 10102, 10104 and so on to
      // 10120 pass, while 10103 does not.
      return id >= 10102 && id <= 10120 && (id - 10102) % 2 == 0;
  }
}

}  // namespace

// Stores a width for the given number of characters plus extra pixels, measured in the first row
// below the header. With byIndex the first argument is a position and one column changes;
// otherwise it is a column id and every column carrying it changes. Returns 1 when a width was
// set, 0 for an empty table or a bad position, -2 when no column has the id.
int CQvGridTable::FitColumnWidth(int columnOrId, int chars, int extra, BOOL byIndex) {
  if (m_nCols == 0) return 0;
  if (byIndex) {
    if (columnOrId < 0 || columnOrId >= m_nCols) return 0;
    m_colWidths[columnOrId] = GetCharExtent(m_nFixedRows, columnOrId, chars, nullptr).cx + extra;
    return 1;
  }
  bool found = false;
  for (int c = 0; c < m_nCols; ++c) {
    CQvGridColumn* column = GetColumnRecord(c);
    if (column == nullptr || column->GetId() != columnOrId) continue;
    m_colWidths[c] = GetCharExtent(m_nFixedRows, c, chars, nullptr).cx + extra;
    found = true;
  }
  return found ? 1 : -2;
}

CStringArray* CQvGridTable::ReadColumnSetNames(CStringArray& names) {
  names.RemoveAll();
  const CString file = GetSpecialPath(SF_SETTING) + "TableColGroup.cfg";
  char buffer[16384];
  const DWORD length = ::GetPrivateProfileSectionNames(buffer, sizeof buffer, file);
  // The buffer holds names that each end in a zero, with an empty name closing the list. The loop
  // stops at that empty name or at the returned length.
  for (DWORD at = 0; at < length && buffer[at];) {
    const CString name(buffer + at);
    names.Add(name);
    // Steps over the name and its terminating zero: after "ABC" at 0 the next name starts at 4.
    at += (DWORD)name.GetLength() + 1;
  }
  return &names;
}

// Appends up to kSetItems sets in file order and returns how many, so that BuildHeaderMenu can
// tell whether its separator is needed. The item id carries only the position; the third set gets
// 27450.
int CQvGridTable::FillColumnSetMenu(CMenu* menu) {
  if (menu == nullptr) return 0;
  const CString current = GetCurrentColumnSetName();
  CStringArray names;
  ReadColumnSetNames(names);
  int added = 0, checked = -1;
  for (INT_PTR i = 0; i < names.GetSize() && i < kSetItems; ++i) {
    CString text;
    text.Format("%s:%s", (LPCSTR)names[i], (LPCSTR)GetColumnSetSummary(names[i]));
    menu->AppendMenu(MF_STRING, kFirstSetItem + (UINT)i, text);
    // Names are compared without regard to case. If the current set is not among those listed,
    // checked stays -1 and no item gets the radio mark.
    if (names[i].CompareNoCase(current) == 0) checked = (int)i;
    ++added;
  }
  if (checked >= 0)
    menu->CheckMenuRadioItem(kFirstSetItem, kFirstSetItem + kSetItems, kFirstSetItem + checked, MF_BYCOMMAND);
  return added;
}

// Asks the command routing itself instead of repeating its conditions: the probe collects what the
// update handler decides. TRUE makes a command without an update handler count as disabled when
// nothing handles the command either.
BOOL CQvGridTable::IsHeaderCommandOffered(UINT id) {
  CTestCmdUI probe;
  probe.m_nID = id;
  probe.DoUpdate(this, TRUE);
  return probe.m_bEnabled;
}

// One shared instance, created on the first call and returned by reference, so callbacks filled in
// through one call are seen by every later one.
ColumnDialogServices& GetColumnDialogServices() {
  static ColumnDialogServices services;
  return services;
}

// The column-group (27442) and column-property (27443) dialogs belong to the settings layer: their
// entries are grayed while it has not filled them in, rather than enabled doing nothing.
void CQvGridTable::OnUpdateColumnDialogCommand(UINT id, CCmdUI* ui) {
  const ColumnDialogServices& dialogs = GetColumnDialogServices();
  ui->Enable(id == 27442 ? dialogs.editColumnGroup != nullptr : dialogs.editColumnProperties != nullptr);
}

BOOL CQvGridTable::BuildHeaderMenu(CMenu& popup) {
  if (!popup.CreatePopupMenu()) return FALSE;
  popup.AppendMenu(MF_STRING | (IsHeaderCommandOffered(27442) ? 0 : MF_GRAYED), 27442, "设置显示字段");
  popup.AppendMenu(MF_SEPARATOR, 0, (LPCSTR) nullptr);
  // Without column sets the menu ends with its own item, not a separator.
  if (FillColumnSetMenu(&popup) == 0) popup.DeleteMenu(popup.GetMenuItemCount() - 1, MF_BYPOSITION);
  return TRUE;
}

// Takes client coordinates and converts them, because TrackPopupMenu expects screen coordinates.
// The choice is not returned here; it reaches this window as a command message.
void CQvGridTable::ShowHeaderMenu(LPCSTR, int x, int y) {
  if (!AllowsColumnSets()) return;
  CMenu popup;
  if (!BuildHeaderMenu(popup)) return;
  CPoint at(x, y);
  ClientToScreen(&at);
  popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

void CQvGridTable::OnRButtonUp(UINT flags, CPoint point) {
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  if (IsValid(cell) && cell.row < m_nFixedRows) {
    // Stored before the menu opens, because the command carries only an id and OnHeaderCommand
    // reads the column from this field.
    m_nContextColumn = (short)cell.col;
    ShowHeaderMenu(GetItemText(cell.row, cell.col), point.x, point.y);
    return;
  }
  // Clicks outside the header get the table's context menu and then the base class handling; a
  // header click returns above and never reaches the base class.
  ShowContextMenu(point.x, point.y, cell);
  CQvGridCtrl::OnRButtonUp(flags, point);
}

// TRUE means the command is dealt with, even if it changed nothing, as with a cancelled dialog or
// a column out of range. FALSE is returned for unknown ids and for a dialog that has not been
// supplied.
BOOL CQvGridTable::OnHeaderCommand(UINT id) {
  if (id >= (UINT)kFirstSetItem && id < (UINT)(kFirstSetItem + kSetItems)) {
    CStringArray names;
    // The names are read again, so the id is matched against the file as it is now. For 27450 the
    // position is 2; if fewer than three sets remain, nothing is applied.
    ReadColumnSetNames(names);
    const INT_PTR at = id - kFirstSetItem;
    if (at < names.GetSize()) ApplyColumnSet(names[at]);
    return TRUE;
  }
  // The column of the last header right-click. The columns may have changed since, so each case
  // that uses it checks the range first.
  const int col = m_nContextColumn;
  switch (id) {
    case 27442: {
      auto edit = GetColumnDialogServices().editColumnGroup;
      if (edit == nullptr) return FALSE;
      CString chosen;
      if (!edit(this, &chosen)) return TRUE;
      // The set chosen becomes the tab's, so the report shows it again after a restart; the
      // dialog may have rewritten it, so it is read again.
      if (!chosen.IsEmpty() && chosen != GetCurrentColumnSetName()) SetReportTabTitle(chosen);
      // An empty choice applies the current set again, which picks up edits made to it in the
      // dialog.
      ApplyColumnSet(chosen.IsEmpty() ? GetCurrentColumnSetName() : chosen);
      return TRUE;
    }
    case 27443: {
      auto edit = GetColumnDialogServices().editColumnProperties;
      CQvGridColumn* column = col >= 0 && col < m_nCols ? GetColumnRecord(col) : nullptr;
      if (edit == nullptr) return FALSE;
      if (column == nullptr) return TRUE;
      // Captions, widths and colours come from the catalogue the dialog edited.
      if (edit(this, GetColumnGroupName(column->GetId()), column->GetId())) ApplyColumnSet(GetCurrentColumnSetName());
      return TRUE;
    }
    case ID_GRID_SORT_DESCENDING:
    case ID_GRID_SORT_ASCENDING:
      if (col < 0 || col >= m_nCols) return TRUE;
      SetSortColumn(col);
      OnFixedRowClick(CQvCellId(0, col), id == ID_GRID_SORT_DESCENDING ? 1 : 0);
      return TRUE;
    case ID_GRID_LINES_ROWS:
    case ID_GRID_LINES_COLUMNS:
    case ID_GRID_LINES_BOTH:
    case ID_GRID_LINES_NONE: {
      // Both tables are indexed by the distance from ID_GRID_LINES_ROWS, so the four ids must stay
      // consecutive in the order rows, columns, both, none.
      static const DWORD kBits[] = {0x2, 0x4, 0x8, 0x4001};
      static const char* const kTexts[] = {"1,横向表格线", "2,纵向表格线", "3,纵横表格线", "4,无表格线"};
      // 0x400F is the union of the four entries in kBits. Clearing it first leaves exactly one
      // line style set after the new bits are added.
      RemoveStyleFlags(0x400F);
      AddStyleFlags(kBits[id - ID_GRID_LINES_ROWS], TRUE);
      SaveStyleOption(kTexts[id - ID_GRID_LINES_ROWS]);
      return TRUE;
    }
    case ID_GRID_ALIGN_LEFT:
    case ID_GRID_ALIGN_RIGHT:
    case ID_GRID_ALIGN_CENTRE: {
      if (col < 0 || col >= m_nCols) return TRUE;
      CQvGridColumn* column = GetColumnRecord(col);
      CQvColumnDef* def = column ? column->GetDefinition() : nullptr;
      if (def == nullptr) return TRUE;
      // The catalogue's format: every table showing the column takes the alignment.
      int format = def->m_cellFormat & ~3;
      // The two lowest bits were cleared above, and left alignment is zero, so it needs no line of
      // its own. A format of 0x25 (centred) becomes 0x24 and then 0x26 for right alignment.
      if (id == ID_GRID_ALIGN_RIGHT) format |= DT_RIGHT;
      if (id == ID_GRID_ALIGN_CENTRE) format |= DT_CENTER;
      def->m_cellFormat = format;
      InvalidateGrid();
      return TRUE;
    }
    case ID_GRID_PRINT:
      Print();
      return TRUE;
    default:
      return FALSE;
  }
}

void CQvGridTable::OnMouseMove(UINT flags, CPoint point) {
  const CQvCellId cell = GetCellFromPt(point, TRUE);
  CQvGridColumn* column = IsValid(cell) && cell.row < m_nFixedRows ? GetColumnRecord(cell.col) : nullptr;
  // Only the header cell of column 11324 shows the tip, since column is null for cells below the
  // header.
  if (column && column->GetId() == 11324) {
    ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
    CPoint screen(point);
    ClientToScreen(&screen);
    ShowDataTip(screen.x, screen.y, "提示",
                "相关系数是价格走势之间相关程度的指标，取值范围为-1至1之间，\r\n"
                "该指标接近1表示价格同向变动，反之接近-1表示反向变动。");
  }
  CQvGridCtrl::OnMouseMove(flags, point);
}

void CQvGridTable::OnChar(UINT ch, UINT, UINT) {
  // Typed codes and shortcuts belong to the page frame, not to the cells.
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_CHAR, ch, 0xFFFF0000);
}

// Characters typed with Alt reach the frame as ordinary WM_CHAR messages, just as in OnChar. The
// base class is not called, so they do not act as menu mnemonics.
void CQvGridTable::OnSysChar(UINT ch, UINT, UINT) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_CHAR, ch, 0xFFFF0000);
}

void CQvGridTable::OnSysKeyDown(UINT key, UINT repeat, UINT flags) {
  // Windows delivers F10 as a system key that would activate the menu bar. It is turned into
  // command 30014 for the frame and goes no further.
  if (key == VK_F10) {
    if (CFrameWnd* frame = GetParentFrame()) frame->SendMessage(WM_COMMAND, 30014, 0);
    return;
  }
  CQvGridCtrl::OnSysKeyDown(key, repeat, flags);
}

// Writes the whole row list to the file of the sector in m_scope, leaving out null entries.
// Returns FALSE without writing when the scope is not a sector or has no name, so callers may use
// it on any table.
BOOL CQvGridTable::RewriteSectorFile() {
  if (!IsSectorScope(m_scope) || m_scope.name.IsEmpty()) return FALSE;
  CPublicData* settings = GetPublicData();
  if (settings == nullptr) return FALSE;
  CPtrArray stocks;
  for (INT_PTR i = 0; i < m_rowStocks.GetSize(); ++i)
    if (m_rowStocks[i]) stocks.Add(m_rowStocks[i]);
  // A name the sector files refuse writes nothing, so the sector keeps its stocks.
  if (!settings->SaveBlockFile(m_scope.name, BLOCK_SAVE_CREATE, nullptr, nullptr, FALSE)) return FALSE;
  return settings->SaveBlockFile(m_scope.name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE) != 0;
}

// Rebuilds the rows from m_rowStocks and then requests their data. Callers must finish changing
// the list first.
void CQvGridTable::ShowRowList() {
  InitializeRows(CQvGridCreateParam::ROWS_FROM_LIST, 1);
  RequestNow(-1, -1, 1, 0);
}

BOOL CQvGridTable::MoveRow(int from, int to) {
  const int size = (int)m_rowStocks.GetSize();
  // Grid rows serve directly as positions in m_rowStocks, so header rows are refused at both ends
  // and both values must lie within the list.
  if (from < m_nFixedRows || to < m_nFixedRows || from >= size || to >= size || from == to) return FALSE;
  void* stock = m_rowStocks[from];
  m_rowStocks.RemoveAt(from);
  // The target counts after the removal, so the stock ends exactly at that row. Moving 1 to 3 in
  // [header, A, B, C] first leaves [header, B, C] and then gives [header, B, C, A].
  m_rowStocks.InsertAt(to, stock);
  RewriteSectorFile();
  SetRowCountGrouped((int)m_rowStocks.GetSize(), GetFocusListRow(), 0);
  OnScrolled(0, 0);
  return TRUE;
}

// Works from the GVIS_SELECTED flag of the first column that is not fixed, which stands for the
// whole row. Returns the number of selected rows that held a stock.
int CQvGridTable::DeleteSelectedFromSector() {
  if (!ListsUserSector() || m_nCols <= m_nFixedCols) return 0;
  // The stocks are collected before anything is removed, so that row numbers still match the list
  // during the scan.
  std::vector<CStockInfo*> gone;
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    CQvGridCell* cell = GetCell(r, m_nFixedCols);
    if (cell != nullptr && (cell->m_state & GVIS_SELECTED))
      if (CStockInfo* stock = GetRowStock(r)) gone.push_back(stock);
  }
  for (CStockInfo* stock : gone)
    for (INT_PTR i = m_rowStocks.GetSize() - 1; i >= 0; --i)
      if (m_rowStocks[i] == stock) {
        // One entry goes for each selected row, searched from the end. A stock listed twice with
        // one row selected keeps one entry.
        m_rowStocks.RemoveAt(i);
        break;
      }
  m_selected.RemoveAll();
  ClearSelectionAndFocus();
  // The whole list goes back to the file, not only the rows of the page shown: a sector longer
  // than a page keeps its other stocks.
  if (!gone.empty()) RewriteSectorFile();
  ShowRowList();
  return (int)gone.size();
}

BOOL CQvGridTable::ListsUserSector() const { return (m_scope.kind & 0xF00) == 0x300 && !m_scope.name.IsEmpty(); }

// Replaces the row list with the sector file's contents, so changes to the list that were not
// written to the file are lost. Returns 0 for tables that do not list a user sector.
int CQvGridTable::ReloadUserSector() {
  if (!ListsUserSector()) return 0;
  CPtrArray stocks;
  GetPublicData()->LoadBlockFile(&stocks, m_scope.name, FALSE, nullptr, nullptr, nullptr);
  SetRowsFromList(stocks);
  ShowRowList();
  return 1;
}

int CQvGridTable::ApplyColumnCommand(int command, int) {
  // 1: the selected rows leave the user's sector; with none selected, the row under the bar.
  if (command != 1 || !ListsUserSector() || m_nCols <= m_nFixedCols) return 0;
  BOOL selected = FALSE;
  for (int r = m_nFixedRows; r < m_nRows && !selected; ++r)
    if (CQvGridCell* cell = GetCell(r, m_nFixedCols)) selected = (cell->m_state & GVIS_SELECTED) != 0;
  if (!selected) {
    // The start of the selection is preferred when it is valid and below the header; otherwise the
    // focus row is used. A row without a stock ends the command with 0.
    const int row = IsValid(m_selStart) && m_selStart.row >= m_nFixedRows ? m_selStart.row : m_focus.row;
    CQvGridCell* cell = row >= m_nFixedRows && row < m_nRows && GetRowStock(row) ? GetCell(row, m_nFixedCols) : nullptr;
    if (cell == nullptr) return 0;
    // DeleteSelectedFromSector looks only at this flag, so marking the cell is how the single row
    // is handed to it.
    cell->m_state |= GVIS_SELECTED;
  }
  return DeleteSelectedFromSector();
}

// A null stock means the one in focus. Unlike DeleteSelectedFromSector, this removes every entry
// of the stock, going backwards so that a removal does not shift entries still to be checked.
// Returns 0 when there is no stock, and -1 when a requested rewrite fails on a scope without a
// name.
int CQvGridTable::RemoveStockFromTable(BOOL rewrite, CStockInfo* stock) {
  if (stock == nullptr) stock = GetFocusStock();
  if (stock == nullptr) return 0;
  for (INT_PTR i = m_rowStocks.GetSize() - 1; i >= 0; --i)
    if (m_rowStocks[i] == stock) m_rowStocks.RemoveAt(i);
  if (rewrite && !RewriteSectorFile() && m_scope.name.IsEmpty()) return -1;
  ShowRowList();
  return 1;
}

int CQvGridTable::WriteSectorText(LPCSTR path) {
  CString text;
  int written = 0;
  for (INT_PTR i = 0; i < m_rowStocks.GetSize(); ++i) {
    const CStockInfo* stock = static_cast<const CStockInfo*>(m_rowStocks[i]);
    if (stock == nullptr) continue;
    // The code and name are fixed arrays that may be full without a terminating zero, so the
    // length is limited to the array size.
    const CString code(stock->m_code.szCode, (int)strnlen(stock->m_code.szCode, sizeof stock->m_code.szCode));
    const CString name(stock->m_szName, (int)strnlen(stock->m_szName, sizeof stock->m_szName));
    CString line;
    // Each stock gives one line of market type, code and name. The type is printed as a signed
    // decimal, so 0x1101 appears as 4353.
    line.Format("%i %s %s\r\n", (int)(short)stock->m_code.wMarketType, (LPCSTR)code, (LPCSTR)name);
    text += line;
    ++written;
  }
  // The text is complete before the file is touched. A null path is reported to the user in the
  // same way as a failed write.
  if (path == nullptr || !WriteFileWhole(path, (LPCSTR)text, (size_t)text.GetLength())) {
    AfxMessageBox("导出板块失败, 请重试!");
    return -1;
  }
  return written;
}

int CQvGridTable::SaveRowsAsSector(LPCSTR name) {
  CPtrArray stocks;
  for (INT_PTR i = 0; i < m_rowStocks.GetSize(); ++i)
    if (m_rowStocks[i]) stocks.Add(m_rowStocks[i]);
  if (!name || !*name || stocks.GetSize() == 0) return 0;
  CPublicData* data = GetPublicData();
  // This must be checked before saving, because afterwards the file exists and a new sector would
  // look like an old one.
  const BOOL isNew = ::GetFileAttributes(GetBlockFilePath(name)) == INVALID_FILE_ATTRIBUTES;
  if (!data->SaveBlockFile(name, BLOCK_SAVE_STOCKS, &stocks, nullptr, FALSE)) return 0;
  // A new sector is listed among the user's; an existing one keeps its group.
  if (isNew) data->SaveBlockFile(name, BLOCK_SAVE_ADD_TO_GROUP, nullptr, kUserSectorSection, FALSE);
  return (int)stocks.GetSize();
}

// Returns the number of stocks written, or -1 both when the dialog is cancelled and when writing
// fails; only the failure shows a message.
int CQvGridTable::ExportSectorText() {
  CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "文本文件(*.txt)|*.txt||", this);
  if (dialog.DoModal() != IDOK) return -1;
  return WriteSectorText(dialog.GetPathName());
}

int CQvGridTable::GetPriceAtPoint(TablePricePoint* target, int x, int y) {
  if (target == nullptr) return 0;
  CQvCellId cell = GetCellFromPt(CPoint(x, y), TRUE);
  if (!IsValid(cell)) return 0;
  CQvGridColumn* column = GetColumnRecord(cell.col);
  // Over a column that is not a price, the same row's column 10049 is used. If the table does not
  // show it, the position is negative and the call returns 0.
  if (column == nullptr || !IsPriceColumn(column->GetId())) cell.col = FindColumnById(10049);
  if (cell.col < 0) return 0;
  CString text = StripSubTags(GetItemText(cell.row, cell.col));
  text.Trim();
  if (text.IsEmpty()) return 0;
  // The price is stored before the stock is looked up, so target may be partly filled when 0 is
  // returned. Callers must use it only after a result of 1.
  target->price = (float)atof(text);
  CStockInfo* stock = cell.row >= m_nFixedRows ? GetRowStock(cell.row) : nullptr;
  if (stock == nullptr) return 0;
  target->code = stock->m_code;
  // The copy length comes from the target's arrays, so the stock's name and pinyin arrays must be
  // at least that large.
  memcpy(target->name, stock->m_szName, sizeof target->name);
  memcpy(target->pinyin, stock->m_szPinyin, sizeof target->pinyin);
  target->prevClose = stock->m_nPrevClose;
  target->avgVolume = stock->m_nAvgVolume;
  return 1;
}
