#pragma once
// The framework's push button: painted by the installed paint manager, flat or raised, with hot
// and normal icons, a tooltip, a cursor and an optional drop-down menu (over the whole button or
// from an arrow part at its right edge). The colour button drops down a colour menu.
#include "mfc/Afx.h"

class CUiButton : public CButton {
  DECLARE_DYNCREATE(CUiButton)
public:
  CUiButton();
  ~CUiButton() override;

  void SetFlatLook(bool b) { m_bFlat = b, Repaint(); }
  bool IsFlatLook() const { return m_bFlat; }
  void SetHoverFrame(bool b) { m_bHoverFrame = b, Repaint(); }
  bool HasHoverFrame() const { return m_bHoverFrame; }
  // Only 1 (icon left of the text), 2 (right of it) and 4 (centred vertically) are taken.
  void SetContentAlignment(UINT n);
  UINT GetContentAlignment() const { return m_nContentAlignment; }
  void SetSplitDropDown(bool b) { m_bSplitDropDown = b, Repaint(); }
  bool IsSplitDropDown() const { return m_bSplitDropDown; }
  void SetTakeSelectedCommand(bool b) { m_bTakeSelectedCommand = b; }
  void SetShowSelectedCommand(bool b) { m_bShowSelectedCommand = b; }
  bool IsDefaultButton() const { return m_bDefault; }

  // The button owns the icons from then on; a null normal icon means the hot one.
  void SetIcons(HICON hHot, HICON hNormal = nullptr);
  void SetIconResources(UINT nHotID, UINT nNormalID = 0);
  bool SetCursorResource(UINT nID);
  void SetTipText(LPCSTR lpszText, bool bActivate = true);
  void SetTipText(UINT nID, bool bActivate = true);
  void EnableTip(bool bOn);
  // 0 outside, 1 the main part, 2 the arrow part (split drop-down only).
  int HitTest(CPoint ptClient) const;
  int HitTestCursor() const;
  CRect GetArrowPartRect() const;

  virtual void OnClicked(bool bKeyboard, bool bArrowPart);
  virtual bool TrackDropDownMenu(bool bKeyboard);
  virtual bool HasDropDownMenu() const { return m_menu.GetSafeHmenu() != nullptr; }
  virtual bool AddToPopupMenu(CObject* pPopupMenu);
  virtual void PaintButton(CDC& dc, bool bTransparent);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CMenu m_menu;                 // its first sub-menu drops down
  UINT m_nMenuTrackFlags = 4;   // the low four bits are the alignment
  int m_nMenuLeftAreaWidth = 0;
  UINT m_nContentAlignment = 5;
  bool m_bHoverFrame = true;
  bool m_bFlat = false;
  bool m_bDefault = false;
  bool m_bHover = false;
  bool m_bPushed = false;
  bool m_bMouseTracking = false;
  bool m_bKeyboardPress = false;
  bool m_bSplitDropDown = false;
  bool m_bTakeSelectedCommand = false;
  bool m_bShowSelectedCommand = false;
  int m_nPressedPart = 0;
  HCURSOR m_hCursor = nullptr;
  CToolTipCtrl m_tip;
  HICON m_hIconHot = nullptr;
  HICON m_hIconNormal = nullptr;

protected:
  void PreSubclassWindow() override;
  void Repaint();
  void PaintNow();
  bool IsInsideControlBar() const;
  // The owner of the drop-down menu and its alignment from the dock side of an enclosing bar.
  CWnd* GetMenuOwner(UINT& nAlign) const;
  // The icon shown now (lent to the painter; the button keeps owning it).
  virtual HICON GetShownIcon(bool& bOwned);
  virtual bool ShowsFocus() const;

private:
  void OnMouseMove();
  void OnLButtonDown();
  void OnLButtonUp();
  void Release(bool bRepaint);
  void DestroyIcons();
  void EnsureTip();
};

class CUiColorButton : public CUiButton {
  DECLARE_DYNCREATE(CUiColorButton)
public:
  CUiColorButton() = default;

  bool HasDropDownMenu() const override { return true; }
  void OnClicked(bool bKeyboard, bool bArrowPart) override;
  bool TrackDropDownMenu(bool bKeyboard) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void GetColorIcon(HICON& hIcon, bool& bOwned);

  CString m_sDefaultColorText, m_sCustomColorText;
  bool m_bShowDefaultItem = true;
  bool m_bShowCustomItem = true;
  bool m_bSystemColorDialog = true;
  COLORREF m_clrDefault = (COLORREF)-1;
  COLORREF m_clrCurrent = 0;
  LPARAM m_lNotifyValue = 0;

  // The colour menu's messages, registered by name.
  static UINT MsgColorChanged();
  static UINT MsgColorChangedFinally();
  static UINT MsgCustColor();

protected:
  HICON GetShownIcon(bool& bOwned) override;
  bool ShowsFocus() const override;
};
