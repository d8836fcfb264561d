#pragma once
// "后台系统管理/操作": the back-end management dialog of the server operators. A shell without
// actions of its own; the page frame opens it only in server-operator mode.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

class CSrvManager : public CTevBaseDialog {
  DECLARE_DYNAMIC(CSrvManager)
 public:
  // Modeless: the window is made and shown at once (the object then deletes itself with it).
  explicit CSrvManager(UINT templateId = 0, CWnd* parent = nullptr, BOOL modeless = FALSE);

  // The dialog for a page frame's command; null (nothing shown) outside server-operator mode.
  static CSrvManager* OpenForOperator(CWnd* parent);

  BOOL WasCreatedModeless() const { return m_bCreatedModeless; }
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;

 protected:
  DECLARE_MESSAGE_MAP()
  void OnIgnoredCommand(UINT) {}
  LRESULT OnCommData(WPARAM, LPARAM) { return 1; }
  void OnDestroy();

  CString m_strText;
  UINT m_nTemplateId;
  BOOL m_bModeless;
  BOOL m_bCreatedModeless = FALSE;
};
