#pragma once
// A small modal dialog in which the user types or edits a block of text under a caption and a
// label, and can import it from a file or export it to a text file.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_INPUT_INFO = 10273,
  IDC_INPUT_TEXT = 10407,
  IDC_INPUT_IMPORT = 10408,
  IDC_INPUT_EXPORT = 10409,
  IDC_INPUT_LABEL = 10410,
};

class CDLGInputInfo : public CTevBaseDialog {
  DECLARE_DYNAMIC(CDLGInputInfo)
 public:
  explicit CDLGInputInfo(CWnd* parent);
  // Stores the texts that are given (null keeps the member) and runs the dialog; 1 OK, 2 Cancel.
  INT_PTR SetTexts(LPCSTR caption, LPCSTR label, LPCSTR text, int reserved, DWORD extendedStyle);
  // Reads a file into the label and the text box as the import button does; FALSE when it cannot
  // be read or is empty.
  BOOL ImportFile(LPCSTR path);
  // Writes the text box's text to a file as the export button does.
  BOOL ExportFile(LPCSTR path);

  CString m_caption, m_label, m_text;
  DWORD m_extendedStyle = 0;

 protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnImport();
  void OnExport();

 private:
  int m_reserved = 0;
};
