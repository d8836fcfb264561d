/*
 * Shows the print dialog from a template held in memory and writes the user's choices back into
 * the caller's PRINTDLG. PrintDlgA checks the structure, runs PrintProc with the structure's
 * address as the init parameter, then creates a device or information context if the flags ask for
 * one. PrintProc fills the controls once and stores results only on OK, so a cancelled dialog
 * leaves the structure unchanged.
 */
#include "win32/PrintDialog.h"
#include "win32/CommDlg.h"

#include <algorithm>
#include <atomic>

#include "win32/Windows.h"

namespace {

// The common dialog's own control ids.
enum { kAllPages = 0x0420, kPageRange = 0x0422, kFrom = 0x0480, kTo = 0x0481, kCopies = 0x0482, kPrinter = 0x0440 };


// Items with id -1 are never looked up. WS_GROUP on the first radio button and again on the "from"
// field bounds the radio group, so the order of entries matters.
const platform::DialogItem kItems[] = {
    {WC_STATIC, -1, 7, 9, 40, 8, SS_LEFT, "名称(&N):"},
    {WC_STATIC, kPrinter, 50, 9, 140, 8, SS_LEFT, platform::kPrinterName},
    {WC_BUTTON, -1, 7, 24, 120, 48, BS_GROUPBOX, "打印范围"},
    {WC_BUTTON, kAllPages, 14, 36, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "全部(&A)"},
    {WC_BUTTON, kPageRange, 14, 52, 40, 10, BS_AUTORADIOBUTTON, "页(&G)"},
    {WC_STATIC, -1, 56, 53, 10, 8, SS_LEFT, "从"},
    {WC_EDIT, kFrom, 66, 51, 22, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP | WS_GROUP, ""},
    {WC_STATIC, -1, 91, 53, 10, 8, SS_LEFT, "到"},
    {WC_EDIT, kTo, 101, 51, 22, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, -1, 134, 24, 64, 48, BS_GROUPBOX, "份数"},
    {WC_STATIC, -1, 140, 38, 30, 8, SS_LEFT, "份数(&C):"},
    {WC_EDIT, kCopies, 172, 36, 20, 12, ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 94, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, "确定"},
    {WC_BUTTON, IDCANCEL, 148, 80, 50, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
};
const platform::DialogTemplate kTemplate = {0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 0, 0, 205, 101,
                                            "打印", kItems, (int)std::size(kItems)};

// The structure's address is kept in DWLP_USER; until WM_INITDIALOG has stored it, pd reads as
// null, hence the check on OK.
INT_PTR CALLBACK PrintProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  PRINTDLG* pd = (PRINTDLG*)GetWindowLongPtr(dlg, DWLP_USER);
  switch (msg) {
    case WM_INITDIALOG: {
      pd = (PRINTDLG*)lParam;
      SetWindowLongPtr(dlg, DWLP_USER, lParam);
      bool range = (pd->Flags & PD_PAGENUMS) != 0;
      CheckRadioButton(dlg, kAllPages, kPageRange, range ? kPageRange : kAllPages);
      if (pd->Flags & PD_NOPAGENUMS) EnableWindow(GetDlgItem(dlg, kPageRange), FALSE);
      // A zero page falls back to the limit: from 0, to 0 with limits 1 and 12 shows 1 to 12.
      SetDlgItemInt(dlg, kFrom, pd->nFromPage ? pd->nFromPage : pd->nMinPage, FALSE);
      SetDlgItemInt(dlg, kTo, pd->nToPage ? pd->nToPage : pd->nMaxPage, FALSE);
      SetDlgItemInt(dlg, kCopies, std::max<WORD>(1, pd->nCopies), FALSE);
      // The set-up dialog chooses the printer and copies, not what to print.
      if (pd->Flags & PD_PRINTSETUP) {
        SetWindowText(dlg, "打印设置");
        for (int id : {kAllPages, kPageRange, kFrom, kTo}) EnableWindow(GetDlgItem(dlg, id), FALSE);
      }
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && pd) {
        if (IsDlgButtonChecked(dlg, kPageRange)) {
          // An empty field reads as 0, which the test below refuses even when nMinPage is 0.
          UINT from = GetDlgItemInt(dlg, kFrom, nullptr, FALSE), to = GetDlgItemInt(dlg, kTo, nullptr, FALSE);
          // A range outside what the caller allows is refused, as the system's dialog does.
          if (from < pd->nMinPage || to > pd->nMaxPage || from > to || from == 0) {
            MessageBox(dlg, "页码超出范围。", "打印", MB_OK | MB_ICONEXCLAMATION);
            // Returning without EndDialog keeps the dialog open for a correction.
            return TRUE;
          }
          // The casts below lose nothing, since both pages are now known to be at most nMaxPage,
          // itself a WORD.
          pd->Flags = (pd->Flags & ~(PD_SELECTION)) | PD_PAGENUMS;
          pd->nFromPage = (WORD)from;
          pd->nToPage = (WORD)to;
        } else {
          // PD_ALLPAGES is 0, so "all pages" is expressed by clearing the other two flags.
          pd->Flags &= ~(PD_PAGENUMS | PD_SELECTION);
        }
        pd->nCopies = (WORD)std::max(1u, GetDlgItemInt(dlg, kCopies, nullptr, FALSE));
        EndDialog(dlg, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dlg, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

BOOL PrintDlgA(LPPRINTDLG pd) {
  platform::SetCommDlgError(0);
  if (pd == nullptr || pd->lStructSize < sizeof(PRINTDLG)) {
    platform::SetCommDlgError(CDERR_STRUCTSIZE);
    return FALSE;
  }
  // Control classes must be registered before the template creates its controls.
  if (!(pd->Flags & PD_RETURNDEFAULT)) {
    platform::RegisterControlClasses();
    if (DialogBoxIndirectParam(nullptr, &kTemplate, pd->hwndOwner, PrintProc, (LPARAM)pd) != IDOK) return FALSE;
  }
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    // PD_RETURNDC wins if both flags are set. The handle is left to the caller; nothing here
    // deletes it.
    pd->hDC = (pd->Flags & PD_RETURNDC) ? CreateDC("WINSPOOL", platform::kPrinterName, nullptr, nullptr)
                                         : CreateIC("WINSPOOL", platform::kPrinterName, nullptr, nullptr);
    if (pd->hDC == nullptr) {
      platform::SetCommDlgError(PDERR_NODEFAULTPRN);
      return FALSE;
    }
  }
  return TRUE;
}
