// How a page view turns mouse and keys into actions on its chart page, its table window and its
// page frame.
#include "chartbase/ChartHotKeys.h"
#include "chartbase/DrawingUtilities.h"
#include "chartbase/PublicData.h"
#include "foundation/IniAccess.h"
#include "globals/Messages.h"
#include "pages/ChartPageOps.h"
#include "grid/ctrl/QvGridCtrl.h"
#include "grid/table/QvGridTable.h"
#include "pages/CutPageBox.h"
#include "pages/PageFrameLink.h"
#include "pages/PageMenus.h"
#include "pages/PageSettings.h"
#include "pages/PageTable.h"
#include "pages/ViewCutPage.h"
#include "chartbase/FigureActions.h"
#include "chartbase/IntradayDayPane.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"

#include "chartbase/QvDrawObj.h"
#include "chartbase/RequestBatch.h"
#include "resources/Resource.h"

namespace {

// Wheel messages a view passes to another carry this mark so they are not passed on again.
constexpr UINT kForwardedWheel = 0xF000;
// A day chart's Enter opened a past day in the history window (the negative: today's bar).
constexpr int kHistoryCommand = 40003;

}  // namespace

void CViewCutPage::OnLButtonDown(UINT flags, CPoint point) {
  CFrameWnd* frame = GetPageFrame();
  if (!frame || InContextHelp()) return;
  if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd))
      if (CWnd* grid = table->GetTableGrid()) grid->SendMessage(WM_LBUTTONDOWN, flags, MAKELPARAM(point.x, point.y));
    return;
  }
  CQvBaseView::OnLButtonDown(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  CPageFrameLink* link = GetPageFrameLink(frame);
  CCutBase* page = GetCurrentPane();
  if (!IsLinkedView() && !IsViewStyle(2)) {
    if (link) link->SyncViewPanel(this, 1);
    g_pHotView = this;
    if (page && GetHoldWord() == 0 && page->OnLButtonDown(flags, logical.x, logical.y, nullptr)) return;
    ActivateAndFocus();
    return;
  }
  if (TestHostState(2)) {
    if (link) link->SyncViewPanel(this, 1);
    g_pHotView = this;
  }
  if (!page || !page->OnLButtonDown(flags, logical.x, logical.y, nullptr)) SetFocus();
}

void CViewCutPage::OnLButtonUp(UINT flags, CPoint point) {
  CCutBase* page = GetCurrentPane();
  if (InContextHelp() && page) {
    // The click asks for the help of what lies under it and ends the mode.
    CPoint logical = point;
    DPtoLP(&logical);
    CString topic;
    if (CChartPageOps* ops = dynamic_cast<CChartPageOps*>(page)) topic = ops->GetHelpTopic(logical.x, logical.y);
    CPublicData* settings = GetPublicData();
    const CString text = topic.IsEmpty() || !settings ? CString() : settings->GetHelpID(topic);
    CPoint screen = point;
    ClientToScreen(&screen);
    ShowDataTip(screen.x, screen.y, topic, text);
    if (settings) settings->RemoveSwitches(kContextHelpSwitch, 0);
    return;
  }
  CQvBaseView::OnLButtonUp(flags, point);
  ActivateAndFocus();
}

void CViewCutPage::OnRButtonDown(UINT flags, CPoint point) {
  CFrameWnd* frame = GetPageFrame();
  if (!frame || InContextHelp() || TestStyle(0x10000)) return;
  CPoint logical = point;
  DPtoLP(&logical);
  CPageFrameLink* link = GetPageFrameLink(frame);
  CCutBase* page = GetCurrentPane();
  CQvBaseView::OnRButtonDown(flags, point);
  if (IsLinkedView() || IsViewStyle(2)) {
    if (TestHostState(2)) {
      if (link) link->SyncViewPanel(this, 1);
      g_pHotView = this;
    }
    if (page) page->OnRButtonDown(flags, logical.x, logical.y, this, 0);
  } else {
    if (link) link->SyncViewPanel(this, 1);
    g_pHotView = this;
    if (page && page->OnRButtonDown(flags, logical.x, logical.y, this, 0) && IsPanMode())
      if (CPublicData* settings = GetPublicData())
        if (HCURSOR cursor = settings->GetCursor(kPanCursorSlot)) ::SetCursor(cursor);
  }
  ActivateAndFocus();
}

int CViewCutPage::OnMouseActivate(CWnd* desktop, UINT hitTest, UINT message) {
  if (!GetPageFrame()) return 0;
  // The platform's activation runs without the process-wide guard.
  g_bActivationGuard = FALSE;
  const int result = CScrollView::OnMouseActivate(desktop, hitTest, message);
  g_bActivationGuard = TRUE;
  return result;
}

LRESULT CViewCutPage::OnPanFigureMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam & kPanModeRequest) {
    CCutBase* page = GetCurrentPane();
    if (!page) return 0;
    int code;
    if (IsPanMode()) {
      ClearStyle(HOSTSTYLE_HAND, 1);
      code = 6;
    } else {
      if (auto prompt = GetPageLayerServices().showTimedPrompt)
        prompt("将切换到K线平移状态。\n可用Esc键返回到非平移状态!", "K线平移状态");
      SetStyle(HOSTSTYLE_HAND, 1);
      code = 5;
    }
    if (CChartPageOps* ops = dynamic_cast<CChartPageOps*>(page)) ops->OnPageMessage(code, -1);
    return 0;
  }
  const FigureMessage* message = (const FigureMessage*)lParam;
  if (!message) return 0;
  if (message->kind >= 11 && message->kind <= 13) {
    g_pHotView = (CViewCutPage*)message->view;
  } else if (message->sender && message->payload && message->kind) {
    // The view of this frame whose page holds the object under the cursor becomes the hot view.
    CViewCutPage* holder = FindViewOfObjectUnderCursor();
    if (holder) {
      g_pHotView = holder;
      if (message->kind == 1 || message->kind == 2) holder->SetTargetStock(message->payload, 1, 0, nullptr);
    }
  }
  CViewCutPage* hot = g_pHotView;
  CCutBase* page = hot ? hot->GetCurrentPane() : nullptr;
  CChartPageOps* ops = dynamic_cast<CChartPageOps*>(page);
  return ops ? ops->OnPageMessage(wParam, lParam) : 0;
}

CViewCutPage* CViewCutPage::FindViewOfObjectUnderCursor() {
  CFrameWnd* frame = GetPageFrame();
  CPageFrameLink* link = GetPageFrameLink(frame);
  CPtrArray* views = link ? link->GetPageViews() : nullptr;
  if (!views) return nullptr;
  CPoint cursor;
  ::GetCursorPos(&cursor);
  for (INT_PTR i = 0; i < views->GetSize(); i++) {
    auto* view = dynamic_cast<CViewCutPage*>((CWnd*)views->GetAt(i));
    if (!view || !::IsWindow(view->m_hWnd) || !view->GetCurrentPane()) continue;
    CRect window;
    view->GetWindowRect(&window);
    if (window.PtInRect(cursor)) return view;
  }
  return nullptr;
}

void CViewCutPage::UpdatePagePair(CCmdUI* pCmdUI, int pair) {
  CCutBase* page = GetCurrentPane();
  CChartPageOps* ops = dynamic_cast<CChartPageOps*>(page);
  pCmdUI->Enable(page && IsSelectedFigure(page, pair) && ops && ops->TestCommand(this, 6, 1));
}

void CViewCutPage::ActivateAndFocus() {
  if (CFrameWnd* frame = GetParentFrame())
    if (frame->GetActiveView() != this) frame->SetActiveView(this);
  SetFocus();
}

void CViewCutPage::EndTrackRect(UINT flags, CPoint point) {
  CQvBaseView::EndTrackRect(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  if (CCutBase* page = GetCurrentPane()) page->OnLButtonUp(flags, logical.x, logical.y, nullptr);
}

int CViewCutPage::OnLButtonDblClk(UINT flags, CPoint point) {
  CPoint logical = point;
  DPtoLP(&logical);
  if (CCutBase* page = GetCurrentPane())
    if (int answer = page->OnLButtonDblClk(flags, logical.x, logical.y, nullptr)) return answer;
  return IsKindOfClassName(this, "CViewRight");
}

void CViewCutPage::OnRButtonUp(UINT flags, CPoint point) {
  g_pHotView = this;
  // In context-help mode the release asks the main window for help and ends the mode.
  if (InContextHelp()) {
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, 57669, 0);
    GetPublicData()->RemoveSwitches(kContextHelpSwitch, 0);
    return;
  }
  if (!TestStyle(0x10000)) {
    CPoint logical = point;
    DPtoLP(&logical);
    CCutBase* page = GetCurrentPane();
    if (IsLinkedView()) {
      const int taken = page ? page->OnRButtonUp(flags, logical.x, logical.y, this, 0) : 0;
      if (IsEmptyBox())
        OnTableContextMenu(flags, point.x, point.y);
      else
        OnChartContextMenu(flags, point.x, point.y, taken);
    } else if (IsEmptyBox()) {
      OnTableContextMenu(flags, point.x, point.y);
    } else if (IsPanMode()) {
      // A release in the pan mode ends a pan the mouse left, else shows the plain cursor.
      if (TestStyleBits2(0x20000)) {
        ClearStyle(HOSTSTYLE_HAND, 1);
        ClearStyleBits2(0x20000);
      } else if (CPublicData* settings = GetPublicData()) {
        if (HCURSOR cursor = settings->GetCursor(kNoPanCursorSlot)) ::SetCursor(cursor);
      }
    } else {
      // The page takes the release first; what it leaves shows the menu of the view.
      const int taken = page ? page->OnRButtonUp(flags, logical.x, logical.y, this, 0) : 0;
      if (!taken) OnChartContextMenu(flags, point.x, point.y, taken);
    }
  }
  ActivateAndFocus();
}

BOOL CViewCutPage::RouteMouseWheel(UINT flags, short delta, CPoint point) {
  if ((flags & kForwardedWheel) == kForwardedWheel) {
    flags &= 0xFFF;
  } else {
    CWnd* under = CWnd::FromHandle(::WindowFromPoint(point));
    CViewCutPage* other = DYNAMIC_DOWNCAST(CViewCutPage, under);
    if (other && other != this) {
      other->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags | kForwardedWheel, delta), MAKELPARAM(point.x, point.y));
      return TRUE;
    }
  }
  if (IsLinkedView()) {
    // The linked view turns its peer's page with it.
    if (m_pPeerView && ::IsWindow(m_pPeerView->m_hWnd))
      m_pPeerView->PostMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags | kForwardedWheel, delta), MAKELPARAM(point.x, point.y));
    return TRUE;
  }
  const int notches = delta / -120;
  const int kind = GetPageKind();
  if (!IsViewStyle(2) && ((kind >= 3 && kind <= 9) || kind == 17)) {
    // Turning away from the user pages up, towards the user pages down.
    for (int i = 0; i < abs(notches); i++) PostMessage(WM_KEYDOWN, notches < 0 ? VK_PRIOR : VK_NEXT, 0);
    return TRUE;
  }
  if (IsTablePage()) {
    CPageTable* table = GetPageTable(m_pTableWnd);
    CWnd* grid = table ? table->GetTableGrid() : nullptr;
    if (grid) {
      grid->SetFocus();
      for (int i = 0; i < abs(notches); i++) grid->PostMessage(WM_KEYDOWN, notches < 0 ? VK_UP : VK_DOWN, 0);
    }
  }
  return TRUE;
}

int CViewCutPage::HandleViewKey(UINT key, UINT repeat, UINT flags) {
  CCutBase* page = GetCurrentPane();
  if (!page) return 0;
  int answer = CQvBaseView::KeyToObjects(key, repeat, flags);
  if (!answer) answer = page->OnKeyInput(key, repeat, flags);
  // Enter on a day chart's newest bar: that day is today, whose intraday chart F5 shows.
  if (answer == -kHistoryCommand) OnKeyDown(VK_F5, repeat, flags);
  return answer;
}

int CViewCutPage::PassKeyToPeer(UINT key, UINT repeat, UINT flags) {
  // A key a peer hands back (the peer's own road may send it to its main view) is not passed on
  // again: the two views would send it to each other without end.
  static BOOL passing = FALSE;
  if (passing) return 0;
  CViewCutPage* peer = m_pPeerView;
  if (!peer || !::IsWindow(peer->m_hWnd)) {
    auto* frame = dynamic_cast<CQvChildFrame*>(GetPageFrame());
    peer = frame ? DYNAMIC_DOWNCAST(CViewCutPage, frame->GetFunctionGroupFrame()) : nullptr;
  }
  if (!peer || peer == this || !::IsWindow(peer->m_hWnd)) return 0;
  passing = TRUE;
  peer->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
  passing = FALSE;
  return 1;
}

namespace {

// Opens a template page and refreshes the view of its frame.
void OpenPageAndRefresh(int pageId) {
  CFrameWnd* frame = OpenTemplatePageFrame(pageId, 1, 0, nullptr);
  if (CPageFrameLink* link = GetPageFrameLink(frame)) link->RefreshCurrentView();
}

BOOL IsSpreadKey(UINT key) {
  switch (key) {
    case VK_RETURN: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME: case VK_MULTIPLY: case VK_DIVIDE:
    case VK_F3: case VK_F4: case VK_F5: case VK_F7: case VK_F8:
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

int CViewCutPage::InContextHelp() {
  CPublicData* settings = GetPublicData();
  return settings && settings->TestSwitch(kContextHelpSwitch) ? 1 : 0;
}

int CViewCutPage::RunKeyTable(UINT key, UINT repeat, UINT flags, CViewCutPage* main, BOOL* escapeSuppressed) {
  CFrameWnd* frame = GetPageFrame();
  const INT_PTR m = (INT_PTR)main;
  switch (key) {
    case VK_RETURN: {
      const int answer = OnHotKeyAction9(m);
      switch (answer) {
        case 241: return OnKeyDown(VK_F1, repeat, flags) ? 1 : 0;
        case 242: return OnKeyDown(VK_F2, repeat, flags) ? 1 : 0;
        case 1024: case 240: case ID_BROWSER: case 30121: case -1:
          return -1;  // ends the road with 1
        case 6: case 66:
          if (CPublicData* settings = GetPublicData())
            if (settings->TestStyleBits(1)) OpenPageAndRefresh(26201);
          return -1;
        case 76: case 71:
          if (!(IsStandaloneView() && IsKindOfClassName(this, "CViewInfo")))
            OpenTemplatePageFrame(answer == 76 ? 28691 : 28491, 1, 0, nullptr);
          return -1;
        case 86:
          OpenPageAndRefresh(29856);
          return -1;
        default:
          return answer;
      }
    }
    case VK_ESCAPE:
      if (IsPanMode()) *escapeSuppressed = TRUE;
      return 0;
    case VK_PRIOR: return OnHotKeyAction13(m);
    case VK_NEXT: return OnHotKeyAction12(m);
    case VK_END: return OnHotKeyAction10(m);
    case VK_HOME: return OnHotKeyAction11(m);
    case VK_UP: case VK_DOWN: case VK_ADD: case VK_SUBTRACT: case VK_OEM_PLUS: case VK_OEM_MINUS: {
      // Ctrl+Up and Ctrl+Down, and + and -, belong to the peer view (the right panel scrolls and
      // turns its tabs); without a peer the page has them (Up and Down zoom).
      const BOOL plusMinus = key != VK_UP && key != VK_DOWN;
      if (!plusMinus && ::GetKeyState(VK_CONTROL) >= 0) return 0;
      const UINT sent = key == VK_OEM_PLUS ? VK_ADD : key == VK_OEM_MINUS ? VK_SUBTRACT : key;
      return PassKeyToPeer(sent, repeat, flags) ? -1 : 0;
    }
    case VK_INSERT:
      if (frame) frame->SendMessage(WM_COMMAND, ID_TOGGLE_OWN_SECTOR, 0);
      return 0;
    case VK_DELETE: case VK_MULTIPLY: case 190:
      return OnHotKeyAction15(m);
    case VK_DIVIDE: case 191:
      return OnHotKeyAction14(m);
    case VK_F1:
      OnHotKeyAction0(m, 0);
      return -1;
    case VK_F2:
      OnHotKeyAction1(m, 0);
      return -1;
    case VK_F3: case VK_F4: case VK_F5: {
      const int answer = key == VK_F3 ? OnHotKeyAction2(m) : key == VK_F4 ? OnHotKeyAction3(m) : OnHotKeyAction4(m);
      return answer == 1024 ? -1 : answer;
    }
    case VK_F6:
      OnHotKeyAction5(m);
      return -1;
    case VK_F7: case VK_F8: {
      // A K-line page that stepped its period is done; other pages take the answer as their target.
      const int answer = key == VK_F7 ? OnHotKeyAction6(m, repeat, flags) : OnHotKeyAction7(m, repeat, flags);
      return answer == 1024 ? -1 : answer;
    }
    case VK_F10:
      OnHotKeyAction8(m);
      return -1;
    case VK_F12:
      if (frame) frame->SendMessage(WM_COMMAND, 28912, 0);  // 交易
      return -1;
    default:
      return 0;
  }
}

int CViewCutPage::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // A restricted keyboard lets only Enter and the paging and arrow keys through.
  if (TestStyleBits2(0x800000) && key != VK_RETURN && key != VK_PRIOR && !(key >= 34 && key <= 40)) {
    if (key == VK_ESCAPE)
      if (auto hide = GetPageLayerServices().hideQuickInput) hide();
    return 0;
  }
  CFrameWnd* frame = GetPageFrame();
  CPageFrameLink* link = GetPageFrameLink(frame);
  // A view in a frame of its own kind (the history window's day pane) takes its keys itself.
  if (!frame) frame = GetParentFrame();
  CViewCutPage* main = link ? DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView()) : frame ? this : nullptr;
  if (!main || !::IsWindow(main->m_hWnd)) return 0;
  if (IsViewStyle(2)) {
    if (key != VK_PRIOR && key != VK_NEXT && HandleViewKey(key, repeat, flags)) return 1;
    if (IsLinkedView() && !HasOwnPageBox()) {
      if (main == this) return 0;
      return (int)main->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
    }
  }
  const int mainKind = main->GetPageKind();
  if ((mainKind == 1 || mainKind == 2 || main->IsTablePage()) && main->IsTablePage()) {
    if ((DWORD)((flags << 16) | repeat) == 0x1000 && key == VK_F10) {
      // The frame's 个股资料 (a report row's F10): the company information of the row's stock.
      CPageTable* table = GetPageTable(main->m_pTableWnd);
      auto* grid = table ? dynamic_cast<CQvGridCtrl*>(table->GetTableGrid()) : nullptr;
      if (CStockInfo* stock = grid ? grid->GetFocusStock() : nullptr) main->OpenCompanyInfoPage(stock);
      return 1;
    }
    if ((DWORD)((flags << 16) | repeat) != 0x1000) {
      CPageTable* table = GetPageTable(main->m_pTableWnd);
      if (CWnd* grid = table ? table->GetTableGrid() : nullptr) {
        grid->SetFocus();
        grid->SendMessage(WM_KEYDOWN, key, MAKELPARAM(repeat, flags));
      }
    }
    return 1;
  }
  const BOOL ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
  if ((key == VK_F1 && (ctrl || shift)) || (key == VK_F2 && ctrl)) {
    frame->SendMessage(WM_KEYDOWN, key, (LPARAM)this);
    return 1;
  }
  // "画线工具条\tCtrl+X" of the chart menus.
  if (key == 'X' && ctrl && !shift) {
    frame->SendMessage(WM_COMMAND, ID_VIEW_DRAW_TOOLBAR, 0);
    return 1;
  }
  // The hotkey map first; a key it does not bind goes through the key table.
  BOOL escapeSuppressed = FALSE;
  int result;
  const int hotkey = OnChartHotKey(key, repeat, flags, (INT_PTR)main);
  if (hotkey == HOTKEY_NOT_HANDLED) {
    result = RunKeyTable(key, repeat, flags, main, &escapeSuppressed);
    if (result == -1) return 1;
  } else if (hotkey == 1024) {
    return 1;
  } else {
    result = hotkey;
  }
  int answer = 0;
  if (result && !IsLinkedView() && !HasOwnPageBox()) {
    // The key changed this view's target: the frame's page view shows it.
    main->ChangeStock(GetItem(), 1, 1, 0, 0);
    main->RecalcLayout(CRect(0, 0, 0, 0), -1);
    if (IsKindOfClassName(main, "CViewReport") || !main->HasOwnPageBox()) main->Redraw();
    answer = 1;
  } else if (key != VK_ESCAPE) {
    if (const int handled = main->HandleViewKey(key, repeat, flags)) {
      if (key == VK_PRIOR || key == VK_NEXT) main->FollowChartStock();
      // While the keyboard wizard holds the keys the panel is left as it is.
      auto locked = GetPageLayerServices().isKeyLocked;
      const BOOL keyLock = locked && locked();
      if (!keyLock && handled != kHistoryCommand && handled != 2 && link) link->SyncViewPanel(main, 1);
      answer = 1;
    }
  } else if (!escapeSuppressed) {
    answer = OnEscape(1) ? 1 : 0;
  }
  if (((HasOwnPageBox() && !m_pPeerView) || TestStyle(HOSTSTYLE_SPLIT_PAGE) || IsInSplitUnit()) && IsSpreadKey(key))
    SpreadKeyStock(key);
  return answer || key == VK_F10 ? 1 : 0;
}

void CViewCutPage::FollowChartStock() {
  // A K-line or intraday chart steps through the stock list by itself; the view's target (and
  // with it the panel beside) follows it, and the new stock is shown and asked for at once.
  CCutBase* pane = GetCurrentPane();
  const BOOL steps = dynamic_cast<CKLinePageOps*>(pane) || dynamic_cast<CIntradayDayPane*>(pane);
  CStockInfo* stock = steps ? pane->GetStock() : nullptr;
  if (!stock || IsSameCode(&GetItem()->code, &stock->m_code)) return;
  GetItem()->code = stock->m_code;
  // The panel beside shows the new stock's quotes.
  SyncPeerPanel(GetPageKind(), stock, 0, this);
  Invalidate(FALSE);
  if (CPageFrameLink* link = GetPageFrameLink(GetPageFrame())) link->RefreshRequests();
}

BOOL CViewCutPage::IsInSplitUnit() {
  // A page hosted by an analysis unit of a split page (the unit is a split view of the frame).
  for (CWnd* w = GetParent(); w && !w->IsKindOf(RUNTIME_CLASS(CFrameWnd)); w = w->GetParent())
    if (dynamic_cast<CSplitViewLink*>(w)) return TRUE;
  return FALSE;
}

void CViewCutPage::SpreadKeyStock(UINT) {
  CStockInfo* stock = GetStock();
  if (!stock) return;
  // A split page's frame spreads the stock over its units; a view with its own box links its
  // units itself.
  if (TestStyle(HOSTSTYLE_SPLIT_PAGE) || IsInSplitUnit()) {
    if (auto spread = GetPageLayerServices().spreadLinkedStock) spread(this, 34, stock, 1);
  } else if (HasOwnPageBox()) {
    LinkUnitsToStock(34, stock, 1);
  } else if (auto spread = GetPageLayerServices().spreadLinkedStock) {
    spread(this, 34, stock, 0);
  }
}

void CViewCutPage::OnPageRangeCommand(UINT id) {
  CCutBase* page = GetCurrentPane();
  if (!page) return;
  const int taken = page->ForwardToChildren(id, 0);
  // 阶段统计: the page kept its selected range; the interval statistics show it.
  if (id == FIGURE_ACTION_STATISTICS && taken) RunFigureDialog(FIGURE_ACTION_STATISTICS, page);
}

void CViewCutPage::OnUpdateDetailCommand(UINT, CCmdUI* pCmdUI) {
  if (pCmdUI->m_nID == ID_MASS_DATA_WINDOW) {
    pCmdUI->Enable(Host<CDialogHost>().HasDialogCommand(ID_MASS_DATA_WINDOW));
    return;
  }
  if (GetItem()->category == 144 && (pCmdUI->m_nID == 28402 || pCmdUI->m_nID == 28407)) pCmdUI->Enable(FALSE);
}

int CViewCutPage::ForwardToPage(INT_PTR a, INT_PTR b, INT_PTR c, INT_PTR d) {
  if (d == 0) return 0;
  if (CCutBase* page = GetCurrentPane()) return page->ForwardToOwner((WPARAM)a, (LPARAM)b);
  (void)c;
  return 0;
}

void CViewCutPage::ForwardTableCommand(int) {
  const int kind = GetPageKind();
  if ((kind == 1 || kind == 2) && m_pTableWnd)
    if (CPageTable* table = GetPageTable(m_pTableWnd)) table->SaveTabAsSector();
}

int CViewCutPage::GetF10Command() {
  switch (GetItem()->category) {
    case 36: case 105:
      return 30863;
    case 96: case 113: case 115:
      return 30864;
    case 130: case 131: case 132: case 134: case 135: case 136: case 137: case 144: case 153: case 272:
      return 30862;
    default:
      return -1;
  }
}

// ---- mouse moves, figure commands and export

void CViewCutPage::OnMouseMove(UINT flags, CPoint point) {
  if (point == m_ptLastMouse) return;
  CQvBaseView::OnMouseMove(flags, point);
  CPoint logical = point;
  DPtoLP(&logical);
  CCutBase* page = GetCurrentPane();
  if (flags != MK_LBUTTON) {
    CPublicData* settings = GetPublicData();
    if (settings && settings->TestSwitch(kContextHelpSwitch)) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HELP));
      return;
    }
  }
  if (!page || GetPaneList()->IsEmpty()) return;
  if (IsFrameCurrentView()) page->OnMouseHover(flags, logical.x, logical.y);
  page->OnMouseMove(flags, logical.x, logical.y, this);
}

void CViewCutPage::OnBrokerNameCommand(UINT id) {
  if (!IsLinkedView()) return;
  if (CCutBase* page = GetCurrentPane()) page->ForwardToChildren(id, 0);
}

void CViewCutPage::OnFrameFigureCommand(UINT id) {
  CFrameWnd* frame = ::GetActivePageFrameWnd();
  if (!frame) return;
  if (id == 28826) {
    frame->SendMessage(WM_COMMAND, 30849, 0);
    return;
  }
  // The innermost view of the frame's chain of current views.
  CPageFrameLink* link = GetPageFrameLink(frame);
  auto* view = dynamic_cast<CViewCutPage*>(link ? link->GetCurrentView() : nullptr);
  if (!view) view = this;
  if (CCutBase* page = view->GetCurrentPane()) page->ForwardToChildren(id, 0);
}

void CViewCutPage::OnIndicatorGroupCommand(UINT id) {
  CStringArray names;
  ReadIndicatorGroupNames(names);
  const int index = (int)id - 28858;
  if (index < 0 || index >= names.GetSize()) return;
  if (CFrameWnd* frame = ::GetActivePageFrameWnd())
    frame->SendMessage(g_nMsgCompileData, 4102, (LPARAM)(LPCSTR)names[index]);
}

namespace {

// The grid of a table page's table, when it is a report table.
CQvGridTable* TableGridOf(CViewCutPage* view) {
  CPageTable* table = view->IsTablePage() ? GetPageTable(view->GetTableWnd()) : nullptr;
  return dynamic_cast<CQvGridTable*>(table ? table->GetTableGrid() : nullptr);
}

}  // namespace

BOOL CViewCutPage::UpdateCommand(CCmdUI* ui) {
  // 导出文件 runs the export dialog of the download and update tools: without it the entry is
  // grayed rather than doing nothing.
  if (ui->m_nID == ID_EXPORT_FILE && !GetPageLayerServices().runExportDialog) {
    ui->Enable(FALSE);
    return TRUE;
  }
  // Stocks leave a user's own sector (the selection result is one); other lists keep theirs.
  if (ui->m_nID == ID_COLUMN_COMMAND) {
    CQvGridTable* grid = TableGridOf(this);
    ui->Enable(grid && grid->ListsUserSector() && grid->GetRowCount() > grid->GetFixedRowCount());
    return TRUE;
  }
  // A user sector's table exports its stocks; any table page takes a sector from a text file.
  if (ui->m_nID == ID_EXPORT_SECTOR_TEXT) {
    CQvGridTable* grid = TableGridOf(this);
    ui->Enable(grid && grid->ListsUserSector());
    return TRUE;
  }
  if (ui->m_nID == ID_IMPORT_SECTOR_TEXT) {
    ui->Enable(IsTablePage());
    return TRUE;
  }
  return FALSE;
}

void CViewCutPage::ApplyColumnCommand(int command, int extra) {
  if (CQvGridTable* grid = TableGridOf(this)) grid->ApplyColumnCommand(command, extra);
}

void CViewCutPage::ExportBlockToText() {
  if (CQvGridTable* grid = TableGridOf(this)) grid->ExportSectorText();
}

// Imports go to the user's sector the table shows; other lists are not the user's to change.
BOOL CViewCutPage::GetTableSectorName(CString& name) {
  CQvGridTable* grid = TableGridOf(this);
  if (!grid || !grid->ListsUserSector()) return FALSE;
  name = grid->GetScope().name;
  return TRUE;
}

void CViewCutPage::ReloadTableSector() {
  if (CQvGridTable* grid = TableGridOf(this)) grid->ReloadUserSector();
}

BOOL CViewCutPage::ChooseExportFile(int mode, UINT icon, CString* path, int* kind) {
  auto run = GetPageLayerServices().runExportDialog;
  if (!run || !run(mode, this, path, kind) || path->IsEmpty()) return FALSE;
  CString question;
  if (::GetFileAttributes(*path) == INVALID_FILE_ATTRIBUTES)
    question.Format("确定输出文件到：%s吗？", (LPCSTR)*path);
  else
    question.Format("文件：%s已存在，确定要覆盖吗？", (LPCSTR)*path);
  return ::MessageBox(m_hWnd, question, "确认提示", MB_YESNO | icon) == IDYES;
}

void CViewCutPage::ExportData() {
  CString path;
  int kind = 0;
  if (!ChooseExportFile(7, MB_ICONQUESTION, &path, &kind)) return;
  if (IsTablePage()) {
    if (CPageTable* table = GetPageTable(m_pTableWnd)) table->ExportTable(path, kind, GetParent());
    return;
  }
  CCutBase* page = GetCurrentPane();
  if (!page) return;
  if (kind != 2)
    page->Export(path, kind, GetParent());
  else if (ExportPage(path, GetParent()) <= 0)
    AfxMessageBox("保存失败");  // nothing was written: say so rather than leave the user guessing
}

int CViewCutPage::OnEscape(int) {
  if (m_pPageBox && ::IsWindow(m_pPageBox->m_hWnd) && m_pPageBox->IsWindowVisible()) {
    m_pPageBox->Show(FALSE);
    return 1;
  }
  CFrameWnd* frame = GetPageFrame();
  CWnd* client = frame ? frame->GetParent() : nullptr;
  if (!client || !frame->IsKindOf(RUNTIME_CLASS(CMDIChildWnd))) return 0;
  client->SendMessage(WM_MDINEXT, (WPARAM)frame->m_hWnd, 0);
  CFrameWnd* next = ::GetActivePageFrameWnd();
  if (!next || next == frame) return 1;
  if (CPageFrameLink* link = GetPageFrameLink(next)) {
    if (auto* view = DYNAMIC_DOWNCAST(CViewCutPage, link->GetCutPageView())) view->RecalcLayout(CRect(0, 0, 0, 0), -1);
    link->RefreshRequests();
  }
  return 1;
}
