/*
 * Provides the formula editor, tree and chooser windows, and the check and save steps behind the
 * editor. The editor's fields travel as an EditedFormula: BuildFormula validates them and compiles
 * a fresh expression, which SaveEditedFormula copies into the target map and its mirror before the
 * pack is written. List and tree rows carry raw pointers into the map; the editor and the tree
 * compare them with the current formulas before reading through them. Modeless windows delete
 * themselves and are kept in one shared set, through which an open chooser is found again and the
 * windows are closed together.
 */
#include "formulastore/FormulaWindows.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "chartbase/MainDataObject.h"
#include "formulastore/FormulaStore.h"
#include "formula/CompileMessages.h"
#include "formula/Expression.h"
#include "mfc/Afx.h"
#include "win32/Dialogs.h"
#include "globals/Messages.h"

namespace ruzizev {

namespace {

// The message in ParseParams spells this number out, so the two have to change together.
constexpr int kWindowMaxParams = 8;
// Counted in bytes, so a GBK character uses two of the 31. The limit also appears in the message
// of BuildFormula.
constexpr int kMaxNameLength = 31;
constexpr int kMaxSourceLength = 60000;

// Holds the modeless windows that exist now. A window enters after it was created and leaves in
// PostNcDestroy, before its object is deleted, so the pointers in the set can be followed.
std::set<CWnd*>& OpenWindows() {
  static std::set<CWnd*> windows;
  return windows;
}

CString KindName(int kind) {
  switch (kind) {
    case FORMULA_KIND_TECH: return "技术指标";
    case FORMULA_KIND_EXPLORER: return "条件选股";
    case FORMULA_KIND_SYSTEM: return "交易系统";
    case FORMULA_KIND_KCOLOR: return "五彩K线";
    default: return "其他公式";
  }
}

// A name the formula language can call: letters, digits, '_' and GBK characters, not a number.
bool IsFormulaName(const CString& name) {
  if (name.IsEmpty() || name.GetLength() > kMaxNameLength || isdigit((BYTE)name[0])) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const BYTE c = (BYTE)name[i];
    // The high bytes are accepted before isalnum is asked. The cast to BYTE matters as well: a
    // negative char would be outside the range isalnum accepts.
    if (c >= 0x80 || isalnum(c) || c == '_') continue;
    return false;
  }
  return true;
}

// A token worth showing: printable text of whole characters (the parser may report the NULs
// after the text or a cut character).
bool IsShownToken(const CString& token) {
  if (token.IsEmpty() || token.GetLength() > 64) return false;
  for (int i = 0; i < token.GetLength(); ++i) {
    const BYTE c = (BYTE)token[i];
    if (c < 0x20 || c == 0x7F) return false;
    // A byte from 0x81 up starts a two-byte character and needs a second byte of at least 0x40.
    // The second byte is then skipped, since by itself it could pass for another first byte.
    if (c >= 0x81) {
      if (i + 1 >= token.GetLength() || (BYTE)token[i + 1] < 0x40) return false;
      ++i;
    }
  }
  return true;
}

struct ParsedParam {
  CString name;
  double value;
};

// "N=9,M1=3": FALSE with a message for anything else.
BOOL ParseParams(const CString& text, std::vector<ParsedParam>& out, CStringArray& messages) {
  CString rest = text;
  // Semicolons and line breaks separate like commas. A CR LF pair turns into two commas, and the
  // empty part between them does no harm.
  rest.Replace(';', ',');
  rest.Replace('\r', ',');
  rest.Replace('\n', ',');
  int start = 0;
  // The start may equal the length, so empty text or a trailing comma yields one more empty part.
  // The next start then lies past the end and stops the loop.
  while (start <= rest.GetLength()) {
    int comma = rest.Find(',', start);
    if (comma < 0) comma = rest.GetLength();
    CString part = rest.Mid(start, comma - start);
    start = comma + 1;
    part.Trim();
    if (part.IsEmpty()) continue;
    const int eq = part.Find('=');
    CString name = eq < 0 ? part : part.Left(eq);
    CString number = eq < 0 ? CString() : part.Mid(eq + 1);
    name.Trim();
    number.Trim();
    name.MakeUpper();
    char* end = nullptr;
    // strtod sets end to the first character it did not use, so "9x" leaves 'x' there and is
    // refused below. The later tests also turn away texts such as "inf" and "nan", which strtod
    // accepts, and sizes above 1e9.
    const double value = number.IsEmpty() ? NAN : strtod(number, &end);
    if (!IsFormulaName(name) || number.IsEmpty() || !end || *end || !std::isfinite(value) || std::fabs(value) > 1e9) {
      messages.Add("参数设置错误: " + part);
      return FALSE;
    }
    // Names are compared after conversion to capitals, so "n=1,N=2" is a duplicate.
    for (const ParsedParam& p : out)
      if (p.name == name) {
        messages.Add("参数重复: " + name);
        return FALSE;
      }
    // Tested before the entry is added, so eight parameters pass and the ninth is refused.
    if ((int)out.size() >= kWindowMaxParams) {
      messages.Add("参数太多,最多8个");
      return FALSE;
    }
    out.push_back({name, value});
  }
  return TRUE;
}

// The formula the editor's texts describe; null with messages when a text is wrong.
CExpression* BuildFormula(const EditedFormula& edited, CStringArray& messages) {
  CString name = edited.name;
  name.Trim();
  name.MakeUpper();
  if (!IsFormulaName(name)) {
    messages.Add("公式名称不合法(字母、数字或汉字,不超过31个字符)");
    return nullptr;
  }
  if (edited.source.GetLength() > kMaxSourceLength) {
    messages.Add("公式太长");
    return nullptr;
  }
  std::vector<ParsedParam> params;
  if (!ParseParams(edited.params, params, messages)) return nullptr;
  auto* formula = new CExpression;
  formula->SetName(name);
  formula->SetKind(edited.kind);
  formula->SetTexts(edited.description, "", "");
  for (const ParsedParam& p : params) {
    auto* value = new CNumericValue;
    value->SetValue(p.value);
    // The usual range is 0 to 1000, widened where the value lies outside it: 5000 gives a maximum
    // of 5000, and -3 a minimum of -3.
    value->SetMinimum(std::min(0.0, p.value));
    value->SetMaximum(std::max(1000.0, p.value));
    value->SetStep(1);
    // Parameters go in before Compile, because the source refers to them by name.
    formula->AddParameter(p.name, value);
  }
  CString source = edited.source;
  source.Trim();
  if (source.IsEmpty()) {
    messages.Add("公式内容为空");
    delete formula;
    return nullptr;
  }
  // Compile returns 0 on success. Its errors land in a list shared by the program, so they are
  // copied out here and then cleared; otherwise they could be taken for the next formula's errors.
  if (formula->Compile(source) != 0) {
    for (int i = 0; i < GetCompileMessageCount(); ++i) {
      const CompileError* error = GetCompileMessage(i);
      CString line;
      line.Format("位置%d: %s", error->position, GetCompileErrorText(error->code));
      if (error->token && IsShownToken(*error->token)) line += " " + *error->token;
      messages.Add(line);
    }
    ClearCompileMessages();
    // A failure that listed no error still gives the user a line to read.
    if (messages.IsEmpty()) messages.Add("公式编译错误");
    delete formula;
    return nullptr;
  }
  return formula;
}

// The given formula stays with the caller, and the map receives a copy of its definition. A null
// map is accepted, so a target without a mirror needs no test at the call.
void PutInto(CFormulaNameMap* map, const CExpression* formula) {
  if (map == nullptr) return;
  const CString key = MakeFormulaKey(formula->GetName(), formula->GetKind());
  if (auto* value = DYNAMIC_DOWNCAST(CExpValue, map->LookupValue(key))) {
    // The value stays in place: charts that found it keep a live formula, compiled anew.
    if (CExpression* held = value->GetExpression()) {
      // What was compiled belongs to the old definition, so it is freed before the definition is
      // replaced.
      value->FreeCompiled();
      // An edited common indicator stays one.
      const BOOL common = held->HasStyle(1);
      // The style is read before this copy because a formula fresh from BuildFormula does not
      // carry it, and it is put back afterwards.
      held->CopyDefinitionFrom(formula);
      if (common) held->AddStyle(1);
      return;
    }
  }
  // Reached when the key is new, or when its value is no CExpValue or holds no expression. In
  // these cases a new value goes in under the key.
  auto* copy = new CExpression;
  copy->SetName(formula->GetName());
  copy->CopyDefinitionFrom(formula);
  auto* value = new CExpValue;
  value->SetHeldObject(copy);
  map->SetAt(key, value);
}

// Writes the form that ParseParams reads, such as "N=9,M1=3". A missing formula or parameter map
// gives an empty text.
CString ParamsText(const CExpression* formula) {
  CString text;
  CFormulaNameMap* params = formula ? formula->GetParameterMap() : nullptr;
  CPtrList* order = params ? params->GetOrderList() : nullptr;
  for (POSITION pos = order ? order->GetHeadPosition() : nullptr; pos;) {
    auto* value = static_cast<CValue*>(order->GetNext(pos));
    CString one;
    // The cast is needed because Format takes its arguments through an ellipsis, where %s expects
    // a plain pointer. The %g leaves off trailing zeros, so 9.0 is shown as 9.
    one.Format("%s=%g", (LPCSTR)params->FindKeyOf(value), value->GetValue(0));
    if (!text.IsEmpty()) text += ",";
    text += one;
  }
  return text;
}

CString VisibleSource(const CExpression* formula) {
  const CString held = formula->GetSource();
  // Cut at the first NUL, since an edit field could show nothing after it anyway.
  return CString(held, (int)strnlen(held, held.GetLength()));
}

void TrackWindow(CWnd* wnd) { OpenWindows().insert(wnd); }
void ForgetWindow(CWnd* wnd) { OpenWindows().erase(wnd); }

// A list box of a dialog, reached through its messages.
struct DlgList {
  HWND dialog;
  int id;
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendDlgItemMessage(dialog, id, message, wParam, lParam);
  }
  void Reset() const { Send(LB_RESETCONTENT); }
  void Add(const CString& text, const void* data = nullptr) const {
    // The box returns the index where the line was put, or a negative number when it failed; the
    // data is attached just in the first case.
    const LRESULT index = Send(LB_ADDSTRING, 0, (LPARAM)(LPCSTR)text);
    if (index >= 0) Send(LB_SETITEMDATA, (WPARAM)index, (LPARAM)data);
  }
  // Gives -1 when nothing is selected, which callers test for before asking for the data.
  int Selected() const { return (int)Send(LB_GETCURSEL); }
  void Select(int index) const { Send(LB_SETCURSEL, (WPARAM)index); }
  int Count() const { return (int)Send(LB_GETCOUNT); }
  void* Data(int index) const { return reinterpret_cast<void*>(Send(LB_GETITEMDATA, (WPARAM)index)); }
};

// ---- the editor

enum : int {
  // Starts well above IDOK and IDCANCEL, which the same dialogs use for their standard buttons.
  IDC_NAME = 1001,
  IDC_DESCRIPTION,
  IDC_KIND,
  IDC_PARAMS,
  IDC_SOURCE,
  IDC_MESSAGES,
  IDC_FORMULAS,
  IDC_CHECK,
  IDC_NEW,
};

// Labels that the code does not address have the id -1. ES_WANTRETURN lets Enter break a line in
// the source field instead of pressing the default button, which would save.
const platform::DialogItem kEditorItems[] = {
    {WC_STATIC, -1, 4, 6, 46, 10, SS_LEFT, "公式列表:"},
    {WC_LISTBOX, IDC_FORMULAS, 4, 18, 124, 220, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, nullptr},
    {WC_BUTTON, IDC_NEW, 4, 242, 46, 14, BS_PUSHBUTTON | WS_TABSTOP, "新建"},
    {WC_STATIC, -1, 136, 6, 40, 10, SS_LEFT, "公式名称:"},
    {WC_EDIT, IDC_NAME, 178, 4, 80, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_UPPERCASE, nullptr},
    {WC_STATIC, IDC_KIND, 268, 6, 60, 10, SS_LEFT, ""},
    {WC_STATIC, -1, 136, 22, 40, 10, SS_LEFT, "公式描述:"},
    {WC_EDIT, IDC_DESCRIPTION, 178, 20, 160, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, nullptr},
    {WC_STATIC, -1, 136, 38, 40, 10, SS_LEFT, "参数:"},
    {WC_EDIT, IDC_PARAMS, 178, 36, 210, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, nullptr},
    {WC_STATIC, -1, 136, 54, 60, 10, SS_LEFT, "公式内容:"},
    {WC_EDIT, IDC_SOURCE, 136, 66, 252, 110,
     WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, nullptr},
    {WC_STATIC, -1, 136, 180, 60, 10, SS_LEFT, "编译信息:"},
    {WC_LISTBOX, IDC_MESSAGES, 136, 192, 252, 46, WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, nullptr},
    {WC_BUTTON, IDC_CHECK, 208, 242, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "测试公式"},
    {WC_BUTTON, IDOK, 270, 242, 56, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "保存"},
    {WC_BUTTON, IDCANCEL, 332, 242, 56, 14, BS_PUSHBUTTON | WS_TABSTOP, "关闭"},
};

const platform::DialogTemplate kEditorTemplate{
    0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 394, 262, "公式编辑器",
    kEditorItems, (int)(sizeof kEditorItems / sizeof kEditorItems[0])};

// The library's dialogs: a modeless one deletes itself once it was shown and is destroyed.
class CLibraryDialog : public CDialog {
 public:
  // Stays false until ShowModeless has created the window. If creation fails, ShowModeless deletes
  // the object itself, and a flag set too early could delete it twice. A modal dialog on the stack
  // must keep it false for good.
  bool m_selfDeleting = false;

 protected:
  // This is the last call the object gets for its window, so it may delete itself here, but
  // nothing may touch a member afterwards.
  void PostNcDestroy() override {
    ForgetWindow(this);
    if (m_selfDeleting) delete this;
  }
};

class CFormulaEditorDlg : public CLibraryDialog {
 public:
  // A kind of 0 means that the caller did not choose, and falls back to the technical indicators.
  CFormulaEditorDlg(const FormulaTarget& target, CString name, int kind)
      : m_target(target), m_name(std::move(name)), m_kind(kind ? kind : FORMULA_KIND_TECH) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    FillList();
    const CString key = MakeFormulaKey(m_name, m_kind);
    // A name that is empty or not in the map leaves null here, and Show then presents blank fields
    // for a new formula.
    CValue* value = m_target.map && !m_name.IsEmpty() ? m_target.map->LookupValue(key) : nullptr;
    Show(value ? value->GetExpression() : nullptr);
    CenterWindow();
    return TRUE;
  }

 protected:
  // The base class is not called, so the editor stays open after a save. The list is filled again
  // because the save may have added a formula or changed a description.
  void OnOK() override {
    CStringArray messages;
    if (SaveEditedFormula(m_target, Read(), messages)) {
      messages.Add("公式已保存");
      FillList();
    }
    ShowMessages(messages);
  }
  // EndDialog would merely hide a modeless dialog; destroying it leads to PostNcDestroy, which
  // deletes the object.
  void OnCancel() override { DestroyWindow(); }

  void OnCheck() {
    CStringArray messages;
    if (CheckEditedFormula(Read(), messages)) messages.Add("编译通过");
    ShowMessages(messages);
  }
  void OnNew() {
    // Set before Show, which takes the kind for blank fields from here. The kind field is a plain
    // label, so a new formula made in the editor is a technical indicator.
    m_kind = FORMULA_KIND_TECH;
    Show(nullptr);
  }
  void OnPick() {
    const DlgList list{m_hWnd, IDC_FORMULAS};
    const int index = list.Selected();
    if (index < 0) return;
    // The pointer is compared before anything is read through it, as its formula may be gone by
    // now.
    auto* formula = static_cast<CExpression*>(list.Data(index));
    // Only formulas still in the map: the list may be older than the map.
    for (CExpression* known : ListFormulas(m_target.map))
      if (known == formula) {
        m_kind = formula->GetKind();
        Show(formula);
        return;
      }
  }

  DECLARE_MESSAGE_MAP()

 private:
  void FillList() {
    const DlgList list{m_hWnd, IDC_FORMULAS};
    list.Reset();
    for (CExpression* formula : ListFormulas(m_target.map))
      list.Add(formula->GetName() + " " + formula->GetDescription(), formula);
  }
  void Show(const CExpression* formula) {
    EditedFormula shown = formula ? DescribeFormula(formula) : EditedFormula{};
    if (!formula) shown.kind = (BYTE)m_kind;
    SetDlgItemText(IDC_NAME, shown.name);
    SetDlgItemText(IDC_DESCRIPTION, shown.description);
    SetDlgItemText(IDC_PARAMS, shown.params);
    CString source = shown.source;
    // Puts each statement on a line of its own; the break after the last one is trimmed off again.
    // Read undoes this.
    source.Replace(";", ";\r\n");
    source.TrimRight();
    SetDlgItemText(IDC_SOURCE, source);
    SetDlgItemText(IDC_KIND, KindName(shown.kind));
    // An empty array clears messages that belonged to the formula shown before.
    ShowMessages(CStringArray());
  }
  EditedFormula Read() {
    EditedFormula edited;
    GetDlgItemText(IDC_NAME, edited.name);
    GetDlgItemText(IDC_DESCRIPTION, edited.description);
    GetDlgItemText(IDC_PARAMS, edited.params);
    GetDlgItemText(IDC_SOURCE, edited.source);
    // The lines shown after each ';' go; a line broken elsewhere is a blank to the parser.
    edited.source.Replace(";\r\n", ";");
    // Must follow the replacement above: done first, it would turn each ";\r\n" into "; " and
    // leave blanks that were not in the source.
    edited.source.Replace("\r\n", " ");
    // Comes from the member, not from the dialog, where the kind is just a label.
    edited.kind = (BYTE)m_kind;
    return edited;
  }
  void ShowMessages(const CStringArray& messages) {
    const DlgList list{m_hWnd, IDC_MESSAGES};
    list.Reset();
    for (INT_PTR i = 0; i < messages.GetSize(); ++i) list.Add(messages[i]);
  }

  FormulaTarget m_target;
  CString m_name;
  int m_kind;
};

BEGIN_MESSAGE_MAP(CFormulaEditorDlg, CLibraryDialog)
  ON_BN_CLICKED(IDC_CHECK, OnCheck)
  ON_BN_CLICKED(IDC_NEW, OnNew)
  ON_LBN_SELCHANGE(IDC_FORMULAS, OnPick)
END_MESSAGE_MAP()

// ---- the tree

class CFormulaTree : public CTreeCtrl {
 public:
  CFormulaTree(CFormulaNameMap* map, HWND answerTo) : m_map(map), m_answerTo(answerTo) {}

  // Needs the window to exist already. Kinds without formulas get no group row.
  void Fill() {
    DeleteAllItems();
    for (int kind : {FORMULA_KIND_TECH, FORMULA_KIND_EXPLORER, FORMULA_KIND_SYSTEM, FORMULA_KIND_KCOLOR}) {
      const std::vector<CExpression*> formulas = ListFormulas(m_map, kind);
      if (formulas.empty()) continue;
      HTREEITEM group = InsertItem(KindName(kind));
      for (CExpression* formula : formulas) {
        HTREEITEM item = InsertItem(formula->GetName() + " " + formula->GetDescription(), group);
        // Group rows receive no data, which is how a double-click tells them from formulas.
        SetItemData(item, (DWORD_PTR)formula);
      }
      Expand(group, TVE_EXPAND);
    }
  }

 bool m_selfDeleting = false;

 protected:
  void PostNcDestroy() override {
    ForgetWindow(this);
    if (m_selfDeleting) delete this;
  }
  void OnDoubleClick(NMHDR*, LRESULT* result) {
    *result = 0;
    HTREEITEM item = GetSelectedItem();
    auto* formula = item ? reinterpret_cast<CExpression*>(GetItemData(item)) : nullptr;
    if (!formula) return;
    for (CExpression* known : ListFormulas(m_map))
      if (known == formula) {
        // The scope lives on the stack, which works because SendMessage returns after the receiver
        // has finished. The receiver has to copy whatever it wants to keep.
        StockScope scope;
        scope.SetName(formula->GetName());
        // If the window to answer is missing or already destroyed, the tree's parent gets the
        // message instead.
        const HWND to = ::IsWindow(m_answerTo) ? m_answerTo : ::GetParent(m_hWnd);
        if (to) ::SendMessage(to, g_nMsgCompileDragData, 0x1003, (LPARAM)&scope);
        return;
      }
  }

  DECLARE_MESSAGE_MAP()

 private:
  CFormulaNameMap* m_map;
  HWND m_answerTo;
};

BEGIN_MESSAGE_MAP(CFormulaTree, CTreeCtrl)
  ON_NOTIFY_REFLECT(NM_DBLCLK, OnDoubleClick)
END_MESSAGE_MAP()

// ---- the chooser

enum : int { IDC_CHOICES = 1101 };

const platform::DialogItem kChooserItems[] = {
    {WC_LISTBOX, IDC_CHOICES, 4, 4, 192, 150, WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, nullptr},
    {WC_BUTTON, IDOK, 84, 158, 52, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 144, 158, 52, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
};

const platform::DialogTemplate kChooserTemplate{
    0, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 200, 176, "选择公式",
    kChooserItems, (int)(sizeof kChooserItems / sizeof kChooserItems[0])};

// Serves two uses. Run modally it leaves the choice in m_chosen for ChooseFormula; run modeless it
// sends the choice to the window m_answerTo.
class CFormulaChooserDlg : public CLibraryDialog {
 public:
  CFormulaChooserDlg(CFormulaNameMap* map, CString title, int kind, WPARAM command, HWND answerTo, bool modal)
      : m_map(map), m_title(std::move(title)), m_kind(kind), m_command(command), m_answerTo(answerTo), m_modal(modal) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    if (!m_title.IsEmpty()) SetWindowText(m_title);
    const DlgList list{m_hWnd, IDC_CHOICES};
    for (CExpression* formula : ListFormulas(m_map, m_kind))
      list.Add(formula->GetName() + " " + formula->GetDescription(), formula);
    // The first line is selected at once, so Enter picks it without a click.
    if (list.Count() > 0) list.Select(0);
    CenterWindow();
    return TRUE;
  }

  CExpression* m_chosen = nullptr;

  // Modal choosers do not match, since their answer goes back through ChooseFormula and not by
  // message.
  bool Answers(HWND answerTo, WPARAM command) const { return !m_modal && m_answerTo == answerTo && m_command == command; }

 protected:
  void OnOK() override {
    const DlgList list{m_hWnd, IDC_CHOICES};
    const int index = list.Selected();
    // Pressing OK with nothing selected counts as a cancel.
    CExpression* chosen = index >= 0 ? static_cast<CExpression*>(list.Data(index)) : nullptr;
    Finish(chosen);
  }
  void OnCancel() override { Finish(nullptr); }
  void OnDoubleClick() { OnOK(); }

  DECLARE_MESSAGE_MAP()

 private:
  void Finish(CExpression* chosen) {
    m_chosen = chosen;
    if (m_modal) {
      EndDialog(chosen ? IDOK : IDCANCEL);
      return;
    }
    // The members are copied because DestroyWindow deletes this object; after that call only the
    // locals may be used.
    const HWND to = m_answerTo;
    // A cancel is reported as the negated command with a null formula: command 7 answers as -7.
    // The cast to INT_PTR makes the negation a signed one.
    const WPARAM command = chosen ? m_command : (WPARAM)(-(INT_PTR)m_command);
    DestroyWindow();
    // Sent after the window is gone, so the receiver can open a new chooser for the same command
    // from its handler.
    if (::IsWindow(to)) ::SendMessage(to, g_nMsgCompileData, command, (LPARAM)chosen);
  }

  CFormulaNameMap* m_map;
  CString m_title;
  int m_kind;
  WPARAM m_command;
  HWND m_answerTo;
  bool m_modal;
};

BEGIN_MESSAGE_MAP(CFormulaChooserDlg, CLibraryDialog)
  ON_LBN_DBLCLK(IDC_CHOICES, OnDoubleClick)
END_MESSAGE_MAP()

// A modeless dialog of the library, shown; it deletes itself when destroyed.
HWND ShowModeless(CLibraryDialog* dialog, const platform::DialogTemplate& dialogTemplate, HWND owner) {
  // On failure the object is deleted here, and the caller gets a null handle.
  if (!dialog->CreateIndirect(&dialogTemplate, owner ? CWnd::FromHandle(owner) : nullptr)) {
    delete dialog;
    return nullptr;
  }
  dialog->m_selfDeleting = true;
  TrackWindow(dialog);
  dialog->ShowWindow(SW_SHOW);
  return dialog->m_hWnd;
}

}  // namespace

EditedFormula DescribeFormula(const CExpression* formula) {
  EditedFormula edited;
  if (!formula) return edited;
  edited.name = formula->GetName();
  edited.kind = formula->GetKind();
  edited.description = formula->GetDescription();
  edited.params = ParamsText(formula);
  edited.source = VisibleSource(formula);
  return edited;
}

BOOL CheckEditedFormula(const EditedFormula& edited, CStringArray& messages) {
  CExpression* formula = BuildFormula(edited, messages);
  // Deleting null does nothing, so a failed build needs no branch of its own.
  delete formula;
  return formula != nullptr;
}

// The texts are checked and compiled before a map is touched, so a faulty formula changes nothing.
// The file is written last.
BOOL SaveEditedFormula(const FormulaTarget& target, const EditedFormula& edited, CStringArray& messages) {
  if (target.map == nullptr) {
    messages.Add("公式库未装入");
    return FALSE;
  }
  CExpression* formula = BuildFormula(edited, messages);
  if (formula == nullptr) return FALSE;
  PutInto(target.map, formula);
  // With the mirror being the same map, a second pass would replace the formula just stored once
  // more.
  if (target.mirror != target.map) PutInto(target.mirror, formula);
  delete formula;
  if (!SaveFormulaStore(target.map, target.packPath.IsEmpty() ? nullptr : (LPCSTR)target.packPath)) {
    // At this point the maps already hold the new formula; FALSE says that the file does not.
    messages.Add("公式文件写入失败");
    return FALSE;
  }
  return TRUE;
}

HWND OpenFormulaEditor(HWND owner, const FormulaTarget& target, LPCSTR name, int kind) {
  return ShowModeless(new CFormulaEditorDlg(target, name ? CString(name) : CString(), kind), kEditorTemplate, owner);
}

// The tree is created with an empty rectangle, so the owner has to give it a size. It is filled
// after creation, as the items live in the window.
HWND OpenFormulaTree(HWND owner, CFormulaNameMap* map, HWND answerTo) {
  if (!::IsWindow(owner)) return nullptr;
  auto* tree = new CFormulaTree(map, answerTo);
  if (!tree->Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                    CRect(0, 0, 0, 0), CWnd::FromHandle(owner), 0x5A01)) {
    delete tree;
    return nullptr;
  }
  tree->m_selfDeleting = true;
  TrackWindow(tree);
  tree->Fill();
  return tree->m_hWnd;
}

HWND OpenFormulaChooser(HWND owner, CFormulaNameMap* map, LPCSTR title, int kind, WPARAM command, HWND answerTo) {
  // A chooser already open for the same answer comes to the front: a second one would answer twice.
  for (CWnd* wnd : OpenWindows())
    if (auto* open = dynamic_cast<CFormulaChooserDlg*>(wnd); open && open->Answers(answerTo, command) && ::IsWindow(open->m_hWnd)) {
      // The open chooser keeps its first title and list; the arguments of this call do not change
      // them.
      open->ShowWindow(SW_SHOW);
      open->SetActiveWindow();
      return open->m_hWnd;
    }
  return ShowModeless(new CFormulaChooserDlg(map, title ? CString(title) : CString(), kind, command, answerTo, false),
                      kChooserTemplate, owner);
}

// The dialog lives on the stack of this call. Finish stores the choice before it ends the dialog,
// so it can be read once DoModal returns. The formula still belongs to the map.
CExpression* ChooseFormula(HWND owner, CFormulaNameMap* map, LPCSTR title, int kind) {
  CFormulaChooserDlg dialog(map, title ? CString(title) : CString(), kind, 0, nullptr, true);
  if (!dialog.InitModalIndirect(&kChooserTemplate, owner ? CWnd::FromHandle(owner) : nullptr)) return nullptr;
  return dialog.DoModal() == IDOK ? dialog.m_chosen : nullptr;
}

void CloseFormulaWindows() {
  // Works on a copy because destroying a window erases it from the set through PostNcDestroy,
  // which would break a loop over the set itself.
  const std::set<CWnd*> windows = OpenWindows();
  // Closing one window can take others with it and delete their objects. Each pointer is therefore
  // looked up in the live set before it is followed.
  for (CWnd* wnd : windows)
    if (OpenWindows().count(wnd) && ::IsWindow(wnd->m_hWnd)) wnd->DestroyWindow();
  OpenWindows().clear();
}

}  // namespace ruzizev
