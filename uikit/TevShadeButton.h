#pragma once
// The flat owner-drawn push button that gives the program's dialogs their look: framed in black,
// lighter under the mouse, in the info-tip colour while it has the focus, with a data tip.
#include "mfc/Afx.h"

class CTevShadeButton : public CButton {
  DECLARE_DYNAMIC(CTevShadeButton)
public:
  CTevShadeButton();
  ~CTevShadeButton() override;

  // Wraps an existing push button for the dialog's lifetime.
  BOOL SubclassSkin(HWND hWnd);
  void UnsubclassSkin();
  COLORREF SetTextColor(COLORREF color);
  void SetTipText(LPCSTR text) { m_strTip = text ? text : ""; }
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // State 2 the focus face, 1 the hovered face, anything else the plain face; then the frame.
  virtual BOOL DrawBackground(CDC* pDC, LPRECT lpRect, int state);

  BOOL IsHovered() const { return m_bHover; }
  BOOL IsHeld() const { return m_bHeld; }

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  void OnKillFocus(CWnd* pNewWnd);
  bool CursorOverMe() const;

  BYTE m_bHover;
  BYTE m_bHeld;
  CString m_strTip;
  COLORREF m_crText;
  int m_nEdge;  // not 0: 3-D edges inside the frame
};
