#pragma once
// A one-line input box with a caption and a prompt: the operator's numbers (passwords of the
// distribution targets).
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT { IDD_DOWNLOAD_INPUT = 10208, IDC_INPUT_PROMPT = 10209, IDC_INPUT_TEXT = 10210 };

class CInputDialog : public CTevBaseDialog {
 public:
  CInputDialog(CWnd* parent, const CString& caption, const CString& prompt);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_strText;
  BOOL m_bNumber = FALSE;

 private:
  CString m_strCaption, m_strPrompt;
};
