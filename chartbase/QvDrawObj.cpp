/*
 * Implements drawable chart objects with resize handles and a stock record, and the chart page
 * that holds figures, splitter bars, tips and a side table. A figure sits in both the figure list,
 * which receives data, and the child list, which serves hit tests and visibility; bars sit in
 * their own list. Attaching a page hands the host to its parts and registers its panes, and
 * maximizing clears the host's lists and registers them again. Mouse input goes to the first
 * matching child, while answers and pushes go to every figure. The page deletes its parts, so each
 * pointer must be destroyed once even when two lists hold it.
 */
#include "chartbase/QvDrawObj.h"

#include <algorithm>

#include "chartbase/ChartPainter.h"
#include "chartbase/FigureSplitter.h"
#include "chartbase/MinuteFigure.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvViewObj.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "market/StockFind.h"
#include "mfc/Archive.h"
#include "mfc/GdiObject.h"

IMPLEMENT_DYNCREATE(CQvDrawObj, CQvBase)
IMPLEMENT_DYNCREATE(CCutBase, CQvDrawObj)

namespace {

// Both factories stay null until they are set; until then CreateTips and CreateSideTable make
// nothing.
PageTipFactory g_tipFactory = nullptr;
PageSideTableFactory g_sideTableFactory = nullptr;

// Dragging a handle past the opposite edge leaves a rectangle with swapped sides, which Windows
// counts as empty. {50,10,20,40} becomes {20,10,50,40}.
RECT NormalizedDrawRect(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

void SetPageTipFactory(PageTipFactory factory) { g_tipFactory = factory; }
void SetPageSideTableFactory(PageSideTableFactory factory) { g_sideTableFactory = factory; }

// ---- drawable object

CQvDrawObj::~CQvDrawObj() { FreeStock(); }

void CQvDrawObj::FreeStock() {
  // A record that is not owned is merely forgotten. Clearing both fields makes a second call
  // harmless.
  if (m_bStockOwned) delete m_pStock;
  m_pStock = nullptr;
  m_bStockOwned = FALSE;
}

// Handles run clockwise from 1 at the top left, with even numbers at the middle of the sides. For
// the area 10,20,110,80 handle 4 is at 110,50. Any number outside 2 to 8 gives the top left
// corner.
POINT CQvDrawObj::GetHandlePoint(int handle) {
  const RECT& r = m_rcArea;
  const int cx = r.left + (r.right - r.left) / 2, cy = r.top + (r.bottom - r.top) / 2;
  switch (handle) {
    case 2:
      return POINT{cx, r.top};
    case 3:
      return POINT{r.right, r.top};
    case 4:
      return POINT{r.right, cy};
    case 5:
      return POINT{r.right, r.bottom};
    case 6:
      return POINT{cx, r.bottom};
    case 7:
      return POINT{r.left, r.bottom};
    case 8:
      return POINT{r.left, cy};
    default:
      return POINT{r.left, r.top};
  }
}

// Opposite handles share a cursor because they stretch along the same line; an unknown handle
// gives null.
HCURSOR CQvDrawObj::GetHandleCursor(int handle) {
  LPCSTR id = nullptr;
  switch (handle) {
    case 1:
    case 5:
      id = IDC_SIZENWSE;
      break;
    case 2:
    case 6:
      id = IDC_SIZENS;
      break;
    case 3:
    case 7:
      id = IDC_SIZENESW;
      break;
    case 4:
    case 8:
      id = IDC_SIZEWE;
      break;
    default:
      return nullptr;
  }
  return ::LoadCursor(nullptr, id);
}

// Inverts a 5 by 5 square around each handle, so drawing twice restores the picture. Nothing is
// drawn unless style bit 4 is set and the mode is 1 or 2.
void CQvDrawObj::DrawHandles(CDC* dc, int mode, const RECT* clip) {
  if (!dc || !clip || !IntersectsRect(clip) || !TestStyle(4) || (mode != 1 && mode != 2)) return;
  for (int h = 1; h <= GetHandleCount(); ++h) {
    const POINT p = GetHandlePoint(h);
    if (p.x == -1 && p.y == -1) continue;
    dc->PatBlt(p.x - 2, p.y - 2, 5, 5, DSTINVERT);
  }
}

RECT CQvDrawObj::GetHandleRect(int handle) {
  const POINT p = GetHandlePoint(handle);
  // The point -1,-1 stands for no handle. The empty rectangle contains no point, so HitTestHandle
  // passes over it.
  if (p.x == -1 && p.y == -1) return RECT{0, 0, 0, 0};
  // Host coordinates are the window's: the host converts nothing.
  return RECT{p.x - 3, p.y - 3, p.x + 3, p.y + 3};
}

int CQvDrawObj::HitTestHandle(int x, int y, CQvViewObj*, int, INT_PTR) {
  const POINT pt{x, y};
  for (int h = 1; h <= GetHandleCount(); ++h) {
    const RECT r = GetHandleRect(h);
    // Where squares overlap on a small object, the lowest handle number wins; 0 means that none
    // was hit.
    if (::PtInRect(&r, pt)) return h;
  }
  return 0;
}

BOOL CQvDrawObj::IntersectsRect(const RECT* rect) {
  // This reads m_byShown directly, so the hidden style bit that IsShown honours does not count
  // here.
  if (!rect || TestStyle(8) || !m_byShown) return FALSE;
  const RECT area = NormalizedDrawRect(m_rcArea), other = NormalizedDrawRect(*rect);
  if (::IsRectEmpty(&area)) return FALSE;
  RECT meet;
  return ::IntersectRect(&meet, &area, &other);
}

int CQvDrawObj::MoveTo(const RECT* rect, CMoveNotifyTarget* notify) {
  if (!rect) return 0;
  // Without a target the area changes silently and m_rcPrev keeps its old value.
  if (!notify) {
    m_rcArea = *rect;
    return 1;
  }
  // The target is told twice: first with the old place as previous rectangle, so that it gets
  // repainted, then with the new one. Dropping the first call would leave the old image on screen.
  m_rcPrev = m_rcArea;
  notify->OnChildMoved(this);
  m_rcArea = m_rcPrev = *rect;
  notify->OnChildMoved(this);
  return 1;
}

int CQvDrawObj::Resize(SIZE size, CMoveNotifyTarget* notify) {
  const RECT r{m_rcArea.left, m_rcArea.top, m_rcArea.left + size.cx, m_rcArea.top + size.cy};
  return MoveTo(&r, notify);
}

// Moves just the edges that belong to the handle, so the opposite side or corner stays fixed. The
// sides are not put in order here; IntersectsRect does that on its own copies.
int CQvDrawObj::MoveHandle(int handle, int x, int y, CMoveNotifyTarget* notify, INT_PTR) {
  RECT r = m_rcArea;
  switch (handle) {
    case 2:
      r.top = y;
      break;
    case 3:
      r.right = x, r.top = y;
      break;
    case 4:
      r.right = x;
      break;
    case 5:
      r.right = x, r.bottom = y;
      break;
    case 6:
      r.bottom = y;
      break;
    case 7:
      r.left = x, r.bottom = y;
      break;
    case 8:
      r.left = x;
      break;
    default:
      r.left = x, r.top = y;
      break;
  }
  return MoveTo(&r, notify);
}

void CQvDrawObj::SetShown(int show, CMoveNotifyTarget* notify) {
  // An unchanged state returns before the loop, so it is not passed on to children whose own state
  // differs.
  if ((BYTE)show == m_byShown) return;
  m_byShown = (BYTE)show;
  for (INT_PTR i = m_children.GetSize() - 1; i >= 0; --i) {
    CQvBase* child = m_children[i];
    if (!child) continue;
    if (auto* drawable = dynamic_cast<CQvDrawObj*>(child))
      drawable->SetShown(show, notify ? notify : child->GetHostField());
    else
      child->SetShown(show, notify);
  }
  CMoveNotifyTarget* target = notify ? notify : m_pHost;
  if (target) {
    m_rcPrev = m_rcArea;
    target->OnChildMoved(this);
  }
}

// Keeps a private copy of the record. A shared pointer is replaced without being deleted, and an
// owned copy is reused for the next stock.
void CQvDrawObj::SetStock(CStockInfo* stock) {
  if (!stock) return;
  if (!m_bStockOwned) {
    m_pStock = new CStockInfo();
    m_bStockOwned = TRUE;
  }
  if (m_pStock != stock) m_pStock->CopyFrom(stock);
}

int CQvDrawObj::UpdateStock(CStockInfo* stock) {
  if (!m_pStock || !stock) return 0;
  if (m_pStock->m_code.wMarketType != stock->m_code.wMarketType ||
      memcmp(m_pStock->m_code.szCode, stock->m_code.szCode, sizeof stock->m_code.szCode) != 0)
    return 0;
  // A shared record is left alone, since it belongs to someone else; the answer is still 1 because
  // the code matched.
  if (m_bStockOwned && m_pStock != stock) m_pStock->CopyFrom(stock);
  return 1;
}

void CQvDrawObj::Serialize(CArchive& ar) {
  CQvBase::Serialize(ar);
  // The context is taken from the archive's document on loading and is not written to the archive.
  if (!ar.IsStoring()) m_pOwnerContext = ar.m_pDocument;
}

void CQvDrawObj::DeleteContents() { FreeStock(); }

// ---- chart page

CCutBase::CCutBase(const RECT* area, CQvViewObj* host) : CQvDrawObj(area) { m_pHost = host; }

CCutBase::CCutBase() : CQvDrawObj() {}

// The qualified name shows that this class's own clean-up runs, as a virtual call from a
// destructor can't reach a derived override.
CCutBase::~CCutBase() { CCutBase::DeleteContents(); }

void CCutBase::AddFigure(CQvBase* figure) {
  if (!figure) return;
  m_figures.Add(figure);
  // The second list makes the figure visible to ChildAt and ShowOnly. Code that walks both lists
  // has to allow for the duplicate.
  m_children.Add(figure);
  figure->SetOwner(this);
}

// A bar does not become a child, so ChildAt never returns it and ShowOnly does not hide it.
void CCutBase::AddBar(CQvDrawObj* bar) {
  if (!bar) return;
  m_bars.Add(bar);
  bar->SetOwner(this);
}

int CCutBase::RecalcLayout(const RECT* page, CQvViewObj*, int) {
  // This class places nothing but a maximized child, which fills the whole page; otherwise it
  // returns 0.
  if (!m_pMaximized || !page) return 0;
  m_pMaximized->SetArea(*page);
  return 1;
}

// Works through the hidden style bit, so each child's own shown flag survives. Null brings all
// children back.
void CCutBase::ShowOnly(CQvBase* child) {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
    CQvBase* c = m_children[i];
    if (!c) continue;
    if (child && c != child)
      c->SetStyleBits(QVSTYLE_HIDDEN);
    else
      c->ClearStyleBits(QVSTYLE_HIDDEN);
  }
}

void CCutBase::ToggleMaximize(CQvBase* child) {
  if (!child || !m_pHost) return;
  CQvViewObj* host = m_pHost;
  // While something is maximized, any child that is not null restores the full page. The host's
  // lists are emptied before attaching, as they would otherwise keep the panes of the former
  // state. Layout comes last, when the panes are known.
  if (m_pMaximized) {
    m_pMaximized = nullptr;
    host->ClearPaneLists();
    AttachToHost(host, 1);
    ShowOnly(nullptr);
  } else {
    m_pMaximized = child;
    ShowOnly(child);
    host->ClearPaneLists();
    AttachChild(child);
  }
  host->LayoutView(RECT{0, 0, 0, 0}, -1);
}

int CCutBase::AttachChild(CQvBase* child) {
  if (!child || !m_pHost) return 0;
  child->SetHost(m_pHost);
  // The child is registered before the page, the same order that AttachToHost uses.
  m_pHost->AddPane(child);
  ClearStyleBits(QVSTYLE_HIDDEN);
  m_pHost->AddPane(this);
  if (m_byTipsWanted) CreateTips(m_pHost);
  if (m_nSideKind) CreateSideTable(m_nSideKind);
  return 1;
}

int CCutBase::AttachToHost(CQvViewObj* host, int addSelf) {
  if (!host) return 0;
  m_pHost = host;
  for (INT_PTR i = 0; i < m_bars.GetSize(); ++i)
    if (m_bars[i]) m_bars[i]->SetHost(host);
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    if (!m_figures[i]) continue;
    m_figures[i]->SetHost(host);
    host->AddPane(m_figures[i]);
  }
  // Pages that keep their objects as plain children are registered the same way.
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) {
    CQvBase* c = m_children[i];
    if (!c || (CQvBase*)c == (CQvBase*)m_pTip1 || (CQvBase*)c == (CQvBase*)m_pTip2) continue;
    // AddFigure puts a figure in both lists; without this check it would be registered a second
    // time.
    BOOL listed = FALSE;
    for (INT_PTR k = 0; k < m_figures.GetSize() && !listed; ++k) listed = m_figures[k] == c;
    if (listed) continue;
    c->SetHost(host);
    host->AddPane(c);
  }
  if (addSelf) host->AddPane(this);
  if (m_byTipsWanted) CreateTips(host);
  if (m_nSideKind) CreateSideTable(m_nSideKind);
  return 1;
}

// A nonzero value makes the call do nothing. m_pHost stays set, and the closing OnUpdateData still
// uses it to have the page repainted.
void CCutBase::DetachFromHost(INT_PTR value, INT_PTR removeSelf) {
  if (!m_pHost || value) return;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) m_pHost->RemovePane(m_figures[i]);
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) m_pHost->RemovePane(m_children[i]);
  if (removeSelf) m_pHost->RemovePane(this);
  OnUpdateData(m_pHost, nullptr, 0);
}

// Stops at the first child that answers nonzero, so later children are not asked.
int CCutBase::QueryFigures(CQvViewObj* host, int code, int flag) {
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
    if (m_children[i] && m_children[i]->QueryFigures(host, code, flag)) return 1;
  return 0;
}

void CCutBase::ClearFigureMarks() {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* figure = dynamic_cast<CQvMinuteFigure*>(m_figures[i]);
    if (!figure) continue;
    CChartPainter* painter = figure->GetPainter();
    DWORD* selection = figure->GetDataSelection();
    // A figure counts as marked through any of three things: a chosen line, one of the top three
    // bits of selection[1], or style bit 0x100000. Unmarked figures are skipped and cause no
    // repaint.
    const BOOL marked = (painter && painter->lineIndex != -1) || (selection && (selection[1] & 0xE0000000)) ||
                        figure->TestStyle(0x100000);
    if (!marked) continue;
    if (painter) painter->lineIndex = -1;
    if (selection) selection[1] &= ~0xE0000000u;
    // The style bit decides how to repaint, so it is cleared after this test.
    if (figure->TestStyle(0x100000)) {
      if (m_pHost) m_pHost->RedrawObject(nullptr);
    } else {
      figure->NotifyMoved(nullptr);
    }
    figure->ClearStyleBits(0x100000);
  }
}

void CCutBase::SetFigurePainterStyle(DWORD set, DWORD clear) {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    auto* figure = dynamic_cast<CQvMinuteFigure*>(m_figures[i]);
    if (!figure || !figure->GetPainter()) continue;
    // Clearing is done last and wins for a bit in both masks: style 1 with set 6 and clear 2 gives
    // 5.
    figure->GetPainter()->style = (figure->GetPainter()->style | set) & ~clear;
  }
}

// Returns the first match in list order. Any one bit of stateMask is enough, and a mask of 0 skips
// the state test. As usual for Windows rectangles, the right and bottom edges lie outside.
CQvBase* CCutBase::ChildAt(int x, int y, int stateMask) const {
  const POINT pt{x, y};
  for (SHORT i = 0; i < (SHORT)m_children.GetSize(); ++i) {
    CQvBase* c = m_children[i];
    if (!c || !c->IsShown()) continue;
    RECT area;
    c->GetArea(&area);
    if (!::PtInRect(&area, pt)) continue;
    if (stateMask && !c->TestState((SHORT)stateMask)) continue;
    return c;
  }
  return nullptr;
}

int CCutBase::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  // A child needs state bit 1 or 8 to take the click. The page does not fall back on the base
  // class's drag when none is hit.
  CQvBase* c = ChildAt(x, y, 1 | 8);
  return c ? c->OnLButtonDown(flags, x, y, window) : 0;
}

int CCutBase::OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) {
  CQvBase* c = ChildAt(x, y, 0);
  return c ? c->OnLButtonDblClk(flags, x, y, window) : 0;
}

int CCutBase::OnMouseHover(UINT flags, int x, int y) {
  CQvBase* c = ChildAt(x, y, 1 | 16);
  return c ? c->OnMouseHover(flags, x, y) : 0;
}

int CCutBase::DispatchRButtonUp(UINT flags, int x, int y) {
  CQvBase* c = ChildAt(x, y, 0);
  return c ? c->OnRButtonUp(flags, x, y, nullptr, 0) : 0;
}

void CCutBase::Refresh() {
  for (INT_PTR i = 0; i < m_bars.GetSize(); ++i)
    if (m_bars[i] && m_bars[i]->TestState(1)) m_bars[i]->Refresh();
}

void CCutBase::OnUpdateData(void* data, void* view, INT_PTR more) {
  // A data pointer that is not null is cast to the chart host unchecked, so callers must pass
  // exactly that type.
  CQvViewObj* target = data ? (CQvViewObj*)data : m_pHost;
  if (!target) return;
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (m_figures[i]) m_figures[i]->OnUpdateData(target, view, more);
  // Makes the repaint cover the whole page after the figures have updated.
  m_rcPrev = m_rcArea;
  target->OnChildMoved(this);
}

int CCutBase::OnCommData(CommNotice* notice, CWnd* view) {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (m_figures[i]) m_figures[i]->OnCommData(notice, view);
  return 0;
}

int CCutBase::OnPushData(const void* data, int length) {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i)
    if (m_figures[i]) m_figures[i]->OnPushData(data, length);
  return 0;
}

void CCutBase::CreateTips(CQvViewObj* host) {
  if (m_pTip1 || !g_tipFactory) return;
  m_pTip1 = g_tipFactory();
  m_pTip2 = g_tipFactory();
  // The first tip made gets style bit 0x2000 and the next 0x4000. The bit moves on after a tip is
  // really made, so if the first factory call returns null the second tip gets 0x2000.
  int bit = 0x2000;
  for (CQvDrawObj* tip : {m_pTip1, m_pTip2}) {
    if (!tip) continue;
    tip->SetStyleBits(bit);
    tip->ClearStyleBits(QVSTYLE_HIDDEN);
    tip->SetHost(host);
    if (host) host->AddPane(tip);
    bit <<= 1;
  }
}

void CCutBase::CreateSideTable(int kind) {
  // An existing table is kept and configured again; one is made just when there is none.
  if (!m_pSideTable) {
    if (!g_sideTableFactory || !(m_pSideTable = g_sideTableFactory())) return;
  }
  m_pSideTable->Configure(kind);
  // The page owns its side table: the host's clean-up leaves it to the page.
  m_pSideTable->GetSideObject()->SetOwner(this);
  m_pSideTable->GetSideObject()->SetHost(m_pHost);
  if (m_pHost) m_pHost->AddPane(m_pSideTable->GetSideObject());
}

void CCutBase::SetSideTable(INT_PTR a, INT_PTR, int kind, void* data, INT_PTR) {
  // Rebuilds when there is no table, or when data comes with a different kind that is not 0. With
  // kind 2 in place, data of kind 4 replaces the table, while kind 0 keeps it.
  if (!m_pSideTable || (data && kind != 0 && kind != m_nSideKind)) {
    if (m_pSideTable) {
      // The pane has to leave the host before the delete, or the host would keep a pointer to a
      // freed object.
      if (m_pHost) m_pHost->RemovePane(m_pSideTable->GetSideObject());
      delete m_pSideTable;
      m_pSideTable = nullptr;
    }
    if (kind) m_nSideKind = kind;
    if (m_pHost) {
      CQvViewObj* host = m_pHost;
      host->ClearPaneLists();
      // AttachToHost creates the new table from m_nSideKind, which is why the kind is stored
      // before this.
      AttachToHost(host, 1);
      RecalcLayout(&m_rcArea, host, 0);
    }
  }
  if (!m_pSideTable) return;
  if (!data) {
    m_pSideTable->GetSideObject()->NotifyMoved(nullptr);
    return;
  }
  const RECT empty{0, 0, 0, 0};
  // An empty rectangle shows the table without moving it.
  PlaceSideTable(1, &empty);
  m_pSideTable->Fill(a, data);
}

void CCutBase::PlaceSideTable(int show, const RECT* rect) {
  if (!m_pSideTable) return;
  if (rect && !::IsRectEmpty(rect)) {
    // With a height of 100 and a rectangle whose top is 20 and right is 800, the right-hand place
    // is 750,20,799,120 and the left-hand one 0,34,50,134.
    const int h = m_pSideTable->GetTableHeight();
    RECT to;
    if (GetPublicData()->TestSwitch(0x100000) && (m_nSideKind & 4))
      to = RECT{rect->right - 50, rect->top, rect->right - 1, rect->top + h};
    else
      to = RECT{0, rect->top + 14, 50, rect->top + 14 + h};
    m_pSideTable->GetSideObject()->MoveTo(&to, m_pHost);
  }
  m_pSideTable->GetSideObject()->SetShown(show, nullptr);
}

int CCutBase::EndCrossHair() {
  // Called while m_nCrossMode still holds the old mode, because DrawCrossHair returns at once in
  // mode 0.
  if (m_pHost) DrawCrossHairAt(-1, -1, m_pHost);
  const int old = m_nCrossMode;
  m_nCrossMode = 0;
  // Mode 2 is reported as 0, so a caller can't tell it from no cross hair.
  return old == 2 ? 0 : old;
}

// Turns a minute index into text; out stays empty for a negative index, a missing stock, a market
// without sessions or a failed conversion. For 7 March 09:35, kinds 3 and 4 give 09:35, kind 1
// gives 03/07-09:35 and the others 03070935.
CString CCutBase::GetTimeLabel(CString& out, int index, CString& scratch, int kind) {
  scratch.Empty();
  out.Empty();
  if (index < 0 || !m_pStock) return out;
  // Drops the lowest hex digit, so 0x1101 is looked up as 0x1100.
  const WORD market = m_pStock->m_code.wMarketType & 0xFFF0;
  int sessions = 0;
  if (!GetTradingSessions(market, &sessions) || sessions <= 0) return out;
  CTime time;
  if (!TradingMinuteToTime(time, market, index, kind == 4)) return out;
  if (kind == 3 || kind == 4)
    scratch.Format("%02d:%02d", time.GetHour(), time.GetMinute());
  else if (kind == 1)
    scratch.Format("%02d/%02d-%02d:%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  else
    scratch.Format("%02d%02d%02d%02d", time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute());
  out = scratch;
  return out;
}

CQvMinuteFigure* CCutBase::FigureAtPoint(POINT point) const {
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) {
    CQvBase* f = m_figures[i];
    if (!f || !f->IsShown()) continue;
    RECT area;
    f->GetArea(&area);
    // The first shown figure under the point settles the search; if it is of another class, the
    // result is null.
    if (::PtInRect(&area, point)) return dynamic_cast<CQvMinuteFigure*>(f);
  }
  return nullptr;
}

CQvBase* CCutBase::FindFigureNextToBar(UINT message, CQvBase* exclude) const {
  for (INT_PTR i = 0; i < m_bars.GetSize(); ++i) {
    auto* bar = dynamic_cast<CFigureSplitterBase*>(m_bars[i]);
    if (!bar || !bar->IsHorizontal()) continue;
    const int id = bar->GetFirstFigureId(message == WM_MOUSEMOVE);
    for (INT_PTR k = 0; k < m_figures.GetSize(); ++k) {
      // The first figure that matches a horizontal bar ends the search, even when it is the
      // excluded one and the result is null.
      if (m_figures[k] && m_figures[k]->GetId() == id) return m_figures[k] == exclude ? nullptr : m_figures[k];
    }
  }
  return nullptr;
}

// Draws with an XOR pen, so a second call with the same position erases the lines. It needs a top
// and a bottom figure; without a current figure just the vertical line is drawn.
void CCutBase::DrawCrossHair(CDC* dc, POINT point, BOOL withHorizontal) {
  CQvMinuteFigure* top = GetTopFigure();
  CQvMinuteFigure* bottom = GetBottomFigure();
  CQvMinuteFigure* current = GetCurrentFigure();
  if (!current) current = FigureAtPoint(point);
  if (!dc || !top || !bottom || m_nCrossMode == 0) return;
  auto plotOf = [](CQvMinuteFigure* f) {
    RECT a;
    f->GetArea(&a);
    if (CChartPainter* p = f->GetPainter())
      a = RECT{a.left + p->margins.left, a.top + p->margins.top, a.right - p->margins.right,
               a.bottom - p->margins.bottom};
    return a;
  };
  const RECT topPlot = plotOf(top), bottomPlot = plotOf(bottom);
  // Keeps the line between the top of the upper plot and the bottom of the lower one: with 20 and
  // 300 as limits, a y of 310 becomes 300.
  int y = std::max((int)topPlot.top, std::min((int)point.y, (int)bottomPlot.bottom));
  int x = point.x;
  const int bar = GetCursorBar();
  // With flag 2 the line snaps to the cursor bar's position instead of following the mouse.
  if (current && (current->m_wFlags & 2)) x = (int)current->GetPointX(bar);
  ColorSetting* entry = PainterColor(55);
  CPen pen(entry && entry->penStyle >= 0 ? entry->penStyle : PS_SOLID, entry ? entry->penWidth : 1,
           entry ? entry->color : RGB(128, 128, 128));
  const int oldRop = dc->SetROP2(R2_XORPEN);
  CPen* oldPen = dc->SelectObject(&pen);
  dc->MoveTo(x, topPlot.top);
  dc->LineTo(x, bottomPlot.bottom);
  if (withHorizontal && current) {
    const RECT plot = plotOf(current);
    dc->MoveTo(plot.left, y);
    dc->LineTo(plot.right, y);
  }
  dc->SetROP2(oldRop);
  // The old pen goes back before the local one is destroyed, as a GDI pen must not be deleted
  // while selected.
  dc->SelectObject(oldPen);
  // Stores the adjusted position, not the point passed in.
  m_nCrossX = x;
  m_nCrossY = y;
}

void CCutBase::Serialize(CArchive& ar) {
  CQvDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // One byte tells whether a stock record follows, so a page without a stock can be read back.
    BYTE has = m_pStock ? 1 : 0;
    ar << has;
    if (has) m_pStock->Serialize(ar);
    return;
  }
  BYTE has = 0;
  ar >> has;
  // The previous record is released even when the archive holds none, so the page never keeps a
  // stale stock after loading.
  FreeStock();
  if (!has) return;
  m_pStock = new CStockInfo();
  m_bStockOwned = TRUE;
  m_pStock->Serialize(ar);
  // The page shows the current list entry, not what was stored; a code no market lists any more
  // keeps the stored record.
  CStockInfo* found = FindStockByCode(&m_pStock->m_code, TRUE);
  // The whole code must be equal; a near match from the lookup is not copied.
  if (found && found != m_pStock && memcmp(&found->m_code, &m_pStock->m_code, sizeof(CodeInfo)) == 0)
    m_pStock->CopyFrom(found);
}

// Empties the lists and clears the pointers, so the destructor can run it again after an earlier
// call.
void CCutBase::DeleteContents() {
  FreeStock();
  CPtrArray gone;
  auto destroy = [&gone](CQvBase* object) {
    if (!object) return;
    // Only addresses are compared here, so an object already deleted is not touched. This is what
    // keeps a figure held in two lists from being deleted twice.
    for (INT_PTR k = 0; k < gone.GetSize(); ++k)
      if (gone[k] == object) return;
    gone.Add(object);
    object->DeleteContents();
    delete object;
  };
  for (INT_PTR i = 0; i < m_bars.GetSize(); ++i) destroy(m_bars[i]);
  for (INT_PTR i = 0; i < m_figures.GetSize(); ++i) destroy(m_figures[i]);
  for (INT_PTR i = 0; i < m_children.GetSize(); ++i) destroy(m_children[i]);
  m_bars.RemoveAll();
  m_figures.RemoveAll();
  m_children.RemoveAll();
  m_pMaximized = nullptr;
  for (CQvDrawObj** tip : {&m_pTip1, &m_pTip2}) {
    if (!*tip) continue;
    // Tips and the side table leave the host before deletion, so that it holds no pointer to them.
    if (m_pHost) m_pHost->RemovePane(*tip);
    delete *tip;
    *tip = nullptr;
  }
  if (m_pSideTable) {
    if (m_pHost) m_pHost->RemovePane(m_pSideTable->GetSideObject());
    delete m_pSideTable;
    m_pSideTable = nullptr;
  }
}
