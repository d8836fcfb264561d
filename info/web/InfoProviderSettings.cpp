/*
 * Runs two settings dialogs, one for information providers and one for browser associations, on
 * templates registered from the tables below. Both keep their data in the profile at
 * InfoProfilePath, while the provider names come from "infopath.ini". The provider dialog writes
 * when OK is pressed; the association dialog also writes while open, through its add and delete
 * buttons. A request flag and a refresh of the active chart page stand apart from the dialogs.
 */
#include "info/web/InfoProviderSettings.h"

#include "chartbase/QvDrawObj.h"
#include "chartbase/QvViewObj.h"
#include "chartbase/SettingsFiles.h"
#include "foundation/IniAccess.h"
#include "foundation/InfoPaths.h"
#include "foundation/ProgramPaths.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ChartPageOps.h"
#include "pages/PageFrameLink.h"
#include "uikit/TevMessageBox.h"
#include "win32/Resources.h"

namespace {

// Reads as allowed until SetRequestPumpFlag clears it.
volatile int g_requestPumpFlag = 1;

constexpr char kProviderSection[] = "资讯商配置";
constexpr char kRelationSection[] = "浏览器关联打开";
constexpr DWORD kProviderDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER;

const platform::DialogItem kProviderItems[] = {
    {WC_STATIC, -1, 7, 5, 160, 8, SS_LEFT, "选择要阅读哪些公司的资讯信息"},
    {"SysListView32", IDC_ZIXUN_PROVIDERS, 7, 15, 160, 79,
     LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SORTASCENDING | WS_BORDER | WS_VSCROLL | WS_TABSTOP, ""},
    {WC_STATIC, -1, 172, 5, 60, 8, SS_LEFT, "要阅读哪家公司的资讯信息"},
    {WC_COMBOBOX, IDC_ZIXUN_CURRENT, 172, 15, 60, 80, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDOK, 180, 60, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 180, 80, 50, 14, WS_TABSTOP, "取消"},
};

const platform::DialogItem kRelationItems[] = {
    {WC_STATIC, -1, 7, 9, 40, 8, SS_LEFT, "关联名称:"},
    {WC_COMBOBOX, IDC_RELATION_NAME, 50, 7, 110, 80, CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_BUTTON, IDC_RELATION_ADD, 166, 6, 22, 14, WS_TABSTOP, "加"},
    {WC_BUTTON, IDC_RELATION_DELETE, 192, 6, 22, 14, WS_TABSTOP, "删"},
    {WC_STATIC, -1, 7, 31, 40, 8, SS_LEFT, "关联字串:"},
    {WC_EDIT, IDC_RELATION_TEXT, 50, 29, 164, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
    {WC_STATIC, -1, 7, 52, 207, 20, SS_LEFT, "注：关联字串可用%s代替当前的代码。"},
    {WC_BUTTON, IDOK, 108, 86, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 164, 86, 50, 14, WS_TABSTOP, "取消"},
};

// Both constructors call this inside the base class argument, so the templates exist before the
// base class receives the id. The two are registered together, so finding the first one stands for
// both.
void RegisterProviderTemplates() {
  if (platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_ZIXUN_SETTING))) return;
  static const platform::DialogTemplate templates[] = {
      {IDD_ZIXUN_SETTING, kProviderDialogStyle, 0, 0, 236, 101, "资讯配置", kProviderItems, (int)std::size(kProviderItems), "宋体", 9},
      {IDD_IE_RELATION, kProviderDialogStyle, 0, 0, 222, 108, "设置", kRelationItems, (int)std::size(kRelationItems), "宋体", 9},
  };
  platform::RegisterDialogTemplates(templates);
}

// The default of 1 makes a provider without an entry appear checked.
int ProviderProfileInt(LPCSTR name) {
  return (int)::GetPrivateProfileInt(kProviderSection, name, 1, InfoProfilePath());
}

// The name is the key, so writing a known name replaces its text.
void WriteRelation(const CString& name, const CString& text) {
  ::WritePrivateProfileString(kRelationSection, name, text, InfoProfilePath());
}

}  // namespace

CString InfoProfilePath() { return GetProfileIniPath(); }

BOOL GetRequestPumpFlag() { return g_requestPumpFlag; }
void SetRequestPumpFlag(BOOL allowed) { g_requestPumpFlag = allowed; }

// ---- providers

IMPLEMENT_DYNAMIC(CQvDlgZiXunSetting, CTevBaseDialog)

CQvDlgZiXunSetting::CQvDlgZiXunSetting(CWnd* parent) : CTevBaseDialog((RegisterProviderTemplates(), (UINT)IDD_ZIXUN_SETTING), parent) {}

BOOL CQvDlgZiXunSetting::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_providers.SubclassDlgItem(IDC_ZIXUN_PROVIDERS, this);
  m_current.SubclassDlgItem(IDC_ZIXUN_CURRENT, this);
  // The style has to be on before SetCheck below, because the list keeps check marks as state
  // images that come with it.
  m_providers.SetExtendedStyle(m_providers.GetExtendedStyle() | LVS_EX_CHECKBOXES);
  CRect client;
  m_providers.GetClientRect(client);
  // A report list shows no rows without a column, even with its header hidden.
  m_providers.InsertColumn(0, "", LVCFMT_LEFT, client.Width());
  CStringArray names;
  // FALSE does not close the dialog. Both lists stay empty, and OnOK then finds nothing to write.
  if (!ReadProfileSectionKeys(nullptr, names, GetSpecialPath(SF_SETTING) + "infopath.ini")) return FALSE;
  for (INT_PTR i = names.GetSize() - 1; i >= 0; --i) {
    // The list sorts itself, so the row returned can differ from the one asked for: with "B"
    // present, "A" asks for row 1 and gets row 0. The check mark must use the returned row.
    const int row = m_providers.InsertItem(m_providers.GetItemCount(), names[i]);
    m_providers.SetCheck(row, ProviderProfileInt(names[i]) != 0);
    m_current.AddString(names[i]);
  }
  // This matches by prefix. When nothing matches, the combo has no selection and OnOK leaves the
  // saved server alone.
  m_current.SelectString(-1, GetCurrentInfoServer());
  return TRUE;
}

void CQvDlgZiXunSetting::OnOK() {
  // Unchecked providers are written as "0" rather than removed, since a missing entry reads as
  // checked.
  for (int row = 0; row < m_providers.GetItemCount(); ++row)
    ::WritePrivateProfileString(kProviderSection, m_providers.GetItemText(row, 0), m_providers.GetCheck(row) ? "1" : "0",
                                InfoProfilePath());
  if (m_current.GetCurSel() >= 0) {
    CString name;
    m_current.GetLBText(m_current.GetCurSel(), name);
    SaveInfoServerSelection(name, TRUE);
  }
  CTevBaseDialog::OnOK();
}

BOOL RunInfoProviderSettings(CWnd* parent) {
  CQvDlgZiXunSetting dialog(parent);
  // By the time this returns TRUE, OnOK has already written the settings.
  return dialog.DoModal() == IDOK;
}

// ---- browser associations

IMPLEMENT_DYNAMIC(CQvIERelationStrSetDlg, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CQvIERelationStrSetDlg, CTevBaseDialog)
  ON_BN_CLICKED(IDC_RELATION_ADD, OnAdd)
  ON_BN_CLICKED(IDC_RELATION_DELETE, OnDelete)
  ON_CBN_SELCHANGE(IDC_RELATION_NAME, OnNameChange)
END_MESSAGE_MAP()

CQvIERelationStrSetDlg::CQvIERelationStrSetDlg(CWnd* parent)
    : CTevBaseDialog((RegisterProviderTemplates(), (UINT)IDD_IE_RELATION), parent) {}

BOOL CQvIERelationStrSetDlg::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The relation handed in is optional. A complete one is saved before the names are read, so that
  // it appears in the list too.
  if (m_pRelation) {
    SetDlgItemText(IDC_RELATION_NAME, m_pRelation->name);
    SetDlgItemText(IDC_RELATION_TEXT, m_pRelation->text);
    if (!m_pRelation->name.IsEmpty() && !m_pRelation->text.IsEmpty()) WriteRelation(m_pRelation->name, m_pRelation->text);
  }
  CStringArray names;
  ReadProfileSectionKeys(kRelationSection, names, InfoProfilePath());
  auto* combo = (CComboBox*)GetDlgItem(IDC_RELATION_NAME);
  for (INT_PTR i = 0; combo && i < names.GetSize(); ++i) combo->AddString(names[i]);
  return FALSE;
}

void CQvIERelationStrSetDlg::OnNameChange() {
  auto* combo = (CComboBox*)GetDlgItem(IDC_RELATION_NAME);
  if (!combo || combo->GetCurSel() < 0) return;
  CString name;
  // The name comes from the list because the edit part still holds the old text when this
  // notification arrives.
  combo->GetLBText(combo->GetCurSel(), name);
  char text[1024] = {};
  ::GetPrivateProfileString(kRelationSection, name, "", text, sizeof text, InfoProfilePath());
  SetDlgItemText(IDC_RELATION_TEXT, text);
}

void CQvIERelationStrSetDlg::OnAdd() {
  CString name, text;
  GetDlgItemText(IDC_RELATION_NAME, name);
  GetDlgItemText(IDC_RELATION_TEXT, text);
  if (name.IsEmpty()) {
    TevMessageBox(m_hWnd, "\"关联名称\"不能为空!", "提示", MB_OK | MB_ICONINFORMATION);
    GetDlgItem(IDC_RELATION_NAME)->SetFocus();
    return;
  }
  // An empty text is refused; OnNameChange would show it just like a missing entry.
  if (text.IsEmpty()) {
    TevMessageBox(m_hWnd, "\"关联字串\"不能为空!", "提示", MB_OK | MB_ICONINFORMATION);
    GetDlgItem(IDC_RELATION_TEXT)->SetFocus();
    return;
  }
  WriteRelation(name, text);
  TevMessageBox(m_hWnd, "加入成功!", "提示", MB_OK | MB_ICONINFORMATION);
}

void CQvIERelationStrSetDlg::OnDelete() {
  auto* combo = (CComboBox*)GetDlgItem(IDC_RELATION_NAME);
  const int selected = combo ? combo->GetCurSel() : -1;
  // Only an entry selected in the list is deleted; with a name that was merely typed, the fields
  // are just cleared. The name is read first because the index no longer points to it after
  // DeleteString, and the null value removes the key from the profile.
  if (selected >= 0) {
    CString name;
    combo->GetLBText(selected, name);
    ::WritePrivateProfileString(kRelationSection, name, nullptr, InfoProfilePath());
    combo->DeleteString((UINT)selected);
  }
  SetDlgItemText(IDC_RELATION_NAME, "");
  SetDlgItemText(IDC_RELATION_TEXT, "");
}

void CQvIERelationStrSetDlg::OnOK() {
  // The caller's relation receives both fields even when they are empty, but only a complete pair
  // goes to the profile. Without a relation OK saves nothing, and OnAdd is the way to store one.
  // The fields are read before the base class ends the dialog.
  if (m_pRelation) {
    GetDlgItemText(IDC_RELATION_NAME, m_pRelation->name);
    GetDlgItemText(IDC_RELATION_TEXT, m_pRelation->text);
    if (!m_pRelation->name.IsEmpty() && !m_pRelation->text.IsEmpty()) WriteRelation(m_pRelation->name, m_pRelation->text);
  }
  CTevBaseDialog::OnOK();
}

// ---- the technical-analysis figure of the active page

void RefreshActiveInfoPage() {
  // Each lookup may yield null, so nothing happens when another kind of frame or view is active or
  // the pane lacks the chart operations.
  auto* frame = DYNAMIC_DOWNCAST(CQvChildFrame, GetActivePageFrameWnd());
  auto* host = frame ? dynamic_cast<CQvViewObj*>(frame->GetDataView()) : nullptr;
  if (auto* ops = host ? dynamic_cast<CKLinePageOps*>(host->GetKLinePane(4)) : nullptr) ops->SyncCursorBar(0, -1);
}
