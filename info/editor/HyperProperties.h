#pragma once
// The property dialogs of the HTML editor's toolbar: a horizontal rule, a table (also used to
// make a new one) and a paragraph. The toolbar fills their texts from the document, runs them
// modally and writes back what the user confirmed.
#include "mfc/Afx.h"
#include "uikit/TevBaseDialog.h"

enum : UINT {
  IDD_HYPER_HR_PROPERTIES = 30870,
  IDD_HYPER_TABLE_PROPERTIES = 30871,
  IDD_HYPER_PARAGRAPH_PROPERTIES = 10278,
  // rule
  IDC_HR_SHADE = 1010, IDC_HR_WIDTH = 1012, IDC_HR_SIZE = 1013, IDC_HR_COLOR = 1014,
  // table
  IDC_TABLE_BORDER = 1002, IDC_TABLE_BORDER_COLOR = 1003, IDC_TABLE_PADDING = 1004, IDC_TABLE_SPACING = 1005,
  IDC_TABLE_BGCOLOR = 1006, IDC_TABLE_HEIGHT = 1007, IDC_TABLE_ROWS = 1008, IDC_TABLE_COLUMNS = 1009,
  IDC_TABLE_WIDTH = 1012, IDC_TABLE_RULES = 1389,
  // paragraph
  IDC_PARA_FIRST_INDENT = 10040, IDC_PARA_LETTER_SPACING = 10041, IDC_PARA_ALIGN = 10042,
  IDC_PARA_LINE_SPACING = 10043, IDC_PARA_LINE_HEIGHT = 10044, IDC_PARA_SPACE_BEFORE = 10419,
  IDC_PARA_SPACE_AFTER = 10420, IDC_PARA_LEFT_INDENT = 10421, IDC_PARA_RIGHT_INDENT = 10422,
};

// "分隔符属性": width, colour, height and shading of a rule.
class CHyperHrProperties : public CTevBaseDialog {
  DECLARE_DYNAMIC(CHyperHrProperties)
 public:
  explicit CHyperHrProperties(CWnd* parent = nullptr);

  CString m_width;
  CString m_color;
  CString m_size;
  int m_shade = 0;  // 0 "阴影", 1 "无阴影"

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
};

// "表格属性": the attributes of a table, and its size when a new one is made.
class CHyperTableProperties : public CTevBaseDialog {
  DECLARE_DYNAMIC(CHyperTableProperties)
 public:
  explicit CHyperTableProperties(CWnd* parent = nullptr);

  CString m_borderWidth;
  CString m_borderColor;
  CString m_backgroundColor;
  CString m_cellPadding;
  CString m_cellSpacing;
  CString m_width;
  CString m_height;
  int m_rules = 0;         // 0 all, 1 rows, 2 cols, 3 none; -1 nothing chosen
  int m_sizeEditable = 0;  // rows and columns can be typed only for a new table
  CComboBox m_rulesList;
  CString m_rows = "4";
  CString m_columns = "4";

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// "段落属性": margins, indents, spacing and alignment of a paragraph.
class CHyperParagraphProp : public CTevBaseDialog {
  DECLARE_DYNAMIC(CHyperParagraphProp)
 public:
  explicit CHyperParagraphProp(CWnd* parent = nullptr);

  CString m_spaceBefore;
  CString m_spaceAfter;
  CString m_leftIndent;
  CString m_rightIndent;
  int m_align = -1;  // 0 default, 1 left, 2 right, 3 center, 4 justify
  CString m_firstIndent;
  CString m_letterSpacing;
  CString m_lineHeight;   // kept in the edit, which has no exchange of its own
  int m_lineSpacing = -1;
  CComboBox m_lineSpacingBox;
  CEdit m_lineHeightEdit;

  void OnLineSpacingChange();
  void OnLineSpacingDropDown();
  void OnLineSpacingCloseUp();

 protected:
  DECLARE_MESSAGE_MAP()
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};

// "#" and six hexadecimal digits from a colour text: other characters among the first six
// become "0", short texts are padded with "0"; empty when the text has no hexadecimal digit.
CString NormalizeHtmlColor(LPCSTR text);

// The HTML of a new table from the confirmed table dialog: its start tag, rows of empty
// paragraphs in cells and the end tag. Empty when rows or columns are 0 or above 100.
CString MakeNewTableHtml(const CHyperTableProperties& dialog);
