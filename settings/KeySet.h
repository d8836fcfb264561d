#pragma once
// "定义键盘": the hot key and the keyboard-wizard text of one chart action. While the key edit has
// the focus, a key pressed with Ctrl or Shift is written into it as its text ("Ctrl+Shift+F5").
#include "uikit/TevBaseDialog.h"

struct HotKeyAction;

enum : UINT {
  IDD_KEY_SET = 30852,
  IDC_KEY_SET_TITLE = 10186,
  IDC_KEY_SET_KEY = 10036,
  IDC_KEY_SET_WIZARD = 10037,
};

class CKeySet : public CTevBaseDialog {
 public:
  explicit CKeySet(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  // Takes the edits into the record; stays open while the key text names no key.
  void OnOK() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // The text the key edit gets for a key pressed with the given modifiers (HOTKEY_* bits); empty
  // when neither Ctrl nor Shift is down or the key has no name.
  static CString CapturedKeyText(UINT key, WORD modifiers);

  CString m_strTitle;
  CString m_strKey;
  CString m_strWizard;
  HotKeyAction* m_pAction = nullptr;
};

// The entry over a parent for one action; TRUE after the record took the new key and text.
BOOL EditHotKeyAction(CWnd* parent, LPCSTR title, HotKeyAction* action);
