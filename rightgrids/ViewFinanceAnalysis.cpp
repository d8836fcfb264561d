/*
 * Shows one stock's finance statements as a table, items down and report dates across. SetStock
 * copies the stock, empties the table and sends a request; DispatchAnswer accepts only the answer
 * with that request's serial, and FromAnswer turns it into dates and values sorted newest first.
 * OnDraw paints the part that starts at m_firstRow and m_firstReport, which Scroll moves within
 * bounds. Item ids run from 1 and index the values as id - 1, in the same order for all reports.
 */
#include "rightgrids/ViewFinanceAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartbase/PublicData.h"
#include "companions/RecvSend/CommNotice.h"
#include "grid/ctrl/GridLook.h"
#include "market/StockFind.h"
#include "rightgrids/QvGraphicFinanceView.h"

namespace {

constexpr int kStatementSize = 160;
constexpr int kStatementValues = 39;
constexpr int kStatementRowHeight = 20;
constexpr int kStatementTitleHeight = 26;
constexpr int kStatementNameWidth = 170;
constexpr int kStatementReportWidth = 132;
// "财务分析系列表格线": 1 across, 2 down, 3 both, 4 none.
constexpr int kStatementLineOption = 0x664E;

// A missing setting, or a number outside 1 to 4, falls back to lines across.
int StatementLineStyle() {
  CPublicData* settings = GetPublicData();
  COptionItem* item = settings ? settings->GetOptionItem(kStatementLineOption) : nullptr;
  const int style = item ? atoi(item->text) : 1;
  return style >= 1 && style <= 4 ? style : 1;
}

// Splits a yyyymmdd number: 20231231 gives 2023, 12 and 31. A zeroed item fails on its year. The
// day is not checked against the month's length.
bool IsStatementDate(int date) {
  const int year = date / 10000, month = date / 100 % 100, day = date % 100;
  return year >= 1900 && year <= 2100 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

}  // namespace

// Reads a 20-byte head with the item count at 16, then items of 160 bytes: a date and 39 floats (4
// + 39 * 4). A packet too short for the head gives an empty table.
FinanceStatementTable FinanceStatementTable::FromAnswer(const BYTE* packet, int total) {
  FinanceStatementTable table;
  if (!packet || total < 20) return table;
  SHORT count;
  memcpy(&count, packet + 16, 2);
  // Never more items than came.
  const int whole = std::min<int>(count, (total - 20) / kStatementSize);
  for (int i = 0; i < whole; ++i) {
    const BYTE* item = packet + 20 + (size_t)i * kStatementSize;
    int date;
    memcpy(&date, item, 4);
    if (!IsStatementDate(date)) continue;
    std::vector<double> values(kStatementValues);
    for (int v = 0; v < kStatementValues; ++v) {
      float value;
      memcpy(&value, item + 4 * (v + 1), 4);
      values[(size_t)v] = value;
    }
    // The file is kept by date; a later item of a date it holds already is that report corrected.
    auto at = std::find(table.dates.begin(), table.dates.end(), date);
    if (at != table.dates.end()) {
      table.values[(size_t)(at - table.dates.begin())] = std::move(values);
      continue;
    }
    table.dates.push_back(date);
    table.values.push_back(std::move(values));
  }
  // Newest first.
  std::vector<size_t> order(table.dates.size());
  // Sorting indices instead of the dates keeps dates and values in step, as both lists are then
  // rebuilt in the same order.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return table.dates[a] > table.dates[b]; });
  FinanceStatementTable sorted;
  for (size_t i : order) {
    sorted.dates.push_back(table.dates[i]);
    sorted.values.push_back(std::move(table.values[i]));
  }
  return sorted;
}

CString FinanceStatementTable::DateText(int date) {
  CString text;
  text.Format("%04d-%02d-%02d", date / 10000, date / 100 % 100, date % 100);
  return text;
}

CString FinanceStatementTable::ValueText(double value) {
  // Infinities and NaN show as a dash instead of the text the formatter would give.
  if (!std::isfinite(value)) return "-";
  CString text;
  text.Format("%.2f", value);
  return text;
}

IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CViewCutPage)

BEGIN_MESSAGE_MAP(CViewFinanceAnalysis, CViewCutPage)
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CViewFinanceAnalysis::~CViewFinanceAnalysis() { delete m_stock; }

// The display order of the table. Each id must lie in 1 to 39, because OnDraw uses id - 1 as an
// index without checking it.
const std::vector<int>& CViewFinanceAnalysis::RowItems() {
  // Per-share figures and ratios, the income statement, the balance sheet, the shares; item 2 is
  // a reserve the statements leave empty.
  static const std::vector<int> rows = {35, 37, 36, 20, 34, 38, 39, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                        32, 12, 13, 14, 15, 16, 1,  17, 18, 19, 21, 33, 3,  4,  5,  6,  7,
                                        8,  9,  10, 11};
  return rows;
}

void CViewFinanceAnalysis::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // CScrollView needs its sizes set before it draws. With size zero it has nothing to scroll;
  // Scroll moves by whole rows and reports instead.
  SetScrollSizes(MM_TEXT, CSize(0, 0));
  // A stock set before the first update stays. Otherwise the page's default is taken, and since
  // SetStock marks any stock as the page's own, the flag is reset afterwards.
  if (m_stock) return;
  if (CStockInfo* stock = GetStock()) SetStock(stock);
  m_ownStock = FALSE;
}

SHORT CViewFinanceAnalysis::ChangeStock(StockItemInfo* item, int, int, INT_PTR, int) {
  CStockInfo* stock = item ? FindStockByCode(&item->code, FALSE) : nullptr;
  if (!stock) return 0;
  SetStock(stock);
  return 1;
}

// Keeps a copy, so the caller's object need not outlive the call. The old table is dropped before
// the request, so the former stock's figures never stand under the new name. The new serial makes
// answers to earlier requests fail the test in DispatchAnswer.
void CViewFinanceAnalysis::SetStock(const CStockInfo* stock) {
  if (!stock) return;
  // The page's own stock: what its commands and the saved page list read.
  GetItem()->code = stock->m_code;
  m_ownStock = TRUE;
  if (!m_stock) m_stock = new CStockInfo;
  m_stock->CopyFrom(stock);
  m_table = FinanceStatementTable();
  m_firstRow = m_firstReport = 0;
  CString caption = m_stock->GetName();
  const CString code = m_stock->GetCode();
  if (!code.IsEmpty()) caption += (caption.IsEmpty() ? "" : " ") + code;
  caption += caption.IsEmpty() ? "财务分析" : " - 财务分析";
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(caption);
  m_serial = RequestFinanceStatements(this, m_stock->m_code);
  if (m_hWnd) Invalidate(FALSE);
}

// The length test comes before the type at byte 0 and the serial at byte 2 are read. The result is
// 0 whether or not the answer was used.
LRESULT CViewFinanceAnalysis::DispatchAnswer(WPARAM, CommNotice* notice) {
  if (!notice || notice->nStage != 4 || !notice->pData || notice->nTotal < 20) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type == 0x0802 && notice->pData[2] == m_serial) OnFinanceAnswer(notice->pData, notice->nTotal);
  return 0;
}

void CViewFinanceAnalysis::OnFinanceAnswer(const BYTE* packet, int total) {
  m_table = FinanceStatementTable::FromAnswer(packet, total);
  m_firstRow = m_firstReport = 0;
  if (m_hWnd) Invalidate(FALSE);
}

// Title and header take 46 pixels: a client 446 high holds (446 - 46) / 20 = 20 rows. At least 1
// is returned, so paging still moves in a tiny window.
int CViewFinanceAnalysis::VisibleRows() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, (client.Height() - kStatementTitleHeight - kStatementRowHeight) / kStatementRowHeight);
}

int CViewFinanceAnalysis::VisibleReports() const {
  CRect client;
  GetClientRect(&client);
  return std::max(1, (client.Width() - kStatementNameWidth) / kStatementReportWidth);
}

// Moves by a difference and stops at the ends: with 38 rows and 20 visible, the first row goes no
// further than 18. The inner max keeps the upper bound from falling below 0, which std::clamp
// requires. An unchanged position causes no repaint.
void CViewFinanceAnalysis::Scroll(int rows, int reports) {
  const int rowCount = (int)RowItems().size(), reportCount = (int)m_table.dates.size();
  const int row = std::clamp(m_firstRow + rows, 0, std::max(0, rowCount - VisibleRows()));
  const int report = std::clamp(m_firstReport + reports, 0, std::max(0, reportCount - VisibleReports()));
  if (row == m_firstRow && report == m_firstReport) return;
  m_firstRow = row;
  m_firstReport = report;
  if (m_hWnd) Invalidate(FALSE);
}

int CViewFinanceAnalysis::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  const int page = VisibleRows();
  switch (key) {
    case VK_UP: Scroll(-1, 0); return 1;
    case VK_DOWN: Scroll(1, 0); return 1;
    case VK_PRIOR: Scroll(-page, 0); return 1;
    case VK_NEXT: Scroll(page, 0); return 1;
    case VK_HOME: Scroll(-m_firstRow, -m_firstReport); return 1;
    case VK_LEFT: Scroll(0, -1); return 1;
    case VK_RIGHT: Scroll(0, 1); return 1;
    default: return CViewCutPage::OnKeyDown(key, repeat, flags);
  }
}

BOOL CViewFinanceAnalysis::OnMouseWheel(UINT, short delta, CPoint) {
  // One wheel notch is 120, so turning up by one gives -3 rows. The division drops anything
  // smaller than a notch.
  Scroll(-3 * (delta / 120), 0);
  return TRUE;
}

// Paints the whole client itself, background included. The line option is read at each paint, so a
// changed setting shows with the next one.
void CViewFinanceAnalysis::OnDraw(CDC* dc) {
  if (!dc) return;
  CRect client;
  GetClientRect(&client);
  dc->FillSolidRect(client, GridColor("背景"));
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc->GetTextColor();
  CFont* old = dc->SelectObject(GridFont("报表字段文本"));
  // The title: the stock's name and code.
  CRect title(client.left, client.top, client.right, client.top + kStatementTitleHeight);
  dc->SetTextColor(GridColor("报表表头文本"));
  CString caption = m_stock ? m_stock->GetName() + "  " + m_stock->GetCode() + "  财务分析" : CString("财务分析");
  dc->DrawText(caption, caption.GetLength(), &title, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  CRect body(client.left, title.bottom, client.right, client.bottom);
  if (!m_stock || m_table.dates.empty()) {
    // An index, a fund or a stock without statements (no answer comes for those offline): words,
    // not an empty table.
    const CString text = m_stock ? "无财务数据" : "无数据";
    dc->SetTextColor(GridColor("报表固定文本"));
    dc->DrawText(text, text.GetLength(), &body, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  } else {
    const int lines = StatementLineStyle();
    const COLORREF across = GridColor("报表横线"), down = GridColor("报表竖线");
    const std::vector<int>& rows = RowItems();
    // Fewer reports or rows may remain than fit, so the smaller number keeps the indices below
    // inside the lists.
    const int reports = std::min<int>(VisibleReports(), (int)m_table.dates.size() - m_firstReport);
    const int shownRows = std::min<int>(VisibleRows(), (int)rows.size() - m_firstRow);
    // The header: the report dates, newest on the left.
    int y = body.top;
    dc->SetTextColor(GridColor("报表表头文本"));
    CRect head(client.left + 4, y, client.left + kStatementNameWidth, y + kStatementRowHeight);
    dc->DrawText("项目", 4, &head, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    for (int r = 0; r < reports; ++r) {
      CRect cell(client.left + kStatementNameWidth + r * kStatementReportWidth, y, client.left + kStatementNameWidth + (r + 1) * kStatementReportWidth - 6,
                 y + kStatementRowHeight);
      const CString date = FinanceStatementTable::DateText(m_table.dates[(size_t)(m_firstReport + r)]);
      dc->DrawText(date, date.GetLength(), &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    }
    // The lines end at the last shown report, not at the window edge: three reports give 170 + 3 *
    // 132 = 566 pixels. The line under the header is drawn whatever the option says.
    const int right = client.left + kStatementNameWidth + reports * kStatementReportWidth;
    dc->FillSolidRect(client.left, y + kStatementRowHeight - 1, right - client.left, 1, across);
    y += kStatementRowHeight;
    for (int i = 0; i < shownRows; ++i, y += kStatementRowHeight) {
      const int id = rows[(size_t)(m_firstRow + i)];
      const FinanceFieldUnit unit = CQvGraphicFinanceView::ItemUnit(id);
      CString name = CQvGraphicFinanceView::ItemTitle(id);
      name += CString("(") + unit.text + ")";
      dc->SetTextColor(GridColor("报表固定文本"));
      CRect label(client.left + 4, y, client.left + kStatementNameWidth, y + kStatementRowHeight);
      dc->DrawText(name, name.GetLength(), &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
      dc->SetTextColor(GridColor("报表动态文本"));
      for (int r = 0; r < reports; ++r) {
        // Item 1 is the first float after the date, hence id - 1.
        const double value = m_table.values[(size_t)(m_firstReport + r)][(size_t)(id - 1)];
        const CString text = FinanceStatementTable::ValueText(value);
        CRect cell(client.left + kStatementNameWidth + r * kStatementReportWidth, y,
                   client.left + kStatementNameWidth + (r + 1) * kStatementReportWidth - 6, y + kStatementRowHeight);
        dc->DrawText(text, text.GetLength(), &cell, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
      }
      if (lines == 1 || lines == 3) dc->FillSolidRect(client.left, y + kStatementRowHeight - 1, right - client.left, 1, across);
    }
    // Drawn after the rows because y then marks the bottom of the last one. One more line than
    // reports closes the right edge.
    if (lines == 2 || lines == 3)
      for (int r = 0; r <= reports; ++r)
        dc->FillSolidRect(client.left + kStatementNameWidth + r * kStatementReportWidth - 1, body.top, 1, y - body.top, down);
  }
  // The caller's context gets back its font, colour and mode, since these outlast the call.
  dc->SelectObject(old);
  dc->SetTextColor(oldColour);
  dc->SetBkMode(oldMode);
}
