/*
 * Runs the common print dialog through the PRINTDLG in CPrintDialog, and lets CPrintInfo own one
 * such dialog to carry the page range and printer DC through a job. DoModal and CreatePrinterDC
 * delete an earlier DC before they take a new one.
 */
#include "mfc/PrintInfo.h"

#include "win32/StringTable.h"

IMPLEMENT_DYNAMIC(CPrintDialog, CDialog)

CString AfxPrintString(UINT nID) {
  if (const char* s = platform::FindString(nID)) return s;
  switch (nID) {
    case AFX_IDS_PREVIEWPAGEDESC: return "第 %u 页 \n第 %u 页-第 %u 页 \n";
    case AFX_IDS_PRINTPAGENUM: return "第 %u 页";
    case AFX_IDS_ONEPAGE: return "单页(&O)";
    case AFX_IDS_TWOPAGE: return "双页(&T)";
    case AFX_IDP_FAILED_TO_START_PRINT: return "无法启动打印作业。";
    case AFX_IDP_COMMAND_FAILURE: return "命令失败。";
    default: return CString();
  }
}

CPrintDialog::CPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd) : m_pd{} {
  m_pParentWnd = pParentWnd;
  m_pd.lStructSize = sizeof(m_pd);
  m_pd.Flags = dwFlags;
  // Setup alone needs no drawing, so a DC is requested only for printing.
  m_pd.Flags |= bPrintSetupOnly ? PD_PRINTSETUP : PD_RETURNDC;
  m_pd.nCopies = 1;
}

INT_PTR CPrintDialog::DoModal() {
  HWND owner = AfxHwndOf(m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd());
  if (m_pd.hwndOwner == nullptr) m_pd.hwndOwner = owner;
  // A new choice replaces the DC of an earlier one.
  if (m_pd.hDC != nullptr) {
    ::DeleteDC(m_pd.hDC);
    m_pd.hDC = nullptr;
  }
  return ::PrintDlg(&m_pd) ? IDOK : IDCANCEL;
}

BOOL CPrintDialog::GetDefaults() {
  DWORD flags = m_pd.Flags;
  // PD_RETURNDEFAULT makes PrintDlg answer without showing a dialog; the old flags come back so
  // that a later DoModal does show one.
  m_pd.Flags |= PD_RETURNDEFAULT | PD_RETURNDC;
  BOOL ok = ::PrintDlg(&m_pd);
  m_pd.Flags = flags;
  return ok;
}

HDC CPrintDialog::CreatePrinterDC() {
  if (m_pd.hDC != nullptr) ::DeleteDC(m_pd.hDC);
  m_pd.hDC = ::CreateDC("WINSPOOL", platform::kPrinterName, nullptr, nullptr);
  return m_pd.hDC;
}

CPrintInfo::CPrintInfo()
    : m_pPD(new CPrintDialog(FALSE, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION)), m_bDocObject(FALSE),
      m_dwFlags(0), m_nOffsetPage(0), m_nJobNumber((UINT)-1), m_bPreview(FALSE), m_bDirect(FALSE),
      m_bContinuePrinting(TRUE), m_nCurPage(1), m_nNumPreviewPages(0), m_lpUserData(nullptr) {
  // Pages 1 to 0xffff, the largest WORD, stand until the view sets its length.
  SetMinPage(1);
  SetMaxPage(0xffff);
}

CPrintInfo::~CPrintInfo() {
  if (m_pPD->m_pd.hDC != nullptr) ::DeleteDC(m_pPD->m_pd.hDC);
  delete m_pPD;
}
