#pragma once
// The publishing dialog "资讯录入": title, category, star level and byline of a new information
// item, its text and up to four attachments; the account's own items with their review states.
#include "info/browse/InfoTitles.h"
#include "info/web/InfoPublish.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

#include <vector>

class CInfoEditorPane;

enum : UINT {
  IDD_INFO_SEND = 10196, IDC_SEND_TITLE = 10405, IDC_SEND_CATEGORY = 10042, IDC_SEND_STAR_LABEL = 10410,
  IDC_SEND_STAR = 10045, IDC_SEND_DEPARTMENT = 10043, IDC_SEND_ROLE = 10044, IDC_SEND_BYLINE = 10040,
  IDC_SEND_EDITOR = 10415, IDC_SEND_CLEAR = 4, IDC_SEND_EXPORT = 8, IDC_SEND_SUBMIT = 1, IDC_SEND_REVIEW = 5, IDC_SEND_EXIT = 2,
  IDC_SEND_ATTACHMENTS = 10389, IDC_SEND_ADD = 10392, IDC_SEND_DELETE = 10391, IDC_SEND_DELETE_ALL = 10394,
  IDC_SEND_ITEMS = 10395, IDC_SEND_REFRESH = 10396, IDC_SEND_VOID = 10398, IDC_SEND_RETURNED = 10399,
  IDC_SEND_REASON = 10037, IDC_SEND_AUTO_REFRESH = 10418, IDC_SEND_AUTO_LOAD = 10420
};
// The dialog's menu bar and its commands.
enum : UINT {
  IDR_INFO_SEND_MENU = 31913, ID_SEND_IMPORT = 33305, ID_SEND_EXPORT = 33306, ID_SEND_CLEAR = 33307,
  ID_SEND_SUBMIT = 33308, ID_SEND_REVIEW = 33404, ID_SEND_ADD = 33313, ID_SEND_DELETE = 33314,
  ID_SEND_DELETE_ALL = 33315, ID_SEND_SAVE_ATTACHMENT = 33316, ID_SEND_TOGGLE_TOOLBAR = 33318, ID_SEND_EXIT = 33319
};
constexpr int SEND_MAX_ATTACHMENTS = 4;
constexpr int SEND_MAX_ATTACHMENT_BYTES = 4194304;
constexpr int SEND_MAX_TITLES = 20;
// Rights classes of the information account.
enum : DWORD { INFO_RIGHT_ALL = 0x10000000, INFO_RIGHT_REVIEW = 0x20000000, INFO_RIGHT_PUBLISH = 0x40000000, INFO_RIGHT_DELETE = 0x80000000 };

// The account the dialog publishes as: its number, department and rights-and-level word. The
// rights come from "UserData"/"InfoRights" of the profile (hexadecimal); none grants nothing.
struct InfoPublishAccount {
  int author = 0;
  int department = 0;
  DWORD rights = 0;
  CString name;
};
InfoPublishAccount ReadInfoPublishAccount();

class CInfoSend : public CTevBaseDialog {
  DECLARE_DYNAMIC(CInfoSend)
 public:
  explicit CInfoSend(CWnd* parent);
  ~CInfoSend() override;

  // Adds a file's bytes as an attachment (what picking a file does); FALSE when refused.
  BOOL AddAttachment(LPCSTR name, const std::vector<BYTE>& bytes);
  void ClearAttachments();
  // Builds and sends the publish request; FALSE when something stopped it.
  BOOL Publish();
  // The request Publish sends, for the current contents.
  std::vector<BYTE> BuildPublishBody(InfoTitle* titleOut);
  void OnTitleKillFocus();
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  int OnItemListAnswer(const BYTE* answer, int length);
  int RequestItemList();
  void SortAndFillItemList(int column, BOOL descending);
  void ShowReturnedCount();
  // Opens an item of the list for rework: its text and attachments are asked for (WM_USER + 10
  // code 515 of the item list); a null entry forgets the opened item.
  void OpenEntry(const InfoListEntry* entry);
  LRESULT OnListMessage(WPARAM code, LPARAM data);
  int OnItemTextAnswer(const BYTE* answer, int length);
  int OpenOrRequestAttachment(int row);
  void DownloadAllAttachments();
  int OnAttachmentAnswer(const BYTE* answer, int length);
  const InfoTitle* CurrentItem() const { return m_current; }
  int DownloadRow() const { return m_downloadRow; }
  BOOL IsDownloadingAll() const { return m_downloadingAll; }
  const std::vector<InfoAttachment*>& Attachments() const { return m_attachments; }
  const std::vector<InfoListEntry*>& Entries() const { return m_entries; }
  int UsedBytes() const { return m_usedBytes; }
  const CStringArray& TitleHistory() const { return m_titleHistory; }
  BOOL IsAwaitingAcknowledgement() const { return m_awaitingAck; }
  void SetAccount(const InfoPublishAccount& account) { m_account = account; }
  // The text standing for the body (the editor's HTML).
  void SetBodyText(LPCSTR text);
  CString GetBodyText() const;
  CTevBaseDialog* m_selfSlot = this;
  // The HTML editor with its toolbar over the text area; null while no editor is bound.
  CInfoEditorPane* EditorPane() const { return m_editorPane; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void PostNcDestroy() override;
  void OnSubmit();
  void OnClearContent();
  // 导出文件: the editor cleans its document and saves it where the user says.
  void OnExportContent();
  // 导入文件: a file the user picks becomes the editor's document.
  void OnImportContent();
  // 另存附件: the selected attachment, when its bytes are here, is written where the user says.
  void OnSaveAttachment();
  // 隐藏/显示工具条: the editor's toolbar goes and comes back, every dialog taking turns.
  void OnToggleToolbar();
  void OnReviewCommand();
  void OnAddAttachment();
  void OnDeleteAttachments();
  void OnExit();
  void OnRefresh();
  void OnVoidItem();
  void OnAutoRefresh();
  void OnTitleKillFocusNotify();
  void OnTimer(UINT_PTR id);
  void OnItemListCustomDraw(NMHDR* header, LRESULT* result);
  void OnDestroy();
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnEditorButton(UINT id);
  void CreateEditorPane();
  void FillAttachmentRows();
  void LoadTitleHistory();
  void SaveTitleHistory();

  InfoPublishAccount m_account;
  CStringArray m_titleHistory;
  CodeNameMap m_starMap;
  std::vector<InfoListEntry*> m_entries;
  std::vector<InfoAttachment*> m_attachments;
  int m_usedBytes = 0;
  InfoStamp m_byline, m_secondStamp;
  UINT_PTR m_refreshTimer = 0;
  BOOL m_awaitingAck = FALSE;
  const InfoTitle* m_current = nullptr;  // the opened item's title (in m_opened), when it has parts
  InfoListEntry m_opened;
  BOOL m_downloadingAll = FALSE;
  int m_downloadRow = 0;
  int m_markedRow = -1;  // the attachment row an attachment answer is stored into
  CComboBox m_titleBox, m_categoryBox, m_starBox, m_roleBox;
  CListCtrl m_attachmentList;
  CListCtrl m_itemList;
  CInfoEditorPane* m_editorPane = nullptr;
};

// What "审核界面" opens for an account with rights (the maintenance dialog, bound by the program).
void SetInfoReviewOpener(void (*open)(CWnd* parent));

// The publishing dialog opened last, while its window lives.
CInfoSend* GetLastInfoSend();
// Command 28694: opens a publishing dialog over the parent (it deletes itself when closed).
CInfoSend* ShowInfoPublishDialog(CWnd* parent);
// Writes the categories into "Setting\ServiceTree.ini".
void WriteServiceCategories(const std::vector<int>& categories);
// The open-file dialog for an attachment: the file's bytes (at most one byte beyond the space of
// all attachments) and its name; FALSE when nothing usable was picked.
BOOL PickAttachmentFile(CWnd* owner, std::vector<BYTE>& bytes, CString& name);
// The text colour of an item row by its state bits (COLORREF).
COLORREF InfoItemStateColor(int state);
// A picked file's checks: program files and empty files are refused.
BOOL IsAcceptableAttachmentName(LPCSTR name);
