#pragma once
// The information page: company ("F10") information, intraday and after-hours information texts,
// user-defined information entries and web pages of the current stock. A title strip lists the
// information titles of the stock; texts show in a text window; HTML texts are written to a page
// in the "html\" folder and, like web addresses, go to the web pane, which shows them in an HTML
// view over the layer's browser control. An information list of the information browser can show
// in a list view instead (the list mode).
#include "pageframe/InfoLinks.h"
#include "mfc/HtmlView.h"
#include "pages/ViewCutPage.h"

#include <vector>

#include "foundation/InfoRecords.h"

class CInfoWebPane;
class CInfoWebLink;
class CTitleStrip;
class CInfoTextWindow;
class CListCtrl;
struct InfoItem;
struct InfoItemRecord;

// An information list the information browser hands the page (first present source wins: link
// records, title items, date groups).
struct InfoListDocument {
  CString name;                      // becomes the path key format
  const void* current = nullptr;     // the record last opened, or null
  const CodeInfo* code = nullptr;
  CPtrList* dateGroups = nullptr;    // InfoDateGroup*
  CPtrArray* titleItems = nullptr;   // InfoItem*; reordered newest first
  CString title;
  CString listTitle, listKind, listPathFile;
  const InfoItemRecord* links = nullptr;  // 520-byte link records
  int linkCount = 0;
};

// A chart page's information list opened in the information page (28491) at the item `current`,
// its text shown in front of the list: the list under the path key format ("%s盘后资讯路径",
// "%s分时资讯路径") for the stock. FALSE when the page cannot be opened. The items are copied first:
// the chart page may give way to the information page.
BOOL OpenInfoListInInfoPage(std::vector<InfoItem> items, size_t current, const CodeInfo& code, const CString& title,
                            LPCSTR pathKey);

// The frame's information commands reach it as the page's CInfoViewLink.
// What a page without information of its kind for the stock says.
constexpr char kNoInformationText[] = "本股暂无此类资讯。";
// What it says when it was opened without a stock (F10 over a page that has none in front).
constexpr char kNoStockText[] = "没有选定股票：在报价或分析页面选定股票后按F10，即显示其资料。";

class CViewInfo : public CViewCutPage, public CInfoViewLink {
  DECLARE_DYNCREATE(CViewInfo)
 public:
  PageViewKind GetViewKind() const override { return PageViewKind::Info; }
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
  SHORT ChangeStock(StockItemInfo* item, int lookUp, int notify, INT_PTR extra, int forceTrend) override;
  void SetItem(const StockItemInfo* item) override;
  void Redraw() override;
  void RefreshContent(int a, int b) override;
  int OnLButtonDblClk(UINT flags, CPoint point) override;
  int OnKeyDown(UINT key, UINT repeat, UINT flags) override;
  void OnContextMenuView(CWnd* window, CPoint point) override;
  void OnRButtonUp(UINT flags, CPoint point) override;
  BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
  void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
  void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
  LRESULT OnPrintMessage(WPARAM dc, LPARAM info) override;

  // Shows an information text, an HTML text or a web address; webFlag -1 lets the text decide.
  void ShowInfoPage(LPCSTR text, int webFlag, LPCSTR title);
  // Navigates the web pane (nothing when it cannot be made).
  void OpenInfoItem(LPCSTR url, int showAddressBar) override;
  void SetShowAddressBar(BOOL show);
  // The current content: the text window's text, or in web mode the page "Setting\temp.htm".
  CString GetContentText(int* webMode);
  CInfoWebLink* GetWebView();
  void Layout();
  // A title-list answer: the titles are replaced and the strip refilled (the first title opened).
  int OnInfoDataMessage(int kind, CommNotice* notice);
  // The stock has no information of the page's kind: the page says so in its text window.
  void ShowNoInformation(LPCSTR text = kNoInformationText);
  // The information kind of the list answers this page asks for (F10, intraday or after-hours).
  int GetListKind() const;
  // List-box strip: non-zero folds the strip away for the content, 0 spreads it over the page.
  int FoldTabList(int mode);
  // Shows an information list of the information browser in the list view.
  void ShowInfoDocument(const InfoListDocument& list);
  // Opens the chosen line of the list (its text is asked for and shown in front of the list).
  void OpenCurrentListItem();
  // WM_USER+10 from the list view: wParam 0x203, lParam the line's record.
  LRESULT OnListActivate(WPARAM wParam, LPARAM lParam);
  // Export kind 2 writes the text through the export worker; -1 when that fails.
  int Export(LPCSTR path, int kind, INT_PTR extra);
  // The server menu of the title strip: its items, and the choice of item id (1024 the settings).
  BOOL BuildServerMenu(CMenu& menu);
  void OnServerChoice(int id);

  int IsWebMode() const { return m_nWebMode; }
  int GetInfoKind() const { return m_nInfoMode; }
  void SetInfoKind(int kind) { m_nInfoMode = kind; }
  CWnd* GetTextWindow() const;
  CTitleStrip* GetTitleStrip() const { return m_pStrip; }
  CListCtrl* GetListView() const { return m_pList; }
  BOOL IsListMode() const { return m_bListMode; }
  BOOL IsPrinting() const { return m_bPrinting; }
  const CString& GetPathKey() const { return m_strPathKey; }
  const CString& GetPageTitle() const { return m_strPageTitle; }
  const CPtrArray& GetTitleItems() const { return m_titleItems; }
  const CPtrArray& GetListRecords() const { return m_listRecords; }
  // The file an HTML text is written to: "<kind>.htm" for a positive kind, else "content.htm".
  static CString PageFileName(int kind);
  static BOOL IsHtmlText(const CString& text);
  static BOOL IsAddressText(const CString& text);
  // "%04d年%02d月%02d日" and "%02d:%02d:%02d" of packed values, empty for 0.
  static CString FormatListLine(int date, int time, LPCSTR title);

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT type, int cx, int cy);
  void OnDestroy();
  // Tab from the frame (flags 0xFFFF) goes to the title strip.
  void OnChar(UINT key, UINT repeat, UINT flags);
  LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  LRESULT OnStripNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnFoldTabList(WPARAM mode, LPARAM) { return FoldTabList((int)mode); }
  void OnTextCommand(UINT id);
  void OnIgnoredCommand(UINT) {}
  void OnUpdateIgnored(UINT, CCmdUI*) {}
  void OnPrintPreview();
  void OnListItemActivate(NMHDR* header, LRESULT* result);

 protected:
  DECLARE_MESSAGE_MAP()
  void CreateChildren();
  void CreateListView();
  void DestroyStrip();
  void FreeTitleItems();
  void FreeListRecords();
  void FillTitleStrip(BOOL open);
  void OpenSelectedTitle();
  void ResetTitles(BOOL keep);
  void ToggleListFocus();
  // Collects this view's request and sends it through the active page frame.
  BOOL SendOwnRequest();
  void UpdateCaption();
  const InfoItem* SelectedTitle();
  BYTE* BuildEntryRequest(const StockItemInfo* target, int serial, SHORT* length);
  BOOL AddListLine(const CString& line, const void* record, int size, int image);

  CTitleStrip* m_pStrip = nullptr;
  BOOL m_bStripFolded = FALSE;  // a list-box strip gives the page to the content
  CInfoTextWindow* m_pText = nullptr;
  CString m_strPageTitle;
  BYTE m_bPrinting = 0;
  CViewCutPage* m_pWeb = nullptr;
  CInfoWebLink* m_pWebLink = nullptr;
  int m_nWebMode = 0;
  int m_nRememberedTitle = -1;
  CPtrArray m_titleItems;
  CString m_strPathKey = "%sF10资讯路径";
  int m_bShowAddressBar = 1;
  CString m_strLastWebAddress;
  int m_nInfoMode = 0;
  BYTE m_bListMode = 0;
  CListCtrl* m_pList = nullptr;
  CWnd* m_pListFocus = nullptr;
  const void* m_pCurrentRecord = nullptr;
  CPtrArray m_listRecords;
  CStockInfo* m_pListStock = nullptr;
  CString m_strListTitle, m_strListKind, m_strListPathFile;
};

// What the information view asks of its web pane: the tab-hosting browser view when the program
// has one, else the plain pane below.
class CInfoWebLink {
 public:
  virtual ~CInfoWebLink() = default;
  virtual void OpenUrl(LPCSTR url) = 0;
  // The address a stock change formats: the pane's relation or the address it was given.
  virtual CString GetAddress() = 0;
  virtual void SetAddressBar(BOOL show) = 0;
  // The browser view shown (null before a page exists).
  virtual CHtmlView* GetHtmlView() = 0;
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
class CInfoWebPane : public CViewCutPage, public CInfoWebLink {
  DECLARE_DYNCREATE(CInfoWebPane)
 public:
  ~CInfoWebPane() override;
  void OnInitialUpdate() override {}
  void OnDraw(CDC*) override {}
  // Does nothing when the address is already shown, unless it names a local page (the view
  // writes its HTML texts to the same file, so the page is read again).
  void OpenUrl(LPCSTR url) override;
  CString GetAddress() override { return m_strAddress; }
  void SetAddressBar(BOOL show) override;
  BOOL HasAddressBar() const { return m_bAddressBar; }
  CHtmlView* GetHtmlView() override { return m_pHtml; }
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
