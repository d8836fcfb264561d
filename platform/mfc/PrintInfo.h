#pragma once
// Printing as views see it: CPrintDialog over the common print dialog, and CPrintInfo, which
// carries the page range, the page being printed and the drawing rectangle through a print job or
// a preview.
#include "mfc/Dialog.h"
#include "mfc/Geometry.h"
#include "mfc/String.h"

// Framework strings of printing, with the texts used when the program's table lacks them.
#define AFX_IDS_PREVIEWPAGEDESC 0xF044
#define AFX_IDS_PRINTPAGENUM 0xF045
#define AFX_IDS_ONEPAGE 0xF046
#define AFX_IDS_TWOPAGE 0xF047
#define AFX_IDP_FAILED_TO_START_PRINT 0xF106
#define AFX_IDP_COMMAND_FAILURE 0xF109

class CPrintDialog : public CDialog {
  DECLARE_DYNAMIC(CPrintDialog)
public:
  explicit CPrintDialog(BOOL bPrintSetupOnly,
                        DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE |
                                        PD_NOSELECTION,
                        CWnd* pParentWnd = nullptr);
  PRINTDLG m_pd;

  INT_PTR DoModal() override;
  BOOL GetDefaults();
  HDC GetPrinterDC() const { return m_pd.hDC; }  // the caller deletes it
  HDC CreatePrinterDC();
  int GetCopies() const { return m_pd.nCopies; }
  BOOL PrintCollate() const { return (m_pd.Flags & PD_COLLATE) != 0; }
  BOOL PrintSelection() const { return (m_pd.Flags & PD_SELECTION) != 0; }
  BOOL PrintAll() const { return !PrintRange() && !PrintSelection(); }
  BOOL PrintRange() const { return (m_pd.Flags & PD_PAGENUMS) != 0; }
  int GetFromPage() const { return PrintRange() ? m_pd.nFromPage : -1; }
  int GetToPage() const { return PrintRange() ? m_pd.nToPage : -1; }
  CString GetDeviceName() const { return platform::kPrinterName; }
  CString GetDriverName() const { return "WINSPOOL"; }
  CString GetPortName() const { return "FILE:"; }
};

class CPrintInfo {
public:
  CPrintInfo();
  ~CPrintInfo();
  CPrintInfo(const CPrintInfo&) = delete;
  CPrintInfo& operator=(const CPrintInfo&) = delete;

  CPrintDialog* m_pPD;  // owns the printer DC it holds
  BOOL m_bDocObject;
  DWORD m_dwFlags;
  UINT m_nOffsetPage;
  UINT m_nJobNumber;
  BOOL m_bPreview;
  BOOL m_bDirect;
  BOOL m_bContinuePrinting;
  UINT m_nCurPage;
  UINT m_nNumPreviewPages;  // 0: the preview's own choice
  CString m_strPageDesc;
  LPVOID m_lpUserData;
  CRect m_rectDraw;

  void SetMinPage(UINT nMinPage) { m_pPD->m_pd.nMinPage = (WORD)nMinPage; }
  void SetMaxPage(UINT nMaxPage) { m_pPD->m_pd.nMaxPage = (WORD)nMaxPage; }
  UINT GetMinPage() const { return m_pPD->m_pd.nMinPage; }
  UINT GetMaxPage() const { return m_pPD->m_pd.nMaxPage; }
  UINT GetFromPage() const { return m_pPD->m_pd.nFromPage; }
  UINT GetToPage() const { return m_pPD->m_pd.nToPage; }
  UINT GetOffsetPage() const { return m_nOffsetPage; }
};

// A framework string, or the text the program uses when its table has none.
CString AfxPrintString(UINT nID);
