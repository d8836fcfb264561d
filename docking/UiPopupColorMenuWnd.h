#pragma once
// A popup menu without items showing 40 named colours in 8 columns and 5 rows, with an optional
// "Default Color" button above and "Custom Color ..." below. It reports the colour under the mouse
// or keyboard while the user moves (previews) and the chosen colour when the user clicks or
// presses Enter, by posting registered messages.
#include "docking/UiPopupMenuWnd.h"

struct PopupColorEntry {
  COLORREF m_clr;
  LPCSTR m_sName;
};

class CUiPopupColorMenuWnd : public CUiPopupMenuWnd {
  DECLARE_DYNCREATE(CUiPopupColorMenuWnd)
public:
  enum { HitDefault = -4, HitCustom = -5 };
  enum : BYTE { ShowDefaultButton = 0x01, ShowCustomButton = 0x02 };
  static const int kColorCount = 40;

  CUiPopupColorMenuWnd();

  int HitTestColor(CPoint pt) const;
  CRect GetCellRect(int nIndex) const;
  void NotifyColor(bool bFinal);
  HWND GetNotifyWindow() const { return m_hNotifyWnd ? m_hNotifyWnd : m_hCmdTarget; }
  static int FindPaletteColor(COLORREF clr);
  static const PopupColorEntry& GetPaletteEntry(int nIndex);

  void PaintContent(CDC& dc, bool bUseBackBuffer) override;
  bool CreatePopupWindow(CWnd* pParent) override;
  int HitTest(CPoint, bool* pInEdit = nullptr, bool* pInArrow = nullptr) override;
  bool OnWheel(UINT, WPARAM, bool&) override { return true; }
  bool OnTrackMouseMove(UINT message, CPoint pt, bool& bLetThrough) override;
  bool OnTrackMouseClick(UINT message, CPoint pt, bool& bLetThrough) override;
  bool OnTrackKey(UINT nKey, UINT nRepeat, UINT nFlags, bool& bLetThrough) override;
  bool CanOpenSubMenu() const override { return !IsHelpMode() && !IsNoTracking(); }
  CRect CalcWindowRect() override { return CUiPopupMenuWnd::CalcWindowRect(); }
  CSize CalcSize() override;

  static const UINT g_nMsgNotifyColorChanged;
  static const UINT g_nMsgNotifyColorChangedFinally;
  static const UINT g_nMsgNotifyCustColor;

  HWND m_hNotifyWnd = nullptr;
  LPARAM m_lNotifyValue = 0;
  COLORREF m_clrDefault = 0;
  COLORREF m_clrCurrent = (COLORREF)-1;
  BYTE m_bButtons = ShowDefaultButton | ShowCustomButton;
  CString m_sDefaultText;
  CString m_sCustomText;
  CRect m_rcDefault;
  CRect m_rcCustom;
  int m_nHover = -1;
  int m_nMatched = -1;

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnQueryNewPalette();
  void OnPaletteChanged(CWnd* pFocusWnd);
  void Choose();
};
