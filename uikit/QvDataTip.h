#pragma once
// The program's floating tip: a small popup with a title strip and a text box that shows beside
// the mouse after it has rested, or at a given point. One tip serves the whole process.
#include "mfc/Afx.h"

class CTevButton;

// Show-request flags; the lock bit is the tip's own state.
#define TIP_LOCKED 0x00010000u
#define TIP_CONTROL 0x00040000u   // the window is the control the tip is about
#define TIP_PINNED 0x01000000u    // at once and locked
#define TIP_AT_POINT 0x02000000u  // at the caller's point, aligned by the bits below
#define TIP_LEFT 0x04000000u
#define TIP_RIGHT 0x08000000u
#define TIP_HCENTER 0x10000000u
#define TIP_TOP 0x20000000u
#define TIP_BOTTOM 0x40000000u
#define TIP_VCENTER 0x80000000u

#define IDC_DATATIP_TEXT 10001
#define IDC_DATATIP_LOCK 4097
#define IDC_DATATIP_CLOSE 4098

// The text box: pressing on it drags the tip; it never takes the mouse otherwise.
class CQvDataTipEdit : public CEdit {
protected:
  DECLARE_MESSAGE_MAP()
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
};

class CQvDataTip : public CWnd {
  DECLARE_DYNCREATE(CQvDataTip)
public:
  CQvDataTip();
  ~CQvDataTip() override;

  virtual BOOL Create(CWnd* pOwner, DWORD dwFlags);
  virtual void SetFontsAndColors(CFont* pTextFont, CFont* pTitleFont, COLORREF* pTextBack, COLORREF* pTextColor,
                                 COLORREF* pTitleBack, COLORREF* pTitleColor);
  virtual void Move(int x, int y);
  virtual COLORREF* GetTextBackColor();
  virtual COLORREF* GetTextColor();
  virtual COLORREF* GetTitleBackColor();
  virtual COLORREF* GetTitleTextColor();
  virtual CTevButton* CreateButton(WORD nID);
  virtual void DeleteButtons();
  virtual void OnButton(UINT nID);
  BOOL DestroyWindow() override;

  void Show(int x, int y, const CString& title, const CString& text, CWnd* pOwner, DWORD dwFlags);
  void Hide();
  void ShowAt();
  void Layout(CString text);

  BOOL IsCreated() const { return m_bCreated; }
  BOOL IsLocked() const { return (m_dwFlags & TIP_LOCKED) != 0; }
  DWORD GetFlags() const { return m_dwFlags; }
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetText() const { return m_strText; }
  CSize GetTipSize() const { return CSize(m_nWidth, m_nHeight); }
  CPoint GetOffset() const { return CPoint(m_nOffsetX, m_nOffsetY); }
  CEdit* GetTextBox() const { return m_pTextBox; }
  CTevButton* GetButton(WORD nID) const;

  // The tip that is on screen now, or null.
  static CQvDataTip* GetShownTip();

protected:
  DECLARE_MESSAGE_MAP()
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnTimer(UINT_PTR nIDEvent);
  void OnSize(UINT nType, int cx, int cy);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  LRESULT OnOpenDataTip(WPARAM wParam, LPARAM lParam);
  void OnButtonRange(UINT nID);

  void PlaceTextBox();
  int WrappedLineCount(const CStringArray& lines, int width);
  void SetLockLook(BOOL bLocked);

  int m_nOffsetX;
  int m_nOffsetY;
  int m_nPointX;
  int m_nPointY;
  BOOL m_bCreated;
  UINT_PTR m_nShowTimer;
  CString m_strTitle;
  CString m_strText;
  CRect m_rcText;
  int m_nWidth;
  int m_nHeight;
  CFont* m_pTitleFont;
  CFont* m_pTextFont;
  CQvDataTipEdit* m_pTextBox;
  DWORD m_dwFlags;
  CMapWordToPtr m_buttons;
};

// The shared tip, created on demand (and again when its window has gone); null when it cannot be.
CQvDataTip* GetDataTip();
// Destroys the shared tip (at the end of the program's UI thread, and between tests).
void ReleaseDataTip();
// Shows, or with close != 0 hides, the shared tip. With TIP_CONTROL the text of the control wnd
// comes from "DialogTip.cfg" under its dialog's key when the caller gives none.
CQvDataTip* ShowDialogTip(int x, int y, CString title, CString text, DWORD flags, CWnd* wnd, int close);
// Fonts are copied; the colours are kept by address, so the caller's later changes show.
void ForwardToDataTip(CFont* textFont, CFont* titleFont, COLORREF* textBack, COLORREF* textColor,
                      COLORREF* titleBack, COLORREF* titleColor);
void SetDataTipDelay(short ms);
void SetDataTipLineLimit(short lines);
short GetDataTipDelay();
short GetDataTipLineLimit();
