#pragma once
// The colour page (colour items and display switches) and the font page of the settings sheet:
// a settings list edited in place, and the named sets of the template store to choose, save,
// save as and delete.
#include "mfc/Afx.h"
#include "uikit/QvPropertySheet.h"
#include "uikit/SettingsListBox.h"

class CDlgColorSetting : public CQvPropertyPageBase {
  DECLARE_DYNAMIC(CDlgColorSetting)
 public:
  enum : int { KIND_COLORS = 9, KIND_FONTS = 2 };
  CDlgColorSetting(UINT templateId, CWnd* frame, int kind);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // With a name the set is applied first (and, with refresh, every window redrawn).
  void FillSettingsList(LPCSTR name, BOOL refresh);
  void OnTemplateChosen();
  void OnSaveTemplate();
  void OnSaveTemplateAs();
  void OnDeleteTemplate();
  void RestoreDefaults();

  BOOL IsFontPage() const { return m_nKind == KIND_FONTS; }
  CString GetCurrentName() const { return m_strCurrent; }
  CSettingsListBox& GetList() { return m_list; }
  CComboBox& GetCombo() { return m_combo; }

 protected:
  CString ComboText() const;
  void RecordCurrent();
  // With no named set to choose, the words below the list say how to make one.
  void ShowTemplateNote();
  // The kind the page's sets are applied and listed by.
  int TemplateKind() const { return IsFontPage() ? 2 : 1; }

  CSettingsListBox m_list;
  CComboBox m_combo;
  int m_nKind;
  CString m_strCurrent;
  CString m_strComboBefore;  // the combo's text before a selection change
};
