// Services of the page frame that its commands and the page views call: refreshes after a display
// change, the first layout after a page opened, window placement and small market tests.
#include "chartbase/QvViewObj.h"
#include "market/CommSiteSettings.h"
#include "market/MarketTable.h"
#include "mfc/Document.h"
#include "mfc/SplitterWnd.h"
#include "mfc/View.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {
// One flag for the whole process, not one per frame: the first frame to call RecalcLayoutOnce uses
// it up for all others until ResetLayoutOnceFlag.
BOOL g_layoutDone = FALSE;
}

// Works in two steps: a content refresh for each linked view of the single view's document, then a
// full refresh of the active view, which need not belong to that document.
int CQvChildFrame::RefreshPage() {
  CView* single = m_pSingleView;
  CDocument* doc = single && ::IsWindow(single->m_hWnd) ? single->GetDocument() : nullptr;
  if (doc) {
    for (POSITION pos = doc->GetFirstViewPosition(); pos;) {
      CView* view = doc->GetNextView(pos);
      if (view && ::IsWindow(view->m_hWnd))
        if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(view)) link->RefreshContent(0, 0);
    }
  }
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(GetActiveView())) link->FullRefresh();
  if (m_pSearchSplitter && ::IsWindow(m_pSearchSplitter->m_hWnd)) m_pSearchSplitter->Invalidate();
  return 0;
}

// Hands the stock to each linked view of the cut page's document. The result 1 means that a
// document was found, even if none of its views took the call.
int CQvChildFrame::ForEachDocumentView(CStockInfo* stock) {
  CView* view = GetCutPageView();
  CDocument* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return 0;
  for (POSITION pos = doc->GetFirstViewPosition(); pos;)
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(doc->GetNextView(pos))) link->OnStockValuesChanged(stock);
  return 1;
}

void CQvChildFrame::RecalcLayoutOnce() {
  if (g_layoutDone) return;
  // Set before the work, so a nested call during RecalcLayout returns at once.
  g_layoutDone = TRUE;
  RecalcLayout();
  SiteCommonRecord record{};
  CCommSiteSettings settings;
  // Automatic reconnecting needs both a readable record and its flag; in all other cases command
  // 30046 is posted, so it runs after this method has returned.
  if (settings.ReadSiteCommon(&record) && record.byAutoConnect)
    GetCommManager()->EnableReconnect(TRUE, -1, FALSE);
  else
    PostMessage(WM_COMMAND, 30046);
}

void CQvChildFrame::SetFocusToView() {
  if (CView* view = GetCurrentView()) view->SetFocus();
  SetFocus();
}

void CQvChildFrame::LayoutSearchSplitter() {
  if (!m_pSearchSplitter || !::IsWindow(m_pSearchSplitter->m_hWnd)) return;
  CRect client;
  GetClientRect(&client);
  const int rows = m_pSearchSplitter->GetRowCount();
  // Rows share the height equally, 600 pixels in 3 rows giving 200 each.
  for (int r = 0; r < rows; ++r) m_pSearchSplitter->SetRowInfo(r, rows ? client.Height() / rows : 0, 100);
  const int first = client.Width() - 200;
  // The first column takes what a 200-pixel column leaves, 800 of 1000; the floor of 0 covers a
  // client area narrower than 200.
  m_pSearchSplitter->SetColumnInfo(0, first > 0 ? first : 0, 300);
  for (int c = 1; c < m_pSearchSplitter->GetColumnCount(); ++c) m_pSearchSplitter->SetColumnInfo(c, 200, 100);
  // Setting row and column sizes only stores them; this call moves the panes.
  m_pSearchSplitter->RecalcLayout();
}

int ApplyDisplaySettingsToAllWindows() {
  CWnd* main = AfxGetMainWnd();
  if (!main) return 0;
  int refreshed = 0;
  // Page frames are looked for exactly two levels below the main window, among the children of its
  // children.
  for (HWND child = ::GetWindow(main->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    for (HWND frame = ::GetWindow(child, GW_CHILD); frame; frame = ::GetWindow(frame, GW_HWNDNEXT)) {
      // Gives null for a window without a permanent object, so no temporary wrapper gets cast to a
      // frame.
      CWnd* window = CWnd::FromHandlePermanent(frame);
      if (window && window->IsKindOf(RUNTIME_CLASS(CQvChildFrame))) {
        static_cast<CQvChildFrame*>(window)->RefreshPage();
        ++refreshed;
      }
    }
  }
  return refreshed ? 1 : 0;
}

// Centres the window for 1, puts it in the bottom right corner for 2 and in the top left for other
// values. Centring 400 pixels on a main window 1000 wide at 100 gives x = 400.
void PlaceWindowByMainWindow(CWnd* window, int where) {
  CWnd* main = AfxGetMainWnd();
  if (!window || !main) return;
  CRect mainRect, rect;
  main->GetWindowRect(&mainRect);
  window->GetWindowRect(&rect);
  CPoint at = mainRect.TopLeft();
  if (where == 1)
    at = CPoint(mainRect.left + (mainRect.Width() - rect.Width()) / 2, mainRect.top + (mainRect.Height() - rect.Height()) / 2);
  else if (where == 2)
    at = CPoint(mainRect.right - rect.Width(), mainRect.bottom - rect.Height());
  window->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A filter that lets everything through unless kind is 4096 and both pointers are given; after
// that, a view without a stock counts as different.
BOOL IsSameMarketClassAsView(CQvViewObj* host, const CodeInfo* scopeCode, int kind) {
  if (kind != 4096 || !host || !scopeCode) return TRUE;
  CStockInfo* stock = host->GetStock();
  if (!stock) return FALSE;
  // Only the top four bits count: 0x1100 and 0x1200 match, 0x2100 does not.
  return (stock->m_code.wMarketType >> 12) == (scopeCode->wMarketType >> 12);
}

BOOL IsBeforeMarketOpen(int minutesOfDay) {
  const MarketInfo* info = GetMarketInfoOfMarket(0x1100);
  if (!info) return FALSE;
  SHORT open;
  // Reads the opening minute at byte 70 of the record, so the layout of MarketInfo must keep it
  // there. An opening of 570, or 9:30, makes 569 the last minute before it.
  memcpy(&open, reinterpret_cast<const BYTE*>(info) + 70, 2);
  return minutesOfDay < open;
}

// The entry already stored wins. With deleteDuplicate the passed object may be gone afterwards, so
// callers must go on with the returned pointer.
void* AddToMapUnlessPresent(CMapStringToPtr& map, LPCSTR key, CObject* object, BOOL deleteDuplicate) {
  void* existing = nullptr;
  if (map.Lookup(key, existing)) {
    // Adding the stored object again must not delete it, since the map still points to it.
    if (deleteDuplicate && existing != object) delete object;
    return existing;
  }
  map.SetAt(key, object);
  return object;
}

// Makes the next RecalcLayoutOnce run in full, including its connection step.
void ResetLayoutOnceFlag() { g_layoutDone = FALSE; }
