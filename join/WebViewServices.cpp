// The web views joined to the terminal: the HTML views of the bars, the memo book, the HTML
// dialog, the information provider settings and the request pump flag.
#include "join/WebViewServices.h"

#include "app/BarServices.h"
#include "app/PageFrameLink.h"
#include "info/web/InfoProviderSettings.h"
#include "info/web/MemoInfoDataBrowseDlg.h"
#include "info/web/QvHtmlDlg.h"
#include "info/web/QvDialogFavHis.h"
#include "info/web/QvHtmlView.h"
#include "info/web/InfoTextCtrl.h"
#include "info/web/ViewSearch.h"
#include "pageframe/HostRoles.h"
#include "pages/PageFrameLink.h"
#include "pages/TitleStrip.h"
#include "resources/Resource.h"
#include "tabs/QvHtmlManView.h"
#include "tabs/TableBaseWnd.h"
#include "uikit/MemoBrowser.h"

namespace {

// The HTML view of a bar: the bar's address, function keys to the page; clicks it does not take
// as commands load in the view itself.
CWnd* CreateBarInfoView(CWnd* bar, LPCSTR url) {
  if (!bar || !::IsWindow(bar->m_hWnd)) return nullptr;
  auto* view = new CQvHtmlView;
  view->m_strStartUrl = url ? url : "";
  view->m_bForwardFunctionKeys = 1;
  CRect client;
  bar->GetClientRect(client);
  if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, client, bar, AFX_IDW_PANE_FIRST, nullptr)) return nullptr;
  view->OnInitialUpdate();
  return view;
}

// A page link opens the page as the page dialog does: with the stock of the page left and its data.
BOOL OpenPageNamed(LPCSTR name) {
  return name && *name && Host<CPageRegistryHost>().ShowOpenPageDialog(name, TRUE) != nullptr;
}

BOOL EditBrowserRelation(CWnd* view, CString& name, CString& relation) {
  BrowserRelation pair{name, relation};
  CQvIERelationStrSetDlg dialog(view);
  dialog.m_pRelation = &pair;
  if (dialog.DoModal() != IDOK) return FALSE;
  name = pair.name;
  relation = pair.text;
  return TRUE;
}

}  // namespace

// The bar's text is an address (its message id filled in) or a piece of HTML.
void SetBarInfoViewText(CWnd* window, LPCSTR text) {
  auto* view = dynamic_cast<CQvHtmlView*>(window);
  if (!view || !text || !*text || !::IsWindow(view->m_hWnd)) return;
  const CString value = text;
  if (value.Find("://") > 0 || value.Find(":\\") == 1)
    view->Navigate2(value);
  else
    view->LoadHtml(value);
}

BOOL HasWebViewCommand(UINT id) { return id == ID_HTML_DIALOG; }

BOOL RunWebViewCommand(UINT id, CQvChildFrame*) {
  if (id != ID_HTML_DIALOG) return FALSE;
  return ShowHtmlDialog(SW_SHOWNORMAL) != nullptr;
}

void BindWebViews() {
  MemoBrowserHooks memo;
  memo.create = CreateMemoBrowserWindow;
  memo.setStock = SetMemoBrowserStock;
  SetMemoBrowserHooks(memo);
  BarServices& bars = GetBarServices();
  bars.createInfoView = CreateBarInfoView;
  bars.setInfoViewText = SetBarInfoViewText;
  GetWebViewHooks().openPageByName = OpenPageNamed;
  GetQuoteWebHooks().createQuoteView = [](CWnd* parent, UINT id, LPCSTR page) -> CWnd* {
    return CreatePageWebView(parent, id, page ? page : "");
  };
  PageLayerServices& layer = GetPageLayerServices();
  layer.isPumpAllowed = GetRequestPumpFlag;
  layer.setPumpAllowed = SetRequestPumpFlag;
  layer.runInfoProviderSettings = [] { return RunInfoProviderSettings(AfxGetMainWnd()); };
  BrowserPageHooks& browser = GetBrowserPageHooks();
  browser.openFavouritesDialog = [](CWnd* view, LPCSTR folder) { ShowFavouritesDialog(view, folder); };
  browser.editRelation = EditBrowserRelation;
  browser.pageVisited = RecordBrowseHistory;
  GetTitleStripServices().createInfoText = CreateInfoTextCtrl;
  RegisterHtmlDialogResources();
  RegisterSearchPaneClasses();
}
