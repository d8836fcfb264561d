#pragma once
// "输入": one line of text under a caption and a prompt, refused while it is empty, not digits
// when digits are asked for, or equal to a name already used.
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_PUBLIC_INPUT = 10096,
  IDC_PUBLIC_INPUT_PROMPT = 10245,
  IDC_PUBLIC_INPUT_EDIT = 10246,
};

class CDlgPublicInput : public CTevBaseDialog {
 public:
  explicit CDlgPublicInput(CWnd* parent = nullptr);

  // Copies the texts given (null keeps the template's), runs the dialog: IDOK with the text in
  // m_text, else IDCANCEL. Style bit ES_NUMBER also makes OK ask for digits only.
  INT_PTR SetTexts(LPCSTR caption, LPCSTR prompt, LPCSTR text, const CStringArray* usedNames, DWORD style);

  BOOL OnInitDialog() override;
  void OnOK() override;

  CString m_caption;
  CString m_prompt;
  CString m_text;
  DWORD m_style = 0;
  const CStringArray* m_usedNames = nullptr;
};

// The input box over the active window: the text on OK, empty when cancelled.
CString PublicInputBox(LPCSTR caption, LPCSTR prompt, LPCSTR text = nullptr, const CStringArray* usedNames = nullptr,
                       DWORD style = 0, CWnd* parent = nullptr);
