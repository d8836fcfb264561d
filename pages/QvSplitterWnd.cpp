/*
 * Lays out, paints and steers a grid of page panes, with the split mode deciding how. Sizing goes
 * through RecalcLayout, which outside page mode runs on each usable size message and in page mode
 * has to be called by someone else. There it rescales from the client rectangle saved by the
 * previous layout, and an empty rectangle means the sizes are taken as they stand. Key presses
 * either go on to the page view (modes 3 to 5) or work the splitter itself, while panes report
 * keys upward through OnParentMessage, which moves the current view or passes the message to the
 * parent.
 */
#include "pages/QvSplitterWnd.h"

#include <algorithm>
#include <vector>

#include "globals/Messages.h"
#include "pageframe/PageCommands.h"
#include "pages/PageFrameLink.h"
#include "pages/PageSettings.h"
#include "pages/ViewCutPage.h"

IMPLEMENT_DYNCREATE(CQvSplitterWnd, CSplitterWnd)

BEGIN_MESSAGE_MAP(CQvSplitterWnd, CSplitterWnd)
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
  AFX_MAP_ENTRY(WM_SYSCHAR, 0, 0, 0, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar),
  ON_WM_KILLFOCUS()
  ON_WM_CONTEXTMENU()
  ON_WM_DESTROY()
  ON_REGISTERED_MESSAGE(g_nMsgParent, OnParentMessage)
END_MESSAGE_MAP()

SplitterLook& GetSplitterLook() {
  // One object serves all splitters, so a changed colour shows at the next paint and a changed bar
  // width at the next SetSplitMode.
  static SplitterLook look;
  return look;
}

// The colour pointer aims at the shared look, not at a copy, so it follows later changes to the
// fill. Bars and gaps are one pixel and there is no border, so the panes get the rest of the
// client area.
CQvSplitterWnd::CQvSplitterWnd() : m_pColourData(&GetSplitterLook().fill) {
  m_cxSplitter = m_cySplitter = 1;
  m_cxSplitterGap = m_cySplitterGap = 1;
  m_cxBorderShare = m_cyBorderShare = 0;
  m_cxBorder = m_cyBorder = 0;
}

CQvSplitterWnd::~CQvSplitterWnd() = default;

// The splitter keeps the colourData pointer and reads it when painting, so the colour must outlive
// the splitter; null keeps the pointer already set. Only page mode writes the bar widths, and
// leaving that mode does not restore them. New widths move the panes at the next RecalcLayout,
// because this only repaints.
void CQvSplitterWnd::SetSplitMode(int mode, COLORREF* colourData, COLORREF) {
  m_nSplitMode = mode;
  if (colourData) m_pColourData = colourData;
  if (mode == SPLITMODE_PAGE) {
    // This corrects the shared look itself, so a width below 1 is raised for later callers too.
    if (GetSplitterLook().barWidth < 1) GetSplitterLook().barWidth = 1;
    const int width = GetSplitterLook().barWidth;
    m_cxSplitter = m_cySplitter = width;
    m_cxSplitterGap = m_cySplitterGap = width;
  }
  if (m_hWnd) Invalidate();
}

namespace {

// Scales the first size of a row or column by the window's growth; the others take the rest.
void KeepShare(CSplitterWnd::CRowColInfo* info, const std::vector<CSplitterWnd::CRowColInfo>& copy, int count,
               int oldSize, int newSize) {
  if (count <= 0) return;
  // An ideal size of -1 counts as unset, and the current size stands in for it.
  float w = (float)(copy[0].nIdealSize == -1 ? copy[0].nCurSize : copy[0].nIdealSize);
  // A first pane of 300 in a width of 1000 becomes 150 when the width drops to 500, and the next
  // pane is given 350. The caller makes sure oldSize is above 0, since it divides here.
  w = w * (float)newSize / (float)oldSize;
  // A first pane that would vanish, or fill everything while others exist, is reset to half, so no
  // pane is squeezed out for good.
  if (w <= 0 || (w >= (float)newSize && count > 1)) w = (float)(newSize / 2);
  info[0].nIdealSize = (int)(w + 0.5f);
  info[0].nMinSize = 0;
  for (int i = 1; i < count; i++) {
    info[i].nIdealSize = (int)((float)newSize - w);
    info[i].nMinSize = 0;
  }
}

// A pane whose unit holds its size keeps its last size; the others share the rest as they did.
void KeepFixedPane(CSplitterWnd::CRowColInfo* info, const std::vector<CSplitterWnd::CRowColInfo>& copy, int count,
                   int fixed, int newSize) {
  // Without a fixed pane the sizes stay as they are, so an axis that has none keeps what KeepShare
  // or the plain layout gave it.
  if (count < 2 || fixed < 0 || fixed >= count) return;
  // The kept size is cut to the new total, so a window smaller than the pane leaves the others 0
  // and not a negative size.
  const int kept = std::clamp(copy[fixed].nCurSize, 0, std::max(newSize, 0));
  int othersBefore = 0;
  for (int i = 0; i < count; i++)
    if (i != fixed) othersBefore += std::max(copy[i].nCurSize, 0);
  const int rest = std::max(newSize - kept, 0);
  for (int i = 0; i < count; i++) {
    info[i].nMinSize = 0;
    if (i == fixed)
      info[i].nIdealSize = kept;
    else
      info[i].nIdealSize = othersBefore > 0 ? (int)((long long)rest * std::max(copy[i].nCurSize, 0) / othersBefore)
                                            : rest / (count - 1);
  }
}

}  // namespace

// Only the first row is searched for a fixed column and the first column for a fixed row. The
// first match wins, so a second locked pane on the same axis is resized like the rest. Panes that
// are missing or do not implement CSplitViewLink are passed over.
int CQvSplitterWnd::FindFixedPane(BOOL columns) {
  const int count = columns ? m_nCols : m_nRows;
  for (int i = 0; i < count; i++) {
    auto* unit = dynamic_cast<CSplitViewLink*>(GetPaneWnd(columns ? 0 : i, columns ? i : 0));
    if (unit && (columns ? unit->IsWidthFixed() : unit->IsHeightFixed())) return i;
  }
  return -1;
}

void CQvSplitterWnd::RecalcLayout() {
  // A layout can be asked for before the rows and columns exist, and the code below reads both
  // tables.
  if (m_nRows == 0 || m_nCols == 0 || !m_pColInfo || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  client.InflateRect(-m_cxBorder, -m_cyBorder);
  CRect inside;
  GetInsideRect(inside);
  // These copies are taken before LayoutRowCol works on the tables, so that the later steps scale
  // from the sizes the panes had before this layout.
  const std::vector<CRowColInfo> columns(m_pColInfo, m_pColInfo + m_nCols);
  const std::vector<CRowColInfo> rows(m_pRowInfo, m_pRowInfo + m_nRows);
  LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
  LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
  if (m_nSplitMode == SPLITMODE_PAGE) {
    CPageFrameLink* link = GetPageFrameLink(GetParentFrame());
    const PageSetting* page = link ? link->GetPageSetting() : nullptr;
    // With a page frame, shares are kept only once its page setting has a size above 0; a splitter
    // outside any page frame always qualifies.
    const BOOL keep = !link || (page && page->GetSize() > 0);
    if (keep && m_rcLastLayout.Width() > 0 && m_rcLastLayout.Height() > 0 && client.Width() > 0 &&
        client.Height() > 0) {
      KeepShare(m_pColInfo, columns, m_nCols, m_rcLastLayout.Width(), client.Width());
      KeepShare(m_pRowInfo, rows, m_nRows, m_rcLastLayout.Height(), client.Height());
      LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
      LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    }
    // Locked units keep their size whatever the page's size does (only after a first layout).
    const int fixedColumn = FindFixedPane(TRUE), fixedRow = FindFixedPane(FALSE);
    if (m_rcLastLayout.Width() > 0 && (fixedColumn >= 0 || fixedRow >= 0)) {
      // The gaps between panes are taken off first, because the fixed pane and the others share
      // only the pane area: 3 columns with a gap of 1 in 1000 pixels leave 998.
      KeepFixedPane(m_pColInfo, columns, m_nCols, fixedColumn, inside.Width() - (m_nCols - 1) * m_cxSplitterGap);
      KeepFixedPane(m_pRowInfo, rows, m_nRows, fixedRow, inside.Height() - (m_nRows - 1) * m_cySplitterGap);
      LayoutRowCol(m_pColInfo, m_nCols, inside.Width(), m_cxSplitterGap);
      LayoutRowCol(m_pRowInfo, m_nRows, inside.Height(), m_cySplitterGap);
    }
  }
  // The count is only a starting size for the list: 2 columns and 1 row give 3 * 2 + 1 = 7
  // entries, enough for panes and scroll bars.
  HDWP defer = ::BeginDeferWindowPos((m_nCols + 1) * (m_nRows + 1) + 1);
  RepositionScrollBars(defer, client, inside);
  RepositionPanes(defer, client, 0);
  // Saved only after the sizes are settled, as the base the next page layout scales from.
  if (m_nSplitMode == SPLITMODE_PAGE) m_rcLastLayout = client;
  if (defer) ::EndDeferWindowPos(defer);
  // With no device context the bars are not painted here; OnDrawSplitter invalidates them for the
  // next paint.
  DrawAllSplitBars(nullptr, inside.right, inside.bottom);
}

void CQvSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rectArg) {
  if (!pDC) {
    // RDW_NOCHILDREN keeps the panes from being repainted along with the bar.
    RedrawWindow(&rectArg, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
    return;
  }
  const SplitterLook& look = GetSplitterLook();
  COLORREF fill = look.fill;
  // Only the right-panel mode uses the colour handed to SetSplitMode, and a gap of exactly 3
  // pixels switches it to the outline colour.
  if (m_nSplitMode == SPLITMODE_RIGHT_PANEL) fill = m_cxSplitterGap == 3 ? look.outline : *m_pColourData;
  CRect rect = rectArg;
  switch (nType) {
    case splitBox:
    case splitBar:
      pDC->Draw3dRect(&rect, look.outline, look.outline);
      pDC->FillSolidRect(&rect, fill);
      break;
    case splitBorder:
      pDC->Draw3dRect(&rect, look.outline, look.outline);
      rect.DeflateRect(1, 1);
      pDC->Draw3dRect(&rect, look.outline, look.outline);
      break;
    default:
      pDC->FillSolidRect(&rect, fill);
      break;
  }
}

// Returns 1 when it laid the panes out. In page mode it returns 0 and leaves the panes alone, so
// whoever resizes such a splitter must call RecalcLayout.
int CQvSplitterWnd::RecalcUnlessMode5() {
  if (m_nSplitMode == SPLITMODE_PAGE) return 0;
  RecalcLayout();
  return 1;
}

void CQvSplitterWnd::OnSizeChanged(UINT type, int cx, int cy) {
  // Minimized and empty sizes are skipped, so the pane sizes survive until the window is shown
  // again.
  if (type != SIZE_MINIMIZED && cx > 0 && cy > 0) RecalcUnlessMode5();
  Default();
}

CWnd* CQvSplitterWnd::GetPaneWnd(int row, int column) { return GetDlgItem(IdFromRowCol(row, column)); }

// The new window takes over the cell by getting its control ID, which is how GetPaneWnd finds a
// pane. Returns 0 and changes nothing unless the old pane is a CView sitting in this splitter. The
// old pane is neither hidden nor destroyed here.
int CQvSplitterWnd::ReplacePane(CWnd* oldPane, CWnd* newWindow) {
  int row = 0, column = 0;
  if (!oldPane || !newWindow || !oldPane->IsKindOf(RUNTIME_CLASS(CView)) || !IsChildPane(oldPane, &row, &column))
    return 0;
  newWindow->SetParent(this);
  newWindow->SetDlgCtrlID(IdFromRowCol(row, column));
  return 1;
}

// Walks the cells in one line and returns the one after the given pane. 'R' and 'L' run row by
// row, any other direction column by column, so in a 2 x 2 grid 'R' leads from (0,1) to (1,0) and
// 'B' from (1,0) to (0,1). Past the end it wraps to the first cell of that order, which is also
// the answer for a pane that is not in the grid.
CWnd* CQvSplitterWnd::FindNeighbourPane(CWnd* pane, char direction) {
  if (m_nRows <= 0 || m_nCols <= 0) return nullptr;
  // The cells in the order of the direction.
  std::vector<CWnd*> order;
  const BOOL rowsFirst = direction == 'R' || direction == 'L';
  const BOOL backwards = direction == 'L' || direction == 'T';
  const int outer = rowsFirst ? m_nRows : m_nCols;
  const int inner = rowsFirst ? m_nCols : m_nRows;
  for (int a = 0; a < outer; a++)
    for (int b = 0; b < inner; b++) {
      const int i = backwards ? outer - 1 - a : a;
      const int j = backwards ? inner - 1 - b : b;
      order.push_back(rowsFirst ? GetPaneWnd(i, j) : GetPaneWnd(j, i));
    }
  for (size_t k = 0; k + 1 < order.size(); k++)
    if (order[k] == pane) return order[k + 1];
  return backwards ? GetPaneWnd(m_nRows - 1, m_nCols - 1) : GetPaneWnd(0, 0);
}

// Resizing is allowed unless the active page has a setting that forbids it; no page means no ban.
BOOL CQvSplitterWnd::IsResizeAllowed() {
  CPageFrameLink* link = GetPageFrameLink(GetActivePageFrameWnd());
  const PageSetting* page = link ? link->GetPageSetting() : nullptr;
  return !page || page->m_bNoResize == 0;
}

void CQvSplitterWnd::OnMouseMove(UINT flags, CPoint point) {
  if (IsResizeAllowed()) CSplitterWnd::OnMouseMove(flags, point);
}

void CQvSplitterWnd::OnLButtonDown(UINT flags, CPoint point) {
  m_bKeyboardTracking = 0;
  if (IsResizeAllowed()) CSplitterWnd::OnLButtonDown(flags, point);
}

void CQvSplitterWnd::OnLButtonUp(UINT flags, CPoint point) {
  if (!IsResizeAllowed()) return;
  m_bKeyboardTracking = 0;
  // The next page layout keeps the dragged sizes as they are.
  m_rcLastLayout.SetRectEmpty();
  // The base class ends the drag and lays the panes out from here, so the saved rectangle must
  // already be empty or the shares would be rescaled over the dragged sizes.
  CSplitterWnd::OnLButtonUp(flags, point);
  CRect client;
  GetClientRect(&client);
  OnDragEnd(client);
}

// Returns TRUE in modes 3 to 5 even when there is no page view to receive the key, so the splitter
// does not act on it itself in those modes. The view is made active before it gets the message.
BOOL CQvSplitterWnd::ForwardToPageView(UINT message, UINT key) {
  if (m_nSplitMode < SPLITMODE_HISTORY || m_nSplitMode > SPLITMODE_PAGE) return FALSE;
  CFrameWnd* frame = GetActivePageFrameWnd();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CView* view = link ? link->GetCutPageView() : nullptr;
  if (view && ::IsWindow(view->m_hWnd)) {
    frame->SetActiveView(view, TRUE);
    view->SendMessage(message, key, (LPARAM)-65536);
  }
  return TRUE;
}

// Past the first line only modes outside 3 to 5 remain. Escape goes to the page frame, numpad
// digits to its active view, and other keys move the split bar through the base class.
void CQvSplitterWnd::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (ForwardToPageView(WM_KEYDOWN, key)) return;
  CFrameWnd* frame = GetActivePageFrameWnd();
  if (key == VK_ESCAPE) {
    if (frame) frame->SendMessage(WM_KEYDOWN, key, (LPARAM)-65536);
    return;
  }
  if (key == VK_RETURN) {
    CSplitterWnd::OnKeyDown(key, repeat, flags);
    m_bKeyboardTracking = 0;
    // The last row and column that still have a size become the active ones: heights 200, 150 and
    // 0 give row 1. If all are 0 the former value stays.
    for (int row = 0; row < m_nRows; row++)
      if (m_pRowInfo[row].nCurSize > 0) m_nActiveRow = row;
    for (int column = 0; column < m_nCols; column++)
      if (m_pColInfo[column].nCurSize > 0) m_nActiveColumn = column;
    return;
  }
  if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
    if (CView* view = frame ? frame->GetActiveView() : nullptr) view->SendMessage(WM_KEYDOWN, key, 0);
    return;
  }
  m_bKeyboardTracking = 1;
  CSplitterWnd::OnKeyDown(key, repeat, flags);
}

// The message map brings WM_SYSCHAR here too, and in modes 3 to 5 it is forwarded as a plain
// WM_CHAR.
void CQvSplitterWnd::OnChar(UINT key, UINT, UINT) {
  if (!ForwardToPageView(WM_CHAR, key)) Default();
}

void CQvSplitterWnd::OnKillFocus(CWnd*) {
  Default();
  if (m_nSplitMode == SPLITMODE_PLAIN) InvalidateAll();
}

// Runs while the child windows still exist, since a parent gets WM_DESTROY before its children.
// Views are destroyed here, except that a cut page in modes 3 to 5 only has its figures reset and
// its window goes with the splitter's children.
void CQvSplitterWnd::OnDestroy() {
  for (int row = 0; row < m_nRows; row++)
    for (int column = 0; column < m_nCols; column++) {
      CView* view = DYNAMIC_DOWNCAST(CView, GetPaneWnd(row, column));
      if (!view) continue;
      CViewCutPage* page = DYNAMIC_DOWNCAST(CViewCutPage, view);
      if (page && m_nSplitMode >= SPLITMODE_HISTORY && m_nSplitMode <= SPLITMODE_PAGE)
        page->ResetFigures();
      else
        view->DestroyWindow();
    }
  Default();
}

// wParam is the window that got the key and lParam points to its MSG. Returns 1 when the key was
// used to move between panes and 0 when there was nowhere to go; whatever is not a movement key
// gets the parent's answer.
LRESULT CQvSplitterWnd::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const MSG* message = reinterpret_cast<const MSG*>(lParam);
  CWnd* parent = GetParent();
  if (!message || !parent) return 0;
  CFrameWnd* frame = GetActivePageFrameWnd();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CView* current = link ? link->GetCurrentView() : nullptr;
  if (message->message != WM_KEYDOWN || !current) return parent->SendMessage(g_nMsgParent, wParam, lParam);
  CWnd* sender = CWnd::FromHandle((HWND)wParam);
  const BOOL pageSender = DYNAMIC_DOWNCAST(CViewCutPage, sender) != nullptr;
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  char direction = 0;
  switch (message->wParam) {
    case VK_TAB: direction = shift ? 'L' : 'R'; break;
    // Arrows move between panes at once from an ordinary pane, but need Shift from a cut page,
    // which has its own use for them.
    case VK_LEFT: direction = (shift || !pageSender) ? 'L' : 0; break;
    case VK_UP: direction = (shift || !pageSender) ? 'T' : 0; break;
    case VK_RIGHT: direction = (shift || !pageSender) ? 'R' : 0; break;
    case VK_DOWN: direction = (shift || !pageSender) ? 'B' : 0; break;
    default: return parent->SendMessage(g_nMsgParent, wParam, lParam);
  }
  // A page's own arrows (no Shift) go on to the page that holds the splitter: a multi-stock page
  // zooms all its panes with Up and Down.
  if (!direction) return parent->SendMessage(g_nMsgParent, wParam, lParam);
  // The search starts from the frame's current view, not from the window that sent the key.
  CWnd* neighbour = FindNeighbourPane(current, direction);
  if (!neighbour || neighbour == current) return 0;
  if (CView* view = DYNAMIC_DOWNCAST(CView, neighbour)) link->SetCurrentView(view);
  return 1;
}
