/*
 * Fills grids with dates or stock names beside the results of a financial formula, and places them
 * on pages of the information module. CViewFinancialTable creates its table by page id; a change
 * of stock sets the code, refills the table and fits it to the page. FillTable picks the rows: the
 * bars of one stock, or a list of stocks or sector indices. Formula results arrive in OnValue and
 * go to the column of their drawn line. CViewGraphAnalyse applies the same last used formula to a
 * quote page instead of a grid.
 */
#include "info/browse/ViewFinancialTable.h"

#include <algorithm>

#include "info/browse/InfoText.h"
#include <cmath>

#include "chartbase/FormulaEnvironment.h"
#include "chartbase/QvViewObj.h"
#include "formula/Expression.h"
#include "formula/FormulaLine.h"
#include "formula/QvDataSource.h"
#include "globals/Messages.h"
#include "grid/table/ColumnCatalogue.h"
#include "info/browse/InfoAdvanceFrame.h"
#include "info/browse/InfoModule.h"
#include "market/MarketTable.h"
#include "market/StockFind.h"

namespace {

constexpr int kStockRows = 40;
constexpr int kSectorMarket = 0x1400;
constexpr int kSectorIndexKind = 0x120E;
// Flags a dropped formula carries in the top byte of its style when it is a financial one.
constexpr DWORD kFinancialStyle = 0x10000000;


CString DateText(int date) {
  CString text;
  // 20240315 gives 2024, then 202403 % 100 = 3, then 15, so the text is 2024-03-15. Zero or a
  // negative date gives an empty text.
  if (date > 0) text.Format("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}

// A column of dates is made at least as wide as its widest text (a narrow one cuts the year).
void WidenToText(CQvGridCtrl& grid, int col) {
  if (col < 0 || col >= grid.GetColumnCount()) return;
  // AutoSizeColumn replaces the width, so the old one is read first; the column may grow here but
  // does not shrink.
  const int kept = grid.GetColumnWidth(col);
  grid.AutoSizeColumn(col, FALSE);
  grid.SetColumnWidth(col, std::max(kept, grid.GetColumnWidth(col)));
}

}  // namespace

// ---- the base table

IMPLEMENT_DYNCREATE(CInfoModuleBaseTable, CQvGridTable)

BEGIN_MESSAGE_MAP(CInfoModuleBaseTable, CQvGridTable)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
  ON_REGISTERED_MESSAGE(g_nMsgDownloadData, OnProgress)
END_MESSAGE_MAP()

CInfoModuleBaseTable::CInfoModuleBaseTable() : CFormulaLineCalc(nullptr) { m_pOwner = this; }

CInfoModuleBaseTable::~CInfoModuleBaseTable() = default;

CString CInfoModuleBaseTable::FormatValue(double value) {
  // The two formula markers, NaN and infinity show as a dash; 3.14159 shows as 3.14.
  if (!std::isfinite(value) || value == FORMULA_INVALID || value == FORMULA_LOWMARK) return "-";
  CString text;
  text.Format("%.2f", value);
  return text;
}

const int* CInfoModuleBaseTable::FixedColumns(int* count) const {
  *count = 0;
  // Null tells SetupColumns to keep the columns the table already has.
  return nullptr;
}

void CInfoModuleBaseTable::SetStockCode(const CodeInfo& code) { m_code = code; }

BYTE* CInfoModuleBaseTable::BuildRequests(int*, BYTE, SHORT* length, int, CPtrArray*, CPtrArray*, CShortArray*) {
  if (length) *length = 0;
  return nullptr;
}

CStockInfo* CInfoModuleBaseTable::GetFocusStock() { return m_pHost ? m_pHost->GetStock() : nullptr; }

void CInfoModuleBaseTable::SetupColumns(LPCSTR name) {
  int count = 0;
  const int* fixed = FixedColumns(&count);
  if (fixed) {
    DeleteColumns(0, GetColumnCountOfTable());
    for (int i = 0; i < count; ++i) AddColumnById(fixed[i]);
  }
  for (INT_PTR i = 0; i < m_lineColumns.GetSize(); ++i) {
    const int id = (int)m_lineColumns[i];
    if (AddColumnById(id) < 0) continue;
    // The heading is the definition's: the formula column of that id takes the line's name.
    if (FormulaLine* line = GetLine(ColumnOfLine((int)i)))
      if (CQvGridColumn* column = FindColumnRecordById(id, nullptr)) {
        column->m_caption = line->name;
        if (CQvColumnDef* definition = column->GetDefinition()) definition->m_caption = line->name;
      }
  }
  CQvGridTable::SetupColumns(name);
}

int CInfoModuleBaseTable::ColumnOfLine(int drawn) const {
  // The lines are numbered among all lines; the columns among the drawn ones.
  int seen = 0;
  for (int i = 0; i < GetLineCount(); ++i) {
    FormulaLine* line = GetLine(i);
    if (!line || !line->HasStyle(kDrawableLine)) continue;
    if (seen++ == drawn) return i;
  }
  return -1;
}

void CInfoModuleBaseTable::OnLinesReady(CPtrArray* lines) {
  GetColumnWidths().RemoveAll();
  m_lineColumns.RemoveAll();
  if (!lines) return;
  for (INT_PTR i = 0; i < lines->GetSize(); ++i) {
    auto* line = static_cast<FormulaLine*>(lines->GetAt(i));
    if (line && line->HasStyle(kDrawableLine)) m_lineColumns.Add((DWORD)(kFirstFormulaColumn + i));
  }
}

void CInfoModuleBaseTable::OnValue(int index, FormulaLine* line, CalcItemRecord* item, int* counter, int flags) {
  FillFormulaColumn(index, line, item, counter, flags);
}

// The index counts drawn lines, so it selects straight from m_lineColumns. m_bBarRows decides
// between one cell for each bar and a single cell in the current stock's row.
void CInfoModuleBaseTable::FillFormulaColumn(int index, FormulaLine* line, CalcItemRecord* item, int*, int flags) {
  if (!line || index < 0 || index >= m_lineColumns.GetSize() || !::IsWindow(m_hWnd)) return;
  const int col = FindColumnById((int)m_lineColumns[index]);
  if (col < 0) return;
  // With 250 values, the first row below the heading takes values[249]. A line with fewer values
  // than rows leaves the remaining cells as they were.
  if (m_bBarRows) {
    // Rows are the bars, newest first.
    for (int r = 0; r < m_nBarRows && r < line->count; ++r)
      SetItemText(GetFixedRowCount() + r, col, FormatValue(line->values[line->count - 1 - r].value));
    return;
  }
  if (!item || !(flags & CALC_BATCH)) return;
  // A stock's row shows only the newest value; a line without values shows a dash.
  const double last = line->values && line->count > 0 ? line->values[line->count - 1].value : FORMULA_INVALID;
  SetItemText(m_nBatchRow, col, FormatValue(last));
}

void CInfoModuleBaseTable::FillTable() { FillFromBars(60); }

void CInfoModuleBaseTable::FillFromBars(int maxRows) {
  // Set before anything is calculated, because FillFormulaColumn reads it to choose its layout.
  m_bBarRows = TRUE;
  const CString formula = GetLastFinFormula();
  // The formula is set again only when its name differs, ignoring case; an empty saved name keeps
  // the current formula.
  if (!formula.IsEmpty() && GetFormulaInfo().first.CompareNoCase(formula) != 0) SetFormula(formula, 1);
  CalcItemRecord item{};
  item.code = m_code;
  // The bars first: their number gives the rows.
  LoadBars(m_code);
  const int bars = GetDataSource()->GetCount();
  // 250 bars with maxRows 60 give 60 rows plus the heading; the first shows records[249], the last
  // records[190].
  m_nBarRows = std::min(bars, maxRows);
  CQvGridCreateParam param;
  param.flags = CQvGridCreateParam::FROM_COLUMN_SET;
  param.rows = 1 + m_nBarRows;
  param.fixedRows = 1;
  param.fixedColumns = 3;
  Initialize(&param);
  const KLineRecord* records = GetDataSource()->GetRecords();
  const int nameCol = FindColumnById(COL_NAME), orderCol = FindColumnById(COL_ORDER);
  for (int r = 0; r < m_nBarRows; ++r) {
    CString order;
    order.Format("%d", r + 1);
    if (orderCol >= 0) SetItemText(1 + r, orderCol, order);
    // The name column carries the bar's date in this layout.
    if (nameCol >= 0 && records) SetItemText(1 + r, nameCol, DateText(records[bars - 1 - r].nTime));
  }
  WidenToText(*this, nameCol);
  ResetScrollBars();
  // Calculation comes after Initialize because the results are written into grid cells, so the
  // rows and columns must exist by then.
  Calculate(nullptr, &item, CALC_SINGLE);
  Invalidate(FALSE);
}

// Makes one row for each stock, loading its bars and calculating the formula on them in turn.
// Entries must not be null; both callers leave null ones out.
void CInfoModuleBaseTable::FillFromStocks(const CPtrArray& stocks, BOOL withCode, BOOL withTime) {
  m_bBarRows = FALSE;
  const CString formula = GetLastFinFormula();
  if (!formula.IsEmpty() && GetFormulaInfo().first.CompareNoCase(formula) != 0) SetFormula(formula, 1);
  CQvGridCreateParam param;
  param.flags = CQvGridCreateParam::FROM_COLUMN_SET;
  param.rows = 1 + (int)stocks.GetSize();
  param.fixedRows = 1;
  param.fixedColumns = 3;
  Initialize(&param);
  const int nameCol = FindColumnById(COL_NAME), codeCol = FindColumnById(COL_CODE);
  const int orderCol = FindColumnById(COL_ORDER), timeCol = FindColumnById(COL_TIME);
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i) {
    auto* stock = static_cast<CStockInfo*>(stocks[i]);
    // Must be set before Calculate, as FillFormulaColumn writes the stock's results to this row.
    m_nBatchRow = 1 + (int)i;
    CString order;
    order.Format("%d", (int)i + 1);
    if (orderCol >= 0) SetItemText(m_nBatchRow, orderCol, order);
    if (nameCol >= 0) SetItemText(m_nBatchRow, nameCol, stock->GetName());
    if (withCode && codeCol >= 0) SetItemText(m_nBatchRow, codeCol, stock->GetCode());
    CalcItemRecord item{};
    item.code = stock->m_code;
    LoadBars(item.code);
    if (withTime && timeCol >= 0 && GetDataSource()->GetCount() > 0)
      SetItemText(m_nBatchRow, timeCol, DateText(GetDataSource()->GetRecords()[GetDataSource()->GetCount() - 1].nTime));
    // The first and last calculations of the batch are marked; a single stock gets both marks at
    // once.
    const int flags = CALC_BATCH | (i == 0 ? CALC_FIRST : 0) | (i == stocks.GetSize() - 1 ? CALC_LAST : 0);
    Calculate(nullptr, &item, flags);
  }
  if (withTime) WidenToText(*this, timeCol);
  ResetScrollBars();
  Invalidate(FALSE);
}

int CInfoModuleBaseTable::OnDragData(int kind, CObject* object) {
  // Other kinds return 1 without changing anything, while a refused object returns 0.
  if (kind != 4098 && kind != 4099 && kind != 4100) return 1;
  auto* formula = DYNAMIC_DOWNCAST(CExpression, object);
  // Kinds 4099 and 4100 take only formulas with the financial style, while 4098 takes any
  // CExpression. A null object passes the test and still leads to a refill.
  if (object && (!formula || !(formula->GetStyle() & kFinancialStyle))) {
    // The module's own pages hand over any formula the user chose in its formula tree.
    if (!formula || kind != 4098) return 0;
  }
  AcceptFormula(formula, 0, 0);
  if (formula) SetFormulaOf(formula);
  FillTable();
  return 1;
}

LRESULT CInfoModuleBaseTable::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  return OnDragData((int)wParam, reinterpret_cast<CObject*>(lParam));
}

// ---- the three tables

IMPLEMENT_DYNCREATE(CTableFinanceAnalyse, CInfoModuleBaseTable)
IMPLEMENT_DYNCREATE(CTableSameVocation, CInfoModuleBaseTable)
IMPLEMENT_DYNCREATE(CTableFinancialBlocks, CInfoModuleBaseTable)

const int* CTableFinanceAnalyse::FixedColumns(int* count) const {
  static const int kColumns[] = {COL_NAME, COL_ORDER};
  *count = 2;
  return kColumns;
}

const int* CTableSameVocation::FixedColumns(int* count) const {
  static const int kColumns[] = {COL_TIME, COL_NAME, COL_CODE, COL_ORDER};
  *count = 4;
  return kColumns;
}

const int* CTableFinancialBlocks::FixedColumns(int* count) const {
  static const int kColumns[] = {COL_TIME, COL_NAME, COL_ORDER};
  *count = 3;
  return kColumns;
}

void CTableSameVocation::FillTable() {
  // The shares of the stock's own exchange: the stock first, then the others in list order.
  CPtrArray all, stocks;
  CollectStocksOfClass(&all, m_code.wMarketType);
  CStockInfo* own = FindStockByCode(&m_code, FALSE);
  // The own stock may be missing or an index; the list then starts directly with the other shares.
  if (own && !IsDomesticIndexType(own->m_code.wMarketType)) stocks.Add(own);
  for (INT_PTR i = 0; i < all.GetSize() && stocks.GetSize() < kStockRows; ++i) {
    auto* stock = static_cast<CStockInfo*>(all[i]);
    // The mask drops the low four bits, so 0x1101 and 0x1102 both compare as 0x1100 and count as
    // the same exchange. The own stock is left out here so that it cannot appear twice.
    if (stock && stock != own && (stock->m_code.wMarketType & 0xFFF0) == (m_code.wMarketType & 0xFFF0) &&
        !IsDomesticIndexType(stock->m_code.wMarketType))
      stocks.Add(stock);
  }
  FillFromStocks(stocks, TRUE, TRUE);
}

CStockInfo* CTableSameVocation::GetFocusStock() {
  // A stock from the grid's focus wins; without one, the host page's stock is used.
  if (CStockInfo* row = CQvGridTable::GetFocusStock()) return row;
  return CInfoModuleBaseTable::GetFocusStock();
}

void CTableFinancialBlocks::FillTable() {
  CPtrArray sectors;
  m_names.RemoveAll();
  // The sector-index market, else the sector indices a market lists as a kind of its own.
  CStockList* list = GetMarketList(kSectorMarket);
  if (!list || list->GetCount() == 0) list = GetMarketList(kSectorIndexKind);
  for (int i = 0; list && i < list->GetCount() && sectors.GetSize() < kStockRows; ++i)
    if (CStockInfo* stock = list->GetStock(i)) {
      sectors.Add(stock);
      // Kept in step with sectors: entry i names the stock of grid row i + 1.
      m_names.Add(stock->GetName());
    }
  FillFromStocks(sectors, FALSE, TRUE);
}

// ---- the table page

IMPLEMENT_DYNCREATE(CViewFinancialTable, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewFinancialTable, CViewCutPage)
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

CViewFinancialTable::~CViewFinancialTable() { DropTable(); }

// A table with a window deletes itself when the window goes.
void CViewFinancialTable::DropTable() {
  if (!m_pTable) return;
  if (::IsWindow(m_pTable->m_hWnd))
    m_pTable->DestroyWindow();
  else
    delete m_pTable;
  // Cleared so that the destructor can call this again after OnDestroy.
  m_pTable = nullptr;
}

void CViewFinancialTable::CreateTable() {
  if (m_pTable) return;
  const int pageId = ModulePageIdOf(this);
  switch (pageId) {
    case PAGE_FINANCE_ANALYSE:
      m_pTable = new CTableFinanceAnalyse;
      m_pTable->SetTitleText("[图表分析]");
      break;
    case PAGE_SAME_INDUSTRY:
      m_pTable = new CTableSameVocation;
      m_pTable->SetTitleText("[同业对比]");
      break;
    case PAGE_SECTOR_COMPARE:
      m_pTable = new CTableFinancialBlocks;
      m_pTable->SetTitleText("[板块对比]");
      break;
    default:
      m_pTable = new CInfoModuleBaseTable;
      break;
  }
  m_pTable->SetHostPage(this);
  // The table starts with an empty rectangle, and Place gives it its size later. A page id that is
  // not positive is replaced by 1 as the window id.
  if (!m_pTable->CreateTable(this, CRect(0, 0, 0, 0), pageId > 0 ? (UINT)pageId : 1)) {
    delete m_pTable;
    m_pTable = nullptr;
  }
}

// A null item still creates the table but fills nothing and returns 0. Otherwise the code must be
// set before FillTable, which works from it.
SHORT CViewFinancialTable::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  if (item) *GetItem() = *item;
  CreateTable();
  if (!m_pTable || !item) return 0;
  CodeInfo code = item->code;
  if (CStockInfo* stock = FindStockByCode(&code, FALSE)) code = stock->m_code;
  m_pTable->SetStockCode(code);
  m_pTable->FillTable();
  Place();
  return 1;
}

void CViewFinancialTable::Place() {
  if (!m_pTable || !::IsWindow(m_pTable->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  m_pTable->MoveWindow(&client, FALSE);
  m_pTable->ShowWindow(SW_SHOW);
  m_pTable->Invalidate(FALSE);
}

void CViewFinancialTable::OnSize(UINT type, int cx, int cy) {
  CViewCutPage::OnSize(type, cx, cy);
  Place();
}

LRESULT CViewFinancialTable::DispatchAnswer(WPARAM wParam, CommNotice* notice) {
  // With a table present, answers stop here and do not reach the base page.
  if (m_pTable) return 0;
  return CViewCutPage::DispatchAnswer(wParam, notice);
}

BYTE* CViewFinancialTable::BuildRequests(const CodeInfo*, int, SHORT* length, CPtrArray*, CArray<SHORT, SHORT>*) {
  if (length) *length = 0;
  return nullptr;
}

void CViewFinancialTable::RefreshContent(int a, int b) {
  CViewCutPage::RefreshContent(a, b);
  if (m_pTable && ::IsWindow(m_pTable->m_hWnd)) m_pTable->Invalidate(FALSE);
}

void CViewFinancialTable::OnDestroy() {
  DropTable();
  SaveLastFinFormula();
  CViewCutPage::OnDestroy();
}

LRESULT CViewFinancialTable::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  if (!m_pTable || !::IsWindow(m_pTable->m_hWnd)) return 0;
  return m_pTable->SendMessage(g_nMsgCompileDragData, wParam, lParam);
}

// ---- graphic analysis

IMPLEMENT_DYNCREATE(CViewGraphAnalyse, CViewQuote)

BEGIN_MESSAGE_MAP(CViewGraphAnalyse, CViewQuote)
  ON_REGISTERED_MESSAGE(g_nMsgCompileDragData, OnCompileDragData)
END_MESSAGE_MAP()

SHORT CViewGraphAnalyse::ChangeStock(StockItemInfo* item, int, int notify, INT_PTR extra, int forceTrend) {
  // Starting from the page's current item lets a null argument load the same stock again.
  StockItemInfo target = *GetItem();
  if (item) target.code = item->code;
  if (CStockInfo* stock = FindStockByCode(&target.code, FALSE)) target.code = stock->m_code;
  MakeModuleKLineItem(&target, 6);
  const SHORT result = CViewQuote::ChangeStock(&target, 1, notify, extra, forceTrend);
  // The formula is applied only after the base has handled the change of stock.
  ShowFinFormula();
  return result;
}

void CViewGraphAnalyse::ShowFinFormula() {
  const CString name = GetLastFinFormula();
  m_indicators.RemoveAll();
  if (name.IsEmpty()) return;
  m_indicators.Add(name);
  // The name stays in m_indicators even when no such formula is found; only a found one is handed
  // to the base handler.
  if (CExpression* formula = FindFormula(name, 1))
    CViewCutPage::OnCompileDragData(0x1003, (LPARAM)formula);
}

LRESULT CViewGraphAnalyse::OnCompileDragData(WPARAM wParam, LPARAM lParam) {
  // lParam is not used for this request: the formula is looked up again by its saved name.
  if (wParam == kApplyFinFormula) {
    ShowFinFormula();
    return 1;
  }
  return CViewCutPage::OnCompileDragData(wParam, lParam);
}
