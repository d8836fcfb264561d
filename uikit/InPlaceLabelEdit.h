#pragma once
// The edit opened over a folder header or an item label to rename it: it grows while the user
// types and reports the new text to its owner when it loses the focus. It deletes itself.
#include "mfc/Afx.h"

class CInPlaceLabelEdit : public CEdit {
public:
  CInPlaceLabelEdit();
  BOOL PreTranslateMessage(MSG* pMsg) override;

  BOOL m_bCancelled;
  CString m_strText;
  int m_nKind;         // handed to the owner; 3 (a header) does not grow
  BYTE m_bSingleLine;  // grows on one line, else by wrapping
  int m_nIndex;        // the element being renamed, for the owner

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  void OnKillFocus(CWnd* pNewWnd);
  void PostNcDestroy() override;
  void Grow();
};

// A static text showing a link that opens its target (or its own text) when clicked.
class CHyperLinkStatic : public CStatic {
public:
  CHyperLinkStatic();
  ~CHyperLinkStatic() override;
  CHyperLinkStatic& SetTextColor(COLORREF color);
  CHyperLinkStatic& SetBkColor(COLORREF color);
  CHyperLinkStatic& SetLink(BOOL link);
  CHyperLinkStatic& SetLinkCursor(HCURSOR cursor);
  CHyperLinkStatic& SetLinkURL(const CString& url);
  const CString& GetLinkURL() const { return m_strURL; }

protected:
  DECLARE_MESSAGE_MAP()
  HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);

  COLORREF m_crText;
  HBRUSH m_hBrush;
  LOGFONT m_lf;
  CFont m_font;
  BOOL m_bLink;
  HCURSOR m_hLinkCursor;
  CString m_strURL;
};
