#include "charts/special/CutGannAnalysis.h"

#include "chartbase/MainDataObject.h"
#include "chartbase/PaneFactory.h"
#include "chartbase/QvViewObj.h"
#include "charts/special/DrawGannHexagon.h"
#include "charts/special/DrawGannSquare.h"
#include "foundation/RunLog.h"
#include "market/MarketTable.h"
#include "market/Records.h"
#include "pages/ChartPageOps.h"
#include "pages/PageMenus.h"
#include "win32/Dialogs.h"

namespace {

constexpr int kSquareId = 30074, kHexagonId = 30075;

using platform::MenuEntry;
using namespace platform::menu_flags;
// The Gann figures' menus: the page frame's commands around the other figure's.
const MenuEntry kSquareMenu[] = {
    {P, 0, "江恩正方"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, {T, kHexagonId, "江恩六角"},
    {S, 0, nullptr}, {T, 30014, "个股资料\tF10"}, {T, 29804, "备忘录..."}, {S, 0, nullptr},
    {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {S, 0, nullptr},
    {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr},
};
const MenuEntry kHexagonMenu[] = {
    {P, 0, "江恩六角"}, {T, 30009, "返回\tEsc"}, {S, 0, nullptr}, {T, 30012, "技术分析\tF5"}, {T, kSquareId, "江恩正方"},
    {S, 0, nullptr}, {T, 30014, "个股资料\tF10"}, {T, 29804, "备忘录..."}, {S, 0, nullptr},
    {T, 30045, "所属板块...\tCtrl+R"}, {T, 29998, "加入到板块...\tCtrl+Z"}, {S, 0, nullptr},
    {T, 29996, "全屏显示\tALT+ENTER"}, {E, 0, nullptr},
};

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

void CCutGannAnalysis::SetPageTarget(const StockItemInfo* info) {
  if (info) m_target = *info;
}

void CCutGannAnalysis::CreateGannFigure(CStockInfo* stock) {
  if (m_pFigure) {
    m_pFigure->SetShown(0, nullptr);
    m_pFigure = nullptr;
  }
  const char kind = (char)(m_target.flags & 0xFF);
  const int id = kind == 'p' ? kSquareId : kind == 'q' ? kHexagonId : 0;
  if (!id) return;
  BOOL created = FALSE;
  m_pFigure = dynamic_cast<CDrawGannBase*>(FindChildById(id));
  if (m_pFigure) {
    m_pFigure->SetShown(1, nullptr);
  } else {
    m_pFigure = id == kSquareId ? (CDrawGannBase*)new CDrawGannSquare(&m_rcArea) : new CDrawGannHexagon(&m_rcArea);
    created = TRUE;
  }
  m_pFigure->SetHost(m_pHost);
  m_pFigure->SetOwner(this);
  int unit = 1000;
  SHORT decimals = 2;
  if (stock) {
    unit = GetPriceUnitOfCode(&stock->m_code);
    if (unit == 0) unit = 1000;
    decimals = GetDisplayDecimals(&stock->m_code);
  }
  m_pFigure->SetStartPrice(stock ? (float)stock->m_nPrevClose / unit : 0.0f);
  m_pFigure->SetDecimals(decimals);
  if (created) AddFigure(m_pFigure);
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

int CCutGannAnalysis::OnLButtonDblClk(UINT flags, int x, int y, CWnd* window) {
  return m_pFigure ? m_pFigure->OnLButtonDblClk(flags, x, y, window) : 0;
}

int CCutGannAnalysis::OnMouseMove(UINT flags, int x, int y, CWnd* window) {
  return m_pFigure ? m_pFigure->OnMouseMove(flags, x, y, window) : 1;
}

int CCutGannAnalysis::OnRButtonUp(UINT, int, int, CWnd*, INT_PTR) {
  auto* host = dynamic_cast<CChartMenuHost*>(m_pHost);
  if (!m_pFigure || !host) return 0;
  static bool registered = false;
  if (!registered) {
    platform::RegisterMenu(26091, kSquareMenu);
    platform::RegisterMenu(26090, kHexagonMenu);
    registered = true;
  }
  CMenu menu;
  if (!menu.LoadMenu((UINT)m_pFigure->GetContextMenuId())) return 0;
  host->TrackContextMenu(&menu);
  return 1;
}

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
