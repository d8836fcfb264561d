#pragma once
// The information-mine browser ("资讯浏览"): a list of information titles over a page that shows
// the chosen item. Charts, the page frame's information menus, the information search and the
// trees open it with a list; picking a title asks the information server for the item's text.
// While open and not minimised it asks for the special-information list every ten seconds.
#include "info/browse/Records.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

#include <memory>
#include <vector>

class CInfoPageView;
class CStockInfo;
struct CommNotice;

enum : UINT {
  IDD_INFO_BROWSER = 10034,
  IDD_INFO_BROWSER_FORM = 30872,  // the same browser as a child form filling a page
  IDC_INFO_TITLE_LIST = 10158,
  IDC_INFO_CAPTION = 10283,
  ID_BROWSE_ADD_FAVORITE = 32881,
  ID_BROWSE_SAVE_AS = 32882,
  ID_BROWSE_OPEN_IN_BROWSER = 32883,
  ID_BROWSE_CLEAR = 32884,
  ID_BROWSE_SEARCH = 32885,
};
// Sources of a list (the mode of ShowInfoList).
enum : BYTE { INFO_MODE_QUIET = 0, INFO_MODE_EMPTY = 2, INFO_MODE_SHOW = 45, INFO_MODE_NEWS_TEXT = 254,
              INFO_MODE_NEWS_ADDRESS = 255 };

// The twelve values of a list to show, in the order the callers pass them.
struct InfoListSource {
  CString sourceName;
  const void* select = nullptr;           // record to select
  const CStockInfo* stock = nullptr;
  CPtrList* dayGroups = nullptr;          // InfoDateGroup*, reordered newest first
  const CPtrArray* titles = nullptr;      // InfoTitle* (InfoItem*)
  CString windowTitle;
  CString sourceFile, sourceKey, treeFile;
  const InfoFileRecord* records = nullptr;
  int recordCount = 0;
  BYTE mode = INFO_MODE_SHOW;
};

class CDlgZarnetDataBrowse : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDlgZarnetDataBrowse)
 public:
  CDlgZarnetDataBrowse(CWnd* parent, CTevBaseDialog** selfSlot, const void* select,
                       UINT templateId = IDD_INFO_BROWSER);
  ~CDlgZarnetDataBrowse() override;

  void ShowInfoList(const InfoListSource& list);
  void ShowTitles(const InfoListSource& list) { ShowInfoList(list); }
  // The child form of a page (no caption, no placement of its own).
  BOOL IsPageForm() const { return m_nTemplate == IDD_INFO_BROWSER_FORM; }
  // The page view that embeds the form, or null for the floating window.
  CWnd* m_pOwnerPage = nullptr;
  // Rows from the stored titles sorted by a column (0 title, 1 author, 2 source, 3 level).
  void FillTitleRows(int column, int direction, BOOL noReselect);
  void ClearTitles();
  void SetCurrentItem(const InfoTitle* item);
  int RequestAttachment(int code, int number);
  void AddToFavorites(int row);
  void SaveItemAs(const InfoTitle* record);
  // Asks for the item of a row as a click does.
  void OpenRow(int row);
  // The news text of an address, fetched on a worker; the text goes to the window as news text.
  struct NewsFetch;
  static void FetchNewsThread(HWND window, std::shared_ptr<NewsFetch> fetch);
  // The address whose news is being fetched (empty: none).
  const CString& GetNewsAddress() const { return m_newsAddress; }

  CListCtrl& GetTitleList() { return m_list; }
  // The record a row shows (the list holds no data of its own: it asks for what it draws).
  const void* GetRowRecord(int row) const;
  CInfoPageView* GetPageView() const { return m_pPage; }
  const CString& GetCaptionText() const { return m_caption; }
  const InfoTitle* GetCurrentItem() const { return m_pCurrent; }
  const CString& GetSourceFile() const { return m_sourceFile; }
  int GetAttachmentCount() const { return (int)m_attachments.size(); }
  // The last attachment received, waiting for the user to save it.
  const CString& GetLastAttachmentName() const { return m_lastAttachment; }
  const CByteArray& GetLastAttachmentData() const { return m_attachmentData; }
  // Deletes the selected rows (1) or all rows (2) of the item file on display; 1 when done.
  int DeleteFileRows(int choice);
  // Attachments are kept without the save dialog (for callers that save them themselves).
  BOOL m_bQuietAttachments = FALSE;

  BOOL m_bPageView = TRUE;   // the page shows under the list
  BOOL m_bListShown = TRUE;
  int m_nListMode = 1;       // -2: rows of news text held in memory
  CString m_headerSuffix;

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override {}
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnSize(UINT type, int cx, int cy);
  BOOL OnEraseBkgnd(CDC* dc);
  void OnTimer(UINT_PTR id);
  void OnDestroy();
  void OnColumnClick(NMHDR* header, LRESULT* result);
  void OnRowChanged(NMHDR* header, LRESULT* result);
  void OnGetRowInfo(NMHDR* header, LRESULT* result);
  void OnDeleteAllRows(NMHDR* header, LRESULT* result);
  void OnToolCommand(UINT id);
  LRESULT OnOpenItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnClickUrl(WPARAM wParam, LPARAM lParam);
  LRESULT OnNewsFetched(WPARAM wParam, LPARAM lParam);

 private:
  void RecalcLayout();
  void LoadPlacement();
  void SavePlacement();
  void OnListTimer();
  void ShowNewsText(const CString& text);
  void TakeItemText(const BYTE* body, int length);
  void TakeAttachment(const BYTE* body, int length);
  void MarkRead(const InfoTitle* record, int row);
  void SetCaption(const CString& text);
  int SelectedRow() const;
  CWnd* Tool(int index);
  BOOL SendInfoRequest(BYTE* packet, WORD length, int flags);
  void ClearPage();

  // Rows are kept here and the list is told only their count, so that filling costs no per-row
  // insertion; it asks for the texts and images of the rows it draws.
  struct TitleRow {
    void* record;
    CString text;
    int image;
  };
  int AddRow(CString text, int image, void* record);
  void ShowRows();
  void ClearRows();

  UINT m_nTemplate = IDD_INFO_BROWSER;
  CListCtrl m_list;
  std::vector<TitleRow> m_rows;
  CStatic m_captionCtrl;
  CImageList m_images;
  CInfoPageView* m_pPage = nullptr;
  const void* m_pSelect;
  std::vector<InfoAttachRecord> m_attachments;
  int m_nAttachment = -1;
  CByteArray m_sortDirections;
  int m_bAutoSelect = 0;
  CMapStringToPtr m_readMarks;
  CPtrArray m_titles;                  // owned copies: InfoTitle (256) or InfoFileRecord (520)
  BOOL m_bFileRecords = FALSE;
  const InfoTitle* m_pCurrent = nullptr;
  CodeInfo m_code{};
  BOOL m_bHasStock = FALSE;
  CString m_sourceName, m_sourceFile, m_sourceKey, m_treeFile;
  CString m_caption;
  CString m_lastAttachment;
  BOOL m_bFirstLayout = TRUE;
  int m_place[8] = {};
  int m_nLevelColumn = 0;
  std::vector<CString> m_newsBodies;
  // The source strings and stock of the item on display, for its attachments.
  CString m_requestLink[4];
  CodeInfo m_requestCode{};
  BOOL m_bRequestCode = FALSE;
  CString m_lastPageFile;
  CByteArray m_attachmentData;
  CString m_newsAddress;
  std::shared_ptr<NewsFetch> m_pNewsFetch;
};

// The global browser window, or null.
CDlgZarnetDataBrowse* GetInfoBrowser();
// Shows a list in the global browser (made on first use); returns it.
CDlgZarnetDataBrowse* ShowInfoBrowserDialog(CWnd* parent, const InfoListSource& list);
// The same, or in the page frame's own page view when ownView is set.
CWnd* ShowInfoBrowser(CWnd* parent, const InfoListSource& list, BOOL ownView);
// The row the information pop-up asks the next special list to select, -1 for none.
int& InfoBrowserPreselect();
// Offers the browser (and the page frame's default list handling) an answer of the page frame;
// TRUE when it was taken.
BOOL DispatchToInfoBrowser(CommNotice* notice, WPARAM flag);

// Read marks: the keys of the items opened in one information column.
CString GetInfoTempFolder(int number, const CString& name);
int LoadReadMarks(CMapStringToPtr& map, int service, const CString& server);
int MarkItemRead(const CString& key, int service, const CString& server);
// The favourites file "最近收藏.fav".
CString GetFavoritesFile();
