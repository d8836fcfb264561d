#pragma once
// The browser page view: a tab-hosting view whose pages are browser pages, with an address bar
// above them, the browser commands and menus, a favourites menu over the user's ".url" files, and
// a relation string (an address with "%s" for a stock code) that the information view follows.
#include "pages/ViewInfo.h"
#include "tabs/QvTabManagerView.h"

class CQvIEView;
class CQvSplitViewBase;

// The pseudo-address keyword a page hands its owner instead of opening it.
constexpr char kKeywordAddress[] = "ZEZOZUZIZOD";
// "HTML_MSG_CLICKURL".
UINT HtmlClickUrlMessage();

// What the browser view leaves to the web views above it: the favourites and history dialog, the
// relation dialog (TRUE on OK, the pair edited in place) and the record of a page that loaded.
struct BrowserPageHooks {
  void (*openFavouritesDialog)(CWnd* view, LPCSTR favouritesFolder) = nullptr;
  BOOL (*editRelation)(CWnd* view, CString& name, CString& relation) = nullptr;
  void (*pageVisited)(LPCSTR address, LPCSTR title) = nullptr;
};
BrowserPageHooks& GetBrowserPageHooks();

enum : UINT {
  ID_BROWSER_FAVOURITES_DIALOG = 4096,
  ID_BROWSER_BACK = 16130,
  ID_BROWSER_FORWARD = 16131,
  ID_BROWSER_STOP = 16132,
  ID_BROWSER_REFRESH = 16133,
  ID_BROWSER_FAVOURITES_MENU = 33161,
  ID_BROWSER_ADD_FAVOURITE = 33162,
  ID_BROWSER_GO_TYPED = 33165,
  ID_BROWSER_CONTEXT_MENU = 33166,
  ID_ADDRESS_GO = 10070,
  ID_ADDRESS_COMBO = 1001,
};

// Choices of the browser menu on the tab strip.
enum : UINT {
  BROWSER_MENU_BACK = 1, BROWSER_MENU_FORWARD = 2, BROWSER_MENU_STOP = 3, BROWSER_MENU_REFRESH = 4,
  BROWSER_MENU_PRINT = 6, BROWSER_MENU_SAVE_AS = 7, BROWSER_MENU_CLOSE = 10, BROWSER_MENU_LARGEST = 11,
  BROWSER_MENU_SMALLEST = 15, BROWSER_MENU_ACTIVATE_NEW = 16, BROWSER_MENU_COPY = 17,
  // Beside the commands of the menu: the favourites menu and adding the page to it.
  BROWSER_MENU_FAVOURITES = 33161, BROWSER_MENU_ADD_FAVOURITE = 33162,
  BROWSER_MENU_FAVOURITES_DIALOG = 4096,
};

// The address bar: "地址：", an editable address combo and "转到".
class CHtmlAddressBar : public CWnd {
 public:
  BOOL CreateBar(CWnd* parent, UINT id);
  CComboBox* GetCombo() { return &m_combo; }
  // Enter in the combo goes to the typed address; TRUE when eaten.
  BOOL PreTranslateMessage(MSG* msg) override;
  void GoToTyped();

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  void OnGo() { GoToTyped(); }
  // The bar is where the view shows its menu: the pages cover the rest of it.
  void OnRButtonUp(UINT flags, CPoint point);

 protected:
  DECLARE_MESSAGE_MAP()
  CStatic m_label;
  CButton m_go;
  CComboBox m_combo;
};

class CQvHtmlManView : public CQvTabManagerView, public CInfoWebLink {
  DECLARE_DYNCREATE(CQvHtmlManView)
 public:
  CQvHtmlManView();
  ~CQvHtmlManView() override;

  void OpenUrl(LPCSTR address, DWORD flags, LPCSTR targetFrame, LPCSTR headers, const void* postData,
               DWORD postLength);
  // ---- the information view's web pane
  void OpenUrl(LPCSTR address) override;
  CString GetAddress() override;
  // Shows or hides the bar (the information view hides it for its own pages).
  void SetAddressBar(BOOL show) override;
  CHtmlView* GetHtmlView() override;
  void GoToAddress(LPCSTR address);
  // Address (256 bytes), relation name (128) and relation string (256), each up to its NUL.
  void LoadPageRecord(const BYTE* record);
  CString GetRelationString() const { return m_strRelation; }
  const CString& GetRelationName() const { return m_strRelationName; }
  void SetRelation(LPCSTR name, LPCSTR relation);
  void ShowAddressBar(BOOL show);
  CHtmlAddressBar* GetAddressBar() { return m_bar.m_hWnd ? &m_bar : nullptr; }
  CQvIEView* GetBrowserPage() const;
  void ShowView(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
  void SetAddressText(LPCSTR address);
  // The caption of the tab that holds a browser page: the page title, cut after 20 bytes.
  void SetTabText(CWnd* page, LPCSTR title);
  void SetBusy(BOOL) {}
  virtual void OnBeforeNavigate(LPCSTR, DWORD, LPCSTR, CByteArray&, LPCSTR, BOOL*) {}
  // The shell's organiser is not part of this system: always 0.
  int OrganizeFavorites() { return 0; }
  // Adds the active page to the user's favourites as a ".url" file; TRUE when written.
  BOOL AddFavorite();
  // The relation string with the code in place of its "%s"; empty without one.
  CString FormatRelation(LPCSTR code) const;

  // ---- messages
  LRESULT OpenPlaceholderPage(WPARAM wParam, LPARAM lParam);
  LRESULT OnClickUrl(WPARAM wParam, LPARAM lParam);
  void OnBrowserCommand(UINT id);
  void OnUpdateBrowserCommand(UINT id, CCmdUI* ui);
  void OnFavouritesMenu();
  void OnAddFavourite() { AddFavorite(); }
  void OnFavouritesDialog();
  void EditRelation();
  void OnContextCommand();
  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  BOOL PreTranslateMessage(MSG* msg) override;

  // ---- the tab-hosting view
  int CloseActivePage() override;
  int ShowStripMenu() override;
  LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);
  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void SerializeFigures(CArchive& ar) override;
  CString GetTitleText() override;
  void OnContextMenuView(CWnd* window, CPoint point) override;

  // The browser menu of the tab strip as it stands; `sizes` receives the text-size submenu.
  void BuildBrowserMenu(CMenu& menu, CMenu& sizes);
  // Takes the text-size submenu back out of the menu before the two objects go.
  static void ReleaseSizeMenu(CMenu& menu, CMenu& sizes);
  // Runs a choice of that menu: 1 for the text sizes and the option, else 0.
  int RunBrowserMenuChoice(UINT choice);
  // The split-view unit the browser sits in: the first enclosing window that is one, looked for
  // no further than a plain splitter; null when there is none.
  CQvSplitViewBase* FindEnclosingUnit() const;

 protected:
  DECLARE_MESSAGE_MAP()
  CQvIEView* EnsureBrowserPage();
  void LayoutPages();

  CHtmlAddressBar m_bar;
  int m_bShowAddressBar = 1;
  CString m_strRelationName;
  CString m_strRelation;
  CString m_strHelpName;
  CString m_strGivenAddress;  // the last address the information view gave
};
