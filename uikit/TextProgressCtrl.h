#pragma once
// Progress bars drawn by the program: one showing its percentage (or its own text) in two
// colours, one taking a fraction and drawing a colour gradient.
#include "mfc/Afx.h"

class CTextProgressCtrl : public CProgressCtrl {
public:
  CTextProgressCtrl();
  void SetRange(int lower, int upper);
  void SetShowText(BOOL show);
  // The old position, or -1 without a window.
  int SetPos(int pos);
  int GetPos() const { return m_nPos; }

  COLORREF m_colBar, m_colBk, m_colTextBk, m_colTextBar;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);

  int m_nPos, m_nMax, m_nMin;
  CString m_strText;
  BOOL m_bShowText;
  int m_nBarWidth;
};

class CFloatProgressCtrl : public CProgressCtrl {
public:
  CFloatProgressCtrl();
  // A fraction from 0 to 1.
  void SetPos(float pos);
  float GetPos() const { return m_fPos; }

  COLORREF m_colStart, m_colEnd, m_colBk, m_colText;
  BOOL m_bShowText;

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  float m_fPos;
};
