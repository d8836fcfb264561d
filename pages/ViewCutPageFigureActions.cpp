// What figures ask of their page view (menus, the right information bar, side windows), the
// right column of the page frame and the box frame that shows a figure's list.
#include "chartbase/DrawingUtilities.h"
#include "chartbase/FigureActions.h"
#include "chartbase/PublicData.h"
#include "chartbase/QvDrawObj.h"
#include "pageframe/HistoryWindow.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ChartPageOps.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/ViewCutPage.h"

// Figures ask for the K-line page's own menus by their resource ids.
static_assert(FIGURE_MENU_INDICATOR == IDR_KLINE_INDICATOR_MENU && FIGURE_MENU_MAIN_CHART == IDR_KLINE_MAIN_MENU &&
              FIGURE_MENU_OVERLAY == IDR_KLINE_OVERLAY_MENU);

namespace {

// The display settings' switch of the right information bar and the one that lets it be shown.
constexpr DWORD kInfoBarSwitch = 0x80;
constexpr DWORD kInfoBarOnSwitch = 0x20000000;
// 成本分布: the panel command, the switch that it is shown and the one that draws it in the K-line.
constexpr UINT kCostPanelCommand = 40008;
constexpr DWORD kCostShownSwitch = 0x400000;
constexpr DWORD kCostInChartSwitch = 0x200000;

// The trading window, created once for the process by command 30018.
HWND g_hTradeWindow = nullptr;

// Set while a panel command is passed to the peer view.
BOOL g_bPassingPanelCommand = FALSE;

HWND LiveTradeWindow() { return g_hTradeWindow && ::IsWindow(g_hTradeWindow) ? g_hTradeWindow : nullptr; }

}  // namespace

void SetTradeWindow(HWND window) { g_hTradeWindow = window; }
HWND GetTradeWindow() { return LiveTradeWindow(); }

INT_PTR CViewCutPage::ExecuteFigureAction(int action, void* object) {
  switch (action) {
    case FIGURE_ACTION_PANEL: {
      const INT_PTR what = (INT_PTR)object;
      if (what == FIGURE_PANEL_INDICATORS) {
        CMenu menu;
        if (!menu.CreatePopupMenu()) return 2;
        BuildIndicatorMenu(&menu);
        menu.AppendMenu(MF_STRING, 29862, "选择其他指标...");
        TrackViewMenu(&menu);
        return 2;
      }
      if (what == FIGURE_PANEL_INFO_BAR) {
        CPublicData* settings = GetPublicData();
        if (!settings) return 2;
        const BOOL on = !settings->TestSwitch(kInfoBarSwitch);
        if (on)
          settings->AddSwitches(kInfoBarSwitch, 0);
        else
          settings->RemoveSwitches(kInfoBarSwitch, 0);
        NotifyRightColumn(on ? 1 : 0, 1, 0);
        return 2;
      }
      return 0;
    }
    case FIGURE_ACTION_SIDE_WINDOW: {
      auto* side = static_cast<FigureSideWindow*>(object);
      // Kind 2 makes the right panel's web view, a window of the command host.
      if (side && side->kind == 2) {
        INT_PTR made = 0;
        return Host<CDialogHost>().RunFigureDialog((UINT)action, side, this, &made) ? made : 0;
      }
      CWnd* window = side ? side->window : nullptr;
      if (!window || !::IsWindow(window->m_hWnd)) return 0;
      switch (side->kind) {
        case 0: case 3:
          if (!window->IsWindowVisible()) {
            window->ShowWindow(SW_SHOW);
            window->EnableWindow(TRUE);
          }
          break;
        case 1:
          window->DestroyWindow();
          side->window = nullptr;
          break;
        case 4:
          window->ShowWindow(SW_HIDE);
          window->EnableWindow(FALSE);
          break;
        default:
          break;
      }
      return 0;
    }
    case FIGURE_ACTION_TRADE_WINDOW: {
      HWND trade = LiveTradeWindow();
      if (!trade || !::IsWindowVisible(trade)) return 1;
      if (const RECT* rect = static_cast<const RECT*>(object)) {
        CRect place(*rect);
        AdjustTradeRect(&place);
        ::MoveWindow(trade, place.left, place.top, place.Width(), place.Height(), TRUE);
      } else {
        ::ShowWindow(trade, SW_HIDE);
      }
      return 1;
    }
    case FIGURE_ACTION_ADVANCED_ADJUST:
      RunFigureDialog(action, GetStock());
      return 1;
    case FIGURE_ACTION_HISTORY: {
      auto* record = static_cast<OpenWindowParam*>(object);
      if (!record || record->nCommand != FIGURE_ACTION_HISTORY) return 0;
      if (CHisFrameWnd* history = GetHistoryMainWnd(TRUE)) history->ExecuteCommand(action, record);
      return 0;
    }
    case FIGURE_MENU_INDICATOR:
    case FIGURE_MENU_MAIN_CHART:
    case FIGURE_MENU_OVERLAY:
      return ShowFigureMenu(action);
    case FIGURE_ACTION_OPEN_LINK: {
      const auto* link = static_cast<const FigureLinkTexts*>(object);
      if (!link || link->target.IsEmpty()) return 0;
      CPoint cursor;
      ::GetCursorPos(&cursor);
      ShowDataTip(cursor.x, cursor.y, link->title, link->target);
      return 1;
    }
    case FIGURE_ACTION_STATISTICS:
    case FIGURE_ACTION_LINE_LIST:
      RunFigureDialog(action, object);
      return 0;
    case FIGURE_ACTION_EDIT_DATA:
      return RunFigureDialog(action, object) ? 1 : 0;
    default:
      return 0;
  }
}

int CViewCutPage::OpenParamDialog(int kind, void* record) {
  if ((kind != FIGURE_PARAM_GANN_SQUARE && kind != FIGURE_PARAM_GANN_HEXAGON) || !record) return 0;
  INT_PTR confirmed = 0;
  return Host<CDialogHost>().RunFigureDialog((UINT)kind, record, this, &confirmed) && confirmed == 1 ? 1 : 0;
}

INT_PTR CViewCutPage::RunFigureDialog(int action, void* object) {
  // The dialogs belong to the command host; without one the entry that asked is grayed.
  INT_PTR answer = 0;
  if (!Host<CDialogHost>().RunFigureDialog((UINT)action, object, this, &answer)) return 0;
  return answer ? answer : 1;
}

void CViewCutPage::AdjustTradeRect(CRect* rect) {
  // The rectangle comes in this view's client coordinates; the trading window is a popup.
  ClientToScreen(rect);
}

int CViewCutPage::ShowFigureMenu(int menuId) {
  RegisterPageMenus();
  CMenu menu;
  if (!menu.LoadMenu(menuId)) return 0;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return 0;
  if (menuId == FIGURE_MENU_MAIN_CHART)
    if (auto* kline = dynamic_cast<CKLinePageOps*>(GetKLinePane(4))) {
      const int line = kline->GetMainLineCommand();
      if (line >= 28724 && line <= 28728) popup->CheckMenuRadioItem(28724, 28728, line, MF_BYCOMMAND);
    }
  // The menu opens at the cursor, where the figure was clicked; its commands go to the frame.
  TrackViewMenu(popup);
  return 1;
}

void* CViewCutPage::FindFigureObject(int command, INT_PTR argument) {
  CViewCutPage* main = GetMainView();
  if (main && main != this && ::IsWindow(main->m_hWnd)) {
    auto* page = dynamic_cast<CFigureObjectSource*>(main->GetCurrentPane());
    if (!page) return nullptr;
    const int kind = page->GetShownFigureKind();
    if (kind == 40004) return command == 40004 ? page->GetShownFigure() : nullptr;
    if (kind == 40008 || kind == 40041) {
      auto* figure = dynamic_cast<CFigureObjectSource*>(page->GetShownFigure());
      return figure ? figure->FindCommandObject(command, argument) : nullptr;
    }
    return nullptr;
  }
  if (!IsLinkedView()) return nullptr;
  if (command == 40003) {
    CViewCutPage* peer = m_pPeerView;
    CCutBase* mainPage = peer ? peer->GetCurrentPane() : nullptr;
    auto* source = dynamic_cast<CFigureObjectSource*>(mainPage);
    if (!source || !IsSelectedFigure(mainPage, 0)) return nullptr;
    return source->GetShownFigure();
  }
  auto* active = dynamic_cast<CFigureObjectSource*>(GetCurrentPane());
  return active ? active->FindCommandObject(command, argument) : nullptr;
}

void CViewCutPage::OnPeerPanelCommand(UINT id) {
  CViewCutPage* panel = m_pPeerView;
  // Two chart views linked to each other would pass the command back and forth.
  if (!panel || !::IsWindow(panel->m_hWnd) || g_bPassingPanelCommand) return;
  // Only a menu's command: a chart's own 40003 carries its day (the history window opens it).
  const MSG* message = GetCurrentMessage();
  if (message && message->message == WM_COMMAND && message->lParam != 0) return;
  CPublicData* settings = GetPublicData();
  if (id == kCostPanelCommand && settings && settings->TestSwitch(kCostInChartSwitch)) {
    // The distribution is drawn in the K-line figure itself: only the state changes.
    settings->AddSwitches(kCostShownSwitch, 0);
    Invalidate(FALSE);
    return;
  }
  g_bPassingPanelCommand = TRUE;
  panel->SendMessage(WM_COMMAND, id, 0);
  g_bPassingPanelCommand = FALSE;
}

void CViewCutPage::OnUpdatePeerPanelCommand(UINT id, CCmdUI* pCmdUI) {
  CViewCutPage* panel = m_pPeerView;
  // The panel view decides (its panels for the stock, the one shown checked); none: grayed.
  BOOL decided = FALSE;
  if (panel && ::IsWindow(panel->m_hWnd) && !g_bPassingPanelCommand) {
    g_bPassingPanelCommand = TRUE;
    decided = panel->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, pCmdUI, nullptr);
    g_bPassingPanelCommand = FALSE;
  }
  if (!decided) pCmdUI->Enable(FALSE);
}

void CViewCutPage::OnTradeWindowCommand() {
  if (HWND trade = LiveTradeWindow()) {
    ::ShowWindow(trade, ::IsWindowVisible(trade) ? SW_HIDE : SW_SHOW);
    return;
  }
  CViewCutPage* main = m_pPeerView ? m_pPeerView : IsLinkedView() ? this : GetMainView();
  if (!main || !::IsWindow(main->m_hWnd)) return;
  if (auto create = GetPageLayerServices().createTradeWindow) g_hTradeWindow = create(main->m_hWnd);
}

void CViewCutPage::OnUpdateTradeWindowCommand(CCmdUI* pCmdUI) {
  // Without the trading library the entry is grayed rather than doing nothing.
  pCmdUI->Enable(LiveTradeWindow() || GetPageLayerServices().createTradeWindow != nullptr);
}

void CViewCutPage::NotifyRightColumn(int flag, int, int kind) {
  CFrameWnd* frame = GetPageFrame();
  if (!frame) return;
  if (!kind) kind = GetPageKind();
  // Showing waits for the settings' permission; hiding always goes through.
  CPublicData* settings = GetPublicData();
  if (flag && !(settings && settings->TestSwitch(kInfoBarOnSwitch))) return;
  // Callers pass the switch bit itself (0x80) as well as 1: the column takes 1 and 0.
  if (auto* child = dynamic_cast<CQvChildFrame*>(frame)) child->ShowRightColumn(flag ? 1 : 0, kind);
  if (CPageFrameLink* link = GetPageFrameLink(frame)) link->ShowPageRightBar(flag != 0, kind);
}

int CViewCutPage::ShowPageBox(const CStringArray* list, DWORD flags, int kind, const void* source, INT_PTR extra) {
  CCutPageBox* box = nullptr;
  if (HasOwnPageBox()) {
    if (!m_pPageBox) {
      m_pPageBox = new CCutPageBox(this, TRUE);
      m_bOwnsPageBox = TRUE;
      if (!m_pPageBox->Create(this, this, "CCutPageBox")) {
        delete m_pPageBox;
        m_pPageBox = nullptr;
        m_bOwnsPageBox = FALSE;
      }
    }
    box = m_pPageBox;
  } else if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) {
    box = link->GetBoxFrame();
  }
  if (kind == 8 || !box || !::IsWindow(box->m_hWnd)) return 0;
  if (source)
    box->SetItems(list, source, flags, this, extra);
  else if (box->IsWindowVisible())
    box->Invalidate(FALSE);
  return 1;
}
