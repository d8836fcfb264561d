#include "uikit/ToolBarEx.h"

IMPLEMENT_DYNAMIC(CToolBarEx, CToolBar)

BEGIN_MESSAGE_MAP(CToolBarEx, CToolBar)
  ON_NOTIFY_REFLECT(TBN_DROPDOWN, OnToolbarDropDown)
END_MESSAGE_MAP()

CToolBarEx::CToolBarEx() {}
CToolBarEx::~CToolBarEx() {}

void CToolBarEx::SetDropDownMenu(UINT command, HMENU menu) { m_dropDownMenus.SetAt(command, menu); }

HMENU CToolBarEx::GetDropDownMenu(UINT command) const {
  HMENU menu = nullptr;
  return m_dropDownMenus.Lookup(command, menu) ? menu : nullptr;
}

void CToolBarEx::OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult) {
  NMTOOLBAR* tb = (NMTOOLBAR*)pNotify;
  *pResult = TBDDRET_DEFAULT;
  HMENU menu = GetDropDownMenu((UINT)tb->iItem);
  if (!menu || !::IsMenu(menu)) return;
  CRect rc;
  GetToolBarCtrl().GetRect(tb->iItem, &rc);
  ClientToScreen(&rc);
  CWnd* owner = GetParentFrame() ? (CWnd*)GetParentFrame() : GetParent();
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, rc.left, rc.bottom, 0, owner->GetSafeHwnd(), nullptr);
}
