// The page's views as its commands and panes ask for them: the page view under the frame, the
// search page's panes and right column, the function-group frame, the file commands' states, the
// page's own request pass and the active view's context help.
#include <algorithm>

#include "chartbase/PublicData.h"
#include "mfc/ControlBar.h"
#include "mfc/SplitterWnd.h"
#include "mfc/View.h"
#include "pageframe/PageFrameUtil.h"
#include "pageframe/QvChildFrame.h"

namespace {

// Right column of the search splitter: shown 200 wide (at least 100), else none.
constexpr int kRightColumnWidth = 200;
constexpr int kRightColumnMinimum = 100;
// Bar of the page's bar map that holds the function groups.
constexpr WORD kFunctionGroupBar = 4096;
// The display settings' flag of the context-help mode.
constexpr DWORD kContextHelpFlag = 0x10000000;

// The IsKindOf test has to come before the static_cast, which checks nothing itself. Null, a
// window without a live handle and a view of another kind all give null, so callers can pass a
// pane or parent unchecked.
CView* AsCutPage(CWnd* window) {
  if (!window || !::IsWindow(window->m_hWnd) || !window->IsKindOf(RUNTIME_CLASS(CView))) return nullptr;
  return IsCutPageView(window) ? static_cast<CView*>(window) : nullptr;
}

}  // namespace

CView* CQvChildFrame::GetPageView() {
  CView* start = GetCutPageView();
  if (!start && m_pViewList->GetSize() > 0) start = static_cast<CView*>(m_pViewList->GetAt(0));
  if (!start || !::IsWindow(start->m_hWnd)) return nullptr;
  // The outermost cut-page view between the view and the frame.
  CView* outermost = nullptr;
  // The walk does not stop at the first match: each later match overwrites the earlier one, so a
  // page nested in another page yields the outer one.
  for (CWnd* window = start; window && window != this; window = window->GetParent())
    if (CView* page = AsCutPage(window)) outermost = page;
  return outermost;
}

CView* CQvChildFrame::GetSearchPaneView() {
  if (m_pSearchSplitter && ::IsWindow(m_pSearchSplitter->m_hWnd))
    if (CView* pane = AsCutPage(m_pSearchSplitter->GetPane(0, 0))) return pane;
  return m_pSingleView;
}

// Bar 4096 takes precedence. Once it exists the splitter is not consulted, even if the bar is no
// CPageBarLink and the result is null.
CView* CQvChildFrame::GetFunctionGroupFrame() {
  if (CControlBar* bar = GetPageBar(kFunctionGroupBar)) {
    CPageBarLink* link = dynamic_cast<CPageBarLink*>(bar);
    return link ? link->GetRecordedPageView() : nullptr;
  }
  if (m_pSearchSplitter && ::IsWindow(m_pSearchSplitter->m_hWnd)) return AsCutPage(m_pSearchSplitter->GetActivePane());
  return nullptr;
}

// Takes ownership: the previous splitter is deleted here. Passing the current one again must do
// nothing, or it would be deleted while still in use. The state goes back to -1, which equals
// neither mode, so the first 0 or 1 for the new splitter is not dropped as a repeat.
void CQvChildFrame::SetSearchSplitter(CSplitterWnd* splitter) {
  if (splitter == m_pSearchSplitter) return;
  delete m_pSearchSplitter;
  m_pSearchSplitter = splitter;
  m_nRightColumnState = -1;
}

// Mode 1 shows the column, 0 hides it, and 2 applies the recorded state again; other values are
// ignored. When bar 4096 exists the call ends there, and this frame's own state stays untouched.
void CQvChildFrame::ShowRightColumn(int mode, int argument) {
  if (CControlBar* bar = GetPageBar(kFunctionGroupBar)) {
    if (CPageBarLink* link = dynamic_cast<CPageBarLink*>(bar)) link->ShowRightColumn(mode, argument);
    return;
  }
  if (!m_pSearchSplitter || !::IsWindow(m_pSearchSplitter->m_hWnd) || m_pSearchSplitter->GetColumnCount() < 2) return;
  if (mode == 0 || mode == 1) {
    if (mode == m_nRightColumnState) return;
    m_nRightColumnState = mode;
  } else if (mode != 2) {
    return;
  }
  // A state still at -1 counts as hidden, so mode 2 before any 0 or 1 collapses the column.
  const BOOL show = m_nRightColumnState == 1;
  int width = 0, minimum = 0;
  m_pSearchSplitter->GetColumnInfo(1, width, minimum);
  if ((width > 0) == (show != FALSE)) return;
  CRect client;
  GetClientRect(&client);
  if (show) {
    m_pSearchSplitter->SetColumnInfo(1, kRightColumnWidth, kRightColumnMinimum);
    // Column 0 gets what is left: a client 900 wide gives 700, and one 150 wide gives 0 rather
    // than -50.
    m_pSearchSplitter->SetColumnInfo(0, std::max(0, client.Width() - kRightColumnWidth), 0);
  } else {
    m_pSearchSplitter->SetColumnInfo(1, 0, 0);
    m_pSearchSplitter->SetColumnInfo(0, client.Width(), 0);
  }
  // SetColumnInfo only stores the sizes; the panes move when the layout is recalculated.
  m_pSearchSplitter->RecalcLayout();
}

namespace {

BOOL IsShownBar(CControlBar* bar) { return bar && ::IsWindow(bar->m_hWnd) && bar->IsVisible(); }

}  // namespace

// Works in screen coordinates, starting from the main window's rectangle and cutting off each
// visible bar. Without a live main window the area stays empty.
void CQvChildFrame::GetPageAreaRect(CRect* area) {
  area->SetRectEmpty();
  CWnd* main = AfxGetMainWnd();
  if (!main || !::IsWindow(main->m_hWnd)) return;
  main->GetWindowRect(area);
  const int frameX = ::GetSystemMetrics(SM_CXFRAME), frameY = ::GetSystemMetrics(SM_CYFRAME);
  area->DeflateRect(frameX, 0);
  DWORD firstEdge = 0;
  CControlBar* const docked[] = {Host<CDockBarHost>().GetFunctionDockBar(), Host<CDockBarHost>().GetSecondDockBar()};
  for (int i = 0; i < 2; ++i) {
    CControlBar* bar = docked[i];
    const BOOL second = i == 1;
    if (!IsShownBar(bar) || bar->IsFloating()) continue;
    const DWORD edge = bar->GetBarStyle() & CBRS_ALIGN_ANY;
    // Two bars docked on the same edge are cut off once, with the first one's size: at 120 and 90
    // wide on the left, the area loses 120. If the first is hidden or floating, firstEdge is still
    // 0 and the second counts.
    if (second && firstEdge && (edge & firstEdge)) continue;
    if (!second) firstEdge = edge;
    CRect r;
    bar->GetWindowRect(&r);
    if (edge & CBRS_ALIGN_LEFT)
      area->left += r.Width();
    else if (edge & CBRS_ALIGN_RIGHT)
      area->right -= r.Width();
    else if (edge & CBRS_ALIGN_BOTTOM)
      area->bottom -= r.Height();
    else
      area->top += r.Height();
  }
  CControlBar* status = Host<CDockBarHost>().GetBar(4099);
  if (IsShownBar(status)) {
    CRect r;
    status->GetWindowRect(&r);
    // Integer arithmetic, multiplied before dividing: a frame height of 5 adds 7.
    area->bottom -= r.Height() + frameY * 3 / 2;
  }
  for (CControlBar* bar : {GetPageBar(kFunctionGroupBar), Host<CDockBarHost>().GetBar(4101)}) {
    if (!IsShownBar(bar)) continue;
    CRect r;
    bar->GetWindowRect(&r);
    area->left += r.Width();
  }
}

void CQvChildFrame::OnUpdateFileCommands(CCmdUI* ui) {
  CView* view = GetCutPageView();
  if (!view || ui->m_nID < 57606 || ui->m_nID > 57609) return;
  ui->Enable(!IsViewKind(view, PageViewKind::Multi) && !IsViewKind(view, PageViewKind::MenuPage));
}

// The output pointers may be null. The length is cleared first, so a page without a link reports
// 0.
void CQvChildFrame::MakePageRequests(int serial, SHORT* length, CPtrArray* receivers, CPtrArray* packets,
                                     CShortArray* lengths) {
  if (length) *length = 0;
  CPageViewLink* link = dynamic_cast<CPageViewLink*>(GetCutPageView());
  if (!link) return;
  void* extra = nullptr;
  SHORT size = 0;
  BYTE* packet = link->CollectPageRequests(&extra, serial, &size, receivers, packets, lengths);
  if (length) *length = size;
  if (!packet) return;
  // The packet is the caller's when it gave arrays for it; otherwise nobody would free it.
  if (packets && lengths && size > 0) {
    packets->Add(packet);
    lengths->Add(size);
  } else {
    delete[] packet;
  }
  // Reached only when a packet came back, even one of size 0.
  if (extra && receivers) receivers->Add(extra);
}

void CQvChildFrame::RefreshFunctionViews() {
  CView* group = GetFunctionGroupFrame();
  if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(group)) link->RefreshContent(28704, 0);
  CView* data = GetDataView();
  // Both lookups can return the same view, which must not be refreshed twice.
  if (data != group)
    if (CPageViewLink* link = dynamic_cast<CPageViewLink*>(data)) link->RefreshContent(28704, 0);
}

void CQvChildFrame::OnContextHelp() {
  CPublicData* settings = GetPublicData();
  if (settings->TestSwitch(kContextHelpFlag))
    settings->RemoveSwitches(kContextHelpFlag, 0);
  else
    settings->AddSwitches(kContextHelpFlag, 0);
  // Tested again after the toggle, so the click below is sent only when the mode was just switched
  // on with Shift held down; the high bit of GetKeyState means the key is down.
  if (!settings->TestSwitch(kContextHelpFlag) || (::GetKeyState(VK_SHIFT) & 0x8000) == 0) return;
  CView* view = GetCutPageView();
  if (!view) return;
  CWnd* target = view;
  if (HWND focus = ::GetFocus(); focus && ::IsChild(view->m_hWnd, focus))
    if (CWnd* child = CWnd::FromHandlePermanent(focus); child && child->IsKindOf(RUNTIME_CLASS(CView))) target = child;
  CPoint at;
  ::GetCursorPos(&at);
  // WM_LBUTTONUP carries client coordinates, so the cursor position is converted for the window
  // that receives it, be that the page or the focused view inside it.
  target->ScreenToClient(&at);
  target->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}
