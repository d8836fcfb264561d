#include "join/RightPanelBar.h"

#include "app/BarServices.h"
#include "app/DlgToolBars.h"
#include "app/MainFrm.h"
#include "app/PageFrameLink.h"
#include "chartbase/CutRMainManager.h"
#include "chartbase/PublicData.h"
#include "charts/rightpanels/CutRBasicInfo.h"
#include "charts/rightpanels/CutRBottom.h"
#include "charts/rightpanels/DrawRCursorData.h"
#include "charts/rightpanels/IndexSmallPane.h"
#include "pages/ViewCutPage.h"
#include "pages/PageFrameLink.h"
#include "pages/ViewRight.h"

namespace terminal {

namespace {

// The display switch the user's 显示/隐藏右边信息栏 keeps: while it is clear, no page opens the bar.
constexpr DWORD kRightBarOnSwitch = 0x20000000;

CDlgToolBarRight* RightBar(BOOL make) {
  auto* main = DYNAMIC_DOWNCAST(CMainFrame, AfxGetMainWnd());
  if (!main || !::IsWindow(main->m_hWnd)) return nullptr;
  void* known = nullptr;
  if (main->GetBarTable().Lookup(BAR_ID_RIGHT, known) && known)
    return ::IsWindow(static_cast<CDlgToolBarRight*>(known)->m_hWnd) ? static_cast<CDlgToolBarRight*>(known) : nullptr;
  if (!make || !GetToolBarDialogLink().createToolBarDialog) return nullptr;
  return dynamic_cast<CDlgToolBarRight*>(GetToolBarDialogLink().createToolBarDialog(main, BAR_ID_RIGHT));
}

void ShowBar(CDlgToolBarRight* bar, BOOL show) {
  if (!bar || (bar->IsWindowVisible() != 0) == (show != 0)) return;
  bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
  if (CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, bar->GetParent())) frame->RecalcLayout();
}

void OnPageSwitched(CViewCutPage* view) { ShowRightPanelFor(view); }

// The pages of a page's own bars (the information tab bar under a chart) do not decide about the
// main window's right bar: the chart above them does.
BOOL SitsInPageBar(CWnd* view) {
  for (CWnd* up = view->GetParent(); up && !up->IsFrameWnd(); up = up->GetParent())
    if (DYNAMIC_DOWNCAST(CControlBar, up)) return TRUE;
  return FALSE;
}

}  // namespace

BOOL PageTakesRightPanel(CViewCutPage* view) {
  return view && view->HasStockPage() && view->GetStock() && !view->IsTablePage();
}

CViewCutPage* ShowRightPanelFor(CViewCutPage* chart) {
  if (!chart || !::IsWindow(chart->m_hWnd) || chart->IsLinkedView() || SitsInPageBar(chart)) return nullptr;
  CStockInfo* stock = chart->GetStock();
  const BOOL stockPage = PageTakesRightPanel(chart);
  // Only the active page's main view decides about the bar.
  CFrameWnd* frame = chart->GetParentFrame();
  if (frame && frame != GetActivePageFrameWnd() && GetActivePageFrameWnd()) return nullptr;
  CPublicData* settings = GetPublicData();
  const BOOL wanted = stockPage && settings && settings->TestSwitch(kRightBarOnSwitch);
  CDlgToolBarRight* bar = RightBar(wanted);
  if (!wanted) {
    ShowBar(bar, FALSE);
    return nullptr;
  }
  auto* right = bar ? DYNAMIC_DOWNCAST(CViewRight, bar->GetView()) : nullptr;
  if (!right) return nullptr;
  ShowBar(bar, TRUE);
  const BOOL relinked = chart->GetPeerView() != right;
  if (relinked) chart->LinkPeerView(right);
  if (!right->GetRightManager()) {
    right->SetStock(stock);
    right->OnInitialUpdate();
  }
  chart->SyncPeerPanel(chart->GetPageKind(), stock, 0, chart);
  if (::IsWindow(right->m_hWnd)) right->Invalidate(FALSE);
  // The page asked before the panel linked to it (a restored page, a page brought to the front):
  // once the opening is done it asks again, the panel with it.
  static const UINT kTevMain = ::RegisterWindowMessage("TEV_GET_TEVMAIN");
  constexpr UINT kRequestPageData = 104;
  if (relinked && frame) frame->PostMessage(kTevMain, kTevMain + kRequestPageData, 0);
  return right;
}

void ShowRightBarOfPage(CFrameWnd* frame, BOOL show) {
  if (!frame || (GetActivePageFrameWnd() && frame != GetActivePageFrameWnd())) return;
  if (!show) {
    ShowBar(RightBar(FALSE), FALSE);
    return;
  }
  CDlgToolBarRight* bar = RightBar(FALSE);
  if (bar && bar->IsWindowVisible()) return;
  // Opening links the panel to the page's chart, which tells the bar again: once is enough.
  static BOOL opening = FALSE;
  if (opening) return;
  opening = TRUE;
  auto* link = dynamic_cast<CPageFrameLink*>(frame);
  ShowRightPanelFor(link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : nullptr);
  opening = FALSE;
}

void BindRightPanelBar() {
  RegisterRightBottomPane();
  RegisterBasicInfoPane();
  RegisterCursorDataTable();
  RegisterIndexSmallPanes();
  BarServices& services = GetBarServices();
  services.createRightView = [](CWnd* bar) -> CWnd* {
    auto* view = new CViewRight;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), bar, AFX_IDW_PANE_FIRST, nullptr)) {
      delete view;
      return nullptr;
    }
    view->OnInitialUpdate();
    return view;
  };
  services.destroyRightView = [](CWnd* view) {
    if (view && ::IsWindow(view->m_hWnd)) view->DestroyWindow();
  };
  SetStockPageSwitchHook(OnPageSwitched);
}

}  // namespace terminal
