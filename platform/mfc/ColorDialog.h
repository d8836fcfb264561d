#pragma once
// CColorDialog: the common colour dialog, with the custom colours kept for the process.
#include "mfc/Dialog.h"
#include "win32/ColorDialog.h"

class CColorDialog : public CDialog {
  DECLARE_DYNAMIC(CColorDialog)
public:
  explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  COLORREF GetColor() const { return m_cc.rgbResult; }
  void SetCurrentColor(COLORREF clr) {
    m_cc.rgbResult = clr;
    m_cc.Flags |= CC_RGBINIT;
  }
  static COLORREF* PASCAL GetSavedCustomColors();

  CHOOSECOLOR m_cc;
};
