#include "mfc/SplitterWnd.h"

#include <climits>
#include <functional>

#include "mfc/Controls.h"
#include "mfc/DC.h"
#include "mfc/Document.h"
#include "mfc/FrameWnd.h"
#include "mfc/GdiObject.h"
#include "mfc/HalftoneBrush.h"
#include "mfc/View.h"

#ifndef SBS_SIZEBOX
#define SBS_SIZEBOX 0x0008L
#endif
#ifndef SBS_SIZEGRIP
#define SBS_SIZEGRIP 0x0010L
#endif

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
  ON_WM_NCCREATE()
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_SETCURSOR()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_CANCELMODE()
  ON_WM_KEYDOWN()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

namespace {

// A window edge drawn by the system: the width a client edge adds on each side.
constexpr int kBorder2 = 2;
constexpr int kBorder = 1;

int ScrollWidth() { return ::GetSystemMetrics(SM_CXVSCROLL) + kBorder; }
int ScrollHeight() { return ::GetSystemMetrics(SM_CYHSCROLL) + kBorder; }

// The size of the new pane when the pane `before` is cut at `beforeSize`, or -1 when either part
// would fall below its minimum.
int CanSplitRowCol(const CSplitterWnd::CRowColInfo* before, int beforeSize, int splitter) {
  if (beforeSize < before->nMinSize) return -1;
  int newSize = before->nCurSize - beforeSize - splitter;
  if (newSize < before[1].nMinSize) return -1;
  return newSize;
}

void GetInfo(const CSplitterWnd::CRowColInfo* info, int count, int i, int& cur, int& min) {
  bool ok = i >= 0 && i < count;
  cur = ok ? info[i].nCurSize : 0;
  min = ok ? info[i].nMinSize : 0;
}

void SetInfo(CSplitterWnd::CRowColInfo* info, int count, int i, int ideal, int min) {
  if (i < 0 || i >= count || ideal < 0 || min < 0) return;
  info[i].nIdealSize = ideal;
  info[i].nMinSize = min;
}

// The shared bars hold one position for all their panes, so each pane must start from the
// position the first one had: restores the bars before each pane's turn and leaves them where the
// first pane put them.
class SharedBarPositions {
public:
  SharedBarPositions(CScrollBar* pHorz, CScrollBar* pVert) : m_bars{pHorz, pVert} {
    for (int i = 0; i < 2; i++) m_old[i] = m_new[i] = m_bars[i] ? m_bars[i]->GetScrollPos() : 0;
  }
  void KeepFirst() {
    for (int i = 0; i < 2; i++)
      if (m_bars[i]) m_new[i] = m_bars[i]->GetScrollPos();
  }
  void Restore() {
    for (int i = 0; i < 2; i++)
      if (m_bars[i]) m_bars[i]->SetScrollPos(m_old[i], FALSE);
  }
  void Finish() {
    for (int i = 0; i < 2; i++)
      if (m_bars[i]) m_bars[i]->SetScrollPos(m_new[i], TRUE);
  }

private:
  CScrollBar* m_bars[2];
  int m_old[2], m_new[2];
};

// Runs `scroll` on the view and then on every scrolling pane that shares its row or column: panes
// of one row keep one vertical position, panes of one column one horizontal position.
BOOL ScrollPeers(CSplitterWnd& split, CView* pViewFrom,
                 const std::function<BOOL(CScrollView*, bool sameRow, bool sameCol)>& scroll) {
  int rowFrom, colFrom;
  if (!split.IsChildPane(pViewFrom, &rowFrom, &colFrom)) return FALSE;
  SharedBarPositions bars(pViewFrom->GetScrollBarCtrl(SB_HORZ), pViewFrom->GetScrollBarCtrl(SB_VERT));
  BOOL bResult = FALSE;
  if (pViewFrom->IsKindOf(RUNTIME_CLASS(CScrollView)) && scroll(static_cast<CScrollView*>(pViewFrom), true, true))
    bResult = TRUE;
  bars.KeepFirst();
  for (int row = 0; row < split.GetRowCount(); row++) {
    for (int col = 0; col < split.GetColumnCount(); col++) {
      if ((row != rowFrom && col != colFrom) || (row == rowFrom && col == colFrom)) continue;
      CWnd* pPane = split.GetPane(row, col);
      if (pPane == nullptr || !pPane->IsKindOf(RUNTIME_CLASS(CScrollView))) continue;
      bars.Restore();
      if (scroll(static_cast<CScrollView*>(pPane), row == rowFrom, col == colFrom)) bResult = TRUE;
    }
  }
  bars.Finish();
  return bResult;
}

bool IsRowTrack(int ht) {
  return ht == CSplitterWnd::vSplitterBox ||
         (ht >= CSplitterWnd::vSplitterBar1 && ht <= CSplitterWnd::vSplitterBar15);
}
bool IsColumnTrack(int ht) {
  return ht == CSplitterWnd::hSplitterBox ||
         (ht >= CSplitterWnd::hSplitterBar1 && ht <= CSplitterWnd::hSplitterBar15);
}
bool IsCrossTrack(int ht) {
  return ht == CSplitterWnd::bothSplitterBox ||
         (ht >= CSplitterWnd::splitterIntersection1 && ht <= CSplitterWnd::splitterIntersection225);
}

}  // namespace

CSplitterWnd::CSplitterWnd()
    : m_pDynamicViewClass(nullptr), m_nMaxRows(0), m_nMaxCols(0), m_cxSplitter(7), m_cySplitter(7),
      m_cxBorderShare(0), m_cyBorderShare(0), m_cxSplitterGap(7), m_cySplitterGap(7), m_cxBorder(2), m_cyBorder(2),
      m_nRows(0), m_nCols(0), m_bHasHScroll(FALSE), m_bHasVScroll(FALSE), m_pColInfo(nullptr), m_pRowInfo(nullptr),
      m_bTracking(FALSE), m_bTracking2(FALSE), m_htTrack(noHit) {}

CSplitterWnd::~CSplitterWnd() {
  delete[] m_pRowInfo;
  delete[] m_pColInfo;
}

// ---- creation

BOOL CSplitterWnd::Create(CWnd* pParentWnd, int nMaxRows, int nMaxCols, SIZE sizeMin, CCreateContext* pContext,
                          DWORD dwStyle, UINT nID) {
  // A dynamic splitter grows to at most 2 x 2 and makes its panes of the context's view class.
  if (pParentWnd == nullptr || pContext == nullptr || pContext->m_pNewViewClass == nullptr) return FALSE;
  if (nMaxRows < 1 || nMaxRows > 2 || nMaxCols < 1 || nMaxCols > 2 || (nMaxRows == 1 && nMaxCols == 1)) return FALSE;
  if (m_nRows != 0 || !(dwStyle & SPLS_DYNAMIC_SPLIT)) return FALSE;
  m_nMaxRows = nMaxRows;
  m_nMaxCols = nMaxCols;
  m_nRows = m_nCols = 1;
  if (!CreateCommon(pParentWnd, sizeMin, dwStyle, nID)) return FALSE;
  m_pDynamicViewClass = pContext->m_pNewViewClass;
  if (!CreateView(0, 0, m_pDynamicViewClass, sizeMin, pContext)) {
    DestroyWindow();
    return FALSE;
  }
  m_pColInfo[0].nIdealSize = sizeMin.cx;
  m_pRowInfo[0].nIdealSize = sizeMin.cy;
  return TRUE;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr || nRows < 1 || nRows > 16 || nCols < 1 || nCols > 16 || (nRows == 1 && nCols == 1))
    return FALSE;
  if (m_nRows != 0 || (dwStyle & SPLS_DYNAMIC_SPLIT)) return FALSE;
  m_nRows = m_nMaxRows = nRows;
  m_nCols = m_nMaxCols = nCols;
  // Every pane comes from an explicit CreateView.
  return CreateCommon(pParentWnd, CSize(0, 0), dwStyle, nID);
}

BOOL CSplitterWnd::CreateCommon(CWnd* pParentWnd, SIZE sizeMin, DWORD dwStyle, UINT nID) {
  // The scroll-bar styles ask for shared scroll bars rather than the window's own; the splitter
  // draws its borders itself.
  DWORD dwCreateStyle = dwStyle & ~(WS_HSCROLL | WS_VSCROLL | WS_BORDER);
  // The sizes exist before the window: its parent may lay it out while it is being made.
  m_pColInfo = new CRowColInfo[m_nMaxCols];
  for (int col = 0; col < m_nMaxCols; col++) m_pColInfo[col] = CRowColInfo{(int)sizeMin.cx, (int)sizeMin.cx, -1};
  m_pRowInfo = new CRowColInfo[m_nMaxRows];
  for (int row = 0; row < m_nMaxRows; row++) m_pRowInfo[row] = CRowColInfo{(int)sizeMin.cy, (int)sizeMin.cy, -1};
  LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr);
  // The pane id comes once the window is made: the parent lays itself out again as it loses its
  // edge, and must not size the splitter before its panes exist, or its own layout after
  // creation finds nothing to change.
  if (!CreateEx(0, cls, nullptr, dwCreateStyle, 0, 0, 0, 0, pParentWnd->m_hWnd, (HMENU)0, nullptr)) {
    delete[] m_pColInfo;
    delete[] m_pRowInfo;
    m_pColInfo = m_pRowInfo = nullptr;
    m_nRows = m_nCols = m_nMaxRows = m_nMaxCols = 0;
    return FALSE;
  }
  SetDlgCtrlID((int)nID);
  SetScrollStyle(dwStyle);
  return TRUE;
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) {
  if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || pViewClass == nullptr) return FALSE;
  if (::GetDlgItem(m_hWnd, IdFromRowCol(row, col)) != nullptr) return FALSE;  // the pane is taken
  m_pColInfo[col].nIdealSize = sizeInit.cx;
  m_pRowInfo[row].nIdealSize = sizeInit.cy;

  // Without a context the new view joins the document of the active pane and gets its initial
  // update here, as no frame will send one.
  BOOL bSendInitialUpdate = FALSE;
  CCreateContext contextT;
  if (pContext == nullptr) {
    CWnd* pOld = GetActivePane();
    if (pOld != nullptr && pOld->IsKindOf(RUNTIME_CLASS(CView))) {
      CView* pOldView = static_cast<CView*>(pOld);
      contextT.m_pLastView = pOldView;
      contextT.m_pCurrentDoc = pOldView->GetDocument();
      if (contextT.m_pCurrentDoc != nullptr) contextT.m_pNewDocTemplate = contextT.m_pCurrentDoc->GetDocTemplate();
    }
    pContext = &contextT;
    bSendInitialUpdate = TRUE;
  }

  CObject* pObject = pViewClass->CreateObject();
  if (pObject == nullptr) return FALSE;
  if (!pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
    delete pObject;
    return FALSE;
  }
  CWnd* pWnd = static_cast<CWnd*>(pObject);
  // A failed view deletes itself as its window goes.
  if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(CPoint(0, 0), sizeInit), this,
                    IdFromRowCol(row, col), pContext))
    return FALSE;
  // A pane's border is a sunken edge that the layout lays over the splitter's own border.
  if (pWnd->GetStyle() & WS_BORDER) {
    pWnd->ModifyStyle(WS_BORDER, 0);
    pWnd->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
  }
  if (bSendInitialUpdate) pWnd->SendMessage(WM_INITIALUPDATE);
  return TRUE;
}

BOOL CSplitterWnd::CreateScrollBarCtrl(DWORD dwStyle, UINT nID) {
  return ::CreateWindow("SCROLLBAR", nullptr, dwStyle | WS_VISIBLE | WS_CHILD, 0, 0, 1, 1, m_hWnd,
                        (HMENU)(UINT_PTR)nID, AfxGetInstanceHandle(), nullptr) != nullptr;
}

BOOL CSplitterWnd::OnNcCreate(LPCREATESTRUCT lpcs) {
  if (!CWnd::OnNcCreate(lpcs)) return FALSE;
  // The splitter draws the sunken look itself, so the parent loses its own.
  if (CWnd* pParent = GetParent()) pParent->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_DRAWFRAME);
  return TRUE;
}

// ---- sizes and panes

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
  GetInfo(m_pRowInfo, m_nMaxRows, row, cyCur, cyMin);
}
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) { SetInfo(m_pRowInfo, m_nMaxRows, row, cyIdeal, cyMin); }
void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
  GetInfo(m_pColInfo, m_nMaxCols, col, cxCur, cxMin);
}
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
  SetInfo(m_pColInfo, m_nMaxCols, col, cxIdeal, cxMin);
}

DWORD CSplitterWnd::GetScrollStyle() const {
  return (m_bHasHScroll ? WS_HSCROLL : 0) | (m_bHasVScroll ? WS_VSCROLL : 0);
}

void CSplitterWnd::SetScrollStyle(DWORD dwStyle) {
  dwStyle &= (WS_HSCROLL | WS_VSCROLL);
  if (GetScrollStyle() == dwStyle) return;
  m_bHasHScroll = (dwStyle & WS_HSCROLL) != 0;
  m_bHasVScroll = (dwStyle & WS_VSCROLL) != 0;
  // One horizontal bar per column and one vertical per row, made when first needed.
  auto showBar = [&](UINT nID, DWORD sbs, BOOL bShow) {
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (h == nullptr && bShow) {
      if (!CreateScrollBarCtrl(sbs, nID)) return;
      h = ::GetDlgItem(m_hWnd, nID);
    }
    if (h != nullptr) ::ShowWindow(h, bShow ? SW_SHOW : SW_HIDE);
  };
  for (int col = 0; col < m_nCols; col++) showBar(AFX_IDW_HSCROLL_FIRST + col, SBS_HORZ, m_bHasHScroll);
  for (int row = 0; row < m_nRows; row++) showBar(AFX_IDW_VSCROLL_FIRST + row, SBS_VERT, m_bHasVScroll);
  HWND hBox = ::GetDlgItem(m_hWnd, AFX_IDW_SIZE_BOX);
  if (m_bHasHScroll && m_bHasVScroll) {
    if (hBox == nullptr) CreateScrollBarCtrl(SBS_SIZEBOX | WS_DISABLED, AFX_IDW_SIZE_BOX);
    else ::ShowWindow(hBox, SW_SHOW);
  } else if (hBox != nullptr) {
    ::DestroyWindow(hBox);
  }
}

CWnd* CSplitterWnd::GetPane(int row, int col) const { return GetDlgItem(IdFromRowCol(row, col)); }

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol) {
  // Only direct children count: a nested splitter's panes carry pane ids too.
  HWND h = AfxHwndOf(pWnd);
  UINT nID = h != nullptr ? (UINT)::GetDlgCtrlID(h) : 0;
  if (h != nullptr && ::GetParent(h) == m_hWnd && nID >= AFX_IDW_PANE_FIRST && nID <= AFX_IDW_PANE_LAST) {
    int row = (int)(nID - AFX_IDW_PANE_FIRST) / 16, col = (int)(nID - AFX_IDW_PANE_FIRST) % 16;
    if (row < m_nRows && col < m_nCols) {
      if (pRow != nullptr) *pRow = row;
      if (pCol != nullptr) *pCol = col;
      return TRUE;
    }
  }
  if (pRow != nullptr) *pRow = -1;
  if (pCol != nullptr) *pCol = -1;
  return FALSE;
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol) {
  // The frame's active view, or failing that the focus, when it is one of the panes.
  CWnd* pView = nullptr;
  if (CFrameWnd* pFrame = GetParentFrame()) pView = pFrame->GetActiveView();
  if (pView == nullptr) pView = GetFocus();
  if (!IsChildPane(pView, pRow, pCol)) pView = nullptr;
  return pView;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd) {
  CWnd* pPane = pWnd != nullptr ? pWnd : GetPane(row, col);
  if (pPane == nullptr) return;
  CFrameWnd* pFrame = GetParentFrame();
  if (pPane->IsKindOf(RUNTIME_CLASS(CView)) && pFrame != nullptr) pFrame->SetActiveView(static_cast<CView*>(pPane));
  else pPane->SetFocus();
}

BOOL CSplitterWnd::CanActivateNext(BOOL) {
  if (GetActivePane() == nullptr) return FALSE;
  return m_nRows > 1 || m_nCols > 1;
}

void CSplitterWnd::ActivateNext(BOOL bPrev) {
  int row, col;
  if (GetActivePane(&row, &col) == nullptr) return;
  if (bPrev) {
    if (--col < 0) {
      col = m_nCols - 1;
      if (--row < 0) row = m_nRows - 1;
    }
  } else if (++col >= m_nCols) {
    col = 0;
    if (++row >= m_nRows) row = 0;
  }
  SetActivePane(row, col);
}

// ---- layout

void CSplitterWnd::GetInsideRect(CRect& rect) const {
  GetClientRect(&rect);
  rect.InflateRect(-m_cxBorder, -m_cyBorder);
  if (m_bHasVScroll) rect.right -= ScrollWidth();
  if (m_bHasHScroll) rect.bottom -= ScrollHeight();
}

void CSplitterWnd::DeferClientPos(HDWP& hDWP, CWnd* pWnd, int x, int y, int cx, int cy, BOOL bScrollBar,
                                  int nEdge) {
  if (pWnd == nullptr) return;
  CRect rect(x, y, x + cx, y + cy);
  if (bScrollBar) {
    // A bar too thin to draw itself at least gets a border.
    BOOL bNeedBorder = cx <= kBorder || cy <= kBorder;
    pWnd->ModifyStyle(bNeedBorder ? 0 : WS_BORDER, bNeedBorder ? WS_BORDER : 0);
  }
  // A sunken edge (or a nested splitter's own border) lies over this splitter's border.
  if ((pWnd->GetExStyle() & WS_EX_CLIENTEDGE) || pWnd->IsKindOf(RUNTIME_CLASS(CSplitterWnd)))
    rect.InflateRect(nEdge, nEdge);
  CRect rectOld;
  pWnd->GetWindowRect(&rectOld);
  ScreenToClient(&rectOld);
  if (rect != rectOld)
    hDWP = ::DeferWindowPos(hDWP, pWnd->m_hWnd, nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                            SWP_NOACTIVATE | SWP_NOZORDER);
}

// Shares out `space` among `count` rows or columns: each takes its ideal size and the last the
// rest, with `gap` between two; one that would fall below its minimum is not shown and what is
// left goes to the one before it.
void CSplitterWnd::LayoutRowCol(CRowColInfo* info, int count, int space, int gap) {
  if (space < 0) space = 0;
  for (int i = 0; i < count - 1; i++) {
    if (info[i].nIdealSize < info[i].nMinSize) info[i].nIdealSize = 0;
    info[i].nCurSize = info[i].nIdealSize;
  }
  info[count - 1].nCurSize = INT_MAX;
  for (int i = 0; i < count; i++) {
    CRowColInfo& cur = info[i];
    if (space == 0) {
      cur.nCurSize = 0;
      continue;
    }
    if (space < cur.nMinSize && i != 0) {
      // The earlier pane already left room for the bar; it takes that and the rest.
      cur.nCurSize = 0;
      info[i - 1].nCurSize += space + kBorder2;
      space = 0;
    } else if (cur.nCurSize > 0) {
      if (space < cur.nCurSize) {
        cur.nCurSize = space;
        space = 0;
      } else {
        space -= cur.nCurSize;
      }
    }
    if (i != count - 1) {
      if (space > gap) {
        space -= gap;
      } else {
        cur.nCurSize += space;
        if (cur.nCurSize > gap - kBorder2) cur.nCurSize -= gap - kBorder2;
        space = 0;
      }
    }
  }
}

void CSplitterWnd::RecalcLayout() { LayoutWithEdge(2); }

void CSplitterWnd::LayoutWithEdge(int nEdge) {
  if (m_nRows == 0 || m_nCols == 0 || m_pColInfo == nullptr || m_hWnd == nullptr) return;
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  LayoutRowCol(m_pColInfo, m_nCols, rectInside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, rectInside.Height(), m_cySplitterGap);
  // Every move at once.
  HDWP hDWP = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
  RepositionScrollBars(hDWP, rectClient, rectInside);
  RepositionPanes(hDWP, rectClient, nEdge);
  if (hDWP != nullptr) ::EndDeferWindowPos(hDWP);
  DrawAllSplitBars(nullptr, rectInside.right, rectInside.bottom);
}

void CSplitterWnd::RepositionScrollBars(HDWP& hDWP, const CRect& rectClient, const CRect& rectInside) {
  int cxBar = rectClient.right - rectInside.right;
  int cyBar = rectClient.bottom - rectInside.bottom;
  if (m_bHasHScroll && m_bHasVScroll) {
    if (CWnd* pBox = GetDlgItem(AFX_IDW_SIZE_BOX)) {
      // A size box sizes the frame only when the splitter reaches its sizeable corner.
      BOOL bSizingParent = GetSizingParent() != nullptr;
      if (pBox->ModifyStyle(SBS_SIZEGRIP | SBS_SIZEBOX, bSizingParent ? SBS_SIZEGRIP : SBS_SIZEBOX)) pBox->Invalidate();
      pBox->EnableWindow(bSizingParent);
      DeferClientPos(hDWP, pBox, rectInside.right, rectInside.bottom, cxBar, cyBar, TRUE);
    }
  }
  if (m_bHasHScroll) {
    int x = rectClient.left;
    for (int col = 0; col < m_nCols; col++) {
      int cx = m_pColInfo[col].nCurSize;
      if (col == 0 && m_nCols < m_nMaxCols) x += m_cxSplitter, cx -= m_cxSplitter;  // room for the split box
      DeferClientPos(hDWP, GetDlgItem(AFX_IDW_HSCROLL_FIRST + col), x, rectInside.bottom, cx, cyBar, TRUE);
      x += cx + m_cxSplitterGap;
    }
  }
  if (m_bHasVScroll) {
    int y = rectClient.top;
    for (int row = 0; row < m_nRows; row++) {
      int cy = m_pRowInfo[row].nCurSize;
      if (row == 0 && m_nRows < m_nMaxRows) y += m_cySplitter, cy -= m_cySplitter;
      DeferClientPos(hDWP, GetDlgItem(AFX_IDW_VSCROLL_FIRST + row), rectInside.right, y, cxBar, cy, TRUE);
      y += cy + m_cySplitterGap;
    }
  }
}

void CSplitterWnd::RepositionPanes(HDWP& hDWP, const CRect& rectClient, int nEdge) {
  int x = rectClient.left;
  for (int col = 0; col < m_nCols; col++) {
    int cx = m_pColInfo[col].nCurSize;
    int y = rectClient.top;
    for (int row = 0; row < m_nRows; row++) {
      int cy = m_pRowInfo[row].nCurSize;
      DeferClientPos(hDWP, GetPane(row, col), x, y, cx, cy, FALSE, nEdge);
      y += cy + m_cySplitterGap;
    }
    x += cx + m_cxSplitterGap;
  }
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
  if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcLayout();
  CWnd::OnSize(nType, cx, cy);
}

CWnd* CSplitterWnd::GetSizingParent() {
  CRect rectClient;
  GetClientRect(&rectClient);
  CWnd* pParent = this;
  if (!(GetStyle() & WS_THICKFRAME)) pParent = GetParent();
  if (pParent == nullptr || (pParent->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZE)) != WS_THICKFRAME) return nullptr;
  CRect rect;
  pParent->GetClientRect(&rect);
  pParent->ClientToScreen(&rect);
  ScreenToClient(&rect);
  return rectClient.BottomRight() == rect.BottomRight() ? pParent : nullptr;
}

// ---- drawing

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg) {
  if (pDC == nullptr) {
    RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  CRect rect = rectArg;
  switch (nType) {
    case splitBorder:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
      rect.InflateRect(-kBorder, -kBorder);
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
      return;
    case splitBox:
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNFACE), ::GetSysColor(COLOR_WINDOWFRAME));
      rect.InflateRect(-kBorder, -kBorder);
      pDC->Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
      rect.InflateRect(-kBorder, -kBorder);
      break;
    case splitBar:
    case splitIntersection:
    default:
      break;
  }
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::DrawAllSplitBars(CDC* pDC, int cxInside, int cyInside) {
  CRect rect;
  GetClientRect(&rect);
  rect.left += m_cxBorder;
  for (int col = 0; col < m_nCols - 1; col++) {
    rect.left += m_pColInfo[col].nCurSize + m_cxBorderShare;
    rect.right = rect.left + m_cxSplitter;
    if (rect.left > cxInside) break;  // not shown
    OnDrawSplitter(pDC, splitBar, rect);
    rect.left = rect.right + m_cxBorderShare;
  }
  GetClientRect(&rect);
  rect.top += m_cyBorder;
  for (int row = 0; row < m_nRows - 1; row++) {
    rect.top += m_pRowInfo[row].nCurSize + m_cyBorderShare;
    rect.bottom = rect.top + m_cySplitter;
    if (rect.top > cyInside) break;
    OnDrawSplitter(pDC, splitBar, rect);
    rect.top = rect.bottom + m_cyBorderShare;
  }
  // A border around every pane; the last row and column take in the shared scroll bars.
  GetClientRect(&rect);
  int x = rect.left;
  for (int col = 0; col < m_nCols; col++) {
    int cx = m_pColInfo[col].nCurSize + 2 * m_cxBorder;
    if (col == m_nCols - 1 && m_bHasVScroll) cx += ScrollWidth() - kBorder;
    int y = rect.top;
    for (int row = 0; row < m_nRows; row++) {
      int cy = m_pRowInfo[row].nCurSize + 2 * m_cyBorder;
      if (row == m_nRows - 1 && m_bHasHScroll) cy += ScrollHeight() - kBorder;
      OnDrawSplitter(pDC, splitBorder, CRect(x, y, x + cx, y + cy));
      y += cy + m_cySplitterGap - 2 * m_cyBorder;
    }
    x += cx + m_cxSplitterGap - 2 * m_cxBorder;
  }
}

void CSplitterWnd::OnPaint() {
  CPaintDC dc(this);
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  if (m_bHasVScroll && m_nRows < m_nMaxRows)
    OnDrawSplitter(&dc, splitBox,
                   CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter));
  if (m_bHasHScroll && m_nCols < m_nMaxCols)
    OnDrawSplitter(&dc, splitBox,
                   CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter, rectClient.bottom));
  DrawAllSplitBars(&dc, rectInside.right, rectInside.bottom);
}

void CSplitterWnd::OnInvertTracker(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  // Drawn over the panes: the splitter does not clip its children.
  CDC* pDC = GetDC();
  if (pDC == nullptr) return;
  HGDIOBJ hOld = ::SelectObject(pDC->m_hDC, AfxHalftoneBrush());
  pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
  ::SelectObject(pDC->m_hDC, hOld);
  ReleaseDC(pDC);
}

// ---- hit testing and tracking

int CSplitterWnd::HitTest(CPoint pt) const {
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect rectInside;
  GetInsideRect(rectInside);
  if (m_bHasVScroll && m_nRows < m_nMaxRows &&
      CRect(rectInside.right, rectClient.top, rectClient.right, rectClient.top + m_cySplitter - 1).PtInRect(pt))
    return vSplitterBox;
  if (m_bHasHScroll && m_nCols < m_nMaxCols &&
      CRect(rectClient.left, rectInside.bottom, rectClient.left + m_cxSplitter - 1, rectClient.bottom).PtInRect(pt))
    return hSplitterBox;

  // A bar is hit over its whole gap, its borders included.
  CRect rect = rectClient;
  int col;
  for (col = 0; col < m_nCols - 1; col++) {
    rect.left += m_pColInfo[col].nCurSize;
    rect.right = rect.left + m_cxSplitterGap;
    if (rect.PtInRect(pt)) break;
    rect.left = rect.right;
  }
  rect = rectClient;
  int row;
  for (row = 0; row < m_nRows - 1; row++) {
    rect.top += m_pRowInfo[row].nCurSize;
    rect.bottom = rect.top + m_cySplitterGap;
    if (rect.PtInRect(pt)) break;
    rect.top = rect.bottom;
  }
  if (col != m_nCols - 1) {
    if (row != m_nRows - 1) return splitterIntersection1 + row * 15 + col;
    return hSplitterBar1 + col;
  }
  if (row != m_nRows - 1) return vSplitterBar1 + row;
  return noHit;
}

void CSplitterWnd::GetHitRect(int ht, CRect& rectHit) {
  // Also narrows m_rectLimit to where the tracker may go and sets the offset from the cursor.
  CRect rectClient;
  GetClientRect(&rectClient);
  rectClient.InflateRect(-m_cxBorder, -m_cyBorder);
  int cx = rectClient.Width();
  int cy = rectClient.Height();
  int x = rectClient.left;
  int y = rectClient.top;
  m_ptTrackOffset = CPoint(0, 0);
  if (ht == vSplitterBox) {
    cy = m_cySplitter - (2 * m_cyBorder - 1);
    m_ptTrackOffset.y = -(cy / 2);
    m_rectLimit.bottom -= cy;
  } else if (ht == hSplitterBox) {
    cx = m_cxSplitter - (2 * m_cxBorder - 1);
    m_ptTrackOffset.x = -(cx / 2);
    m_rectLimit.right -= cx;
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    cy = m_cySplitter - (2 * m_cyBorder - 1);
    m_ptTrackOffset.y = -(cy / 2);
    int row;
    for (row = 0; row < ht - vSplitterBar1; row++) y += m_pRowInfo[row].nCurSize + m_cySplitterGap;
    m_rectLimit.top = y;
    y += m_pRowInfo[row].nCurSize + m_cyBorderShare + 1;
    m_rectLimit.bottom -= cy;
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    cx = m_cxSplitter - (2 * m_cxBorder - 1);
    m_ptTrackOffset.x = -(cx / 2);
    int col;
    for (col = 0; col < ht - hSplitterBar1; col++) x += m_pColInfo[col].nCurSize + m_cxSplitterGap;
    m_rectLimit.left = x;
    x += m_pColInfo[col].nCurSize + m_cxBorderShare + 1;
    m_rectLimit.right -= cx;
  } else {
    rectHit.SetRectEmpty();
    return;
  }
  rectHit.SetRect(x, y, x + cx, y + cy);
}

void CSplitterWnd::StartTracking(int ht) {
  if (ht == noHit) return;
  GetInsideRect(m_rectLimit);
  if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    // A crossing moves a row bar and a column bar at once.
    int row = (ht - splitterIntersection1) / 15;
    int col = (ht - splitterIntersection1) % 15;
    GetHitRect(row + vSplitterBar1, m_rectTracker);
    int yTrackOffset = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(col + hSplitterBar1, m_rectTracker2);
    m_ptTrackOffset.y = yTrackOffset;
  } else if (ht == bothSplitterBox) {
    // Splitting both ways from the keyboard starts in the middle.
    GetHitRect(vSplitterBox, m_rectTracker);
    int yTrackOffset = m_ptTrackOffset.y;
    m_bTracking2 = TRUE;
    GetHitRect(hSplitterBox, m_rectTracker2);
    m_ptTrackOffset.y = yTrackOffset;
    m_rectTracker.OffsetRect(0, m_rectLimit.Height() / 2);
    m_rectTracker2.OffsetRect(m_rectLimit.Width() / 2, 0);
  } else {
    GetHitRect(ht, m_rectTracker);
  }

  // The active view may keep its state before the splitter takes the focus away.
  CWnd* pPane = GetActivePane();
  if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView))) {
    if (CFrameWnd* pFrame = GetParentFrame()) static_cast<CView*>(pPane)->OnActivateFrame(WA_INACTIVE, pFrame);
  }
  SetCapture();
  SetFocus();
  // Pending paints first, or they would wipe half of the tracker.
  RedrawWindow(nullptr, nullptr, RDW_ALLCHILDREN | RDW_UPDATENOW);
  m_bTracking = TRUE;
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_htTrack = ht;
  SetSplitCursor(ht);
}

void CSplitterWnd::MoveTracker(CPoint pt) {
  pt.Offset(m_ptTrackOffset);
  if (pt.y < m_rectLimit.top) pt.y = m_rectLimit.top;
  else if (pt.y > m_rectLimit.bottom) pt.y = m_rectLimit.bottom;
  if (pt.x < m_rectLimit.left) pt.x = m_rectLimit.left;
  else if (pt.x > m_rectLimit.right) pt.x = m_rectLimit.right;
  bool rows = IsRowTrack(m_htTrack) || IsCrossTrack(m_htTrack);
  bool cols = IsColumnTrack(m_htTrack) || IsCrossTrack(m_htTrack);
  // The column tracker of a crossing is the second one.
  CRect& colTracker = IsCrossTrack(m_htTrack) ? m_rectTracker2 : m_rectTracker;
  if (rows && m_rectTracker.top != pt.y) {
    OnInvertTracker(m_rectTracker);
    m_rectTracker.OffsetRect(0, pt.y - m_rectTracker.top);
    OnInvertTracker(m_rectTracker);
  }
  if (cols && colTracker.left != pt.x) {
    OnInvertTracker(colTracker);
    colTracker.OffsetRect(pt.x - colTracker.left, 0);
    OnInvertTracker(colTracker);
  }
}

void CSplitterWnd::StopTracking(BOOL bAccept) {
  if (!m_bTracking) return;
  ReleaseCapture();
  OnInvertTracker(m_rectTracker);
  if (m_bTracking2) OnInvertTracker(m_rectTracker2);
  m_bTracking = m_bTracking2 = FALSE;
  CWnd* pOldActiveView = GetActivePane();

  // The tracker stood one pixel inside the bar; the bar's edge is where the pane ends.
  m_rectTracker.OffsetRect(-kBorder, -kBorder);
  m_rectTracker2.OffsetRect(-kBorder, -kBorder);
  if (bAccept) {
    if (m_htTrack == vSplitterBox) {
      SplitRow(m_rectTracker.top);
    } else if (m_htTrack >= vSplitterBar1 && m_htTrack <= vSplitterBar15) {
      TrackRowSize(m_rectTracker.top, m_htTrack - vSplitterBar1);
      RecalcLayout();
    } else if (m_htTrack == hSplitterBox) {
      SplitColumn(m_rectTracker.left);
    } else if (m_htTrack >= hSplitterBar1 && m_htTrack <= hSplitterBar15) {
      TrackColumnSize(m_rectTracker.left, m_htTrack - hSplitterBar1);
      RecalcLayout();
    } else if (m_htTrack >= splitterIntersection1 && m_htTrack <= splitterIntersection225) {
      int row = (m_htTrack - splitterIntersection1) / 15;
      int col = (m_htTrack - splitterIntersection1) % 15;
      TrackRowSize(m_rectTracker.top, row);
      TrackColumnSize(m_rectTracker2.left, col);
      RecalcLayout();
    } else if (m_htTrack == bothSplitterBox) {
      // The row tracker splits rows, the second one columns.
      if (SplitRow(m_rectTracker.top)) SplitColumn(m_rectTracker2.left);
      else SplitColumn(m_rectTracker2.left);
    }
  }
  if (pOldActiveView != nullptr && pOldActiveView == GetActivePane()) SetActivePane(-1, -1, pOldActiveView);
}

void CSplitterWnd::TrackRowSize(int y, int row) { TrackAlong(TRUE, y, row); }
void CSplitterWnd::TrackColumnSize(int x, int col) { TrackAlong(FALSE, x, col); }

void CSplitterWnd::TrackAlong(BOOL bRows, int pos, int index) {
  int count = bRows ? m_nRows : m_nCols;
  CRowColInfo* info = bRows ? m_pRowInfo : m_pColInfo;
  if (index < 0 || index + 1 >= count) return;
  // The new size is the bar's place in the pane's own coordinates.
  CWnd* pPane = bRows ? GetPane(index, 0) : GetPane(0, index);
  if (pPane == nullptr) return;
  CPoint pt(pos, pos);
  ClientToScreen(&pt);
  pPane->ScreenToClient(&pt);
  int size = bRows ? pt.y : pt.x;
  BOOL bDynamic = (GetStyle() & SPLS_DYNAMIC_SPLIT) != 0;
  info[index].nIdealSize = size;
  if (size < info[index].nMinSize) {
    // Dragged below its minimum: the pane goes.
    info[index].nIdealSize = 0;
    if (bDynamic) DeleteAlong(bRows, index);
  } else if (info[index].nCurSize + info[index + 1].nCurSize < size + info[index + 1].nMinSize) {
    // No room left for the next one.
    if (bDynamic) DeleteAlong(bRows, index + 1);
  }
}

void CSplitterWnd::SetSplitCursor(int ht) {
  LPCSTR idc = IDC_ARROW;
  if (IsRowTrack(ht)) idc = IDC_SIZENS;
  else if (IsColumnTrack(ht)) idc = IDC_SIZEWE;
  else if (IsCrossTrack(ht)) idc = IDC_SIZEALL;
  ::SetCursor(::LoadCursor(nullptr, idc));
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // Over its own client the mouse move sets the cursor by what lies under it.
  if (nHitTest == HTCLIENT && pWnd == this && !m_bTracking) return TRUE;
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnMouseMove(UINT, CPoint pt) {
  if (GetCapture() != this) StopTracking(FALSE);
  if (m_bTracking) MoveTracker(pt);
  else SetSplitCursor(HitTest(pt));
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint pt) {
  if (m_bTracking) return;
  StartTracking(HitTest(pt));
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint) { StopTracking(TRUE); }

void CSplitterWnd::OnCancelMode() { StopTracking(FALSE); }

void CSplitterWnd::OnLButtonDblClk(UINT, CPoint pt) {
  // A dynamic splitter splits in half at a split box and joins at a bar, keeping the active pane.
  int ht = HitTest(pt);
  StopTracking(FALSE);
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT)) return;
  int rowActive = -1, colActive = -1;
  BOOL bActive = GetActivePane(&rowActive, &colActive) != nullptr;
  if (ht == vSplitterBox) {
    SplitRow(m_pRowInfo[0].nCurSize / 2);
  } else if (ht == hSplitterBox) {
    SplitColumn(m_pColInfo[0].nCurSize / 2);
  } else if (ht >= vSplitterBar1 && ht <= vSplitterBar15) {
    int rowDelete = ht - vSplitterBar1;
    if (bActive && rowDelete == rowActive) ++rowDelete;
    DeleteRow(rowDelete);
  } else if (ht >= hSplitterBar1 && ht <= hSplitterBar15) {
    int colDelete = ht - hSplitterBar1;
    if (bActive && colDelete == colActive) ++colDelete;
    DeleteColumn(colDelete);
  } else if (ht >= splitterIntersection1 && ht <= splitterIntersection225) {
    int rowDelete = (ht - splitterIntersection1) / 15;
    int colDelete = (ht - splitterIntersection1) % 15;
    if (bActive) {
      if (colDelete == colActive) ++colDelete;
      if (rowDelete == rowActive) ++rowDelete;
    }
    DeleteRow(rowDelete);
    DeleteColumn(colDelete);
  }
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!m_bTracking) {
    Default();
    return;
  }
  // Arrows move the tracker by 16 pixels, one with Ctrl; Enter takes the place, Esc drops it.
  int step = ::GetKeyState(VK_CONTROL) < 0 ? 1 : 16;
  int dx = 0, dy = 0;
  switch (nChar) {
    case VK_ESCAPE: StopTracking(FALSE); return;
    case VK_RETURN: StopTracking(TRUE); return;
    case VK_LEFT: dx = -1; break;
    case VK_UP: dy = -1; break;
    case VK_RIGHT: dx = 1; break;
    case VK_DOWN: dy = 1; break;
    default: Default(); return;
  }
  if (IsRowTrack(m_htTrack)) dx = 0;
  if (IsColumnTrack(m_htTrack)) dy = 0;
  CPoint pt;
  ::GetCursorPos(&pt);
  pt.x += dx * step;
  pt.y += dy * step;
  ScreenToClient(&pt);
  if (pt.y < m_rectLimit.top) pt.y = m_rectLimit.top;
  else if (pt.y > m_rectLimit.bottom) pt.y = m_rectLimit.bottom;
  if (pt.x < m_rectLimit.left) pt.x = m_rectLimit.left;
  else if (pt.x > m_rectLimit.right) pt.x = m_rectLimit.right;
  ClientToScreen(&pt);
  // The move comes back as a mouse move, which moves the tracker.
  ::SetCursorPos(pt.x, pt.y);
}

BOOL CSplitterWnd::DoKeyboardSplit() {
  int ht;
  if (m_nRows > 1 && m_nCols > 1) ht = splitterIntersection1;
  else if (m_nRows > 1) ht = vSplitterBar1;
  else if (m_nCols > 1) ht = hSplitterBar1;
  else if (m_nMaxRows > 1 && m_nMaxCols > 1) ht = bothSplitterBox;
  else if (m_nMaxRows > 1) ht = vSplitterBox;
  else if (m_nMaxCols > 1) ht = hSplitterBox;
  else return FALSE;
  StartTracking(ht);
  // The cursor goes to the tracker so the keys move it from there.
  CPoint pt(m_rectTracker.Width() / 2, m_rectTracker.Height() / 2);
  if (m_ptTrackOffset.y != 0) pt.y = m_rectTracker.top;
  if (m_ptTrackOffset.x != 0) pt.x = m_bTracking2 ? m_rectTracker2.left : m_rectTracker.left;
  pt.Offset(-m_ptTrackOffset.x, -m_ptTrackOffset.y);
  ClientToScreen(&pt);
  ::SetCursorPos(pt.x, pt.y);
  return TRUE;
}

// ---- dynamic splitting

BOOL CSplitterWnd::SplitRow(int cyBefore) { return SplitAlong(TRUE, cyBefore); }
BOOL CSplitterWnd::SplitColumn(int cxBefore) { return SplitAlong(FALSE, cxBefore); }
void CSplitterWnd::DeleteRow(int rowDelete) { DeleteAlong(TRUE, rowDelete); }
void CSplitterWnd::DeleteColumn(int colDelete) { DeleteAlong(FALSE, colDelete); }

// Pane `i` along the rows (or columns) and `j` across them.
int CSplitterWnd::PaneIdAlong(BOOL bRows, int i, int j) const {
  return bRows ? IdFromRowCol(i, j) : IdFromRowCol(j, i);
}

BOOL CSplitterWnd::SplitAlong(BOOL bRows, int sizeBefore) {
  int& count = bRows ? m_nRows : m_nCols;
  int across = bRows ? m_nCols : m_nRows;
  CRowColInfo* info = bRows ? m_pRowInfo : m_pColInfo;
  CRowColInfo* acrossInfo = bRows ? m_pColInfo : m_pRowInfo;
  BOOL bScroll = bRows ? m_bHasVScroll : m_bHasHScroll;
  UINT nScrollID = (bRows ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST) + count;
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || m_pDynamicViewClass == nullptr || count >= (bRows ? m_nMaxRows : m_nMaxCols))
    return FALSE;
  sizeBefore -= bRows ? m_cyBorder : m_cxBorder;
  int iNew = count;
  int sizeNew = CanSplitRowCol(&info[iNew - 1], sizeBefore, bRows ? m_cySplitter : m_cxSplitter);
  if (sizeNew == -1) return FALSE;
  if (bScroll && !CreateScrollBarCtrl(bRows ? SBS_VERT : SBS_HORZ, nScrollID)) return FALSE;
  // The count grows first so CreateView accepts the new panes; it shrinks back on failure.
  count++;
  for (int j = 0; j < across; j++) {
    int id = PaneIdAlong(bRows, iNew, j) - AFX_IDW_PANE_FIRST;
    CSize size = bRows ? CSize(acrossInfo[j].nCurSize, sizeNew) : CSize(sizeNew, acrossInfo[j].nCurSize);
    if (!CreateView(id / 16, id % 16, m_pDynamicViewClass, size, nullptr)) {
      while (j > 0) ::DestroyWindow(::GetDlgItem(m_hWnd, PaneIdAlong(bRows, iNew, --j)));
      if (bScroll) ::DestroyWindow(::GetDlgItem(m_hWnd, nScrollID));
      count--;
      return FALSE;
    }
  }
  info[iNew - 1].nIdealSize = sizeBefore;
  info[iNew].nIdealSize = sizeNew;
  RecalcLayout();
  return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col) {
  CWnd* pPane = GetPane(row, col);
  if (pPane == nullptr) return;
  if (GetActivePane() == pPane) ActivateNext(FALSE);
  // Views delete themselves as their windows go.
  pPane->DestroyWindow();
}

void CSplitterWnd::DeleteAlong(BOOL bRows, int index) {
  int& count = bRows ? m_nRows : m_nCols;
  int across = bRows ? m_nCols : m_nRows;
  BOOL bScroll = bRows ? m_bHasVScroll : m_bHasHScroll;
  UINT nScrollFirst = bRows ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST;
  if (!(GetStyle() & SPLS_DYNAMIC_SPLIT) || count <= 1 || index < 0 || index >= count) return;
  // The active pane moves on to the next row (or column) first.
  int rowActive, colActive;
  if (GetActivePane(&rowActive, &colActive) != nullptr && (bRows ? rowActive : colActive) == index) {
    int& along = bRows ? rowActive : colActive;
    if (++along >= count) along = 0;
    SetActivePane(rowActive, colActive);
  }
  HWND hScrollDel = bScroll ? ::GetDlgItem(m_hWnd, nScrollFirst + index) : nullptr;
  for (int j = 0; j < across; j++) {
    int id = PaneIdAlong(bRows, index, j) - AFX_IDW_PANE_FIRST;
    DeleteView(id / 16, id % 16);
    // The panes after it move back one id, and so do their scroll bars.
    for (int i = index + 1; i < count; i++) {
      if (HWND h = ::GetDlgItem(m_hWnd, PaneIdAlong(bRows, i, j)))
        ::SetWindowLong(h, GWL_ID, PaneIdAlong(bRows, i - 1, j));
      if (bScroll && j == across - 1) {
        if (HWND h = ::GetDlgItem(m_hWnd, nScrollFirst + i)) ::SetWindowLong(h, GWL_ID, nScrollFirst + i - 1);
      }
    }
  }
  count--;
  if (hScrollDel != nullptr) ::DestroyWindow(hScrollDel);
  RecalcLayout();
}

// ---- scrolling and routing

BOOL CSplitterWnd::DoScroll(CView* pViewFrom, UINT nScrollCode, BOOL bDoScroll) {
  return ScrollPeers(*this, pViewFrom, [&](CScrollView* pView, bool sameRow, bool sameCol) {
    // A pane beside the view takes only the vertical part, one above or below it the horizontal.
    UINT code = nScrollCode;
    if (!sameCol) code = MAKEWORD(0xff, HIBYTE(nScrollCode));
    if (!sameRow) code = MAKEWORD(LOBYTE(nScrollCode), 0xff);
    return pView->OnScroll(code, 0, bDoScroll);
  });
}

BOOL CSplitterWnd::DoScrollBy(CView* pViewFrom, SIZE sizeScroll, BOOL bDoScroll) {
  return ScrollPeers(*this, pViewFrom, [&](CScrollView* pView, bool sameRow, bool sameCol) {
    return pView->OnScrollBy(CSize(sameCol ? sizeScroll.cx : 0, sameRow ? sizeScroll.cy : 0), bDoScroll);
  });
}

void CSplitterWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  ScrollAlong(FALSE, nSBCode, nPos, pScrollBar);
}
void CSplitterWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  ScrollAlong(TRUE, nSBCode, nPos, pScrollBar);
}

void CSplitterWnd::ScrollAlong(BOOL bRows, UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  // A shared vertical bar scrolls every pane of its row, a horizontal one every pane of its column.
  UINT nFirst = bRows ? AFX_IDW_VSCROLL_FIRST : AFX_IDW_HSCROLL_FIRST;
  int index = pScrollBar != nullptr ? pScrollBar->GetDlgCtrlID() - (int)nFirst : -1;
  if (index < 0 || index >= (bRows ? m_nRows : m_nCols)) return;
  UINT code = bRows ? MAKEWORD(0xff, nSBCode) : MAKEWORD(nSBCode, 0xff);
  SharedBarPositions bars(bRows ? nullptr : pScrollBar, bRows ? pScrollBar : nullptr);
  bool first = true;
  for (int j = 0; j < (bRows ? m_nCols : m_nRows); j++) {
    CWnd* pPane = GetDlgItem(PaneIdAlong(bRows, index, j));
    if (pPane == nullptr || !pPane->IsKindOf(RUNTIME_CLASS(CScrollView))) continue;
    if (!first) bars.Restore();
    static_cast<CScrollView*>(pPane)->OnScroll(code, nPos);
    if (first) bars.KeepFirst();
    first = false;
  }
  bars.Finish();
}

BOOL CSplitterWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // Commands of the panes' controls go on to the frame.
  CFrameWnd* pFrame = GetParentFrame();
  return pFrame != nullptr && pFrame->SendMessage(WM_COMMAND, wParam, lParam);
}

BOOL CSplitterWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (CWnd::OnNotify(wParam, lParam, pResult)) return TRUE;
  CWnd* pParent = GetParent();
  if (pParent == nullptr) return FALSE;
  *pResult = pParent->SendMessage(WM_NOTIFY, wParam, lParam);
  return TRUE;
}

HBRUSH AfxHalftoneBrush() {
  static HBRUSH brush = [] {
    WORD rows[8];
    for (int i = 0; i < 8; i++) rows[i] = (i & 1) ? 0xAA : 0x55;
    HBITMAP bm = ::CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH b = ::CreatePatternBrush(bm);
    ::DeleteObject(bm);
    return b;
  }();
  return brush;
}
