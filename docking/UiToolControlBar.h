#pragma once
// The framework's toolbar: a control bar whose client area holds a row, column or grid of button
// objects. A button stores only its command id; texts, tips and icon come from the command profile
// of the bar's window. The last button is normally the chevron, which lists the buttons that did
// not fit. The menu bar and the panel bar derive from the toolbar.
#include "docking/UiControlBar.h"
#include "docking/UiControlBarState.h"
#include "docking/UiCommandIcon.h"

class CUiToolControlBar;
class CUiCommandItem;
class CUiPopupBaseWnd;

class CUiBarButton : public CObject {
  DECLARE_DYNCREATE(CUiBarButton)
public:
  // m_nFlagsA
  enum : BYTE {
    WrapHorz = 0x01, WrapVert = 0x02, WrapFloat = 0x04, Visible = 0x08, Hover = 0x10, CtrlNotOwned = 0x20,
    LaidOutVert = 0x40, FirstSubmenu = 0x80,
  };
  // m_nFlagsB
  enum : BYTE {
    MenuOwned = 0x01, MdiList = 0x02, Split = 0x04, TakeChosen = 0x08, ArrowPressed = 0x10, HorzOnly = 0x20,
    CtrlShownVert = 0x40, Held = 0x80,
  };
  enum { kArrowPartExtent = 11 };

  CUiBarButton();
  CUiBarButton(CUiToolControlBar* pBar, UINT nCmdID, UINT nStyle = 0);
  ~CUiBarButton() override;
  CUiBarButton(const CUiBarButton&) = delete;
  CUiBarButton& operator=(const CUiBarButton&) = delete;

  virtual void UpdateCtrl();
  virtual bool IsLargeButtons() const;
  virtual bool IsTooltipsShown() const;
  virtual bool IsShortcutsInTooltips() const;
  virtual UINT GetCmdID(bool bEffective = true) const { return bEffective ? m_nEffectiveCmdID : m_nCmdID; }
  virtual void SetCmdID(UINT nCmdID, bool bEffectiveOnly = false, bool bRepaint = false);
  virtual bool IsSplit() const { return (m_nFlagsB & Split) != 0; }
  virtual void SetSplit(bool b) { SetFlagB(Split, b); }
  virtual bool IsTakeChosen() const { return (m_nFlagsB & TakeChosen) != 0; }
  virtual void SetTakeChosen(bool b) { SetFlagB(TakeChosen, b); }
  virtual bool IsHorzOnly() const { return (m_nFlagsB & HorzOnly) != 0; }
  virtual void SetHorzOnly(bool b) { SetFlagB(HorzOnly, b); }
  virtual bool IsCtrlShownVert() const { return (m_nFlagsB & CtrlShownVert) != 0; }
  virtual void SetCtrlShownVert(bool b) { SetFlagB(CtrlShownVert, b); }
  virtual CWnd* GetCtrl() const { return m_pCtrl; }
  virtual void SetCtrl(CWnd* pCtrl, bool bNotOwned);
  virtual UINT GetStyle() const { return m_nStyle; }
  virtual void SetStyle(UINT nStyle);
  virtual void ModifyStyle(UINT nAdd, UINT nRemove = 0);
  virtual void SetHeld() { m_nFlagsB |= Held; }
  virtual void ClearHeld() { m_nFlagsB &= ~Held; }
  virtual bool IsHeld() const { return (m_nFlagsB & Held) != 0; }
  virtual void SetLaidOutVert(bool b);
  virtual bool IsWrap(int nKind) const { return (m_nFlagsA & (1 << nKind)) != 0; }
  virtual void SetWrap(int nKind, bool b);
  virtual bool IsSeparator() const { return (m_nStyle & TBBS_SEPARATOR) != 0; }
  virtual bool IsDisabled() const { return (GetStyle() & TBBS_DISABLED) != 0; }
  virtual bool IsIndeterminate() const { return (GetStyle() & TBBS_INDETERMINATE) != 0; }
  virtual bool IsPressed() const { return (GetStyle() & (TBBS_CHECKED | TBBS_PRESSED)) != 0; }
  virtual void SetVisible(bool b);
  virtual bool IsVisible() const { return (m_nFlagsA & Visible) != 0; }
  virtual void SetHover(bool b);
  virtual bool IsHover() const { return (m_nFlagsA & Hover) != 0; }
  virtual CString GetText() const;
  virtual void SetRect(const CRect& rc);
  virtual CRect GetRect() const { return m_rc; }
  virtual CRect GetArrowRect() const;
  virtual CSize GetSize() const { return m_size; }
  virtual void SetMenu(HMENU hMenu, bool bFirstSubmenu, bool bOwned);
  virtual HMENU GetMenu() const { return m_hMenu; }
  virtual void SetMdiList(bool b) { SetFlagB(MdiList, b); }
  virtual bool IsMdiList() const { return (m_nFlagsB & MdiList) != 0; }
  virtual bool CanDropDown(bool bAny = false) const;
  virtual bool IsFirstSubmenu() const { return (m_nFlagsA & FirstSubmenu) != 0; }
  virtual CSize Measure(CDC& dc, CSize sizeDefault, bool bHorz);
  virtual bool AddToPopupMenu(CUiPopupMenuWnd* pPopup);
  virtual CUiCommandIcon* GetIcon();
  virtual CWnd* GetCmdTarget() const;
  virtual void Paint(CDC& dc, bool bHorz);
  // Answers -1 when nothing opened.
  virtual int OpenDropDown(CPoint ptBar, bool bSelectFirst);
  virtual void OnHover(CPoint pt, bool bEntering);
  virtual void OnClick(CPoint pt, bool bDown);
  virtual void SendCommand();
  virtual INT_PTR OnToolHitTest(CPoint pt, TOOLINFO* pTI);
  virtual int HitTestHelp(CPoint pt);
  virtual void UpdateCmdUI(CWnd* pTarget, bool bDisableIfNoHandler, int nIndex);
  virtual bool IsPlainPushButton() const { return !IsSeparator() && !(m_pCtrl && AfxHwndOf(m_pCtrl)); }
  virtual void Repaint(bool bUpdate = false);
  virtual UINT GetPopupAlignment() const;
  virtual bool QueryExtra(LPARAM, LPARAM) const { return false; }

  // Whether the child control shows in the button's place now.
  bool IsCtrlShown() const;
  // MDI document and caption buttons take no part in mnemonics and keyboard moves.
  bool IsMdiButton() const;
  CUiCommandItem* FindCommand(UINT nCmdID) const;

  CUiToolControlBar* m_pBar = nullptr;
  UINT m_nCmdID = 0;
  UINT m_nEffectiveCmdID = 0;
  UINT m_nStyle = 0;
  CSize m_size;
  CRect m_rc;
  BYTE m_nFlagsA = Visible;
  BYTE m_nFlagsB = 0;
  CWnd* m_pCtrl = nullptr;
  HMENU m_hMenu = nullptr;

protected:
  void SetFlagB(BYTE mask, bool b) {
    m_nFlagsB = b ? (m_nFlagsB | mask) : (m_nFlagsB & ~mask);
    UpdateCtrl();
  }
  // The tracking flags of a drop-down: alignment, join, select first, expanded.
  UINT DropDownFlags(bool bSelectFirst, UINT nBase) const;
  // The work shared by every drop-down before its popup is built: null when nothing may open,
  // else the window the popup's commands go to.
  CWnd* BeginDropDown();
  // Marks the button, tracks the popup joined to it, and cleans up on failure.
  bool TrackDropDown(CUiPopupMenuWnd* pPopup, UINT nFlags, UINT* pResult);
};

// The chevron: the last button; it lists the buttons that did not fit.
class CUiBarContentExpandButton : public CUiBarButton {
  DECLARE_DYNCREATE(CUiBarContentExpandButton)
public:
  enum : UINT { kCmdID = (UINT)-66, kTipID = 0xE001 };
  CUiBarContentExpandButton() = default;
  explicit CUiBarContentExpandButton(CUiToolControlBar* pBar);

  CSize Measure(CDC& dc, CSize sizeDefault, bool bHorz) override;
  bool AddToPopupMenu(CUiPopupMenuWnd*) override { return false; }
  void Paint(CDC& dc, bool bHorz) override;
  int OpenDropDown(CPoint ptBar, bool bSelectFirst) override;
  void OnClick(CPoint pt, bool bDown) override;
  INT_PTR OnToolHitTest(CPoint pt, TOOLINFO* pTI) override;
  int HitTestHelp(CPoint) override { return -3; }
  bool IsPlainPushButton() const override { return false; }
  bool CanDropDown(bool = false) const override { return true; }
  bool HasContent() const;

  CArray<CUiBarButton*, CUiBarButton*> m_arrHidden;
};

// A button showing a colour whose drop-down is the colour palette; it reports the chosen colour.
class CUiBarColorButton : public CUiBarButton {
  DECLARE_DYNCREATE(CUiBarColorButton)
public:
  CUiBarColorButton();
  CUiBarColorButton(CUiToolControlBar* pBar, UINT nCmdID, UINT nStyle, COLORREF clr1, COLORREF clr2, LPARAM lCookie,
                    bool bOption1, bool bOption2, LPCSTR sText1, LPCSTR sText2, int nIconKind);

  bool CanDropDown(bool bAny = false) const override { return !bAny; }
  bool AddToPopupMenu(CUiPopupMenuWnd* pPopup) override;
  int HitTestHelp(CPoint) override { return (int)GetCmdID(); }
  int OpenDropDown(CPoint ptBar, bool bSelectFirst) override;
  void SendCommand() override;
  bool IsPlainPushButton() const override { return true; }

  virtual void RefreshIcon();
  virtual COLORREF GetColor(bool bFirst) const { return bFirst ? m_clr1 : m_clr2; }
  // Writes colour 2 for true, colour 1 for false.
  virtual void SetColor(COLORREF clr, bool bSecond);
  virtual LPARAM GetCookie() const { return m_lCookie; }
  virtual void SetCookie(LPARAM l) { m_lCookie = l; }
  virtual bool GetOption1() const { return m_bOption1; }
  virtual void SetOption1(bool b) { m_bOption1 = b; }
  virtual bool GetOption2() const { return m_bOption2; }
  virtual void SetOption2(bool b) { m_bOption2 = b; }
  virtual CString GetText1() const { return m_sText1; }
  virtual void SetText1(LPCSTR s) { m_sText1 = s ? s : ""; }
  virtual CString GetText2() const { return m_sText2; }
  virtual void SetText2(LPCSTR s) { m_sText2 = s ? s : ""; }
  virtual HICON GenerateIcon();

  COLORREF m_clr1 = 0;
  COLORREF m_clr2 = 0;
  LPARAM m_lCookie = 0;
  bool m_bOption1 = true;
  bool m_bOption2 = true;
  CString m_sText1;
  CString m_sText2;
  int m_nIconKind = 0;
};

// The command-UI object of one button.
class CUiBarButtonCmdUI : public CCmdUI {
public:
  void Enable(BOOL bOn = TRUE) override;
  void SetCheck(int nCheck = 1) override;
  void SetRadio(BOOL bOn = TRUE) override;
  void SetText(LPCSTR) override {}
};

class CUiToolControlBar : public CUiControlBar {
  DECLARE_DYNCREATE(CUiToolControlBar)
public:
  typedef int (*PaintHook)(CDC* pDC, LPRECT prc, int, int, int);
  typedef int (*MouseHook)(CUiToolControlBar* pBar, UINT nFlags, int x, int y, LPRECT prcArea, UINT message);

  CUiToolControlBar();
  ~CUiToolControlBar() override;

  // ---- overrides
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void DoPaint(CDC* pDC) override;
  CSize GetNcExtent() const override;
  int HitTestHelp(CPoint ptClient) override;
  // In context-help mode, after a drop-down opened: waits for a click or command that names the help
  // topic (-3 when none comes or help mode ends).
  int HelpHitTestLoop();
  bool OnMouseMoveTracking(UINT nFlags, CPoint ptClient) override;
  DWORD RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout) override;
  bool IsFullRowBar() const override { return m_bMultiRow; }
  DockPositionRecord* GetDockRecord() override { return &m_DockRecord; }
  void SetDockRecord(const DockPositionRecord& rec) override { m_DockRecord = rec; }
  bool QueryToolbarOption() const override { return !m_bPanelLayout; }
  bool IsLiveDragging() const override { return true; }
  bool CanDockOntoFloatingBars() const override { return false; }
  bool QueryDockOption(int) const override { return false; }
  void DelayRecalcFrameLayout() override;
  void ToggleDocking() override;
  void SetBarCursor(CPoint ptClient) override;
  void UpdateDragging(CPoint ptScreen, bool bForceFloat) override;

  // ---- the toolbar's own, in slot order
  virtual void GetButtonRect(int nIndex, RECT* prc) const;
  virtual bool IsLargeButtons() const { return g_bLargeButtons; }
  virtual bool IsTooltipsShown() const { return g_bShowTooltips; }
  virtual bool IsShortcutsInTooltips() const { return g_bShortcutsInTooltips; }
  virtual CUiBarContentExpandButton* CreateExpandButton();
  virtual bool OpenButtonDropDown(int nIndex, bool bSelectFirst, bool bPost) { return TrackButtonMenu(nIndex, bSelectFirst, bPost); }
  virtual void RepositionButtons();
  virtual void GetExtraBorders(RECT* prc, bool bHorz) const;
  virtual CSize GetDefaultButtonSize() const { return CSize(23, 20); }
  virtual bool IsMultiRowLayout() const;
  virtual int HitTest(CPoint ptClient) const;
  virtual HWND GetMenuUpdateTarget(bool* pbMaximized = nullptr) const;
  // Lets the command handlers edit a drop-down's menu before it is shown (WM_INITMENUPOPUP).
  void UpdateDropDownMenu(HMENU hMenu, int nIndex);
  virtual int CallPaintHook1(CDC* pDC, int nArg);
  virtual int CallMouseHook1(UINT nFlags, CPoint pt, UINT message);
  virtual int CallPaintHook2(CDC* pDC, int nArg);
  virtual int CallMouseHook2(UINT nFlags, CPoint pt, UINT message);
  // The menu bar's own versions of the opening and the mouse steps.
  virtual bool TrackButtonMenu(int nIndex, bool bSelectFirst = false, bool bPost = false);
  virtual LRESULT OnTrackButtonMenu(WPARAM wParam, LPARAM lParam);
  // Whether the window a drop-down is asked for (the frame, or the owner outside a frame) takes input.
  bool IsTrackFrameEnabled() const;
  // Every bar class takes itself out of the list of all bars in its destructor.
  static void RemoveFromAllBars(CUiControlBar* pBar);

  // ---- buttons
  bool LoadToolBar(UINT nResourceID);
  bool SetButtons(const UINT* pIDs, int nCount);
  void RemoveAllButtons();
  bool InsertButton(int nIndex, UINT nCmdID, bool bRepaint = true);
  bool InsertButton(int nIndex, CUiBarButton* pButton, bool bRepaint = true);
  bool RemoveButton(int nIndex, bool bRepaint = true);
  int CommandToIndex(UINT nCmdID) const;
  CUiBarButton* GetButton(int nIndex) const;
  int ButtonToIndex(const CUiBarButton* pButton) const;
  int GetButtonCount() const { return (int)m_arrButtons.GetSize(); }
  UINT GetButtonID(int nIndex) const;
  void GetButtonInfo(int nIndex, UINT& nID, UINT& nStyle) const;
  void SetButtonInfo(int nIndex, UINT nID, UINT nStyle);
  UINT GetButtonStyle(int nIndex) const;
  void SetButtonStyle(int nIndex, UINT nStyle);
  CWnd* GetButtonCtrl(int nIndex) const;
  bool SetButtonCtrl(int nIndex, CWnd* pCtrl, bool bNotOwned = false);
  HMENU GetButtonMenu(int nIndex) const;
  bool SetButtonMenu(int nIndex, HMENU hMenu, bool bFirstSubmenu = true, bool bOwned = true, bool bRepaint = true);
  bool IsExpandButton(int nIndex) const;
  bool EnsureExpandButton();
  CUiBarContentExpandButton* GetExpandButton() const { return m_pExpandButton; }
  void SetFloatLayout(int cx, int cy) { m_sizeFixedFloat = CSize(cx, cy); }
  void ShowButtonTexts(const UINT* pIDs, int nCount, bool bShow);
  void SetButtonCtrlShownVertically(int nIndex, bool b);
  bool IsButtonCtrlShownVertically(int nIndex) const;
  bool SetButtonMdiList(int nIndex, bool b);
  void SetHooks(PaintHook p1, MouseHook m1, PaintHook p2, MouseHook m2);

  // ---- tracking (mouse, menus, command state)
  void CancelAllTracking();
  void SetMenuTrackingIndex(int nIndex);
  void UpdateButtonCmdUI(int nIndex);
  int FindMnemonic(UINT nUpperChar) const;
  int GetNextVisibleButton(int nIndex, bool bForward, bool bSkipDisabled = true) const;
  int HitTestNearest(CPoint ptClient) const;
  void InvalidateButton(int nIndex);
  void HoverTo(CPoint pt);
  bool IsMenuBar() const;
  bool IsHorzLayout() const;
  int GetLayoutKind() const;
  CFont* GetButtonFont(bool bHorz) const;
  // The Office 2003 style on screens of more than 8 bits, and the room it keeps around the chevron.
  static bool IsSkinnedStyle();
  static CSize GetChevronMargin();
  // The painter that draws the marked button joined to its open drop-down.
  static void PaintTrackedButton(LPARAM lCookie, CDC& dc, CUiPopupBaseWnd* pPopup, const CRect& rc, int nSide);

  // ---- layout (used by the size queries)
  CSize CalcLayoutSize(bool bVert);
  int WrapByWidth(int nWidth, int nHeight);
  int WrapByHeight(int nHeight);
  // Sets the wrap flags so no row (column) passes the limit; answers the number of rows.
  int WrapByLimit(int nLimit, bool bAlongHeight, bool bAllowed);
  void SizeToLength(int nLength, bool bIsHeight);
  CSize CalcToolbarDynamicLayout(DWORD nMode, int nLength);
  CSize CalcMinimalSize(bool bHorz);

  // Process-wide settings and tracking state.
  static bool g_bLargeButtons;
  static bool g_bShowTooltips;
  static bool g_bShortcutsInTooltips;
  static bool& g_bMenuTracking;  // shared with the popup menus
  static bool g_bMenuExpanded;

  CUiBarContentExpandButton* m_pExpandButton = nullptr;
  CArray<CUiBarButton*, CUiBarButton*> m_arrButtons;
  bool m_bShowBarsSubmenu : 1 = true;
  bool m_bPanelLayout : 1 = false;
  alignas(8) DockPositionRecord m_DockRecord;  // aligned: its members are taken by reference
  bool m_bMultiRow : 1 = false;
  bool m_bInDynamicLayout : 1 = false;
  int m_nMenuTrackingIndex = -1;
  int m_nPressedIndex = -1;
  int m_nHoverIndex = -1;
  PaintHook m_pfnPaintHook1 = nullptr;
  MouseHook m_pfnMouseHook1 = nullptr;
  PaintHook m_pfnPaintHook2 = nullptr;
  MouseHook m_pfnMouseHook2 = nullptr;
  CRect m_rcHookArea;
  CSize m_sizeFixedFloat;

protected:
  void OnTbLButtonDown(UINT nFlags, CPoint pt);
  void OnTbLButtonUp(UINT nFlags, CPoint pt);
  void OnTbRButtonUp(UINT nFlags, CPoint pt);
  void OnTbCancelMode();
  void OnTbCaptureChanged(HWND hNew);
  bool CallHooks(UINT nFlags, CPoint pt, UINT message);
  bool IsTrackingMode() const { return (m_nTrackFlags & (RowResizing | BarResizing | Dragging)) != 0; }
  void PaintSeparator(CDC& dc, int nIndex, CUiBarButton* pButton, bool bHorzBar);
};

// A toolbar that positions one child window with margins instead of buttons.
class CUiPanelControlBar : public CUiToolControlBar {
  DECLARE_DYNCREATE(CUiPanelControlBar)
public:
  CUiPanelControlBar();

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  int GetNcExtentHorz() const override;
  int GetNcExtentVert() const override;
  CSize QueryMinSize() const override;
  CSize GetNcExtent() const override;
  bool QueryToolbarOption() const override { return false; }
  int HitTestHelp(CPoint) override { return -1; }
  bool IsMultiRowLayout() const override { return false; }

  // Kind 0 floating, 1 docked horizontally, 2 docked vertically.
  virtual CSize GetPanelSize(int nKind) const;
  virtual CRect GetMargins() const { return m_rcMargins; }
  virtual CSize GetChildSize(int nKind) const;
  virtual void RepositionChild(bool bRedraw);
  virtual CSize GetChildWindowSize() const;

  CRect m_rcMargins{5, 5, 5, 5};

protected:
  CSize CalcPanelLayout();
  void PaintPanel();
};
