#pragma once
// The page "自定义键盘": every chart action with its hot key and keyboard-wizard text, edited in
// place, and the named keyboard templates (files of "Keyboard\") to choose, save and delete.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"

struct HotKeyAction;

class CKeyboardSet : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CKeyboardSet)
 public:
  CKeyboardSet();
  ~CKeyboardSet() override;

  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  void OnSelectTemplate();
  // Asks for a name when there is no selection (always with saveAs); FALSE when nothing was saved.
  BOOL OnSave(BOOL saveAs);
  void OnDelete();
  void OnEditRow();
  void FillRows();

  CComboBox m_templates;
  CListCtrl m_actions;
  CImageList m_images;
};

// The file of a keyboard template: its name in "Keyboard\", as it stands (no extension).
CString GetKeyboardTemplatePath(LPCSTR name);
// Loads the window style's keyboard template into the hot-key tables; nothing without one.
void LoadStyleHotKeyTemplate();
