#pragma once
// The information page: company ("F10") information, intraday and after-hours information texts,
// user-defined information entries and web pages of the current stock. Texts show in a text
// window; HTML texts are written to a page in the "html\" folder and, like web addresses, go to
// the web pane, which shows them in an HTML view over the layer's browser control.
#include "pageframe/InfoLinks.h"
#include "mfc/HtmlView.h"
#include "pages/ViewCutPage.h"

class CInfoWebPane;

// The frame's information commands reach it as the page's CInfoViewLink.
class CViewInfo : public CViewCutPage, public CInfoViewLink {
  DECLARE_DYNCREATE(CViewInfo)
 public:
  CViewInfo();
  ~CViewInfo() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC*) override {}
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam) override;
  LRESULT DispatchAnswer(WPARAM wParam, CommNotice* notice) override;
  BYTE* BuildRequests(const CodeInfo* code, int serial, SHORT* length, CPtrArray* packets,
                      CArray<SHORT, SHORT>* lengths) override;
  void SerializeFigures(CArchive& ar) override;
  CString GetTableState() override;
  void ResetFigures() override;
  int SetTargetStock(const void* entry, DWORD flags, INT_PTR kind, CPtrArray* group) override;

  // Shows an information text, an HTML text or a web address; webFlag -1 lets the text decide.
  void ShowInfoPage(LPCSTR text, int webFlag, LPCSTR title);
  // Navigates the web pane (nothing when it cannot be made).
  void OpenInfoItem(LPCSTR url, int showAddressBar) override;
  void SetShowAddressBar(BOOL show);
  // The current content: the text window's text, or in web mode the page "Setting\temp.htm".
  CString GetContentText(int* webMode);
  CInfoWebPane* GetWebView();
  void Layout();

  int IsWebMode() const { return m_nWebMode; }
  int GetInfoMode() const { return m_nInfoMode; }
  void SetInfoMode(int mode) { m_nInfoMode = mode; }
  CWnd* GetTextWindow() const { return m_pText; }
  const CString& GetPageTitle() const { return m_strPageTitle; }
  // The file an HTML text is written to: "<kind>.htm" for a positive kind, else "content.htm".
  static CString PageFileName(int kind);
  static BOOL IsHtmlText(const CString& text);
  static BOOL IsAddressText(const CString& text);

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind);

 protected:
  DECLARE_MESSAGE_MAP()
  void CreateChildren();

  CWnd* m_pText = nullptr;
  CString m_strPageTitle;
  CInfoWebPane* m_pWeb = nullptr;
  int m_nWebMode = 0;
  int m_nRememberedTitle = -1;
  CString m_strPathKey = "%sF10资讯路径";
  int m_bShowAddressBar = 1;
  CString m_strLastWebAddress;
  int m_nInfoMode = 0;
  CBrush m_textBrush;
  COLORREF m_textBrushColour = 0;
};

// The HTML view of the web pane; its browser control is wrapped by a CQvBrowseWnd.
class CInfoHtmlView : public CHtmlView {
  DECLARE_DYNCREATE(CInfoHtmlView)
 public:
  void OnDocumentComplete(LPCSTR url) override;

 protected:
  CWnd* CreateBrowserWindow() override;
};

// The web pane of the information page: an optional address bar over an HTML view; keeps the
// address it was given and its page record.
class CInfoWebPane : public CViewCutPage {
  DECLARE_DYNCREATE(CInfoWebPane)
 public:
  ~CInfoWebPane() override;
  void OnInitialUpdate() override {}
  void OnDraw(CDC*) override {}
  // Does nothing when the address is already shown, unless it names a local page (the view
  // writes its HTML texts to the same file, so the page is read again).
  void OpenUrl(LPCSTR url);
  const CString& GetAddress() const { return m_strAddress; }
  void SetAddressBar(BOOL show);
  BOOL HasAddressBar() const { return m_bAddressBar; }
  CHtmlView* GetHtmlView() const { return m_pHtml; }
  CWnd* GetAddressBar() const { return m_pAddressBar; }
  // The address bar shows where the page went; Enter in it navigates.
  void ShowLocation(LPCSTR url);
  void NavigateFromAddressBar();

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC*) { return TRUE; }

 protected:
  DECLARE_MESSAGE_MAP()
  void PlaceChildren();

 private:
  CString m_strAddress;
  BOOL m_bAddressBar = TRUE;
  CInfoHtmlView* m_pHtml = nullptr;
  CEdit* m_pAddressBar = nullptr;
};
