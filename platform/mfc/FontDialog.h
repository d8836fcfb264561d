/*
 * Keeps the font dialog's two structures as members and answers questions about the font straight
 * from them; before DoModal they hold only what the constructor put there.
 */
#pragma once
// CFontDialog: the common font dialog, filling a LOGFONT.
#include "mfc/Dialog.h"
#include "win32/FontDialog.h"

class CFontDialog : public CDialog {
  DECLARE_DYNAMIC(CFontDialog)
public:
  explicit CFontDialog(LPLOGFONT lplfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* pdcPrinter = nullptr, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
  CString GetFaceName() const { return m_lf.lfFaceName; }
  int GetSize() const { return m_cf.iPointSize; }  // tenths of a point
  // FW_BOLD is 700, so a semibold 600 does not count.
  BOOL IsBold() const { return m_lf.lfWeight >= FW_BOLD; }
  BOOL IsItalic() const { return m_lf.lfItalic != 0; }

  CHOOSEFONT m_cf;
  LOGFONT m_lf;
};
