/*
 * Lets the user pick a service from a list fetched over site link 1 and sends a reservation with
 * contact details over the same link. Each request goes out through Send under this dialog's
 * requester id and the function number of the table that will parse the reply. Replies come later
 * as notices to OnCommData, which picks m_list or m_result by that number; a list rebuilds the
 * tree, a result becomes a message box. The number in a tree item's data ties it to its
 * description, to the preselection and to the reservation sent.
 */
#include "info/service/DlgVRZiXunInfo.h"

#include <cstring>

#include "foundation/RequesterIds.h"
#include "globals/Messages.h"
#include "info/service/RequestTexts.h"
#include "info/service/ServiceAccount.h"
#include "info/service/ServiceRequest.h"
#include "companions/RecvSend/CommNotice.h"
#include "market/CommDataManager.h"
#include "market/CommLink.h"
#include "market/PageFrameState.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr COLORREF kReservationPale = RGB(247, 247, 255);
constexpr UINT WM_SHOW_SERVICE_MESSAGE = WM_USER + 1001;
constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

const DialogItem kItemsReservation[] = {
    {"SysTreeView32", IDC_RESERVATION_TREE, 7, 7, 120, 150, TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_CHECKBOXES | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, IDC_RESERVATION_TITLE, 134, 7, 150, 8, SS_LEFT, "预约说明"},
    {WC_EDIT, IDC_RESERVATION_TEXT, 134, 18, 180, 60, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER, ""},
    {WC_BUTTON, IDC_RESERVATION_GROUP, 134, 82, 180, 62, BS_GROUPBOX, "请留下您的联系方式"},
    // The labels' column is as wide as its longest label, "邮箱地址(EMail)".
    {WC_STATIC, 10441, 140, 96, 64, 8, SS_LEFT, "电话号码"},
    {WC_EDIT, IDC_RESERVATION_TEL, 206, 94, 100, 12, kEdit, ""},
    {WC_STATIC, 10442, 140, 112, 64, 8, SS_LEFT, "姓名"},
    {WC_EDIT, IDC_RESERVATION_NAME, 206, 110, 100, 12, kEdit | ES_READONLY, ""},
    {WC_STATIC, 10443, 140, 128, 64, 8, SS_LEFT, "邮箱地址(EMail)"},
    {WC_EDIT, IDC_RESERVATION_MAIL, 206, 126, 100, 12, kEdit, ""},
    {WC_EDIT, IDC_RESERVATION_HELP, 7, 160, 307, 20, ES_MULTILINE | ES_READONLY | WS_BORDER, ""},
    {WC_BUTTON, IDOK, 134, 186, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "我要预约"},
    {WC_BUTTON, IDC_RESERVATION_REFRESH, 196, 186, 56, 14, WS_TABSTOP, "刷新"},
    {WC_BUTTON, IDCANCEL, 258, 186, 56, 14, WS_TABSTOP, "关闭"},
};
const DialogTemplate kTemplatesReservation[] = {
    {IDD_RESERVATION, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 321, 207,
     "预约功能申请", kItemsReservation, (int)(sizeof kItemsReservation / sizeof kItemsReservation[0]), "宋体", 9},
};

// The static local makes the registration run once, on the first call. The constructor calls this
// inside the base-class argument, so the template is known before the base receives its id.
void RegisterTemplateReservation() {
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesReservation), true);
  (void)registered;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgVRZiXunInfo, CTevBaseDialog)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
  ON_MESSAGE(WM_SHOW_SERVICE_MESSAGE, OnShowMessage)
  ON_BN_CLICKED(IDC_RESERVATION_REFRESH, OnRefresh)
  ON_NOTIFY(TVN_SELCHANGED, IDC_RESERVATION_TREE, OnSelChanged)
  ON_NOTIFY(NM_CLICK, IDC_RESERVATION_TREE, OnTreeClick)
  ON_NOTIFY(TVN_SELCHANGING, IDC_RESERVATION_TREE, OnTreeNothing)
  ON_NOTIFY(NM_RCLICK, IDC_RESERVATION_TREE, OnTreeNothing)
  ON_NOTIFY(NM_DBLCLK, IDC_RESERVATION_TREE, OnTreeNothing)
END_MESSAGE_MAP()

CDlgVRZiXunInfo::CDlgVRZiXunInfo(CWnd* parent)
    : CTevBaseDialog((RegisterTemplateReservation(), IDD_RESERVATION), parent), m_descriptions(10) {
  // The bucket count can only be set while the map is empty, so this comes before any SetAt.
  m_descriptions.InitHashTable(17);
  RegisterCommDataWindow(this);
}

// Undoes the registration made in the constructor and gives up the requester id, so neither refers
// to a destroyed dialog.
CDlgVRZiXunInfo::~CDlgVRZiXunInfo() {
  UnregisterCommDataWindow(this);
  ReleaseRequesterId(this);
}

BOOL CDlgVRZiXunInfo::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // Has to come before any use of m_tree, including the resizing below and the Refresh at the end.
  m_tree.SubclassDlgItem(IDC_RESERVATION_TREE, this);
  SendDlgItemMessage(IDC_RESERVATION_TEXT, EM_LIMITTEXT, 1024, 0);
  SendDlgItemMessage(IDC_RESERVATION_TEL, EM_LIMITTEXT, 100, 0);
  SendDlgItemMessage(IDC_RESERVATION_MAIL, EM_LIMITTEXT, 100, 0);
  SetDlgItemText(IDC_RESERVATION_NAME, GetServiceAccount().GetUserName());
  const CString profile = GetAppProfilePath();
  const int open = (int)GetPrivateProfileInt("VR_ZXINFO_HELP", "YYKH_OPEN", 0, profile);
  char info[2048] = {}, colour[32] = {};
  GetPrivateProfileString("VR_ZXINFO_HELP", "YYKH_INFO", "", info, sizeof info, profile);
  GetPrivateProfileString("VR_ZXINFO_HELP", "YYKH_COLOR", "", colour, sizeof colour, profile);
  CString help = info;
  // An INI value cannot hold a real line break, so the file spells it as the four characters \r\n;
  // here they become the two control characters the edit box breaks lines on.
  help.Replace("\\r\\n", "\r\n");
  if (open) {
    SetDlgItemText(IDC_RESERVATION_HELP, help);
  } else if (CWnd* box = GetDlgItem(IDC_RESERVATION_HELP)) {
    // Without help the tree reaches down to where the help box ends.
    CRect helpRect, treeRect;
    box->GetWindowRect(&helpRect);
    m_tree.GetWindowRect(&treeRect);
    // MoveWindow takes client coordinates of the dialog, while GetWindowRect gives screen ones.
    // With the tree's top at 10 and the help box's bottom at 290, the tree becomes 280 high.
    ScreenToClient(&helpRect);
    ScreenToClient(&treeRect);
    box->ShowWindow(SW_HIDE);
    m_tree.MoveWindow(treeRect.left, treeRect.top, treeRect.Width(), helpRect.bottom - treeRect.top);
  }
  SetDlgItemText(IDOK, "我要预约");
  SetDlgItemText(IDC_RESERVATION_TITLE, "预约说明");
  SetWindowText("预约功能申请");
  Refresh();
  return TRUE;
}

void CDlgVRZiXunInfo::OnRefresh() { Refresh(); }

// Returns TRUE only when the link reports bytes sent; a missing link or an envelope that could not
// be built gives FALSE and leaves m_nSent alone. The link is looked up for each request rather
// than kept.
BOOL CDlgVRZiXunInfo::Send(const CString& text, WORD function) {
  CCommLink* link = GetCommDataManager().GetSiteLink(1);
  if (!link) return FALSE;
  std::vector<BYTE> request;
  if (BuildEnvelopedServiceRequest(text, function, GetRequesterId(this), request) == 0) return FALSE;
  const BOOL sent = link->SendData(request.data(), (int)request.size()) > 0;
  ::Sleep(40);
  if (sent) ++m_nSent;
  return sent;
}

// Only asks for the list: the rows already in the tree stay until RebuildList replaces them.
// Without a link nothing is sent and the text box says so.
void CDlgVRZiXunInfo::Refresh() {
  m_tree.SetBkColor(kReservationPale);
  if (!GetCommDataManager().GetSiteLink(1)) {
    m_tree.SetTextColor(RGB(255, 0, 0));
    SetDlgItemText(IDC_RESERVATION_TEXT, "无法连接到服务器...");
    return;
  }
  m_tree.SetTextColor(RGB(0, 0, 255));
  SetDlgItemText(IDC_RESERVATION_TEXT, "正在更新数据...");
  Send(BuildReservationListRequest(0), (WORD)m_list.GetFunctionNo());
}

// An answer without rows changes nothing, so an earlier tree survives it. In each row field 0 is
// the number, field 1 the name and field 2 the description.
void CDlgVRZiXunInfo::RebuildList() {
  if (!m_list.IsParsed() || m_list.GetRowCount() <= 0) return;
  m_descriptions.RemoveAll();
  m_tree.DeleteAllItems();
  for (int r = 0; r < m_list.GetRowCount(); ++r) {
    const int number = atoi(m_list.GetField(r, 0));
    HTREEITEM item = m_tree.InsertItem(m_list.GetField(r, 1));
    // Casting through DWORD keeps the upper half of a 64-bit item value zero; reading it back with
    // an int cast restores the number, negative ones included.
    m_tree.SetItemData(item, (DWORD_PTR)(DWORD)number);
    // If a number occurs twice, both items stay in the tree but share the later description.
    m_descriptions.SetAt(number, m_list.GetField(r, 2));
  }
  // Depth first from the first top-level item.
  HTREEITEM found = nullptr;
  // The next item is the first child, else the next sibling, else the next sibling of the nearest
  // ancestor that has one. For A with child A1, followed by B, the order is A, A1, B.
  for (HTREEITEM item = m_tree.GetRootItem(); item && !found;) {
    // A preselect number of 0 or more decides alone; the name counts only when the number is
    // negative. The defaults, -1 and an empty name, match no item.
    const bool match = m_nPreselect >= 0 ? (int)m_tree.GetItemData(item) == m_nPreselect
                                         : !m_strPreselect.IsEmpty() && m_tree.GetItemText(item) == m_strPreselect;
    if (match) found = item;
    HTREEITEM next = m_tree.GetChildItem(item);
    if (!next) next = m_tree.GetNextSiblingItem(item);
    for (HTREEITEM up = item; !next && (up = m_tree.GetParentItem(up));) next = m_tree.GetNextSiblingItem(up);
    item = next;
  }
  if (found) {
    m_tree.SetFocus();
    // Changing the selection brings TVN_SELCHANGED, so OnSelChanged fills in the description.
    m_tree.SelectItem(found);
  }
  // The button is of use only until a list has arrived.
  if (CWnd* refresh = GetDlgItem(IDC_RESERVATION_REFRESH)) refresh->ShowWindow(SW_HIDE);
}

void CDlgVRZiXunInfo::OnSelChanged(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  CString description;
  if (!m_descriptions.Lookup((int)m_tree.GetItemData(item), description) || description.IsEmpty())
    description = "没有说明";
  CString text;
  text.Format("名称: %s \r\n说明: %s", (LPCSTR)m_tree.GetItemText(item), (LPCSTR)description);
  SetDlgItemText(IDC_RESERVATION_TEXT, text);
  // The tick only shows the choice; OnOK reads the selection, not the check boxes.
  m_tree.SetCheck(item, TRUE);
}

// NM_CLICK carries no position, so the cursor's is used. A click on the check box beside a name
// thus selects that item too, while one on empty space hits no item and keeps the selection.
void CDlgVRZiXunInfo::OnTreeClick(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  CPoint point;
  ::GetCursorPos(&point);
  m_tree.ScreenToClient(&point);
  if (HTREEITEM item = m_tree.HitTest(point)) m_tree.SelectItem(item);
}

// A result of 0 lets the tree carry on; for TVN_SELCHANGING a nonzero result would forbid the
// change of selection.
void CDlgVRZiXunInfo::OnTreeNothing(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
}

// Blanks and dashes count towards the seven characters: "010-123" passes, "+8613800" fails on the
// plus sign.
BOOL CDlgVRZiXunInfo::IsValidTelephone(const CString& text) {
  if (text.GetLength() < 7) return FALSE;
  for (int i = 0; i < text.GetLength(); ++i)
    if (!isdigit((unsigned char)text[i]) && text[i] != ' ' && text[i] != '-') return FALSE;
  return TRUE;
}

BOOL CDlgVRZiXunInfo::IsValidMail(const CString& text) {
  const int at = text.Find('@');
  if (text.IsEmpty() || at <= 1 || at >= text.GetLength() - 2) return FALSE;
  if (text.Find('@', at + 1) >= 0) return FALSE;
  return text.Find('.', at + 1) > at;
}

// ShowMessage sends here rather than posts, so the box has been closed by the time the focus moves
// to the field to correct.
void CDlgVRZiXunInfo::Refuse(int control, LPCSTR text) {
  ShowMessage(text);
  if (CWnd* box = GetDlgItem(control)) box->SetFocus();
}

// The base OnOK is not called, so the dialog stays open for the answer. The checks stop at the
// first field refused.
void CDlgVRZiXunInfo::OnOK() {
  HTREEITEM item = m_tree.GetSelectedItem();
  if (!item) return;
  CString tel, mail;
  GetDlgItemText(IDC_RESERVATION_TEL, tel);
  GetDlgItemText(IDC_RESERVATION_MAIL, mail);
  if (!IsValidTelephone(tel)) return Refuse(IDC_RESERVATION_TEL, "请填写必要的联系电话,以便我们的工作人员及时与你联系");
  if (!IsValidMail(mail)) return Refuse(IDC_RESERVATION_MAIL, "请填写正确的邮箱地址,以便我们的工作人员及时与你联系");
  mail.Replace(';', ' ');
  mail.Replace(',', ' ');
  const CServiceAccount& account = GetServiceAccount();
  // The service knows its user by the number of the service login.
  const CString user = account.IsLoggedIn() ? account.GetUserNo() : GetLinkSiteText(GetCommDataManager().GetSiteLink(1));
  Send(BuildReservationRequest(account.GetDepartNo(), user, (int)m_tree.GetItemData(item), tel, mail, "", 1),
       (WORD)m_result.GetFunctionNo());
}

void CDlgVRZiXunInfo::OnCancel() { CTevBaseDialog::OnCancel(); }

// Returns 1 once a service head was found in the payload, whatever its function number, and 0 for
// notices it passes over and for a payload without a head.
LRESULT CDlgVRZiXunInfo::OnCommData(WPARAM, LPARAM lParam) {
  auto* notice = reinterpret_cast<CommNotice*>(lParam);
  if (!notice || notice->nEvent != 32 || notice->nStage != 4 || !notice->pData) return 0;
  int length = 0;
  const BYTE* payload = ServiceAnswerPayload(notice->pData, notice->nReceived, FindRequesterId(this), &length);
  if (!payload) return 0;
  CString error;
  int available = 0;
  const BYTE* head = LocateServiceHead(payload, length, &available, error);
  if (!head) {
    // Posted, because a message box runs its own message loop and would hold up this handler until
    // the user closed it.
    if (!error.IsEmpty()) ShowMessage(error, TRUE);
    return 0;
  }
  SHORT function;
  // Copied bytewise, since the head may lie at any address in the received data.
  memcpy(&function, head + 4, 2);
  if (function == m_list.GetFunctionNo()) {
    if (m_list.Parse(head, available)) RebuildList();
    else ShowMessage(m_list.GetErrorText(), TRUE);
  } else if (function == m_result.GetFunctionNo()) {
    // The service's answer to the reservation is the user's to read, success or not.
    if (m_result.Parse(head, available) && m_result.IsParsed() && atoi(m_result.GetField(0, 0)) == 0)
      ShowMessage(m_result.GetField(0, 1).IsEmpty() ? CString("预约成功") : m_result.GetField(0, 1), TRUE);
    else
      ShowMessage(m_result.GetErrorText().IsEmpty() ? CString("预约失败") : m_result.GetErrorText(), TRUE);
  }
  return 1;
}

// The record is a member, not a local, because a posted message is read only after this call has
// returned.
void CDlgVRZiXunInfo::ShowMessage(const CString& text, BOOL post) {
  m_lastMessage = text;
  m_message.window = m_hWnd;
  m_message.text = text;
  GetWindowText(m_message.caption);
  m_message.flags = MB_ICONINFORMATION;
  if (post) PostMessage(WM_SHOW_SERVICE_MESSAGE, 1, (LPARAM)&m_message);
  else SendMessage(WM_SHOW_SERVICE_MESSAGE, 1, (LPARAM)&m_message);
}

// Serves both the sent and the posted form; wParam 1 marks an lParam that points to a
// MessageRecord.
LRESULT CDlgVRZiXunInfo::OnShowMessage(WPARAM wParam, LPARAM lParam) {
  if (wParam != 1 || !lParam) return 0;
  const auto* record = reinterpret_cast<const MessageRecord*>(lParam);
  ::MessageBox(record->window, record->text, record->caption, record->flags);
  return 1;
}
