#pragma once
// CUiControlBar: the framework's dockable, resizable control bar. It lives in a row of one of the
// frame's dock bars, floats in a mini-dock frame, or shares a container bar; it draws its own
// caption with caption buttons, can be dragged to another place, and resizes its row or its share
// of a row. Every other bar of the framework (tool bars, the menu bar, container bars) derives from
// it and appends its own virtual operations after these, so the order below stays as it is.
#include <vector>

#include "mfc/Afx.h"

class CUiBarNcAreaButton;
class CUiBarDragState;
class CUiPopupMenuWnd;
class CUiMiniDockFrameWnd;
struct DockPositionRecord;

// Captures the mouse for a window; kept as an object so a drag step can re-capture.
class CUiMouseCapture {
public:
  virtual ~CUiMouseCapture() = default;
  virtual void Capture(HWND hWnd);
};

class CUiControlBar : public CControlBar {
  DECLARE_DYNCREATE(CUiControlBar)
public:
  // m_nBarFlags
  enum : BYTE {
    CaptionOnTop = 0x01,
    OutsideFrame = 0x08,
    FrameLayout = 0x10,
    InUpdateCmdUI = 0x20,
    InBarsMenu = 0x40,
    FixedSize = 0x80,
  };
  // m_nTrackFlags
  enum : BYTE {
    RowResizing = 0x01,
    BarResizing = 0x02,
    Dragging = 0x04,
    SingleChildFill = 0x08,
    LayoutLocked = 0x10,
  };
  // m_nNcState
  enum : BYTE {
    Focused = 0x01,
    LeadingZoneTracked = 0x02,
    NcButtonHover = 0x04,
  };
  // Filters of EnumFrameBars: a bar is taken only when its kind, shown state and window state are all asked for.
  enum : DWORD {
    BarsFixed = 0x0001,
    BarsResizableMinimal = 0x0002,
    BarsResizableNormal = 0x0004,
    BarsKinds = 0x0007,
    BarsDockedTop = 0x0008,
    BarsDockedBottom = 0x0010,
    BarsDockedLeft = 0x0020,
    BarsDockedRight = 0x0040,
    BarsDocked = 0x0078,
    BarsFloating = 0x0080,
    BarsShown = 0x0100,
    BarsNotShown = 0x0200,
    BarsShownStates = 0x0300,
    BarsWindowVisible = 0x0400,
    BarsWindowHidden = 0x0800,
    BarsWindowStates = 0x0C00,
    BarsAll = 0x0FFF,
    BarsFirstAtPoint = 0x8000,
  };

  CUiControlBar();
  ~CUiControlBar() override;

  // ---- overrides of the class library, in its order
  void PreSubclassWindow() override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void DoPaint(CDC* pDC) override;

  // ---- the framework's own virtual operations, in table order
  virtual bool AppendToBarsMenu(CUiPopupMenuWnd* pMenu);
  virtual BOOL Create(LPCSTR lpszWindowName, CWnd* pParentWnd, UINT nID,
                      DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_GRIPPER | CBRS_TOOLTIPS |
                                      CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
  virtual bool IsInPrintPreview();
  virtual bool ShowIfHidden();
  virtual bool IsFixedSize() const;
  virtual bool IsFixedDocking() const;
  virtual bool QueryCaption(bool* pbCaptionOnTop, bool* pbShown);
  virtual bool IsFullRowBar() const;
  virtual int GetNcExtentHorz() const;
  virtual int GetNcExtentVert() const;
  virtual CSize QueryMinSize() const;
  virtual CSize GetNcExtent() const;
  virtual DockPositionRecord* GetDockRecord();
  virtual void SetDockRecord(const DockPositionRecord& rec);
  virtual void RegisterInOuterDockBar();
  virtual void ResetDockRecord();
  virtual bool QueryToolbarOption() const;
  virtual void DelayRecalcFrameLayout();
  virtual void RecalcNonClientArea();
  virtual bool IsLiveDragging() const;
  virtual bool IsLiveRowResizing() const;
  virtual bool IsLiveBarResizing() const;
  virtual void RepositionSingleChild(int cx = -1, int cy = -1, bool bRedraw = true);
  virtual void TrackRowResizing();
  virtual void StopRowResizing(bool bCancel);
  virtual void UpdateRowResizing();
  virtual void TrackBarResizing();
  virtual void StopBarResizing(bool bCancel);
  virtual void UpdateBarResizing();
  virtual bool CanResizeTrailing();
  virtual bool CanResizeLeading();
  virtual void DrawRowResizingTracker();
  virtual void DrawBarResizingTracker();
  virtual void DockIntoNewDynBar(CUiControlBar* pOther, UINT nDockBarID);
  virtual bool ApplyDragState(CUiBarDragState& state);
  virtual void TrackDragging(CPoint ptScreen, CPoint ptOffset);
  virtual void StopDragging(bool bCancel);
  virtual void UpdateDragging(CPoint ptScreen, bool bForceFloat);
  virtual void OnDraggingStarted();
  virtual void OnDraggingStopped(CUiBarDragState& stateOld, CUiBarDragState& stateNew, bool bCancelled);
  virtual void SetBarCursor(CPoint ptClient);
  virtual void FocusOwner();
  virtual bool KeepFloatingZOrder() const;
  virtual bool CanDockOntoFloatingBars() const;
  virtual bool QueryDockOption(int nOption) const;
  virtual void ToggleVisibility(bool bForce);
  virtual void UpdateVisibilityCmdUI(CCmdUI* pCmdUI, bool bForceCheck);
  virtual CUiMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  virtual void ToggleDocking();
  virtual void FloatAt(int x, int y, DWORD dwDockStyle);
  virtual bool DockIntoDynBarPair(CUiControlBar* pBar, bool bAlongRow, bool bInnerSide, CFrameWnd* pFrame,
                                  bool bRecalcNow);
  virtual bool DockIntoFrameBar(UINT nDockBarID, int nRing, CFrameWnd* pFrame, bool bRecalc);
  virtual bool QueryCustomDocking(CFrameWnd* pFrame, CDocument* pDoc, CObject* pObject, LPARAM lValue);
  virtual void AdjustNcButtonsRect(CRect& rcCaption);
  virtual void CreateNcButtons();
  virtual void RepositionNcButtons();
  virtual int HitTestHelp(CPoint ptClient);
  virtual bool OnMouseMoveTracking(UINT nFlags, CPoint ptClient);

  // ---- where the bar is
  bool IsDockedAtTop() const;
  bool IsDockedAtBottom() const;
  bool IsDockedAtLeft() const;
  bool IsDockedAtRight() const;
  bool IsDockedHorizontally() const;
  bool IsDockedVertically() const;
  bool IsDocked() const;
  bool IsFloating() const;
  UINT GetDockBarID() const;
  CFrameWnd* GetDockingFrame() const;
  CSize GetDockedSize(bool bHorz);
  bool IsAtMinimalNcExtent() const;
  void ResizeToRow();
  bool IsSingleVisibleInRow(bool bFixedOnly, bool bResizableOnly) const;
  bool IsDockSiteOleActive() const;

  // ---- rows (layout, expand, contract)
  // The bars of this bar's row in its dock bar (framework bars only when asked), the row's
  // rectangle in screen coordinates, and whether the row is full.
  void GetRowBars(std::vector<CControlBar*>& arrBars, CRect* pRcRow = nullptr, bool* pbFull = nullptr,
                  bool bFrameworkOnly = false) const;
  // The next (+1) or previous (-1) row of the same dock bar; false when there is none.
  bool GetAdjacentRowBars(int nDirection, std::vector<CControlBar*>& arrBars, CRect* pRcRow = nullptr,
                          bool* pbFull = nullptr) const;
  void ExpandInRow();
  void ContractInRow();
  bool AreRowNeighboursMinimal() const;
  bool IsSoleBarOfFloatingFrame() const;
  // Hides or shows what holds the bar (container, floating frame) so it follows the bar.
  void SyncDockedVisibility();
  static void MoveRowBesideBar(CControlBar* pBar, CControlBar* pAnchor);

  // ---- caption buttons
  int GetNcButtonCount() const { return (int)m_arrNcButtons.size(); }
  CUiBarNcAreaButton* GetNcButton(int nIndex) const;
  void InsertNcButton(CUiBarNcAreaButton* pButton);
  void RemoveAllNcButtons();
  void PaintNcButtons(CDC& dc);
  UINT HitTestNcButtons(int xScreen, int yScreen, CUiBarNcAreaButton** ppButton = nullptr);
  void CalcNcEdges(bool& bLeft, bool& bTop, bool& bRight, bool& bBottom) const;

  // ---- class-wide
  static CUiControlBar* GetDraggedBar();
  static bool CancelDragging();
  static bool FrameEnableDocking(CFrameWnd* pFrame, DWORD dwDockStyle = CBRS_ALIGN_ANY, bool bReplace = true);
  static bool FrameEnableDockingWrap(CFrameWnd* pFrame, DWORD dwDockStyle = CBRS_ALIGN_ANY, bool bReplace = true) {
    return FrameEnableDocking(pFrame, dwDockStyle, bReplace);
  }
  static void EnumFrameBars(CFrameWnd* pFrame, std::vector<CControlBar*>& arrBars, DWORD dwFilter,
                            CPoint ptScreen = CPoint(-1, -1));
  void EnumSiblingBars(std::vector<CControlBar*>& arrBars, DWORD dwFilter, CPoint ptScreen = CPoint(-1, -1)) const;
  static HWND FindTrackingBarWindow(HWND hWnd);
  static bool FrameBarCheck(CFrameWnd* pFrame, UINT nID, bool bForce);
  static void UpdateFrameBarCmdUI(CFrameWnd* pFrame, CCmdUI* pCmdUI, bool bForce);
  static bool IsFrameInHelpMode(CWnd* pWnd);
  static bool IsFrameInPrintPreview(CFrameWnd* pFrame);
  static bool IsOleInPlaceActive(CFrameWnd* pFrame);
  static void RepositionFrameBars(CWnd* pWnd, UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags,
                                  LPRECT lpRectParam, LPCRECT lpRectClient, BOOL bStretch);
  static bool PreTranslateChildBars(CWnd* pWnd, MSG* pMsg);
  static void UpdateAllBarsCmdUI(CWnd* pWnd, BOOL bDisableIfNoHndler);
  static void RecalcAllBarsLayout(CFrameWnd* pFrame);
  static CFrameWnd* FrameOfWindow(CWnd* pWnd);
  static void ShowCommandTip(CWnd* pWnd, UINT nID);
  // Drops a state no longer pointing at a live bar (a bar destroyed while a drag state named it).
  static void ForgetBar(CUiControlBar* pBar);

  // ---- fields (named as the framework names them)
  CUiMouseCapture m_mouseCapture;
  BYTE m_nBarFlags;
  int m_nCaptionThickness;
  int m_nCaptionIndent;
  int m_nSplitterHeight;
  int m_nSplitterWidth;
  int m_nNcExtentHorz;
  int m_nNcExtentVert;
  int m_nTrackPos;
  int m_nTrackExtent;
  CSize m_sizeDockedHorz;
  CSize m_sizeDockedVert;
  CSize m_sizeFloated;
  CRect m_rcCaption;
  CRect m_rcRowResizer;
  CRect m_rcTrailingSplitter;
  CRect m_rcLeadingSplitter;
  BYTE m_nTrackFlags;
  BYTE m_bNoClientDrag;
  int m_nRowExtentMemo;
  CPoint m_ptFloatPos;
  CPoint m_ptDragOffsetFloat;
  CPoint m_ptDragOffsetHorz;
  CPoint m_ptDragOffsetVert;
  BYTE m_nNcState;
  CPoint m_ptLastDrag;
  std::vector<CUiBarNcAreaButton*> m_arrNcButtons;

  // Registers "Ovalux-ControlBar" once per process.
  static bool RegisterBarClass();

protected:
  DECLARE_MESSAGE_MAP()
  // Message handlers (the toolbar family calls them from its own WindowProc where it wants them).
  void OnSysColorChange();
  void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
  LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnThemeChanged(WPARAM wParam, LPARAM lParam);
  void OnCancelMode();
  void OnCaptureChanged(CWnd* pWnd);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnLButtonDblClk(UINT nFlags, CPoint point);
  void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
  void OnRButtonUp(UINT nFlags, CPoint point);
  void OnNcRButtonUp(UINT nHitTest, CPoint point);
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  void OnShowWindow(BOOL bShow, UINT nStatus);
  LRESULT OnSizeParentMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnHelpHitTestMsg(WPARAM wParam, LPARAM lParam);
  LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
  void OnNcCalcSizeBar(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
  LRESULT OnNcHitTestBar(WPARAM wParam, LPARAM lParam);
  void OnNcLButtonDownBar(UINT nHitTest, CPoint point);
  void OnNcLButtonUp(UINT nHitTest, CPoint point);
  void OnNcPaintBar();
  // The bars popup menu; kind 1 for a client click, 2 for a non-client one.
  bool ShowBarsMenu(SHORT nEventKind);
  // Row helpers of the resize trackers.
  void ApplyRowThickness(int nThickness);
  CUiControlBar* FindResizeNeighbour(bool bTrailing) const;
  bool RunTrackLoop(BYTE nFlag, UINT nExtraCancel);
  void RedrawResizedBars();
};

// Takes one message off the queue and dispatches it (through the application's pump when there is
// one); false when it was the quit message.
bool UiPumpMessage();

// Drawing a halftone tracker or outline on a frame's window DC (inverting twice erases).
void UiDrawHalftoneRect(CWnd* pFrame, const CRect& rcScreen);
