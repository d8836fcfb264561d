/*
 * Runs a chart page that shows one Gann figure, a square or a hexagon, and passes the user's input
 * on to it. The setup callback stores the target record first and then has the figure made,
 * because the figure's kind is read from that record. From then on the mouse handlers forward to
 * m_pFigure, key presses become zoom and pan calls, and a new page rectangle reaches the figure
 * through RecalcLayout. Without a figure the input handlers do nothing.
 */
#include "charts/special/CutGannAnalysis.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "charts/special/DrawGannHexagon.h"
#include "charts/special/DrawGannSquare.h"
#include "charts/special/SpecialMenus.h"
#include "foundation/RunLog.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "pages/ChartPageOps.h"
#include "pages/PageMenus.h"
#include "win32/Dialogs.h"

namespace {

CCutBase* CreateDefaultGann() { return new CCutGannAnalysis(nullptr); }

CCutBase* CreateGann(const PaneCreateArgs& args) { return new CCutGannAnalysis(args.pHost); }

void SetUpGann(CCutBase* pane, const PaneCreateArgs& args) {
  auto* page = dynamic_cast<CCutGannAnalysis*>(pane);
  if (!page) return;
  page->SetPageTarget(args.pItem);
  page->CreateGannFigure(args.pStock);
}

}  // namespace

CCutGannAnalysis::CCutGannAnalysis(CQvViewObj* host) : CCutBase(nullptr, host) {
  m_nStyle |= 0x3000;
  SetDisplayName("[江恩分析]");
}

// A null record keeps the former target.
void CCutGannAnalysis::SetPageTarget(const StockItemInfo* info) {
  if (info) m_target = *info;
}

// The figure in use is hidden, not deleted, so that FindChildById can bring it back when its kind
// is chosen again.
void CCutGannAnalysis::CreateGannFigure(CStockInfo* stock) {
  if (m_pFigure) {
    m_pFigure->SetShown(0, nullptr);
    m_pFigure = nullptr;
  }
  // Only the low byte of flags holds the kind letter. With a letter other than 'p' or 'q' the page
  // ends up without a figure, since the old one is already hidden.
  const char kind = (char)(m_target.flags & 0xFF);
  const int id = kind == 'p' ? GANN_SQUARE_ID : kind == 'q' ? GANN_HEXAGON_ID : 0;
  if (!id) return;
  BOOL created = FALSE;
  m_pFigure = dynamic_cast<CDrawGannBase*>(FindChildById(id));
  if (m_pFigure) {
    m_pFigure->SetShown(1, nullptr);
  } else {
    m_pFigure = id == GANN_SQUARE_ID ? (CDrawGannBase*)new CDrawGannSquare(&m_rcArea) : new CDrawGannHexagon(&m_rcArea);
    created = TRUE;
  }
  m_pFigure->SetHost(m_pHost);
  m_pFigure->SetOwner(this);
  int unit = 1000;
  SHORT decimals = 2;
  if (stock) {
    unit = GetPriceUnitOfCode(&stock->m_code);
    // The unit is a divisor below, so zero must not get through.
    if (unit == 0) unit = 1000;
    decimals = GetDisplayDecimals(&stock->m_code);
  }
  // The cast comes before the division and keeps the fraction: a close of 12345 with unit 1000
  // gives 12.345, not 12.
  m_pFigure->SetStartPrice(stock ? (float)stock->m_nPrevClose / unit : 0.0f);
  m_pFigure->SetDecimals(decimals);
  // A figure that was found is already a child, so only a new one is added.
  if (created) AddFigure(m_pFigure);
  // RecalcLayout moves only the figure in use, so one that was hidden may still hold an old
  // rectangle; this call brings it to the page's present area.
  RecalcLayout(&m_rcArea, m_pHost, 0);
}

int CCutGannAnalysis::RecalcLayout(const RECT* page, CQvViewObj* host, int) {
  if (!page) return 0;
  if (host) m_pHost = host;
  m_rcArea = *page;
  if (m_pFigure) m_pFigure->MoveTo(page, nullptr);
  return 1;
}

int CCutGannAnalysis::OnLButtonDown(UINT flags, int x, int y, CWnd* window) {
  return m_pFigure ? m_pFigure->OnLButtonDown(flags, x, y, window) : 0;
}

int CCutGannAnalysis::OnLButtonUp(UINT flags, int x, int y, CWnd* window) {
  return m_pFigure ? m_pFigure->OnLButtonUp(flags, x, y, window) : 0;
}

// The figure acts first, and its result is returned whether or not page info is found. The title
// strip gives no page info, because a double click there goes to the parameter dialog.
int CCutGannAnalysis::OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) {
  if (!m_pFigure) return 0;
  const RECT title = m_pFigure->GetTitleRect();
  const int result = m_pFigure->OnLButtonDblClk(flags, x, y, window);
  // A cell (or number) double clicked: its page info goes to the host's tip.
  if (!::PtInRect(&title, POINT{x, y}) && m_pFigure->GetPointInfo(m_info.pageName, m_info.tip, POINT{x, y}))
    HandPageInfo(m_pHost, m_info);
  return result;
}

int CCutGannAnalysis::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  return m_pFigure ? m_pFigure->OnMouseMove(flags, x, y, window) : 1;
}

int CCutGannAnalysis::OnRButtonUp(UINT, int, int, CWnd*, INT_PTR) {
  auto* host = dynamic_cast<CChartMenuHost*>(m_pHost);
  if (!m_pFigure || !host) return 0;
  RegisterSpecialMenus();
  CMenu menu;
  if (!menu.LoadMenu((UINT)m_pFigure->GetContextMenuId())) return 0;
  host->TrackContextMenu(&menu);
  return 1;
}

// Page Up zooms out and Page Down zooms in by one step. End resets the zoom but keeps the pan, as
// its delta is zero; Home resets the pan but keeps the zoom. Each arrow key shifts the view by 2.
int CCutGannAnalysis::OnKeyInput(UINT key, UINT, UINT) {
  if (!m_pHost || !m_pFigure) return 0;
  switch (key) {
    case VK_PRIOR: m_pFigure->Zoom(FALSE); return 1;
    case VK_NEXT: m_pFigure->Zoom(TRUE); return 1;
    case VK_END: m_pFigure->MoveView(POINT{0, 0}, FALSE, TRUE); return 1;
    case VK_HOME: m_pFigure->MoveView(POINT{0, 0}, TRUE, FALSE); return 1;
    case VK_LEFT: m_pFigure->MoveView(POINT{-2, 0}, FALSE, FALSE); return 1;
    case VK_UP: m_pFigure->MoveView(POINT{0, -2}, FALSE, FALSE); return 1;
    case VK_RIGHT: m_pFigure->MoveView(POINT{2, 0}, FALSE, FALSE); return 1;
    case VK_DOWN: m_pFigure->MoveView(POINT{0, 2}, FALSE, FALSE); return 1;
    default: return 0;
  }
}

int CCutGannAnalysis::OnStockChange(CStockInfo* stock) {
  if (!stock) return 0;
  SetStock(stock);
  if (m_pHost) m_pHost->NotifyCurrentPane(0);
  return 1;
}

void RegisterGannPage() {
  PaneClassEntry entry;
  entry.createDefault = CreateDefaultGann;
  entry.create = CreateGann;
  entry.setup = SetUpGann;
  RegisterPaneClass(PANE_GANN, entry);
}
