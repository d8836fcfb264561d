#pragma once
// The pages of a drawn line's "属性" sheet: "线条风格" (width, colour and pen style of the line)
// and "直线状态" (up to twelve level values), with the owner-drawn box that shows widths, colours
// and pen styles as samples.
#include "mfc/Afx.h"
#include "mfc/Controls.h"
#include "uikit/QvPropertySheet.h"

enum : UINT { IDD_LINE_STYLE_PAGE = 203, IDD_LINE_STAT_PAGE = 205 };
enum : int {
  IDC_LINE_WIDTH_BOX = 1151,
  IDC_LINE_COLOUR_BOX = 1135,
  IDC_LINE_STYLE_BOX = 1136,
  IDC_LINE_TEXT_LABEL = 10315,
  IDC_LINE_TEXT = 10346,
  IDC_LINE_EXTEND_LABEL = 1141,
  IDC_LINE_LEFT = 1125,
  IDC_LINE_RIGHT = 1127,
  IDC_LINE_VALUE_CHECK = 1125,  // value i: check box 1125 + i, edit 1140 + i
  IDC_LINE_VALUE_EDIT = 1140,
};
constexpr int LINE_STAT_VALUES = 12;

#pragma pack(push, 1)
// One entry of a sample box: a width, a colour or a pen style by the box's mode.
struct LineStyleComboItem {
  int value = 0;
  char text[32] = {};
  int tag = 0;
};
#pragma pack(pop)
static_assert(sizeof(LineStyleComboItem) == 40);

class CLineStyleComboBox : public CComboBox {
 public:
  enum Mode { MODE_WIDTH = 0, MODE_COLOUR = 1, MODE_STYLE = 2 };
  explicit CLineStyleComboBox(int mode) : m_nMode(mode) {}

  // The box keeps its own copy of the record.
  int Add(const LineStyleComboItem& item);
  // The index selected, -1 (nothing selected) when no entry has the value or tag.
  int SelectByValue(int value);
  int SelectByTag(int tag);
  // FALSE when nothing is selected.
  BOOL GetSelectedValue(int* value) const;
  const LineStyleComboItem* GetEntry(int index) const;

  void DrawItem(LPDRAWITEMSTRUCT item) override;
  void MeasureItem(LPMEASUREITEMSTRUCT item) override;
  int CompareItem(LPCOMPAREITEMSTRUCT item) override;
  void DeleteItem(LPDELETEITEMSTRUCT item) override;

  int m_nMode;
};

class CLineStylePage : public CTevPropertyPage {
 public:
  CLineStylePage();

  // The 16-byte style block the caller copies in before the sheet runs and back after OK.
  int m_nPenStyle = 0;
  int m_nWidth = 1;
  int m_nReserved = 0;
  COLORREF m_colour = RGB(255, 0, 0);
  int m_bLeft = 0;
  int m_bRight = 0;
  int m_bExtension = 1;  // enables "向左", "向右" and "延伸："
  int m_bTextEnabled = 0;
  CString m_strText;
  CLineStyleComboBox m_widthBox{CLineStyleComboBox::MODE_WIDTH};
  CLineStyleComboBox m_colourBox{CLineStyleComboBox::MODE_COLOUR};
  CLineStyleComboBox m_styleBox{CLineStyleComboBox::MODE_STYLE};
  // 1 when the last OK read every box; 0 leaves the caller's line as it was.
  int m_bRead = 0;

  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  // Reads the page into the fields; 0 when a box has no selection (the later ones are not read).
  int ReadPage();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

class CLineStatPage : public CTevPropertyPage {
 public:
  CLineStatPage();

  double m_dValues[LINE_STAT_VALUES] = {};

  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void ReadPage();
};

// The values the caller keeps: the positive ones, in order, without gaps, the rest 0.
void CompactLineValues(const double* in, double* out, int count);
// The two page templates, registered once.
void RegisterLineStyleTemplates();
