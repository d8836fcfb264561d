/*
 * Turns two instruments, a price item and an operator into the source of the stored formula TLFX,
 * then opens a page that shows it. ReadInput gathers the controls and BuildArbitrageFormula, which
 * touches no window, makes the text or names the missing variable. The chosen instruments live in
 * m_codes, where a zero wMarketType means an empty field. OnOK runs its steps in a fixed order,
 * and a failure at one shows a message and leaves the dialog open.
 */
#include "settings/TLFXdlg.h"

#include "chartbase/FormulaEnvironment.h"
#include "chartbase/PublicData.h"
#include "formula/Expression.h"
#include "formula/StockItemInfo.h"
#include "formula/Values.h"
#include "formulastore/FormulaWindows.h"
#include "formulastore/RuziZev.h"
#include "jobs/picker/SelectStockDlg.h"
#include "market/MarketType.h"
#include "market/StockFind.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageSettings.h"
#include "win32/Dialogs.h"

namespace tlfx_detail {

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
const platform::DialogItem kTLFXItems[] = {
    {WC_BUTTON, -1, 6, 4, 244, 48, BS_GROUPBOX, "品种"},
    {WC_STATIC, -1, 14, 18, 36, 9, SS_LEFT, "品种1:"},
    {WC_EDIT, IDC_TLFX_CODE1, 52, 16, 130, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, ""},
    {WC_BUTTON, IDC_TLFX_PICK1, 188, 15, 54, 14, WS_TABSTOP, "选择品种"},
    {WC_STATIC, -1, 14, 35, 36, 9, SS_LEFT, "品种2:"},
    {WC_EDIT, IDC_TLFX_CODE2, 52, 33, 130, 13, ES_AUTOHSCROLL | ES_READONLY | WS_BORDER, ""},
    {WC_BUTTON, IDC_TLFX_PICK2, 188, 32, 54, 14, WS_TABSTOP, "选择品种"},
    {WC_BUTTON, -1, 6, 56, 120, 44, BS_GROUPBOX, "数据项"},
    {WC_BUTTON, IDC_TLFX_OPEN, 14, 68, 48, 10, kRadio | WS_GROUP, "开盘"},
    {WC_BUTTON, IDC_TLFX_CLOSE, 68, 68, 48, 10, kRadio, "收盘"},
    {WC_BUTTON, IDC_TLFX_HIGH, 14, 84, 48, 10, kRadio, "最高"},
    {WC_BUTTON, IDC_TLFX_LOW, 68, 84, 48, 10, kRadio, "最低"},
    {WC_BUTTON, -1, 130, 56, 120, 44, BS_GROUPBOX, "方法"},
    {WC_BUTTON, IDC_TLFX_ARBITRAGE, 138, 68, 100, 10, kRadio | WS_GROUP, "套利分析"},
    {WC_BUTTON, IDC_TLFX_OVERLAY, 138, 84, 100, 10, kRadio, "叠加显示"},
    {WC_BUTTON, -1, 6, 104, 244, 48, BS_GROUPBOX, "计算"},
    {WC_STATIC, -1, 14, 119, 36, 9, SS_LEFT, "数据１:"},
    {WC_EDIT, IDC_TLFX_EXPRESSION1, 52, 117, 70, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, ""},
    {WC_STATIC, -1, 130, 119, 40, 9, SS_LEFT, "运算符:"},
    {WC_COMBOBOX, IDC_TLFX_OPERATOR, 172, 117, 70, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_STATIC, -1, 14, 136, 36, 9, SS_LEFT, "数据２:"},
    {WC_EDIT, IDC_TLFX_EXPRESSION2, 52, 134, 70, 13, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_BUTTON, IDOK, 144, 158, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 200, 158, 50, 14, WS_TABSTOP, "取消"},
};

// Runs as an argument of the base constructor, so the template is known before the dialog is
// created. Later calls find it registered; the arrays are static so that they outlive this call.
UINT RegisterTLFXTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_TLFX))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_TLFX, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 256, 178,
         "套利分析", kTLFXItems, (int)std::size(kTLFXItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_TLFX;
}

// The drawing style the result or the instrument lines are drawn with.
constexpr int kArbitrageStyle = 1073807360;
// Indexed by ArbitrageFormulaInput::item, so the order must match the button table in ReadInput:
// item 2 gives "HIGH".
const char* const kItems[] = {"open", "close", "HIGH", "low"};
const char* const kOperators[] = {"+", "-", "*", "/"};
const char kPageName[] = "套利分析";

int TLFXAsk(LPCSTR text, UINT type = MB_OK | MB_ICONINFORMATION) { return Host<CDialogHost>().Ask(text, "提示", type); }

}  // namespace tlfx_detail
using namespace tlfx_detail;

// Joins three lines: d1 and d2, each bound to a code and an item, then the result. With codes A
// and B, item 1, the default expressions and no overlay, the lines are d1:"A$close",1073807360;
// then d2:"B$close",1073807360; then 计算结果:d1-d2; with no style. In overlay mode the style moves
// from the instrument lines to the result line.
CString BuildArbitrageFormula(const ArbitrageFormulaInput& input, CString* error) {
  // A variable anywhere in its expression will do, the very first character included ("d1").
  if (input.expression1.Find("d1") < 0) {
    if (error) *error = "请使用默认的变量名d1！";
    return CString();
  }
  if (input.expression2.Find("d2") < 0) {
    if (error) *error = "请使用默认的变量名d2！";
    return CString();
  }
  // An item outside 0 to 3 falls back to close, the same default as in the struct.
  const char* item = kItems[input.item >= 0 && input.item < 4 ? input.item : 1];
  CString suffix;
  if (!input.overlay) suffix.Format(",%i", kArbitrageStyle);
  CString text, line;
  line.Format("%s:\"%s$%s\"%s;\r\n", "d1", (LPCSTR)input.code1, item, (LPCSTR)suffix);
  text += line;
  line.Format("%s:\"%s$%s\"%s;\r\n", "d2", (LPCSTR)input.code2, item, (LPCSTR)suffix);
  text += line;
  if (input.overlay) {
    line.Format("计算结果:%s%s%s,%i;\r\n", (LPCSTR)input.expression1, (LPCSTR)input.op, (LPCSTR)input.expression2,
                kArbitrageStyle);
  } else {
    line.Format("计算结果:%s%s%s;\r\n", (LPCSTR)input.expression1, (LPCSTR)input.op, (LPCSTR)input.expression2);
  }
  return text + line;
}

CTLFXdlg::CTLFXdlg(CWnd* parent) : CTevBaseDialog(RegisterTLFXTemplate(), parent) {}

BOOL CTLFXdlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  for (const char* op : kOperators) SendDlgItemMessage(IDC_TLFX_OPERATOR, CB_ADDSTRING, 0, (LPARAM)op);
  SendDlgItemMessage(IDC_TLFX_OPERATOR, CB_SETCURSEL, 1, 0);
  // The range goes by control id, 10307 to 10325, and takes in the four item buttons; the method
  // buttons, 10349 and 10350, lie outside it.
  CheckRadioButton(IDC_TLFX_OPEN, IDC_TLFX_LOW, IDC_TLFX_CLOSE);
  CheckDlgButton(IDC_TLFX_ARBITRAGE, BST_CHECKED);
  SetDlgItemText(IDC_TLFX_EXPRESSION1, "d1");
  SetDlgItemText(IDC_TLFX_EXPRESSION2, "d2");
  for (int field = 0; field < 2; ++field)
    if (m_codes[field].wMarketType) SetInstrument(field, m_codes[field]);
  return TRUE;
}

// Other field numbers are ignored, which keeps the index inside m_codes. A stock that is not found
// is shown by its code text alone.
void CTLFXdlg::SetInstrument(int field, const CodeInfo& code) {
  if (field < 0 || field > 1) return;
  m_codes[field] = code;
  CString text = GetCodeText(&code).Trim();
  if (const CStockInfo* stock = FindStockByCode(&code, FALSE)) text += " " + stock->GetName();
  SetDlgItemText(field == 0 ? IDC_TLFX_CODE1 : IDC_TLFX_CODE2, text);
}

// The picker reports through m_pResult, so chosen must outlive DoModal. Cancelling, or a result
// without a market type, leaves the field unchanged.
void CTLFXdlg::PickInstrument(int field) {
  CSelectStockDlg picker(this);
  StockItemInfo chosen;
  picker.m_nMode = PICK_SINGLE;
  picker.m_pResult = &chosen;
  if (picker.DoModal() != IDOK || !chosen.code.wMarketType) return;
  SetInstrument(field, chosen.code);
}

ArbitrageFormulaInput CTLFXdlg::ReadInput() {
  ArbitrageFormulaInput input;
  input.code1 = GetCodeText(&m_codes[0]).Trim();
  input.code2 = GetCodeText(&m_codes[1]).Trim();
  // The button ids do not follow the item order, so this table maps them: a checked IDC_TLFX_HIGH
  // gives item 2.
  const UINT items[] = {IDC_TLFX_OPEN, IDC_TLFX_CLOSE, IDC_TLFX_HIGH, IDC_TLFX_LOW};
  for (int i = 0; i < 4; ++i)
    if (IsDlgButtonChecked(items[i]) == BST_CHECKED) input.item = i;
  input.overlay = IsDlgButtonChecked(IDC_TLFX_OVERLAY) == BST_CHECKED;
  GetDlgItemText(IDC_TLFX_EXPRESSION1, input.expression1);
  GetDlgItemText(IDC_TLFX_EXPRESSION2, input.expression2);
  GetDlgItemText(IDC_TLFX_OPERATOR, input.op);
  input.expression1.Trim();
  input.expression2.Trim();
  return input;
}

BOOL CTLFXdlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A non-zero lParam marks a message from a control; menu and accelerator commands carry zero and
  // go to the base class.
  if (lParam != 0 && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDC_TLFX_PICK1) return PickInstrument(0), TRUE;
    if (LOWORD(wParam) == IDC_TLFX_PICK2) return PickInstrument(1), TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CTLFXdlg::OnOK() {
  if (!m_codes[0].wMarketType || !m_codes[1].wMarketType) {
    TLFXAsk("必须选择代码！");
    return;
  }
  CExpression* formula = FindFormula("TLFX", FORMULA_KIND_TECH);
  if (!formula) {
    TLFXAsk("套利分析公式没有定义！");
    return;
  }
  CString error;
  const CString text = BuildArbitrageFormula(ReadInput(), &error);
  if (text.IsEmpty()) {
    TLFXAsk(error);
    return;
  }
  ruzizev::EditedFormula edited = ruzizev::DescribeFormula(formula);
  edited.name = "TLFX";
  edited.kind = FORMULA_KIND_TECH;
  edited.source = text;
  CFormulaNameMap* store = ruzizev::GetStoreMap();
  CFormulaNameMap* charts = GetPublicData() ? GetPublicData()->GetNameMap(0) : nullptr;
  // Without a store map the chart map becomes the target. The second map is passed only when it
  // differs from the first, so one map is not given twice.
  if (!store) store = charts;
  CStringArray messages;
  if (!store || !ruzizev::SaveEditedFormula(ruzizev::FormulaTarget{store, charts != store ? charts : nullptr, CString()},
                                           edited, messages)) {
    TLFXAsk("解析套利分析公式错误！");
    return;
  }
  // The formula is saved by now: if the page is missing or does not open, the dialog stays up with
  // the new source already stored.
  PageSetting page;
  CPageSettings* pages = GetPageSettings();
  if (!pages || pages->ReadPage(kPageName, &page) == 0) {
    TLFXAsk("套利分析页面不存在！");
    return;
  }
  // The formula names both instruments itself; the page opens on the first.
  if (!Host<CPageRegistryHost>().OpenPageWithStock(GetActivePageFrame(), kPageName, &m_codes[0])) {
    TLFXAsk("打开套利分析页面错误！");
    return;
  }
  CTevBaseDialog::OnOK();
}
