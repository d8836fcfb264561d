#pragma once
// CDialog: a dialog from a template of the resources, modal (DoModal runs its own loop and returns
// the id given to EndDialog) or modeless (Create).
#include "mfc/Wnd.h"

namespace platform {
struct DialogTemplate;
}

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  virtual BOOL CreateIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd = nullptr);
  BOOL InitModalIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd = nullptr);
  virtual INT_PTR DoModal();
  void EndDialog(int nResult);

  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont*) {}
  virtual void OnOK();
  virtual void OnCancel();
  virtual void PreInitDialog() {}

  void NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, (WPARAM)AfxHwndOf(pWndCtrl), 1); }
  void SetDefID(UINT nID) { ::SendMessage(m_hWnd, DM_SETDEFID, nID, 0); }
  DWORD GetDefID() const { return (DWORD)::SendMessage(m_hWnd, DM_GETDEFID, 0, 0); }
  void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  LPCSTR m_lpszTemplateName;
  const platform::DialogTemplate* m_lpDialogTemplate;
  UINT m_nIDHelp;
  CWnd* m_pParentWnd;
  HWND m_hWndTop;

  LRESULT HandleInitDialog(WPARAM, LPARAM);
  LRESULT HandleSetFont(WPARAM, LPARAM);

protected:
  DECLARE_MESSAGE_MAP()
  HWND PreModal();
  void PostModal();
  BOOL CreateDlgIndirect(const platform::DialogTemplate* lpDialogTemplate, CWnd* pParentWnd);
};

// The procedure CDialog windows get: the map does the work, so it answers nothing itself.
INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
