#pragma once
// The HTML editor with its formatting toolbar as a dialog of this folder sees it. The editor
// library implements it and the terminal binds the factory at start-up; without one, dialogs keep
// their placeholder as a plain text box.
#include "mfc/Afx.h"

class CInfoEditorPane {
 public:
  virtual ~CInfoEditorPane() = default;
  // Puts the toolbar in a band at the top of the placeholder control's rectangle and the editor
  // below it (the placeholder is hidden); false when the editor could not be made.
  virtual BOOL Create(CWnd* dialog, UINT placeholderId, int designMode) = 0;
  // The editor's notification (message 0x0363) and the toolbar's commands (33372 to 33402).
  virtual void OnEditorNotify(UINT code) = 0;
  virtual void OnButton(UINT id) = 0;
  // A toolbar action code (4109 empties the document, 33 saves it).
  virtual void ExecuteCommand(int command) = 0;
  virtual CString GetHtml() = 0;
  virtual BOOL SetHtml(LPCSTR html) = 0;
  virtual BOOL IsReady() = 0;
  // Hides the toolbar and lets the editor take its band, or shows it again.
  virtual void ShowToolbar(BOOL show) = 0;
};

using InfoEditorPaneFactory = CInfoEditorPane* (*)();
void BindInfoEditorPaneFactory(InfoEditorPaneFactory factory);
BOOL IsInfoEditorPaneFactoryBound();
// A new pane (the caller deletes it), or null while no editor is bound.
CInfoEditorPane* CreateInfoEditorPane();
