#pragma once
// The tool-bar control's customise dialog as the program shows it: subclassed while it is open,
// it gets a "文字选项:" list whose choice applies to the bar at once, and it draws the rows of its
// two button lists itself (the button's image in a raised cell, its text, separators, focus).
#include "mfc/Afx.h"

class CToolBarEx;

class CCustomizeDialog : public CWnd {
  DECLARE_DYNAMIC(CCustomizeDialog)
public:
  CCustomizeDialog(CToolBarEx* bar, int textOption, int iconOption);

  enum : UINT { kTextBox = 1000, kIconBox = 1001, kAvailableList = 201, kCurrentList = 203 };

  void SetTextOptionBox(int option);
  void SetIconOptionBox(int option);
  // Row height of the two lists: the icon height of the option plus 6.
  int RowHeight() const { return (m_iconOption == 1 ? 24 : 15) + 6; }
  int GetTextOption() const { return m_textOption; }
  // Draws one list row (the list's item data names the button); exposed for the tests.
  void DrawRow(LPDRAWITEMSTRUCT dis);

protected:
  DECLARE_MESSAGE_MAP()
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnInitDialog(WPARAM, LPARAM);
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis);
  void OnDrawItem(int id, LPDRAWITEMSTRUCT dis);
  void OnSysColorChange();
  void OnTextOptionChosen();
  void OnIconOptionChosen();
  void ReadColours();
  void SetListRowHeights();

  CToolBarEx* m_bar;
  CComboBox m_textBox;
  CComboBox m_iconBox;
  CStatic m_textLabel;
  CStatic m_iconLabel;
  int m_textOption;
  int m_iconOption;
  COLORREF m_highlightText = 0, m_buttonText = 0, m_highlight = 0, m_face = 0, m_grey = 0, m_shadow = 0, m_light = 0;
  bool m_initialised = false;
};
