/*
 * Runs the dialog in which an author writes an item, adds attachments, publishes it and follows
 * the state of earlier items. Requests are answered later through OnCommData, which sorts the
 * answers by type into the item list, the opened item's text or an attachment. OpenEntry starts
 * that chain: the text is requested first, its answer lists the attachments, and these are fetched
 * one after another. m_opened owns the title in use, m_current points into it, and m_markedRow
 * names the attachment the next answer fills. ShowInfoPublishDialog registers the window for these
 * answers once it exists.
 */
#include "info/web/InfoSend.h"

#include "info/web/InfoEditorPane.h"

#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/FileRoutines.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "market/CommDataManager.h"
#include "market/Packets.h"
#include "pageframe/QvChildFrame.h"
#include "mfc/FileDialog.h"
#include "win32/Resources.h"
#include "foundation/TextRoutines.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr UINT_PTR kSendRefreshTimer = 0x5E4D;
CInfoSend* g_lastInfoSend = nullptr;
// Stands between the saved titles in the profile; LoadTitleHistory and SaveTitleHistory must use
// the same one.
constexpr char kTitleSeparator[] = ";,?.";
// An attachment of this name is treated apart: it is left out when publishing, it need not be
// downloaded for that, and its content is shown in the reason line.
constexpr char kReturnNote[] = "资讯退回信息.TXT";
// The editor toolbar's action that cleans the document and saves it to a file.
constexpr int kEditorSaveCommand = 33;

const DialogItem kInfoSendItems[] = {
    {WC_STATIC, -1, 7, 9, 28, 9, SS_LEFT, "标题："},
    {WC_COMBOBOX, IDC_SEND_TITLE, 36, 7, 230, 120, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 274, 9, 28, 9, SS_LEFT, "栏目："},
    {WC_COMBOBOX, IDC_SEND_CATEGORY, 302, 7, 80, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, IDC_SEND_STAR_LABEL, 388, 9, 28, 9, SS_LEFT, "星级："},
    {WC_COMBOBOX, IDC_SEND_STAR, 416, 7, 60, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 27, 36, 9, SS_LEFT, "营业部："},
    {WC_COMBOBOX, IDC_SEND_DEPARTMENT, 44, 25, 90, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_DISABLED, ""},
    {WC_COMBOBOX, IDC_SEND_ROLE, 140, 25, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_EDIT, IDC_SEND_BYLINE, 194, 25, 80, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_EDIT, IDC_SEND_EDITOR, 7, 44, 456, 190, ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"SysListView32", IDC_SEND_ATTACHMENTS, 470, 64, 132, 50, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER, ""},
    {WC_BUTTON, IDC_SEND_ADD, 470, 118, 42, 14, WS_TABSTOP, "添加附件"},
    {WC_BUTTON, IDC_SEND_DELETE, 515, 118, 42, 14, WS_TABSTOP, "删除"},
    {WC_BUTTON, IDC_SEND_DELETE_ALL, 560, 118, 42, 14, WS_TABSTOP, "批量删除"},
    {"SysListView32", IDC_SEND_ITEMS, 470, 138, 132, 62, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER, ""},
    {WC_STATIC, IDC_SEND_RETURNED, 470, 203, 132, 9, SS_LEFT, ""},
    {WC_BUTTON, IDC_SEND_REFRESH, 470, 216, 42, 14, WS_TABSTOP, "刷新"},
    {WC_BUTTON, IDC_SEND_VOID, 515, 216, 42, 14, WS_TABSTOP, "作废资讯"},
    {WC_BUTTON, IDC_SEND_AUTO_REFRESH, 560, 218, 46, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "自动刷新"},
    {WC_EDIT, IDC_SEND_REASON, 7, 238, 456, 14, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, ""},
    {WC_BUTTON, IDC_SEND_AUTO_LOAD, 470, 240, 60, 10, BS_AUTOCHECKBOX, "自动加载资讯"},
    {WC_BUTTON, IDC_SEND_CLEAR, 7, 258, 50, 14, WS_TABSTOP, "清空内容"},
    {WC_BUTTON, IDC_SEND_EXPORT, 62, 258, 50, 14, WS_TABSTOP, "导出文件"},
    {WC_BUTTON, IDC_SEND_SUBMIT, 426, 258, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "递交审核"},
    {WC_BUTTON, IDC_SEND_REVIEW, 482, 258, 50, 14, WS_TABSTOP, "审核界面"},
    {WC_BUTTON, IDC_SEND_EXIT, 552, 258, 50, 14, WS_TABSTOP, "退出"},
};

const platform::MenuEntry kInfoSendMenu[] = {
    {MF_POPUP, 0, "内容操作"},
    {MF_STRING, ID_SEND_IMPORT, "导入文件"},
    {MF_STRING, ID_SEND_EXPORT, "导出文件"},
    {MF_STRING, ID_SEND_CLEAR, "清除内容"},
    {MF_STRING, ID_SEND_SUBMIT, "递交审核"},
    {MF_STRING, ID_SEND_REVIEW, "信息审核"},
    {MF_END, 0, nullptr},
    {MF_POPUP, 0, "附件控制"},
    {MF_STRING, ID_SEND_ADD, "添加附件"},
    {MF_STRING, ID_SEND_DELETE, "删除附件"},
    {MF_STRING, ID_SEND_DELETE_ALL, "删除所有"},
    {MF_STRING, ID_SEND_SAVE_ATTACHMENT, "另存附件"},
    {MF_END, 0, nullptr},
    {MF_STRING, ID_SEND_SUBMIT, "递交审核"},
    {MF_STRING, ID_SEND_REVIEW, "资讯维护"},
    {MF_STRING, ID_SEND_TOGGLE_TOOLBAR, "隐藏/显示工具条"},
    {MF_STRING, ID_SEND_EXIT, "退出"},
};

// The constructor calls this inside the argument of its base class, so the template is there
// before the base class is given its id. Later dialogs find the template and return at once. The
// menu is registered only where the program has no menu resource with that id.
void RegisterInfoSendTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_SEND))) return;
  if (!::FindResource(nullptr, MAKEINTRESOURCE(IDR_INFO_SEND_MENU), RT_MENU))
    platform::RegisterMenu(IDR_INFO_SEND_MENU, kInfoSendMenu);
  static const DialogTemplate templates[] = {
      {IDD_INFO_SEND, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 610, 280, "资讯录入",
       kInfoSendItems, (int)std::size(kInfoSendItems), "宋体", 9, 0, nullptr, IDR_INFO_SEND_MENU},
  };
  platform::RegisterDialogTemplates(templates);
}

// Turns of the toolbar, shared by every publishing dialog: even hides it, odd shows it.
int g_sendToolbarTurns = 0;

// The largest file the import takes into the editor.
constexpr ULONGLONG kMaxImportBytes = 8ull * 1024 * 1024;

// A combo box of the dialog once its window is there.
CComboBox* Box(CComboBox& box) { return ::IsWindow(box.m_hWnd) ? &box : nullptr; }

CString SendProfilePath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

BOOL HasDataConnection() {
  CCommLink* link = GetCommDataManager().GetSiteLink(COMM_CLASS_INFO);
  return link && link->HasHandle();
}

// The size is shown in units of 1024 bytes, so 1536 bytes read "1.500 KB".
CString AttachmentRowText(const InfoAttachment& a) {
  CString text;
  text.Format("%s    [%.3f KB]", a.szName, a.dwSize / 1024.0);
  return text;
}


}  // namespace

// The rights are stored as hexadecimal text and parsed with base 16, while author and department
// are plain integers. A profile without these entries gives no rights, author 0 and department 1.
InfoPublishAccount ReadInfoPublishAccount() {
  InfoPublishAccount account;
  const CString file = SendProfilePath();
  account.rights = (DWORD)strtoul(ReadProfileStringCopy("UserData", "InfoRights", "0", file), nullptr, 16);
  account.author = ReadProfileIntDefault("UserData", "InfoAuthor", 0, file);
  account.department = ReadProfileIntDefault("UserData", "InfoDepartment", 1, file);
  account.name = ReadProfileStringCopy("UserData", "InfoAuthorName", "", file);
  return account;
}

// The order of the tests decides when several bits are set: voided wins over reviewed, and
// reviewed over returned. State 5 (reviewed and voided) therefore gets the voided colour. A state
// with only the deleted bit falls through to the last line.
COLORREF InfoItemStateColor(int state) {
  if (state == 0) return 0xFF7F3F;
  if (state & INFO_STATE_VOIDED) return 0x00C8C8;
  if (state & INFO_STATE_REVIEWED) return 0x64FF00;
  if (state & INFO_STATE_RETURNED) return 0x0000FF;
  return 0xFF7F00;
}

// Only the part after the last dot is compared, in upper case, so "setup.Exe" is refused. A name
// without a dot has an empty extension and is accepted; a null or empty name is not.
BOOL IsAcceptableAttachmentName(LPCSTR name) {
  CString text(name ? name : "");
  const int dot = text.ReverseFind('.');
  CString extension = dot >= 0 ? text.Mid(dot + 1) : CString();
  extension.MakeUpper();
  return !text.IsEmpty() && extension != "EXE" && extension != "COM" && extension != "BAT";
}

// An empty list leaves the stored categories as they are. Category 12 is written as key "12" with
// the value "12\12;12\%s"; the doubled percent sign keeps %s in the file. OnInitDialog reads the
// keys back into the category box, and the list request names the same section and file.
void WriteServiceCategories(const std::vector<int>& categories) {
  if (categories.empty()) return;
  const CString file = GetSpecialPath(SF_SETTING) + "ServiceTree.ini";
  WriteProfileStringValue("资讯类别", nullptr, nullptr, file);
  for (int c : categories) {
    CString key, value;
    key.Format("%d", c);
    value.Format("%d\\%d;%d\\%%s", c, c, c);
    WriteProfileStringValue("资讯类别", key, value, file);
  }
}

// In the map below, buttons and menu entries for the same action share one handler, so a change to
// a handler affects both ways in.
IMPLEMENT_DYNAMIC(CInfoSend, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CInfoSend, CTevBaseDialog)
ON_BN_CLICKED(IDC_SEND_SUBMIT, OnSubmit)
ON_COMMAND(ID_SEND_SUBMIT, OnSubmit)
ON_BN_CLICKED(IDC_SEND_CLEAR, OnClearContent)
ON_COMMAND(ID_SEND_CLEAR, OnClearContent)
ON_BN_CLICKED(IDC_SEND_REVIEW, OnReviewCommand)
ON_COMMAND(ID_SEND_REVIEW, OnReviewCommand)
ON_COMMAND(ID_SEND_IMPORT, OnImportContent)
ON_COMMAND(ID_SEND_SAVE_ATTACHMENT, OnSaveAttachment)
ON_BN_CLICKED(IDC_SEND_EXPORT, OnExportContent)
ON_COMMAND(ID_SEND_EXPORT, OnExportContent)
ON_BN_CLICKED(IDC_SEND_ADD, OnAddAttachment)
ON_COMMAND(ID_SEND_ADD, OnAddAttachment)
ON_BN_CLICKED(IDC_SEND_DELETE, OnDeleteAttachments)
ON_COMMAND(ID_SEND_DELETE, OnDeleteAttachments)
ON_BN_CLICKED(IDC_SEND_DELETE_ALL, ClearAttachments)
ON_COMMAND(ID_SEND_DELETE_ALL, ClearAttachments)
ON_BN_CLICKED(IDC_SEND_EXIT, OnExit)
ON_COMMAND(ID_SEND_EXIT, OnExit)
ON_COMMAND(ID_SEND_TOGGLE_TOOLBAR, OnToggleToolbar)
ON_BN_CLICKED(IDC_SEND_REFRESH, OnRefresh)
ON_BN_CLICKED(IDC_SEND_VOID, OnVoidItem)
ON_BN_CLICKED(IDC_SEND_AUTO_REFRESH, OnAutoRefresh)
ON_CBN_KILLFOCUS(IDC_SEND_TITLE, OnTitleKillFocusNotify)
ON_WM_TIMER()
ON_WM_DESTROY()
ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
ON_MESSAGE(WM_USER + 10, OnListMessage)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_SEND_ITEMS, OnItemListCustomDraw)
ON_COMMAND_RANGE(33372, 33402, OnEditorButton)
END_MESSAGE_MAP()

CInfoSend::CInfoSend(CWnd* parent) : CTevBaseDialog((RegisterInfoSendTemplate(), IDD_INFO_SEND), parent) {
  // Read once for the dialog's lifetime: a later change of the profile does not reach a dialog
  // that is already open.
  m_account = ReadInfoPublishAccount();
}

// The dialog owns its attachments and list entries through plain pointers, so they are freed here.
// g_lastInfoSend is cleared only if it still means this dialog, since a newer one may have taken
// its place.
CInfoSend::~CInfoSend() {
  UnregisterCommDataWindow(this);
  if (g_lastInfoSend == this) g_lastInfoSend = nullptr;
  for (InfoAttachment* a : m_attachments) delete a;
  m_attachments.clear();
  for (InfoListEntry* e : m_entries) delete e;
  m_entries.clear();
}

BOOL CInfoSend::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  CString caption;
  GetWindowText(caption);
  caption += "    账号:[" + GetLinkSiteText(nullptr) + "]名称[" + m_account.name + "]";
  SetWindowText(caption);
  // Box returns null until a combo box is attached to its window, so these calls must precede
  // LoadTitleHistory and the filling of the boxes.
  m_titleBox.SubclassDlgItem(IDC_SEND_TITLE, this);
  m_categoryBox.SubclassDlgItem(IDC_SEND_CATEGORY, this);
  m_starBox.SubclassDlgItem(IDC_SEND_STAR, this);
  m_roleBox.SubclassDlgItem(IDC_SEND_ROLE, this);
  m_titleBox.LimitText(63);
  LoadTitleHistory();
  if (auto* role = Box(m_roleBox)) {
    role->AddString("作者");
    role->AddString("编辑");
  }
  static const char* const kStars[] = {"★        ", "★★      ", "★★★    ", "★★★★  ", "★★★★★"};
  static const int kLevels[] = {0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000};
  if (auto* star = Box(m_starBox)) {
    for (int i = 0; i < 5; ++i) {
      m_starMap.SetAt(kLevels[i], CodeNameItem(i, kStars[i]));
      // The item data holds the level bit itself, which BuildPublishBody writes into the title
      // without any translation.
      star->SetItemData(star->AddString(kStars[i]), (DWORD_PTR)kLevels[i]);
    }
    // Preselects the highest star level found in the account's rights. Without such a bit nothing
    // is selected.
    const int own = GetInfoLevelMask((int)(m_account.rights & INFO_LEVEL_MASK));
    for (int i = 0; i < 5; ++i)
      if (kLevels[i] == own) star->SetCurSel(i);
  }
  // Categories: those the service named last (ServiceTree.ini), else the information tree's columns.
  if (auto* category = Box(m_categoryBox)) {
    CStringArray keys;
    ReadProfileSectionKeys("资讯类别", keys, GetSpecialPath(SF_SETTING) + "ServiceTree.ini");
    // The number in front of the key goes into the item data, and RequestItemList formats it back
    // into the key of its request.
    for (int i = 0; i < keys.GetSize(); ++i) category->SetItemData(category->AddString(keys[i]), (DWORD_PTR)atoi(keys[i]));
    if (category->GetCount() == 0)
      for (const char* name : {"要闻", "个股", "行业"}) category->SetItemData(category->AddString(name), (DWORD_PTR)category->GetCount());
    category->SetCurSel(0);
  }
  m_attachmentList.SubclassDlgItem(IDC_SEND_ATTACHMENTS, this);
  m_attachmentList.SetExtendedStyle(0x21);
  CRect r;
  m_attachmentList.GetClientRect(r);
  m_attachmentList.InsertColumn(0, "附件列表", LVCFMT_LEFT, std::max<int>(40, r.Width() - 30));
  m_itemList.SubclassDlgItem(IDC_SEND_ITEMS, this);
  m_itemList.SetExtendedStyle(0x21);
  static const char* const kColumns[] = {"标题列表", "审核状态", "退回状态", "有效状态", "营业部"};
  static const int kWidths[] = {50, 12, 12, 12, 14};
  for (int i = 0; i < 5; ++i) m_itemList.InsertColumn(i, kColumns[i], LVCFMT_LEFT, kWidths[i] * 7);
  CreateEditorPane();
  // Must come before OnAutoRefresh, which reads this box to decide whether to start the timer.
  // Opening the dialog sends no list request by itself; the first one comes with the timer or the
  // refresh button.
  CheckDlgButton(IDC_SEND_AUTO_REFRESH, BST_CHECKED);
  CenterWindow();
  OnAutoRefresh();
  ShowReturnedCount();
  return TRUE;
}

// Two different outcomes leave no pane. If none can be made, the plain text box stays in use and
// SetBodyText and GetBodyText fall back to it. If a pane exists but cannot be created in the
// window, it is deleted, an error is shown and the dialog is ended.
void CInfoSend::CreateEditorPane() {
  m_editorPane = CreateInfoEditorPane();
  if (m_editorPane == nullptr || m_editorPane->Create(this, IDC_SEND_EDITOR, 1)) return;
  delete m_editorPane;
  m_editorPane = nullptr;
  MessageBox("Error creating CHtmlEditor", "Error", MB_ICONERROR);
  EndDialog(0);
}

// The editor pane sees message 0x0363 first, but the message still goes on to the base class. The
// null test matters because messages also arrive before the pane is created and after OnDestroy
// has deleted it.
LRESULT CInfoSend::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x0363 && m_editorPane) m_editorPane->OnEditorNotify((UINT)wParam);
  return CTevBaseDialog::WindowProc(message, wParam, lParam);
}

void CInfoSend::OnEditorButton(UINT id) {
  if (m_editorPane) m_editorPane->OnButton(id);
}

void CInfoSend::SetBodyText(LPCSTR text) {
  if (m_editorPane)
    m_editorPane->SetHtml(text ? text : "");
  else
    SetDlgItemText(IDC_SEND_EDITOR, text ? text : "");
}

// The result is HTML with an editor pane and the box's plain text without one; the publishing code
// takes either as the body.
CString CInfoSend::GetBodyText() const {
  if (m_editorPane) return m_editorPane->GetHtml();
  CString text;
  GetDlgItemText(IDC_SEND_EDITOR, text);
  return text;
}

void CInfoSend::LoadTitleHistory() {
  auto* box = Box(m_titleBox);
  CString value;
  // On the first run the key does not exist yet. It is created empty, and the box stays without
  // suggestions.
  if (!ReadProfileString("SendInfoSaveTitle", "SaveTitle", value, SendProfilePath())) {
    WriteProfileStringValue("SendInfoSaveTitle", "SaveTitle", "", SendProfilePath());
    return;
  }
  CStringArray pieces;
  SplitString(value, kTitleSeparator, pieces);
  m_titleHistory.RemoveAll();
  for (int i = 0; i < pieces.GetSize() && m_titleHistory.GetSize() < SEND_MAX_TITLES; ++i) {
    CString piece = pieces[i];
    // Titles are kept in quotes in m_titleHistory and in the profile but shown without them. The
    // quotes are taken off before trimming and put back afterwards, so all entries have one form
    // and OnTitleKillFocus can compare them directly. Empty pieces, such as one in front of the
    // leading separator, are dropped.
    if (piece.Left(1) == "\"") piece = piece.Mid(1);
    if (piece.Right(1) == "\"") piece = piece.Left(piece.GetLength() - 1);
    piece.Trim();
    if (piece.IsEmpty()) continue;
    m_titleHistory.Add("\"" + piece + "\"");
    if (box) box->AddString(piece);
  }
}

// The separator stands in front of the first title and after each one. Titles A and B are stored
// as ;,?."A";,?."B";,?. and an empty history as the separator alone.
void CInfoSend::SaveTitleHistory() {
  CString value = kTitleSeparator;
  for (int i = 0; i < m_titleHistory.GetSize(); ++i) value += m_titleHistory[i] + kTitleSeparator;
  WriteProfileStringValue("SendInfoSaveTitle", "SaveTitle", value, SendProfilePath());
}

void CInfoSend::OnTitleKillFocusNotify() { OnTitleKillFocus(); }

// Moves the title just typed to the front of the history: with A, B, C stored, leaving the box
// with B gives B, A, C. The comparison respects case. An empty title changes nothing, and the
// oldest entries fall off beyond SEND_MAX_TITLES.
void CInfoSend::OnTitleKillFocus() {
  CString title;
  GetDlgItemText(IDC_SEND_TITLE, title);
  title.Trim();
  if (title.IsEmpty()) return;
  const CString quoted = "\"" + title + "\"";
  // Runs from the end because RemoveAt moves the later entries down by one.
  for (INT_PTR i = m_titleHistory.GetSize() - 1; i >= 0; --i)
    if (m_titleHistory[i] == quoted) m_titleHistory.RemoveAt(i);
  m_titleHistory.InsertAt(0, quoted);
  if (m_titleHistory.GetSize() > SEND_MAX_TITLES) m_titleHistory.SetSize(SEND_MAX_TITLES);
  if (auto* box = Box(m_titleBox)) {
    box->ResetContent();
    for (int i = 0; i < m_titleHistory.GetSize(); ++i) box->AddString(m_titleHistory[i].Mid(1, m_titleHistory[i].GetLength() - 2));
    // The list was just rebuilt, so the typed title is put back into the edit field.
    box->SetWindowText(title);
  }
  SaveTitleHistory();
}

void CInfoSend::OnSubmit() {
  // Either of the two rights is enough to publish.
  if (!(m_account.rights & (INFO_RIGHT_ALL | INFO_RIGHT_PUBLISH))) {
    MessageBox("抱歉！！你没有权限发布信息！！请与管理员联系！！", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  Publish();
}

// Builds the whole request body from what the form shows now. Without a title it returns an empty
// vector and leaves titleOut untouched, which Publish takes as a reason to stop.
std::vector<BYTE> CInfoSend::BuildPublishBody(InfoTitle* titleOut) {
  CString titleText;
  GetDlgItemText(IDC_SEND_TITLE, titleText);
  titleText.Trim();
  if (titleText.IsEmpty()) return {};
  CString text = GetBodyText();
  // The second stamp comes from an opened item and is carried over unchanged. A dialog without one
  // holds a blank stamp of kind 255, which is skipped here. The author's byline is appended after
  // it, so ParseInfoBody meets the byline first when it reads from the end.
  if (IsInfoStamp(&m_secondStamp) && m_secondStamp.kind == 2) text += m_secondStamp.ToText();
  CString role, byline;
  if (auto* box = Box(m_roleBox); box && box->GetCurSel() >= 0) box->GetLBText(box->GetCurSel(), role);
  GetDlgItemText(IDC_SEND_BYLINE, byline);
  byline.Trim();
  // A byline needs both a selected role and a name; if either is missing, none is added.
  if (!role.IsEmpty() && !byline.IsEmpty()) {
    InfoStamp stamp;
    stamp.Set(1, role, byline);
    text += stamp.ToText();
  }
  CString category;
  GetDlgItemText(IDC_SEND_CATEGORY, category);
  category.Trim();
  int level = 0;
  if (auto* star = Box(m_starBox); star && star->GetCurSel() >= 0)
    level = (int)star->GetItemData(star->GetCurSel());
  // Without a star selection the level bits of the account's rights are used, all of them and not
  // just the highest.
  if (level == 0) level = (int)(m_account.rights & INFO_LEVEL_MASK);
  // OpenEntry removes this prefix again by looking for the bracket and skipping the blank after
  // it, so the form must stay the same in both places.
  titleText = "[" + category + "] " + titleText;
  // The item's time is the local clock: the server files items by the exchange's day.
  const time_t now = _time64(nullptr);
  std::vector<const InfoAttachment*> sent;
  std::vector<int> ids;
  for (size_t i = 0; i < std::min<size_t>(m_attachments.size(), INFO_MAX_SLOTS); ++i) {
    if (CString(m_attachments[i]->szName).CompareNoCase(kReturnNote) == 0) continue;
    sent.push_back(m_attachments[i]);
    // Attachment ids are the current second plus the attachment's index, which keeps them distinct
    // within the item. A skipped return note still uses up its index: with the note in the middle
    // of three, the ids are now and now + 2, yet they fill slots 0 and 1 because sent and ids grow
    // together.
    ids.push_back((int)(now + (time_t)i));
  }
  // The item's time lies after its attachment ids: with three attachments the ids reach at most
  // now + 2 and the item gets now + 3.
  const CTime stamp(now + (time_t)std::min<size_t>(m_attachments.size(), INFO_MAX_SLOTS));
  InfoTitle title{};
  title.nDate = stamp.GetYear() * 10000 + stamp.GetMonth() * 100 + stamp.GetDay();
  title.nTime = stamp.GetHour() * 10000 + stamp.GetMinute() * 100 + stamp.GetSecond();
  CopyZeroPadded(title.szTitle, titleText, sizeof title.szTitle);
  SetTitleInt(title, TITLE_ITEM_ID_AT, 1);
  SetTitleInt(title, TITLE_STATE_AT, 0);
  SetTitleInt(title, TITLE_LEVEL_AT, level);
  for (size_t i = 0; i < ids.size(); ++i) SetTitleInt(title, TITLE_SLOTS_AT + 4 * (int)i, ids[i]);
  SetTitleInt(title, TITLE_DEPARTMENT_AT, 1);
  SetTitlePerson(title, 0, m_account.author);
  if (titleOut) *titleOut = title;
  return BuildPublishRequest(title, text, sent);
}

// TRUE only means that a request was built and passed on. The form keeps its content until
// OnCommData receives the acknowledgement, so nothing is lost if none comes.
BOOL CInfoSend::Publish() {
  if (!HasDataConnection()) {
    MessageBox("没有连接网络！", "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  // Looks at the same first five attachments that BuildPublishBody sends. One that is still
  // pending has no data and would go out empty.
  for (size_t i = 0; i < std::min<size_t>(m_attachments.size(), INFO_MAX_SLOTS); ++i) {
    const InfoAttachment* a = m_attachments[i];
    if (CString(a->szName).CompareNoCase(kReturnNote) == 0) continue;
    if (!a->IsDownloaded()) {
      MessageBox("请先下载所有的附件!!!!!", "提示", MB_OK | MB_ICONWARNING);
      return FALSE;
    }
  }
  const std::vector<BYTE> body = BuildPublishBody(nullptr);
  if (body.empty()) return FALSE;
  // Set before sending, because OnCommData ignores an acknowledgement while this flag is off.
  m_awaitingAck = TRUE;
  SendInfoPacket(INFO_PACKET_PUBLISH, body.data(), (int)body.size());
  return TRUE;
}

// The number of attachments is tested before the name and the data: OnAddAttachment relies on this
// when it passes an empty name just to show the message. Refused names, empty data and duplicate
// names return FALSE without a message.
BOOL CInfoSend::AddAttachment(LPCSTR name, const std::vector<BYTE>& bytes) {
  if ((int)m_attachments.size() >= SEND_MAX_ATTACHMENTS) {
    CString text;
    text.Format("不能超过%d个附件！！", SEND_MAX_ATTACHMENTS);
    MessageBox(text, "提示", MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  if (!IsAcceptableAttachmentName(name) || bytes.empty()) return FALSE;
  CString shortName(name);
  // Cuts the path at the last slash of either kind. With no slash both searches give -1, and
  // Mid(0) keeps the whole name.
  shortName = shortName.Mid(std::max(shortName.ReverseFind('\\'), shortName.ReverseFind('/')) + 1);
  for (InfoAttachment* a : m_attachments)
    if (shortName.CompareNoCase(a->szName) == 0) return FALSE;
  // Added as 64-bit values so that a very large file cannot overflow the sum and slip under the
  // limit.
  if ((long long)m_usedBytes + (long long)bytes.size() > SEND_MAX_ATTACHMENT_BYTES) {
    CString text;
    text.Format("上传附件（%s）%d字节大于剩余附件空间%d字节！", (LPCSTR)shortName, (int)std::min<size_t>(bytes.size(), INT_MAX),
                SEND_MAX_ATTACHMENT_BYTES - m_usedBytes);
    MessageBox(text, "提示", MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
  }
  // byFlags stays 0, so an attachment added here is neither pending nor tied to a slot and counts
  // as downloaded at once.
  auto* a = new InfoAttachment;
  a->dwSize = (DWORD)bytes.size();
  a->dwId = (DWORD)_time64(nullptr);
  strncpy(a->szName, shortName, 80);
  a->data = bytes;
  m_attachments.push_back(a);
  m_usedBytes += (int)bytes.size();
  FillAttachmentRows();
  return TRUE;
}

// Row numbers equal indexes into m_attachments, and saving, deleting and downloading all use a row
// as an index. The list must therefore be refilled after every change of the vector and must not
// be sorted by itself.
void CInfoSend::FillAttachmentRows() {
  if (!::IsWindow(m_attachmentList.m_hWnd)) return;
  m_attachmentList.DeleteAllItems();
  for (size_t i = 0; i < m_attachments.size(); ++i) {
    const int row = m_attachmentList.InsertItem((int)i, AttachmentRowText(*m_attachments[i]));
    m_attachmentList.SetItemData(row, (DWORD_PTR)i);
  }
}

void CInfoSend::ClearAttachments() {
  for (InfoAttachment* a : m_attachments) delete a;
  m_attachments.clear();
  m_usedBytes = 0;
  FillAttachmentRows();
}

// Returns FALSE for a cancelled dialog, an unacceptable name, a file that cannot be opened and an
// empty file. The caller gets the file name without its path.
BOOL PickAttachmentFile(CWnd* owner, std::vector<BYTE>& bytes, CString& name) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All files(*.*)|*.*|", owner);
  if (dialog.DoModal() != IDOK) return FALSE;
  const CString path = dialog.GetPathName();
  if (!IsAcceptableAttachmentName(path)) return FALSE;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return FALSE;
  const ULONGLONG size = file.GetLength();
  // Bounded before it is read: a file beyond the space left is refused by its message.
  bytes.assign((size_t)std::min<ULONGLONG>(size, SEND_MAX_ATTACHMENT_BYTES + 1ull), 0);
  if (bytes.empty()) return FALSE;
  file.Read(bytes.data(), (UINT)bytes.size());
  name = dialog.GetFileName();
  return TRUE;
}

void CInfoSend::OnAddAttachment() {
  if ((int)m_attachments.size() >= SEND_MAX_ATTACHMENTS) {
    AddAttachment("", {});  // says the count
    return;
  }
  std::vector<BYTE> bytes;
  CString name;
  if (PickAttachmentFile(this, bytes, name)) AddAttachment(name, bytes);
}

void CInfoSend::OnDeleteAttachments() {
  if (!::IsWindow(m_attachmentList.m_hWnd)) return;
  // Goes from the last row up, since erasing an element shifts the ones behind it. With rows 1 and
  // 3 selected, 3 goes first and row 1 still means the same attachment.
  for (int row = m_attachmentList.GetItemCount() - 1; row >= 0; --row) {
    if (!(m_attachmentList.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) continue;
    const size_t index = (size_t)row;
    if (index >= m_attachments.size()) continue;
    m_usedBytes -= (int)m_attachments[index]->data.size();
    delete m_attachments[index];
    m_attachments.erase(m_attachments.begin() + (long)index);
  }
  FillAttachmentRows();
}

void CInfoSend::OnClearContent() {
  if (m_editorPane)
    m_editorPane->ExecuteCommand(4109);
  else
    SetBodyText("");
}

void CInfoSend::OnExportContent() {
  // The plain text box that stands in without an editor has nothing to export.
  if (m_editorPane) m_editorPane->ExecuteCommand(kEditorSaveCommand);
}

namespace {
// Null until SetInfoReviewOpener is called; until then the review command does nothing for an
// account that has the rights.
void (*g_reviewOpener)(CWnd* parent) = nullptr;
}

void SetInfoReviewOpener(void (*open)(CWnd* parent)) { g_reviewOpener = open; }

void CInfoSend::OnReviewCommand() {
  // One of the four highest rights bits is enough.
  if ((m_account.rights & 0xF0000000) == 0) {
    MessageBox("你没有权限维护信息！！\r\n请与管理员联系！！", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // Reviewers go on to the maintenance dialog.
  if (g_reviewOpener) g_reviewOpener(this);
}

void CInfoSend::OnExit() { OnCancel(); }

void CInfoSend::OnToggleToolbar() {
  // The first turn finds 0 and hides the toolbar, the second finds 1 and shows it. The counter
  // also moves on when there is no editor pane.
  if (m_editorPane) m_editorPane->ShowToolbar(g_sendToolbarTurns % 2 != 0);
  ++g_sendToolbarTurns;
}

void CInfoSend::OnImportContent() {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                     "网页文件(*.htm;*.html)|*.htm;*.html|文本文件(*.txt)|*.txt|All files(*.*)|*.*|", this);
  if (dialog.DoModal() != IDOK) return;
  CFile file;
  if (!file.Open(dialog.GetPathName(), CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return;
  const ULONGLONG size = file.GetLength();
  if (size > kMaxImportBytes) {
    MessageBox("文件太大，不能导入！", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  std::vector<char> bytes((size_t)size);
  // A read that delivers fewer bytes than the file's length ends the import, and the text in the
  // editor stays as it was.
  if (size && file.Read(bytes.data(), (UINT)size) != (UINT)size) return;
  CString text(bytes.data(), (int)bytes.size());
  // A plain text file keeps its lines in the editor.
  const CString name = dialog.GetFileName();
  if (name.Right(4).CompareNoCase(".txt") == 0) {
    // The ampersand must be replaced first; afterwards it would also hit the entities made from <
    // and >, turning "&lt;" into "&amp;lt;".
    text.Replace("&", "&amp;");
    text.Replace("<", "&lt;");
    text.Replace(">", "&gt;");
    // CR LF goes before the single LF, otherwise a CR would be left in front of each break. "a<b"
    // and "c" on two lines become "a&lt;b<br>c".
    text.Replace("\r\n", "<br>");
    text.Replace("\n", "<br>");
  }
  SetBodyText(text);
}

void CInfoSend::OnSaveAttachment() {
  if (!::IsWindow(m_attachmentList.m_hWnd)) return;
  // Of several selected rows only the first is saved.
  const int row = m_attachmentList.GetNextItem(-1, LVNI_SELECTED);
  if (row < 0 || row >= (int)m_attachments.size()) return;
  const InfoAttachment* a = m_attachments[(size_t)row];
  // An attachment of an opened item is fetched first; saving it is asked again once it is here.
  if (a->data.empty()) {
    OpenOrRequestAttachment(row);
    return;
  }
  CFileDialog dialog(FALSE, nullptr, a->szName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All files(*.*)|*.*|", this);
  if (dialog.DoModal() != IDOK) return;
  WriteFileWhole(dialog.GetPathName(), a->data.data(), a->data.size());
}

// Switching on starts a 30-second timer and also checks the auto-load box. Switching off stops the
// timer but leaves that box as it is.
void CInfoSend::OnAutoRefresh() {
  if (IsDlgButtonChecked(IDC_SEND_AUTO_REFRESH)) {
    m_refreshTimer = SetTimer(kSendRefreshTimer, 30000, nullptr);
    CheckDlgButton(IDC_SEND_AUTO_LOAD, BST_CHECKED);
  } else {
    if (m_refreshTimer) KillTimer(m_refreshTimer);
    m_refreshTimer = 0;
  }
}

void CInfoSend::OnTimer(UINT_PTR id) {
  if (id == kSendRefreshTimer) RequestItemList();
  else CTevBaseDialog::OnTimer(id);
}

void CInfoSend::OnRefresh() {
  // OnItemListAnswer only adds to m_entries, so the old entries and rows are removed before asking
  // again. The opened item is not affected, because m_opened holds its own copy of the title.
  for (InfoListEntry* e : m_entries) delete e;
  m_entries.clear();
  if (::IsWindow(m_itemList.m_hWnd)) m_itemList.DeleteAllItems();
  RequestItemList();
}

int CInfoSend::RequestItemList() {
  if (!HasDataConnection()) return 0;
  auto* category = Box(m_categoryBox);
  if (!category) return 0;
  // One serial serves all categories of the bundle. OnCommData later compares byte 2 of an answer
  // with NextRequestSerial(0).
  const BYTE serial = (BYTE)NextRequestSerial(1);
  std::vector<std::vector<BYTE>> parts;
  for (int i = 0; i < category->GetCount(); ++i) {
    CString key;
    key.Format("%u", (unsigned)category->GetItemData(i));
    WORD length = 0;
    BYTE* request = BuildInfoRequest(nullptr, serial, &length, 0x0502, "", GetRequesterId(this), nullptr, "资讯类别", key, "ServiceTree.ini");
    // The request is copied into the vector before its buffer is released by delete[]. A category
    // whose request cannot be built is left out, and with none left nothing is sent.
    if (request && length > 0) parts.emplace_back(request, request + length);
    delete[] request;
  }
  if (parts.empty()) return 0;
  const std::vector<BYTE> bundle = BuildInfoBundle(parts);
  CQvChildFrame* frame = GetActivePageFrame();
  if (frame) frame->SendRequestOnLink(bundle.data(), (int)bundle.size(), 1, COMM_CLASS_INFO);
  return frame ? 1 : 0;
}

int CInfoSend::OnItemListAnswer(const BYTE* answer, int length) {
  if (!answer || length < 420) return 0;
  // The data length stands at 416 and the data begins at 420: 16 bytes, then titles of 256 bytes
  // from 436 on. A length of 528 means (528 - 16) / 256 = 2 titles and needs an answer of at least
  // 948 bytes. The test for n < 16 must precede the subtraction, which is unsigned and would wrap.
  DWORD n;
  memcpy(&n, answer + 416, 4);
  // The data must be whole inside the answer and a whole number of titles after its 16 bytes.
  if (n == 0 || n < 16 || (n - 16) % 256 != 0 || n > (DWORD)(length - 420)) return 0;
  const int count = (int)((n - 16) / 256);
  for (int i = 0; i < count; ++i) {
    InfoTitle title;
    memcpy(&title, answer + 436 + 256 * i, sizeof title);
    const BYTE marker = reinterpret_cast<const BYTE*>(&title)[TITLE_PART_MARKER_AT];
    if (title.byKind != 127 || (marker != 0 && marker != 2)) continue;
    // Only items of this author and department are listed; the rest of the answer is skipped.
    if (GetTitlePerson(title, 0) != m_account.author || GetTitleInt(title, TITLE_DEPARTMENT_AT) != m_account.department) continue;
    auto* entry = new InfoListEntry;
    entry->nId = GetTitleInt(title, TITLE_ITEM_ID_AT);
    entry->pTitle = new InfoTitle(title);
    // This is the place in the answer before filtering, not the row in the list. OnVoidItem sends
    // it back with the title, so it must not be renumbered after sorting.
    entry->nPosition = i;
    m_entries.push_back(entry);
  }
  // Column 0 sorts by the formatted title, which begins with a zero-padded date and time, so
  // descending order puts the newest dated items on top.
  SortAndFillItemList(0, TRUE);
  return 1;
}

// Sorts m_entries themselves and then rebuilds the rows in the same order. Columns 1 to 3 compare
// the state texts, any other column the first 63 bytes of the title; entries with equal keys keep
// their previous order.
void CInfoSend::SortAndFillItemList(int column, BOOL descending) {
  auto key = [column](const InfoListEntry* e) {
    const int state = GetTitleInt(*e->pTitle, TITLE_STATE_AT) & 0xFF;
    switch (column) {
      case 1: return ReviewStateText(state);
      case 2: return ReturnStateText(state);
      case 3: return VoidStateText(state);
      default: return FormatInfoTitle(*e->pTitle).Left(63);
    }
  };
  std::stable_sort(m_entries.begin(), m_entries.end(), [&](const InfoListEntry* a, const InfoListEntry* b) {
    const int c = strcmp(key(a), key(b));
    return descending ? c > 0 : c < 0;
  });
  if (::IsWindow(m_itemList.m_hWnd)) {
    m_itemList.DeleteAllItems();
    for (size_t i = 0; i < m_entries.size(); ++i) {
      const InfoTitle& t = *m_entries[i]->pTitle;
      const int state = GetTitleInt(t, TITLE_STATE_AT) & 0xFF;
      const int row = m_itemList.InsertItem((int)i, FormatInfoTitle(t));
      m_itemList.SetItemText(row, 1, ReviewStateText(state));
      m_itemList.SetItemText(row, 2, ReturnStateText(state));
      m_itemList.SetItemText(row, 3, VoidStateText(state));
      // The row carries a pointer to its entry, which custom drawing and OnVoidItem read back. An
      // entry must therefore live as long as its row.
      m_itemList.SetItemData(row, (DWORD_PTR)m_entries[i]);
    }
  }
  ShowReturnedCount();
}

void CInfoSend::ShowReturnedCount() {
  int returned = 0;
  // The whole state must equal 8, so a returned item that was voided as well (8 + 4 = 12) is no
  // longer counted.
  for (const InfoListEntry* e : m_entries) returned += (GetTitleInt(*e->pTitle, TITLE_STATE_AT) == INFO_STATE_RETURNED);
  CString text;
  if (returned > 0) text.Format("存在退回资讯  [个数:%d]", returned);
  else text = "没有退回资讯.";
  SetDlgItemText(IDC_SEND_RETURNED, text);
}

void CInfoSend::OnItemListCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  // The list control sends the notifications for single items only if this first stage asks for
  // them; without it the colours below would never be set.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  const auto* entry = reinterpret_cast<const InfoListEntry*>(draw->nmcd.lItemlParam);
  draw->clrText = entry && entry->pTitle ? InfoItemStateColor(GetTitleInt(*entry->pTitle, TITLE_STATE_AT)) : 0xFF7F00;
  draw->clrTextBk = 0xFFFFFF;
}

void CInfoSend::OnVoidItem() {
  if (!::IsWindow(m_itemList.m_hWnd)) return;
  const int row = m_itemList.GetSelectionMark();
  if (row < 0) return;
  auto* entry = reinterpret_cast<InfoListEntry*>(m_itemList.GetItemData(row));
  if (!entry || !entry->pTitle) return;
  const int state = GetTitleInt(*entry->pTitle, TITLE_STATE_AT);
  // Items that are reviewed, deleted or already voided are refused. A fresh item (0) or a returned
  // one (8) passes, and a returned one becomes 12.
  if (state & (INFO_STATE_REVIEWED | INFO_STATE_DELETED | INFO_STATE_VOIDED)) {
    MessageBox("不能修改该资讯!!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  // Changed before the call because the request carries a copy of the title with its new state.
  // The row is updated at once, without waiting for an answer.
  SetTitleInt(*entry->pTitle, TITLE_STATE_AT, state | INFO_STATE_VOIDED);
  SendInfoStateChange(entry->pTitle, entry->nPosition, 0);
  m_itemList.SetItemText(row, 3, "已作废");
}

// Handles only notices of stage 4 that carry data. Eight bytes are the least that hold the type at
// 0, the serial at 2 and the requester at 4. Apart from the publishing acknowledgement, an answer
// is used only if its requester is this dialog. The result is 0 for whatever was not taken.
LRESULT CInfoSend::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData) return 0;
  const int length = notice->nReceived > 0 ? notice->nReceived : notice->nTotal;
  if (length < 8) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  if (type == INFO_PACKET_PUBLISH) {
    // The acknowledgement names no requester: only a dialog that has a publication on its way
    // takes it, so another dialog's work is never cleared.
    if (!m_awaitingAck) return 0;
    m_awaitingAck = FALSE;
    SetDlgItemText(IDC_SEND_TITLE, "");
    OnClearContent();
    ClearAttachments();
    return 1;
  }
  if (type != INFO_PACKET_TEXT_ANSWER && (signed char)notice->pData[2] != NextRequestSerial(0)) return 0;
  DWORD requester;
  memcpy(&requester, notice->pData + 4, 4);
  if (requester != GetRequesterId(this)) return 0;
  if (type == 0x0501 || type == 0x0502) return OnItemListAnswer(notice->pData, length);
  if (type == 0x0503) return OnItemTextAnswer(notice->pData, length);
  if (type == 0x0507) {
    OnAttachmentAnswer(notice->pData, length);
    // Each answer starts the request for the next attachment, so only one is under way in this
    // chain. With three attachments, the answers for rows 0 and 1 request rows 1 and 2; after the
    // third answer row 3 does not exist, and the chain stops and is reset. A request that cannot
    // be built ends it as well.
    if (m_downloadingAll) {
      ++m_downloadRow;
      if (m_current && m_downloadRow < CountTitleAttachments(*m_current) && m_downloadRow < (int)m_attachments.size()) {
        m_markedRow = m_downloadRow;
        m_downloadingAll = OpenOrRequestAttachment(m_downloadRow);
      } else {
        m_downloadingAll = FALSE;
        m_downloadRow = 0;
      }
    }
    return 1;
  }
  return 0;
}

// The meaning of data depends on the code: an attachment row for 22, unused for 24, and an
// InfoListEntry pointer, possibly null, for any other code. Code 24 drops the opened item unless
// the attachment list has the focus, which keeps the item open while its attachments are being
// handled.
LRESULT CInfoSend::OnListMessage(WPARAM code, LPARAM data) {
  if (code == 22) return OpenOrRequestAttachment((int)data);
  if (code == 24) {
    if (::GetFocus() == m_attachmentList.m_hWnd) return 0;
    OpenEntry(nullptr);
    return 0;
  }
  OpenEntry(reinterpret_cast<const InfoListEntry*>(data));
  return 0;
}

// Replaces the opened item. m_current points into m_opened's title, so both are reset together;
// otherwise m_current would point to freed memory. A null entry only forgets the opened item and
// leaves the form alone, while a real one clears the form first.
void CInfoSend::OpenEntry(const InfoListEntry* entry) {
  m_opened.Clear();
  m_current = nullptr;
  if (!entry) return;
  m_downloadingAll = TRUE;
  SetDlgItemText(IDC_SEND_REASON, "");
  SetDlgItemText(IDC_SEND_TITLE, "");
  OnClearContent();
  ClearAttachments();
  m_byline.Reset();
  m_secondStamp.Reset();
  m_opened.Assign(*entry);
  if (!m_opened.pTitle) return;
  // m_current stays null for an item without attachments, and the text answer uses that to decide
  // whether to look for a name table.
  if (CountTitleAttachments(*m_opened.pTitle) >= 1) m_current = m_opened.pTitle;
  CString key;
  key.Format("%u", (unsigned)m_opened.nId);
  WORD length = 0;
  BYTE* request = BuildInfoRequest(nullptr, (BYTE)NextRequestSerial(1), &length, 0x0503, "", GetRequesterId(this),
                                   AsInfoItem(m_opened.pTitle), "资讯类别", key, "");
  if (request && length > 0)
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequestOnLink(request, length, 1, COMM_CLASS_INFO);
  delete[] request;
  // The title without its category in front.
  CString title(m_opened.pTitle->szTitle, (int)strnlen(m_opened.pTitle->szTitle, sizeof m_opened.pTitle->szTitle));
  const int close = title.Find(']');
  // Skips the bracket and the blank behind it: in "[12] Rates" the bracket is at 3 and the title
  // starts at 5. A title without a bracket is shown whole.
  if (close >= 0) title = title.Mid(close + 2);
  SetDlgItemText(IDC_SEND_TITLE, title);
}

int CInfoSend::OnItemTextAnswer(const BYTE* answer, int length) {
  if (!answer || length < 420) return 0;
  int n;
  memcpy(&n, answer + 416, 4);
  // The body must lie inside what was received.
  if (n <= 0 || n > length - 420) return 0;
  m_byline.Reset();
  m_secondStamp.Reset();
  ClearAttachments();
  CString text;
  // With a null m_current the body is parsed as text and stamps only. The stamps are kept in the
  // members, so publishing the item again can carry the second one along.
  ParseInfoBody(m_current, answer + 420, n, text, &m_attachments, &m_byline, &m_secondStamp);
  if (m_current) {
    FillAttachmentRows();
    DownloadAllAttachments();
  } else {
    FreeInfoAttachments(m_attachments);
  }
  // The stamp fields have no terminator, so their lengths are passed. Remove takes out the padding
  // and also any blank inside a name.
  CString role(m_byline.text1, sizeof m_byline.text1), name(m_byline.text2, sizeof m_byline.text2);
  role.Remove(' ');
  name.Remove(' ');
  if (CComboBox* box = Box(m_roleBox); box && !role.IsEmpty()) box->SelectString(-1, role);
  SetDlgItemText(IDC_SEND_BYLINE, name);
  SetBodyText(text);
  return 1;
}

// Returns 1 when a request was built and 0 otherwise. An attachment that is already here is asked
// for again only while the whole set is being downloaded.
int CInfoSend::OpenOrRequestAttachment(int row) {
  if (row < 0 || row >= (int)m_attachments.size()) return 0;
  InfoAttachment* a = m_attachments[(size_t)row];
  if (m_downloadingAll || !a->IsDownloaded()) {
    if (!m_current) return 0;
    // The low bits hold the slot counted from 1, so 0x82 means slot index 1. An attachment added
    // by the user gives -1 and is never requested.
    const int slot = (a->byFlags & 0x7F) - 1;
    if (slot < 0 || slot >= CountTitleAttachments(*m_current) || !m_opened.pTitle) return 0;
    // Works on a copy: m_current must keep its path and slots for the attachments that follow.
    InfoTitle record = *m_current;
    CString path(record.szPath, (int)strnlen(record.szPath, sizeof record.szPath));
    // Keeps the folder, drops the drive and puts the slot's id in place of the file name.
    // "D:\Info\a.htm" with id 1200 becomes "\Info\1200". A path without a backslash leaves the id
    // alone.
    path = path.Left(path.ReverseFind('\\') + 1);
    if (path.GetLength() > 1 && path[1] == ':') path = path.Mid(2);
    CString slotText;
    slotText.Format("%d", GetTitleInt(record, TITLE_SLOTS_AT + 4 * slot));
    memset(record.szPath, 0, sizeof record.szPath);
    strncpy(record.szPath, path + slotText, sizeof record.szPath - 1);
    SetTitleInt(record, 155, 0);
    SetTitleInt(record, 159, 0);
    CString key;
    key.Format("%u", (unsigned)m_opened.nId);
    WORD length = 0;
    BYTE* request = BuildInfoRequest(nullptr, (BYTE)NextRequestSerial(0), &length, 0x0507, "", GetRequesterId(this),
                                     AsInfoItem(&record), "资讯类别", key, "");
    const BOOL built = request && length > 0;
    if (built)
      if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequestOnLink(request, length, 1, COMM_CLASS_INFO);
    delete[] request;
    // The attachment's row is not taken from the answer, so OnAttachmentAnswer stores the data in
    // the row remembered here.
    m_markedRow = row;
    return built ? 1 : 0;
  }
  return 0;
}

void CInfoSend::DownloadAllAttachments() {
  if (m_attachments.empty()) return;
  // Set beforehand so that OpenOrRequestAttachment does not turn the row away; its result then
  // says whether the chain has really started.
  m_downloadingAll = TRUE;
  m_downloadRow = 0;
  m_markedRow = 0;
  m_downloadingAll = OpenOrRequestAttachment(0);
}

int CInfoSend::OnAttachmentAnswer(const BYTE* answer, int length) {
  const int row = m_markedRow;
  if (row < 0 || row >= (int)m_attachments.size() || !answer || length < 420) return 0;
  int n;
  memcpy(&n, answer + 416, 4);
  if (n < 0 || n > length - 420) return 0;
  InfoAttachment* a = m_attachments[(size_t)row];
  // Only the pending bit is cleared below, so 0x81 becomes 0x01 and the slot stays known. An
  // answer with no data is accepted, but its size of 0 keeps the attachment from counting as
  // downloaded.
  a->data.assign(answer + 420, answer + 420 + n);
  a->dwSize = (DWORD)n;
  a->byFlags &= (BYTE)~INFO_ATTACH_PENDING;
  if (CString(a->szName).CompareNoCase(kReturnNote) == 0)
    SetDlgItemText(IDC_SEND_REASON, CString(reinterpret_cast<const char*>(a->data.data()), n));
  FillAttachmentRows();
  return 1;
}

// The timer and the pane go before the base class handles the message. The pointer is set to null
// because WindowProc and the text methods test it and may still run afterwards.
void CInfoSend::OnDestroy() {
  if (m_refreshTimer) KillTimer(m_refreshTimer);
  m_refreshTimer = 0;
  delete m_editorPane;
  m_editorPane = nullptr;
  CTevBaseDialog::OnDestroy();
}

void CInfoSend::PostNcDestroy() {
  // Closing the dialog closes the dialog: the program goes on.
  CTevBaseDialog::PostNcDestroy();
}

CInfoSend* GetLastInfoSend() { return g_lastInfoSend && ::IsWindow(g_lastInfoSend->m_hWnd) ? g_lastInfoSend : nullptr; }

// Returns null if the window cannot be created. The dialog is registered for answers only after a
// successful Create, and a newer dialog replaces the older one as the last one.
CInfoSend* ShowInfoPublishDialog(CWnd* parent) {
  auto* dialog = new CInfoSend(parent);
  // Modeless: the dialog deletes itself when its window goes.
  dialog->m_ppOwnerSlot = &dialog->m_selfSlot;
  if (!dialog->Create(IDD_INFO_SEND, parent)) {
    delete dialog;
    return nullptr;
  }
  RegisterCommDataWindow(dialog);
  dialog->ShowWindow(SW_SHOW);
  g_lastInfoSend = dialog;
  return dialog;
}
