#pragma once
// The base of nearly every dialog of the program: skinned push buttons and the program icon, a
// modal run that expands the dialog from its centre when it first goes idle, a modeless mode in
// which the object deletes itself, a caption help button answered from "HelpID.cfg", and the
// dialog's key in the tip files through "Open DataTip".
#include "mfc/Afx.h"
#include "uikit/TevButtonSkinMap.h"

#define IDI_PROGRAM_ICON 10111
#define IDB_CAPTION_HELP 28637

class CTevBaseDialog : public CDialog {
  DECLARE_DYNAMIC(CTevBaseDialog)
public:
  CTevBaseDialog();
  explicit CTevBaseDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CTevBaseDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CTevBaseDialog() override;

  BOOL PreTranslateMessage(MSG* pMsg) override;
  void PostNcDestroy() override;
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr) override;
  BOOL Create(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr) override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  int RunModalLoop(DWORD dwFlags = 0) override;

  // Replaces CWnd::ShowWindow: showing expands the dialog from its centre.
  BOOL ShowWindow(int nCmdShow);

  virtual BOOL CreateModeless(CWnd* pParentWnd);
  virtual BOOL OnHelpInfo(HELPINFO* pHelpInfo);
  virtual void OnHelp();
  virtual LRESULT OnNcHitTest(CPoint point);
  virtual void OnNcLButtonDown(UINT nHitTest, CPoint point);
  virtual void OnPostNcDestroy();
  virtual void OnBeforeCancel();
  // One entry for every way of showing and closing (18 cancel, 273 OK, 0/6 hide, 1-5 show modal).
  virtual INT_PTR ShowDialog(int nCmd);
  virtual void StopModalLoop(int nCode);

  // The dialog's key: "<executable 8.3 name>-<help id>".
  CString GetDialogKey() const;
  BOOL IsModeless() const { return m_ppOwnerSlot != nullptr && *m_ppOwnerSlot != nullptr; }

  HACCEL m_hAccel;
  BYTE m_bClosing;
  // The owner's variable that points to this modeless dialog; cleared when the object goes.
  CTevBaseDialog** m_ppOwnerSlot;
  CTevButtonSkinMap m_skinMap;

protected:
  DECLARE_MESSAGE_MAP()
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnNcPaint();
  void OnDestroy();
  LRESULT OnOpenDataTip(WPARAM wParam, LPARAM lParam);
  BOOL OnNcActivate(BOOL bActive);
  void OnPaint();
  void OnHelpCommand();
  void DrawCaptionHelp();
  void ShowHelpTip(CPoint point);
  BOOL AnimateShow();
  BOOL HandleNcHitTest(CPoint point) { return (BOOL)OnNcHitTest(point); }
};

// The process-wide image list of the caption help button (built on first use).
HIMAGELIST GetCaptionHelpImages();
