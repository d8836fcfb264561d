/*
 * Runs a status line on the Windows status bar control while keeping its own array of panes, each
 * with an id, style, text width and text. SetIndicators builds that array and measures the texts;
 * UpdateAllPanes turns the widths into part edges, and ShowPaneText sends a pane's text together
 * with its drawing type. The setters change the array first and then push the result to the
 * control, so the array is what the getters and layout read. Command-UI updates go through a small
 * adapter that calls those same setters. A pane pointer is good only until AllocElements next
 * runs.
 */
#include "mfc/StatusBar.h"

#include <new>

#include "mfc/DC.h"
#include "win32/StringTable.h"

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

namespace {

// A pane is its text plus the part's edges and margins.
const int kPaneExtra = 6;
const int kPaneSpacing = 2;  // the control's gap between parts

}  // namespace

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  // The reply packs two values: the text length in the low word and the drawing type in the high
  // word. One message therefore serves both the buffer size and pType.
  LRESULT r = SendMessage(SB_GETTEXTLENGTH, nPane);
  CString s;
  int n = LOWORD(r);
  if (n > 0) {
    // The extra character is room for the terminating null, which the length does not count.
    SendMessage(SB_GETTEXT, nPane, (LPARAM)s.GetBuffer(n + 1));
    s.ReleaseBuffer(n);
  }
  if (pType) *pType = HIWORD(r);
  return s;
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  LRESULT r = SendMessage(SB_GETTEXTLENGTH, nPane);
  if (pType) *pType = HIWORD(r);
  return LOWORD(r);
}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  // The owner-draw request comes back to the control here, and TRUE marks it as handled.
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
  ON_MESSAGE(WM_GETTEXT, OnGetText)
  ON_MESSAGE(WM_GETTEXTLENGTH, OnGetTextLength)
  ON_MESSAGE(SB_SETMINHEIGHT, OnSetMinHeight)
  ON_MESSAGE(WM_SETFONT, OnSetFont)
END_MESSAGE_MAP()

CStatusBar::CStatusBar() : m_nMinHeight(0), m_hFont(nullptr) {
  // The status line sits under a thin gap and has no side gaps.
  m_cyTopBorder = 2;
  m_cyBottomBorder = 0;
  m_cxLeftBorder = 0;
  m_cxRightBorder = 0;
}

CStatusBar::~CStatusBar() {
  AllocElements(0);
}

// Replaces the whole array; old panes are not carried over. The block is raw memory, so each
// pane's destructor is called by hand to release its string before the block is freed. Zero or a
// negative count just empties the bar.
BOOL CStatusBar::AllocElements(int nElements) {
  AFX_STATUSPANE* panes = (AFX_STATUSPANE*)m_pData;
  for (int i = 0; i < m_nCount; ++i) panes[i].~AFX_STATUSPANE();
  ::operator delete(m_pData);
  // Pointer and count are cleared before the new allocation, so if operator new throws, the bar is
  // left empty rather than pointing at freed memory.
  m_pData = nullptr;
  m_nCount = 0;
  if (nElements <= 0) return TRUE;
  m_pData = ::operator new(sizeof(AFX_STATUSPANE) * (size_t)nElements);
  panes = (AFX_STATUSPANE*)m_pData;
  for (int i = 0; i < nElements; ++i) new (&panes[i]) AFX_STATUSPANE{0, 0, 0, CString()};
  m_nCount = nElements;
  return TRUE;
}

BOOL CStatusBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  // The bar lays itself out; the control neither moves nor sizes itself.
  cs.style |= CCS_NOPARENTALIGN | CCS_NOMOVEY | CCS_NODIVIDER | CCS_NORESIZE;
  return TRUE;
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
  // The bar bits stay with the bar; the window gets the window and control bits.
  m_dwStyle = dwStyle & CBRS_ALL;
  dwStyle &= ~CBRS_ALL;
  dwStyle |= dwCtrlStyle;
  // A stock font needs no deletion, and the bar never deletes whatever m_hFont holds. A font set
  // later by WM_SETFONT therefore stays the caller's to keep alive and free.
  m_hFont = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
  if (!CWnd::Create(STATUSCLASSNAME, nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  SendMessage(WM_SETFONT, (WPARAM)m_hFont, FALSE);
  return TRUE;
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
  // Earlier pane texts, styles and widths are all dropped here, even if a string lookup below
  // fails.
  if (!AllocElements(nIDCount)) return FALSE;
  BOOL bResult = TRUE;
  // Only texts are measured: a memory context, as in CalcFixedLayout.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc.m_hDC, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
  for (int i = 0; i < nIDCount; ++i) {
    AFX_STATUSPANE* p = GetPanePtr(i);
    p->nID = lpIDArray != nullptr ? lpIDArray[i] : 0;
    p->nStyle = SBPS_NORMAL;
    if (p->nID != ID_SEPARATOR) {
      const char* s = platform::FindString(p->nID);
      if (s == nullptr) {
        bResult = FALSE;  // the pane stays, empty
        continue;
      }
      p->strText = s;
      SIZE size{};
      ::GetTextExtentPoint32(dc.m_hDC, p->strText, p->strText.GetLength(), &size);
      // Only the bare text width is stored; kPaneExtra is added when the parts are laid out. A
      // separator after the first pane keeps width 0 and so becomes a part 6 pixels wide.
      p->cxText = size.cx;
    } else if (i == 0) {
      // The message pane takes the rest of the line and has no border.
      p->nStyle = SBPS_NOBORDERS | SBPS_STRETCH;
    }
  }
  ::SelectObject(dc.m_hDC, old);
  UpdateAllPanes(TRUE, TRUE);
  return bResult;
}

// The index is not checked here, so callers must pass a valid one.
void CStatusBar::ShowPaneText(int nIndex) {
  AFX_STATUSPANE* p = GetPanePtr(nIndex);
  WPARAM kind = (WPARAM)(p->nStyle & (SBT_NOBORDERS | SBT_POPOUT | SBT_OWNERDRAW));
  // A disabled pane is sent an empty text while strText keeps the real one, so enabling it again
  // brings the text back.
  LPCSTR text = (p->nStyle & SBPS_DISABLED) ? "" : (LPCSTR)p->strText;
  ::SendMessage(m_hWnd, SB_SETTEXT, (WPARAM)nIndex | kind, (LPARAM)text);
}

void CStatusBar::UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText) {
  // Panes can be set up before the window exists; they are then only stored and nothing is sent.
  if (m_hWnd == nullptr || m_nCount == 0) return;
  if (bUpdateRects) {
    CRect client;
    GetClientRect(client);
    int fixed = 0, stretch = 0;
    for (int i = 0; i < m_nCount; ++i) {
      AFX_STATUSPANE* p = GetPanePtr(i);
      if (i > 0) fixed += kPaneSpacing;
      if (p->nStyle & SBPS_STRETCH) ++stretch;
      else fixed += p->cxText + kPaneExtra;
    }
    // Stretch panes share what the fixed ones leave. With a client width of 400, one stretch pane
    // and texts of 30 and 40, fixed is 2 + 36 + 2 + 46 = 86, so the stretch pane gets 314 and the
    // right edges come out as 314, 352 and 400. If nothing is left, the share is 0, never
    // negative.
    int room = client.Width() - fixed;
    int share = stretch > 0 && room > 0 ? room / stretch : 0;
    int rights[256];
    // The control accepts at most 256 parts, which is also the size of the edge array.
    int n = m_nCount < 256 ? m_nCount : 256;
    int x = 0;
    for (int i = 0; i < n; ++i) {
      AFX_STATUSPANE* p = GetPanePtr(i);
      if (i > 0) x += kPaneSpacing;
      x += (p->nStyle & SBPS_STRETCH) ? share : p->cxText + kPaneExtra;
      rights[i] = x;
    }
    ::SendMessage(m_hWnd, SB_SETPARTS, (WPARAM)n, (LPARAM)rights);
  }
  if (bUpdateText)
    for (int i = 0; i < m_nCount; ++i) ShowPaneText(i);
}

// Gives the first match when several panes have the same id, and -1 when none has it.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
  for (int i = 0; i < m_nCount; ++i)
    if (GetPanePtr(i)->nID == nIDFind) return i;
  return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? GetPanePtr(nIndex)->nID : 0;
}

// The rectangle is emptied first, so a bad index gives an empty one instead of stale values.
void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
  ::SetRectEmpty(lpRect);
  if (nIndex >= 0 && nIndex < m_nCount) ::SendMessage(m_hWnd, SB_GETRECT, (WPARAM)nIndex, (LPARAM)lpRect);
}

void CStatusBar::GetPaneText(int nIndex, CString& rString) const {
  rString = nIndex >= 0 && nIndex < m_nCount ? GetPanePtr(nIndex)->strText : CString();
}

CString CStatusBar::GetPaneText(int nIndex) const {
  CString s;
  GetPaneText(nIndex, s);
  return s;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate) {
  if (nIndex < 0 || nIndex >= m_nCount) return FALSE;
  AFX_STATUSPANE* p = GetPanePtr(nIndex);
  CString text = lpszNewText != nullptr ? lpszNewText : "";
  // An unchanged text is not sent again, which spares a redraw. An owner-drawn pane goes on
  // regardless, since its picture may depend on more than the text.
  if (p->strText == text && (p->nStyle & SBPS_OWNERDRAW) == 0) return TRUE;
  p->strText = text;
  if (bUpdate && m_hWnd != nullptr) ShowPaneText(nIndex);
  return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
  // On a bad index the three outputs are left untouched, so the caller should set them beforehand.
  if (nIndex < 0 || nIndex >= m_nCount) return;
  AFX_STATUSPANE* p = GetPanePtr(nIndex);
  nID = p->nID;
  nStyle = p->nStyle;
  cxWidth = p->cxText;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  AFX_STATUSPANE* p = GetPanePtr(nIndex);
  p->nID = nID;
  p->nStyle = nStyle;
  p->cxText = cxWidth;
  UpdateAllPanes(TRUE, TRUE);
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
  return nIndex >= 0 && nIndex < m_nCount ? GetPanePtr(nIndex)->nStyle : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  AFX_STATUSPANE* p = GetPanePtr(nIndex);
  // Command-UI updates set styles over and over; stopping here keeps an unchanged pane from being
  // redrawn each time.
  if (p->nStyle == nStyle) return;
  // A change of stretch moves the parts; the rest only redraws the pane.
  BOOL bRects = ((p->nStyle ^ nStyle) & SBPS_STRETCH) != 0;
  // The old style must be compared before this assignment, or a change of stretch would go unseen.
  p->nStyle = nStyle;
  UpdateAllPanes(bRects, FALSE);
  ShowPaneText(nIndex);
}

CSize CStatusBar::CalcFixedLayout(BOOL, BOOL bHorz) {
  // Only the font is measured: a memory context does it without composing the screen for a DC
  // that never draws (every frame layout asks this).
  TEXTMETRIC tm{};
  if (HDC measure = ::CreateCompatibleDC(nullptr)) {
    HGDIOBJ old = ::SelectObject(measure, m_hFont ? m_hFont : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextMetrics(measure, &tm);
    ::SelectObject(measure, old);
    ::DeleteDC(measure);
  }
  // These values stand in until the window exists; after that the control overwrites them. Element
  // 1 is the vertical border.
  int borders[3] = {0, 2, 2};
  if (m_hWnd != nullptr) ::SendMessage(m_hWnd, SB_GETBORDERS, 0, (LPARAM)borders);
  // The text, the part's edges and the control's borders, then the bar's own gaps.
  int cy = tm.tmHeight + 2 + 2 * borders[1];
  if (cy < m_nMinHeight) cy = m_nMinHeight;
  CRect rect(0, 0, 0, 0);
  CalcInsideRect(rect, bHorz);
  // CalcInsideRect takes the bar's gaps off an empty rectangle, so its height is negative and
  // subtracting it adds them. With a font height of 13 and a border of 2, cy is 13 + 2 + 4 = 19; a
  // top gap of 2 gives height -2 and a result of 21. The huge width asks for the full line.
  return CSize(32767, cy - rect.Height());
}

void CStatusBar::OnPaint() { Default(); }

BOOL CStatusBar::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }

void CStatusBar::OnSize(UINT, int, int) {
  // The control handles its new size first; the edges are then worked out from the new client
  // width. The texts have not changed and are not resent.
  Default();
  UpdateAllPanes(TRUE, FALSE);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM lParam) {
  // The window's text is the text of the message pane.
  int nIndex = CommandToIndex(ID_SEPARATOR);
  if (nIndex < 0) return -1;
  return SetPaneText(nIndex, (LPCSTR)lParam) ? TRUE : -1;
}

LRESULT CStatusBar::OnGetText(WPARAM wParam, LPARAM lParam) {
  int nIndex = CommandToIndex(ID_SEPARATOR);
  if (nIndex < 0 || wParam == 0 || lParam == 0) return 0;
  const CString& s = GetPanePtr(nIndex)->strText;
  // wParam counts the terminator too: "Ready" with a buffer of 4 gives n = 3 and copies "Rea" plus
  // the null. A size of 0 has already returned above, as it would make n negative.
  int n = s.GetLength() < (int)wParam - 1 ? s.GetLength() : (int)wParam - 1;
  memcpy((char*)lParam, (LPCSTR)s, (size_t)n);
  ((char*)lParam)[n] = 0;
  return n;
}

LRESULT CStatusBar::OnGetTextLength(WPARAM, LPARAM) {
  int nIndex = CommandToIndex(ID_SEPARATOR);
  return nIndex < 0 ? 0 : GetPanePtr(nIndex)->strText.GetLength();
}

LRESULT CStatusBar::OnSetMinHeight(WPARAM wParam, LPARAM) {
  // Kept for CalcFixedLayout, which applies it before the bar's own gaps are added; the control is
  // told as well.
  m_nMinHeight = (int)wParam;
  return Default();
}

LRESULT CStatusBar::OnSetFont(WPARAM wParam, LPARAM) {
  m_hFont = (HFONT)wParam;
  return Default();
}

BOOL CStatusBar::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CControlBar::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem((LPDRAWITEMSTRUCT)lParam);
  return TRUE;
}

namespace {

// Command-UI of one pane: enabling shows or hides its text, a check pops it out.
class CStatusCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn) override {
    // Tells the command-UI machinery that a handler has decided the enabled state.
    m_bEnableChanged = TRUE;
    CStatusBar* pBar = (CStatusBar*)m_pOther;
    UINT nStyle = pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_DISABLED;
    if (!bOn) nStyle |= SBPS_DISABLED;
    pBar->SetPaneStyle((int)m_nIndex, nStyle);
  }
  void SetCheck(int nCheck) override {
    CStatusBar* pBar = (CStatusBar*)m_pOther;
    // The other style bits are read back and kept, so a check does not disturb stretch or the
    // disabled state.
    UINT nStyle = pBar->GetPaneStyle((int)m_nIndex) & ~SBPS_POPOUT;
    if (nCheck != 0) nStyle |= SBPS_POPOUT;
    pBar->SetPaneStyle((int)m_nIndex, nStyle);
  }
  void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
  void SetText(LPCSTR lpszText) override { ((CStatusBar*)m_pOther)->SetPaneText((int)m_nIndex, lpszText); }
};

}  // namespace

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
  CStatusCmdUI state;
  state.m_pOther = this;
  state.m_nIndexMax = (UINT)m_nCount;
  for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
    state.m_nID = GetPanePtr((int)state.m_nIndex)->nID;
    // Skipped so that command routing cannot overwrite the message text or its style.
    if (state.m_nID == ID_SEPARATOR) continue;  // the message pane
    // The bar's own handlers first, then the frame's routing; panes never disable for want of one.
    if (CWnd::OnCmdMsg(state.m_nID, (int)CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
    state.DoUpdate(pTarget, FALSE);
  }
  // Panes are not windows; this last call updates child controls placed on the bar.
  UpdateDialogControls(pTarget, FALSE);
}
