#pragma once
// "设置列格式": caption, type, width, alignments, colour, sign display and absolute sorting of the
// report columns, edited in the column catalogue and written to its property file. With
// "选中以上全部字段" checked, the format shown is stored into every field of the group.
#include "settings/LineStylePages.h"
#include "uikit/TevBaseDialog.h"

class CQvColumnDef;

enum : UINT {
  IDD_COLUMN_FORMAT = 10003,
  IDC_COLFMT_CAPTION = 10018,
  IDC_COLFMT_WIDTH = 10020,
  IDC_COLFMT_HEAD_LEFT = 10022,  // 10022-10024 the column's alignment
  IDC_COLFMT_TEXT_LEFT = 10025,  // 10025-10027 the text's alignment
  IDC_COLFMT_FIXED = 10028,
  IDC_COLFMT_BEST_FIT = 10029,
  IDC_COLFMT_TYPE = 10031,
  IDC_COLFMT_COLOUR = 10032,
  IDC_COLFMT_SAME_COLOUR = 10033,
  IDC_COLFMT_PROPERTY = 10034,
  IDC_COLFMT_ABS_SORT = 10035,
  IDC_COLFMT_ALL_FIELDS = 10131,
};

class CColumnFormatDlg : public CTevBaseDialog {
 public:
  explicit CColumnFormatDlg(CWnd* parent = nullptr);

  // The catalogue group listed first and the field shown in it.
  void SetField(LPCSTR group, LPCSTR field) {
    m_group = group;
    m_field = field;
  }

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The type and property indices the flag bits stand for (-1: none), and the bits of an index.
  static int TypeIndexOf(int flags);
  static int PropertyIndexOf(int flags);
  static int TypeBits(int index);
  static int PropertyBits(int index);

  void ShowField(int row);
  // Stores the controls into the listed field's entry; in the all-fields mode without caption and
  // keeping what the controls leave open.
  void StoreField(int row, BOOL allFields);
  void StoreAllFields();
  void SetAllFieldsMode(BOOL on);
  void ShowGroup();

  CListBox& Fields() { return m_fields; }

 protected:
  CQvColumnDef* EntryOf(int row);
  int ReadAlignment(UINT firstId, int current, BOOL allFields);
  void UpdateAbsoluteCheck();

  CString m_group;
  CString m_field;
  CComboBox m_groups;
  CListBox m_fields;
  CLineStyleComboBox m_colours{CLineStyleComboBox::MODE_COLOUR};
  int m_shownRow = -1;
  BOOL m_allFields = FALSE;
};
