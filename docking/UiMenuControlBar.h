#pragma once
// The menu bar of the main frame: a toolbar whose buttons are the top-level items of a menu. It
// takes the frame's menu over, follows the active MDI child through window hooks, opens the
// drop-downs as framework popup menus, gives keyboard access (Alt, mnemonics, arrows) and, in an
// MDI frame, ends with the caption buttons of the main window.
#include "docking/UiToolControlBar.h"
#include "docking/UiWindowHook.h"

class CUiMenuControlBar;

// The button showing the frame's icon that opens its system menu; base of the caption buttons.
class CUiBarMdiDocButton : public CUiBarButton {
  DECLARE_DYNCREATE(CUiBarMdiDocButton)
public:
  CUiBarMdiDocButton() = default;
  CUiBarMdiDocButton(CUiToolControlBar* pBar, UINT nCmdID) : CUiBarButton(pBar, nCmdID, 0) {}

  UINT GetStyle() const override { return m_nStyle & ~TBBS_DISABLED; }
  void SetStyle(UINT nStyle) override;
  void ModifyStyle(UINT nAdd, UINT nRemove = 0) override { SetStyle((m_nStyle & ~nRemove) | nAdd); }
  CWnd* GetCmdTarget() const override;
  CUiCommandIcon* GetIcon() override;
  bool AddToPopupMenu(CUiPopupMenuWnd* pPopup) override;
  int OpenDropDown(CPoint ptBar, bool bSelectFirst) override;
  bool CanDropDown(bool = false) const override { return true; }

  CUiCommandIcon m_icon;
};

// The caption buttons of the main window at the far end of the menu bar.
class CUiBarMdiRightButton : public CUiBarMdiDocButton {
  DECLARE_DYNCREATE(CUiBarMdiRightButton)
public:
  enum : BYTE { Valid = 0x01, CloseEnabled = 0x02, HasMaximizeBox = 0x04, HasMinimizeBox = 0x08, HasHelp = 0x10 };
  struct Layout {
    CWnd* m_pFrame = nullptr;
    CUiMenuControlBar* m_pBar = nullptr;
    int m_cxGlyph = 0, m_cyGlyph = 0;
    int m_cxTotal = 0, m_cyTotal = 0;
    BYTE m_nFlags = 0;
    CRect m_rcClose, m_rcMaximize, m_rcRestore, m_rcMinimize, m_rcHelp;
  };
  enum : UINT { kTipHelp = 57669, kTipRestore = 61202, kTipMinimize = 61186, kTipMaximize = 61187, kTipClose = 61190 };

  CUiBarMdiRightButton() = default;
  CUiBarMdiRightButton(CUiToolControlBar* pBar, UINT nCmdID) : CUiBarMdiDocButton(pBar, nCmdID) {}

  CUiCommandIcon* GetIcon() override { return nullptr; }
  bool AddToPopupMenu(CUiPopupMenuWnd*) override { return false; }
  int OpenDropDown(CPoint, bool) override { return -1; }
  bool CanDropDown(bool = false) const override { return false; }
  CSize Measure(CDC& dc, CSize sizeDefault, bool bHorz) override;
  void Paint(CDC& dc, bool bHorz) override;
  void OnClick(CPoint pt, bool bDown) override;
  INT_PTR OnToolHitTest(CPoint pt, TOOLINFO* pTI) override;
  int HitTestHelp(CPoint pt) override { return (int)OnToolHitTest(pt, nullptr); }
  void UpdateCmdUI(CWnd*, bool, int) override {}

  // The squares placed inside the button rectangle.
  void PlaceSquares(Layout& layout) const;
  bool IsHorizontal() const;
};

class CUiMenuControlBar : public CUiToolControlBar, public CUiWindowHook {
  DECLARE_DYNCREATE(CUiMenuControlBar)
public:
  // m_nFlatState
  enum : BYTE { FlatTracking = 0x01, SystemMenuShown = 0x02 };
  // m_nMenuBarOptions
  enum : BYTE { MdiFrame = 0x01, MultiRowLayout = 0x02, FollowPosted = 0x04, RebuildPosted = 0x08 };
  enum : UINT { kTimerFollow = 13, kTimerRebuild = 14 };

  CUiMenuControlBar();
  ~CUiMenuControlBar() override;

  // ---- overrides of the bases
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize GetDefaultButtonSize() const override { return CSize(23, 18); }
  void GetExtraBorders(RECT* prc, bool bHorz) const override;
  CUiBarContentExpandButton* CreateExpandButton() override;
  bool IsMultiRowLayout() const override;
  void RepositionButtons() override;
  void PlaceMdiRightButton();
  void PlaceHookArea();
  bool HookAreaMissing();
  int CallPaintHook1(CDC* pDC, int nArg) override;
  int CallPaintHook2(CDC* pDC, int nArg) override;
  HWND GetMenuUpdateTarget(bool* pbMaximized = nullptr) const override;
  bool OnMouseMoveTracking(UINT nFlags, CPoint ptClient) override;
  bool TrackButtonMenu(int nIndex, bool bSelectFirst = false, bool bPost = false) override;
  LRESULT OnTrackButtonMenu(WPARAM wParam, LPARAM lParam) override;
  void OnDraggingStarted() override;
  void DelayRecalcFrameLayout() override;
  void CreateNcButtons() override;
  bool IsFullRowBar() const override { return true; }
  bool OnHookMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) override;

  // ---- the menu bar's own, in slot order
  virtual void CalcMdiButtonsLayout(CUiBarMdiRightButton::Layout& layout, const CUiBarMdiRightButton* pButton,
                                    bool bHorz);
  virtual void RefreshFlatHighlight(bool bRepaint);
  virtual bool RebuildFromMenu(bool bRecalcLayout);
  virtual bool SyncMdiRightButtons(bool bRecalcLayout);
  virtual void FollowActiveMdiChild();
  virtual bool ShowSystemMenuPopup(CWnd* pFrame, const CPoint* pPoint, bool bSelectFirst, const CRect* pExclude,
                                   int nAlignment, bool bCombined);
  virtual void PostFollowActiveMdiChild();
  virtual void PostRebuildFromMenu();
  virtual void SetWindowListPopupName(LPCSTR sText);
  virtual bool LoadMenuResource(UINT nID);
  virtual bool PreTranslateFrameMessage(MSG* pMsg);
  virtual bool ShowFrameSystemMenu(const CPoint* pPoint, bool bSelectFirst);
  virtual bool ShowChildSystemMenu(const CPoint* pPoint, bool bSelectFirst);
  virtual void DropFrameMenu();
  virtual bool WantsMdiButtons() const { return true; }

  HMENU GetCurrentMenu() const;
  // Whether the bar ends with its caption-button group (an MDI frame's bar after a rebuild).
  bool HasMdiRightButtons() const;
  void LeaveFlatTracking();
  // The frame that docks the bar, or for a bar outside a frame its parent window.
  CWnd* GetHookFrame() const;

  static bool g_bAltUpIgnored;

  UINT m_nMdiButtonsCmdId = 0;
  HWND m_hWndFollowed = nullptr;
  CString m_strWindowListPopup;
  BYTE m_nFlatState = 0;
  int m_nFlatHotIndex = -1;
  int m_nFlatPrevIndex = -1;
  CMenu m_menuDefault;
  CMenu m_menuDocument;
  BYTE m_nMenuBarOptions = MultiRowLayout;

protected:
  int OnCreateBar();
  void OnTimerBar(UINT_PTR nID);
  void EndOfTracking();
  bool HandleFrameHook(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam);
  bool HandleFollowedHook(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam);
  bool HandleMdiClientHook(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam);
  bool OnPopupNextPrev(bool bNext);
  bool HandleMnemonic(MSG* pMsg, bool bKeyUp);
  HWND GetMdiClient() const;
  bool IsPreview() const;
};
