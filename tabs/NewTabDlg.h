#pragma once
// "输入": asks for one name (a new tab group, a menu entry, a sector).
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"
#include "uikit/TevButton.h"

class CNewTabDlg : public CTevBaseDialog {
  DECLARE_DYNAMIC(CNewTabDlg)
 public:
  explicit CNewTabDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_strName;
  CTevEdit m_edit;
};
