/*
 * Runs the common font dialog on a CHOOSEFONT that points at the object's own LOGFONT, so the
 * user's choice lands in m_lf.
 */
#include "mfc/FontDialog.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(LPLOGFONT lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd)
    : CDialog((UINT)0, pParentWnd), m_cf{}, m_lf{} {
  m_cf.lStructSize = sizeof m_cf;
  m_cf.lpLogFont = &m_lf;
  m_cf.Flags = dwFlags;
  if (lplfInitial) {
    m_lf = *lplfInitial;
    // Without this flag the dialog ignores the starting font.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::DoModal() {
  m_cf.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : (AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  return ::ChooseFontA(&m_cf) ? IDOK : IDCANCEL;
}
