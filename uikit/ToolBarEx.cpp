/*
 * Extends an MFC toolbar with drop-down menus, button texts, two icon sizes, customisation and a
 * saved layout. InitButtons runs once the buttons are on the bar; its m_records then feed the
 * customise dialog, the text option and the reset. The text and icon options are shared between
 * bars, while the bar id names each saved layout, so saving and restoring do nothing until
 * SetBarId has given a name. Customising ends in SaveState, which writes the registry and a copy
 * in the profile file; RestoreState goes the other way, from profile through registry to control.
 */
#include "uikit/ToolBarEx.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "mfc/DC.h"
#include "uikit/CustomizeDialog.h"
#include "win32/WinGdi.h"

IMPLEMENT_DYNCREATE(CToolBarEx, CToolBar)

BEGIN_MESSAGE_MAP(CToolBarEx, CToolBar)
  ON_WM_LBUTTONDOWN()
  ON_NOTIFY_REFLECT(TBN_DROPDOWN, OnToolbarDropDown)
  ON_MESSAGE(TB_CUSTOMIZE, OnCustomize)
  ON_NOTIFY_REFLECT_EX(TBN_INITCUSTOMIZE, OnInitCustomize)
  ON_NOTIFY_REFLECT_EX(TBN_BEGINADJUST, OnNothing)
  ON_NOTIFY_REFLECT_EX(TBN_ENDADJUST, OnNothing)
  ON_NOTIFY_REFLECT_EX(TBN_CUSTHELP, OnNothing)
  ON_NOTIFY_REFLECT_EX(TBN_QUERYINSERT, OnQueryInsert)
  ON_NOTIFY_REFLECT_EX(TBN_QUERYDELETE, OnQueryDelete)
  ON_NOTIFY_REFLECT_EX(TBN_GETBUTTONINFO, OnGetButtonInfo)
  ON_NOTIFY_REFLECT_EX(TBN_TOOLBARCHANGE, OnToolBarChange)
  ON_NOTIFY_REFLECT_EX(TBN_RESET, OnReset)
  ON_NOTIFY_REFLECT_EX(TBN_SAVE, OnSave)
  ON_NOTIFY_REFLECT_EX(TBN_RESTORE, OnRestore)
END_MESSAGE_MAP()

namespace {

// Shared by every bar: read at each construction, written back by each destruction.
int g_textOption = CToolBarEx::kNoText;
// 0 stands for images of 16 by 15 pixels, 1 for 24 by 24.
int g_iconOption = 0;
// Set only while OnCustomize runs; the hook and OnReset test it before use.
CCustomizeDialog* g_customize = nullptr;
HHOOK g_hook = nullptr;

const char kToolBarSection[] = "工具条";
const char kTextKey[] = "工具条-DispText";
const char kStateSection[] = "Toolbar Setting";
// The limit of the layout's profile copy, in bytes; written as two digits a byte this is 520
// characters.
constexpr int kMostSavedBytes = 260;

// Attaches the customise window object to the system dialog as it is created.
LRESULT CALLBACK CustomizeHook(int code, WPARAM wParam, LPARAM lParam) {
  // The system calls this procedure, so no exception may leave it.
  try {
    // Once the object has a window, later window creations are ignored.
    if (code == HCBT_CREATEWND && g_customize && AfxHwndOf(g_customize) == nullptr) {
      char className[32] = {};
      ::GetClassName((HWND)wParam, className, sizeof className);
      // Only the dialog: its controls are created after it.
      if (strcmp(className, "#32770") == 0 || ::GetParent((HWND)wParam) == nullptr) g_customize->SubclassWindow((HWND)wParam);
    }
  } catch (...) {
    // Both globals are left null here, so the clean-up in OnCustomize finds nothing to release
    // twice.
    HHOOK hook = g_hook;
    g_hook = nullptr;
    if (hook) ::UnhookWindowsHookEx(hook);
    delete g_customize;
    g_customize = nullptr;
  }
  return ::CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

CToolBarEx::CToolBarEx() {
  m_registryKey = "Software\\Sorvane Corp\\Client Software\\kvt股票分析软件\\Toolbar Settings";
  const int stored = ReadProfileIntDefault(kToolBarSection, kTextKey, kNoText, ProfilePath());
  // A stored value outside 0 to 2, such as 5, falls back to no text.
  g_textOption = (stored < 0 || stored > 2) ? kNoText : stored;
}

CToolBarEx::~CToolBarEx() {
  WriteProfileInt(kToolBarSection, kTextKey, g_textOption, ProfilePath());
  // The bar owns its records, including the copies made of the extra ones.
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete m_records[i];
  m_records.RemoveAll();
}

CString CToolBarEx::ProfilePath() const {
  CWinApp* app = AfxGetApp();
  // The application's profile name is used only if it contains a backslash, that is, a path; a
  // bare file name leads to the file in the settings folder.
  if (app && app->m_pszProfileName && strchr(app->m_pszProfileName, '\\')) return app->m_pszProfileName;
  return GetSpecialPath(SF_SETTING) + "Merowlind.ini";
}

// The line bar 30859 reserves at the top of the frame: the width it last asked for.
int g_reservedWidth = 248;

int CToolBarEx::GetReservedLineWidth() { return g_reservedWidth; }

CSize CToolBarEx::CalcDynamicLayout(int length, DWORD mode) {
  if (m_barId == 30859) {
    CToolBarCtrl& bar = GetToolBarCtrl();
    const DWORD size = (DWORD)bar.SendMessage(TB_GETBUTTONSIZE);
    // Ten buttons 24 pixels wide give 10 * 24 + 32 = 272.
    int width = LOWORD(size) * bar.GetButtonCount() + 32;
    // Buttons sized to their texts may be wider than the common button size: none is cut off.
    CRect last;
    if (bar.GetButtonCount() > 0 && bar.GetItemRect(bar.GetButtonCount() - 1, &last))
      width = std::max<int>(width, last.right + 8);
    g_reservedWidth = width;
    return CSize(width, CToolBar::CalcFixedLayout(FALSE, TRUE).cy);
  }
  (void)length;
  // Other bars ignore the requested length and take their fixed layout, stretched or horizontal as
  // the mode says.
  return CalcFixedLayout((mode & LM_STRETCH) != 0, (mode & LM_HORZ) != 0);
}

int CToolBarEx::GetTextOption() { return g_textOption; }
int CToolBarEx::GetIconOption() { return g_iconOption; }
CCustomizeDialog* CToolBarEx::GetCustomizeDialog() const { return g_customize; }

// Id 30859 gives the value name "ToolBars-30859", while -1 empties the name and so switches
// SaveState and RestoreState off. LoadButtonImages also uses the id as its bitmap resource.
void CToolBarEx::SetBarId(int id) {
  m_barId = id;
  if (id == -1)
    m_stateValueName.Empty();
  else
    m_stateValueName.Format("ToolBars-%i", id);
}

void CToolBarEx::SetDropDownMenu(UINT command, HMENU menu) { m_dropDownMenus.SetAt(command, menu); }

HMENU CToolBarEx::GetDropDownMenu(UINT command) const {
  HMENU menu = nullptr;
  return m_dropDownMenus.Lookup(command, menu) ? menu : nullptr;
}

// The low word of flags, when not zero, turns on the drawn arrows; a value of 0x10000 or more
// makes the whole button open the menu. So 0x10001 does both.
void CToolBarEx::AddDropDownMenu(UINT command, UINT menuId, DWORD flags) {
  m_dropDownMenuIds.SetAt(command, menuId);
  const int index = CommandToIndex(command);
  // The menu is registered even if the command is not on the bar; only the style change needs the
  // button.
  if (index >= 0) {
    const UINT style = GetButtonStyle(index);
    SetButtonStyle(index, style | (flags >= 0x10000 ? BTNS_WHOLEDROPDOWN : TBSTYLE_DROPDOWN));
  }
  if (LOWORD(flags) != 0)
    GetToolBarCtrl().SendMessage(TB_SETEXTENDEDSTYLE, 0,
                                 GetToolBarCtrl().SendMessage(TB_GETEXTENDEDSTYLE) | TBSTYLE_EX_DRAWDDARROWS);
}

// Takes the buttons now on the bar as the default set and appends the extra ones, which are
// offered for customising but not added to the bar here. Calling it again rebuilds the records
// from the bar's state at that moment.
void CToolBarEx::InitButtons(const ToolBarButtonRecord* extra, int extraCount) {
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i) delete m_records[i];
  m_records.RemoveAll();
  CToolBarCtrl& bar = GetToolBarCtrl();
  const int count = bar.GetButtonCount();
  for (int i = 0; i < count; ++i) {
    auto* record = new ToolBarButtonRecord;
    bar.GetButton(i, &record->button);
    CString text;
    if (record->button.idCommand != 0 && text.LoadString((UINT)record->button.idCommand)) {
      // The button text follows the last newline: "Open a file\nOpen" gives "Open". Without a
      // newline the whole string is used, and a separator, with command 0, gets an empty text.
      const int lineBreak = text.ReverseFind('\n');
      if (lineBreak >= 0) text = text.Mid(lineBreak + 1);
    }
    record->text = text;
    // Marks a button that OnReset puts back.
    record->onBar = 1;
    m_records.Add(record);
  }
  // Kept apart from the size of m_records, which grows by the extra buttons below;
  // LoadButtonImages counts images within it.
  m_defaultCount = count;
  for (int i = 0; i < count; ++i) SetButtonTextOption(i);
  for (int i = 0; extra && i < extraCount; ++i) m_records.Add(new ToolBarButtonRecord(extra[i]));
  const DWORD style = (DWORD)bar.GetStyle();
  // List style puts the text to the right of the image; CCS_ADJUSTABLE lets the user customise the
  // bar.
  bar.ModifyStyle(g_textOption == kTextRight ? 0 : TBSTYLE_LIST, (g_textOption == kTextRight ? TBSTYLE_LIST : 0) | CCS_ADJUSTABLE);
  (void)style;
  const DWORD ex = (DWORD)bar.SendMessage(TB_GETEXTENDEDSTYLE);
  // With mixed buttons in a list-style bar, only those marked BTNS_SHOWTEXT show their text, which
  // SetButtonTextOption decides for each button.
  bar.SendMessage(TB_SETEXTENDEDSTYLE, 0,
                  g_textOption == kTextRight ? (ex | TBSTYLE_EX_MIXEDBUTTONS) : (ex & ~TBSTYLE_EX_MIXEDBUTTONS));
  // No text rows hides the texts even where a button has a string.
  bar.SendMessage(TB_SETMAXTEXTROWS, g_textOption == kNoText ? 0 : 1);
}

// Adds each text to the control once and remembers its index, so switching the text option back
// and forth does not add it again.
int CToolBarEx::StringIndexOf(const CString& text) {
  void* value = nullptr;
  // The result of Lookup decides, not the value: index 0 is stored as a null pointer.
  if (m_stringIndexes.Lookup(text, value)) return (int)(INT_PTR)value;
  // The control's strings are a double-zero-terminated list.
  std::vector<char> list(text.GetLength() + 2, 0);
  memcpy(list.data(), (LPCSTR)text, text.GetLength());
  const int index = (int)GetToolBarCtrl().SendMessage(TB_ADDSTRING, 0, (LPARAM)list.data());
  // A failed addition is not remembered, so the next call tries again.
  if (index >= 0) m_stringIndexes.SetAt(text, (void*)(INT_PTR)index);
  return index;
}

// Brings one button in line with the shared text option. The index counts records, not places on
// the bar.
void CToolBarEx::SetButtonTextOption(int index) {
  if (g_textOption == -1 || index < 0 || index >= m_records.GetSize()) return;
  ToolBarButtonRecord* record = m_records[index];
  CToolBarCtrl& bar = GetToolBarCtrl();
  // After customising, places and records no longer match, so the button is found by its command;
  // a record not on the bar is left alone.
  const int at = bar.CommandToIndex((UINT)record->button.idCommand);
  if (at < 0 || (record->button.fsStyle & TBSTYLE_SEP)) return;
  TBBUTTON button = record->button;
  // An index of -1 gives the button no string.
  const int text = record->text.IsEmpty() || g_textOption == kNoText ? -1 : StringIndexOf(record->text);
  button.iString = text;
  BYTE style = (BYTE)(button.fsStyle & ~BTNS_SHOWTEXT) | BTNS_AUTOSIZE;
  if (g_textOption == kTextRight && text >= 0 && HasTextOnRight((UINT)button.idCommand)) style |= BTNS_SHOWTEXT;
  button.fsStyle = style;
  TBBUTTON current{};
  bar.GetButton(at, &current);
  // The record is updated even if the bar's button already matches, because OnReset and the
  // customise dialog build buttons from it.
  record->button = button;
  if (current.iString == button.iString && current.fsStyle == button.fsStyle) return;
  SetRedraw(FALSE);
  // String and style are changed by replacing the button in the same place, with redrawing off so
  // that the gap is not seen.
  bar.DeleteButton(at);
  bar.InsertButton(at, &button);
  SetRedraw(TRUE);
}

void CToolBarEx::AfterChange(BOOL redraw) {
  (void)redraw;
  // The control settles its own size first, so that the frame then lays out its bars around the
  // new one.
  GetToolBarCtrl().AutoSize();
  if (CFrameWnd* frame = GetParentFrame()) {
    frame->DelayRecalcLayout();
    frame->RecalcLayout();
  }
  Invalidate();
}

void CToolBarEx::SetTextOption(int option, BOOL redraw) {
  // The option is shared, but only this bar's buttons are rebuilt here; another bar follows when
  // its own SetTextOption or InitButtons runs.
  g_textOption = option;
  CToolBarCtrl& bar = GetToolBarCtrl();
  bar.ModifyStyle(option == kTextRight ? 0 : TBSTYLE_LIST, option == kTextRight ? TBSTYLE_LIST : 0);
  const DWORD ex = (DWORD)bar.SendMessage(TB_GETEXTENDEDSTYLE);
  bar.SendMessage(TB_SETEXTENDEDSTYLE, 0, option == kTextRight ? (ex | TBSTYLE_EX_MIXEDBUTTONS) : (ex & ~TBSTYLE_EX_MIXEDBUTTONS));
  for (int i = 0; i < m_records.GetSize(); ++i) SetButtonTextOption(i);
  bar.SendMessage(TB_SETMAXTEXTROWS, option == kNoText ? 0 : 1);
  if (redraw) AfterChange(TRUE);
}

void CToolBarEx::SetIconOption(int option, BOOL redraw) {
  if (!::IsWindow(m_hWnd)) return;
  g_iconOption = option;
  const CSize image = option == 1 ? CSize(24, 24) : CSize(16, 15);
  LoadButtonImages(option == 1);  // a bar without its bitmap keeps the images it has
  GetToolBarCtrl().SetBitmapSize(image);
  const int rows = (int)GetToolBarCtrl().SendMessage(TB_GETTEXTROWS);
  SetRedraw(FALSE);
  // Raising the row limit by one and putting it back leaves the setting unchanged but makes the
  // control measure its buttons again for the new image size.
  GetToolBarCtrl().SendMessage(TB_SETMAXTEXTROWS, rows + 1);
  GetToolBarCtrl().SendMessage(TB_SETMAXTEXTROWS, rows);
  SetRedraw(TRUE);
  if (redraw) AfterChange(TRUE);
}

void CToolBarEx::OnToolbarDropDown(NMHDR* pNotify, LRESULT* pResult) {
  NMTOOLBAR* tb = (NMTOOLBAR*)pNotify;
  *pResult = TBDDRET_DEFAULT;
  CRect rc;
  // In this notification iItem is the command id, not an index, which is also what GetRect
  // expects.
  GetToolBarCtrl().GetRect(tb->iItem, &rc);
  ClientToScreen(&rc);
  UINT menuId = 0;
  // A menu registered by resource id comes before one registered by handle, and the handle is not
  // tried even if loading fails.
  if (m_dropDownMenuIds.Lookup((UINT)tb->iItem, menuId)) {
    CMenu menu;
    if (menu.LoadMenu(menuId) && menu.GetSubMenu(0)) {
      // The button's rectangle is passed as the area to keep clear, so the menu does not cover it.
      TPMPARAMS params{sizeof(TPMPARAMS), rc};
      CWnd* main = AfxGetMainWnd();
      menu.GetSubMenu(0)->TrackPopupMenuEx(TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, rc.left, rc.bottom,
                                           main ? main : GetParent(), &params);
    }
    return;
  }
  HMENU menu = GetDropDownMenu((UINT)tb->iItem);
  // A handle whose menu no longer exists is ignored.
  if (!menu || !::IsMenu(menu)) return;
  CWnd* owner = GetParentFrame() ? (CWnd*)GetParentFrame() : GetParent();
  ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, rc.left, rc.bottom, 0, AfxHwndOf(owner), nullptr);
}

LRESULT CToolBarEx::OnCustomize(WPARAM, LPARAM) {
  // The object must exist before the hook is set, since the hook attaches it to the dialog.
  g_customize = new CCustomizeDialog(this, g_textOption, g_iconOption);
  g_hook = ::SetWindowsHookEx(WH_CBT, CustomizeHook, nullptr, ::GetCurrentThreadId());
  // The control runs its modal dialog inside this call, so the steps below happen after it has
  // closed.
  const LRESULT result = Default();
  if (g_hook) ::UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  // If the window still exists, it is detached before the object goes, so that no message reaches
  // a deleted object.
  if (g_customize && ::IsWindow(AfxHwndOf(g_customize))) g_customize->UnsubclassWindow();
  delete g_customize;
  g_customize = nullptr;
  SaveState();
  return result;
}

BOOL CToolBarEx::OnInitCustomize(NMHDR*, LRESULT* result) {
  *result = TBNRF_HIDEHELP;
  return TRUE;
}

BOOL CToolBarEx::OnNothing(NMHDR*, LRESULT* result) {
  *result = 0;
  return TRUE;
}

BOOL CToolBarEx::OnQueryInsert(NMHDR*, LRESULT* result) {
  *result = TRUE;
  return TRUE;
}

BOOL CToolBarEx::OnQueryDelete(NMHDR* header, LRESULT* result) {
  // A hidden button that has a command may not be removed; separators and visible buttons may.
  const NMTOOLBAR* tb = (const NMTOOLBAR*)header;
  *result = !(tb->tbButton.idCommand != 0 && (tb->tbButton.fsState & TBSTATE_HIDDEN));
  return TRUE;
}

BOOL CToolBarEx::OnGetButtonInfo(NMHDR* header, LRESULT* result) {
  NMTOOLBAR* tb = (NMTOOLBAR*)header;
  // The dialog counts upwards until it gets FALSE, so it is offered the default buttons first and
  // then the extra ones.
  if (tb->iItem < 0 || tb->iItem >= m_records.GetSize()) {
    *result = FALSE;
    return TRUE;
  }
  const ToolBarButtonRecord* record = m_records[tb->iItem];
  tb->tbButton = record->button;
  if (tb->pszText && tb->cchText > 0) {
    strncpy(tb->pszText, record->text, (size_t)tb->cchText - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set in any
    // case.
    tb->pszText[tb->cchText - 1] = 0;
  }
  *result = TRUE;
  return TRUE;
}

BOOL CToolBarEx::OnToolBarChange(NMHDR*, LRESULT* result) {
  // Buttons the user has just added come straight from the records, so the shared option is
  // applied again to the whole bar. The layout follows once, in AfterChange.
  SetTextOption(g_textOption, FALSE);
  AfterChange(TRUE);
  *result = 0;
  return TRUE;
}

BOOL CToolBarEx::OnReset(NMHDR*, LRESULT* result) {
  CToolBarCtrl& bar = GetToolBarCtrl();
  // Deleting from the end keeps the remaining indexes valid.
  for (int i = bar.GetButtonCount() - 1; i >= 0; --i) bar.DeleteButton(i);
  for (INT_PTR i = 0; i < m_records.GetSize(); ++i)
    if (m_records[i]->onBar == 1) bar.AddButtons(1, &m_records[i]->button);
  // An open customise dialog has its two boxes set back along with the bar.
  if (g_customize) {
    g_customize->SetTextOptionBox(kNoText);
    g_customize->SetIconOptionBox(0);
  }
  SetTextOption(kNoText, FALSE);
  SetIconOption(0, FALSE);
  AfterChange(TRUE);
  *result = TRUE;
  return TRUE;
}

BOOL CToolBarEx::OnSave(NMHDR* header, LRESULT* result) {
  NMTBSAVE* save = (NMTBSAVE*)header;
  *result = 0;
  // The item is -1 in the opening call, before the single buttons; the calls for those add
  // nothing.
  if (save->iItem != -1) return TRUE;
  // The two options go in front of the control's own records.
  save->cbData += 8;
  save->pCurrent[0] = (DWORD)g_iconOption;
  save->pCurrent[1] = (DWORD)g_textOption;
  save->pCurrent += 2;
  return TRUE;
}

BOOL CToolBarEx::OnRestore(NMHDR* header, LRESULT* result) {
  NMTBRESTORE* restore = (NMTBRESTORE*)header;
  *result = 0;
  if (restore->iItem != -1) return TRUE;
  if (restore->cbData < 8 || restore->cbBytesPerRecord <= 0) {
    *result = 1;  // not ours: refuse rather than read past the data
    return TRUE;
  }
  // The 8 bytes in front are not buttons: 168 bytes at 20 a record give (168 - 8) / 20 = 8.
  restore->cButtons = (int)((restore->cbData - 8) / (UINT)restore->cbBytesPerRecord);
  const int icon = (int)restore->pCurrent[0];
  const int text = (int)restore->pCurrent[1];
  // A value out of range leaves the current option as it is.
  if (icon == 0 || icon == 1) g_iconOption = icon;
  if (text >= 0 && text <= 2) g_textOption = text;
  // Moves past the two options, so the control starts reading at its first button record.
  restore->pCurrent += 2;
  return TRUE;
}

void CToolBarEx::SaveState() {
  if (m_registryKey.IsEmpty() || m_stateValueName.IsEmpty()) return;
  try {
    TBSAVEPARAMS params{HKEY_CURRENT_USER, m_registryKey, m_stateValueName};
    // The control writes its layout to the registry, calling OnSave on the way.
    GetToolBarCtrl().SendMessage(TB_SAVERESTORE, TRUE, (LPARAM)&params);
    HKEY key = nullptr;
    // The value just written is read back and copied to the profile file, where RestoreState
    // starts from.
    if (::RegOpenKeyEx(HKEY_CURRENT_USER, m_registryKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      BYTE data[kMostSavedBytes] = {};
      DWORD size = sizeof data, type = 0;
      // A layout larger than the buffer makes the query fail; the profile then keeps its earlier
      // copy, while the two options are still written.
      if (::RegQueryValueEx(key, m_stateValueName, nullptr, &type, data, &size) == ERROR_SUCCESS && size <= sizeof data)
        WriteProfileBinary(kStateSection, m_stateValueName, data, (int)size, ProfilePath());
      ::RegCloseKey(key);
    }
    WriteProfileInt(kStateSection, "TextOptions", g_textOption, ProfilePath());
    WriteProfileInt(kStateSection, "IconOptions", g_iconOption, ProfilePath());
  } catch (CException* e) {
    e->Delete();
  }
}

void CToolBarEx::RestoreState() {
  if (m_registryKey.IsEmpty() || m_stateValueName.IsEmpty()) return;
  HKEY key = nullptr;
  // Creates the key if it is not there yet, as on a first start.
  if (::RegCreateKeyEx(HKEY_CURRENT_USER, m_registryKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  // Taken before the restore, because OnRestore may change the shared options while the buttons
  // still have their old look.
  const int oldText = g_textOption, oldIcon = g_iconOption;
  try {
    BYTE data[kMostSavedBytes] = {};
    CString text;
    const int length = ReadProfileString(kStateSection, m_stateValueName, text, ProfilePath()) ? text.GetLength() : 0;
    // The profile holds two hex digits a byte, so 336 characters stand for 168 bytes. An absent or
    // too long entry skips the layout, but the options below are still read.
    if (length > 0 && length / 2 <= kMostSavedBytes) {
      ReadProfileBinary(kStateSection, m_stateValueName, data, kMostSavedBytes, ProfilePath());
      if (::RegSetValueEx(key, m_stateValueName, 0, REG_BINARY, data, (DWORD)(length / 2)) == ERROR_SUCCESS) {
        TBSAVEPARAMS params{HKEY_CURRENT_USER, m_registryKey, m_stateValueName};
        GetToolBarCtrl().SendMessage(TB_SAVERESTORE, FALSE, (LPARAM)&params);
      }
    }
  } catch (CException* e) {
    e->Delete();
  }
  ::RegCloseKey(key);
  const int textOption = ReadProfileIntDefault(kStateSection, "TextOptions", 0, ProfilePath());
  const int iconOption = ReadProfileIntDefault(kStateSection, "IconOptions", 0, ProfilePath());
  if (textOption != oldText) SetTextOption(textOption, TRUE);
  if (iconOption != oldIcon) SetIconOption(iconOption, TRUE);
}

// Room kept at the end of a bar not aligned to the top or bottom. CalcInsideRect takes it off, and
// OnLButtonDown looks for overflow presses only where it is not zero.
int CToolBarEx::GetEndBorder() const { return (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) ? 0 : 60; }

// Collects the buttons that reach past edge and returns how many entries were made, separators
// included. It walks from the last button and inserts at the top, so the menu keeps the bar's
// order. With edge 200 and bottoms at 150, 190, 230 and 270, the last two go in and 190 ends the
// walk.
int CToolBarEx::BuildOverflowMenu(CMenu& menu, int edge, BOOL horizontal) {
  CToolBarCtrl& bar = GetToolBarCtrl();
  const int count = bar.GetButtonCount();
  int added = 0;
  for (int i = count - 1; i >= 0; --i) {
    CRect item;
    if (!bar.GetItemRect(i, &item)) continue;
    if ((horizontal ? item.right : item.bottom) <= edge) break;  // the first that fits ends the list
    TBBUTTON button{};
    bar.GetButton(i, &button);
    if (button.fsStyle & TBSTYLE_SEP) {
      menu.InsertMenu(0, MF_BYPOSITION | MF_SEPARATOR, 0, (LPCSTR) nullptr);
      ++added;
      continue;
    }
    const UINT id = (UINT)button.idCommand;
    HMENU dropDown = GetDropDownMenu(id);
    char text[256] = {};
    // A button without a string resource has nothing to show in a menu and is left out.
    if (::LoadString(AfxGetResourceHandle(), id, text, sizeof text) <= 0) continue;
    if (char* newline = strchr(text, '\n')) *newline = 0;
    if (dropDown != nullptr && ::GetMenuItemCount(dropDown) > 0) {
      // A copy of the drop-down's items as a submenu.
      HMENU sub = ::CreatePopupMenu();
      for (int k = 0, n = ::GetMenuItemCount(dropDown); k < n; ++k) {
        char entry[256] = {};
        ::GetMenuString(dropDown, k, entry, sizeof entry, MF_BYPOSITION);
        const UINT itemId = ::GetMenuItemID(dropDown, k);
        // An item with id 0 and no text is a separator; one with id -1 opens a further submenu and
        // is not copied.
        if (itemId == 0 && entry[0] == 0)
          ::AppendMenu(sub, MF_SEPARATOR, 0, nullptr);
        else if (itemId != (UINT)-1)
          ::AppendMenu(sub, MF_STRING, itemId, entry);
      }
      // From here the copy belongs to the menu and is destroyed with it, while the original
      // drop-down is untouched.
      menu.InsertMenu(0, MF_BYPOSITION | MF_POPUP, (UINT_PTR)sub, text);
    } else {
      menu.InsertMenu(0, MF_BYPOSITION | MF_STRING, id, text);
    }
    ++added;
  }
  return added;
}

void CToolBarEx::OnLButtonDown(UINT, CPoint point) {
  const BOOL docked = m_pDockBar != nullptr && m_pDockSite != nullptr;
  const BOOL horizontal = (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  if (docked && GetEndBorder() > 0) {
    CRect client;
    GetClientRect(&client);
    // On a vertical bar 400 pixels high the edge is 350: a press at y 360 opens the overflow menu,
    // one at 340 goes on to the drag test.
    const int edge = horizontal ? client.right - 24 : client.bottom - 50;
    if ((horizontal ? point.x : point.y) >= edge) {
      CMenu menu;
      menu.CreatePopupMenu();
      if (BuildOverflowMenu(menu, edge, horizontal) > 0) {
        CPoint at;
        ::GetCursorPos(&at);
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, AfxGetMainWnd() ? AfxGetMainWnd() : this);
      }
      // A press in the end area stops here even if there was nothing to list.
      return;
    }
  }
  CPoint hit = point;
  // A negative result means a separator or empty space, from which a docked bar is dragged; a
  // press on a button goes on to the control.
  if (docked && m_pDockContext != nullptr && GetToolBarCtrl().HitTest(&hit) < 0) {
    CPoint screen = point;
    ClientToScreen(&screen);
    m_pDockContext->StartDrag(screen);
    return;
  }
  Default();
}

BOOL CToolBarEx::IsDockedWithGripper() const {
  // A floating bar sits in its small frame's dock bar but has no gripper: its caption drags it.
  return (m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING) && m_pDockBar != nullptr &&
         !m_pDockBar->m_bFloating;
}

void CToolBarEx::DrawGripper(CDC* dc, const CRect& rect) {
  if (!IsDockedWithGripper()) return;
  const BOOL horizontal = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const COLORREF light = ::GetSysColor(COLOR_BTNHIGHLIGHT), dark = ::GetSysColor(COLOR_BTNSHADOW);
  // Dots every 2 pixels, in two rows across the start of the bar.
  if (horizontal) {
    for (int y = rect.top + 3; y < rect.bottom - 3; y += 2)
      for (int x : {rect.left + 2, rect.left + 5}) {
        dc->SetPixel(x, y, dark);
        dc->SetPixel(x + 1, y + 1, light);
      }
  } else {
    for (int x = rect.left + 3; x < rect.right - 3; x += 2)
      for (int y : {rect.top + 2, rect.top + 5}) {
        dc->SetPixel(x, y, dark);
        dc->SetPixel(x + 1, y + 1, light);
      }
  }
}

void CToolBarEx::CalcInsideRect(CRect& rect, BOOL horizontal) const {
  if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += 2;
  if (m_dwStyle & CBRS_BORDER_TOP) rect.top += 2;
  if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= 2;
  if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= 2;
  if (horizontal) {
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
  } else {
    // The borders turn with the bar: the cy values apply to left and right, the cx values to top
    // and bottom, where the end border is added.
    rect.left += m_cyTopBorder;
    rect.top += m_cxLeftBorder;
    rect.right -= m_cyBottomBorder;
    rect.bottom -= m_cxRightBorder + GetEndBorder();
  }
  // The gripper's dots reach from offset 2 to offset 6, so 7 pixels keep the buttons clear of
  // them.
  if (IsDockedWithGripper()) {
    if (horizontal)
      rect.left += 7;
    else
      rect.top += 7;
  }
}

// Replaces black, two greys and white in the colour table of a packed bitmap by the user's system
// colours, in place, and returns how many entries matched. It returns 0 and changes nothing if the
// data is too short or has more than 4 bits a pixel.
int CToolBarEx::RecolourButtonTable(BYTE* dib, size_t size) {
  if (dib == nullptr || size < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER header;
  memcpy(&header, dib, sizeof header);
  if (header.biSize < sizeof header || header.biSize > size || header.biBitCount > 4) return 0;
  // A count of 0 means a full table, 16 entries at 4 bits; a larger stated count is cut to 16.
  const size_t colours = header.biClrUsed ? std::min<size_t>(header.biClrUsed, 16) : ((size_t)1 << header.biBitCount);
  // The whole table must lie within the data before an entry is touched.
  if (header.biSize + colours * 4 > size) return 0;
  struct Map {
    COLORREF from;
    int system;
  } const kMap[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                    {RGB(128, 128, 128), COLOR_BTNSHADOW},
                    {RGB(192, 192, 192), COLOR_BTNFACE},
                    {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
  int changed = 0;
  for (size_t i = 0; i < colours; ++i) {
    BYTE* entry = dib + header.biSize + i * 4;  // blue, green, red, reserved
    const COLORREF colour = RGB(entry[2], entry[1], entry[0]);
    for (const Map& m : kMap) {
      if (colour != m.from) continue;
      const COLORREF to = ::GetSysColor(m.system);
      entry[0] = GetBValue(to);
      entry[1] = GetGValue(to);
      entry[2] = GetRValue(to);
      ++changed;
      // Each entry is replaced once at most, so a new colour is not itself taken for one of the
      // four.
      break;
    }
  }
  return changed;
}

BOOL CToolBarEx::LoadButtonImages(BOOL large) {
  if (m_barId <= 0 || !::IsWindow(m_hWnd)) return FALSE;
  HINSTANCE module = AfxGetResourceHandle();
  HRSRC resource = ::FindResource(module, MAKEINTRESOURCE(m_barId), RT_BITMAP);
  if (resource == nullptr) return FALSE;
  const BYTE* bytes = (const BYTE*)::LockResource(::LoadResource(module, resource));
  const DWORD size = ::SizeofResource(module, resource);
  if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return FALSE;
  // Resource memory is not to be written to, so the recolouring works on a copy.
  std::vector<BYTE> dib(bytes, bytes + size);
  RecolourButtonTable(dib.data(), dib.size());
  HBITMAP source = platform::BitmapFromPackedDib(dib.data(), dib.size(), false);
  if (source == nullptr) return FALSE;
  int buttons = 0;
  // Counts one image for each default button with a command; separators and extra buttons are not
  // counted.
  for (int i = 0; i < m_defaultCount && i < m_records.GetSize(); ++i)
    if (m_records[i]->button.idCommand != 0) ++buttons;
  const CSize icon = large ? CSize(24, 24) : CSize(16, 15);
  BITMAP bm{};
  ::GetObject(source, sizeof bm, &bm);
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  CDC from, to;
  from.CreateCompatibleDC(&screen);
  to.CreateCompatibleDC(&screen);
  CBitmap stretched;
  CClientDC client(this);
  // Made compatible with the window, since a fresh memory DC would give a monochrome bitmap. Ten
  // buttons need 160 by 15 or 240 by 24 pixels, and at least one image's width keeps the bitmap
  // from being empty.
  stretched.CreateCompatibleBitmap(&client, std::max(1, buttons) * icon.cx, icon.cy);
  HGDIOBJ oldFrom = ::SelectObject(from.GetSafeHdc(), source);
  CBitmap* oldTo = to.SelectObject(&stretched);
  to.StretchBlt(0, 0, std::max(1, buttons) * icon.cx, icon.cy, &from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
  // Taken out of the DC before the handle is passed on, because a bitmap can be selected into only
  // one DC at a time.
  to.SelectObject(oldTo);
  ::SelectObject(from.GetSafeHdc(), oldFrom);
  ::DeleteObject(source);
  // Detach gives the handle to the toolbar, so the local CBitmap does not delete it on return.
  return SetBitmap((HBITMAP)stretched.Detach());
}
