#pragma once
// An edit control drawn in a text and a background colour of its own.
#include "uikit/TevButton.h"

class CText : public CTevEdit {
  DECLARE_DYNCREATE(CText)
public:
  CText();
  ~CText() override;
  COLORREF SetFillColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  COLORREF GetFillColor() const { return m_crBack; }
  COLORREF GetTextColorValue() const { return m_crText; }
  virtual void CreateBackBrush();

protected:
  DECLARE_MESSAGE_MAP()
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);

  CBrush m_brushBack;
  COLORREF m_crBack;
  COLORREF m_crText;
};
