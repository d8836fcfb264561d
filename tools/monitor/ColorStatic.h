#pragma once
// The monitor's legend: a colour square the height of the control less two pixels, then a text.
#include "mfc/Afx.h"

class CColorStatic : public CWnd {
  DECLARE_DYNAMIC(CColorStatic)

 public:
  CColorStatic() = default;
  void SetColorText(COLORREF colour, LPCSTR text);
  void SetShown(BOOL shown);
  BOOL IsShown() const { return m_shown; }
  COLORREF GetColour() const { return m_colour; }
  const CString& GetText() const { return m_text; }
  // The square of a client rectangle.
  static RECT SquareOf(const RECT& client);

 protected:
  void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_shown = TRUE;
  COLORREF m_colour = 0;
  CString m_text;
};
