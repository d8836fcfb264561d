/*
 * Answers an edit control's reflected colour message with its own colours and brush, and repaints
 * at once when a colour is changed.
 */
#include "uikit/Text.h"

IMPLEMENT_DYNCREATE(CText, CTevEdit)

BEGIN_MESSAGE_MAP(CText, CTevEdit)
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CText::CText() : m_crBack(::GetSysColor(COLOR_WINDOW)), m_crText(::GetSysColor(COLOR_WINDOWTEXT)) { CreateBackBrush(); }

CText::~CText() {}

void CText::CreateBackBrush() {
  // A CBrush owns one handle, so the old brush goes before a new one is created.
  m_brushBack.DeleteObject();
  m_brushBack.CreateSolidBrush(m_crBack);
}

COLORREF CText::SetFillColor(COLORREF color) {
  COLORREF old = m_crBack;
  m_crBack = color;
  CreateBackBrush();
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  return old;
}

COLORREF CText::SetTextColor(COLORREF color) {
  COLORREF old = m_crText;
  m_crText = color;
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
  return old;
}

HBRUSH CText::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_crText);
  // Colours the background behind the characters; the returned brush fills the rest.
  pDC->SetBkColor(m_crBack);
  return (HBRUSH)m_brushBack.GetSafeHandle();
}
