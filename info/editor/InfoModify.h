#pragma once
// The information maintenance dialog "资讯维护": reviewers list the items authors submitted (one
// category or all), filter them, read an item with its attachments, and review, return, revoke,
// delete, restore or re-level items; state changes go to the server as 0x0C08, reviewed and
// returned copies as 0x0C06. What the dialog may do is the account's rights class.
#include "info/web/InfoPublish.h"
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevListCtrlBase.h"

#include <functional>
#include <map>
#include <vector>

class CInfoEditorPane;

// A code's name and its place in the answer that named it (combo order).
struct InfoModifyName {
  int position = 0;
  CString name;
};
using InfoModifyNames = std::map<int, InfoModifyName>;

enum : UINT {
  IDD_INFO_MODIFY = 10267, IDR_INFO_MODIFY_MENU = 31914,
  IDC_MOD_ITEMS = 10381, IDC_MOD_ATTACHMENTS = 10391, IDC_MOD_CATEGORY = 10393, IDC_MOD_REFRESH = 17,
  IDC_MOD_RETURN = 10399, IDC_MOD_REVIEW = 10386, IDC_MOD_REVOKE = 10390, IDC_MOD_STARS = 10397,
  IDC_MOD_SET_STAR = 10398, IDC_MOD_ROLE = 10401, IDC_MOD_NAME = 10402, IDC_MOD_UNREVIEWED = 10410,
  IDC_MOD_DELETED = 10411, IDC_MOD_VOIDED = 10412, IDC_MOD_BY_DATE = 10133, IDC_MOD_FROM = 10408, IDC_MOD_TO = 10409,
  IDC_MOD_BY_AUTHOR = 10134, IDC_MOD_AUTHOR = 10388, IDC_MOD_BY_REVIEWER = 10137, IDC_MOD_REVIEWER = 10394,
  IDC_MOD_BY_LEVEL = 10135, IDC_MOD_LEVEL = 10392, IDC_MOD_BY_DEPARTMENT = 10136, IDC_MOD_DEPARTMENT = 10396,
  IDC_MOD_BY_KEYWORD = 10138, IDC_MOD_KEYWORD = 10405, IDC_MOD_EDITOR = 10416, IDC_MOD_TEXT = 10387,
  IDC_MOD_EXIT = 2, IDC_MOD_DELETE = 10384, IDC_MOD_DELETE_ALL = 10389, IDC_MOD_RESTORE = 10395,
  IDC_MOD_UPLOAD = 19, IDC_MOD_SAVE_TEXT = 20, IDC_MOD_SAVE_ATTACHMENTS = 21, IDC_MOD_DOWNLOAD = 22
};
// Menu commands the dialog takes.
enum : UINT {
  ID_MOD_REFRESH = 33326, ID_MOD_DELETE = 33330, ID_MOD_DELETE_ALL = 33331, ID_MOD_TOOLBAR = 33340,
  ID_MOD_REVIEW = 33341, ID_MOD_REVOKE = 33343, ID_MOD_SAVE_TEXT = 33345, ID_MOD_UPLOAD = 33346,
  ID_MOD_CLOSE = 33363, ID_MOD_SAVE_ATTACHMENTS = 33370
};
// Rights classes: the top four bits of the account's rights word.
enum : DWORD { MOD_RIGHT_ALL = 0x10000000, MOD_RIGHT_REVIEW = 0x20000000, MOD_RIGHT_PUBLISH = 0x40000000, MOD_RIGHT_DELETE = 0x80000000 };

// The information-service account the dialog works for. The rights word comes from the
// profile's "UserData" / "InfoRights" (hexadecimal); a word without class bits grants nothing.
struct InfoModifyAccount {
  int userId = 0;
  int department = 0;
  DWORD rights = 0;
  CString userName;
  int starLevels = 0;  // nonzero: star levels are in use
  int grade = 0;       // the head office's department
  DWORD RightsClass() const { return rights & 0xF0000000u; }
  BOOL IsHeadOffice() const { return department == grade; }
  BOOL HasGrade(int value) const { return value == grade; }
  BOOL IsOwnDepartment(int value) const { return value == department; }
};
InfoModifyAccount ReadInfoModifyAccount();

// Which controls the rights class enables (enable = e): the ids enabled, disabled, and the
// department filter forced on. Pure, so the table can be checked without a window.
struct InfoModifyEnabling {
  std::vector<UINT> enabled, disabled;
  BOOL departmentForced = FALSE;
};
InfoModifyEnabling ComputeInfoModifyEnabling(DWORD rightsClass, BOOL headOffice, BOOL enable, BOOL byDate);

// The filter of the item list, as read from its controls.
struct InfoModifyFilter {
  BOOL hideReviewed = FALSE, showDeleted = FALSE, showVoided = FALSE;
  BOOL byDate = FALSE;
  int today = 0, from = 0, to = 0;  // YYYYMMDD
  BOOL byAuthor = FALSE, byReviewer = FALSE, byLevel = FALSE, byDepartment = FALSE;
  int author = -1, reviewer = -1, level = -1, department = -1;  // -1: no selection
  BOOL byKeyword = FALSE;
  CString keyword;
};
// Whether the record passes the filter for the account.
BOOL PassesInfoModifyFilter(const InfoTitle& record, const InfoModifyFilter& filter, const InfoModifyAccount& account);

// The item text of a list row: "%04d年..." of the attachment's id as a local time, name and size.
CString InfoModifyAttachmentRowText(const InfoAttachment& attachment);
// A server-given attachment name made a bare file name (no folder part, nothing a name may not hold).
CString SafeAttachmentFileName(const CString& name);

class CInfoModify : public CTevBaseDialog {
  DECLARE_DYNAMIC(CInfoModify)
 public:
  CInfoModify(CWnd* parent, CInfoModify** ownerSlot, const InfoModifyAccount& account);
  ~CInfoModify() override;

  // What leaves the dialog: every packet goes through here (the page frame's information link
  // unless a test puts its own sink in).
  std::function<void(const BYTE* packet, int length)> sendPacket;
  // Message boxes: the answer (IDOK, IDYES, IDNO); a test may answer in place of the user.
  std::function<int(const CString& text, UINT flags)> messageHook;
  // The file a save dialog picks (empty: cancelled); a test may pick in place of the user.
  std::function<CString(const CString& defaultName)> pickSavePath;
  // The clock of published copies (a time value); a test may fix it.
  std::function<time_t()> clock;
  // The reason of a return, asked with the input dialog (the text given is its start); FALSE
  // when the user cancels. A test may answer in place of the user.
  std::function<BOOL(CString& reason)> askReason;
  // Whether the information connection is up (a test may say so).
  std::function<BOOL()> hasConnection;

  int ShowMessage(const CString& text, UINT flags = MB_OK, LPCSTR caption = nullptr);

  // The list.
  void Refresh();
  int RequestList();
  int OnListAnswer(const BYTE* answer, int length);
  void SortAndFill();
  InfoModifyFilter ReadFilter() const;
  void LoadEntry(InfoListEntry* entry);
  int OnItemTextAnswer(const BYTE* answer, int length);
  void OnTextAnswer(const BYTE* answer, int length);
  LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  LRESULT OnListMessage(WPARAM code, LPARAM data);
  // Asks the station for the categories, operators and departments.
  void RequestLists();

  // Attachments.
  void ClearAttachments();
  void ListAttachments();
  void OnDownloadAttachments();
  int OpenOrRequestAttachment(int row);
  int OnAttachmentAnswer(const BYTE* answer, int length);
  void OnSaveAttachments();

  // Rights, rules and commands.
  void EnableControlsByRights(BOOL enable);
  BOOL CanReview(const InfoTitle& record, DWORD rights = 0);
  BOOL CanRevoke(const InfoTitle& record, DWORD rights = 0);
  BOOL CanDelete(const InfoTitle& record, DWORD rights = 0);
  BOOL CanRestore(const InfoTitle& record, DWORD rights = 0);
  void DoItemCommand(UINT id);

  // Seen by tests.
  const std::vector<InfoListEntry*>& Entries() const { return m_entries; }
  const std::vector<InfoAttachment*>& Attachments() const { return m_attachments; }
  const InfoTitle* CurrentItem() const { return m_current; }
  const InfoListEntry* ShownEntry() const { return m_shown; }
  BOOL IsDownloadingAll() const { return m_downloadAll; }
  int DownloadIndex() const { return m_downloadIndex; }
  CTevListCtrlBase& ItemList() { return m_itemList; }
  CTevListCtrlBase& AttachmentList() { return m_attachmentList; }
  CInfoEditorPane* Editor() const { return m_editor; }
  // The body shown (the editor's document when there is an editor).
  CString GetBodyHtml() const;
  void SetBodyHtml(const CString& html);
  const InfoModifyAccount& Account() const { return m_account; }

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnDestroy();
  void OnCategoryChange();
  void OnKeywordCheck();
  void OnDateCheck();
  void OnItemListCustomDraw(NMHDR* header, LRESULT* result);
  void ToggleToolbar();
  void SetupLists();
  void SetupEditor();
  void ReleaseEditor();
  // Fills a map from an answer's rows (code, name before "|") and a combo from the map; selects
  // the entry of `select` when the map has it.
  void FillNamesCombo(InfoModifyNames& names, const CStringArray& codes, const CStringArray& texts, UINT comboId, int select);
  // The publishing copy of a record with the shown body; empty when it cannot be built.
  std::vector<BYTE> BuildCopy(const InfoTitle& record, int copyState, const CString& body) const;
  CString BodyWithStamps(BOOL bstr) const;
  void ReviewPublish();
  void ReturnItem();
  void SaveContent();
  BOOL StartChainForCommand();
  int SelectedRowsOrNone(std::vector<int>& rows) const;
  InfoListEntry* EntryOfRow(int row) const;
  void SendBuilt(const std::vector<BYTE>& packet);
  void SendState(const InfoListEntry& entry);
  int FindEntryRow(const InfoListEntry* entry) const;

  InfoModifyAccount m_account;
  InfoModifyNames m_serviceMap, m_categoryMap;
  std::map<int, int> m_serviceDetail;  // service -> category
  CStringArray m_rankRows1, m_rankRows2;
  InfoModifyNames m_operatorMap, m_departmentMap, m_rankMap, m_starMap;
  int m_userId = 0, m_department = 0;
  DWORD m_rightsClass = 0;
  CInfoModify** m_ownerSlot = nullptr;
  std::vector<InfoListEntry*> m_entries;
  BOOL m_downloadAll = FALSE;
  int m_downloadIndex = 0;
  CTevListCtrlBase m_itemList, m_attachmentList;
  const InfoTitle* m_current = nullptr;
  const InfoListEntry* m_shown = nullptr;    // the entry whose body the dialog shows
  const InfoListEntry* m_pending = nullptr;  // the entry whose body was asked for last
  std::vector<InfoAttachment*> m_attachments;
  InfoStamp m_firstStamp, m_secondStamp;
  CStatic m_placeholder;
  CInfoEditorPane* m_editor = nullptr;  // the editor with its toolbar; null while none is bound
  CRect m_editorRect;
  int m_bandTop = 0, m_editorTop = 0;
  CString m_body;  // the body while there is no editor
};

// Opens the dialog for the logged-in account over the parent; null (and a message) without rights.
CInfoModify* ShowInfoModifyDialog(CWnd* parent);
// The maintenance dialog that is open, if any.
CInfoModify* GetInfoModifyDialog();
// Registers the dialog's template (done by the constructor; tests may call it first).
void RegisterInfoModifyTemplate();
