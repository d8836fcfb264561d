/*
 * Fills a paged quote table for a market, sector or stock list and keeps it ranked by one column.
 * SetScope is the main path: it collects the stocks, drops the filtered codes, turns the rest into
 * rows and builds the columns if there are none yet. SetupColumns rebuilds the columns from a
 * stored set or the defaults and puts the ranking column behind the fixed ones. Header clicks,
 * ranking keys and the ranking menu share m_nRankColumnId, m_nSortColumn and m_bSortAscending,
 * which have to be set before SetupColumns or RequestOwnData uses them.
 */
#include "grid/reports/GridTableReport.h"

#include "grid/reports/GridDetail.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>

#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "grid/table/ColumnCatalogue.h"
#include "market/MarketType.h"
#include "market/Records.h"
#include "market/StockFind.h"

const int CGridTableReport::kDefaultColumns[19] = {10075, 10058, 10047, 10076, 10048, 10049, 10050,
                                                   10051, 10052, 10053, 10054, 10055, 10056, 10057,
                                                   10067, 10122, 10070, 10059, 10060};
// OnKeyDown walks this ring with a literal 6, so a change of its length needs that arithmetic
// changed too.
const int CGridTableReport::kRankCycle[6] = {10057, 10070, 10051, 10060, 10067, 10071};

IMPLEMENT_DYNCREATE(CGridTableReport, CQvGridTable)

void RegisterReportGridClasses() {
  // IMPLEMENT_DYNCREATE does not enter a class in the list MFC searches by name; AfxClassInit
  // does. The static initialiser runs on the first call alone, so no class is linked into that
  // list twice.
  static const bool done = [] {
    AfxClassInit(RUNTIME_CLASS(CQvGridTable));
    AfxClassInit(RUNTIME_CLASS(CGridTableReport));
    AfxClassInit(RUNTIME_CLASS(CGridTechDetail));
    AfxClassInit(RUNTIME_CLASS(CGridTrendDetail));
    AfxClassInit(RUNTIME_CLASS(CGridSpread));
    return true;
  }();
  (void)done;
}

BEGIN_MESSAGE_MAP(CGridTableReport, CQvGridTable)
  ON_WM_CREATE()
  ON_WM_KEYDOWN()
  ON_WM_TIMER()
END_MESSAGE_MAP()

namespace {

CString SettingsFile(LPCSTR name) { return GetSpecialPath(SF_SETTING) + name; }

// A sector-name pattern: "*" at either end needs at least one more character there.
bool PatternMatches(CString pattern, const CString& name) {
  pattern.Trim();
  if (pattern.IsEmpty()) return false;
  const bool lead = pattern[0] == '*';
  // The length test makes a lone "*" count as leading but not trailing; its core is then empty and
  // it matches nothing.
  const bool trail = pattern.GetLength() > 1 && pattern[pattern.GetLength() - 1] == '*';
  CString core = pattern;
  if (lead) core = core.Mid(1);
  if (trail) core = core.Left(core.GetLength() - 1);
  if (core.IsEmpty()) return false;
  // Later hits are tried because the first may stand at the wrong end: "*AB" rejects position 0 of
  // "ABxAB" but accepts position 3. A star asks for more text on its side and does not anchor the
  // other side, so a pattern without stars is a plain substring search.
  for (int at = name.Find(core); at >= 0; at = name.Find(core, at + 1)) {
    if (lead && at < 1) continue;
    if (trail && at + core.GetLength() >= name.GetLength()) continue;
    return true;
  }
  return false;
}

}  // namespace

// A market text of four characters decides alone, and the sector is then not looked at. Market
// "1101" is served by a section whose name contains "1101", "110*" or "1***". With any other
// length the section name is read as a comma-separated list of sector patterns.
BOOL TableColMapSectionServes(LPCSTR sectionArg, LPCSTR market, LPCSTR sector) {
  const CString section(sectionArg);
  const CString M(market ? market : "");
  if (M.GetLength() == 4) {
    if (section.Find(M) >= 0 || section.Find(M.Left(3) + "*") >= 0 || section.Find(M.Left(1) + "***") >= 0) return TRUE;
    return FALSE;
  }
  const CString S(sector ? sector : "");
  if (S.IsEmpty()) return FALSE;
  CStringArray patterns;
  // A trailing comma or an empty section name yields an empty pattern, which PatternMatches
  // refuses.
  for (int at = 0; at <= section.GetLength();) {
    const int comma = section.Find(',', at);
    patterns.Add(comma < 0 ? section.Mid(at) : section.Mid(at, comma - at));
    if (comma < 0) break;
    at = comma + 1;
  }
  for (INT_PTR i = 0; i < patterns.GetSize(); ++i)
    if (PatternMatches(patterns[i], S)) return TRUE;
  return FALSE;
}

CGridTableReport::CGridTableReport() {
  m_bPlainDataCells = true;  // its cells are the grid's own numbers and texts
  m_columnSetName = GetCurrentColumnSetName();
  SetPagedLayout(TRUE);
  SetDisplayName("[报价分析报表]");
  ReadFilter();
}

CGridTableReport::~CGridTableReport() = default;

// Each key of the section is a market type in hex and its value a comma-separated list of code
// prefixes, so key "1101" fills a slot with 0x1101. At most ten keys fit the arrays; unused slots
// keep market 0, which SetScope skips.
void CGridTableReport::ReadFilter() {
  const CString file = SettingsFile("FilterMenu.cfg");
  CStringArray keys;
  if (!ReadProfileSectionKeys("DelCode", keys, file)) return;
  for (int i = 0; i < std::min<int>(10, (int)keys.GetSize()); ++i) {
    m_filterMarkets[i] = (int)strtol(keys[i], nullptr, 16);
    CString value;
    ReadProfileString("DelCode", keys[i], value, file);
    GetPublicData()->SplitText(value, ",", m_filterCodes[i]);
  }
}

int CGridTableReport::OnCreate(LPCREATESTRUCT cs) {
  if (CQvGridTable::OnCreate(cs) == -1) return -1;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = 0x17;
  info.nMax = 0x7FFFFFFF;
  ::SetScrollInfo(m_hWnd, SB_VERT, &info, FALSE);
  ::SetScrollInfo(m_hWnd, SB_HORZ, &info, FALSE);
  return 0;
}

CString CGridTableReport::GetTitleText() {
  switch (m_scope.code.wMarketType) {
    case 0x1101: return "上海Ａ股报价表";
    case 0x1102: return "上海Ｂ股报价表";
    case 0x1103: return "上海国债报价表";
    case 0x1201: return "深圳Ａ股报价表";
    case 0x1202: return "深圳Ｂ股报价表";
    case 0x1203: return "深圳国债报价表";
    default: return CQvGridTable::GetTitleText();
  }
}

void CGridTableReport::SetupColumns(LPCSTR nameArg) {
  // The ranking column is noted before the columns are deleted, so the rebuilt table keeps it.
  // Without a sort column (-1) the ranking id is ignored.
  const int rank = m_nSortColumn != -1 ? m_nRankColumnId : -1;
  DeleteColumns(-1, -1);
  CString name = nameArg && *nameArg ? CString(nameArg) : GetCurrentColumnSetName();
  // Without a set of its own the report takes the one stored for its tab.
  CString stored;
  if (name.IsEmpty() && GetReportTabTitle(stored) == 1) name = stored;
  m_columnSetName = name;
  CStringArray values;
  // The name "缺省" goes straight to the built-in defaults without a look at the file.
  if (name != "缺省" && !name.IsEmpty() && ReadProfileSectionValues(name, values, SettingsFile("TableColGroup.cfg")) &&
      values.GetSize() > 0) {
    // An entry that does not start with a number gives 0 and is skipped.
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
      if (const int id = atoi(values[i])) AddColumnById(id);
  }
  // This also catches a stored set in which no entry produced a column.
  if (m_columns.GetSize() == 0)
    for (int id : kDefaultColumns) AddColumnById(id);
  // The mark, button and code columns keep their narrow widths whatever the catalogue says.
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    auto* column = static_cast<CQvGridColumn*>(m_columns[i]);
    if (column->GetId() == COLID_FLAG) column->SetWidthChars(1);
    if (column->GetId() == COLID_BUTTONS) column->SetWidthChars(6);
    if (column->GetId() == COLID_CODE) column->SetWidthChars(9);
  }
  // The code and name columns stay in place while the quotes scroll.
  m_nFixedCols = std::min<int>(3, m_nCols);
  if (rank != -1) {
    // The ranking column stands right after the fixed columns and is the sort column.
    ReplaceColumn(m_nFixedCols, rank);
    m_nSortColumn = (short)m_nFixedCols;
  }
  RebuildColumnIndex();
  if (::IsWindow(m_hWnd)) ApplyCatalogueWidths();
}

void CGridTableReport::SetTabName(LPCSTR text) {
  const CString before = GetTabName();
  CQvGridTable::SetTabName(text);
  // Before there are columns nothing is rebuilt here; SetScope creates them later.
  if (before == GetTabName() || m_columns.GetSize() == 0) return;
  CString stored;
  // An empty name is passed on when the tab has no stored set, and SetupColumns then applies its
  // own fallbacks.
  const CString wanted = GetReportTabTitle(stored) == 1 ? stored : CString();
  if (wanted == m_columnSetName) return;
  m_columnSetName = wanted;
  SetupColumns(m_columnSetName);
}

void CGridTableReport::ApplyColumnCaptions(const ReportScope* scope) {
  // Clearing comes first because SetColumnCaption keeps a caption that is already there. It also
  // means that a null scope or one without a matching section ends with no special captions.
  m_headerCaptions.RemoveAll();
  if (scope == nullptr) return;
  CString M;
  // The number is not padded: 0x1101 gives "1101", while type 0 gives "0", which fails the length
  // test below and leaves the choice to the sector name.
  M.Format("%0x", scope->code.wMarketType);
  M = M.Right(4);
  M.MakeUpper();
  CString S;
  if ((scope->kind & 0xF00) == 0x200 || (scope->kind & 0xF00) == 0x300) {
    S = scope->name;
    S.MakeUpper();
  }
  if (M.IsEmpty() && S.IsEmpty()) return;
  const CString file = SettingsFile("TableColMap.cfg");
  CStringArray sections;
  if (!ReadProfileSectionKeys(nullptr, sections, file) || sections.GetSize() == 0) return;
  CString chosen;
  if (M.GetLength() == 4)
    for (INT_PTR i = 0; i < sections.GetSize() && chosen.IsEmpty(); ++i)
      if (TableColMapSectionServes(sections[i], M, nullptr)) chosen = sections[i];
  // Sector patterns are tried after no section matched the market. In both passes the first match
  // in file order wins.
  if (chosen.IsEmpty() && !S.IsEmpty())
    for (INT_PTR i = 0; i < sections.GetSize() && chosen.IsEmpty(); ++i)
      if (TableColMapSectionServes(sections[i], nullptr, S)) chosen = sections[i];
  if (chosen.IsEmpty()) return;
  CStringArray keys;
  ReadProfileSectionKeys(chosen, keys, file);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (ReadProfileString(chosen, keys[i], value, file) && !value.IsEmpty()) SetColumnCaption(atoi(keys[i]), value);
  }
}

// The first caption given for an id wins and later ones are ignored until the map is cleared. The
// id is cut to 16 bits as the map key.
void CGridTableReport::SetColumnCaption(int id, LPCSTR caption) {
  CString present;
  if (!m_headerCaptions.Lookup((WORD)id, present)) m_headerCaptions.SetAt((WORD)id, caption);
}

// Returns 3 when the scope is already on show and nothing was done, and 1 after the rows were
// rebuilt.
int CGridTableReport::SetScope(const ReportScope& scope, int flags) {
  m_nPendingFocusRow = -1;
  const WORD kind = scope.kind & 0xF00;
  // Kinds 0x200 and 0x300 are reloaded even when the scope is unchanged; for other kinds the
  // shortcut also needs at least one row below the fixed ones.
  if (!(flags & SCOPE_FORCE_RELOAD) && kind != 0x200 && kind != 0x300 && scope.SameAs(m_scope) &&
      m_nRows > m_nFixedRows)
    return 3;
  // This runs while m_scope still holds the previous scope.
  ForgetAnswersOfOtherScope(scope);
  m_scope = scope;
  ClearRowsToFixed();
  ApplyColumnCaptions(&scope);
  CPtrArray stocks;
  int focus = -1;
  ReportScopeProvider provider = s_scopeProvider;
  if (provider) {
    provider(scope, &stocks, &focus);
  } else {
    // Without a page frame the market tables give the market's stocks.
    ReportMarketScopeStocks(scope, &stocks, &focus);
  }
  if (scope.code.wMarketType == 0x4501 || (MarketWithoutKind(scope.code.wMarketType) == 0x4500 && (scope.code.wMarketType & 0xF) == 1))
    if (CStockInfo* extra = FindStockByTextAnyMarket("000300", 1)) stocks.Add(extra);
  // Walking backwards keeps the indexes of the stocks still to be checked valid after RemoveAt.
  for (INT_PTR i = stocks.GetSize() - 1; i >= 0; --i) {
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    bool remove = stock == nullptr || stock->m_code.wMarketType == 0 || stock->m_code.szCode[0] == 0;
    for (int k = 0; k < 10 && !remove; ++k) {
      // The slot is compared with the market of the scope, not with that of the single stock.
      if (m_filterMarkets[k] == 0 || m_filterMarkets[k] != scope.code.wMarketType) continue;
      for (INT_PTR p = 0; p < m_filterCodes[k].GetSize() && !remove; ++p) {
        const CString& prefix = m_filterCodes[k][p];
        // The test is on leading characters: prefix "30" drops "300001". An empty prefix or one
        // longer than the six characters of a code drops nothing.
        remove = prefix.GetLength() > 0 && prefix.GetLength() <= 6 &&
                 memcmp(stock->m_code.szCode, (LPCSTR)prefix, prefix.GetLength()) == 0;
      }
    }
    if (remove) stocks.RemoveAt(i);
  }
  SetRowsFromList(stocks);
  // Row 0 and "no focus" (-1) both leave no pending row.
  if (focus > 0) m_nPendingFocusRow = focus;
  if (m_columns.GetSize() == 0) SetupColumns(m_columnSetName);
  // For a market scope this also resets the ranking, which it decides from m_scope, so the new
  // scope has to be stored by now.
  ClearNonFixedCells();
  RefreshRowList();
  CQvGridTable::SetScope(scope, flags);
  return 1;
}

void CGridTableReport::ApplyRowList() {
  CQvGridCreateParam param;
  param.flags = CQvGridCreateParam::ROWS_FROM_LIST;
  param.rows = 1;
  param.columns = 1;
  param.fixedRows = 1;
  param.fixedColumns = 3;
  // The header row has to exist as a fixed row before the grid is initialised around it.
  if (m_nRows < 1) SetRowCount(1);
  if (m_nFixedRows < 1) SetFixedRowCount(1);
  Initialize(&param);
}

void CGridTableReport::ClearNonFixedCells() {
  CQvGridTable::ClearNonFixedCells();
  // A market report falls back to COLID_PERCENT in descending order, whatever ranking was chosen
  // before. The three fields are set first because SetupColumns reads the sort and ranking
  // columns; it is skipped when the right column already stands there.
  if (m_scope.first == REPORT_SCOPE_MARKET) {
    m_nSortColumn = (short)m_nFixedCols;
    m_nRankColumnId = COLID_PERCENT;
    m_bSortAscending = 0;
    if (FindColumnById(COLID_PERCENT) != m_nFixedCols) SetupColumns(m_columnSetName);
  }
}

void CGridTableReport::OnFixedRowClick(const CQvCellId& cell, int direction) {
  if (OnHeaderClickHook(cell) || !IsValid(cell)) return;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  // Direction -1 means a plain click: it reverses the order on the current sort column, or starts
  // ascending on a new one. Any other value is taken as the order itself and leaves the sort
  // column alone.
  if (direction == -1) {
    if (cell.col == m_nSortColumn) {
      m_bSortAscending = !m_bSortAscending;
    } else {
      m_nSortColumn = (short)cell.col;
      m_bSortAscending = 1;
    }
  } else {
    m_bSortAscending = (BYTE)direction;
  }
  // A new order starts at the top of the list.
  if (m_nPageCount > 0) {
    m_nCurPage = 0;
    m_focus = CQvCellId(m_nFixedRows, m_nFixedCols);
    SetScrollPosRaw(0);
  }
  InvalidateGrid();
  // No rows are reordered here; the ranking is done by the server, so the new order has to be
  // requested.
  RequestOwnData(m_nSortColumn, -1, 1);
  ::SetCursor(previous);
}

void CGridTableReport::RankBy(int id) {
  m_nRankColumnId = id;
  // The sort column must not be -1 when SetupColumns runs, or it would ignore the new ranking id.
  // The direction is left as it is, so a caller who wants another one sets it beforehand.
  m_nSortColumn = (short)m_nFixedCols;
  SetupColumns(m_columnSetName);
  InvalidateGrid();
  RequestOwnData(m_nSortColumn, -1, 1);
}

void CGridTableReport::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (m_nRankColumnId != -1) {
    const bool shift = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
    // The star steps back (numeric pad, or Shift+8) and the slash steps forward (numeric pad, or
    // key 191).
    const bool previous = key == 106 || (key == 56 && shift);
    const bool next = key == 111 || key == 191;
    if (previous || next) {
      int id = -1;
      const int* cycleEnd = kRankCycle + 6;
      const int* at = std::find(kRankCycle, cycleEnd, m_nRankColumnId);
      if (m_scope.first == REPORT_SCOPE_MARKET && at != cycleEnd) {
        const int i = (int)(at - kRankCycle);
        // Adding 5 modulo 6 is one step back without a negative index: from index 0 it gives 5, so
        // 10057 is preceded by 10071.
        id = kRankCycle[next ? (i + 1) % 6 : (i + 5) % 6];
      } else {
        // Other scopes, and ranking columns outside the ring, step through the entries of the
        // ranking menu.
        id = StepRankColumn(next);
      }
      if (id != -1) RankBy(id);
      // The key is used up even when there was no column to step to.
      return;
    }
  }
  CQvGridTable::OnKeyDown(key, repeat, flags);
}


int CGridTableReport::StepRankColumn(BOOL forward) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return -1;
  // The entries are binary records, as the ranking menu reads them: the column id comes first.
  CStringArray keys;
  ReadProfileSectionKeys("排名菜单项目", keys, app->m_pszProfileName);
  CDWordArray ids;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    BYTE record[76];
    if (ReadProfileBinary("排名菜单项目", keys[i], record, sizeof record, app->m_pszProfileName) < 4) continue;
    int id;
    memcpy(&id, record, 4);
    if (id > 0 && id <= 0xFFFF) ids.Add((DWORD)id);
  }
  if (ids.GetSize() == 0) return -1;
  INT_PTR at = -1;
  // If an id occurs twice, its last position counts.
  for (INT_PTR i = 0; i < ids.GetSize(); ++i)
    if ((int)ids[i] == m_nRankColumnId) at = i;
  const INT_PTR n = ids.GetSize();
  // The list is a ring: with three ids, forward from index 2 gives index 0. A ranking column that
  // is not listed leads to the first id going forward and to the last going back.
  if (forward) return (int)ids[at < 0 || at + 1 >= n ? 0 : at + 1];
  return (int)ids[at <= 0 ? n - 1 : at - 1];
}

void CGridTableReport::OnRankMenuCommand(int id) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) return;
  CStringArray keys;
  ReadProfileSectionKeys("排名菜单项目", keys, app->m_pszProfileName);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    BYTE record[76];
    if (ReadProfileBinary("排名菜单项目", keys[i], record, sizeof record, app->m_pszProfileName) <= 0) continue;
    int columnId, descending, ascending;
    // A record holds the column id, then the command id for descending order, then the one for
    // ascending order. The first record with a matching command decides.
    memcpy(&columnId, record, 4);
    memcpy(&descending, record + 4, 4);
    memcpy(&ascending, record + 8, 4);
    if (descending != id && ascending != id) continue;
    // The direction is set before RankBy because that sends the request.
    m_bSortAscending = ascending == id ? 1 : 0;
    RankBy(columnId);
    return;
  }
}

void CGridTableReport::SaveColumnSet() {
  const CString name = GetCurrentColumnSetName();
  const CString file = SettingsFile("TableColGroup.cfg");
  CStringArray values;
  // An existing, non-empty set is overwritten, but a new one is not created, so moving columns of
  // the default layout stores nothing.
  if (name.IsEmpty() || !ReadProfileSectionValues(name, values, file) || values.GetSize() == 0) return;
  // The set is user data: its section is replaced in one write, never left half rewritten.
  std::string section;
  for (int i = 0; i < m_columns.GetSize(); ++i) {
    char line[32];
    snprintf(line, sizeof line, "%i=%i", i, static_cast<CQvGridColumn*>(m_columns[i])->GetId());
    // The section is a run of zero-terminated lines such as "0=10075", closed by one more zero, as
    // WritePrivateProfileSection expects.
    section.append(line).push_back('\0');
  }
  section.push_back('\0');
  ::WritePrivateProfileSection(name, section.data(), file);
}

BOOL CGridTableReport::SkipCellText(CDC* dc, int row, int col, const CRect& rect, CQvGridItem* item,
                                    CQvGridColumn* column) {
  if (row == 0 && col == 0 && column && column->GetId() == COLID_SEQUENCE) {
    if (CImageList* images = GetPublicData()->GetImageList())
      images->Draw(dc, 9, CPoint(rect.left + (rect.Width() - 16) / 2, rect.top + (rect.Height() - 16) / 2),
                   ILD_TRANSPARENT);
    // TRUE is returned even without an image list, so this header cell does not reach the base
    // class.
    return TRUE;
  }
  return CQvGridTable::SkipCellText(dc, row, col, rect, item, column);
}

void CGridTableReport::FlashChangedCell(int row, int col, LPCSTR textArg, const void* coloursArg) {
  const auto* colours = static_cast<const GridHighlightStyle*>(coloursArg);
  // The cell must still hold its old text when this is called; once the new value is stored the
  // texts are equal and nothing is drawn.
  if (colours == nullptr || !::IsWindow(m_hWnd) || GetItemText(row, col) == textArg) return;
  CRect rect;
  if (!GetCellRect(row, col, rect) || !IsCellVisible(row, col)) return;
  CString text(textArg);
  text.Remove('+');
  text.Remove('-');
  text.Trim();
  ForgetInk(row, col);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetCellFont(row, col));
  const int width = dc.GetTextExtent(text).cx + 2;
  // The box covers the text and not the whole cell: in a cell from 100 to 160 a width of 35 starts
  // at 125. A text wider than the cell is held at its left edge.
  dc.FillSolidRect(CRect(std::max<int>(rect.left, rect.right - width), rect.top, rect.right, rect.bottom), colours->fill);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(colours->text);
  dc.DrawText(text, rect, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // The old font goes back before the device context is released at the end of the scope.
  dc.SelectObject(old);
}
