#pragma once
// The frame every page template creates: it chooses the page style and the default menus from
// the page's view class, stores its placement in the page file, always shows maximised and keeps
// the main window's caption and menus in step with the active page.
#include "pageframe/QvChildFrame.h"

class CSplitterWnd;

class CFrameCaptionBar;

class CChildFrame : public CQvChildFrame {
  DECLARE_DYNCREATE(CChildFrame)
public:
  CChildFrame();
  ~CChildFrame() override;

  // The frame part of the page file: the placement as eleven int32 values. A stored rectangle
  // outside the screen limits is moved into view.
  void Serialize(CArchive& ar) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  void ActivateFrame(int nCmdShow = -1) override;
  void OnUpdateFrameTitle(BOOL addToTitle) override;
  CDocument* GetActiveDocument() override;
  virtual void ApplyPageMenus();
  // The main window's menu follows the page: the alternate menu, else (activating) the document's
  // own menu, else the frame's menu; deactivating with no page after it restores the default.
  void OnUpdateFrameMenu(BOOL activate, CWnd* activated, HMENU alternate);
  void UpdateFrameMenu(BOOL activate) override { OnUpdateFrameMenu(activate, this, nullptr); }
  void SetFrameMenu(HMENU menu) { m_hFrameMenu = menu; }
  void ToggleFrameMaximise();
  int GetDefaultMenuId() const { return m_nDefaultMenuId; }
  int GetDefaultToolbarId() const { return m_nDefaultToolbarId; }

  // The data search page's splitter: the index row above, the content row below; null on other
  // pages.
  CSplitterWnd* GetSearchSplitter() const { return m_pSearchSplitter; }

  // The caption strip the frame carries when the main window's pages have none (mode bit 0x10).
  CFrameCaptionBar* GetCaptionBar() const { return m_pCaptionBar; }

  static CChildFrame* GetLastCreated();
  int ClearLastCreated();

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnDestroy();
  void OnMDIActivate(BOOL activate, CWnd* activated, CWnd* deactivated);
  // The current view (the data view when there is none) set again as the current one.
  void ReactivateCurrentView();

protected:
  HMENU m_hFrameMenu = nullptr;
  BYTE m_bMaximisedByToggle;
  CRect m_rectRestore;
  CFrameCaptionBar* m_pCaptionBar = nullptr;
  CSplitterWnd* m_pSearchSplitter = nullptr;

  // Splits the data search page into its two web rows; FALSE (nothing left behind) on failure.
  BOOL CreateSearchSplitter(CCreateContext* pContext);

  DECLARE_MESSAGE_MAP()
};

// Page style, default menu and default toolbar of a view class (the first class of the table it
// is or derives from); FALSE for a class without a page style of its own.
BOOL GetPageStyleOfViewClass(const CRuntimeClass* viewClass, int* style, int* menuId, int* toolbarId);
// The screen limits a stored placement is moved into.
void ClampStoredPlacement(RECT& rect, BOOL smallScreen);
