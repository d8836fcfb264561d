/*
 * Runs the modeless dialog in which information items are listed, filtered, read and maintained.
 * Opening it sends three text requests; the category answer fills the combo and starts Refresh,
 * which asks for the titles. OnCommData sorts the incoming packets by type: titles pass the filter
 * into m_entries and the list, and selecting a row makes LoadEntry ask for the body that
 * OnItemTextAnswer shows. The entries belong to m_entries, while the list rows, m_current, m_shown
 * and m_pending only point at them, so these must be dropped whenever the entries are freed. The
 * object deletes itself once its window is gone.
 */
#include "info/editor/InfoModify.h"

#include "chartbase/RequestBatch.h"
#include "companions/RecvSend/CommNotice.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoRequests.h"
#include "foundation/ProgramPaths.h"
#include "foundation/RequesterIds.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/browse/DLGInputInfo.h"
#include "market/CommDataManager.h"
#include "market/Packets.h"
#include "mfc/PickerCtrls.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"
#include "win32/Resources.h"

#include <algorithm>
#include <ctime>

// From the service client's answer helpers (their header brings a map type of its own).
int ParseActionText(const CString& line, CString& header, CStringArray& codes, CStringArray& rests);
// From the publishing dialog: the categories into "Setting\ServiceTree.ini".
void WriteServiceCategories(const std::vector<int>& categories);
// From the browser's title helpers (their header brings a map type of its own).
namespace InfoTitleOps {
int CountParts(const InfoTitle* record);
}

namespace info_modify {

using platform::DialogItem;
using platform::DialogTemplate;

// Points at the dialog whose window was created last, without owning it. A dialog clears it on its
// way out only if it still points at that dialog.
CInfoModify* g_open = nullptr;

// The two list views are created here as plain controls, and SetupLists attaches m_itemList and
// m_attachmentList to them by id. The combos carry no sort style, so their rows stay in the order
// of insertion, which the code selecting rows by position relies on.
const DialogItem kItems[] = {
    {WC_STATIC, -1, 7, 8, 24, 9, SS_LEFT, "栏目："},
    {WC_COMBOBOX, IDC_MOD_CATEGORY, 32, 6, 80, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_REFRESH, 116, 5, 36, 13, WS_TABSTOP, "刷新"},
    {WC_BUTTON, IDC_MOD_UNREVIEWED, 158, 7, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "仅显示未审核"},
    {WC_BUTTON, IDC_MOD_DELETED, 222, 7, 40, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "已删除"},
    {WC_BUTTON, IDC_MOD_VOIDED, 266, 7, 56, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "显示已作废"},
    {WC_BUTTON, IDC_MOD_BY_DATE, 7, 24, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定时间段"},
    {DATETIMEPICK_CLASS, IDC_MOD_FROM, 60, 22, 64, 13, WS_TABSTOP, ""},
    {DATETIMEPICK_CLASS, IDC_MOD_TO, 128, 22, 64, 13, WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_BY_AUTHOR, 200, 24, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定录入者"},
    {WC_COMBOBOX, IDC_MOD_AUTHOR, 254, 22, 64, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_BY_REVIEWER, 326, 24, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定审核者"},
    {WC_COMBOBOX, IDC_MOD_REVIEWER, 380, 22, 64, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_BY_LEVEL, 452, 24, 44, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定等级"},
    {WC_COMBOBOX, IDC_MOD_LEVEL, 498, 22, 56, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_BY_DEPARTMENT, 7, 40, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定营业部"},
    {WC_COMBOBOX, IDC_MOD_DEPARTMENT, 60, 38, 80, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_BY_KEYWORD, 150, 40, 52, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "指定关键字"},
    {WC_EDIT, IDC_MOD_KEYWORD, 204, 38, 110, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {"SysListView32", IDC_MOD_ITEMS, 7, 56, 270, 196, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP, ""},
    {"SysListView32", IDC_MOD_ATTACHMENTS, 7, 256, 270, 52, LVS_REPORT | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_MOD_EDITOR, 284, 56, 270, 252, SS_LEFT | WS_BORDER, ""},
    {WC_EDIT, IDC_MOD_TEXT, 284, 56, 10, 10, ES_MULTILINE | ES_AUTOVSCROLL, ""},
    {WC_COMBOBOX, IDC_MOD_ROLE, 7, 314, 50, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_EDIT, IDC_MOD_NAME, 60, 314, 60, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_COMBOBOX, IDC_MOD_STARS, 126, 314, 56, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDC_MOD_SET_STAR, 186, 313, 40, 14, WS_TABSTOP, "修改星级"},
    {WC_BUTTON, IDC_MOD_DOWNLOAD, 232, 313, 40, 14, WS_TABSTOP, "下载附件"},
    {WC_BUTTON, IDC_MOD_SAVE_ATTACHMENTS, 276, 313, 40, 14, WS_TABSTOP, "保存附件"},
    {WC_BUTTON, IDC_MOD_REVIEW, 330, 313, 44, 14, WS_TABSTOP, "审核发布"},
    {WC_BUTTON, IDC_MOD_RETURN, 378, 313, 36, 14, WS_TABSTOP, "退回"},
    {WC_BUTTON, IDC_MOD_REVOKE, 418, 313, 44, 14, WS_TABSTOP, "撤销发布"},
    {WC_BUTTON, IDC_MOD_EXIT, 510, 313, 44, 14, WS_TABSTOP, "退出"},
    // Hidden in the template: reached through the dialog's menu.
    {WC_BUTTON, IDC_MOD_DELETE, 0, 0, 1, 1, 0, "删除信息"},
    {WC_BUTTON, IDC_MOD_DELETE_ALL, 0, 0, 1, 1, 0, "删除所有"},
    {WC_BUTTON, IDC_MOD_RESTORE, 0, 0, 1, 1, 0, "恢复删除"},
    {WC_BUTTON, IDC_MOD_UPLOAD, 0, 0, 1, 1, 0, "上传内容"},
    {WC_BUTTON, IDC_MOD_SAVE_TEXT, 0, 0, 1, 1, 0, "保存内容"},
};
// Controls the template keeps hidden.
const UINT kHidden[] = {IDC_MOD_DELETED, IDC_MOD_BY_LEVEL, IDC_MOD_LEVEL, IDC_MOD_TEXT, IDC_MOD_DELETE,
                        IDC_MOD_DELETE_ALL, IDC_MOD_RESTORE, IDC_MOD_UPLOAD, IDC_MOD_SAVE_TEXT};

CString ProfilePath() { return GetSpecialPath(SF_SETTING) + "Merowlind.ini"; }

// Packs a date into one number that sorts like the date: year 2000, month 3, day 7 gives 20000307.
// The filter can then compare dates as plain integers.
int DateOf(const SYSTEMTIME& t) { return t.wYear * 10000 + t.wMonth * 100 + t.wDay; }

int PickerDate(const CWnd* dialog, UINT id) {
  SYSTEMTIME t{};
  // A missing picker leaves the zeroed structure as it is, and the result is 0.
  if (const CWnd* picker = dialog->GetDlgItem(id)) picker->SendMessage(DTM_GETSYSTEMTIME, 0, (LPARAM)&t);
  return DateOf(t);
}

// The item data of a combo's selection; -1 without one.
int ComboSelection(const CWnd* dialog, UINT id) {
  const CWnd* combo = dialog->GetDlgItem(id);
  if (!combo) return -1;
  const int sel = (int)combo->SendMessage(CB_GETCURSEL);
  if (sel < 0) return -1;
  // The item data is the code of the row, not its index. The filter takes the -1 of the early
  // returns as no restriction, so a ticked box without a choice rejects nothing.
  return (int)combo->SendMessage(CB_GETITEMDATA, sel);
}

BOOL Checked(const CWnd* dialog, UINT id) { return dialog->IsDlgButtonChecked(id) == BST_CHECKED; }

CString WithoutChar(CString text, char c) {
  text.Remove(c);
  return text;
}

}  // namespace info_modify

using namespace info_modify;

// Runs in the constructor's initialiser list, ahead of the base class that needs the template. The
// lookup makes later dialogs skip the registration.
void RegisterInfoModifyTemplate() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_MODIFY))) return;
  static const DialogTemplate templates[] = {
      {IDD_INFO_MODIFY, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT, 0, 0, 562, 336, "资讯维护", kItems,
       (int)std::size(kItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

InfoModifyAccount ReadInfoModifyAccount() {
  InfoModifyAccount account;
  const CString file = ProfilePath();
  // The rights are kept as hexadecimal text, so "10" means 16. A missing entry gives 0.
  account.rights = (DWORD)strtoul(ReadProfileStringCopy("UserData", "InfoRights", "0", file), nullptr, 16);
  account.userId = ReadProfileIntDefault("UserData", "InfoAuthor", 0, file);
  account.department = ReadProfileIntDefault("UserData", "InfoDepartment", 1, file);
  account.userName = ReadProfileStringCopy("UserData", "InfoAuthorName", "", file);
  account.starLevels = ReadProfileIntDefault("UserData", "InfoStarLevels", 1, file);
  account.grade = ReadProfileIntDefault("UserData", "InfoHeadOffice", 1, file);
  return account;
}

// Each test can only reject, and a title is shown when none of them does. Person 0 of a record is
// matched with the author choice, person 1 with the reviewer choice.
BOOL PassesInfoModifyFilter(const InfoTitle& record, const InfoModifyFilter& f, const InfoModifyAccount& account) {
  const int state = GetTitleInt(record, TITLE_STATE_AT);
  if (f.hideReviewed && (state & INFO_STATE_REVIEWED)) return FALSE;
  if ((state & INFO_STATE_DELETED) && !f.showDeleted) return FALSE;
  if ((state & INFO_STATE_VOIDED) && !f.showVoided) return FALSE;
  if (f.byDate) {
    // Both ends count as inside. A start after the end lets nothing through, and with the date box
    // off only today's titles pass.
    if (record.nDate < f.from || record.nDate > f.to) return FALSE;
  } else if (record.nDate != f.today) {
    return FALSE;
  }
  if (f.byAuthor && f.author != -1 && GetTitlePerson(record, 0) != f.author) return FALSE;
  if (f.byReviewer && f.reviewer != -1 && GetTitlePerson(record, 1) != f.reviewer) return FALSE;
  // Levels are bits, so one shared bit is enough: a record with 0x2800000 passes for the choice
  // 0x2000000.
  if (f.byLevel && f.level != -1 && !(GetTitleInt(record, TITLE_LEVEL_AT) & f.level)) return FALSE;
  const int department = GetTitleInt(record, TITLE_DEPARTMENT_AT);
  // With the box ticked the chosen department decides. Otherwise the account does, and one of the
  // three is enough: head office, the grade for that department, or its own department.
  if (f.byDepartment) {
    if (f.department != -1 && department != f.department) return FALSE;
  } else if (!account.IsHeadOffice() && !account.HasGrade(department) && !account.IsOwnDepartment(department)) {
    return FALSE;
  }
  if (f.byKeyword && !f.keyword.IsEmpty()) {
    // A title that fills its array has no terminating zero, so the length is bounded by the array
    // size.
    const CString title(record.szTitle, (int)strnlen(record.szTitle, sizeof record.szTitle));
    if (title.Find(f.keyword) < 0) return FALSE;
  }
  return TRUE;
}

IMPLEMENT_DYNAMIC(CInfoModify, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CInfoModify, CTevBaseDialog)
ON_WM_DESTROY()
ON_CBN_SELCHANGE(IDC_MOD_CATEGORY, OnCategoryChange)
ON_BN_CLICKED(IDC_MOD_BY_KEYWORD, OnKeywordCheck)
ON_BN_CLICKED(IDC_MOD_BY_DATE, OnDateCheck)
ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
ON_MESSAGE(WM_USER + 10, OnListMessage)
ON_NOTIFY(NM_CUSTOMDRAW, IDC_MOD_ITEMS, OnItemListCustomDraw)
END_MESSAGE_MAP()

CInfoModify::CInfoModify(CWnd* parent, CInfoModify** ownerSlot, const InfoModifyAccount& account)
    : CTevBaseDialog((RegisterInfoModifyTemplate(), IDD_INFO_MODIFY), parent), m_account(account) {
  // The four callbacks hold the dialog's contacts with the outside and can be replaced on the
  // object. This one drops the packet without a message when no page frame is active.
  sendPacket = [](const BYTE* packet, int length) {
    if (CQvChildFrame* frame = GetActivePageFrame()) frame->SendRequestOnLink(packet, length, 1, COMM_CLASS_INFO);
  };
  clock = [] { return _time64(nullptr); };
  askReason = [this](CString& reason) {
    CDLGInputInfo input(this);
    // The present reason is offered as the starting text and is overwritten only on OK, so after a
    // cancel the caller still has its own.
    if (input.SetTexts("退回资讯原因", "资讯退回信息", reason, 0, 0) != IDOK) return FALSE;
    reason = input.m_text;
    return TRUE;
  };
  hasConnection = [] {
    CCommLink* link = GetCommDataManager().GetSiteLink(COMM_CLASS_INFO);
    return link && link->HasHandle() ? TRUE : FALSE;
  };
  m_itemList.SetListKind(21);
  // 22 is also the code by which OnListMessage recognises a row of the attachment list.
  m_attachmentList.SetListKind(22);
  // No rights class: no window.
  if (m_account.RightsClass() == 0) return;
  // Kept so that PostNcDestroy can clear the caller's pointer when the dialog frees itself.
  m_ownerSlot = ownerSlot;
  // Create runs OnInitDialog before it returns, and that already sends requests through
  // sendPacket. The callbacks and list kinds therefore have to be set above.
  if (CTevBaseDialog::Create(IDD_INFO_MODIFY, parent)) {
    RegisterCommDataWindow(this);
    g_open = this;
  }
}

// Repeats the unregistering of OnDestroy. The owner's slot is not touched here; PostNcDestroy does
// that, or ShowInfoModifyDialog itself when no window came up.
CInfoModify::~CInfoModify() {
  UnregisterCommDataWindow(this);
  if (g_open == this) g_open = nullptr;
  for (InfoListEntry* e : m_entries) delete e;
  m_entries.clear();
  FreeInfoAttachments(m_attachments);
}

CInfoModify* GetInfoModifyDialog() { return g_open; }

// Keeps one dialog at a time through the static slot. The account is read anew on each call, but
// an open dialog is just shown again and keeps the account it was created with.
CInfoModify* ShowInfoModifyDialog(CWnd* parent) {
  static CInfoModify* slot = nullptr;
  const InfoModifyAccount account = ReadInfoModifyAccount();
  if (account.RightsClass() == 0) {
    ::MessageBox(parent ? parent->GetSafeHwnd() : nullptr, "对不起，您没有权限使用该功能！！", "提示", MB_OK | MB_ICONWARNING);
    return nullptr;
  }
  if (slot && ::IsWindow(slot->GetSafeHwnd())) {
    slot->ShowWindow(SW_SHOW);
    return slot;
  }
  slot = new CInfoModify(parent, &slot, account);
  if (!::IsWindow(slot->GetSafeHwnd())) {
    delete slot;
    slot = nullptr;
    return nullptr;
  }
  slot->ShowWindow(SW_SHOW);
  return slot;
}

// Returns the id of the button pressed, which the yes/no question relies on. A hook takes the
// place of the box and is not given the caption.
int CInfoModify::ShowMessage(const CString& text, UINT flags, LPCSTR caption) {
  if (messageHook) return messageHook(text, flags);
  return MessageBox(text, caption ? caption : "资讯维护", flags);
}

// Builds the parts before anything is requested: texts and rights, then the lists, stars, editor
// and menu. The requests go last, because their answers fill these controls.
BOOL CInfoModify::OnInitDialog() {
  if (m_account.RightsClass() == 0) return TRUE;
  CTevBaseDialog::OnInitDialog();
  CString caption;
  GetWindowText(caption);
  CCommLink* link = GetCommDataManager().GetSiteLink(COMM_CLASS_INFO);
  caption += "    账号:[" + GetLinkSiteText(link) + "]" + "名称[" + m_account.userName + "]";
  SetWindowText(caption);
  m_userId = m_account.userId;
  m_department = m_account.department;
  m_rightsClass = m_account.RightsClass();
  for (UINT id : kHidden)
    if (CWnd* w = GetDlgItem(id)) w->ShowWindow(SW_HIDE);
  EnableControlsByRights(TRUE);
  SendDlgItemMessage(IDC_MOD_TEXT, EM_LIMITTEXT, 0x100000);
  SendDlgItemMessage(IDC_MOD_ROLE, CB_RESETCONTENT);
  SendDlgItemMessage(IDC_MOD_ROLE, CB_ADDSTRING, 0, (LPARAM) "责任编辑");
  SetupLists();
  // The star levels: the highest bit of a level field names its stars.
  static const int kLevels[5] = {0x800000, 0x1000000, 0x2000000, 0x4000000, 0x8000000};
  static const char* const kStars[5] = {"★        ", "★★      ", "★★★    ", "★★★★  ", "★★★★★"};
  // The five levels are neighbouring bits, each twice the one before, from 0x800000 for one star
  // to 0x8000000 for five. The map serves the star column in SortAndFill, the combo the choice of
  // a new level.
  m_starMap.clear();
  for (int i = 0; i < 5; ++i) m_starMap[kLevels[i]] = InfoModifyName{i, kStars[i]};
  SendDlgItemMessage(IDC_MOD_STARS, CB_RESETCONTENT);
  for (int i = 0; i < 5; ++i) {
    const int at = (int)SendDlgItemMessage(IDC_MOD_STARS, CB_ADDSTRING, 0, (LPARAM)kStars[i]);
    SendDlgItemMessage(IDC_MOD_STARS, CB_SETITEMDATA, at, kLevels[i]);
  }
  // The account's own level is preselected. When it is none of the five, the combo stays without a
  // selection.
  const int own = GetInfoLevelMask((int)(m_account.rights & INFO_LEVEL_MASK));
  for (int i = 0; i < 5; ++i)
    if (kLevels[i] == own) SendDlgItemMessage(IDC_MOD_STARS, CB_SETCURSEL, i);
  // The same flag decides whether SetupLists and SortAndFill use a star column, so the three
  // places have to agree.
  if (!m_account.starLevels) {
    GetDlgItem(IDC_MOD_STARS)->ShowWindow(SW_HIDE);
    GetDlgItem(IDC_MOD_SET_STAR)->ShowWindow(SW_HIDE);
  }
  SetupEditor();
  // The dialog's menu: the commands the template hides are reached here.
  CMenu menu, popup, items;
  menu.CreateMenu();
  popup.CreatePopupMenu();
  popup.AppendMenu(MF_STRING, ID_MOD_REFRESH, "刷新");
  popup.AppendMenu(MF_STRING, ID_MOD_TOOLBAR, "隐藏/显示工具条");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, ID_MOD_CLOSE, "退出");
  items.CreatePopupMenu();
  items.AppendMenu(MF_STRING, ID_MOD_REVIEW, "审核发布");
  items.AppendMenu(MF_STRING, ID_MOD_REVOKE, "撤销发布");
  items.AppendMenu(MF_STRING, ID_MOD_DELETE, "删除信息");
  items.AppendMenu(MF_STRING, ID_MOD_DELETE_ALL, "删除所有");
  // This entry carries the hidden button's own id, which OnCommand handles directly.
  items.AppendMenu(MF_STRING, IDC_MOD_RESTORE, "恢复删除");
  items.AppendMenu(MF_SEPARATOR);
  items.AppendMenu(MF_STRING, ID_MOD_SAVE_TEXT, "保存内容");
  items.AppendMenu(MF_STRING, ID_MOD_UPLOAD, "上传内容");
  items.AppendMenu(MF_STRING, ID_MOD_SAVE_ATTACHMENTS, "另存附件");
  // Detach hands the popup to the menu bar. Otherwise the local CMenu would destroy it at the end
  // of this method.
  menu.AppendMenu(MF_POPUP, (UINT_PTR)popup.Detach(), "资讯(&F)");
  menu.AppendMenu(MF_POPUP, (UINT_PTR)items.Detach(), "维护(&M)");
  SetMenu(&menu);
  // The window owns the menu from here on and destroys it with itself, so the local object must
  // let go of it.
  menu.Detach();
  CenterWindow();
  RequestLists();
  return TRUE;
}

// Attaching the list objects comes first, because the styles and columns are set through them.
void CInfoModify::SetupLists() {
  m_itemList.SubclassDlgItem(IDC_MOD_ITEMS, this);
  m_attachmentList.SubclassDlgItem(IDC_MOD_ATTACHMENTS, this);
  m_itemList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  m_attachmentList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  // Column widths are counted in the width of "A" in the dialog's font, at least 6 pixels, so the
  // title column is never narrower than 50 * 6 = 300.
  const int w = std::max<int>(6, dc.GetTextExtent("A").cx);
  dc.SelectObject(old);
  m_itemList.InsertColumn(0, "标题列表", LVCFMT_LEFT, 50 * w);
  m_itemList.InsertColumn(1, "审核状态", LVCFMT_LEFT, 8 * w);
  m_itemList.InsertColumn(2, "删除状态", LVCFMT_LEFT, 8 * w);
  m_itemList.InsertColumn(3, "营业部", LVCFMT_LEFT, 16 * w);
  // The user name goes to column 5 when stars are shown and to column 4 otherwise. SortAndFill
  // counts the same way.
  int column = 4;
  if (m_account.starLevels) m_itemList.InsertColumn(column++, "星级", LVCFMT_LEFT, 10 * w);
  m_itemList.InsertColumn(column, "用户名称", LVCFMT_LEFT, 12 * w);
  CRect client;
  m_attachmentList.GetClientRect(client);
  const int second = 8 * w + 10;
  // The file column takes what the state column and 30 spare pixels leave. With w = 6 the second
  // column is 58, so a client width of 400 gives 400 - 30 - 58 = 312.
  m_attachmentList.InsertColumn(0, "附件列表", LVCFMT_LEFT, std::max<int>(20, client.Width() - 30 - second));
  m_attachmentList.InsertColumn(1, "删除状态", LVCFMT_LEFT, second);
  // Neither list shows its column titles.
  for (CListCtrl* list : {(CListCtrl*)&m_itemList, (CListCtrl*)&m_attachmentList})
    if (CWnd* header = list->GetHeaderCtrl(); header && ::IsWindow(header->m_hWnd)) {
      header->SetFont(GetFont());
      header->ShowWindow(SW_HIDE);
    }
}

// A modeless dialog is closed by destroying its window, not by ending a modal loop.
void CInfoModify::OnCancel() { DestroyWindow(); }

// Unregistering comes first so that no further data notice is directed here during the teardown,
// and the editor is released before the base class does its part.
void CInfoModify::OnDestroy() {
  UnregisterCommDataWindow(this);
  ReleaseEditor();
  CTevBaseDialog::OnDestroy();
}

// The last call a window gets. The outside pointers are cleared before the delete, and nothing may
// use the object after it.
void CInfoModify::PostNcDestroy() {
  if (m_ownerSlot) *m_ownerSlot = nullptr;
  if (g_open == this) g_open = nullptr;
  delete this;
}

// Buttons and menu entries share this path: a button sends BN_CLICKED, a menu command has a zero
// lParam. The two ids of one action end in one call, with DoItemCommand given the button's id.
BOOL CInfoModify::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == BN_CLICKED || lParam == 0) {
    switch (id) {
      case IDC_MOD_REFRESH:
      case ID_MOD_REFRESH: Refresh(); return TRUE;
      case IDC_MOD_EXIT:
      // DestroyWindow ends in the deletion of this object, so the return has to follow at once
      // without using a member.
      case ID_MOD_CLOSE: DestroyWindow(); return TRUE;
      case ID_MOD_TOOLBAR: ToggleToolbar(); return TRUE;
      case IDC_MOD_DOWNLOAD: OnDownloadAttachments(); return TRUE;
      case IDC_MOD_SAVE_ATTACHMENTS:
      case ID_MOD_SAVE_ATTACHMENTS: OnSaveAttachments(); return TRUE;
      case IDC_MOD_DELETE: case ID_MOD_DELETE: DoItemCommand(IDC_MOD_DELETE); return TRUE;
      case IDC_MOD_DELETE_ALL: case ID_MOD_DELETE_ALL: DoItemCommand(IDC_MOD_DELETE_ALL); return TRUE;
      case IDC_MOD_REVOKE: case ID_MOD_REVOKE: DoItemCommand(IDC_MOD_REVOKE); return TRUE;
      case IDC_MOD_RESTORE: DoItemCommand(IDC_MOD_RESTORE); return TRUE;
      case IDC_MOD_SET_STAR: DoItemCommand(IDC_MOD_SET_STAR); return TRUE;
      case IDC_MOD_REVIEW: case ID_MOD_REVIEW: DoItemCommand(IDC_MOD_REVIEW); return TRUE;
      case IDC_MOD_RETURN: DoItemCommand(IDC_MOD_RETURN); return TRUE;
      case IDC_MOD_UPLOAD: case ID_MOD_UPLOAD: DoItemCommand(IDC_MOD_UPLOAD); return TRUE;
      case IDC_MOD_SAVE_TEXT: case ID_MOD_SAVE_TEXT: DoItemCommand(IDC_MOD_SAVE_TEXT); return TRUE;
      default: break;
    }
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CInfoModify::OnCategoryChange() { Refresh(); }

// Asks only when the box is being ticked. No is the default button, and anything but Yes takes the
// tick back; CheckDlgButton sends no click, so the question does not come twice.
void CInfoModify::OnKeywordCheck() {
  if (!Checked(this, IDC_MOD_BY_KEYWORD)) return;
  if (ShowMessage("此操作可能比较耗时,建议在非交易时间查询.是否查询?", MB_YESNO | MB_ICONSTOP | MB_DEFBUTTON2) != IDYES)
    CheckDlgButton(IDC_MOD_BY_KEYWORD, BST_UNCHECKED);
}

void CInfoModify::OnDateCheck() {
  const BOOL on = Checked(this, IDC_MOD_BY_DATE);
  for (UINT id : {IDC_MOD_FROM, IDC_MOD_TO})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
}

// Frees the entries and forgets the pointers into them in one go. The filter boxes are not part of
// the request: OnListAnswer reads them when a list arrives.
void CInfoModify::Refresh() {
  for (InfoListEntry* e : m_entries) delete e;
  m_entries.clear();
  m_current = nullptr;
  m_shown = m_pending = nullptr;
  m_itemList.DeleteAllItems();
  m_itemList.SetFocus();
  SetBodyHtml("");
  ClearAttachments();
  RequestList();
}

// Asks for the titles of the chosen category, or of all of them in one bundle. Returns 1 when a
// request could be built and 0 without a connection, a combo or a category.
int CInfoModify::RequestList() {
  if (!hasConnection || !hasConnection()) {
    ShowMessage("没有连接网络！");
    return 0;
  }
  CWnd* combo = GetDlgItem(IDC_MOD_CATEGORY);
  if (!combo) {
    ShowMessage("找不到栏目列表!");
    return 0;
  }
  // The parts of a bundle share this serial. OnCommData compares it with the answers and drops
  // those that carry another.
  const BYTE serial = (BYTE)NextRequestSerial(1);
  // Copies the request into a vector and frees the raw buffer at once, so no path below has to. A
  // failed build gives an empty vector.
  auto build = [&](DWORD_PTR category) {
    CString key;
    key.Format("%u", (unsigned)category);
    WORD length = 0;
    BYTE* request = BuildInfoRequest(nullptr, serial, &length, 0x0502, "", GetRequesterId(this), nullptr, "资讯类别", key, "ServiceTree.ini");
    std::vector<BYTE> out;
    if (request && length > 0) out.assign(request, request + length);
    delete[] request;
    return out;
  };
  const int count = (int)combo->SendMessage(CB_GETCOUNT);
  const int sel = (int)combo->SendMessage(CB_GETCURSEL);
  // Row 0 stands for all categories and real ones start at 1. A missing selection, -1, takes the
  // bundle path as well.
  if (sel >= 1) {
    const std::vector<BYTE> one = build(combo->SendMessage(CB_GETITEMDATA, sel));
    if (one.empty()) return 0;
    SendBuilt(one);
    return 1;
  }
  // "所有资讯" (or no selection): one bundle of every category's request.
  std::vector<std::vector<BYTE>> parts;
  for (int i = 1; i < count; ++i) {
    std::vector<BYTE> one = build(combo->SendMessage(CB_GETITEMDATA, i));
    if (!one.empty()) parts.push_back(std::move(one));
  }
  // Before the categories have arrived the combo has no rows to ask for, and nothing is sent.
  if (parts.empty()) return 0;
  SendBuilt(BuildInfoBundle(parts));
  return 1;
}

void CInfoModify::SendBuilt(const std::vector<BYTE>& packet) {
  if (!packet.empty() && sendPacket) sendPacket(packet.data(), (int)packet.size());
}

void CInfoModify::RequestLists() {
  // The text requests: a 20-byte head (type, serial, requester, text length at 16) and the text.
  for (const char* action : {"Action=getservicedetail\r\n", "Action=getoperator\r\n", "Action=getdepartment\r\n"}) {
    const int n = (int)strlen(action);
    // "Action=getoperator" with its line end is 20 bytes long, so that packet has 40. The vector
    // starts as zeros, which leaves the serial 0; OnCommData does not compare serials for text
    // answers.
    std::vector<BYTE> packet(20 + n, 0);
    const WORD type = INFO_PACKET_TEXT_ANSWER;
    const DWORD requester = GetRequesterId(this);
    memcpy(packet.data(), &type, 2);
    memcpy(packet.data() + 4, &requester, 4);
    memcpy(packet.data() + 16, &n, 4);
    memcpy(packet.data() + 20, action, n);
    SendBuilt(packet);
  }
}

// Takes a snapshot of the controls for one list answer. Dates and combo choices are read even when
// their box is off, since the by... flags decide whether they count.
InfoModifyFilter CInfoModify::ReadFilter() const {
  InfoModifyFilter f;
  f.hideReviewed = Checked(this, IDC_MOD_UNREVIEWED);
  f.showDeleted = Checked(this, IDC_MOD_DELETED);
  f.showVoided = Checked(this, IDC_MOD_VOIDED);
  f.byDate = Checked(this, IDC_MOD_BY_DATE);
  const time_t now = clock ? clock() : _time64(nullptr);
  tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The form is the same as
  // DateOf gives.
  f.today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  f.from = PickerDate(this, IDC_MOD_FROM);
  f.to = PickerDate(this, IDC_MOD_TO);
  f.byAuthor = Checked(this, IDC_MOD_BY_AUTHOR);
  f.author = ComboSelection(this, IDC_MOD_AUTHOR);
  f.byReviewer = Checked(this, IDC_MOD_BY_REVIEWER);
  f.reviewer = ComboSelection(this, IDC_MOD_REVIEWER);
  f.byLevel = Checked(this, IDC_MOD_BY_LEVEL);
  f.level = ComboSelection(this, IDC_MOD_LEVEL);
  f.byDepartment = Checked(this, IDC_MOD_BY_DEPARTMENT);
  f.department = ComboSelection(this, IDC_MOD_DEPARTMENT);
  f.byKeyword = Checked(this, IDC_MOD_BY_KEYWORD);
  GetDlgItemText(IDC_MOD_KEYWORD, f.keyword);
  return f;
}

// Adds the titles that pass the filter to those already held, so several answers to one bundle
// build up a single list; Refresh is what empties it. The body and the attachments are cleared
// even if the answer proves unusable.
int CInfoModify::OnListAnswer(const BYTE* answer, int length) {
  m_firstStamp.Reset();
  m_secondStamp.Reset();
  SetBodyHtml("");
  ClearAttachments();
  if (!answer || length < 420) return 0;
  // The block length stands at 416 and the block starts at 420. Three titles give 16 + 3 * 256 =
  // 784, so the answer must have at least 1204 bytes. The length test above keeps length - 420
  // from going negative in the unsigned comparison.
  DWORD n;
  memcpy(&n, answer + 416, 4);
  // Whole inside the answer and a whole number of titles after the 16 bytes.
  if (n == 0 || n < 16 || (n - 16) % 256 != 0 || n > (DWORD)(length - 420)) return 0;
  const InfoModifyFilter filter = ReadFilter();
  const int count = (int)((n - 16) / 256);
  for (int i = 0; i < count; ++i) {
    InfoTitle record;
    memcpy(&record, answer + 420 + 16 + 256 * i, sizeof record);
    if (!PassesInfoModifyFilter(record, filter, m_account)) continue;
    auto* entry = new InfoListEntry;
    entry->nId = GetTitleInt(record, TITLE_ITEM_ID_AT);
    entry->pTitle = new InfoTitle(record);
    // The place within this answer, counted before filtering, so the numbers of the kept entries
    // can have gaps.
    entry->nPosition = i;
    m_entries.push_back(entry);
  }
  SortAndFill();
  return 1;
}

void CInfoModify::SortAndFill() {
  if (m_entries.empty()) return;
  // Newest first: the title line (date, time, title) as a text key, compared over 64 bytes.
  std::vector<std::pair<CString, InfoListEntry*>> keyed;
  for (InfoListEntry* e : m_entries) keyed.emplace_back(FormatInfoTitle(*e->pTitle).Left(64), e);
  // Titles with equal keys keep the order in which they were held.
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return strncmp(a.first, b.first, 64) > 0;
  });
  m_itemList.DeleteAllItems();
  m_shown = m_pending = nullptr;
  m_current = nullptr;
  // Nothing is freed here: keyed still holds the pointers, and the loop puts them back in sorted
  // order, so that entry i belongs to row i.
  m_entries.clear();
  for (const auto& [key, entry] : keyed) {
    m_entries.push_back(entry);
    const InfoTitle& r = *entry->pTitle;
    const int state = GetTitleInt(r, TITLE_STATE_AT);
    BOOL parts = FALSE;
    // The second image marks a title of kind 127 with at least one slot filled; other kinds get
    // the first image whatever their slots contain.
    for (int s = 0; s < INFO_MAX_SLOTS; ++s) parts |= r.byKind == 127 && GetTitleInt(r, TITLE_SLOTS_AT + 4 * s) != 0;
    const int row = m_itemList.InsertItem(LVIF_TEXT | LVIF_IMAGE, m_itemList.GetItemCount(), key, 0, 0, parts ? 1 : 0, 0);
    m_itemList.SetItemText(row, 1, ReviewStateText(state & 0xFF));
    CString removed = VoidStateText(state & 0xFF);
    // The column has room for one state: the return text appears only when there is no void text.
    if (removed.IsEmpty()) removed = ReturnStateText(state & 0xFF);
    m_itemList.SetItemText(row, 2, removed);
    // Names come from the maps that the text answers fill. A code the map lacks leaves the cell
    // empty.
    const auto dep = m_departmentMap.find(GetTitleInt(r, TITLE_DEPARTMENT_AT));
    m_itemList.SetItemText(row, 3, dep != m_departmentMap.end() ? dep->second.name : CString());
    int column = 4;
    if (m_account.starLevels) {
      const auto star = m_starMap.find(GetInfoLevelMask(GetTitleInt(r, TITLE_LEVEL_AT)));
      m_itemList.SetItemText(row, column++, star != m_starMap.end() ? star->second.name : CString());
    }
    const auto author = m_operatorMap.find(GetTitlePerson(r, 0));
    m_itemList.SetItemText(row, column, author != m_operatorMap.end() ? author->second.name : CString());
    // The row carries the bare pointer, which the drawing code and OnListMessage read back. An
    // entry must therefore not be freed while its row is still in use.
    m_itemList.SetItemData(row, (DWORD_PTR)entry);
  }
  m_itemList.SetFocus();
  if (m_itemList.GetItemCount() > 0) {
    m_itemList.EnsureVisible(0, FALSE);
    // Row 0 selected and focused: the list reports it, which loads the item.
    m_itemList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
}

// Code 22 brings the index of an attachment row. Apart from 24, the other codes bring an entry
// pointer, or 0 when no row is meant.
LRESULT CInfoModify::OnListMessage(WPARAM code, LPARAM data) {
  if (code == 22) {
    OpenOrRequestAttachment((int)data);
    return 0;
  }
  if (code == 24) {
    // Moving the focus to the attachments keeps the current item, so that its files can still be
    // worked with.
    if (::GetFocus() != m_attachmentList.GetSafeHwnd()) m_current = nullptr;
    return 0;
  }
  if (data == 0) {
    m_current = nullptr;
    return 0;
  }
  // Only an entry of this dialog's own list is taken.
  auto* entry = reinterpret_cast<InfoListEntry*>(data);
  // The pointer is only compared, not followed, until it is found in m_entries, so a message left
  // over from a freed entry is dropped.
  if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) return 0;
  LoadEntry(entry);
  return 0;
}

// Clears what the previous item showed, then asks for the body of this one. The text arrives
// later, in OnItemTextAnswer.
void CInfoModify::LoadEntry(InfoListEntry* entry) {
  if (!entry || !entry->pTitle) return;
  m_firstStamp.Reset();
  m_secondStamp.Reset();
  SetDlgItemText(IDC_MOD_NAME, WithoutChar(CString(m_secondStamp.text2, 40), '\x01'));
  SetBodyHtml("");
  ClearAttachments();
  // Set only for a title with at least one part. OnItemTextAnswer lists attachments only when this
  // is not null.
  m_current = InfoTitleOps::CountParts(entry->pTitle) >= 1 ? entry->pTitle : nullptr;
  // Until the body arrives the editor shows no row's text. The entry waits in m_pending and
  // becomes m_shown with the answer.
  m_shown = nullptr;
  CString key;
  key.Format("%u", (unsigned)entry->nId);
  WORD length = 0;
  BYTE* request = BuildInfoRequest(nullptr, (BYTE)NextRequestSerial(1), &length, 0x0503, "", GetRequesterId(this),
                                   reinterpret_cast<const InfoItem*>(entry->pTitle), "资讯类别", key, "");
  // Cleared before the test, so a request that could not be built leaves no entry waiting.
  m_pending = nullptr;
  if (request && length > 0) {
    // The answer to this request is this row's body.
    m_pending = entry;
    SendBuilt(std::vector<BYTE>(request, request + length));
  }
  delete[] request;
}

// Parses the body into the text, the attachments and the two stamps, then shows them. A bad length
// returns 0 before anything changes, so the editor keeps its content.
int CInfoModify::OnItemTextAnswer(const BYTE* answer, int length) {
  if (!answer || length < 420) return 0;
  int n;
  memcpy(&n, answer + 416, 4);
  // The length is signed here, so a negative value is rejected along with zero and one reaching
  // past the answer.
  if (n <= 0 || n > length - 420) return 0;
  ClearAttachments();
  CString text;
  ParseInfoBody(m_current, answer + 420, n, text, &m_attachments, &m_firstStamp, &m_secondStamp);
  if (m_current) ListAttachments();
  const CString role = CString(m_secondStamp.text1, 20).Trim(), name = CString(m_secondStamp.text2, 40).Trim();
  if (m_secondStamp.kind == 2 && !role.IsEmpty()) {
    // A role the combo does not have gives -1, and selecting -1 clears the selection.
    const int at = (int)SendDlgItemMessage(IDC_MOD_ROLE, CB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)(LPCSTR)role);
    SendDlgItemMessage(IDC_MOD_ROLE, CB_SETCURSEL, at);
  }
  SetDlgItemText(IDC_MOD_NAME, m_secondStamp.kind == 2 ? name : CString());
  SetBodyHtml(text);
  // Set last, when the body on screen really is that of the requested row.
  m_shown = m_pending;
  return 1;
}

// Lets a packet through only at stage 4, and then only with this dialog's serial and requester.
// Returns 1 once these checks are passed and 0 otherwise.
LRESULT CInfoModify::OnCommData(WPARAM, LPARAM lParam) {
  const auto* notice = reinterpret_cast<const CommNotice*>(lParam);
  if (!notice || notice->nStage != 4 || !notice->pData) return 0;
  const int length = notice->nReceived > 0 ? notice->nReceived : notice->nTotal;
  // Eight bytes cover the fields read before the dispatch: the type at 0, the serial at 2 and the
  // requester at 4 to 7.
  if (length < 8) return 0;
  WORD type;
  memcpy(&type, notice->pData, 2);
  // Handled ahead of the serial and requester checks, so a publish packet reloads the list whoever
  // it was meant for.
  if (type == INFO_PACKET_PUBLISH) {
    Refresh();
    return 0;
  }
  if (type != INFO_PACKET_TEXT_ANSWER && (signed char)notice->pData[2] != NextRequestSerial(0)) return 0;
  DWORD requester;
  memcpy(&requester, notice->pData + 4, 4);
  if (requester != GetRequesterId(this)) return 0;
  switch (type) {
    case 0x0501:
    case 0x0502: OnListAnswer(notice->pData, length); break;
    case 0x0503: OnItemTextAnswer(notice->pData, length); break;
    case 0x0507:
      OnAttachmentAnswer(notice->pData, length);
      if (m_downloadAll) {
        // Each answer starts the next download, so the files come one after another. With three
        // attachments the index goes 0, 1, 2, and reaching 3 ends the run.
        ++m_downloadIndex;
        if (m_downloadIndex < m_attachmentList.GetItemCount()) {
          m_attachmentList.SetSelectionMark(m_downloadIndex);
          OpenOrRequestAttachment(m_downloadIndex);
        } else {
          m_downloadAll = FALSE;
          m_downloadIndex = 0;
        }
      }
      break;
    case INFO_PACKET_TEXT_ANSWER: OnTextAnswer(notice->pData, length); break;
    default: break;
  }
  return 1;
}

void CInfoModify::OnTextAnswer(const BYTE* answer, int length) {
  if (length < 20) return;
  DWORD n;
  memcpy(&n, answer + 16, 4);
  if (n > (DWORD)(length - 20)) return;
  CStringArray lines;
  SplitString(CString((const char*)answer + 20, (int)n), "\r\n", lines);
  if (lines.GetSize() < 4) return;
  int errorNo = 0;
  for (int i = 0; i < lines.GetSize(); ++i)
    if (lines[i].Left(8).CompareNoCase("errorno=") == 0) errorNo = atoi(lines[i].Mid(8));
  if (errorNo <= 0) return;
  CString header;
  CStringArray codes, texts;
  if (!ParseActionText(lines[3], header, codes, texts)) return;
  // Splitting removed the line end, and it is put back so the name compares equal to the request
  // texts.
  const CString action = lines[0] + "\r\n";
  if (action.CompareNoCase("Action=getservicedetail\r\n") == 0) {
    // Rows: category | name | service | service name[,flag] | text.
    m_serviceMap.clear();
    m_serviceDetail.clear();
    for (int i = 0; i < codes.GetSize() && i < texts.GetSize(); ++i) {
      CStringArray fields;
      SplitStringByText(texts[i], "|", fields);
      if (fields.GetSize() < 4) continue;
      const int category = atoi(codes[i]), service = atoi(fields[1]);
      // The right side is evaluated first, so size() is the count before the insertion: the first
      // category gets position 0, the next 1. The category map is not cleared above, so known
      // categories keep their position and name.
      if (!m_categoryMap.count(category)) m_categoryMap[category] = InfoModifyName{(int)m_categoryMap.size(), fields[0]};
      CString serviceName = fields[2];
      if (serviceName.Find(',') >= 0) serviceName = serviceName.Left(serviceName.Find(','));
      if (!m_serviceMap.count(service)) m_serviceMap[service] = InfoModifyName{(int)m_serviceMap.size(), serviceName};
      m_serviceDetail[service] = category;
    }
    // The map runs in order of code, while the combo should follow the order of arrival, so pairs
    // led by the position are sorted.
    std::vector<std::pair<int, int>> order;  // position, code
    for (const auto& [code, item] : m_categoryMap) order.emplace_back(item.position, code);
    std::sort(order.begin(), order.end());
    SendDlgItemMessage(IDC_MOD_CATEGORY, CB_RESETCONTENT);
    for (const auto& [position, code] : order) {
      const int at = (int)SendDlgItemMessage(IDC_MOD_CATEGORY, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)m_categoryMap[code].name);
      SendDlgItemMessage(IDC_MOD_CATEGORY, CB_SETITEMDATA, at, code);
    }
    // Inserted after the others, which pushes the categories to rows 1 and up, as RequestList
    // expects.
    SendDlgItemMessage(IDC_MOD_CATEGORY, CB_INSERTSTRING, 0, (LPARAM) "所有资讯");
    SendDlgItemMessage(IDC_MOD_CATEGORY, CB_SETITEMDATA, 0, 0);
    SendDlgItemMessage(IDC_MOD_CATEGORY, CB_SETCURSEL, 0);
    std::vector<int> ids;
    for (const auto& [position, code] : order) ids.push_back(code);
    // Written before Refresh, whose requests name the same ServiceTree.ini.
    WriteServiceCategories(ids);
    // The categories are known now: the list of all of them follows at once.
    Refresh();
  } else if (action.CompareNoCase("Action=getdepartment\r\n") == 0) {
    FillNamesCombo(m_departmentMap, codes, texts, IDC_MOD_DEPARTMENT, m_department);
  } else if (action.CompareNoCase("Action=getoperator\r\n") == 0) {
    // Both combos use one map. The second call rebuilds it from the same rows with the same
    // result, and the user is preselected in both.
    FillNamesCombo(m_operatorMap, codes, texts, IDC_MOD_AUTHOR, m_userId);
    FillNamesCombo(m_operatorMap, codes, texts, IDC_MOD_REVIEWER, m_userId);
  } else if (action.CompareNoCase("Action=getrankinfo\r\n") == 0) {
    m_rankRows1.RemoveAll();
    m_rankRows2.RemoveAll();
    InfoModifyNames ranks;
    for (int i = 0; i < codes.GetSize() && i < texts.GetSize(); ++i) {
      CStringArray fields;
      // Rows with fewer than nine fields are skipped, although only the first three are used.
      if (SplitStringByText(texts[i], "|", fields) < 9) continue;
      ranks[atoi(codes[i])] = InfoModifyName{(int)ranks.size(), fields[0]};
      m_rankRows1.Add(fields[1]);
      m_rankRows2.Add(fields[2]);
    }
    m_rankMap = ranks;
    // The names are copied out because FillNamesCombo empties the map it is given before it reads
    // the texts. The new positions follow the order of the codes.
    CStringArray rankCodes, rankTexts;
    for (const auto& [code, item] : m_rankMap) {
      CString c;
      c.Format("%d", code);
      rankCodes.Add(c);
      rankTexts.Add(item.name);
    }
    FillNamesCombo(m_rankMap, rankCodes, rankTexts, IDC_MOD_LEVEL, 0);
  }
}

// Rebuilds the map and the combo from the same rows, keeping the part of a text before the first
// bar. When a code comes twice, the later row wins in the map while both stay in the combo.
void CInfoModify::FillNamesCombo(InfoModifyNames& names, const CStringArray& codes, const CStringArray& texts, UINT comboId, int select) {
  names.clear();
  SendDlgItemMessage(comboId, CB_RESETCONTENT);
  for (int i = 0; i < codes.GetSize() && i < texts.GetSize(); ++i) {
    CString name = texts[i];
    if (name.Find('|') >= 0) name = name.Left(name.Find('|'));
    const int code = atoi(codes[i]);
    names[code] = InfoModifyName{i, name};
    const int at = (int)SendDlgItemMessage(comboId, CB_ADDSTRING, 0, (LPARAM)(LPCSTR)name);
    SendDlgItemMessage(comboId, CB_SETITEMDATA, at, code);
  }
  // The stored position serves as the combo row. A code that is not in the map leaves the combo
  // without a selection.
  const auto chosen = names.find(select);
  if (chosen != names.end()) SendDlgItemMessage(comboId, CB_SETCURSEL, chosen->second.position);
}

void CInfoModify::OnItemListCustomDraw(NMHDR* header, LRESULT* result) {
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  *result = CDRF_DODEFAULT;
  // The control asks for the single rows only if this first stage requests it; without that answer
  // no row would get its colour.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) {
    *result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return;
  const auto* entry = reinterpret_cast<const InfoListEntry*>(draw->nmcd.lItemlParam);
  if (!entry || !entry->pTitle) return;
  const int state = GetTitleInt(*entry->pTitle, TITLE_STATE_AT);
  COLORREF color = RGB(0, 127, 255);
  // The first matching bit decides, from voided through deleted and returned to reviewed: a title
  // both returned and reviewed is red. A state other than 0 with none of these bits keeps the
  // colour set above.
  if (state == 0) color = RGB(63, 127, 255);
  else if (state & INFO_STATE_VOIDED) color = RGB(200, 200, 0);
  else if (state & INFO_STATE_DELETED) color = RGB(200, 0, 200);
  else if (state & INFO_STATE_RETURNED) color = RGB(255, 0, 0);
  else if (state & INFO_STATE_REVIEWED) color = RGB(0, 255, 100);
  // The result stays at the default, so the control draws the row itself with these two colours.
  draw->clrText = color;
  draw->clrTextBk = RGB(255, 255, 255);
}
