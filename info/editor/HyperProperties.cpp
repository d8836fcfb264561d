/*
 * Defines three property dialogs whose layouts are tables in code, and turns their texts into
 * HTML. Constructing a dialog registers the templates first and then hands its id to the base
 * class. Each OnInitDialog fills its combo boxes before calling the base, whose exchange moves the
 * public members into the controls; OK moves them back, with the table's rule choice and the
 * paragraph's line height copied by hand. A caller sets the members, runs the dialog and reads
 * them afterwards. For a new table, MakeNewTableHtml parses the texts again, since the dialog does
 * not check them.
 */
#include "info/editor/HyperProperties.h"

#include "mfc/DataExchange.h"
#include "win32/Dialogs.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace hyperprops {

using platform::DialogItem;
using platform::DialogTemplate;

// Positions and sizes are in dialog units, and -1 marks controls the code never looks up. The
// combo box's height of 60 includes its opened list, which is why it reaches past the dialog's own
// height of 100. Control ids need to be unique only within one dialog: 1012 is the width edit both
// here and in the table dialog.
const DialogItem kRuleItems[] = {
    {WC_STATIC, -1, 8, 10, 68, 9, SS_LEFT, "长度（像素，％）"},
    {WC_EDIT, IDC_HR_WIDTH, 80, 8, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 8, 26, 68, 9, SS_LEFT, "颜色"},
    {WC_EDIT, IDC_HR_COLOR, 80, 24, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 8, 42, 68, 9, SS_LEFT, "高度（像素）"},
    {WC_EDIT, IDC_HR_SIZE, 80, 40, 70, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 8, 58, 68, 9, SS_LEFT, "格式"},
    {WC_COMBOBOX, IDC_HR_SHADE, 80, 56, 70, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 100, 78, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
};

// ES_NUMBER keeps other characters from being typed into the row and column edits but sets no
// range; MakeNewTableHtml applies the limits.
const DialogItem kTableItems[] = {
    {WC_BUTTON, -1, 7, 4, 196, 36, BS_GROUPBOX, "大小"},
    {WC_STATIC, -1, 16, 20, 24, 9, SS_LEFT, "行数"},
    {WC_EDIT, IDC_TABLE_ROWS, 44, 18, 50, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 108, 20, 24, 9, SS_LEFT, "列数"},
    {WC_EDIT, IDC_TABLE_COLUMNS, 136, 18, 50, 12, ES_AUTOHSCROLL | ES_NUMBER | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, -1, 7, 44, 196, 134, BS_GROUPBOX, "属性"},
    {WC_STATIC, -1, 16, 60, 90, 9, SS_LEFT, "边框宽度（像素）"},
    {WC_EDIT, IDC_TABLE_BORDER, 110, 58, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 76, 90, 9, SS_LEFT, "边框颜色"},
    {WC_EDIT, IDC_TABLE_BORDER_COLOR, 110, 74, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 92, 90, 9, SS_LEFT, "背景色"},
    {WC_EDIT, IDC_TABLE_BGCOLOR, 110, 90, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 108, 90, 9, SS_LEFT, "单元格衬垫"},
    {WC_EDIT, IDC_TABLE_PADDING, 110, 106, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 124, 90, 9, SS_LEFT, "单元格间隔"},
    {WC_EDIT, IDC_TABLE_SPACING, 110, 122, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 140, 90, 9, SS_LEFT, "宽度（像素或％）"},
    {WC_EDIT, IDC_TABLE_WIDTH, 110, 138, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 156, 90, 9, SS_LEFT, "高度（像素或％）"},
    {WC_EDIT, IDC_TABLE_HEIGHT, 110, 154, 84, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_COMBOBOX, IDC_TABLE_RULES, 7, 184, 110, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 153, 183, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
};

const DialogItem kParagraphItems[] = {
    {WC_BUTTON, -1, 7, 4, 196, 56, BS_GROUPBOX, "空白"},
    {WC_STATIC, -1, 16, 20, 30, 9, SS_LEFT, "段前"},
    {WC_EDIT, IDC_PARA_SPACE_BEFORE, 54, 18, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 108, 20, 30, 9, SS_LEFT, "段后"},
    {WC_EDIT, IDC_PARA_SPACE_AFTER, 146, 18, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 40, 34, 9, SS_LEFT, "文本左边"},
    {WC_EDIT, IDC_PARA_LEFT_INDENT, 54, 38, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 108, 40, 34, 9, SS_LEFT, "文本右边"},
    {WC_EDIT, IDC_PARA_RIGHT_INDENT, 146, 38, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, -1, 7, 64, 196, 76, BS_GROUPBOX, "其他"},
    {WC_STATIC, -1, 16, 80, 34, 9, SS_LEFT, "对齐方式"},
    {WC_COMBOBOX, IDC_PARA_ALIGN, 54, 78, 64, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 100, 34, 9, SS_LEFT, "首行缩进"},
    {WC_EDIT, IDC_PARA_FIRST_INDENT, 54, 98, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 108, 100, 34, 9, SS_LEFT, "单字间距"},
    {WC_EDIT, IDC_PARA_LETTER_SPACING, 146, 98, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 16, 120, 34, 9, SS_LEFT, "行距大小"},
    {WC_EDIT, IDC_PARA_LINE_HEIGHT, 54, 118, 46, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    // The drop-down beside the line-height edit offers presets; its list opens as wide as the edit.
    {WC_COMBOBOX, IDC_PARA_LINE_SPACING, 100, 118, 12, 90, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 96, 146, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 153, 146, 50, 14, WS_TABSTOP, "取消"},
};

// The static initializer runs once, on the first call, so constructing more dialogs does not
// register the templates again. The item counts come from std::size, so a control added to a table
// above is picked up without further change.
void RegisterTemplates() {
  static const bool registered = [] {
    static const DialogTemplate templates[] = {
        {IDD_HYPER_HR_PROPERTIES, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 158, 100,
         "分隔符属性", kRuleItems, (int)std::size(kRuleItems), "宋体", 9},
        {IDD_HYPER_TABLE_PROPERTIES, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 210, 204,
         "表格属性", kTableItems, (int)std::size(kTableItems), "宋体", 9},
        {IDD_HYPER_PARAGRAPH_PROPERTIES, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 210,
         167, "段落属性", kParagraphItems, (int)std::size(kParagraphItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
    return true;
  }();
  (void)registered;
}

// Called in the constructors' initializer lists, so that the templates are registered before the
// base class receives the id.
UINT Template(UINT id) {
  RegisterTemplates();
  return id;
}

// Old entries are cleared first, so filling a list twice does not double it. The order of the
// texts matters, because the dialogs store a choice as its index. An id without a control is
// passed over silently.
void FillList(CWnd* dialog, int id, std::initializer_list<const char*> texts) {
  CWnd* box = dialog->GetDlgItem(id);
  if (box == nullptr) return;
  box->SendMessage(CB_RESETCONTENT);
  for (const char* text : texts) box->SendMessage(CB_ADDSTRING, 0, (LPARAM)text);
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The numeric value of a text as an unsigned number: leading digits, a sign giving 0.
unsigned NumberOf(const CString& text) { return (unsigned)std::max(0, atoi(text)); }

// "WIDTH: 80%;" or "WIDTH: 300px;" from a size text; nothing from a text shorter than two.
CString SizeDeclaration(CString text, LPCSTR name) {
  // Lower-casing first lets "300PX" lose its unit as well, giving "300px;" after the name. A
  // percentage is capped, so "150%" becomes "100%;".
  text.MakeLower();
  text.Replace("px", "");
  CString out;
  // The unit is already gone here, so "8px" counts as the single character "8" and yields no
  // declaration.
  if (text.GetLength() < 2) return out;
  if (text.Find('%') >= 0)
    out.Format("%s: %u%%;", name, std::min(100u, NumberOf(text)));
  else
    out.Format("%s: %upx;", name, NumberOf(text));
  return out;
}

}  // namespace hyperprops

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperHrProperties, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CHyperHrProperties, CTevBaseDialog)
END_MESSAGE_MAP()

CHyperHrProperties::CHyperHrProperties(CWnd* parent)
    : CTevBaseDialog(hyperprops::Template(IDD_HYPER_HR_PROPERTIES), parent) {}

// Runs in both directions: UpdateData(FALSE) shows the members and UpdateData(TRUE) reads the
// controls back.
void CHyperHrProperties::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_HR_WIDTH, m_width);
  DDX_Text(pDX, IDC_HR_COLOR, m_color);
  DDX_Text(pDX, IDC_HR_SIZE, m_size);
  DDX_CBIndex(pDX, IDC_HR_SHADE, m_shade);
}

BOOL CHyperHrProperties::OnInitDialog() {
  // The list must be filled before the base call, because DDX_CBIndex selects by index and an
  // empty list has no entry to select. The order gives m_shade its meaning.
  hyperprops::FillList(this, IDC_HR_SHADE, {"阴影", "无阴影"});
  return CTevBaseDialog::OnInitDialog();
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperTableProperties, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CHyperTableProperties, CTevBaseDialog)
END_MESSAGE_MAP()

CHyperTableProperties::CHyperTableProperties(CWnd* parent)
    : CTevBaseDialog(hyperprops::Template(IDD_HYPER_TABLE_PROPERTIES), parent) {}

void CHyperTableProperties::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_TABLE_BORDER, m_borderWidth);
  DDX_Text(pDX, IDC_TABLE_BORDER_COLOR, m_borderColor);
  DDX_Text(pDX, IDC_TABLE_BGCOLOR, m_backgroundColor);
  DDX_Text(pDX, IDC_TABLE_PADDING, m_cellPadding);
  DDX_Text(pDX, IDC_TABLE_SPACING, m_cellSpacing);
  DDX_Text(pDX, IDC_TABLE_WIDTH, m_width);
  DDX_Text(pDX, IDC_TABLE_HEIGHT, m_height);
  // This only attaches m_rulesList to its control. The selection is not exchanged here;
  // OnInitDialog sets it from m_rules and OnOK reads it back.
  DDX_Control(pDX, IDC_TABLE_RULES, m_rulesList);
  DDX_Text(pDX, IDC_TABLE_ROWS, m_rows);
  DDX_Text(pDX, IDC_TABLE_COLUMNS, m_columns);
}

BOOL CHyperTableProperties::OnInitDialog() {
  // These four positions are the values of m_rules and the indexes of kRules in MakeNewTableHtml;
  // reorder all of them together.
  hyperprops::FillList(this, IDC_TABLE_RULES, {"所有的线和边框", "水平线和边框", "垂直线和边框", "仅仅边框"});
  const BOOL result = CTevBaseDialog::OnInitDialog();
  // Disabled edits still take part in the exchange, so m_rows and m_columns are shown for an
  // existing table but cannot be typed over.
  if (CWnd* rows = GetDlgItem(IDC_TABLE_ROWS)) rows->EnableWindow(m_sizeEditable);
  if (CWnd* columns = GetDlgItem(IDC_TABLE_COLUMNS)) columns->EnableWindow(m_sizeEditable);
  // Has to follow the base call, which attaches m_rulesList through the exchange. An m_rules of -1
  // leaves nothing selected.
  m_rulesList.SetCurSel(m_rules);
  return result;
}

void CHyperTableProperties::OnOK() {
  // Without this copy m_rules would keep the value it had when the dialog opened. GetCurSel
  // returns -1 when nothing is selected, and MakeNewTableHtml then writes no rules attribute.
  m_rules = m_rulesList.GetCurSel();
  CTevBaseDialog::OnOK();
}

// ---------------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CHyperParagraphProp, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CHyperParagraphProp, CTevBaseDialog)
ON_CBN_SELCHANGE(IDC_PARA_LINE_SPACING, OnLineSpacingChange)
ON_CBN_DROPDOWN(IDC_PARA_LINE_SPACING, OnLineSpacingDropDown)
ON_CBN_CLOSEUP(IDC_PARA_LINE_SPACING, OnLineSpacingCloseUp)
END_MESSAGE_MAP()

CHyperParagraphProp::CHyperParagraphProp(CWnd* parent)
    : CTevBaseDialog(hyperprops::Template(IDD_HYPER_PARAGRAPH_PROPERTIES), parent) {}

void CHyperParagraphProp::DoDataExchange(CDataExchange* pDX) {
  CTevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PARA_SPACE_BEFORE, m_spaceBefore);
  DDX_Text(pDX, IDC_PARA_SPACE_AFTER, m_spaceAfter);
  DDX_Text(pDX, IDC_PARA_LEFT_INDENT, m_leftIndent);
  DDX_Text(pDX, IDC_PARA_RIGHT_INDENT, m_rightIndent);
  DDX_CBIndex(pDX, IDC_PARA_ALIGN, m_align);
  DDX_Text(pDX, IDC_PARA_FIRST_INDENT, m_firstIndent);
  DDX_Text(pDX, IDC_PARA_LETTER_SPACING, m_letterSpacing);
  DDX_CBIndex(pDX, IDC_PARA_LINE_SPACING, m_lineSpacing);
  // The same combo box is exchanged by index and attached as a control. The line-height edit below
  // is only attached, so UpdateData never touches m_lineHeight.
  DDX_Control(pDX, IDC_PARA_LINE_SPACING, m_lineSpacingBox);
  DDX_Control(pDX, IDC_PARA_LINE_HEIGHT, m_lineHeightEdit);
}

BOOL CHyperParagraphProp::OnInitDialog() {
  // The positions are the values of m_align, 0 to 4.
  hyperprops::FillList(this, IDC_PARA_ALIGN, {"默认", "左对齐", "右对齐", "居中对齐", "两端对齐"});
  // The positions match the cases in OnLineSpacingChange, so a new preset needs an entry in both
  // places.
  hyperprops::FillList(this, IDC_PARA_LINE_SPACING, {"多倍行距", "默认", "单倍行距", "1.5 倍行距", "2 倍行距"});
  const BOOL result = CTevBaseDialog::OnInitDialog();
  CRect edit;
  // The edit is measured at run time because CB_SETDROPPEDWIDTH takes pixels, while the template
  // gives dialog units. Both controls are attached only once the base call has run.
  m_lineHeightEdit.GetWindowRect(edit);
  m_lineSpacingBox.SendMessage(CB_SETDROPPEDWIDTH, (WPARAM)edit.Width());
  // The edit has no exchange of its own; it shows the paragraph's line height from the start, so
  // that OK without a change keeps it.
  m_lineHeightEdit.SetWindowText(m_lineHeight);
  return result;
}

// Turns the chosen preset into a line-height text: index 3 stores "1.5" and shows it in the edit,
// while index 1 stores an empty text.
void CHyperParagraphProp::OnLineSpacingChange() {
  UpdateData(TRUE);
  switch (m_lineSpacingBox.GetCurSel()) {
    case 1: m_lineHeight = ""; break;
    case 2: m_lineHeight = "1"; break;
    case 3: m_lineHeight = "1.5"; break;
    case 4: m_lineHeight = "2"; break;
    default: break;  // "多倍行距": the typed value stays
  }
  m_lineHeightEdit.SetWindowText(m_lineHeight);
  // Clearing the selection also empties the box's own text, and setting it from code sends no new
  // CBN_SELCHANGE. The last UpdateData then stores -1 in m_lineSpacing, so the choice survives
  // only as text in m_lineHeight.
  m_lineSpacingBox.SetCurSel(-1);
  m_lineHeightEdit.SetFocus();
  UpdateData(TRUE);
}

// Sent just before the list appears, so it opens with no preset selected.
void CHyperParagraphProp::OnLineSpacingDropDown() {
  UpdateData(TRUE);
  m_lineSpacingBox.SetCurSel(-1);
  m_lineHeightEdit.SetWindowText(m_lineHeight);
  m_lineHeightEdit.SetFocus();
  UpdateData(TRUE);
}

// Sent also when the list closes without a choice. It writes m_lineHeight into both the box and
// the edit, so the two agree, and returns the focus to the edit.
void CHyperParagraphProp::OnLineSpacingCloseUp() {
  UpdateData(TRUE);
  m_lineSpacingBox.SetWindowText(m_lineHeight);
  m_lineHeightEdit.SetWindowText(m_lineHeight);
  m_lineHeightEdit.SetFocus();
  UpdateData(TRUE);
}

void CHyperParagraphProp::OnOK() {
  // The edit has the last word: a value typed after a preset was picked replaces it here, before
  // the base closes the dialog.
  m_lineHeightEdit.GetWindowText(m_lineHeight);
  CTevBaseDialog::OnOK();
}

// ---------------------------------------------------------------------------------------------

CString NormalizeHtmlColor(LPCSTR text) {
  // "#ff8" becomes "#ff8000" and "12g" becomes "#120000". The case of the digits is kept, and
  // characters after the sixth are ignored.
  CString color(text ? text : "");
  color.Remove('#');
  if (color.IsEmpty()) return color;
  CString digits;
  bool anyHex = false;
  for (int i = 0; i < std::min(6, color.GetLength()); ++i) {
    const char c = color[i];
    const bool hex = hyperprops::IsHexDigit(c);
    anyHex = anyHex || hex;
    digits += hex ? c : '0';
  }
  // "xyz" would otherwise turn into "#000000", a real colour; the empty result lets callers leave
  // the attribute out.
  if (!anyHex) return CString();
  while (digits.GetLength() < 6) digits += '0';
  return "#" + digits;
}

CString MakeNewTableHtml(const CHyperTableProperties& dialog) {
  const unsigned rows = hyperprops::NumberOf(dialog.m_rows), columns = hyperprops::NumberOf(dialog.m_columns);
  // NumberOf reads leading digits, so "12abc" counts as 12, while "-3" or an empty text gives 0
  // and no table. The upper limit keeps the result to 10,000 cells.
  if (rows == 0 || columns == 0 || rows > 100 || columns > 100) return CString();
  CString html = "<TABLE ";
  const CString style = " style=\"" + hyperprops::SizeDeclaration(dialog.m_width, "WIDTH") +
                        hyperprops::SizeDeclaration(dialog.m_height, "HEIGHT") + "\"";
  // The search starts at the "=" of the style text, so a colon is found only when at least one
  // size gave a declaration. Otherwise no empty style attribute is written.
  if (style.Find(':', 6) >= 0) html += style;
  CString part;
  // An empty text leaves the attribute out, so it differs from "0". Other input is written as a
  // number, never as typed: "2px" gives 2 and "abc" gives 0. Padding and border work the same way.
  if (!dialog.m_cellSpacing.IsEmpty()) {
    part.Format(" cellSpacing=%u", hyperprops::NumberOf(dialog.m_cellSpacing));
    html += part;
  }
  if (!dialog.m_cellPadding.IsEmpty()) {
    part.Format(" cellPadding=%u", hyperprops::NumberOf(dialog.m_cellPadding));
    html += part;
  }
  static const char* const kRules[] = {" rules=all", " rules=rows", " rules=cols", " rules=none"};
  if (dialog.m_rules >= 0 && dialog.m_rules < 4) html += kRules[dialog.m_rules];
  if (!dialog.m_borderWidth.IsEmpty()) {
    part.Format(" border=%u", hyperprops::NumberOf(dialog.m_borderWidth));
    html += part;
  }
  // Normalizing leaves either nothing or "#" and six hexadecimal digits, so the value contains no
  // blank and can stand without quotes.
  const CString borderColor = NormalizeHtmlColor(dialog.m_borderColor);
  if (!borderColor.IsEmpty()) html += " borderColor=" + borderColor;
  const CString background = NormalizeHtmlColor(dialog.m_backgroundColor);
  if (!background.IsEmpty()) html += " bgColor=" + background;
  html += ">";
  // One row is built and then appended once per row: 2 columns and 3 rows give a row of two cells,
  // added three times. The &nbsp; gives each paragraph some content, so that the cells do not
  // collapse.
  CString row = "<TR>";
  for (unsigned c = 0; c < columns; ++c) row += "<TD><P>&nbsp;</P></TD>";
  row += "</TR>";
  for (unsigned r = 0; r < rows; ++r) html += row;
  html += "</TABLE>";
  return html;
}
