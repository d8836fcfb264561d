#pragma once
// The customisable tool bar the main window and the XP tool bar build on: a CToolBar whose
// drop-down buttons open the menu their owner gives. The application shell extends it with its
// customisation and saved settings.
#include "mfc/Afx.h"

class CToolBarEx : public CToolBar {
  DECLARE_DYNAMIC(CToolBarEx)
public:
  CToolBarEx();
  ~CToolBarEx() override;

  // The popup shown under a drop-down button (not owned); null shows nothing.
  void SetDropDownMenu(UINT command, HMENU menu);
  HMENU GetDropDownMenu(UINT command) const;

protected:
  DECLARE_MESSAGE_MAP()
  // Shows the button's drop-down menu under it; the chosen command goes to the parent frame.
  virtual void OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult);
  CMap<UINT, UINT, HMENU, HMENU> m_dropDownMenus;
};
