// The control bar itself: creation and window class, where the bar is, the list of all bars,
// focus, cursor, visibility and the frame operations the bars menu and dialogs use.
#include "docking/UiControlBar.h"

#include <algorithm>

#include "docking/CommandManager.h"
#include "docking/PaintManager.h"
#include "docking/UiBarDragState.h"
#include "docking/UiBarNcAreaButton.h"
#include "docking/UiBarsPopupMenu.h"
#include "docking/UiBufferedDC.h"
#include "docking/UiControlBarState.h"
#include "docking/UiDockBar.h"
#include "docking/UiDynControlBar.h"
#include "docking/UiFrameworkStartup.h"
#include "docking/UiMiniDockFrameWnd.h"
#include "docking/UiPopupMenuWnd.h"
#include "mfc/HelpMode.h"
#include "mfc/PreviewView.h"
#include "win32/StringTable.h"

// Implements the window side of a dockable control bar: class registration, creation, docked or
// floating state, visibility, focus, cursor, and the frame-wide operations over many bars.
// WindowProc dispatches messages by hand to the On... handlers, and these consult m_nTrackFlags to
// see whether a row resize, bar resize or drag is running. Where a bar sits is worked out on
// demand from m_pDockSite, m_pDockBar and the parent window, while OutsideFrame in m_nBarFlags
// turns most frame-related work off. Bars enter a lock-guarded global list when constructed,
// before they have a window, so code that walks the list must cope with a null m_hWnd. Drags also
// share g_DragStateOld and g_DragStateNew, from which a dying bar has to be removed.
IMPLEMENT_DYNCREATE(CUiControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CUiControlBar, CControlBar)
END_MESSAGE_MAP()

namespace {

const char kBarClassName[] = "Ovalux-ControlBar";
// Status text shown while a bar is dragged, and the idle text put back afterwards.
const UINT kDragMessageID = 30057;

// Accepts null, so results of GetControlBar or FromHandlePermanent can be passed straight in. A
// true result is what makes the static_cast to CUiControlBar in the callers valid.
bool IsUiBar(const CWnd* pWnd) { return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CUiControlBar)); }

// Prefers the owner, because a bar's messages go to its owner even when it sits inside a dock bar;
// the Windows parent is the fallback. The result can be null when the bar has neither.
HWND OwnerOrParent(const CWnd* pWnd) {
  HWND h = pWnd->GetOwner() ? AfxHwndOf(pWnd->GetOwner()) : nullptr;
  return h ? h : ::GetParent(AfxHwndOf(pWnd));
}

}  // namespace

// Does nothing if the window already holds the capture, so a tracking loop can call it at each
// step. A null handle is ignored.
void CUiMouseCapture::Capture(HWND hWnd) {
  if (hWnd != nullptr && ::GetCapture() != hWnd) ::SetCapture(hWnd);
}

// Registers the shared window class once and remembers success in a static flag. A failed
// registration leaves the flag false, so the next constructor, Create or PreCreateWindow call
// tries again.
bool CUiControlBar::RegisterBarClass() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return true;
  WNDCLASS wc{};
  HINSTANCE hInst = AfxGetInstanceHandle();
  // The class may already exist although this flag is still false, and a second RegisterClass
  // under the same name would fail, so an existing class counts as success.
  if (::GetClassInfo(hInst, kBarClassName, &wc)) return s_bRegistered = true;
  wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
  // DefWindowProc is just a placeholder: MFC subclasses the window while it is being created, and
  // messages then reach WindowProc below. No background brush is set, which fits WM_ERASEBKGND
  // being swallowed there.
  wc.lpfnWndProc = ::DefWindowProc;
  wc.hInstance = hInst;
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kBarClassName;
  s_bRegistered = ::RegisterClass(&wc) != 0;
  return s_bRegistered;
}

// Sets default sizes and system metrics and puts the bar in the global list. Splitters are capped
// at 4 pixels: a frame metric of 8 gives 4, one of 3 stays 3.
CUiControlBar::CUiControlBar()
    : m_nBarFlags(CaptionOnTop | FrameLayout | InBarsMenu),
      m_nCaptionThickness(::GetSystemMetrics(SM_CYSMCAPTION) + 1),
      m_nCaptionIndent(::GetSystemMetrics(SM_CYSMCAPTION) + 1),
      m_nSplitterHeight(std::min(::GetSystemMetrics(SM_CYFRAME), 4)),
      m_nSplitterWidth(std::min(::GetSystemMetrics(SM_CXFRAME), 4)),
      m_nTrackPos(0),
      m_nTrackExtent(0),
      m_sizeDockedHorz(200, 150),
      m_sizeDockedVert(150, 200),
      m_sizeFloated(200, 200),
      m_nTrackFlags(SingleChildFill),
      m_bNoClientDrag(0),
      m_nRowExtentMemo(0),
      m_ptFloatPos(0, 0),
      m_ptDragOffsetFloat(0, 0),
      m_ptDragOffsetHorz(0, 0),
      m_ptDragOffsetVert(0, 0),
      m_nNcState(0),
      m_ptLastDrag(-1, -1) {
  // Relies on m_nSplitterHeight having been set in the initializer list. Both extents start from
  // the same sum, so a small caption of 20 with a splitter of 4 gives 25 for either orientation.
  m_nNcExtentHorz = m_nNcExtentVert = ::GetSystemMetrics(SM_CYSMCAPTION) + m_nSplitterHeight + 1;
  RegisterBarClass();
  {
    // The list is shared by all bars, so it is changed under its lock. The inner scope releases
    // the lock as soon as the entry is in.
    CSingleLock lock(&GetAllBarsLock(), TRUE);
    GetAllBars().push_back(this);
  }
  m_bNoClientDrag = 0;
}

CUiControlBar::~CUiControlBar() {
  {
    // Leaves the list first, so that an enumeration taking the lock from here on cannot hand out a
    // half-destroyed bar.
    CSingleLock lock(&GetAllBarsLock(), TRUE);
    auto& bars = GetAllBars();
    auto it = std::find(bars.begin(), bars.end(), this);
    if (it != bars.end()) bars.erase(it);
  }
  ForgetBar(this);
  RemoveAllNcButtons();
}

// Clears both global drag states if they refer to the bar as the dragged one or as the drop
// target. Without this, GetDraggedBar and FindTrackingBarWindow could follow a pointer to a
// deleted bar.
void CUiControlBar::ForgetBar(CUiControlBar* pBar) {
  for (CUiBarDragState* s : {&g_DragStateOld, &g_DragStateNew}) {
    if (s->m_pBar == pBar || s->m_pTargetBar == pBar) {
      s->Reset(true, true);
      // Checked again after Reset so that the pointer is gone whatever Reset leaves in place.
      if (s->m_pBar == pBar) s->m_pBar = nullptr;
    }
  }
}

// ---------------------------------------------------------------- creation

BOOL CUiControlBar::Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID, DWORD dwStyle) {
  if (!RegisterBarClass()) return FALSE;
  // The CBRS_ bits are kept in the member because the mask applied to the window style below drops
  // the low sixteen bits.
  m_dwStyle = dwStyle & CBRS_ALL;
  CString text = lpszWindowName ? lpszWindowName : "";
  if (lpszWindowName == nullptr && nID != 0 && nID != (UINT)-1) {
    LPCSTR profile = pParentWnd ? GetCommandManager()->FindProfileName(AfxHwndOf(pParentWnd)) : nullptr;
    CUiCommandItem* pCmd = profile ? GetCommandManager()->FindCommand(profile, nID) : nullptr;
    if (pCmd != nullptr) {
      text = pCmd->m_sMenuText;
      // Menu text carries mnemonic markers that a caption must not show: "&Output" becomes
      // "Output".
      text.Remove('&');
    } else if (const char* s = platform::FindString(nID)) {
      text = s;
    }
  }
  // Command strings can hold several parts separated by line breaks; the caption takes the first.
  // "Show output\nOutput" gives "Show output".
  int nl = text.Find('\n');
  if (nl >= 0) text = text.Left(nl);
  DWORD style = (dwStyle & 0xFFBF0000) | WS_CLIPCHILDREN;
  return CWnd::Create(kBarClassName, text, style, CRect(0, 0, 0, 0), pParentWnd, nID);
}

BOOL CUiControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!RegisterBarClass()) return FALSE;
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  // Set after the base call, so the bar's own class wins over whatever class the base chose.
  cs.lpszClass = kBarClassName;
  return TRUE;
}

// Finishes set-up once a window handle is attached, both for a newly created window and for an
// existing one being subclassed.
void CUiControlBar::PreSubclassWindow() {
  CControlBar::PreSubclassWindow();
  // WM_CLOSE, WM_DESTROY and WM_NCDESTROY set this flag to keep idle updates out. Clearing it here
  // lets the same object be updated again after it gets a new window.
  m_nBarFlags &= ~InUpdateCmdUI;
  if (!(m_nBarFlags & OutsideFrame)) {
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    // A parent that is neither a control bar nor a frame, such as a dialog, puts the bar in
    // OutsideFrame mode, and its bar style is then read from the window itself. A parent without a
    // permanent CWnd object leaves the mode unchanged.
    if (pParent != nullptr && !pParent->IsKindOf(RUNTIME_CLASS(CControlBar)) && !pParent->IsFrameWnd()) {
      m_dwStyle = GetStyle() & CBRS_ALL;
      m_nBarFlags |= OutsideFrame;
    }
  }
  if (m_dwStyle & CBRS_TOOLTIPS) EnableToolTips(TRUE);
}

// ---------------------------------------------------------------- simple virtuals

bool CUiControlBar::AppendToBarsMenu(CUiPopupMenuWnd* pMenu) {
  if (!(m_nBarFlags & InBarsMenu) || pMenu == nullptr) return false;
  pMenu->InsertItem(GetDlgCtrlID());
  return true;
}

bool CUiControlBar::IsInPrintPreview() {
  if (m_pDockSite == nullptr || (m_nBarFlags & OutsideFrame)) return false;
  return IsFrameInPrintPreview(m_pDockSite);
}

bool CUiControlBar::IsFixedSize() const { return (m_nBarFlags & FixedSize) != 0; }
bool CUiControlBar::IsFixedDocking() const { return IsFixedSize(); }
bool CUiControlBar::IsFullRowBar() const { return false; }

// Non-client extent including the leading splitter. With the caption on top the result is at least
// 10: a splitter of 4 plus an extent of 5 would give 9 and is raised to 10.
int CUiControlBar::GetNcExtentHorz() const {
  int n = m_rcLeadingSplitter.Width() + m_nNcExtentHorz;
  if ((m_nBarFlags & CaptionOnTop) && n <= 10) n = 10;
  return n;
}

int CUiControlBar::GetNcExtentVert() const { return m_rcLeadingSplitter.Height() + m_nNcExtentVert; }
CSize CUiControlBar::QueryMinSize() const { return CSize(80, 60); }
CSize CUiControlBar::GetNcExtent() const { return CSize(GetNcExtentHorz(), GetNcExtentVert()); }
// The base bar has no dock record, so RegisterInOuterDockBar and ResetDockRecord do nothing until
// a derived class returns one from here.
DockPositionRecord* CUiControlBar::GetDockRecord() { return nullptr; }
void CUiControlBar::SetDockRecord(const DockPositionRecord&) {}

void CUiControlBar::RegisterInOuterDockBar() {
  if (GetDockRecord() == nullptr) return;
  if (auto* pOuter = DYNAMIC_DOWNCAST(CUiDockOuterBar, m_pDockBar)) pOuter->RenumberRowOrder(this);
}

bool CUiControlBar::QueryToolbarOption() const { return false; }
bool CUiControlBar::IsLiveDragging() const { return false; }
// Row and bar resizing follow the live-dragging choice, so a derived class that overrides
// IsLiveDragging switches all three unless it also overrides these.
bool CUiControlBar::IsLiveRowResizing() const { return IsLiveDragging(); }
bool CUiControlBar::IsLiveBarResizing() const { return IsLiveDragging(); }
bool CUiControlBar::KeepFloatingZOrder() const { return false; }
bool CUiControlBar::CanDockOntoFloatingBars() const { return true; }
bool CUiControlBar::QueryDockOption(int) const { return false; }
bool CUiControlBar::QueryCustomDocking(CFrameWnd*, CDocument*, CObject*, LPARAM) { return false; }
int CUiControlBar::HitTestHelp(CPoint) { return -1; }

// Moves and resizes nothing; SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE again. A hidden bar
// is skipped.
void CUiControlBar::RecalcNonClientArea() {
  if (m_hWnd != nullptr && IsWindowVisible())
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Asks the frame for a new layout. Setting idle flags folds many requests into one pass at idle
// time, whereas a floating bar of fixed size is laid out at once.
void CUiControlBar::DelayRecalcFrameLayout() {
  if (!(m_nBarFlags & FrameLayout) || (m_nBarFlags & OutsideFrame)) return;
  CFrameWnd* pFrame = GetParentFrame();
  // The m_bInRecalcLayout test stops a layout from requesting another while it is still running,
  // and an iconic frame has no useful area to lay out.
  if (pFrame == nullptr || !::IsWindow(pFrame->m_hWnd) || pFrame->IsIconic() || pFrame->m_bInRecalcLayout) return;
  if (IsFixedSize() && IsFloating()) pFrame->RecalcLayout();
  else pFrame->m_nIdleFlags |= idleLayout | idleNotify;
}

// Stretches the first child over the client area when SingleChildFill is set. A negative cx or cy
// means the current client size should be used.
void CUiControlBar::RepositionSingleChild(int cx, int cy, bool bRedraw) {
  if (!(m_nTrackFlags & SingleChildFill) || m_hWnd == nullptr) return;
  HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
  if (hChild == nullptr) return;
  CRect rc(0, 0, cx, cy);
  if (cx < 0 || cy < 0) GetClientRect(rc);
  ::MoveWindow(hChild, rc.left, rc.top, rc.Width(), rc.Height(), FALSE);
  // The child was moved without repainting, so one redraw here covers the bar and its children
  // together.
  if (bRedraw) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_NOFRAME);
}

// ---------------------------------------------------------------- where the bar is

UINT CUiControlBar::GetDockBarID() const {
  CWnd* pDock = m_pDockBar;
  if (pDock == nullptr && m_hWnd != nullptr) {
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CDockBar))) pDock = pParent;
  }
  if (pDock != nullptr && ::IsWindow(pDock->m_hWnd)) return (UINT)pDock->GetDlgCtrlID();
  return AFX_IDW_DOCKBAR_FLOAT;
}

bool CUiControlBar::IsDockedAtTop() const {
  // Without a dock site the style decides. A bar along the top has its border at the bottom, so
  // either bit counts; the other three tests mirror this with their opposite border. Such style
  // bits can make more than one side report true.
  if (m_pDockSite == nullptr) return (m_dwStyle & CBRS_ALIGN_TOP) || (m_dwStyle & CBRS_BORDER_BOTTOM);
  return GetDockBarID() == AFX_IDW_DOCKBAR_TOP;
}
bool CUiControlBar::IsDockedAtBottom() const {
  if (m_pDockSite == nullptr) return (m_dwStyle & CBRS_ALIGN_BOTTOM) || (m_dwStyle & CBRS_BORDER_TOP);
  return GetDockBarID() == AFX_IDW_DOCKBAR_BOTTOM;
}
bool CUiControlBar::IsDockedAtLeft() const {
  if (m_pDockSite == nullptr) return (m_dwStyle & CBRS_ALIGN_LEFT) || (m_dwStyle & CBRS_BORDER_RIGHT);
  return GetDockBarID() == AFX_IDW_DOCKBAR_LEFT;
}
bool CUiControlBar::IsDockedAtRight() const {
  if (m_pDockSite == nullptr) return (m_dwStyle & CBRS_ALIGN_RIGHT) || (m_dwStyle & CBRS_BORDER_LEFT);
  return GetDockBarID() == AFX_IDW_DOCKBAR_RIGHT;
}
bool CUiControlBar::IsDockedHorizontally() const { return IsDockedAtTop() || IsDockedAtBottom(); }
bool CUiControlBar::IsDockedVertically() const { return IsDockedAtLeft() || IsDockedAtRight(); }

// A bar without a dock site counts as docked, since it stays where its parent put it. Otherwise
// the ID must lie in the range from top to bottom, which leaves out the floating ID just above it.
bool CUiControlBar::IsDocked() const {
  if (m_pDockSite == nullptr) return true;
  UINT id = GetDockBarID();
  return id >= AFX_IDW_DOCKBAR_TOP && id <= AFX_IDW_DOCKBAR_BOTTOM;
}

bool CUiControlBar::IsFloating() const {
  return m_pDockSite != nullptr && !IsDocked() && m_hWnd != nullptr && GetParentFrame() != nullptr;
}

// Gives the main frame rather than the floating mini frame: the dock site if there is one, else
// the parent frame, stepping out of a mini frame once. May return null.
CFrameWnd* CUiControlBar::GetDockingFrame() const {
  if (m_pDockSite != nullptr) return m_pDockSite;
  CFrameWnd* pFrame = m_hWnd ? GetParentFrame() : nullptr;
  if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  return pFrame;
}

// Not a plain getter: for a docked bar the stored thickness is raised to at least the non-client
// extent, so the caption and splitter still fit. A stored height of 10 with an extent of 25
// becomes 25 and stays so.
CSize CUiControlBar::GetDockedSize(bool bHorz) {
  if (IsFloating()) return m_sizeFloated;
  if (bHorz) {
    m_sizeDockedHorz.cy = std::max<LONG>(m_sizeDockedHorz.cy, GetNcExtentHorz());
    return m_sizeDockedHorz;
  }
  m_sizeDockedVert.cx = std::max<LONG>(m_sizeDockedVert.cx, GetNcExtentVert());
  return m_sizeDockedVert;
}

CSize CUiControlBar::CalcFixedLayout(BOOL, BOOL bHorz) { return GetDockedSize(bHorz != FALSE); }

// True when the bar's length along the docked side equals its non-client extent, leaving no client
// area in that direction. An extent of 25 and a stored length of 25 match. WM_SETFOCUS uses this
// to decide whether to expand the bar.
bool CUiControlBar::IsAtMinimalNcExtent() const {
  if (IsDockedVertically()) return GetNcExtentVert() == m_sizeDockedVert.cy;
  if (IsDockedHorizontally()) return GetNcExtentHorz() == m_sizeDockedHorz.cx;
  return false;
}

void CUiControlBar::ResizeToRow() {
  DelayRecalcFrameLayout();
  if (m_pDockBar != nullptr) {
    CPtrArray& arr = m_pDockBar->m_arrBars;
    int pos = m_pDockBar->FindBar(this);
    if (pos > 0) {
      // Null entries in m_arrBars separate rows. The bounds keep the first and last null, and the
      // later slot goes first so that pos still points at the bar for the second test. In an array
      // of 5 with pos 2, slot 3 may go because 3 < 4.
      if (pos + 1 < (int)arr.GetSize() - 1 && arr[pos + 1] == nullptr) arr.RemoveAt(pos + 1);
      if (pos - 1 > 0 && arr[pos - 1] == nullptr) arr.RemoveAt(pos - 1);
    }
  }
  if (IsDockedHorizontally()) m_sizeDockedHorz.cx = 0x7FFF;
  else m_sizeDockedVert.cy = 0x7FFF;
  DelayRecalcFrameLayout();
}

// Counts the bars of the row that pass the filter and asks for exactly one; the one counted need
// not be this bar. Asking for fixed and resizable together filters out everything and gives false.
bool CUiControlBar::IsSingleVisibleInRow(bool bFixedOnly, bool bResizableOnly) const {
  if (m_pDockBar == nullptr) return false;
  std::vector<CControlBar*> row;
  GetRowBars(row);
  int n = 0;
  for (CControlBar* p : row) {
    bool ui = IsUiBar(p);
    // Bars that are not CUiControlBar have no size option to query and are treated as fixed.
    bool fixed = !ui || static_cast<CUiControlBar*>(p)->IsFixedSize();
    if (bFixedOnly && !fixed) continue;
    if (bResizableOnly && fixed) continue;
    ++n;
  }
  return n == 1;
}

bool CUiControlBar::IsDockSiteOleActive() const { return IsOleInPlaceActive(GetDockingFrame()); }

// ---------------------------------------------------------------- class-wide

CUiControlBar* CUiControlBar::GetDraggedBar() {
  if (g_DragStateOld.m_pBar != nullptr && (g_DragStateOld.m_pBar->m_nTrackFlags & Dragging))
    return g_DragStateOld.m_pBar;
  return nullptr;
}

bool CUiControlBar::CancelDragging() {
  CUiControlBar* pBar = GetDraggedBar();
  if (pBar == nullptr) return false;
  pBar->StopDragging(true);
  return true;
}

// Steps out through nested mini frames until a main frame is found. Null comes back for a dead
// window or one without such a frame.
CFrameWnd* CUiControlBar::FrameOfWindow(CWnd* pWnd) {
  if (pWnd == nullptr || !::IsWindow(pWnd->m_hWnd)) return nullptr;
  CFrameWnd* pFrame = pWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
  while (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  return pFrame;
}

// Help mode on an outer frame also applies to its inner windows, so the whole chain of parent
// frames is checked; mini frames are passed over.
bool CUiControlBar::IsFrameInHelpMode(CWnd* pWnd) {
  if (pWnd == nullptr || !::IsWindow(pWnd->m_hWnd)) return false;
  CFrameWnd* pFrame = pWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
  for (; pFrame != nullptr; pFrame = pFrame->GetParentFrame())
    if (!pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && AfxIsFrameInHelpMode(pFrame)) return true;
  return false;
}

bool CUiControlBar::IsFrameInPrintPreview(CFrameWnd* pFrame) {
  if (pFrame == nullptr) return false;
  CView* pView = pFrame->GetActiveView();
  return pView != nullptr && pView->IsKindOf(RUNTIME_CLASS(CPreviewView));
}

bool CUiControlBar::IsOleInPlaceActive(CFrameWnd*) {
  // No in-place active OLE items exist in this system.
  return false;
}

// Handles a bar's show or hide command. False means that the frame has no bar with this ID, so the
// caller can let the command go on. bForce matters just for CUiControlBar, where it allows a
// visible resizable bar to be hidden.
bool CUiControlBar::FrameBarCheck(CFrameWnd* pFrame, UINT nID, bool bForce) {
  if (pFrame == nullptr) return false;
  CControlBar* pBar = pFrame->GetControlBar(nID);
  if (pBar == nullptr) return false;
  if (IsUiBar(pBar)) static_cast<CUiControlBar*>(pBar)->ToggleVisibility(bForce);
  else pFrame->ShowControlBar(pBar, !pBar->IsVisible(), FALSE);
  return true;
}

void CUiControlBar::UpdateFrameBarCmdUI(CFrameWnd* pFrame, CCmdUI* pCmdUI, bool bForce) {
  CControlBar* pBar = pFrame ? pFrame->GetControlBar(pCmdUI->m_nID) : nullptr;
  if (pBar == nullptr) {
    // Not a bar command in this frame, so another handler gets the chance to update the item.
    pCmdUI->ContinueRouting();
    return;
  }
  if (IsUiBar(pBar)) static_cast<CUiControlBar*>(pBar)->UpdateVisibilityCmdUI(pCmdUI, bForce);
  else pCmdUI->SetCheck(pBar->IsVisible());
}

void CUiControlBar::RepositionFrameBars(CWnd* pWnd, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags,
                                        LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return;
  pWnd->RepositionBars(nIDFirst, nIDLast, nIDLeftOver, nFlags, lpRectParam, lpRectClient, bStretch);
}

// Offers the message to the bars among the direct children in z-order and stops at the first that
// consumes it.
bool CUiControlBar::PreTranslateChildBars(CWnd* pWnd, MSG* pMsg) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return false;
  for (HWND h = ::GetTopWindow(pWnd->m_hWnd); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (IsUiBar(p) && p->PreTranslateMessage(pMsg)) return true;
  }
  return false;
}

// Runs the idle update for the bars that are direct children of the window. Windows without a
// permanent CWnd object and other kinds of bar are skipped.
void CUiControlBar::UpdateAllBarsCmdUI(CWnd* pWnd, BOOL bDisableIfNoHndler) {
  if (pWnd == nullptr || pWnd->m_hWnd == nullptr) return;
  for (HWND h = ::GetTopWindow(pWnd->m_hWnd); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
    CWnd* p = CWnd::FromHandlePermanent(h);
    if (!IsUiBar(p)) continue;
    auto* pBar = static_cast<CUiControlBar*>(p);
    // The flag prevents re-entry when an update handler causes another update. It is also set on
    // bars that are being closed or destroyed, which keeps them out of this loop.
    if (pBar->m_nBarFlags & InUpdateCmdUI) continue;
    pBar->m_nBarFlags |= InUpdateCmdUI;
    // Bars outside a frame get a null frame, so an override must not use the pointer unchecked.
    pBar->OnUpdateCmdUI((pBar->m_nBarFlags & OutsideFrame) ? nullptr : pBar->GetDockingFrame(), bDisableIfNoHndler);
    pBar->m_nBarFlags &= ~InUpdateCmdUI;
  }
}

void CUiControlBar::RecalcAllBarsLayout(CFrameWnd* pFrame) {
  if (pFrame == nullptr) return;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    // GetNext advances the position before the bar is touched. Dock bars are left out, because the
    // frame change is meant for the bars they hold.
    auto* pBar = (CControlBar*)pFrame->m_listControlBars.GetNext(pos);
    if (pBar->m_pDockSite != nullptr && !pBar->IsDockBar() && pBar->m_hWnd != nullptr)
      pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
}

// Prefers the command's own status text, written straight into pane 0. The idle message, an
// unknown command or a frame without a CStatusBar falls through to WM_SETMESSAGESTRING, where the
// frame looks the text up itself.
void CUiControlBar::ShowCommandTip(CWnd* pWnd, UINT nID) {
  if (pWnd == nullptr || !::IsWindow(pWnd->m_hWnd)) return;
  CFrameWnd* pFrame = pWnd->IsFrameWnd() ? static_cast<CFrameWnd*>(pWnd) : pWnd->GetParentFrame();
  if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CUiMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  CWnd* pTarget = pFrame ? (CWnd*)pFrame : pWnd;
  if (nID != AFX_IDS_IDLEMESSAGE) {
    LPCSTR profile = GetCommandManager()->FindProfileName(pTarget->m_hWnd);
    CUiCommandItem* pCmd = profile ? GetCommandManager()->FindCommand(profile, nID) : nullptr;
    CWnd* pStatus = pTarget->GetDlgItem(AFX_IDW_STATUS_BAR);
    auto* pBar = pStatus ? DYNAMIC_DOWNCAST(CStatusBar, pStatus) : nullptr;
    if (pCmd != nullptr && pBar != nullptr) {
      pBar->SetPaneText(0, pCmd->m_sStatusText, TRUE);
      return;
    }
  }
  pTarget->SendMessage(WM_SETMESSAGESTRING, nID, 0);
}

// Collects the frame's bars that pass the filter. The filter has three groups (kind, shown state,
// window state), and a group with no bit set can match nothing, so the result is then empty at
// once. The list lock is held throughout.
void CUiControlBar::EnumFrameBars(CFrameWnd* pFrame, std::vector<CControlBar*>& arrBars, DWORD dwFilter,
                                  CPoint ptScreen) {
  arrBars.clear();
  if (!(dwFilter & BarsKinds) || !(dwFilter & BarsShownStates) || !(dwFilter & BarsWindowStates)) return;
  CSingleLock lock(&GetAllBarsLock(), TRUE);
  for (CUiControlBar* pBar : GetAllBars()) {
    if (pBar->m_hWnd == nullptr || !::IsWindow(pBar->m_hWnd)) continue;
    // Dynamic bars and bars outside a frame are not offered to the callers, whatever the filter
    // says.
    if (pBar->IsKindOf(RUNTIME_CLASS(CUiDynControlBar)) || (pBar->m_nBarFlags & OutsideFrame)) continue;
    if (pBar->GetDockingFrame() != pFrame) continue;
    // With the complete BarsAll set each test below would pass, so they are skipped as a block.
    if ((dwFilter & BarsAll) != BarsAll) {
      bool fixed = pBar->IsFixedSize();
      if (fixed && !(dwFilter & BarsFixed)) continue;
      if (!fixed) {
        bool minimal = pBar->IsAtMinimalNcExtent();
        if (minimal && !(dwFilter & BarsResizableMinimal)) continue;
        if (!minimal && !(dwFilter & BarsResizableNormal)) continue;
      }
      // IsVisible is the bar's logical state and IsWindowVisible the real one. They can differ,
      // for instance when a parent is hidden, so the filter has separate bits for each.
      bool shown = pBar->IsVisible() != FALSE;
      if (shown && !(dwFilter & BarsShown)) continue;
      if (!shown && !(dwFilter & BarsNotShown)) continue;
      bool wv = pBar->IsWindowVisible() != FALSE;
      if (wv && !(dwFilter & BarsWindowVisible)) continue;
      if (!wv && !(dwFilter & BarsWindowHidden)) continue;
      if (pBar->IsFloating()) {
        if (!(dwFilter & BarsFloating)) continue;
      } else {
        if (!(dwFilter & BarsDocked)) continue;
        if ((dwFilter & BarsDocked) != BarsDocked) {
          DWORD bit = 0;
          switch (pBar->GetDockBarID()) {
            case AFX_IDW_DOCKBAR_TOP: bit = BarsDockedTop; break;
            case AFX_IDW_DOCKBAR_BOTTOM: bit = BarsDockedBottom; break;
            case AFX_IDW_DOCKBAR_LEFT: bit = BarsDockedLeft; break;
            case AFX_IDW_DOCKBAR_RIGHT: bit = BarsDockedRight; break;
            // An unexpected dock bar ID is tested against the whole docked mask, so it passes with
            // whichever side was requested.
            default: bit = BarsDocked; break;
          }
          if (!(dwFilter & bit)) continue;
        }
      }
    }
    if (dwFilter & BarsFirstAtPoint) {
      CRect rc;
      CWnd* pWnd = pBar;
      // A floating bar is hit-tested by its mini frame's rectangle, so the frame's caption and
      // borders count as part of the bar.
      if (pBar->IsFloating() && pBar->GetParentFrame() != nullptr) pWnd = pBar->GetParentFrame();
      pWnd->GetWindowRect(rc);
      if (!rc.PtInRect(ptScreen)) continue;
    }
    if (std::find(arrBars.begin(), arrBars.end(), pBar) == arrBars.end()) arrBars.push_back(pBar);
    // The search ends with the first bar under the point, in the order the bars were constructed.
    if (dwFilter & BarsFirstAtPoint) break;
  }
}

void CUiControlBar::EnumSiblingBars(std::vector<CControlBar*>& arrBars, DWORD dwFilter, CPoint ptScreen) const {
  EnumFrameBars(GetDockingFrame(), arrBars, dwFilter, ptScreen);
}

// Returns the bar whose drag or resize is shown without live updates, or null. An active drag
// settles the answer, and if that bar drags live the resize flags are not looked at. hWnd serves
// just as a visibility check.
HWND CUiControlBar::FindTrackingBarWindow(HWND hWnd) {
  if (hWnd == nullptr || !::IsWindowVisible(hWnd)) return nullptr;
  CSingleLock lock(&GetAllBarsLock(), TRUE);
  if (!g_DragStateOld.m_bEmpty && g_DragStateOld.m_pBar != nullptr)
    return g_DragStateOld.m_pBar->IsLiveDragging() ? nullptr : g_DragStateOld.m_pBar->m_hWnd;
  for (CUiControlBar* pBar : GetAllBars()) {
    if (((pBar->m_nTrackFlags & BarResizing) && !pBar->IsLiveBarResizing()) ||
        ((pBar->m_nTrackFlags & RowResizing) && !pBar->IsLiveRowResizing()))
      return pBar->m_hWnd;
  }
  return nullptr;
}

// ---------------------------------------------------------------- visibility and focus

bool CUiControlBar::ShowIfHidden() {
  if (m_nBarFlags & OutsideFrame) return (GetStyle() & WS_VISIBLE) != 0;
  if (IsVisible()) return true;
  if (m_nStateFlags & tempHide) return false;
  if ((m_dwStyle & CBRS_HIDE_INPLACE) && IsDockSiteOleActive()) return false;
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame == nullptr) return false;
  // The showing is delayed, so the frame has to be laid out right after for it to take effect.
  pFrame->ShowControlBar(this, TRUE, TRUE);
  if (CFrameWnd* pParent = GetParentFrame()) pParent->RecalcLayout();
  CUiPopupMenuWnd::PumpMessages(false);
  // Pumped messages can destroy the window, which is why the handle is tested again before it is
  // used.
  return ::IsWindow(m_hWnd) && IsWindowVisible();
}

// A fixed bar simply toggles. A resizable one is hidden only with bForce; if already visible
// without it, the bar is brought forward and focused. After showing, both kinds end with focus on
// the bar.
void CUiControlBar::ToggleVisibility(bool bForce) {
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame == nullptr) return;
  CFrameWnd* pParent = GetParentFrame();
  // Found before the visibility changes, and null for a docked bar.
  auto* pMini = pParent ? DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, pParent) : nullptr;
  if (IsFixedDocking()) {
    bool show = !IsVisible();
    pFrame->ShowControlBar(this, show, FALSE);
    if (!show) return;
  } else {
    if (IsVisible()) {
      if (bForce) {
        pFrame->ShowControlBar(this, FALSE, FALSE);
        return;
      }
    } else {
      pFrame->ShowControlBar(this, TRUE, FALSE);
      if (pMini != nullptr) {
        SyncDockedVisibility();
        pMini->RecalcLayout();
      }
    }
  }
  if (pMini != nullptr) pMini->BringWindowToTop();
  SetFocus();
}

// Mirrors ToggleVisibility: the check mark appears where the command works as a switch. For a
// resizable bar without force the command means "show and activate", so no mark is set.
void CUiControlBar::UpdateVisibilityCmdUI(CCmdUI* pCmdUI, bool bForceCheck) {
  pCmdUI->Enable(TRUE);
  if (bForceCheck || IsFixedDocking()) pCmdUI->SetCheck(IsVisible() ? 1 : 0);
}

void CUiControlBar::FocusOwner() {
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) return;
  CWnd* pTarget = (m_nBarFlags & OutsideFrame) ? GetParent() : (CWnd*)GetDockingFrame();
  if (pTarget == nullptr) pTarget = this;
  HWND hFocus = ::GetFocus();
  // If this thread has a focused window and the active window shares an ancestor with the bar,
  // focus is already in the right place and is left alone.
  if (hFocus != nullptr && CUiPopupMenuWnd::HaveCommonAncestor(m_hWnd, ::GetActiveWindow(), true, true, true)) return;
  pTarget->SetFocus();
}

// ---------------------------------------------------------------- idle, paint, tips, cursor

void CUiControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  if (m_nBarFlags & OutsideFrame) return;
  if (m_nTrackFlags & (RowResizing | BarResizing | Dragging)) return;
  if (GetDraggedBar() != nullptr || !IsVisible()) return;
  BYTE old = m_nNcState;
  CPoint pt;
  ::GetCursorPos(&pt);
  CUiBarNcAreaButton* pHit = nullptr;
  HitTestNcButtons(pt.x, pt.y, &pHit);
  if (pHit != nullptr) m_nNcState |= NcButtonHover;
  else m_nNcState &= ~NcButtonHover;
  HWND hFocus = ::GetFocus();
  if (hFocus != nullptr && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus))) m_nNcState |= Focused;
  else m_nNcState &= ~Focused;
  // XOR leaves the bits that changed, so a paint is sent just on a change. Going from no bits to
  // Focused repaints; a second idle pass with the same state does not.
  if ((old ^ m_nNcState) & (NcButtonHover | Focused)) {
    SendMessage(WM_NCPAINT);
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_NCPAINT);
  }
}

void CUiControlBar::DoPaint(CDC* pDC) {
  CRect rc;
  GetClientRect(rc);
  if (rc.IsRectEmpty() || !pDC->RectVisible(rc)) return;
  // Child windows paint themselves, so their areas are taken out of the clip region before the
  // background goes down, which avoids flicker.
  CUiPaintManager::ExcludeChildWindowsFromClip(*pDC, this);
  CUiBufferedDC dc(pDC, &rc, CUiBufferedDC::kBuffer | CUiBufferedDC::kFillBackground);
  CUiPaintManager* pm = GetPaintManager();
  // The paint manager may decline to draw the background; a plain face colour then fills it, so
  // the buffer is covered either way.
  if (!pm->DrawDockerBackground(dc, this)) dc.FillSolidRect(&rc, pm->GetColor(kClrFace));
}

// Tips are suppressed while a menu is open. Caption buttons are asked first, then the bar's first
// child. The const_cast is needed because HitTestNcButtons is not a const method.
INT_PTR CUiControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  if (CUiPopupMenuWnd::IsAnyMenuOpen()) return -1;
  CPoint pt = point;
  ClientToScreen(&pt);
  CUiBarNcAreaButton* pButton = nullptr;
  const_cast<CUiControlBar*>(this)->HitTestNcButtons(pt.x, pt.y, &pButton);
  if (pButton != nullptr) return pButton->OnToolHitTest(point, pTI);
  HWND hChild = ::GetWindow(m_hWnd, GW_CHILD);
  CWnd* pChild = hChild ? CWnd::FromHandlePermanent(hChild) : nullptr;
  if (pChild != nullptr) return pChild->OnToolHitTest(point, pTI);
  return -1;
}

// Offers the message to the bar itself, then its owner, then each enclosing frame outwards, so
// frame shortcuts work while the focus is in a bar. Dialog navigation comes last and would
// otherwise take keys the frames want. Bars outside a frame skip the owner and frames.
BOOL CUiControlBar::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  if (!(m_nBarFlags & OutsideFrame)) {
    HWND hOwner = OwnerOrParent(this);
    CWnd* pOwner = hOwner ? CWnd::FromHandlePermanent(hOwner) : nullptr;
    if (pOwner != nullptr && pOwner->PreTranslateMessage(pMsg)) return TRUE;
    for (CFrameWnd* pFrame = pOwner ? pOwner->GetParentFrame() : nullptr; pFrame != nullptr;
         pFrame = pFrame->GetParentFrame()) {
      if (!::IsWindow(pFrame->m_hWnd)) break;
      if (pFrame->PreTranslateMessage(pMsg)) return TRUE;
    }
  }
  // Dialog-style keys for child controls of the bar.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) return IsDialogMessage(pMsg);
  return FALSE;
}

// Starts from the class cursor and replaces it according to the tracking state. In help mode the
// cursor is left to the help code.
void CUiControlBar::SetBarCursor(CPoint ptClient) {
  if (IsFrameInHelpMode(this)) return;
  HCURSOR hCursor = (HCURSOR)::GetClassLongPtr(m_hWnd, GCLP_HCURSOR);
  if (m_nBarFlags & OutsideFrame) {
  } else if (m_nTrackFlags & (RowResizing | BarResizing)) {
    bool bar = (m_nTrackFlags & BarResizing) != 0;
    // In a vertically docked bar, resizing the row changes its width and resizing the bar its
    // height, so the arrows swap compared with horizontal docking.
    if (IsDockedVertically()) hCursor = bar ? g_hCursorSizeNS : g_hCursorSizeWE;
    else hCursor = bar ? g_hCursorSizeWE : g_hCursorSizeNS;
  } else if (m_nTrackFlags & Dragging) {
    if (IsFixedSize()) {
      hCursor = g_DragStateOld.m_nSlideAxis == 1   ? g_hCursorSizeWE
                : g_DragStateOld.m_nSlideAxis == 2 ? g_hCursorSizeNS
                                                   : g_hCursorDrag;
    }
  } else if (!IsFloating()) {
    CRect rcWnd;
    GetWindowRect(rcWnd);
    CPoint pt = ptClient;
    ClientToScreen(&pt);
    // m_rcCaption is relative to the window corner, so the point is converted. With the window at
    // (100, 50), a screen point of (110, 55) becomes (10, 5).
    pt -= rcWnd.TopLeft();
    if (m_rcCaption.PtInRect(pt)) {
      HCURSOR hButton = nullptr;
      // The first button that supplies a cursor wins; elsewhere on the caption the drag cursor
      // shows.
      for (CUiBarNcAreaButton* b : m_arrNcButtons)
        if ((hButton = b->OnNcAreaQueryCursor(pt)) != nullptr) break;
      hCursor = hButton ? hButton : g_hCursorDrag;
    }
  }
  if (hCursor != nullptr && ::GetCursor() != hCursor) ::SetCursor(hCursor);
}

// Feeds a mouse move to whichever tracking mode is active and returns true if the move was used
// up. False lets OnMouseMove pass it to DefWindowProc.
bool CUiControlBar::OnMouseMoveTracking(UINT, CPoint ptClient) {
  SetBarCursor(ptClient);
  if (m_nNcState & NcButtonHover) return true;
  if (m_nTrackFlags & RowResizing) {
    UpdateRowResizing();
    return true;
  }
  if (m_nTrackFlags & BarResizing) {
    UpdateBarResizing();
    return true;
  }
  if (m_nTrackFlags & Dragging) {
    CPoint pt = ptClient;
    ClientToScreen(&pt);
    UpdateDragging(pt, false);
    return true;
  }
  return false;
}

void CUiControlBar::OnDraggingStarted() {
  CWnd::CancelToolTips();
  CUiPopupMenuWnd::CloseOpenMenus();
  if (HWND h = OwnerOrParent(this)) ::SendMessage(h, WM_SETMESSAGESTRING, kDragMessageID, 0);
}

void CUiControlBar::OnDraggingStopped(CUiBarDragState&, CUiBarDragState&, bool) {
  if (HWND h = OwnerOrParent(this)) ::SendMessage(h, WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
}

// Returns a created frame or throws, so callers need no null test. The caller decides when to show
// it and what to dock in it.
CUiMiniDockFrameWnd* CUiControlBar::CreateFloatingFrame(DWORD dwStyle) {
  auto* pFrame = new CUiMiniDockFrameWnd;
  if (!pFrame->Create(m_pDockSite, dwStyle)) {
    delete pFrame;
    AfxThrowResourceException();
  }
  return pFrame;
}

// ---------------------------------------------------------------- messages

LRESULT CUiControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      // The first resizable bar created in a frame switches docking on there. The loop climbs to
      // the nearest frame with a permanent object and steps out of a mini frame, because dock bars
      // belong to the main frame.
      if (!(m_nBarFlags & OutsideFrame) && !IsFixedSize()) {
        for (HWND h = ::GetParent(m_hWnd); h != nullptr; h = ::GetParent(h)) {
          CWnd* p = CWnd::FromHandlePermanent(h);
          if (p == nullptr || !p->IsFrameWnd()) continue;
          auto* pFrame = static_cast<CFrameWnd*>(p);
          if (pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
          if (pFrame != nullptr) FrameEnableDocking(pFrame, CBRS_ALIGN_ANY, true);
          break;
        }
      }
      break;
    // Default handling of WM_CLOSE would destroy the window, so the message ends here.
    case WM_CLOSE: m_nBarFlags |= InUpdateCmdUI; return 0;
    case WM_DESTROY: m_nBarFlags |= InUpdateCmdUI; break;
    case WM_NCDESTROY:
      m_nBarFlags |= InUpdateCmdUI;
      // Done before the base handler, which detaches the window handle from the object.
      RemoveAllNcButtons();
      break;
    case WM_SETFOCUS: {
      CControlBar::WindowProc(message, wParam, lParam);
      // The base handler has already run at this point. A collapsed bar is expanded first, so the
      // child that receives the focus next has room to show.
      if (IsAtMinimalNcExtent()) ExpandInRow();
      if (!IsFixedSize())
        if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(hChild);
      return 0;
    }
    // DoPaint fills the background itself, so erasing first would just cause flicker.
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING:
      // Forces a fresh WM_NCCALCSIZE on each position change, since the caption and splitter zones
      // depend on where the bar lies in its row.
      if (m_pDockBar != nullptr || (m_nBarFlags & OutsideFrame)) ((WINDOWPOS*)lParam)->flags |= SWP_FRAMECHANGED;
      break;
    case WM_WINDOWPOSCHANGED: {
      LRESULT r = CControlBar::WindowProc(message, wParam, lParam);
      if (m_pDockBar != nullptr || (m_nBarFlags & OutsideFrame)) {
        if (!IsFixedSize()) SyncDockedVisibility();
        // Without the flag a recalculation is triggered. It comes back through this case with
        // SWP_FRAMECHANGED set and takes the other branch, so the recursion ends there.
        if (((WINDOWPOS*)lParam)->flags & SWP_FRAMECHANGED) RepositionNcButtons();
        else RecalcNonClientArea();
        // A new size shows new parts of the caption and splitter zones, and of the child.
        if (!(((WINDOWPOS*)lParam)->flags & SWP_NOSIZE) && IsWindowVisible())
          RedrawWindow(nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        // During live tracking the caption is sent its paint message directly instead of being
        // left to a later redraw, so that it keeps up with the mouse.
        if (IsWindowVisible() && (IsLiveDragging() || IsLiveBarResizing() || IsLiveRowResizing())) {
          SendMessage(WM_NCPAINT);
          RedrawWindow(nullptr, nullptr, 0x0B85);
          if (auto* pDock = DYNAMIC_DOWNCAST(CUiDockBar, m_pDockBar)) {
            pDock->Invalidate();
            // Painting the dock bar at once is limited to the bar being dragged; other bars in the
            // row leave it to the normal paint cycle.
            if (GetDraggedBar() == this) pDock->UpdateWindow();
          }
        }
      }
      return r;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: {
      LRESULT r = CControlBar::WindowProc(message, wParam, lParam);
      RelaySystemChange(this, message, wParam, lParam);
      DelayRecalcFrameLayout();
      return r;
    }
    case WM_DISPLAYCHANGE: return OnDisplayChange(wParam, lParam);
    case WM_THEMECHANGED: return OnThemeChanged(wParam, lParam);
    case WM_CANCELMODE: OnCancelMode(); return 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(CWnd::FromHandle((HWND)lParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONUP: OnLButtonUp((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClk((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_NCLBUTTONDBLCLK:
      OnNcLButtonDblClk((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_RBUTTONUP: OnRButtonUp((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_NCRBUTTONUP: OnNcRButtonUp((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); return 0;
    case WM_SIZE: OnSize((UINT)wParam, LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    case WM_SHOWWINDOW: OnShowWindow((BOOL)wParam, (UINT)lParam); return 0;
    case WM_SIZEPARENT: return OnSizeParentMsg(wParam, lParam);
    case WM_HELPHITTEST: return OnHelpHitTestMsg(wParam, lParam);
    case WM_INITIALUPDATE: return OnInitialUpdate(wParam, lParam);
    case WM_NCCALCSIZE:
      // The custom non-client area applies in a dock bar or outside a frame. Elsewhere the base
      // class handles it; WM_NCPAINT makes the same choice, and the two must agree.
      if (m_pDockBar != nullptr || (m_nBarFlags & OutsideFrame)) {
        OnNcCalcSizeBar((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam);
        return 0;
      }
      break;
    case WM_NCHITTEST: return OnNcHitTestBar(wParam, lParam);
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDownBar((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_NCLBUTTONUP:
      OnNcLButtonUp((UINT)wParam, CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
      return 0;
    case WM_NCPAINT:
      if (m_pDockBar != nullptr || (m_nBarFlags & OutsideFrame)) {
        OnNcPaintBar();
        return 0;
      }
      break;
    default: break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

// Chooses who runs the drag, in order: default handling, the MFC dock context for fixed bars
// without live dragging, the floating frame's caption, and last this bar's own tracking.
void CUiControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pDockBar == nullptr || CUiPopupMenuWnd::IsAnyMenuOpen()) {
    DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
    return;
  }
  CPoint pt = point;
  ClientToScreen(&pt);
  if (IsFixedSize() && !IsLiveDragging() && m_pDockContext != nullptr) {
    m_pDockContext->StartDrag(pt);
    return;
  }
  if (IsFloating()) {
    if (auto* pMini = DYNAMIC_DOWNCAST(CUiMiniDockFrameWnd, GetParentFrame())) {
      // Imitates a caption click in screen coordinates, so pressing inside a floating bar moves
      // its frame.
      pMini->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(pt.x, pt.y));
      return;
    }
  }
  // Comes before the m_bNoClientDrag test, so a click activates a resizable bar even when dragging
  // from its client area is switched off.
  if (!IsFixedSize()) SetFocus();
  if (m_bNoClientDrag) return;
  CRect rcWnd;
  GetWindowRect(rcWnd);
  // The second argument is the grab point inside the window: a bar at (100, 50) clicked at (130,
  // 60) gives (30, 10).
  TrackDragging(pt, pt - rcWnd.TopLeft());
}

// Returns false when no menu applies here, which makes the callers fall back to DefWindowProc. A
// menu that could not be filled still returns true, so the click ends there.
bool CUiControlBar::ShowBarsMenu(SHORT nEventKind) {
  if (m_nBarFlags & OutsideFrame) return false;
  CFrameWnd* pFrame = GetDockingFrame();
  if (m_pDockSite == nullptr && pFrame == nullptr) return false;
  if (IsFrameInHelpMode(this)) return false;
  CWnd* pOwner = CWnd::FromHandle(OwnerOrParent(this));
  if (pOwner == nullptr) return false;
  auto* pMenu = new CUiPopupMenuWnd;
  if (!pMenu->CreateEmpty(pOwner->m_hWnd) ||
      !FillBarsPopupMenu(pFrame, pMenu, nEventKind, this, WM_RBUTTONUP) || pMenu->GetItemCount() == 0) {
    delete pMenu;
    return true;
  }
  pOwner->SetFocus();
  CPoint pt;
  ::GetCursorPos(&pt);
  // The menu is deleted here just when Track fails; after a success this method must not touch it
  // again.
  if (!pMenu->Track(CUiPopupMenuWnd::TrackOfferDrawing, pt.x, pt.y)) delete pMenu;
  return true;
}

void CUiControlBar::ResetDockRecord() {
  if (DockPositionRecord* pRec = GetDockRecord()) *pRec = DockPositionRecord();
}

// Enables docking on a frame and replaces its standard dock bars with CUiDockOuterBar, keeping the
// bars already docked there. Sides that already have the new type are skipped, so repeated calls,
// as from WM_CREATE of several bars, do no further replacement.
bool CUiControlBar::FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle, bool bReplace) {
  if (pFrame == nullptr || pFrame->m_hWnd == nullptr) return false;
  pFrame->EnableDocking(dwDockStyle);
  static const struct {
    UINT id;
    DWORD style;
  } kBars[] = {{AFX_IDW_DOCKBAR_TOP, 0x2800},
               {AFX_IDW_DOCKBAR_BOTTOM, 0x8200},
               {AFX_IDW_DOCKBAR_LEFT, 0x1400},
               {AFX_IDW_DOCKBAR_RIGHT, 0x4100}};
  for (const auto& b : kBars) {
    // Each table entry carries its side's alignment bit; sides that dwDockStyle does not ask for
    // are passed over.
    if (!(b.style & dwDockStyle & CBRS_ALIGN_ANY)) continue;
    CControlBar* pOld = pFrame->GetControlBar(b.id);
    if (pOld != nullptr && pOld->IsKindOf(RUNTIME_CLASS(CUiDockOuterBar))) continue;
    // Bars already docked there move to the new dock bar rather than going down with the old one.
    std::vector<CControlBar*> held;
    if (auto* pOldDock = DYNAMIC_DOWNCAST(CDockBar, pOld)) {
      for (int i = 0; i < (int)pOldDock->m_arrBars.GetSize(); ++i) {
        void* e = pOldDock->m_arrBars[i];
        // Null separates rows, and values below 0x10000 are placeholders and not pointers, so
        // neither may be dereferenced.
        if (e == nullptr || (UINT_PTR)e < 0x10000) continue;
        auto* pBar = static_cast<CControlBar*>(e);
        held.push_back(pBar);
        pBar->m_pDockBar = nullptr;
        // Destroying the old dock bar destroys its child windows too, so the bar is moved to the
        // frame beforehand.
        if (pBar->m_hWnd) pBar->SetParent(pFrame);
      }
      pOldDock->m_arrBars.RemoveAll();
      // A dock bar's array is expected to hold at least one row separator, so the emptied array
      // gets its null back.
      pOldDock->m_arrBars.Add(nullptr);
    }
    if (pOld != nullptr) {
      pFrame->RemoveControlBar(pOld);
      pOld->m_pDockSite = nullptr;
      // Read before DestroyWindow, because an auto-deleting bar no longer exists when that call
      // returns. Otherwise it has to be deleted by hand.
      const bool autoDelete = pOld->m_bAutoDelete != FALSE;
      pOld->DestroyWindow();
      if (!autoDelete) delete pOld;
    }
    auto* pNew = new CUiDockOuterBar;
    pNew->m_bAutoDelete = TRUE;
    // Only the side's own alignment: the other align bits would place it as a top bar.
    if (!pNew->Create(pFrame, b.style | (dwDockStyle & ~CBRS_ALIGN_ANY) | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                      b.id)) {
      delete pNew;
      return false;
    }
    pNew->m_pDockSite = pFrame;
    // Docked one by one once the new dock bar has its window and site; the null rectangle requests
    // no particular position.
    for (CControlBar* pBar : held) pNew->DockControlBar(pBar, nullptr, false);
  }
  // From here on, bars that are floated in this frame get the matching mini frame class.
  if (bReplace) pFrame->m_pFloatingFrameClass = RUNTIME_CLASS(CUiMiniDockFrameWnd);
  return true;
}

// ---------------------------------------------------------------- message handlers

void CUiControlBar::OnSysColorChange() {
  CControlBar::WindowProc(WM_SYSCOLORCHANGE, 0, 0);
  RelaySystemChange(this, WM_SYSCOLORCHANGE, 0, 0);
  DelayRecalcFrameLayout();
}

void CUiControlBar::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  CControlBar::WindowProc(WM_SETTINGCHANGE, uFlags, (LPARAM)lpszSection);
  RelaySystemChange(this, WM_SETTINGCHANGE, uFlags, (LPARAM)lpszSection);
  DelayRecalcFrameLayout();
}

LRESULT CUiControlBar::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  LRESULT r = CControlBar::WindowProc(WM_DISPLAYCHANGE, wParam, lParam);
  RelaySystemChange(this, WM_DISPLAYCHANGE, wParam, lParam);
  return r;
}

LRESULT CUiControlBar::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(WM_THEMECHANGED, wParam, lParam);
  RelaySystemChange(this, WM_THEMECHANGED, wParam, lParam);
  return r;
}

// Abandons whatever tracking is active; true means cancel, as in CancelDragging. The hover bit is
// cleared as well, so a caption button does not stay highlighted.
void CUiControlBar::OnCancelMode() {
  if (m_nTrackFlags & RowResizing) StopRowResizing(true);
  if (m_nTrackFlags & BarResizing) StopBarResizing(true);
  if (m_nTrackFlags & Dragging) StopDragging(true);
  CUiPopupMenuWnd::CloseOpenMenus();
  CWnd::CancelToolTips();
  if (m_nNcState & NcButtonHover) {
    m_nNcState &= ~NcButtonHover;
    PostMessage(WM_NCPAINT);
  }
  DefWindowProc(WM_CANCELMODE, 0, 0);
}

void CUiControlBar::OnCaptureChanged(CWnd* pWnd) {
  // A drag keeps running: its loop takes the capture back at the next step.
  if (m_nTrackFlags & RowResizing) StopRowResizing(true);
  if (m_nTrackFlags & BarResizing) StopBarResizing(true);
  DefWindowProc(WM_CAPTURECHANGED, 0, (LPARAM)(pWnd ? pWnd->m_hWnd : nullptr));
}

void CUiControlBar::OnMouseMove(UINT nFlags, CPoint point) {
  if (!OnMouseMoveTracking(nFlags, point)) DefWindowProc(WM_MOUSEMOVE, nFlags, MAKELPARAM(point.x, point.y));
}

// Releasing the button completes the active tracking mode; false means the result is kept and not
// cancelled.
void CUiControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nTrackFlags & RowResizing) StopRowResizing(false);
  else if (m_nTrackFlags & BarResizing) StopBarResizing(false);
  else if (m_nTrackFlags & Dragging) StopDragging(false);
  else DefWindowProc(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CUiControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (m_pDockBar != nullptr) ToggleDocking();
  else DefWindowProc(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
}

// Limited to the caption, so a double click on other non-client parts such as a splitter does not
// toggle docking.
void CUiControlBar::OnNcLButtonDblClk(UINT nHitTest, CPoint point) {
  if (m_pDockBar != nullptr && nHitTest == HTCAPTION) ToggleDocking();
  else DefWindowProc(WM_NCLBUTTONDBLCLK, nHitTest, MAKELPARAM(point.x, point.y));
}

void CUiControlBar::OnRButtonUp(UINT nFlags, CPoint point) {
  if (!ShowBarsMenu(1)) DefWindowProc(WM_RBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

void CUiControlBar::OnNcRButtonUp(UINT nHitTest, CPoint point) {
  if (!ShowBarsMenu(2)) DefWindowProc(WM_NCRBUTTONUP, nHitTest, MAKELPARAM(point.x, point.y));
}

void CUiControlBar::OnSize(UINT, int cx, int cy) {
  // While the layout is locked, size changes are intermediate and the child is left alone.
  if (m_nTrackFlags & LayoutLocked) return;
  RepositionSingleChild(cx, cy, true);
  CFrameWnd* pFrame = GetParentFrame();
  if (pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
    // In a floating frame the button positions depend on the size, so they are updated before the
    // frame repaints its caption.
    RepositionNcButtons();
    pFrame->SendMessage(WM_NCPAINT);
  }
}

void CUiControlBar::OnSetFocus(CWnd* pOldWnd) {
  CControlBar::WindowProc(WM_SETFOCUS, (WPARAM)(pOldWnd ? pOldWnd->m_hWnd : nullptr), 0);
  if (!IsFixedSize())
    if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(hChild);
}

// The new text is stored first, so the repaints below show it. A floating bar also passes it to
// its dock bar and mini frame, whose title shows the bar's name.
LRESULT CUiControlBar::OnSetText(WPARAM wParam, LPARAM lParam) {
  LRESULT r = DefWindowProc(WM_SETTEXT, wParam, lParam);
  CFrameWnd* pFrame = GetParentFrame();
  if (IsFloating() && pFrame != nullptr && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
    if (m_pDockBar != nullptr) ::SetWindowText(m_pDockBar->m_hWnd, (LPCSTR)lParam);
    pFrame->SetWindowText((LPCSTR)lParam);
    pFrame->m_nIdleFlags |= idleLayout | idleNotify;
    pFrame->SendMessage(WM_NCPAINT);
  }
  bool onTop = false, shown = false;
  if (QueryCaption(&onTop, &shown)) SendMessage(WM_NCPAINT);
  return r;
}

void CUiControlBar::OnShowWindow(BOOL bShow, UINT nStatus) {
  DefWindowProc(WM_SHOWWINDOW, bShow, nStatus);
  // A zero status means that ShowWindow was called for this bar. Other values report a change of a
  // parent or owner, which must not alter the bar's own docked visibility.
  if (nStatus == 0) SyncDockedVisibility();
}

LRESULT CUiControlBar::OnSizeParentMsg(WPARAM wParam, LPARAM lParam) {
  // A bar without FrameLayout ignores the frame's size request, so it takes no space from the
  // frame's client area.
  if (m_nBarFlags & FrameLayout) return CControlBar::OnSizeParent(wParam, lParam);
  return 0;
}

LRESULT CUiControlBar::OnHelpHitTestMsg(WPARAM wParam, LPARAM lParam) {
  // Ends a running drag or resize first, since help must not start while the bar holds the mouse.
  if (::GetCapture() == m_hWnd) SendMessage(WM_CANCELMODE);
  int v = HitTestHelp(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
  if (v == -3) return 0;
  if (v == -2) return -1;
  if (v == -1) return CControlBar::OnHelpHitTest(wParam, lParam);
  // Codes from -3 to -1 select the special results above, with -1, the default of HitTestHelp,
  // going to the base class. Others are offset by 0x10000, so 5 becomes 0x10005.
  return 0x10000 + v;
}

LRESULT CUiControlBar::OnInitialUpdate(WPARAM, LPARAM) {
  // Brings the hover and focus look up to date at once instead of waiting for the first idle pass.
  OnUpdateCmdUI(GetDockingFrame(), TRUE);
  return 0;
}
