#include "chartbase/DrawLEdit.h"

IMPLEMENT_DYNCREATE(CDrawLEdit, CEdit)

BEGIN_MESSAGE_MAP(CDrawLEdit, CEdit)
  ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL CDrawLEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message != WM_KEYDOWN) return CEdit::PreTranslateMessage(pMsg);
  const WPARAM key = pMsg->wParam;
  // Editing keys go straight to the edit so that the frame's accelerators do not take them.
  const bool editing = key == VK_RETURN || key == VK_ESCAPE || key == VK_DELETE;
  const bool modified = ::GetKeyState(VK_CONTROL) != 0 || ::GetKeyState(VK_SHIFT) != 0 || ::GetKeyState(VK_TAB) != 0;
  if (!editing && !modified) return CEdit::PreTranslateMessage(pMsg);
  ::TranslateMessage(pMsg);
  // A multi-line edit would close its dialog-like parent on Escape; it only gets the character.
  if (!(key == VK_ESCAPE && (GetStyle() & ES_MULTILINE))) ::DispatchMessage(pMsg);
  return TRUE;
}

void CDrawLEdit::OnKillFocus(CWnd* newWnd) {
  CEdit::OnKillFocus(newWnd);
  if (m_pOwner) {
    CString text;
    GetWindowText(text);
    m_pOwner->SetText(text, GetParent());
    m_pOwner->FinishEditing();
  }
  ShowWindow(SW_HIDE);
}
