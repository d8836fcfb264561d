/*
 * Asks for a user name, the old password and a new one typed twice, and hands them on as one
 * 192-byte record. RunChangePasswordDialog presets the name, runs the dialog modally and copies
 * its three fields out only after OK. OnOK checks the entries in turn, and a refusal keeps the
 * dialog open. The fields are fixed 64-byte blocks that may be full with no terminating zero, so
 * they must be read by length.
 */
#include "tools/DlgChangePassword.h"

#include <cstring>

#include "market/CommSiteSettings.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kItemsPassword[] = {
    {WC_STATIC, -1, 10, 12, 56, 8, SS_RIGHT, "用户名称(&U)："},
    {WC_EDIT, IDC_PASSWORD_USER, 70, 10, 100, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 10, 30, 56, 8, SS_RIGHT, "旧密码(&O)："},
    {WC_EDIT, IDC_PASSWORD_OLD, 70, 28, 100, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 10, 48, 56, 8, SS_RIGHT, "新密码(&N)："},
    {WC_EDIT, IDC_PASSWORD_NEW, 70, 46, 100, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 10, 66, 56, 8, SS_RIGHT, "确认新密码(&C)："},
    {WC_EDIT, IDC_PASSWORD_CONFIRM, 70, 64, 100, 12, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 40, 88, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 100, 88, 50, 14, WS_TABSTOP, "取消"},
};

const DialogTemplate kTemplatesPassword[] = {
    {IDD_CHANGE_PASSWORD, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 186, 110,
     "修改密码", kItemsPassword, (int)(sizeof kItemsPassword / sizeof kItemsPassword[0]), "宋体", 9},
};

void RegisterTemplatePassword() {
  // The static runs the registration at the first call only; the comma expression then supplies
  // the true it stores.
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesPassword), true);
  (void)registered;
}

// The text into a 64-byte field: terminated when shorter, filling it whole when not.
void PutFieldPassword(char* field, const CString& text) {
  // Clearing first leaves zeros behind a short text: "abc" gives 3 bytes of text and 61 zeros. A
  // text of 70 bytes keeps its first 64.
  memset(field, 0, CDlgChangePassword::kFieldSize);
  memcpy(field, (LPCSTR)text, std::min<size_t>((size_t)text.GetLength(), CDlgChangePassword::kFieldSize));
}

}  // namespace

// The comma expression registers the template before the base class receives the dialog id that
// refers to it.
CDlgChangePassword::CDlgChangePassword(CWnd* parent) : CTevBaseDialog((RegisterTemplatePassword(), IDD_CHANGE_PASSWORD), parent) {
  memset(m_user, 0, sizeof m_user);
  memset(m_oldPassword, 0, sizeof m_oldPassword);
  memset(m_newPassword, 0, sizeof m_newPassword);
}

CDlgChangePassword::~CDlgChangePassword() {
  // Scrambled is not secret enough to linger.
  memset(m_oldPassword, 0, sizeof m_oldPassword);
  memset(m_newPassword, 0, sizeof m_newPassword);
}

BOOL CDlgChangePassword::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // A 64-byte name fills m_user to the end, so strnlen bounds the read where a plain string
  // conversion would run on into the next field.
  SetDlgItemText(IDC_PASSWORD_USER, CString(m_user, (int)strnlen(m_user, sizeof m_user)));
  if (CWnd* old = GetDlgItem(IDC_PASSWORD_OLD)) old->SetFocus();
  return FALSE;  // the focus is set
}

void CDlgChangePassword::Refuse(int edit, LPCSTR text) {
  MessageBox(text, "提示", MB_ICONWARNING);
  if (CWnd* box = GetDlgItem(edit)) {
    box->SendMessage(EM_SETSEL, 0, -1);
    box->SendMessage(EM_SCROLLCARET, 0, 0);
    box->SetFocus();
  }
}

// Each refusal returns before the base OnOK, so the window stays up for another try.
void CDlgChangePassword::OnOK() {
  CString user, oldPassword, newPassword, confirm;
  GetDlgItemText(IDC_PASSWORD_USER, user);
  GetDlgItemText(IDC_PASSWORD_OLD, oldPassword);
  GetDlgItemText(IDC_PASSWORD_NEW, newPassword);
  GetDlgItemText(IDC_PASSWORD_CONFIRM, confirm);
  if (user.IsEmpty() || user.GetLength() > kFieldSize) return Refuse(IDC_PASSWORD_USER, "用户名不能为空或者长度超过最大长度!");
  PutFieldPassword(m_user, user);
  if (newPassword.IsEmpty() || newPassword.GetLength() > kFieldSize)
    return Refuse(IDC_PASSWORD_NEW, "密码不能为空或者长度超过最大长度!");
  if (confirm != newPassword) return Refuse(IDC_PASSWORD_NEW, "您输入的新密码不匹配,请重新输入!");
  // Only scrambled text leaves the dialog, and it grows past the field long before the clear text
  // does: a password whose scrambled form would be cut could never be read back.
  const CString scrambledNew = ScramblePassword(newPassword), scrambledOld = ScramblePassword(oldPassword);
  // Both scrambled lengths are checked before either password field is written, so a refusal here
  // leaves both fields as they were.
  if (scrambledNew.GetLength() > kFieldSize) return Refuse(IDC_PASSWORD_NEW, "密码不能为空或者长度超过最大长度!");
  if (scrambledOld.GetLength() > kFieldSize) return Refuse(IDC_PASSWORD_OLD, "密码不能为空或者长度超过最大长度!");
  PutFieldPassword(m_newPassword, scrambledNew);
  PutFieldPassword(m_oldPassword, scrambledOld);
  // The clear texts leave the edits before the window goes.
  for (int edit : {IDC_PASSWORD_OLD, IDC_PASSWORD_NEW, IDC_PASSWORD_CONFIRM}) SetDlgItemText(edit, "");
  CTevBaseDialog::OnOK();
}

BOOL RunChangePasswordDialog(CWnd* parent, const CString& user, BYTE* record) {
  if (!record) return FALSE;
  CDlgChangePassword dialog(parent);
  // The name goes in between construction, which zeroes the field, and DoModal, whose OnInitDialog
  // shows it.
  PutFieldPassword(dialog.m_user, user);
  if (dialog.DoModal() != IDOK) return FALSE;
  // The three fields land at offsets 0, 64 and 128, so `record` must have room for 192 bytes.
  // After a cancel it is not touched.
  memcpy(record, dialog.m_user, CDlgChangePassword::kFieldSize);
  memcpy(record + CDlgChangePassword::kFieldSize, dialog.m_oldPassword, CDlgChangePassword::kFieldSize);
  memcpy(record + 2 * CDlgChangePassword::kFieldSize, dialog.m_newPassword, CDlgChangePassword::kFieldSize);
  return TRUE;
}
