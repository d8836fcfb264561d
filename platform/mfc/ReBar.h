/*
 * Band data starts in an AddBar overload, which fills a REBARBANDINFO, and goes through AddBand,
 * which measures the child window and inserts it through GetReBarCtrl. Height changes come back as
 * a reflected notification to OnHeightChange; the frame's new layout can then ask CalcFixedLayout
 * for the size. Create must come before AddBar, because the wrapper works on the bar's own window
 * handle.
 */
#pragma once
// CReBarCtrl wraps the rebar control; CReBar is a control bar on it that carries other bars
// (tool bars, dialog bars) as bands and asks the frame for a new layout when its height changes.
#include "mfc/ControlBar.h"

class CBitmap;

class CReBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CReBarCtrl)
public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  UINT GetBandCount() const { return (UINT)SendMessage(RB_GETBANDCOUNT); }
  BOOL GetBandInfo(UINT uBand, REBARBANDINFO* prbbi) const { return (BOOL)SendMessage(RB_GETBANDINFO, uBand, (LPARAM)prbbi); }
  BOOL SetBandInfo(UINT uBand, REBARBANDINFO* prbbi) { return (BOOL)SendMessage(RB_SETBANDINFO, uBand, (LPARAM)prbbi); }
  BOOL InsertBand(UINT uIndex, REBARBANDINFO* prbbi) { return (BOOL)SendMessage(RB_INSERTBAND, uIndex, (LPARAM)prbbi); }
  BOOL DeleteBand(UINT uBand) { return (BOOL)SendMessage(RB_DELETEBAND, uBand); }
  BOOL ShowBand(UINT uBand, BOOL fShow = TRUE) { return (BOOL)SendMessage(RB_SHOWBAND, uBand, fShow); }
  void MaximizeBand(UINT uBand) { SendMessage(RB_MAXIMIZEBAND, uBand); }
  void MinimizeBand(UINT uBand) { SendMessage(RB_MINIMIZEBAND, uBand); }
  BOOL MoveBand(UINT uFrom, UINT uTo) { return (BOOL)SendMessage(RB_MOVEBAND, uFrom, uTo); }
  UINT GetBarHeight() const { return (UINT)SendMessage(RB_GETBARHEIGHT); }
  UINT GetRowCount() const { return (UINT)SendMessage(RB_GETROWCOUNT); }
  UINT GetRowHeight(UINT uRow) const { return (UINT)SendMessage(RB_GETROWHEIGHT, uRow); }
  void GetRect(UINT uBand, LPRECT prc) const { SendMessage(RB_GETRECT, uBand, (LPARAM)prc); }
  void GetBandBorders(UINT uBand, LPRECT prc) const { SendMessage(RB_GETBANDBORDERS, uBand, (LPARAM)prc); }
  // Indexes shift when bands are moved or deleted, so look a band up by its ID; -1 means no such
  // band.
  int IDToIndex(UINT uBandID) const { return (int)SendMessage(RB_IDTOINDEX, uBandID); }
  int HitTest(RBHITTESTINFO* prbht) { return (int)SendMessage(RB_HITTEST, 0, (LPARAM)prbht); }
  BOOL GetBarInfo(REBARINFO* prbi) const { return (BOOL)SendMessage(RB_GETBARINFO, 0, (LPARAM)prbi); }
  BOOL SetBarInfo(REBARINFO* prbi) { return (BOOL)SendMessage(RB_SETBARINFO, 0, (LPARAM)prbi); }
  COLORREF SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(RB_SETBKCOLOR, 0, (LPARAM)clr); }
  COLORREF GetBkColor() const { return (COLORREF)SendMessage(RB_GETBKCOLOR); }
  COLORREF SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(RB_SETTEXTCOLOR, 0, (LPARAM)clr); }
  COLORREF GetTextColor() const { return (COLORREF)SendMessage(RB_GETTEXTCOLOR); }
  // Changes which window receives the control's notifications and returns the previous one.
  CWnd* SetOwner(CWnd* pWnd) { return CWnd::FromHandle((HWND)SendMessage(RB_SETPARENT, (WPARAM)AfxHwndOf(pWnd))); }
  BOOL SizeToRect(CRect& rect) { return (BOOL)SendMessage(RB_SIZETORECT, 0, (LPARAM)(LPRECT)rect); }
};

class CReBar : public CControlBar {
  DECLARE_DYNAMIC(CReBar)
public:
  CReBar();

  // The CBRS_ bits go to m_dwStyle, without the border bits, and are stripped from the style given
  // to the window.
  virtual BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                      UINT nID = AFX_IDW_REBAR);
  // The control's calls on the bar's window, through a wrapper that does not own it.
  CReBarCtrl& GetReBarCtrl() const {
    // Copied on every call, so the wrapper follows the bar's current handle.
    m_wndCtrl.m_hWnd = m_hWnd;
    return m_wndCtrl;
  }
  // A bar (or any window) as a new band at the end, sized to what it needs lying flat.
  BOOL AddBar(CWnd* pBar, LPCSTR pszText = nullptr, CBitmap* pbmp = nullptr,
              DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
  BOOL AddBar(CWnd* pBar, COLORREF clrFore, COLORREF clrBack, LPCSTR pszText = nullptr,
              DWORD dwStyle = RBBS_GRIPPERALWAYS);

  // CalcInsideRect shrinks an empty rectangle, so its height turns negative and subtracting it
  // adds the borders: a 30-pixel control with borders of 2 above and below gives 30 - (-4) = 34.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  // A hidden bar requests no layout; during a running layout the request is delayed to avoid
  // re-entering it.
  void OnHeightChange(NMHDR* pNMHDR, LRESULT* pResult);

protected:
  DECLARE_MESSAGE_MAP()
  mutable CReBarCtrl m_wndCtrl;
  // Returns FALSE for a null or windowless pBar. Mask bits are ORed in, so the caller's text,
  // colour or bitmap fields stay valid.
  BOOL AddBand(CWnd* pBar, REBARBANDINFO* pRBBI);
};
