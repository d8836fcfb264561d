#pragma once
// "设置线条风格": the pen style and width of one colour item; "画线列表": the lines drawn on a
// figure, with their properties, deletion of one or of all.
#include "formula/ColorSetting.h"
#include "mfc/Afx.h"
#include "resources/Resource.h"
#include "settings/LineStylePages.h"
#include "uikit/SettingsListBox.h"
#include "uikit/TevBaseDialog.h"

class CQvMinuteFigure;

// The line style dialog's template and its two boxes are the resources' (IDD_SET_LINE_STYLE).
enum : UINT { IDD_DRAW_LINE_LIST = 241 };
enum : int {
  IDC_DRAW_LINE_LIST = 1003,
  ID_DRAW_LINE_PROPERTIES = 1200,
  ID_DRAW_LINE_DELETE = 106,
  ID_DRAW_LINE_DELETE_ALL = 3,
};

// The pen-sample box of the dialog: the settings' line sample box.
using CLineSampleCombo = CLineStyleComboBox;

class CDlgSetLineStyle : public CTevBaseDialog {
 public:
  CDlgSetLineStyle(ColorSetting* entry, CWnd* parent);
  BOOL OnInitDialog() override;
  void OnOK() override;

  CLineSampleCombo& StyleBox() { return m_styleBox; }
  CLineSampleCombo& WidthBox() { return m_widthBox; }

 private:
  ColorSetting* m_entry;
  CLineSampleCombo m_styleBox{CLineStyleComboBox::MODE_STYLE};
  CLineSampleCombo m_widthBox{CLineStyleComboBox::MODE_WIDTH};
};

class CDrawLineListDlg : public CTevBaseDialog {
 public:
  CDrawLineListDlg(CQvMinuteFigure* figure, CWnd* parentView);
  BOOL OnInitDialog() override;

  CSettingsListBox& List() { return m_list; }
  void OnProperties();
  void OnDelete();
  void OnDeleteAll();

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  CQvMinuteFigure* m_figure;
  CWnd* m_view;
  CSettingsListBox m_list;
};

// The line style of the display settings' colour item `id`; TRUE when changed.
BOOL EditColorLineStyle(WORD id, CWnd* parent);
