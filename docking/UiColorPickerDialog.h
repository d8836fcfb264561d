#pragma once
// The framework's dialog for a custom colour: a large colour control whose picture the user
// chooses, a swatch comparing the new colour with the initial one, and red-green-blue,
// cyan-magenta-yellow and hue-saturation-luminance fields (0..255 each, with up-down buttons).
// Changing any of them updates the others at once. After IDOK the caller reads m_clrNew.
#include "docking/UiButton.h"
#include "docking/UiColorCtrl.h"
#include "docking/UiComboBox.h"
#include "docking/UiResizableDialog.h"

class CUiColorPickerDialog : public CUiResizableDialog {
public:
  enum { IDD = 30001 };
  CUiColorPickerDialog(COLORREF clrInit, COLORREF clrNew, CWnd* pParent = nullptr);
  ~CUiColorPickerDialog() override;

  // Writes the colour into the chosen groups of fields and into both controls.
  void UpdateColorFields(COLORREF clr, bool bRgb, bool bCmy, bool bHls);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Field texts as the dialog shows them: hue, saturation and luminance scaled to 0..255.
  static int ScaleToField(double v);
  static double FieldToScale(long v);

  COLORREF m_clrInit;
  COLORREF m_clrNew;
  CString m_sCaption;
  CSpinButtonCtrl m_spins[9];
  CEdit m_edits[9];
  CUiComboBox m_comboMode;
  CUiButton m_btnCancel;
  CUiButton m_btnOk;
  bool m_bInitialised = false;
  bool m_bUpdating = false;
  HICON m_hIcon = nullptr;
  CUiColorCtrl m_wndColor{0};
  CUiColorCtrl m_wndSwatch{15};

protected:
  void OnFieldChanged(int nGroup);
};
