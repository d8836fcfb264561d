#pragma once
// A small caption-less popup that slides out of the taskbar edge with one message, stays a while,
// slides back and goes. A click on it (or Enter) reports the creator's data block to the notify
// window through "CQvStatusBarMsgWnd_Send_Parent"; closing by itself reports wParam 0.
#include "mfc/Afx.h"

class CQvStatusBarMsgWnd : public CFrameWnd {
public:
  static CQvStatusBarMsgWnd* CreateStatusBarMsgWnd(LPCSTR text, int width, int height, int stayTime, int stepTime,
                                                   const RECT& textRect, CWnd* notifyWnd);
  // Copies the bytes; null or an empty length keeps what was there.
  void SetData(const void* data, int length);
  BOOL Show();
  BOOL ShowAtBottomRight();

  enum { kBottom = 200, kTop = 201, kOther = 202, kLeft = 203 };
  int GetPlacement() const { return m_nPlacement; }
  int GetStep() const { return m_nStep; }
  static UINT SendParentMessage();

protected:
  CQvStatusBarMsgWnd(LPCSTR text, int width, int height, int stayTime, int stepTime, const RECT& textRect,
                     CWnd* notifyWnd);
  ~CQvStatusBarMsgWnd() override;
  DECLARE_MESSAGE_MAP()
  int OnCreate(LPCREATESTRUCT lpCreateStruct);
  void OnTimer(UINT_PTR nIDEvent);
  void OnPaint();
  void OnSize(UINT nType, int cx, int cy);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseHover(UINT nFlags, CPoint point);
  void OnMouseLeave();
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

  BOOL StartSlide(int placement);
  void PlaceStep();
  void DrawMessage(CDC* dc);

  int m_nWidth, m_nHeight, m_nStayTime, m_nStepTime;
  int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
  int m_nStep = 0;
  int m_nPlacement = kOther;
  CString m_strText;
  CWnd* m_pNotifyWnd;
  HWND m_hNotifyWnd;
  CRect m_rcText;
  CFont m_fontLink, m_fontPlain;
  int m_bHovered = 0;
  BYTE* m_pData = nullptr;
  int m_nDataLength = 0;
};
