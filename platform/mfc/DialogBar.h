#pragma once
// CDialogBar: a control bar whose controls come from a dialog template. It keeps the template's
// size as its default size (m_sizeDefault): the height along the top or bottom, the width along a
// side; a stretched bar takes the whole length of its side. Its controls' commands and
// notifications go on to the frame.
#include "mfc/ControlBar.h"

namespace platform {
struct DialogTemplate;
}

// Registers AFX_WNDCONTROLBAR, the class of bars made from templates, once; its windows run the
// dialog manager's procedure.
void AfxRegisterControlBarClass();

class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)
public:
  CDialogBar();
  ~CDialogBar() override;

  virtual BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    return Create(pParentWnd, MAKEINTRESOURCE(nIDTemplate), nStyle, nID);
  }
  BOOL CreateIndirect(CWnd* pParentWnd, const platform::DialogTemplate* lpTemplate, UINT nStyle, UINT nID);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

  CSize m_sizeDefault;
  LPCSTR m_lpszTemplateName;
};
