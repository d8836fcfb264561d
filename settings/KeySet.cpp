/*
 * Shows a small modal dialog that edits the key and wizard text of one HotKeyAction.
 * EditHotKeyAction hands the action's pointer to the dialog, OnInitDialog copies its values into
 * the edits, and OnOK writes them back once the key text is blank or parses to a key with a name.
 * In between, PreTranslateMessage turns key presses in the key edit into text, so captured and
 * typed keys go through the same parsing.
 */
#include "settings/KeySet.h"

#include "chartbase/ChartHotKeys.h"
#include "win32/Dialogs.h"

namespace key_set_detail {

const platform::DialogItem kKeySetItems[] = {
    {WC_STATIC, IDC_KEY_SET_TITLE, 8, 8, 170, 10, SS_LEFT, ""},
    {WC_STATIC, -1, 8, 26, 40, 9, SS_LEFT, "快键:"},
    {WC_EDIT, IDC_KEY_SET_KEY, 50, 24, 128, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 8, 44, 40, 9, SS_LEFT, "键盘精灵:"},
    {WC_EDIT, IDC_KEY_SET_WIZARD, 50, 42, 128, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 74, 64, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确认"},
    {WC_BUTTON, IDCANCEL, 128, 64, 50, 14, WS_TABSTOP, "取消"},
};

// Returns the id so the constructor can call this inside the base class argument, which puts the
// template in place before the base is built. The lookup keeps a second dialog from registering it
// again.
UINT RegisterKeySetTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_KEY_SET))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_KEY_SET, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 186, 86,
         "定义键盘", kKeySetItems, (int)std::size(kKeySetItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_KEY_SET;
}

WORD KeySetModifiersDown() {
  WORD modifiers = 0;
  // GetKeyState sets the high bit for a key that is down, which makes its SHORT negative. The
  // state belongs to the message being handled, so it fits the key press seen in
  // PreTranslateMessage.
  if (::GetKeyState(VK_CONTROL) < 0) modifiers |= HOTKEY_CTRL;
  if (::GetKeyState(VK_SHIFT) < 0) modifiers |= HOTKEY_SHIFT;
  if (::GetKeyState(VK_MENU) < 0) modifiers |= HOTKEY_ALT;
  return modifiers;
}

}  // namespace key_set_detail
using namespace key_set_detail;

CKeySet::CKeySet(CWnd* parent) : CTevBaseDialog(RegisterKeySetTemplate(), parent) {}

CString CKeySet::CapturedKeyText(UINT key, WORD modifiers) {
  // Alt alone gives nothing; it only joins a combination that already has Ctrl or Shift, as in
  // "Ctrl+Alt+F5".
  if (!(modifiers & (HOTKEY_CTRL | HOTKEY_SHIFT))) return CString();
  const CString name = KeyCodeToName(key);
  if (name.IsEmpty()) return CString();
  CString text;
  if (modifiers & HOTKEY_CTRL) text += "Ctrl+";
  if (modifiers & HOTKEY_SHIFT) text += "Shift+";
  if (modifiers & HOTKEY_ALT) text += "Alt+";
  return text + name;
}

BOOL CKeySet::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (m_pAction) {
    m_strKey = CChartHotKeyMap::FormatKeyText(m_pAction->key);
    // A binding without a key shows nothing rather than a bare "Ctrl+".
    if (!m_pAction->key.wKey) m_strKey.Empty();
    m_strWizard = m_pAction->strWizardText;
  }
  SetDlgItemText(IDC_KEY_SET_TITLE, m_strTitle);
  SetDlgItemText(IDC_KEY_SET_KEY, m_strKey);
  SetDlgItemText(IDC_KEY_SET_WIZARD, m_strWizard);
  return TRUE;
}

BOOL CKeySet::PreTranslateMessage(MSG* pMsg) {
  CWnd* keyEdit = GetDlgItem(IDC_KEY_SET_KEY);
  // WM_SYSKEYDOWN is needed as well because a key pressed with Shift+Alt arrives as a system key.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && keyEdit && ::GetFocus() == keyEdit->m_hWnd &&
      (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
    const CString text = CapturedKeyText((UINT)pMsg->wParam, KeySetModifiersDown());
    if (!text.IsEmpty()) keyEdit->SetWindowText(text);
  }
  return CTevBaseDialog::PreTranslateMessage(pMsg);
}

void CKeySet::OnOK() {
  GetDlgItemText(IDC_KEY_SET_KEY, m_strKey);
  GetDlgItemText(IDC_KEY_SET_WIZARD, m_strWizard);
  m_strKey.Trim();
  m_strWizard.Trim();
  ChartHotKey binding{0, 0};
  binding.ParseText(m_strKey);
  // A text that names no key (or only modifiers) would store a binding no key can reach.
  if (!m_strKey.IsEmpty() && KeyCodeToName(binding.wKey).IsEmpty()) {
    if (CWnd* edit = GetDlgItem(IDC_KEY_SET_KEY)) {
      edit->SetFocus();
      edit->SendMessage(EM_SETSEL, 0, -1);
    }
    return;
  }
  // Reached only with blank key text or a named key, so a refused or cancelled entry leaves the
  // action untouched.
  if (m_pAction) {
    m_pAction->key = binding;
    m_pAction->strWizardText = m_strWizard;
  }
  CTevBaseDialog::OnOK();
}

BOOL EditHotKeyAction(CWnd* parent, LPCSTR title, HotKeyAction* action) {
  if (!action) return FALSE;
  CKeySet dialog(parent);
  dialog.m_strTitle = title ? title : "";
  dialog.m_pAction = action;
  return dialog.DoModal() == IDOK;
}
