#pragma once
// The notice pop-up: one notice from a server or the page frame, shown read-only in a small
// modeless window that can save it as a text file. The prompt thread makes it and hands it new
// notices (BindPromptWindow fills the prompt thread's link with it).
#include "mfc/Afx.h"
#include "mfc/Dialog.h"

class CDlgPrompt : public CDialog {
public:
  // Makes the modeless window at once; `owner` (may be null) is cleared when it goes.
  CDlgPrompt(CWnd* parent, LPCSTR text, CWnd** owner);

  // Refuses to show a window without a notice.
  BOOL ShowWindow(int command);
  // Shows a new notice in the open window.
  void SetNoticeText(LPCSTR text);
  const CString& GetNoticeText() const { return m_text; }

protected:
  DECLARE_MESSAGE_MAP()
  BOOL OnInitDialog() override;
  void OnOK() override { DestroyWindow(); }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  void OnSaveAs();

private:
  CString m_text;
  CWnd** m_owner;
};

// Gives the prompt thread this window.
void BindPromptWindow();
