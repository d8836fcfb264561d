/*
 * Runs the common colour dialog on a CHOOSECOLOR record that the constructor fills in; DoModal
 * adds the owner window and turns the outcome into IDOK or IDCANCEL.
 */
#include "mfc/ColorDialog.h"

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

COLORREF* PASCAL CColorDialog::GetSavedCustomColors() {
  static COLORREF colors[16] = {
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
      RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
  return colors;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CDialog((UINT)0, pParentWnd), m_cc{} {
  m_cc.lStructSize = sizeof m_cc;
  m_cc.lpCustColors = GetSavedCustomColors();
  m_cc.Flags = dwFlags;
  // Zero is both black and the default argument, so it selects no initial colour; SetCurrentColor
  // sets CC_RGBINIT for black too.
  if (clrInit != 0) {
    m_cc.rgbResult = clrInit;
    m_cc.Flags |= CC_RGBINIT;
  }
}

INT_PTR CColorDialog::DoModal() {
  m_cc.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}
