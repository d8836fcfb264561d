#pragma once
// The balloon a popup menu shows beside the hovered item: a rounded, shaped top-most window with
// an information icon, the command's status text and a tail pointing at the item. It shows one
// second after it was placed, so quick moves over a menu show no tips.
#include "docking/UiPopupBaseWnd.h"

class CUiPopupMenuTipWnd : public CUiPopupBaseWnd {
  DECLARE_DYNCREATE(CUiPopupMenuTipWnd)
public:
  enum : BYTE { TailLeft = 0x01, TailTop = 0x02 };

  CUiPopupMenuTipWnd();
  ~CUiPopupMenuTipWnd() override;

  void SetText(LPCSTR sText);
  const CString& GetText() const { return m_sText; }
  void SetIcon(HICON hIcon);
  bool Show(CWnd* pOwner, const RECT& rcItem);
  void Hide();
  bool CalcShape(CDC& dc, CRgn& rgn, CSize& size);
  void PaintContent(CDC& dc, bool bUseBackBuffer) override;
  bool IsShadowsEnabled() const override { return false; }

  int m_nIconWidth = 16;
  int m_nIconHeight = 16;
  HICON m_hIcon = nullptr;
  CString m_sText;
  BYTE m_bTailFlags = 0;
};
