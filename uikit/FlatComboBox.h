#pragma once
// A combo box for tool bars in the XP look: a one-pixel frame and a flat drop-down button that
// light up while the mouse is over the box or its edit field, Enter and Escape handled the way a
// dockable bar wants them.
#include "uikit/FlatButton.h"
#include "uikit/TevButton.h"

// The edit field of a flat combo box: the box counts as hovered while the mouse is over it.
class CHoverEdit : public CTevEdit {
public:
  CHoverEdit() = default;

protected:
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  void OnKillFocus(CWnd* pNewWnd);
  DECLARE_MESSAGE_MAP()
  HoverTracker* ParentTracker();
};

class CFlatComboBox : public CComboBox {
public:
  CFlatComboBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL PreTranslateMessage(MSG* pMsg) override;
  HoverTracker& GetHoverTracker() { return m_hover; }
  bool IsHovering() const { return m_hover.IsHovering(); }
  // The selection field: the part of the window the box draws.
  CRect GetFieldRect() const;
  // The drop-down button's part of the field.
  CRect GetButtonRect() const;
  // The button's style for the state the box is in (kind, disabled, flat, hot, pressed).
  WORD GetButtonStyle() const;

  int m_nVisibleItems = 7;     // items the drop-down list shows
  int m_nSelFieldHeight = -1;  // read once, on the first resize
  int m_nSavedHeight = -1;     // the height asked for while the list height stands in for it
  CHoverEdit m_edit;
  HoverTracker m_hover;

protected:
  void PreSubclassWindow() override;
  void SetUpChildren();
  UINT OnGetDlgCode();
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSetFocus(CWnd* pOldWnd);
  void OnKillFocus(CWnd* pNewWnd);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnMouseLeave();
  void OnPaint();
  DECLARE_MESSAGE_MAP()
  bool HasFocusWithin() const;
  bool m_bCreating = false;
};
