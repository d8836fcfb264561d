#pragma once
// CFrameWnd: a top-level or MDI-child frame holding views and control bars. Commands go to the
// active view first, then the frame, then the application.
#include "mfc/Wnd.h"
#include "mfc/AfxRes.h"
#include "mfc/Collections.h"

class CView;
class CDocument;
class CDocTemplate;
class CControlBar;
class CDockBar;
class CMiniDockFrameWnd;
struct CPrintPreviewState;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

// The record WM_SIZEPARENT carries to each child of a frame being laid out.
struct AFX_SIZEPARENTPARAMS {
  HDWP hDWP;
  RECT rect;      // what is left for the rest
  SIZE sizeTotal;
  BOOL bStretch;
};

// Frame styles
#define FWS_ADDTOTITLE 0x00008000L
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

// m_nIdleFlags
#define idleMenu 1
#define idleTitle 2
#define idleNotify 4
#define idleLayout 8

#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)
public:
  CFrameWnd();
  ~CFrameWnd() override;
  static const CRect rectDefault;

  virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

  virtual CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  virtual CFrameWnd* GetActiveFrame() { return this; }
  virtual void ActivateFrame(int nCmdShow = -1);
  void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  void UpdateFrameTitleForDocument(LPCSTR lpszDocName);
  virtual void OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState);  // PreviewView.cpp
  void SetMessageText(LPCSTR lpszText);
  void SetMessageText(UINT nID);
  void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }
  void DelayRecalcLayout(BOOL bNotify = TRUE) { m_nIdleFlags |= (idleLayout | (bNotify ? idleNotify : 0)); }
  virtual HACCEL GetDefaultAccelerator() { return m_hAccelTable; }
  BOOL IsFrameWnd() const override { return TRUE; }
  void SetTitle(LPCSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PostNcDestroy() override { delete this; }
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // ---- control bars (FrameBars.cpp)
  void AddControlBar(CControlBar* pBar);
  void RemoveControlBar(CControlBar* pBar);
  CControlBar* GetControlBar(UINT nID);
  void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
  // Docking: EnableDocking on a created frame gives it a dock bar at each side; bars then dock in
  // rows there, float in mini frames and move between them. Without dock bars a bar keeps to a side.
  void EnableDocking(DWORD dwDockStyle);
  void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
  void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
  void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = 0x2000L /* CBRS_ALIGN_TOP */);
  virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
  // The side whose dock bar a screen rectangle touches (0 for none), among the sides given.
  DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
  CRuntimeClass* m_pFloatingFrameClass;
  BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  DWORD m_dwDockStyle;

  BOOL m_bAutoMenuEnable;
  int m_nWindow;  // number of this frame among its document's, -1 when alone
  HMENU m_hMenuDefault;
  HACCEL m_hAccelTable;
  UINT m_nIDHelp;
  UINT m_nIdleFlags;
  CString m_strTitle;
  CRect m_rectBorder;
  CPtrList m_listControlBars;
  BOOL m_bInRecalcLayout;
  CView* m_pViewActive;

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnClose();
  void OnSize(UINT nType, int cx, int cy);
  void OnSetFocus(CWnd* pOldWnd);
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnInitMenuPopup(CMenu* pMenu, UINT nIndex, BOOL bSysMenu);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
  void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
  BOOL OnBarCheck(UINT nID);

protected:
  DECLARE_MESSAGE_MAP()
  int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  static CString TitleFromResource(UINT nIDResource);
};
