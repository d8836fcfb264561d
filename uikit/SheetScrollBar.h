/*
 * Wraps the Win32 scroll-bar calls as virtual methods that act on the control itself (SB_CTL), so
 * that a subclass can replace them. Scroll messages reflected by the parent go on to m_hOwner; it
 * is null until SetOwner is called, and meanwhile they are dropped.
 */
#pragma once
// A scroll-bar control that hands its scroll events to an owner window, and a rebar that leaves
// all painting to its frame.
#include "mfc/Afx.h"

class CSheetScrollBar : public CScrollBar {
public:
  CSheetScrollBar() : m_hOwner(nullptr) {}
  void SetOwner(HWND owner) { m_hOwner = owner; }
  HWND GetOwnerHandle() const { return m_hOwner; }

  // Called once the control's own button handling has finished; empty here, for a subclass to
  // fill.
  virtual void OnButtonDown(UINT, int, int) {}
  virtual int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
  virtual void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) {
    ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw);
  }
  virtual void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
  virtual BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
  virtual BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }

protected:
  DECLARE_MESSAGE_MAP()
  void HScroll(UINT nSBCode, UINT nPos);
  void VScroll(UINT nSBCode, UINT nPos);
  void OnLButtonDown(UINT nFlags, CPoint point);

  HWND m_hOwner;
};

class CTevReBar : public CReBar {
protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
};
