// The HTML information window in the bars of the main window, and the road to the maintenance
// dialog: the publishing dialog's "审核界面" opens it for an account with a rights class.
#include "join/InfoEditorServices.h"

#include "app/BarServices.h"
#include "info/editor/HtmlInfoDlg.h"
#include "info/editor/InfoModify.h"
#include "info/web/InfoSend.h"
#include "info/web/QvHtmlView.h"
#include "join/WebViewServices.h"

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

}  // namespace info_editor_services

void BindInfoEditor() {
  using namespace info_editor_services;
  BarServices& bars = GetBarServices();
  bars.createInfoView = CreateBarInfoWindow;
  bars.setInfoViewText = SetBarInfoWindowText;
  SetInfoReviewOpener([](CWnd* parent) { ShowInfoModifyDialog(parent); });
}
