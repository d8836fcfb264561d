#pragma once
// 修改密码: the quote account's user name, old and new password. The passwords leave the dialog
// only as scrambled text, in the 192-byte body the page frame sends to the quote server.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_CHANGE_PASSWORD = 10192 };
enum : int {
  IDC_PASSWORD_USER = 10345,
  IDC_PASSWORD_OLD = 10346,
  IDC_PASSWORD_NEW = 10347,
  IDC_PASSWORD_CONFIRM = 10348,
};

class CDlgChangePassword : public CTevBaseDialog {
 public:
  enum : int { kFieldSize = 64 };
  explicit CDlgChangePassword(CWnd* parent);
  ~CDlgChangePassword() override;
  BOOL OnInitDialog() override;
  void OnOK() override;

  // The body: user name, scrambled old password, scrambled new password, 64 bytes each.
  char m_user[kFieldSize];
  char m_oldPassword[kFieldSize];
  char m_newPassword[kFieldSize];

 private:
  // Tells the user, selects the edit's text and gives it the focus.
  void Refuse(int edit, LPCSTR text);
};

// Runs the dialog preset with `user`; after OK the 192-byte body is in `record`.
BOOL RunChangePasswordDialog(CWnd* parent, const CString& user, BYTE* record);
