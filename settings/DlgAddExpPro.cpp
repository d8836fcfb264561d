/*
 * Stores external programs as semicolon-separated profile values, one per entry under its title,
 * and edits them on a settings page. Loading splits a value into an ExternalProgramEntry; saving
 * normalises the entries, drops invalid ones and writes both sections anew. On the page each list
 * line carries its entry's address as item data, so the list's order is the order saved, while
 * m_entries owns the objects. The edits show the selected entry, and adding, deleting, browsing
 * and OK first store them back into it. The page writes nothing to the profile before OnOK.
 */
#include "settings/DlgAddExpPro.h"

#include "chartbase/SettingsFiles.h"
#include "mfc/FileDialog.h"
#include "foundation/TextCodec.h"
#include "pageframe/HostRoles.h"
#include "settings/IniSectionReaders.h"
#include "settings/SettingsTemplates.h"
#include "settings/SystemSetProSheet.h"

namespace add_exp_pro_detail {

constexpr LPCSTR kSection = "外部程序";
constexpr LPCSTR kTradingSection = "外部委托设置";
constexpr LPCSTR kNone = "无";
constexpr LPCSTR kUntitled = "[无标题]";
constexpr LPCSTR kBrowseFilter =
    "Execute Files (*.exe *.bat *.com *.cmd)|*.exe;*.bat;*.com;*.cmd|Qv Interface DLL Files (*.dll)| *.dll|All Files "
    "(*.*)|*.*||";
const UINT kEdits[] = {IDC_EXTERNAL_TITLE, IDC_EXTERNAL_COMMAND, IDC_EXTERNAL_PARAMETERS, IDC_EXTERNAL_FOLDER,
                       IDC_EXTERNAL_IDENTIFIER};

CString Profile() { return GetProfileIniPath(); }

BOOL IsNoneOrEmpty(const CString& text) { return text.IsEmpty() || text.CompareNoCase(kNone) == 0; }

}  // namespace add_exp_pro_detail
using namespace add_exp_pro_detail;

// Fills empty fields with placeholders and derives a missing folder from the command.
// "C:/tools/a.exe" becomes "C:\tools\a.exe" with folder "C:\tools\"; "calc.exe" has no drive, so
// its folder becomes "无". Without a command the command itself becomes "无" and the folder stays
// empty. Slashes are turned only when the folder was empty.
void ExternalProgramEntry::Normalise() {
  if (title.IsEmpty()) title = kUntitled;
  if (parameters.IsEmpty()) parameters = kNone;
  if (identifier.IsEmpty()) identifier = kNone;
  if (folder.IsEmpty()) {
    command.Replace('/', '\\');
    const int slash = command.ReverseFind('\\');
    const BOOL drive = command.GetLength() >= 2 && command[1] == ':';
    if (drive && slash >= 0)
      folder = command.Left(slash + 1);
    else if (!IsNoneOrEmpty(command))
      folder = kNone;
    else
      command = kNone;
  }
  if (command.IsEmpty()) command = kNone;
}

// The placeholder "无" counts as missing, but "[无标题]" does not: an untitled entry with a real
// command is valid and gets saved.
BOOL ExternalProgramEntry::IsValid() const {
  return !title.IsEmpty() && title != kNone && !command.IsEmpty() && command != kNone;
}

// Five characters are the least, so that a name precedes the extension: "a.dll" and "A.DLL" are
// libraries, ".dll" alone is not.
BOOL ExternalProgramEntry::IsLibrary() const {
  return command.GetLength() >= 5 && command.Right(4).CompareNoCase(".dll") == 0;
}

// The field order must stay the one LoadExternalPrograms assigns by position: title, command,
// parameters, identifier, folder, flags.
CString ExternalProgramEntry::Format() const {
  CString text;
  text.Format("%s;%s;%s;%s;%s;%d", (LPCSTR)title, (LPCSTR)command, (LPCSTR)parameters, (LPCSTR)identifier,
              (LPCSTR)folder, flags);
  return text;
}

// Format's fields with the fixed word "xiadan" in second place. Every field after the title
// therefore sits one place later, and LoadExternalPrograms cannot read this value.
CString ExternalProgramEntry::FormatTradingLink() const {
  CString text;
  text.Format("%s;xiadan;%s;%s;%s;%s;%d", (LPCSTR)title, (LPCSTR)command, (LPCSTR)parameters, (LPCSTR)identifier,
              (LPCSTR)folder, flags);
  return text;
}

CString LoadExternalPrograms(LPCSTR key, ExternalProgramEntry& entry) {
  char value[1024] = {};
  ::GetPrivateProfileString(kSection, key, "", value, sizeof value, Profile());
  CStringArray fields;
  SplitStringByText(value, ";", fields);
  // Returns before any field is assigned, which keeps the caller's entry as it was.
  if (value[0] == '\0' || fields.GetSize() < 2) return CString();
  CString* targets[] = {&entry.title, &entry.command, &entry.parameters, &entry.identifier, &entry.folder};
  // A value with fewer fields leaves the others at what the entry already held: after
  // "计算器;calc.exe" a new entry keeps "无" as parameters and identifier, and FLAG_PROGRAM as flags.
  for (int i = 0; i < 5 && i < fields.GetSize(); ++i) *targets[i] = fields[i];
  if (fields.GetSize() > 5) entry.flags = atol(fields[5]);
  return fields[0];
}

int ReadExternalProgramKeys(CStringArray& keys) {
  CStringArray all;
  ReadIniSectionEntries(Profile(), kSection, all, nullptr);
  // Keys are appended, and the limit counts those the array already holds, so callers pass an
  // empty array.
  for (INT_PTR i = 0; i < all.GetSize() && keys.GetSize() < kMaxExternalPrograms; ++i) keys.Add(all[i]);
  return (int)keys.GetSize();
}

// The index is a position among the keys, hidden entries included, so it equals the menu command
// less ID_EXTERNAL_PROGRAM_MENU_FIRST. FALSE for an index out of range or a value that gives no
// title.
BOOL GetExternalProgramAt(int index, ExternalProgramEntry& entry) {
  CStringArray keys;
  ReadExternalProgramKeys(keys);
  if (index < 0 || index >= keys.GetSize()) return FALSE;
  return !LoadExternalPrograms(keys[index], entry).IsEmpty();
}

int FillExternalProgramMenu(CMenu* menu) {
  if (!menu) return 0;
  CStringArray keys;
  ReadExternalProgramKeys(keys);
  int added = 0;
  for (int i = 0; i < keys.GetSize(); ++i) {
    ExternalProgramEntry entry;
    const CString title = LoadExternalPrograms(keys[i], entry);
    if (title.IsEmpty() || (entry.flags & ExternalProgramEntry::FLAG_HIDDEN)) continue;
    // The command follows the key's position, not the number of items added. With entry 1 hidden,
    // entries 0 and 2 get 28902 and 28904, and GetExternalProgramAt(2) still finds the right one.
    menu->AppendMenu(MF_STRING, ID_EXTERNAL_PROGRAM_MENU_FIRST + i, title);
    ++added;
  }
  return added;
}

void SaveExternalPrograms(const CPtrArray& entries) {
  // A null key deletes the whole section, so entries removed or renamed on the page leave nothing
  // behind and the new keys follow the order of the array. The title is the key: of two entries
  // with the same title, the later value replaces the earlier.
  const CString profile = Profile();
  ::WritePrivateProfileString(kSection, nullptr, nullptr, profile);
  ::WritePrivateProfileString(kTradingSection, nullptr, nullptr, profile);
  for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
    auto* entry = static_cast<ExternalProgramEntry*>(entries[i]);
    if (!entry) continue;
    // Must run before the validity test: an empty title becomes "[无标题]" and passes, an empty
    // command becomes "无" and is dropped.
    entry->Normalise();
    if (!entry->IsValid()) continue;
    ::WritePrivateProfileString(kSection, entry->title, entry->Format(), profile);
    ::WritePrivateProfileString(kTradingSection, entry->title, entry->FormatTradingLink(), profile);
  }
}

// ---- page

IMPLEMENT_DYNAMIC(CDlgAddExpPro, CQvPropertyPageBase)

CDlgAddExpPro::CDlgAddExpPro(CWnd* frame) : CQvPropertyPageBase(IDD_SETTINGS_EXTERNAL, frame) {
  RegisterSettingsTemplates();
}

CDlgAddExpPro::~CDlgAddExpPro() {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<ExternalProgramEntry*>(m_entries[i]);
}

// The entry joins m_entries at once, so the destructor frees it whatever becomes of its list line.
ExternalProgramEntry* CDlgAddExpPro::NewEntry() {
  auto* entry = new ExternalProgramEntry;
  m_entries.Add(entry);
  return entry;
}

// Taken out of m_entries before the delete, or the destructor would free it a second time. The
// caller removes a list line that points to it.
void CDlgAddExpPro::DeleteEntry(ExternalProgramEntry* entry) {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    if (m_entries[i] == entry) {
      m_entries.RemoveAt(i);
      break;
    }
  delete entry;
}

BOOL CDlgAddExpPro::OnInitDialog() {
  CQvPropertyPageBase::OnInitDialog();
  m_list.SubclassDlgItem(IDC_EXTERNAL_LIST, this);
  CStringArray keys;
  // Reads the section without the limit of ReadExternalProgramKeys: entries past the eleventh are
  // listed too, and so survive the rewrite on OK.
  ReadIniSectionEntries(Profile(), kSection, keys, nullptr);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    ExternalProgramEntry* entry = NewEntry();
    const CString title = LoadExternalPrograms(keys[i], *entry);
    if (title.IsEmpty()) {
      // The entry was created before its value was read, because loading fills it in place; an
      // unusable value gives it back.
      DeleteEntry(entry);
      continue;
    }
    const int line = m_list.AddString(title);
    // Uses the line AddString returned, not i, since skipped keys make the two differ.
    m_list.SetItemData(line, (DWORD_PTR)entry);
  }
  OnSelectionChanged();
  return TRUE;
}

ExternalProgramEntry* CDlgAddExpPro::SelectedEntry(int* line) {
  // Without a selection GetItemData would return LB_ERR, which is no pointer, so -1 is turned into
  // nullptr here. Callers test the entry, not the line.
  const int at = ::IsWindow(m_list.m_hWnd) ? m_list.GetCurSel() : -1;
  if (line) *line = at;
  return at < 0 ? nullptr : reinterpret_cast<ExternalProgramEntry*>(m_list.GetItemData(at));
}

CString CDlgAddExpPro::EditText(UINT id) const {
  CString text;
  if (CWnd* edit = GetDlgItem(id)) edit->GetWindowText(text);
  return text;
}

void CDlgAddExpPro::LoadEdits(const ExternalProgramEntry* entry) {
  // SetWindowText raises EN_CHANGE at once. Without this flag OnEditChanged would store the
  // half-loaded edits into the selected entry, mixing two entries.
  m_bLoading = TRUE;
  // In the order of kEdits, which the loop below pairs by index.
  const CString texts[] = {entry ? entry->title : "", entry ? entry->command : "", entry ? entry->parameters : "",
                           entry ? entry->folder : "", entry ? entry->identifier : ""};
  for (int i = 0; i < 5; ++i)
    if (CWnd* edit = GetDlgItem(kEdits[i])) {
      CString now;
      edit->GetWindowText(now);
      // OnEditChanged reloads the edits while the user types; setting an unchanged text again
      // would throw the caret back to the start.
      if (now != texts[i]) edit->SetWindowText(texts[i]);
    }
  m_bLoading = FALSE;
}

void CDlgAddExpPro::StoreEdits(ExternalProgramEntry* entry) {
  if (!entry) return;
  entry->title = EditText(IDC_EXTERNAL_TITLE);
  entry->command = EditText(IDC_EXTERNAL_COMMAND);
  entry->identifier = EditText(IDC_EXTERNAL_IDENTIFIER);
  entry->parameters = EditText(IDC_EXTERNAL_PARAMETERS);
  entry->folder = EditText(IDC_EXTERNAL_FOLDER);
  // Sets or clears both bits of 0x30 and leaves the others: flags 0x32 with command "a.dll" become
  // 0x02, still hidden.
  if (entry->IsLibrary())
    entry->flags &= ~ExternalProgramEntry::FLAG_PROGRAM;
  else
    entry->flags |= ExternalProgramEntry::FLAG_PROGRAM;
}

void CDlgAddExpPro::OnSelectionChanged() {
  ExternalProgramEntry* entry = SelectedEntry();
  LoadEdits(entry);
  if (entry) m_list.SetFocus();
  // The controls are enabled even with nothing selected; OnEditChanged, OnDelete and OnMove return
  // early in that case.
  for (UINT id : kEdits)
    if (CWnd* edit = GetDlgItem(id)) edit->EnableWindow(TRUE);
  for (UINT id : {IDC_EXTERNAL_BROWSE, IDC_EXTERNAL_DELETE, IDC_EXTERNAL_UP, IDC_EXTERNAL_DOWN})
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
}

void CDlgAddExpPro::OnEditChanged(UINT id) {
  if (m_bLoading) return;
  int line = -1;
  ExternalProgramEntry* entry = SelectedEntry(&line);
  if (!entry) return;
  StoreEdits(entry);
  CString shown;
  m_list.GetText(line, shown);
  // A list box cannot change a line's text in place, so the line is deleted and inserted again,
  // which loses its item data and the selection; both are restored. An empty title leaves the old
  // text in the list.
  if (!entry->title.IsEmpty() && entry->title != shown) {
    m_list.DeleteString((UINT)line);
    m_list.InsertString(line, entry->title);
    m_list.SetItemData(line, (DWORD_PTR)entry);
    m_list.SetCurSel(line);
  }
  CWnd* focus = GetFocus();
  LoadEdits(entry);
  if (focus && focus == GetDlgItem(id)) focus->SetFocus();
}

void CDlgAddExpPro::OnAdd() {
  // Stored before the selection moves, since afterwards the edits belong to the new entry.
  StoreEdits(SelectedEntry());
  if (m_list.GetCount() >= kMaxExternalPrograms) {
    CString text;
    text.Format("最多只可以定义%d条！\t\n（建议您删除目前不常使用的快捷设置）", kMaxExternalPrograms);
    Host<CDialogHost>().Ask(text, "提示", MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The constructor gives the title "[无标题]" and the command "无", so an entry left without a
  // command is dropped on saving.
  ExternalProgramEntry* entry = NewEntry();
  const int line = m_list.AddString(entry->title);
  m_list.SetItemData(line, (DWORD_PTR)entry);
  m_list.SetCurSel(line);
  LoadEdits(entry);
  if (CWnd* title = GetDlgItem(IDC_EXTERNAL_TITLE)) {
    title->SetFocus();
    // Selects the whole placeholder title, so typing replaces it.
    title->SendMessage(EM_SETSEL, 0, -1);
  }
}

void CDlgAddExpPro::OnDelete() {
  int line = -1;
  ExternalProgramEntry* entry = SelectedEntry(&line);
  if (!entry) return;
  StoreEdits(entry);
  // Only an entry worth saving asks first; a new one without a command goes without a question.
  if (entry->IsValid()) {
    const CString question = "您确定要删除条目“" + entry->title + "”吗？";
    if (Host<CDialogHost>().Ask(question, "提示", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  // The line goes before the object its item data points to is freed.
  m_list.DeleteString((UINT)line);
  DeleteEntry(entry);
  const int count = m_list.GetCount();
  if (count > 0) m_list.SetCurSel(line < count ? line : count - 1);
  OnSelectionChanged();
}

void CDlgAddExpPro::OnMove(int step) {
  int line = -1;
  ExternalProgramEntry* entry = SelectedEntry(&line);
  const int other = line + step;
  if (!entry || other < 0 || other >= m_list.GetCount()) return;
  CString text;
  m_list.GetText(line, text);
  m_list.DeleteString((UINT)line);
  // The target needs no correction for the deleted line. Moving B down in A, B, C leaves A, C, and
  // inserting at 2 gives A, C, B. m_entries keeps its order, as OnOK reads the list.
  m_list.InsertString(other, text);
  m_list.SetItemData(other, (DWORD_PTR)entry);
  m_list.SetCurSel(other);
  OnSelectionChanged();
}

// Fills the command and, where they hold nothing of the user's, title and folder:
// "C:\tools\calc.exe" gives the title "calc.exe" and the folder "C:\tools", without the closing
// backslash that Normalise would leave.
void CDlgAddExpPro::TakeBrowsedPath(const CString& chosen) {
  CString path = chosen;
  path.Replace('/', '\\');
  if (CWnd* command = GetDlgItem(IDC_EXTERNAL_COMMAND)) command->SetWindowText(path);
  const int slash = path.ReverseFind('\\');
  if (slash >= 0) {
    const CString title = EditText(IDC_EXTERNAL_TITLE);
    if (title.IsEmpty() || title == kUntitled || title == kNone) {
      if (CWnd* edit = GetDlgItem(IDC_EXTERNAL_TITLE)) {
        edit->SetWindowText(path.Mid(slash + 1));
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
      }
    }
    if (IsNoneOrEmpty(EditText(IDC_EXTERNAL_FOLDER)))
      if (CWnd* folder = GetDlgItem(IDC_EXTERNAL_FOLDER)) folder->SetWindowText(path.Left(slash));
  }
  // Stores the finished edits together and brings the list line up to the new title.
  OnEditChanged(IDC_EXTERNAL_COMMAND);
}

void CDlgAddExpPro::OnBrowse() {
  StoreEdits(SelectedEntry());
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kBrowseFilter, this);
  if (dialog.DoModal() != IDOK) return;
  TakeBrowsedPath(dialog.GetPathName());
}

BOOL CDlgAddExpPro::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  // A non-zero lParam means that a control sent the message; menus and accelerators send zero.
  if (lParam != 0 && id == IDC_EXTERNAL_LIST && code == LBN_SELCHANGE) return OnSelectionChanged(), TRUE;
  if (lParam != 0 && code == EN_CHANGE &&
      (id == IDC_EXTERNAL_TITLE || id == IDC_EXTERNAL_COMMAND || id == IDC_EXTERNAL_PARAMETERS || id == IDC_EXTERNAL_FOLDER))
    return OnEditChanged(id), TRUE;
  if (lParam != 0 && code == BN_CLICKED) {
    switch (id) {
      case IDC_EXTERNAL_ADD: return OnAdd(), TRUE;
      case IDC_EXTERNAL_DELETE: return OnDelete(), TRUE;
      case IDC_EXTERNAL_UP: return OnMove(-1), TRUE;
      case IDC_EXTERNAL_DOWN: return OnMove(+1), TRUE;
      case IDC_EXTERNAL_BROWSE: return OnBrowse(), TRUE;
      default: break;
    }
  }
  return CQvPropertyPageBase::OnCommand(wParam, lParam);
}

void CDlgAddExpPro::OnOK() {
  StoreEdits(SelectedEntry());
  CPtrArray entries;
  // The order comes from the list, which OnMove changes. This array only borrows the pointers;
  // m_entries still owns them.
  for (int i = 0; i < m_list.GetCount(); ++i) entries.Add(reinterpret_cast<void*>(m_list.GetItemData(i)));
  SaveExternalPrograms(entries);
  CQvPropertyPageBase::OnOK();
}
