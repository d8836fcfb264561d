#pragma once
// CToolBarCtrl wraps the toolbar control; CToolBar is a control bar on it whose buttons come from a
// toolbar resource (type 241: WORD version 1, image width, image height, count, then the command
// ids, 0 for a separator) and the bitmap of the same id, one image per button.
#include "mfc/ControlBar.h"
#include "mfc/Controls.h"

#define RT_TOOLBAR MAKEINTRESOURCE(241)

// Button styles of CToolBar: the control's style in the low word, its state in the high word,
// with the enabled bit turned round.
#define TBBS_BUTTON MAKELONG(TBSTYLE_BUTTON, 0)
#define TBBS_SEPARATOR MAKELONG(TBSTYLE_SEP, 0)
#define TBBS_CHECKBOX MAKELONG(TBSTYLE_CHECK, 0)
#define TBBS_GROUP MAKELONG(TBSTYLE_GROUP, 0)
#define TBBS_CHECKGROUP MAKELONG(TBSTYLE_CHECKGROUP, 0)
#define TBBS_DROPDOWN MAKELONG(TBSTYLE_DROPDOWN, 0)
#define TBBS_AUTOSIZE MAKELONG(TBSTYLE_AUTOSIZE, 0)
#define TBBS_NOPREFIX MAKELONG(TBSTYLE_NOPREFIX, 0)
#define TBBS_CHECKED MAKELONG(0, TBSTATE_CHECKED)
#define TBBS_PRESSED MAKELONG(0, TBSTATE_PRESSED)
#define TBBS_DISABLED MAKELONG(0, TBSTATE_ENABLED)
#define TBBS_INDETERMINATE MAKELONG(0, TBSTATE_INDETERMINATE)
#define TBBS_HIDDEN MAKELONG(0, TBSTATE_HIDDEN)
#define TBBS_WRAPPED MAKELONG(0, TBSTATE_WRAP)
#define TBBS_ELLIPSES MAKELONG(0, TBSTATE_ELLIPSES)
#define TBBS_MARKED MAKELONG(0, TBSTATE_MARKED)

class CImageList;
class CBitmap;

class CToolBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CToolBarCtrl)
public:
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  BOOL EnableButton(int nID, BOOL bEnable = TRUE) { return (BOOL)SendMessage(TB_ENABLEBUTTON, nID, MAKELPARAM(bEnable, 0)); }
  BOOL CheckButton(int nID, BOOL bCheck = TRUE) { return (BOOL)SendMessage(TB_CHECKBUTTON, nID, MAKELPARAM(bCheck, 0)); }
  BOOL PressButton(int nID, BOOL bPress = TRUE) { return (BOOL)SendMessage(TB_PRESSBUTTON, nID, MAKELPARAM(bPress, 0)); }
  BOOL HideButton(int nID, BOOL bHide = TRUE) { return (BOOL)SendMessage(TB_HIDEBUTTON, nID, MAKELPARAM(bHide, 0)); }
  BOOL Indeterminate(int nID, BOOL bSet = TRUE) { return (BOOL)SendMessage(TB_INDETERMINATE, nID, MAKELPARAM(bSet, 0)); }
  BOOL IsButtonEnabled(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONENABLED, nID); }
  BOOL IsButtonChecked(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONCHECKED, nID); }
  BOOL IsButtonPressed(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONPRESSED, nID); }
  BOOL IsButtonHidden(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONHIDDEN, nID); }
  BOOL IsButtonIndeterminate(int nID) const { return (BOOL)SendMessage(TB_ISBUTTONINDETERMINATE, nID); }
  BOOL SetState(int nID, UINT nState) { return (BOOL)SendMessage(TB_SETSTATE, nID, MAKELPARAM(nState, 0)); }
  int GetState(int nID) const { return (int)SendMessage(TB_GETSTATE, nID); }
  int AddBitmap(int nNumButtons, UINT nBitmapID);
  int AddBitmap(int nNumButtons, CBitmap* pBitmap);
  BOOL AddButtons(int nNumButtons, LPTBBUTTON lpButtons) { return (BOOL)SendMessage(TB_ADDBUTTONS, nNumButtons, (LPARAM)lpButtons); }
  BOOL InsertButton(int nIndex, LPTBBUTTON lpButton) { return (BOOL)SendMessage(TB_INSERTBUTTON, nIndex, (LPARAM)lpButton); }
  BOOL DeleteButton(int nIndex) { return (BOOL)SendMessage(TB_DELETEBUTTON, nIndex); }
  BOOL GetButton(int nIndex, LPTBBUTTON lpButton) const { return (BOOL)SendMessage(TB_GETBUTTON, nIndex, (LPARAM)lpButton); }
  int GetButtonCount() const { return (int)SendMessage(TB_BUTTONCOUNT); }
  UINT CommandToIndex(UINT nID) const { return (UINT)SendMessage(TB_COMMANDTOINDEX, nID); }
  void SaveState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  void RestoreState(HKEY hKeyRoot, LPCSTR lpszSubKey, LPCSTR lpszValueName);
  int AddString(UINT nStringID) { return (int)SendMessage(TB_ADDSTRING, (WPARAM)AfxGetResourceHandle(), nStringID); }
  int AddStrings(LPCSTR lpszStrings) { return (int)SendMessage(TB_ADDSTRING, 0, (LPARAM)lpszStrings); }
  BOOL GetItemRect(int nIndex, LPRECT lpRect) const { return (BOOL)SendMessage(TB_GETITEMRECT, nIndex, (LPARAM)lpRect); }
  BOOL GetRect(int nID, LPRECT lpRect) const { return (BOOL)SendMessage(TB_GETRECT, nID, (LPARAM)lpRect); }
  void SetButtonStructSize(int nSize) { SendMessage(TB_BUTTONSTRUCTSIZE, nSize); }
  BOOL SetButtonSize(CSize size) { return (BOOL)SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  BOOL SetBitmapSize(CSize size) { return (BOOL)SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(size.cx, size.cy)); }
  DWORD GetButtonSize() const { return (DWORD)SendMessage(TB_GETBUTTONSIZE); }
  void AutoSize() { SendMessage(TB_AUTOSIZE); }
  CToolTipCtrl* GetToolTips() const { return (CToolTipCtrl*)CWnd::FromHandle((HWND)SendMessage(TB_GETTOOLTIPS)); }
  void SetToolTips(CToolTipCtrl* pTip) { SendMessage(TB_SETTOOLTIPS, (WPARAM)AfxHwndOf(pTip)); }
  CWnd* SetOwner(CWnd* pWnd) { return CWnd::FromHandle((HWND)SendMessage(TB_SETPARENT, (WPARAM)AfxHwndOf(pWnd))); }
  BOOL SetCmdID(int nIndex, UINT nID) { return (BOOL)SendMessage(TB_SETCMDID, nIndex, nID); }
  BOOL ChangeBitmap(int nID, int iImage) { return (BOOL)SendMessage(TB_CHANGEBITMAP, nID, MAKELPARAM(iImage, 0)); }
  int GetBitmap(int nID) const { return (int)SendMessage(TB_GETBITMAP, nID); }
  BOOL SetIndent(int iIndent) { return (BOOL)SendMessage(TB_SETINDENT, iIndent); }
  CImageList* SetImageList(CImageList* pImageList);
  CImageList* GetImageList() const;
  CImageList* SetHotImageList(CImageList* pImageList);
  CImageList* SetDisabledImageList(CImageList* pImageList);
  void SetStyle(DWORD dwStyle) { SendMessage(TB_SETSTYLE, 0, (LPARAM)dwStyle); }
  DWORD GetStyle() const { return (DWORD)SendMessage(TB_GETSTYLE); }
  int GetButtonInfo(int nID, TBBUTTONINFO* ptbbi) const { return (int)SendMessage(TB_GETBUTTONINFO, nID, (LPARAM)ptbbi); }
  BOOL SetButtonInfo(int nID, TBBUTTONINFO* ptbbi) { return (BOOL)SendMessage(TB_SETBUTTONINFO, nID, (LPARAM)ptbbi); }
  int HitTest(LPPOINT ppt) const { return (int)SendMessage(TB_HITTEST, 0, (LPARAM)ppt); }
  int GetHotItem() const { return (int)SendMessage(TB_GETHOTITEM); }
  int SetHotItem(int nHot) { return (int)SendMessage(TB_SETHOTITEM, nHot); }
  BOOL GetMaxSize(LPSIZE pSize) const { return (BOOL)SendMessage(TB_GETMAXSIZE, 0, (LPARAM)pSize); }
  DWORD SetExtendedStyle(DWORD dwExStyle) { return (DWORD)SendMessage(TB_SETEXTENDEDSTYLE, 0, (LPARAM)dwExStyle); }
  DWORD GetExtendedStyle() const { return (DWORD)SendMessage(TB_GETEXTENDEDSTYLE); }
  BOOL MoveButton(UINT nOldPos, UINT nNewPos) { return (BOOL)SendMessage(TB_MOVEBUTTON, nOldPos, nNewPos); }
  int GetRows() const { return (int)SendMessage(TB_GETROWS); }
};

class CToolBar : public CControlBar {
  DECLARE_DYNAMIC(CToolBar)
public:
  CToolBar();
  ~CToolBar() override;

  virtual BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
  virtual BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                        DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                        UINT nID = AFX_IDW_TOOLBAR);
  void SetSizes(SIZE sizeButton, SIZE sizeImage);
  void SetHeight(int cyHeight);
  virtual BOOL LoadToolBar(LPCSTR lpszResourceName);
  BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCE(nIDResource)); }
  BOOL LoadBitmap(LPCSTR lpszResourceName);
  BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
  // The bar takes the bitmap: one image per m_sizeImage.cx pixels, light grey showing the bar's face.
  BOOL SetBitmap(HBITMAP hbmImageWell);
  BOOL SetButtons(const UINT* lpIDArray, int nIDCount);

  int CommandToIndex(UINT nIDFind) const;
  UINT GetItemID(int nIndex) const;
  virtual void GetItemRect(int nIndex, LPRECT lpRect) const;
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle, int& iImage) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle, int iImage);
  BOOL SetButtonText(int nIndex, LPCSTR lpszText);
  CString GetButtonText(int nIndex) const;
  // The control's calls on the bar's window, through a wrapper that does not own it.
  CToolBarCtrl& GetToolBarCtrl() const {
    m_wndCtrl.m_hWnd = m_hWnd;
    return m_wndCtrl;
  }

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Lays the buttons out for the bar's side now, when a change left it pending.
  void Layout();

  HBITMAP m_hbmImageWell;
  HIMAGELIST m_hImageList;  // made from the image well; the control draws from it
  HINSTANCE m_hInstImageWell;
  HRSRC m_hRsrcImageWell;
  BOOL m_bDelayedButtonLayout;
  CSize m_sizeButton;
  CSize m_sizeImage;

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnWindowPosChanging(WINDOWPOS* lpWndPos);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  LRESULT OnSetButtonSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetBitmapSize(WPARAM wParam, LPARAM lParam);

protected:
  DECLARE_MESSAGE_MAP()
  mutable CToolBarCtrl m_wndCtrl;
  UINT m_nFlyByID;  // the command whose prompt the frame shows while the mouse rests on it
  // With CBRS_FLYBY the frame's message line shows the prompt of the command under the mouse.
  void SetFlyBy(UINT nID);
  // A button as the window procedure chain reports it (subclasses may change what layout sees),
  // its state in the control's sense.
  void GetButton(int nIndex, TBBUTTON* pButton) const;
  void SetButton(int nIndex, const TBBUTTON& button);
  // The buttons' extent with the given wrap marks, hidden buttons taking no room.
  CSize CalcSize(const TBBUTTON* pData, int nCount) const;
  // Marks a wrap after every button (vertical) or none (horizontal); gives the bar's size.
  CSize CalcLayout(BOOL bHorz, BOOL bStretch, BOOL bCommit);
  // Rows no wider than the length (the bar's width), or with bLengthY the narrowest rows whose
  // bar is no taller than the length; gives the bar's size.
  CSize CalcWrappedLayout(int nLength, BOOL bLengthY, BOOL bCommit);

private:
  int ItemWidth(int nIndex, const TBBUTTON& button) const;
  // Wrap marks for rows no wider than nWidth (the buttons' extent).
  void WrapButtons(TBBUTTON* pData, int nCount, int nWidth) const;
  // The wrap marks to the control.
  void CommitWraps(const TBBUTTON* pData, int nCount);
};
