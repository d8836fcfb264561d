/*
 * Builds and runs the system settings sheet and moves option values between the option items in
 * the public data and the controls of the option pages. The sheet records each page with its id
 * and flags, to find the start page and to know what to delete. An option's key is also the id of
 * its control: LoadControls fills the controls by it, and OnOK validates, stores and then
 * refreshes the windows. RunSystemSettingsSheet shows the whole set of pages, EditOptionItemAlone
 * a single page for one option.
 */
#include "settings/SystemSetProSheet.h"

#include "app/MainFrm.h"
#include "chartbase/PublicData.h"
#include "chartbase/SettingsFiles.h"
#include "pageframe/QvChildFrame.h"
#include "settings/CommonTechSetDlg.h"
#include "settings/TechUnionDlg.h"
#include "settings/DlgAddExpPro.h"
#include "settings/DlgColorSetting.h"
#include "settings/KeyboardSet.h"
#include "settings/SettingsPageHooks.h"
#include "settings/SettingsTemplates.h"
#include "settings/TemplateStore.h"
#include "win32/Dialogs.h"

// ---- sheet

IMPLEMENT_DYNAMIC(CSystemSetProSheet, CQvPropertySheetBase)

CSystemSetProSheet::CSystemSetProSheet(LPCSTR caption, CWnd* parent, UINT firstPage)
    : CQvPropertySheetBase(caption, parent, firstPage) {
  // Takes away the Apply button; the flag has to be set before the sheet window is created.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  RegisterSettingsTemplates();
}

// Ownership follows the records: pages added with PAGE_NOT_OWNED stay with the caller, the others
// are deleted here. m_pages is emptied first so that the base destructor meets no deleted page.
CSystemSetProSheet::~CSystemSetProSheet() {
  // The base sheet lets go of its pages first: the ones owned here are deleted below.
  for (int i = 0; i < GetPageCount(); ++i) GetPage(i)->m_pSheet = nullptr;
  m_pages.RemoveAll();
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
    if (!(m_records[i].flags & PAGE_NOT_OWNED)) delete m_records[i].page;
  m_records.RemoveAll();
}

void CSystemSetProSheet::AddPage(CPropertyPage* page, int pageId, int flags) {
  if (!page) return;
  m_records.Add(PageRecord{flags, page, pageId});
  CQvPropertySheetBase::AddPage(page);
}

// The pages sit in the tab strip's display area, so the strip keeps the height the pages need
// (the base sheet's compact strip would leave them no room).
BOOL CSystemSetProSheet::OnInitDialog() {
  m_skinMap.SkinChildren(m_hWnd);
  const BOOL result = CPropertySheet::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  return result;
}

CPropertyPage* CSystemSetProSheet::FindPageById(int pageId) const {
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i].pageId == pageId) return m_records[i].page;
  return nullptr;
}

// A value from 0 up to the page count less one is an index, any other a page id. With nine pages,
// 3 is the fourth page, and a page id below 9 could not be reached.
BOOL CSystemSetProSheet::SelectStartPage(int indexOrId) {
  CPropertyPage* page = nullptr;
  if (indexOrId >= 0 && indexOrId < m_records.GetSize())
    page = m_records[indexOrId].page;
  else
    page = FindPageById(indexOrId);
  if (!page) return FALSE;
  const int index = GetPageIndex(page);
  if (index < 0) return FALSE;
  // Before the window exists the sheet opens on it; afterwards it turns to it.
  if (!::IsWindow(m_hWnd)) m_psh.nStartPage = (UINT)index;
  return SetActivePage(index);
}

// ---- option page

namespace system_set_page_detail {

// The range of an option's key tells the kind of its control. The ranges join without gaps: 21
// numbers each for edits, combo boxes and check boxes, then 11 for hot keys.
enum : int {
  kFirstEdit = 26165, kLastEdit = 26185,
  kFirstCombo = 26186, kLastCombo = 26206,
  kFirstCheck = 26207, kLastCheck = 26227,
  kFirstHotKey = 26228, kLastHotKey = 26238,
};
constexpr int kAutoPageSeconds = 26165, kMultiDays = 26170, kMultiMinutes = 26172, kTipLines = 26175,
              kTipDelay = 26176, kFastestSiteSeconds = 26178;

struct Bounds {
  int control;
  long low, high;
  LPCSTR fallback;
};
// A value out of bounds is replaced by the fallback, not by the nearest limit: a tip delay of
// 70000 becomes 800. Text that is no number reads as 0, which is below each lower limit, and falls
// back too.
const Bounds kBounds[] = {
    {kTipLines, 1, 65535, "10"},
    {kTipDelay, 100, 65535, "800"},
    {kAutoPageSeconds, 1, 65535, "1"},
    {kMultiDays, 1, 65535, "10"},
};

bool InRange(int id, int first, int last) { return id >= first && id <= last; }

}  // namespace system_set_page_detail
using namespace system_set_page_detail;

IMPLEMENT_DYNAMIC(CSystemSetPage, CQvPropertyPageBase)

CSystemSetPage::CSystemSetPage(CWnd* frame) : CSystemSetPage(IDD_SETTINGS_BASIC, frame) {}

CSystemSetPage::CSystemSetPage(UINT templateId, CWnd* frame) : CQvPropertyPageBase(templateId, frame) {
  RegisterSettingsTemplates();
}

BOOL CSystemSetPage::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  LoadControls();
  return TRUE;
}

BOOL CSystemSetPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A command with lParam 0 comes from no control. Reloading overwrites edits on the page that are
  // not yet stored.
  if (LOWORD(wParam) == ID_RELOAD_OPTIONS && lParam == 0) {
    LoadControls();
    return TRUE;
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

void CSystemSetPage::LoadControls() {
  CPtrArray& options = GetPublicData()->GetOptionItems();
  for (INT_PTR i = options.GetSize() - 1; i >= 0; --i) {
    auto* option = static_cast<COptionItem*>(options[i]);
    if (!option || option->kind != COptionItem::KIND_VALUE) continue;
    const int id = option->key;
    CWnd* control = GetDlgItem(id);
    // The basic and the advanced page both run through all options; one whose control is not on
    // this page is passed over.
    if (!control) continue;
    if (InRange(id, kFirstEdit, kLastEdit)) {
      control->SetWindowText(option->text);
    } else if (InRange(id, kFirstCombo, kLastCombo)) {
      control->SetWindowText(option->text);
      // A drop-down list ignores SetWindowText, so its text stays empty and the entry is selected
      // by search instead. CB_FINDSTRING matches by prefix.
      if (control->GetWindowTextLength() == 0 && !option->text.IsEmpty()) {
        const LRESULT found = control->SendMessage(CB_FINDSTRING, 0, (LPARAM)(LPCSTR)option->text);
        if (found != CB_ERR) control->SendMessage(CB_SETCURSEL, (WPARAM)found);
      }
    } else if (InRange(id, kFirstCheck, kLastCheck)) {
      control->SendMessage(BM_SETCHECK, (WPARAM)atol(option->text));
    } else if (InRange(id, kFirstHotKey, kLastHotKey)) {
      const long value = atol(option->text);
      // Stored values hold the key in bits 0 to 7 and the modifiers in bits 16 to 23; the control
      // wants the modifiers in bits 8 to 15. So 131137 (0x20041) becomes 0x0241, Ctrl+A, and
      // StoreControls turns it back.
      const WORD key = (WORD)((value & 0xFF) | (((value >> 16) & 0xFF) << 8));
      control->SendMessage(HKM_SETHOTKEY, key);
    }
  }
}

// 17 gives 15; 4, 0 and negative numbers give 5.
int CSystemSetPage::NormaliseMultiMinutes(int minutes) {
  if (minutes < 5) return 5;
  return minutes - minutes % 5;
}

void CSystemSetPage::ValidateControls() {
  for (const Bounds& bounds : kBounds) {
    CWnd* control = GetDlgItem(bounds.control);
    if (!control) continue;
    CString text;
    control->GetWindowText(text);
    const long value = atol(text);
    if (value < bounds.low || value > bounds.high) control->SetWindowText(bounds.fallback);
  }
  // Minutes that are no multiple of five go down to the one below, never to a fifth of themselves.
  if (CWnd* control = GetDlgItem(kMultiMinutes)) {
    CString text;
    control->GetWindowText(text);
    CString normal;
    normal.Format("%d", NormaliseMultiMinutes(atoi(text)));
    if (normal != text) control->SetWindowText(normal);
  }
}

void CSystemSetPage::StoreControls() {
  CPublicData* settings = GetPublicData();
  CPtrArray& options = settings->GetOptionItems();
  for (INT_PTR i = options.GetSize() - 1; i >= 0; --i) {
    auto* option = static_cast<COptionItem*>(options[i]);
    if (!option || option->kind != COptionItem::KIND_VALUE) continue;
    const int id = option->key;
    CWnd* control = GetDlgItem(id);
    if (!control) continue;
    CString value;
    if (InRange(id, kFirstEdit, kLastEdit) || InRange(id, kFirstCombo, kLastCombo)) {
      control->GetWindowText(value);
    } else if (InRange(id, kFirstCheck, kLastCheck)) {
      value.Format("%i", (int)control->SendMessage(BM_GETCHECK));
    } else if (InRange(id, kFirstHotKey, kLastHotKey)) {
      const DWORD key = (DWORD)control->SendMessage(HKM_GETHOTKEY);
      value.Format("%d", (int)(((key >> 8) & 0xFF) * 65536 + (key & 0xFF)));
    } else {
      continue;
    }
    // Two of the options are also kept as plain numbers in the profile ini, where empty text
    // becomes 0; the option item gets the text as it is.
    CString number;
    number.Format("%d", atoi(value));
    if (id == kMultiDays) ::WritePrivateProfileString("多日线天数", "多日线天数", number, GetProfileIniPath());
    if (id == kFastestSiteSeconds)
      ::WritePrivateProfileString("通讯测试时间", "自动连接测试最长等待时间", number, GetProfileIniPath());
    SaveOptionItem(option, TEMPLATE_OPTIONS, value);
  }
}

void CSystemSetPage::OnOK() {
  // The order counts: validation rewrites the controls that StoreControls reads, and the refresh
  // and the hot key registration come after the new values are stored.
  ValidateControls();
  StoreControls();
  RefreshAllWindowsWithSettings();
  if (CMainFrame* main = GetMainFrame()) main->RegisterQuickHideHotKey();
  CQvPropertyPageBase::OnOK();
}

void CSystemSetPage::OnCancel() {
  RefreshAllWindowsWithSettings();
  CQvPropertyPageBase::OnCancel();
}

void RefreshAllWindowsWithSettings() {
  if (GetActivePageFrame()) ApplyDisplaySettingsToAllWindows();
}

// ---- the sheet as the settings command builds it


void AddSystemSettingsPages(CSystemSetProSheet& sheet, CQvChildFrame* frame) {
  SettingsPageHooks& hooks = GetSettingsPageHooks();
  sheet.AddPage(new CDlgColorSetting(IDD_SETTINGS_COLORS, frame, CDlgColorSetting::KIND_COLORS), IDD_SETTINGS_COLORS, 0);
  sheet.AddPage(new CDlgColorSetting(IDD_SETTINGS_FONTS, frame, CDlgColorSetting::KIND_FONTS), IDD_SETTINGS_FONTS, 0);
  sheet.AddPage(new CSystemSetPage(frame), IDD_SETTINGS_BASIC, 0);
  sheet.AddPage(new CSystemSetPage(IDD_SETTINGS_ADVANCED, frame), IDD_SETTINGS_ADVANCED, 0);
  // Without the hook the page is left out and the later ones move up: the external page then has
  // index 4 instead of 5. Page ids do not shift, so a start page given by id stays the same.
  if (hooks.createRealTimeInfoPage)
    sheet.AddPage(hooks.createRealTimeInfoPage(frame), IDD_SETTINGS_REALTIME_INFO, 0);
  sheet.AddPage(new CDlgAddExpPro(frame), IDD_SETTINGS_EXTERNAL, 0);
  sheet.AddPage(new CCommonTechSetDlg(frame), IDD_SETTINGS_COMMON_INDICATORS, 0);
  sheet.AddPage(new CTechUnionDlg(frame), IDD_SETTINGS_INDICATOR_GROUPS, 0);
  sheet.AddPage(new CKeyboardSet, IDD_SETTINGS_KEYBOARD, 0);
}

INT_PTR RunSystemSettingsSheet(CQvChildFrame* frame, int start) {
  CSystemSetProSheet sheet("系统设置", AfxGetMainWnd(), 0);
  AddSystemSettingsPages(sheet, frame);
  sheet.SelectStartPage(start);
  return sheet.DoModal();
}

BOOL EditOptionItemAlone(int optionId) {
  COptionItem* option = GetPublicData()->GetOptionItemAt(optionId);
  if (!option || option->kind != COptionItem::KIND_VALUE) return FALSE;
  // The option shows on the page whose template has its control.
  RegisterSettingsTemplates();
  const platform::DialogTemplate* basic = platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_SETTINGS_BASIC));
  BOOL onBasic = FALSE;
  // Looks for the option's key among the control ids of the basic template; without a match, or
  // without that template, the advanced page is used.
  for (int i = 0; basic && i < basic->itemCount; ++i) onBasic |= basic->items[i].id == option->key;
  CSystemSetProSheet sheet("系统设置", AfxGetMainWnd(), 0);
  sheet.AddPage(new CSystemSetPage(onBasic ? IDD_SETTINGS_BASIC : IDD_SETTINGS_ADVANCED, nullptr),
                onBasic ? IDD_SETTINGS_BASIC : IDD_SETTINGS_ADVANCED, 0);
  return sheet.DoModal() == IDOK;
}
