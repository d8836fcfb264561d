#pragma once
// Resizable property page and sheet: the sheet's tab control and active page stretch with it, its
// buttons keep their distance to the bottom-right corner, it stays between its first size and the
// work area of its monitor, and it can keep its placement. A sheet with the child style fills its
// host with its tab control and moves the focus with Tab and Ctrl+Tab.
// Later these should sit on the terminal's own sheet and page bases.
#include "docking/UiResizableLayers.h"

class CUiResizablePropertyPage : public CUiWndAnchorLayer<CPropertyPage> {
  DECLARE_DYNCREATE(CUiResizablePropertyPage)
public:
  CUiResizablePropertyPage();
  explicit CUiResizablePropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  void OnOK() override;
  void OnCancel() override;

  enum : BYTE { OwnIdleUpdate = 0x01, OwnUpdating = 0x02 };
  BYTE m_bOwnFlags = 0;
};

#define UI_WM_SHEET_LATE_INIT (WM_USER + 10)

class CUiResizablePropertySheet : public CUiWndAnchorLayer<CPropertySheet> {
  DECLARE_DYNCREATE(CUiResizablePropertySheet)
public:
  CUiResizablePropertySheet();
  explicit CUiResizablePropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
  explicit CUiResizablePropertySheet(LPCSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

  void AnchorActivePage();
  virtual void ApplyInitialPlacement();
  // Called after a child sheet has laid out its children.
  virtual void OnChildSheetLayout() {}

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void PreSubclassWindow() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  enum : BYTE { OwnLateInitDone = 0x01 };
  BYTE m_bOwnFlags = 0;

protected:
  void LateInitialize();
  void FitTabToClient();
  bool IsChildSheet() const { return (GetStyle() & WS_CHILD) != 0; }
  CPropertyPage* m_pPageBeforeWizardStep = nullptr;
};
