#pragma once
// The program's own web view: a browser view that turns certain addresses of its pages into
// terminal commands (open a page, a market's quote report, a file or an address of the program,
// connect to the information server, pass in-page commands to the dialog that hosts it) instead
// of loading them. Page views embed it as a pane or as the main-menu page; dialogs host it and
// hear of its clicks and completed documents ("HTML_MSG_CLICKURL").
#include "chartbase/MainDataObject.h"
#include "mfc/HtmlView.h"

// A dialog hosting the view that takes its in-page commands.
class CHtmlCommandHost {
 public:
  virtual ~CHtmlCommandHost() = default;
  virtual int RunExpressCommand(LPCSTR parameter) = 0;
  virtual void RunAddUserCommand(LPCSTR parameter) = 0;
};

// What the view needs of the terminal above it: bound at start-up.
struct WebViewHooks {
  // Opens the page of that name; FALSE when there is none.
  BOOL (*openPageByName)(LPCSTR name) = nullptr;
};
WebViewHooks& GetWebViewHooks();

class CQvHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CQvHtmlView)
 public:
  CQvHtmlView();
  ~CQvHtmlView() override;

  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
              CCreateContext* pContext = nullptr) override;
  void OnInitialUpdate() override;
  void OnBeforeNavigate2(LPCSTR url, DWORD flags, LPCSTR targetFrame, CByteArray& postData, LPCSTR headers,
                         BOOL* cancel) override;
  void OnDocumentComplete(LPCSTR url) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  void FocusBrowser();
  static void SetMainMenuTitle(CView* view);
  // One main-menu command "n;v"; 1 when a page was given a new target.
  int RunMenuCommand(LPCSTR text);
  // The "x&keyword&..." link commands; nonzero when the address was one (the navigation stops).
  int RunLinkCommand(LPCSTR url);
  static CString GetCommandName(LPCSTR url);
  static CString GetCommandParam(LPCSTR url, LPCSTR keyword, char mode);
  // The address the last initial update of a view without host went to.
  static CString GetHomeAddress();

  int m_bNavigated = 0;
  StockItemInfo m_pageItem{};
  CWnd* m_pHost = nullptr;
  BYTE m_bForwardFunctionKeys = 0;
  CString m_strStartUrl;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnSize(UINT nType, int cx, int cy);
  int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
  void OnPageCommand(UINT id);
  BOOL TypingGoesToPage() const;
};

// The "file" link's path below the program folder; empty when the name would leave it.
CString ProgramFileOfLink(const CString& name);
// The web page of the right panel's 网 kind: a child view (id 10163) of the page view showing the
// page "右边小图htm" of the filter-menu settings ("right.htm" below the program folder by default),
// handing the function keys to the page. Null when it cannot be made.
CQvHtmlView* CreateRightPanelWebView(CWnd* parent);
// A web view child of the parent with the id showing a page (as the right panel's page is named),
// the function keys handed to the page; the quote report's web page is one. Null when not made.
CQvHtmlView* CreatePageWebView(CWnd* parent, UINT id, const CString& page);
// The address of that page: a web, file or resource address as given; a plain name below the
// program folder (empty when the name would leave it).
CString RightPanelPageAddress(const CString& page);
