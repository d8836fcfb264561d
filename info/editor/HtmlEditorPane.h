#pragma once
// The editor and its formatting toolbar in a band above it, over a dialog's placeholder: what the
// publishing dialog of the web folder asks for through its pane role.
#include "info/editor/HyperToolBar.h"
#include "info/web/InfoEditorPane.h"

class CHtmlEditor;

class CHtmlEditorPane : public CInfoEditorPane {
 public:
  static constexpr int kToolbarBand = 28;
  CHtmlEditorPane() = default;
  ~CHtmlEditorPane() override;

  BOOL Create(CWnd* dialog, UINT placeholderId, int designMode) override;
  void OnEditorNotify(UINT code) override;
  void OnButton(UINT id) override;
  void ExecuteCommand(int command) override;
  CString GetHtml() override;
  BOOL SetHtml(LPCSTR html) override;
  BOOL IsReady() override;
  void ShowToolbar(BOOL show) override;

  CHtmlEditor* Editor() const { return m_editor; }
  CHyperToolBar& ToolBar() { return m_toolbar; }

 private:
  CHtmlEditor* m_editor = nullptr;  // owned
  CHyperToolBar m_toolbar;
  CWnd m_placeholderWnd;  // the dialog's placeholder, held while the pane lives
  CWnd* m_placeholder = nullptr;
  CRect m_editorRect;  // the editor's place below the band, in the dialog's client coordinates
};

// Binds the pane factory of the web folder to this editor.
void BindHtmlEditorPane();
