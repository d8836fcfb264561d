#include "join/TableBaseWnd.h"

#include "grid/table/QvGridTable.h"

IMPLEMENT_DYNCREATE(CTableBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CTableBaseWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_SETFOCUS()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// A page target as the report's scope: report targets (130-153) show a market's list, rankings
// (272) a market ranked by the column of their flags.
ReportScope ScopeOfTarget(const StockItemInfo& target) {
  ReportScope scope;
  scope.first = REPORT_SCOPE_MARKET;
  scope.kind = 0x100;
  scope.code.wMarketType = target.code.wMarketType ? target.code.wMarketType : 0x1101;
  scope.name = target.GetName();
  // A sector's list (system 0x200, the user's own 0x300) is its members, found by its name.
  const int list = (int)(target.flags & 0xF00);
  if ((list == 0x200 || list == 0x300) && !scope.name.IsEmpty()) scope.kind = (WORD)list;
  return scope;
}

CQvGridTable* GridOf(IReportTable* report) { return dynamic_cast<CQvGridTable*>(report); }

}  // namespace

CTableBaseWnd::CTableBaseWnd() = default;

CTableBaseWnd::~CTableBaseWnd() {
  // The grid deletes itself with its window, which may have gone with this one's.
  if (IReportTable* report = LiveReport()) report->GetTableWnd()->DestroyWindow();
  m_pReport = nullptr;
}

IReportTable* CTableBaseWnd::LiveReport() {
  if (m_pReport && !::IsWindow(m_hReport)) m_pReport = nullptr;
  return m_pReport;
}

BOOL CTableBaseWnd::CreateTable(const StockItemInfo* target, const RECT& rect, CWnd* parent, UINT id) {
  if (!parent) return FALSE;
  if (!CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd, (HMENU)(UINT_PTR)id))
    return FALSE;
  m_pReport = CreateReportTable("CGridTableReport");
  if (!m_pReport) return FALSE;
  CRect client;
  GetClientRect(&client);
  if (!m_pReport->CreateTable(this, client, 100)) {
    delete dynamic_cast<CWnd*>(m_pReport);
    m_pReport = nullptr;
    return FALSE;
  }
  m_hReport = m_pReport->GetTableWnd()->m_hWnd;
  // The page's report takes the pushed quotes of its page.
  if (CQvGridTable* grid = GridOf(m_pReport)) TakePushedAnswers(grid);
  m_pOwnerView = parent;
  SetTarget(target, TRUE);
  return TRUE;
}

void CTableBaseWnd::SetTarget(const StockItemInfo* target, BOOL refresh) {
  if (!LiveReport() || !target) return;
  m_target = *target;
  m_bHasTarget = TRUE;
  const ReportScope scope = ScopeOfTarget(m_target);
  SetWindowText(scope.name);
  const int loaded = m_pReport->SetScope(scope, 0);
  CQvGridTable* grid = GridOf(m_pReport);
  if (grid && !m_bRanked) {
    // A market report opens ranked by the day's rise, highest first.
    m_bRanked = TRUE;
    const int col = grid->FindColumnById(kDefaultRankColumn);
    if (col >= 0) {
      grid->OnFixedRowClick(CQvCellId(0, col), 0);
      return;
    }
  }
  if (refresh && loaded != 3) m_pReport->GetTableWnd()->PostMessage(WM_USER + 100, 1, 0);
}

INT_PTR CTableBaseWnd::BuildTableRequests(int serial, SHORT* count, CPtrArray* packets, CArray<SHORT, SHORT>* lengths) {
  if (count) *count = 0;
  if (!LiveReport() || !packets || !lengths) return 0;
  int rows = 0;
  SHORT length = 0;
  BYTE* main = m_pReport->BuildRequests(&rows, (BYTE)serial, &length, -1, nullptr, packets, lengths);
  if (main && length > 0) {
    packets->InsertAt(0, main);
    lengths->InsertAt(0, length);
  } else {
    delete[] main;
  }
  return rows;
}

void CTableBaseWnd::RefreshTable(int, int, int redraw, int) {
  if (LiveReport() && redraw) m_pReport->GetTableWnd()->Invalidate(FALSE);
}

CWnd* CTableBaseWnd::GetTableGrid() { return LiveReport() ? m_pReport->GetTableWnd() : nullptr; }

CStockInfo* CTableBaseWnd::GetFocusStock() {
  CQvGridTable* grid = GridOf(LiveReport());
  return grid ? grid->GetFocusStock() : nullptr;
}

void CTableBaseWnd::OnSize(UINT type, int cx, int cy) {
  CWnd::OnSize(type, cx, cy);
  // The page view also sends a bare WM_SIZE when it shows the table: the client area decides.
  CRect client;
  GetClientRect(&client);
  if (LiveReport()) m_pReport->GetTableWnd()->MoveWindow(0, 0, client.Width(), client.Height());
}

void CTableBaseWnd::OnSetFocus(CWnd*) {
  if (LiveReport()) m_pReport->GetTableWnd()->SetFocus();
}
