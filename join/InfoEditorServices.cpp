// The HTML information window in the bars of the main window, and the road to the maintenance
// dialog: the publishing dialog's "审核界面" opens it for an account with a rights class.
#include "join/InfoEditorServices.h"

#include "app/BarServices.h"
#include "app/MainFrameBars.h"
#include "app/MainFrm.h"
#include "docking/UiMenuControlBar.h"
#include "info/editor/HtmlInfoDlg.h"
#include "info/editor/InfoModify.h"
#include "info/web/InfoSend.h"
#include "info/web/QvHtmlView.h"
#include "join/WebViewServices.h"
#include "pages/SuperTitle.h"

#include <deque>

namespace info_editor_services {

// Owner slots of the bars' information windows: each window clears its slot and deletes itself
// when the bar destroys it. A deque keeps every slot where it is.
std::deque<CHtmlInfoDlg*>& Slots() {
  static std::deque<CHtmlInfoDlg*> slots;
  return slots;
}

CWnd* CreateBarInfoWindow(CWnd* bar, LPCSTR url) {
  if (!bar || !::IsWindow(bar->m_hWnd)) return nullptr;
  Slots().push_back(nullptr);
  CHtmlInfoDlg** slot = &Slots().back();
  auto* window = new CHtmlInfoDlg(bar, slot, url ? url : "");
  if (!::IsWindow(window->GetSafeHwnd())) {
    delete window;
    return nullptr;
  }
  *slot = window;
  CRect client;
  bar->GetClientRect(client);
  window->MoveWindow(client);
  return window;
}

// The bar's text goes to the window's page view.
void SetBarInfoWindowText(CWnd* window, LPCSTR text) {
  if (auto* info = dynamic_cast<CHtmlInfoDlg*>(window)) SetBarInfoViewText(info->View(), text);
}

// The information window's menu button: the menu bar's first menu, its entries brought up to
// date for the page frame, tracked at the cursor for that frame.
void TrackMainMenuForFrame(CWnd* frame) {
  CUiMenuControlBar* bar = GetMainMenuBar(GetMainFrame());
  HMENU current = bar ? bar->GetCurrentMenu() : nullptr;
  HMENU first = current ? ::GetSubMenu(current, 0) : nullptr;
  if (!first || !frame || !::IsWindow(frame->m_hWnd)) return;
  CMenu* menu = CMenu::FromHandle(first);
  UpdateMenuItemsUI(menu, frame, TRUE);
  POINT at{};
  ::GetCursorPos(&at);
  TrackFrameworkPopupMenu(frame, menu, at.x, at.y, 0x801);
}

}  // namespace info_editor_services

void BindInfoEditor() {
  using namespace info_editor_services;
  BarServices& bars = GetBarServices();
  bars.createInfoView = CreateBarInfoWindow;
  bars.setInfoViewText = SetBarInfoWindowText;
  GetHtmlInfoHooks().trackMainMenu = TrackMainMenuForFrame;
  SetInfoReviewOpener([](CWnd* parent) { ShowInfoModifyDialog(parent); });
}
