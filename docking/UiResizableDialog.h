#pragma once
// A dialog whose children follow its size: anchors, a size gripper, a minimum size equal to its
// first size, an optional saved placement and a system menu that opens as a framework popup.
// Later it should sit on the terminal's skinned base dialog rather than on CDialog.
#include "docking/UiResizableLayers.h"

class CUiResizableDialog : public CUiWndAnchorLayer<CDialog> {
  DECLARE_DYNCREATE(CUiResizableDialog)
public:
  CUiResizableDialog();
  explicit CUiResizableDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CUiResizableDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PreSubclassWindow() override;
  void OnOK() override;
  void OnCancel() override;

  enum : BYTE { OwnIdleUpdate = 0x01, OwnUpdating = 0x02 };
  BYTE m_bOwnFlags = 0;
};
