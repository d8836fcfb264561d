/*
 * Runs one dialog for several jobs chosen by m_nMode, among them naming a new page, editing a
 * page's properties, and opening or deleting a stored one. The mode and the page must be set
 * before the dialog starts, since OnInitDialog picks the name box, size and texts from them.
 * m_page is the working copy: the controls are filled from it, and ReadControls writes them back
 * when OK is pressed, before the checks that may refuse. Deletion goes straight to the page
 * registry and does not wait for OK.
 */
#include "settings/TevDlgNewPage.h"

#include <cstring>
#include <iterator>

#include "app/MainFrm.h"
#include "market/Pinyin.h"
#include "pageframe/HostRoles.h"
#include "pageframe/PageCommands.h"
#include "pageframe/QvChildFrame.h"
#include "pages/PageFrameLink.h"
#include "win32/Dialogs.h"

namespace new_page_detail {

constexpr DWORD kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
const platform::DialogItem kNewPageItems[] = {
    {WC_STATIC, IDC_NEW_PAGE_ICON, 9, 8, 20, 20, SS_ICON, ""},
    {WC_STATIC, -1, 36, 9, 40, 8, SS_LEFT, "名称："},
    {WC_COMBOBOX, IDC_NEW_PAGE_NAME, 78, 7, 120, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, nullptr},
    {WC_STATIC, -1, 36, 25, 40, 8, SS_LEFT, "键盘精灵："},
    {WC_EDIT, IDC_NEW_PAGE_HOTKEY, 78, 23, 120, 12, kEdit | ES_UPPERCASE, ""},
    {WC_STATIC, -1, 36, 41, 40, 8, SS_LEFT, "描述："},
    {WC_EDIT, IDC_NEW_PAGE_DESCRIPTION, 78, 39, 120, 12, kEdit, ""},
    {WC_BUTTON, IDOK, 206, 6, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP, "确定"},
    {WC_BUTTON, IDCANCEL, 206, 23, 50, 14, WS_TABSTOP, "取消"},
    {WC_BUTTON, IDC_NEW_PAGE_DELETE, 206, 40, 50, 14, WS_TABSTOP, "删除"},
    // The options start below what a dialog cut to its short height shows.
    {WC_BUTTON, IDC_NEW_PAGE_OPTIONS, 7, 74, 249, 52, BS_GROUPBOX, "其他选项"},
    {WC_BUTTON, IDC_NEW_PAGE_NO_SAVE, 16, 86, 160, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "页面关闭时，不自动保存。"},
    {WC_BUTTON, IDC_NEW_PAGE_NO_RESIZE, 16, 98, 160, 10, BS_AUTOCHECKBOX | WS_TABSTOP, "不允拆分窗口大小拖动。"},
    {WC_STATIC, -1, 16, 112, 56, 8, SS_LEFT, "报价分类名："},
    {WC_EDIT, IDC_NEW_PAGE_TAB_NAME, 74, 110, 124, 12, kEdit, ""},
};

// Called while the constructor passes arguments to the base class, so the template is registered
// before the dialog window is made. The lookup keeps later dialogs from registering it again.
UINT RegisterNewPageTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_NEW_PAGE))) {
    static const platform::DialogTemplate templates[] = {
        {IDD_NEW_PAGE, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 263, 133,
         "新建页面", kNewPageItems, (int)std::size(kNewPageItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_NEW_PAGE;
}

struct ModeLook {
  DWORD nameStyle;
  UINT icon;
  bool options;
};
const ModeLook kModeLooks[] = {
    {CBS_DROPDOWN | CBS_AUTOHSCROLL, 10157, false},
    {CBS_DROPDOWN | CBS_AUTOHSCROLL, 10112, true},
    {CBS_DROPDOWNLIST, 10113, false},
    {CBS_DROPDOWN | CBS_AUTOHSCROLL, 10157, true},
};
// The mode is the row index, so the rows must follow the order of the mode values; a mode outside
// 0 to 3 gets row 0.
const ModeLook& LookOf(int mode) { return kModeLooks[mode >= 0 && mode <= 3 ? mode : 0]; }

// The message in CheckNewPageName lists the same characters, so change both together.
constexpr char kForbidden[] = "\\/:*\"<>|";

// MAKELONG packs two lengths into one number: the name's in the low word, hence the cap at 0xFFFF,
// and the key's limit of 16 in the high word. A 4-byte name passes 0x00100004. strnlen stops at 16
// even if it finds no terminator.
CString PinyinKeyOf(const CString& name) {
  char key[17] = {};
  const int length = name.GetLength() < 0xFFFF ? name.GetLength() : 0xFFFF;
  BuildPinyinKey(name, key, MAKELONG(length, 16));
  return CString(key, (int)strnlen(key, 16));
}

// Nothing left to open: the buttons that would act on a page are off, and the description says
// why the list is empty (the built-in pages need no entry here and are never listed).
void ShowNothingToOpen(CWnd* dialog) {
  dialog->Invalidate();
  for (UINT id : {(UINT)IDOK, (UINT)IDC_NEW_PAGE_DELETE})
    if (CWnd* button = dialog->GetDlgItem(id)) button->EnableWindow(FALSE);
  dialog->SetDlgItemText(IDC_NEW_PAGE_HOTKEY, "");
  dialog->SetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, kNothingToOpenText);
}

}  // namespace new_page_detail
using namespace new_page_detail;

LPCSTR CheckNewPageName(const CString& name) {
  if (name.IsEmpty()) return "页面名称不能为空，请输入。";
  if (name.FindOneOf(kForbidden) >= 0) return "页面名称不能包含下列任何字符之一:\r\\/:*\"<>|";
  return nullptr;
}

CTevDlgNewPage::CTevDlgNewPage(CWnd* parent) : CTevBaseDialog(RegisterNewPageTemplate(), parent) {}

// The old name is kept apart because m_strPageName is overwritten from the box; OnOK compares the
// two to tell a rename from an unchanged name.
void CTevDlgNewPage::SetPage(const PageSetting& page) {
  m_page = page;
  m_strPageName = page.m_strName;
  m_strOldName = page.m_strName;
}

BOOL CTevDlgNewPage::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  // Must run before anything below uses m_nameBox, which has no window until then.
  CreateNameBox();
  const ModeLook& look = LookOf(m_nMode);
  m_icon.SubclassDlgItem(IDC_NEW_PAGE_ICON, this);
  if (HICON icon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(look.icon))) m_icon.SetIcon(icon);
  // The other modes shrink the window so that the options group lies below its edge; its controls
  // still exist.
  if (m_nMode != NEW_PAGE_SAVE_AS && m_nMode != NEW_PAGE_PROPERTIES) {
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width(), kNewPageShortHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (CWnd* remove = GetDlgItem(IDC_NEW_PAGE_DELETE)) remove->ShowWindow(m_nMode == NEW_PAGE_OPEN ? SW_SHOW : SW_HIDE);
  SetDlgItemText(IDC_NEW_PAGE_HOTKEY, m_page.m_strHotKey);
  SetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, m_page.m_strDescription);
  SetDlgItemText(IDC_NEW_PAGE_TAB_NAME, m_page.m_strFixedTabName);
  CheckDlgButton(IDC_NEW_PAGE_NO_SAVE, m_page.m_bNotOverwritable ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_NEW_PAGE_NO_RESIZE, m_page.m_bNoResize ? BST_CHECKED : BST_UNCHECKED);
  switch (m_nMode) {
    case NEW_PAGE_PROPERTIES:
      m_nameBox.SetWindowText(m_strOldName);
      break;
    case NEW_PAGE_OPEN:
      for (UINT id : {(UINT)IDC_NEW_PAGE_HOTKEY, (UINT)IDC_NEW_PAGE_DESCRIPTION})
        SendDlgItemMessage(id, EM_SETREADONLY, TRUE);
      // Runs after the hot key and description were set above, because it replaces them with those
      // of the first listed page.
      FillPageNames();
      break;
    default:
      m_strPageName.Empty();
      m_nameBox.SetWindowText("");
      break;
  }
  m_nameBox.SetFocus();
  // FALSE tells the dialog manager to leave the focus where it was just put.
  return FALSE;
}

// A combo box cannot change between editable and list-only after creation, so the template's one
// is destroyed and a new one made in its place with the mode's style. The position has to be read
// first, and the font set by hand, because a new control starts with the system font.
void CTevDlgNewPage::CreateNameBox() {
  CWnd* old = GetDlgItem(IDC_NEW_PAGE_NAME);
  if (!old) return;
  CRect place;
  old->GetWindowRect(&place);
  ScreenToClient(&place);
  old->DestroyWindow();
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | LookOf(m_nMode).nameStyle;
  place.bottom = place.top + 160;  // room for the list
  if (m_nameBox.Create(style, place, this, IDC_NEW_PAGE_NAME)) m_nameBox.SetFont(GetFont());
}

void CTevDlgNewPage::FillPageNames() {
  CPageSettings* registry = GetPageSettings();
  if (!registry) return;
  CStringArray names;
  registry->ReadSectionNames(names);
  CString active;
  if (auto* link = dynamic_cast<CPageFrameLink*>(GetActiveChildFrame(nullptr)))
    if (const PageSetting* shown = link->GetPageSetting()) active = shown->m_strName;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    PageSetting page;
    // Pages for which ReadPage gives 0, pages kept out of the main menu and the active page are
    // left out.
    if (!registry->ReadPage(names[i], &page) || !page.m_bShowInMainMenu) continue;
    if (!active.IsEmpty() && names[i].CompareNoCase(active) == 0) continue;
    m_nameBox.AddString(names[i]);
  }
  ShowFirstPage();
}

void CTevDlgNewPage::ShowFirstPage() {
  if (m_nameBox.GetCount() == 0) {
    ShowNothingToOpen(this);
    return;
  }
  // SetCurSel sends no CBN_SELCHANGE, so the details are filled by calling ShowPage directly.
  m_nameBox.SetCurSel(0);
  CString first;
  m_nameBox.GetLBText(0, first);
  ShowPage(first);
}

void CTevDlgNewPage::ShowPage(const CString& name) {
  CPageSettings* registry = GetPageSettings();
  PageSetting page;
  if (!registry || !registry->ReadPage(name, &page)) return;
  SetDlgItemText(IDC_NEW_PAGE_HOTKEY, page.m_strHotKey);
  SetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, page.m_strDescription);
}

BOOL CTevDlgNewPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_NEW_PAGE_NAME && code == CBN_EDITCHANGE) {
    CString name;
    m_nameBox.GetWindowText(name);
    // Each edit of the name rebuilds the hot key, replacing one typed by hand; an empty name
    // empties it.
    SetDlgItemText(IDC_NEW_PAGE_HOTKEY, name.IsEmpty() ? CString() : PinyinKeyOf(name));
    return TRUE;
  }
  if (id == IDC_NEW_PAGE_NAME && code == CBN_SELCHANGE) {
    const int line = m_nameBox.GetCurSel();
    if (line >= 0) {
      CString name;
      // The text comes from the list row, since the box's own text may not be updated yet when
      // CBN_SELCHANGE arrives.
      m_nameBox.GetLBText(line, name);
      ShowPage(name);
    }
    return TRUE;
  }
  if (id == IDC_NEW_PAGE_DELETE && code == BN_CLICKED) {
    OnDelete();
    return TRUE;
  }
  return CTevBaseDialog::OnCommand(wParam, lParam);
}

void CTevDlgNewPage::ReadControls() {
  if (m_nMode == NEW_PAGE_OPEN && m_nameBox.GetCurSel() >= 0)
    m_nameBox.GetLBText(m_nameBox.GetCurSel(), m_strPageName);
  else
    m_nameBox.GetWindowText(m_strPageName);
  // Trimmed before the checks in OnOK, so a name of spaces counts as empty there.
  m_strPageName.Trim();
  m_page.m_strName = m_strPageName;
  GetDlgItemText(IDC_NEW_PAGE_HOTKEY, m_page.m_strHotKey);
  m_page.m_strHotKey.MakeUpper();
  m_page.m_strHotKey.Trim();
  GetDlgItemText(IDC_NEW_PAGE_DESCRIPTION, m_page.m_strDescription);
  if (m_nMode == NEW_PAGE_CREATE || m_nMode == NEW_PAGE_PROPERTIES) {
    m_page.m_bNotOverwritable = IsDlgButtonChecked(IDC_NEW_PAGE_NO_SAVE) == BST_CHECKED;
    m_page.m_bNoResize = IsDlgButtonChecked(IDC_NEW_PAGE_NO_RESIZE) == BST_CHECKED;
    GetDlgItemText(IDC_NEW_PAGE_TAB_NAME, m_page.m_strFixedTabName);
  }
}

// The callers return without reaching the base OnOK, so the dialog stays open with the focus on
// the field to correct. No title also means no warning icon.
void CTevDlgNewPage::Refuse(LPCSTR text, LPCSTR title, UINT focus) {
  Host<CDialogHost>().Ask(text, title, MB_OK | (title ? MB_ICONWARNING : 0));
  if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
}

void CTevDlgNewPage::OnOK() {
  ReadControls();
  if (m_nMode == NEW_PAGE_OPEN) {
    if (m_strPageName.IsEmpty()) return;  // nothing listed to open
    CTevBaseDialog::OnOK();
    return;
  }
  if (LPCSTR refusal = CheckNewPageName(m_strPageName)) return Refuse(refusal, "提示", IDC_NEW_PAGE_NAME);
  if (m_page.m_strHotKey.IsEmpty()) return Refuse("键盘精灵不能为空，请输入。", "提示", IDC_NEW_PAGE_HOTKEY);
  CString explanation;
  if (IsSystemPageName(m_strPageName, &explanation)) {
    CString text;
    text.Format("\n1、抱歉！\" %s \"是系统页面名称，请换一个名称。\n\n2、%s", (LPCSTR)m_strPageName, (LPCSTR)explanation);
    return Refuse(text, "提示", IDC_NEW_PAGE_NAME);
  }
  if (m_nMode == NEW_PAGE_PROPERTIES) {
    PageSetting existing;
    CPageSettings* registry = GetPageSettings();
    // Case is ignored, so turning "Page" into "PAGE" is not a clash with itself; any other name
    // must not be in the registry yet.
    if (m_strPageName.CompareNoCase(m_strOldName) != 0 && registry && registry->ReadPage(m_strPageName, &existing)) {
      CString text;
      text.Format("页面 [%s] 已经存在,请换个名称。", (LPCSTR)m_strPageName);
      return Refuse(text, nullptr, IDC_NEW_PAGE_NAME);
    }
  } else if (FindOpenPage(m_strPageName)) {
    Host<CDialogHost>().Ask("该页面已经打开,无法产生", "提示", MB_OK);
    return;
  }
  CTevBaseDialog::OnOK();
}

// The order matters: the last open page is refused and another open one saved before the question,
// so the save happens even when the answer is No. The system page test follows, then the hot key,
// then the stored page; the list row goes only after the registry has deleted the page.
void CTevDlgNewPage::OnDelete() {
  const int line = m_nameBox.GetCurSel();
  if (line < 0) return;
  CString name;
  m_nameBox.GetLBText(line, name);
  CDialogHost& dialogs = Host<CDialogHost>();
  if (CQvChildFrame* open = FindOpenPage(name)) {
    // The only page frame is never left without its page.
    if (!IsClosingAllPages() && GetOpenPageCount() <= 1) {
      dialogs.Ask("当前页面不能删除!", "提示", MB_OK | MB_ICONWARNING);
      return;
    }
    Host<CPageRegistryHost>().SavePage(open, SAVE_PAGE_PLAIN);
  }
  const CString question = "您确定删除页面\" " + name + " \"吗？";
  if (dialogs.Ask(question, "提示", MB_YESNO | MB_DEFBUTTON2) != IDYES) return;
  CPageSettings* registry = GetPageSettings();
  if (!registry) return;
  PageSetting page;
  const int found = registry->ReadPage(name, &page);
  // A negative result is treated as a system page; with 0 the hot key step below is skipped.
  if (found < 0 || IsSystemPageName(name, nullptr)) {
    dialogs.Ask("系统页面，不能删除!", "提示", MB_OK | MB_ICONWARNING);
    return;
  }
  if (found > 0) {
    // Its hot key goes with it.
    PageHotKeyEntry entry;
    entry.hotKey = page.m_strHotKey;
    entry.pageName = name;
    RegisterPageHotKey(&entry, 1);
  }
  if (!registry->DeletePageByName(name)) return;
  m_nameBox.DeleteString((UINT)line);
  ShowFirstPage();
}
