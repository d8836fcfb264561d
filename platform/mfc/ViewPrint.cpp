// The print protocol of views: preparation with the print dialog or the default printer, then one
// OnPrepareDC and OnPrint per page between StartPage and EndPage, with a status window whose
// Cancel button aborts the job.
#include "mfc/DC.h"
#include "mfc/Document.h"
#include "mfc/PrintInfo.h"
#include "mfc/View.h"
#include "mfc/WinApp.h"

namespace {

const int kStatusDocName = 0x3B00, kStatusPrinter = 0x3B01, kStatusPage = 0x3B02;

const platform::DialogItem kStatusItems[] = {
    {WC_STATIC, kStatusDocName, 7, 7, 160, 8, SS_CENTER | SS_NOPREFIX, ""},
    {WC_STATIC, kStatusPrinter, 7, 19, 160, 8, SS_CENTER | SS_NOPREFIX, ""},
    {WC_STATIC, kStatusPage, 7, 31, 160, 8, SS_CENTER, ""},
    {WC_BUTTON, IDCANCEL, 62, 46, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kStatusTemplate = {0, WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE, 0, 0, 174, 67,
                                                  "打印", kStatusItems, (int)std::size(kStatusItems)};

// One print job at a time per thread: the status window's Cancel reaches the abort procedure.
thread_local bool t_userAbort = false;
// Non-null only while a job's status window exists. finish() resets it, so AbortProc hands
// messages to IsDialogMessage just for that time.
thread_local HWND t_status = nullptr;

INT_PTR CALLBACK StatusProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return TRUE;
  if (msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    t_userAbort = true;
    return TRUE;
  }
  return FALSE;
}

// Keeps the program answering while pages are printed.
BOOL CALLBACK AbortProc(HDC, int) {
  MSG msg;
  while (!t_userAbort && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    // WM_QUIT stays in the queue for the program's own message loop. Breaking here still returns
    // TRUE when nothing was cancelled, so a quit request does not abort the job by itself.
    if (msg.message == WM_QUIT) break;
    ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
    if (t_status == nullptr || !::IsDialogMessage(t_status, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
  return !t_userAbort;
}

}  // namespace

BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CView::OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }

BOOL CView::DoPreparePrinting(CPrintInfo* pInfo) {
  CPrintDialog* pPD = pInfo->m_pPD;
  // A maximum below the minimum becomes a one-page range: with minimum 1 and maximum 0 the maximum
  // becomes 1.
  if (pInfo->GetMaxPage() < pInfo->GetMinPage()) pInfo->SetMaxPage(pInfo->GetMinPage());
  pPD->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
  pPD->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
  if (pInfo->m_bPreview || pInfo->m_bDirect) {
    // No dialog: the default printer.
    if (pPD->m_pd.hDC == nullptr && !pPD->GetDefaults() && pPD->DoModal() != IDOK) return FALSE;
    if (pPD->m_pd.hDC == nullptr && pPD->CreatePrinterDC() == nullptr) return FALSE;
  } else {
    if (pPD->m_pParentWnd == nullptr) pPD->m_pParentWnd = this;
    if (pPD->DoModal() != IDOK) return FALSE;
  }
  if (pPD->m_pd.hDC == nullptr) return FALSE;
  pInfo->m_strPageDesc = AfxPrintString(AFX_IDS_PREVIEWPAGEDESC);
  return TRUE;
}

void CView::OnFilePrint() {
  CPrintInfo printInfo;
  const MSG* pMsg = GetCurrentMessage();
  if (pMsg != nullptr && pMsg->message == WM_COMMAND && LOWORD(pMsg->wParam) == ID_FILE_PRINT_DIRECT)
    printInfo.m_bDirect = TRUE;
  // The default OnPreparePrinting succeeds without making a printer DC. The second test ends the
  // job when the preparation produced none.
  if (!OnPreparePrinting(&printInfo) || printInfo.m_pPD->m_pd.hDC == nullptr) return;

  // The job is named after the document, or the frame's caption when there is none.
  CString strTitle;
  if (CDocument* pDoc = GetDocument()) strTitle = pDoc->GetTitle();
  if (strTitle.IsEmpty())
    if (CFrameWnd* pFrame = GetParentFrame()) pFrame->GetWindowText(strTitle);
  if (strTitle.GetLength() > 31) strTitle = strTitle.Left(31);
  DOCINFO docInfo{};
  docInfo.cbSize = sizeof(docInfo);
  docInfo.lpszDocName = strTitle;

  CDC dcPrint;
  dcPrint.Attach(printInfo.m_pPD->m_pd.hDC);
  dcPrint.m_bPrinting = TRUE;
  OnBeginPrinting(&dcPrint, &printInfo);
  ::SetAbortProc(dcPrint.m_hDC, AbortProc);

  CWnd* pMainWnd = AfxGetMainWnd();
  // Remembers whether the main window was enabled, so that finish() enables it again only if this
  // job disabled it.
  BOOL bEnableMain = pMainWnd != nullptr && pMainWnd->IsWindowEnabled();
  if (bEnableMain) pMainWnd->EnableWindow(FALSE);
  t_userAbort = false;
  t_status = ::CreateDialogIndirectParam(nullptr, &kStatusTemplate, AfxHwndOf(pMainWnd), StatusProc, 0);
  if (t_status != nullptr) {
    ::SetDlgItemText(t_status, kStatusDocName, strTitle);
    ::SetDlgItemText(t_status, kStatusPrinter, platform::kPrinterName);
  }
  // Shared by the failed start and the normal end, so OnEndPrinting pairs with OnBeginPrinting on
  // both. The main window is enabled before the status window is destroyed; otherwise Windows
  // would find no enabled owner to activate and could bring another program to the front. Detach
  // keeps the destructor of dcPrint from deleting a DC that belongs to the print info.
  auto finish = [&] {
    if (bEnableMain && ::IsWindow(pMainWnd->m_hWnd)) pMainWnd->EnableWindow(TRUE);
    OnEndPrinting(&dcPrint, &printInfo);
    if (t_status != nullptr) ::DestroyWindow(t_status);
    t_status = nullptr;
    dcPrint.Detach();  // the print info deletes it
  };

  printInfo.m_nJobNumber = (UINT)dcPrint.StartDoc(&docInfo);
  if ((int)printInfo.m_nJobNumber == SP_ERROR) {
    finish();
    AfxMessageBox(AfxPrintString(AFX_IDP_FAILED_TO_START_PRINT));
    return;
  }

  // Pages from the chosen range, kept inside what the view allows.
  UINT nStart = printInfo.GetFromPage(), nEnd = printInfo.GetToPage();
  UINT nMin = printInfo.GetMinPage(), nMax = printInfo.GetMaxPage();
  nStart = nStart < nMin ? nMin : nStart > nMax ? nMax : nStart;
  nEnd = nEnd < nMin ? nMin : nEnd > nMax ? nMax : nEnd;
  int nStep = nEnd >= nStart ? 1 : -1;
  // The end becomes the first page not printed, which lets one != test serve both directions:
  // pages 2 to 4 give step 1 and end 5, pages 4 to 2 give step -1 and end 1. 0xffff is left as it
  // is, for a job whose end the view decides by clearing m_bContinuePrinting.
  nEnd = nEnd == 0xffff ? 0xffff : nEnd + nStep;
  CString strPage = AfxPrintString(AFX_IDS_PRINTPAGENUM);
  BOOL bError = FALSE;
  for (printInfo.m_nCurPage = nStart; printInfo.m_nCurPage != nEnd; printInfo.m_nCurPage += nStep) {
    // This first call lets the view clear m_bContinuePrinting before StartPage, so a job that runs
    // out of pages ends without a blank sheet and still reaches EndDoc.
    OnPrepareDC(&dcPrint, &printInfo);
    if (!printInfo.m_bContinuePrinting) break;
    if (t_status != nullptr) {
      CString text;
      text.Format(strPage, printInfo.m_nCurPage);
      ::SetDlgItemText(t_status, kStatusPage, text);
    }
    // The rectangle is rebuilt for each page because DPtoLP converts it in place, with the mapping
    // OnPrepareDC has just set.
    printInfo.m_rectDraw.SetRect(0, 0, dcPrint.GetDeviceCaps(HORZRES), dcPrint.GetDeviceCaps(VERTRES));
    dcPrint.DPtoLP(&printInfo.m_rectDraw);
    if (dcPrint.StartPage() < 0) {
      bError = TRUE;
      break;
    }
    // Repeated because StartPage resets the DC's mapping and other attributes on some Windows
    // versions.
    OnPrepareDC(&dcPrint, &printInfo);
    OnPrint(&dcPrint, &printInfo);
    // AbortProc is called directly after each page, so waiting messages and a click on Cancel are
    // handled even if GDI did not call it during the page.
    if (dcPrint.EndPage() < 0 || !AbortProc(dcPrint.m_hDC, 0)) {
      bError = TRUE;
      break;
    }
  }
  if (!bError) dcPrint.EndDoc();
  else dcPrint.AbortDoc();
  finish();
}
