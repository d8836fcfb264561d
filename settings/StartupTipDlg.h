#pragma once
// The texts shown around start-up: the user agreement ("和约", to accept or only to read) and the
// tip of the day ("每日提示"), one line of "Setting\tips.txt" per start, stepping through the file.
#include "mfc/Afx.h"
#include "mfc/File.h"
#include "uikit/ChatRichEd.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_AGREEMENT = 9972,
  IDC_AGREEMENT_TEXT = 1309,
  IDD_STARTUP_TIP = 113,
  IDC_TIP_SHOW_AT_START = 2001,
  IDC_TIP_NEXT = 2002,
  IDC_TIP_FRAME = 2004,
  IDC_TIP_TEXT = 1003,
  IDC_TIP_FOOTER = 1264,
  IDC_TIP_MORE = 1266,
  IDC_TIP_HEADER = 1267,
  IDC_TIP_BULB = 112,
};

class CDlgAgreement : public CTevBaseDialog {
 public:
  explicit CDlgAgreement(CWnd* parent = nullptr);
  // Copies the texts given and runs the dialog: 1 for "同意", 2 for "取消" or "关闭".
  int ShowText(LPCSTR caption, LPCSTR body);
  BOOL OnInitDialog() override;

  CString m_caption;
  CString m_body;
  BYTE m_viewOnly = 0;
  CChatRichEd m_text;
};

class CStartupTipDlg : public CTevBaseDialog {
 public:
  // Opens the tips file and reads the next tip at once, so the opener can look at m_showAtStart.
  explicit CStartupTipDlg(CWnd* parent = nullptr);
  ~CStartupTipDlg() override;

  BOOL OnInitDialog() override;
  // "关闭": stores the show-at-start choice.
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT type);
  void OnPaint();

  void ReadNextTip();
  void OnNext();
  // Splits a line of the tips file into tip, header and footer.
  static void SplitTipLine(const CString& line, CString& tip, CString& header, CString& footer);
  // A file's modification time as the C library's ctime writes it, without the line end.
  static CString ModificationStamp(LPCSTR path);

  int m_showAtStart = 0;
  CString m_tip;
  CString m_footer;
  CString m_header;
  CString m_line;
  BOOL m_fileOpen = FALSE;

 protected:
  void ShowTip();
  DECLARE_MESSAGE_MAP()

  CStdioFile m_file;
  CFont m_headerFont;
};

// Runs the agreement for the shell: 1 when accepted (or only shown), else 0.
int RunAgreementDialog(LPCSTR caption, LPCSTR body, BOOL viewOnly);
