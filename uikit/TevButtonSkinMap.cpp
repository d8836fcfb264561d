/*
 * Finds the plain push buttons among a container's direct children, subclasses each with a
 * heap-allocated shade button and remembers the pair by window handle. The map is both the owner
 * of those objects and the test for what is already wrapped, so unskinning a window that was not
 * wrapped here changes nothing. DDX_TevControl is the separate route for buttons declared as
 * members, which stay out of the map.
 */
#include "uikit/TevButtonSkinMap.h"

#include "uikit/TevShadeButton.h"

CTevButtonSkinMap::CTevButtonSkinMap() {}

CTevButtonSkinMap::~CTevButtonSkinMap() { m_map.RemoveAll(); }

CTevShadeButton* CTevButtonSkinMap::Lookup(HWND hWnd) const {
  void* object = nullptr;
  return m_map.Lookup(hWnd, object) ? static_cast<CTevShadeButton*>(object) : nullptr;
}

void CTevButtonSkinMap::SkinChildren(HWND hContainer) {
  if (hContainer == nullptr) return;
  for (HWND child = ::GetTopWindow(hContainer); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_CHILD)) continue;
    char cls[65] = {};
    ::GetClassName(child, cls, 64);
    if (strcmp(cls, "#32770") == 0) continue;  // an embedded page skins its own buttons
    SkinChild(child, cls);
  }
}

BOOL CTevButtonSkinMap::SkinChild(HWND hWnd, LPCSTR lpszClass) {
  // MFC allows one permanent object per window handle, so a button that a dialog member already
  // holds must be left alone.
  if (hWnd == nullptr || CWnd::FromHandlePermanent(hWnd) != nullptr || Lookup(hWnd) != nullptr) return FALSE;
  char cls[65] = {};
  if (lpszClass == nullptr) {
    ::GetClassName(hWnd, cls, 64);
    lpszClass = cls;
  }
  if (_stricmp(lpszClass, "Button") != 0) return FALSE;
  // The low bits are a type number, not flags: an automatic radio button is 9, without 0x2 or 0x4,
  // and is caught by 0x1 together with 0x8. Types 0, 1 and 8 pass.
  DWORD style = (DWORD)::GetWindowLong(hWnd, GWL_STYLE);
  // Only push, default push and user buttons: check boxes, radios, group boxes and owner-drawn
  // buttons keep their own look.
  if ((style & 0x2) || (style & 0x4) || ((style & 0x1) && (style & 0x8)) || (style & BS_FLAT)) return FALSE;
  CTevShadeButton* button = new CTevShadeButton;
  if (!button->SubclassSkin(hWnd)) {
    delete button;
    return FALSE;
  }
  m_map.SetAt(hWnd, button);
  return TRUE;
}

BOOL CTevButtonSkinMap::UnskinChild(HWND hWnd) {
  CTevShadeButton* button = Lookup(hWnd);
  if (button == nullptr) return FALSE;
  // Detach before deleting: an MFC window object destroyed while still attached takes its window
  // with it.
  button->UnsubclassSkin();
  m_map.RemoveKey(hWnd);
  delete button;
  return TRUE;
}

void CTevButtonSkinMap::UnskinChildren(HWND hContainer) {
  if (m_map.IsEmpty() || hContainer == nullptr) return;
  for (HWND child = ::GetTopWindow(hContainer); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLong(child, GWL_STYLE) & WS_CHILD)) continue;
    UnskinChild(child);
  }
}

void DDX_TevControl(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // Data exchange runs repeatedly in both directions; a bound control is left as it is, since
  // subclassing it twice would fail.
  if (rControl.m_hWnd != nullptr) return;
  HWND hWnd = ::GetDlgItem(AfxHwndOf(pDX->m_pDlgWnd), nIDC);
  // No OLE control sites here: a missing item leaves the member unbound.
  if (hWnd == nullptr) return;
  pDX->PrepareCtrl(nIDC);
  BOOL attached;
  if (rControl.IsKindOf(RUNTIME_CLASS(CTevShadeButton)))
    attached = static_cast<CTevShadeButton&>(rControl).SubclassSkin(hWnd);
  else
    attached = rControl.SubclassWindow(hWnd);
  if (!attached) AfxThrowNotSupportedException();
}
