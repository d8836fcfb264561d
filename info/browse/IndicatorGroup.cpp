/*
 * Stores named indicator groups in one section of the profile file and applies them to the chart
 * page in front. A saved entry is a text of panes, which ReadIndicatorGroup turns into
 * IndicatorGroup objects and FormatIndicatorGroup turns back. Arrays of such objects own them as
 * raw pointers and are emptied with FreeIndicatorGroups. ApplyIndicatorGroup sends a saved entry
 * to the chart, and the wizard sends the panes it has collected by the same message when it
 * finishes.
 */
#include "info/browse/IndicatorGroup.h"

#include <iterator>
#include <vector>

#include "info/browse/InfoText.h"
#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "formula/Expression.h"
#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"
#include "win32/Resources.h"

// Serves as both the profile section and the caption of the tree's root, so changing it would hide
// the groups already saved.
const char kIndicatorGroupSection[] = "我的收藏夹";

namespace {

FunctionGroupTreeFinder g_treeFinder = nullptr;


// The profile keys come back through a buffer as large as the file; a longer file than this is
// not a profile of ours.
constexpr ULONGLONG kMaxProfileSize = 64u << 20;

}  // namespace

// Only the names are copied, so the formulas may go away afterwards. Without a main formula the
// group stays empty and the overlays are ignored.
IndicatorGroup::IndicatorGroup(const CExpression* main, const CPtrArray* overlays) {
  if (!main) return;
  name = main->GetName();
  if (!overlays) return;
  for (INT_PTR i = 0; i < overlays->GetSize(); ++i)
    if (auto* formula = static_cast<const CExpression*>(overlays->GetAt(i))) items.Add(formula->GetName());
}

IndicatorGroup::~IndicatorGroup() {
  name.Empty();
  items.RemoveAll();
}

void SetFunctionGroupTreeFinder(FunctionGroupTreeFinder finder) { g_treeFinder = finder; }

void WriteIndicatorGroup(LPCSTR name, LPCSTR value) {
  LPCSTR file = InfoProfileFile();
  if (!file || !name) return;
  WriteProfileStringValue(kIndicatorGroupSection, name, value, file);
}

// Panes are separated by ";" and names by ",", the first name being the main one: "MA,VOL;MACD"
// gives a group MA with the item VOL and a group MACD without items. New groups are appended, the
// result counts those already in the array too, and the caller frees them.
int ReadIndicatorGroup(LPCSTR name, CPtrArray& groups) {
  CString value;
  if (LPCSTR file = InfoProfileFile(); file && name) ReadProfileString(kIndicatorGroupSection, name, value, file);
  CStringArray panes;
  SplitString(value, ";", panes);
  for (INT_PTR i = 0; i < panes.GetSize(); ++i) {
    CStringArray pieces;
    if (SplitStringByText(panes[i], ",", pieces) < 1) continue;
    auto* group = new IndicatorGroup;
    group->name = pieces[0];
    for (INT_PTR k = 1; k < pieces.GetSize(); ++k) group->items.Add(pieces[k]);
    groups.Add(group);
  }
  return (int)groups.GetSize();
}

// The array is left empty, so a second call does nothing; the wizard depends on this when OnFinish
// has already freed its panes.
void FreeIndicatorGroups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<IndicatorGroup*>(groups[i]);
  groups.RemoveAll();
}

// The inverse of ReadIndicatorGroup. Groups that are null or have no name are left out. A name
// must not contain "," or ";", as it would be split when read back.
CString FormatIndicatorGroup(const CPtrArray& groups) {
  CString value;
  const INT_PTR last = groups.GetSize() - 1;
  for (INT_PTR i = 0; i <= last; ++i) {
    auto* group = static_cast<const IndicatorGroup*>(groups[i]);
    if (!group || group->name.IsEmpty()) continue;
    value += group->name;
    for (INT_PTR k = 0; k < group->items.GetSize(); ++k) value += "," + group->items[k];
    if (i != last) value += ";";
  }
  return value;
}

// The 1 says that a name was given and the entry was passed on for writing.
int SaveIndicatorGroupAs(LPCSTR name, const CPtrArray& groups) {
  if (!name || !*name) return 0;
  WriteIndicatorGroup(name, FormatIndicatorGroup(groups));
  return 1;
}

int GetIndicatorGroupNames(CStringArray& names) {
  LPCSTR file = InfoProfileFile();
  if (!file) return 0;
  CFileStatus status;
  if (!CFile::GetStatus(file, status) || status.m_size == 0 || (ULONGLONG)status.m_size > kMaxProfileSize)
    return 0;
  const DWORD size = (DWORD)status.m_size;
  // The names of one section cannot take more room than the whole file, so its size is enough for
  // the buffer. The extra zero byte ends the text in any case.
  std::vector<char> buffer(size + 1, 0);
  ::GetPrivateProfileStringA(kIndicatorGroupSection, nullptr, "", buffer.data(), size, file);
  // With no key name given, Windows returns all keys of the section, each ended by a zero, with
  // one more zero after the last. For "A1" and "B22" the position goes 0, 3, 7 and stops at the
  // empty text there.
  for (DWORD at = 0; at < size && buffer[at];) {
    const CString key(buffer.data() + at);
    names.Add(key);
    at += (DWORD)key.GetLength() + 1;
  }
  return (int)names.GetSize();
}

// A given list box is appended to without being cleared. Without one, the names go under a new
// root in the tree supplied by the registered finder, or nowhere if there is none.
void FillIndicatorGroupMenu(CListBox* list) {
  CStringArray names;
  if (GetIndicatorGroupNames(names) == 0) return;
  if (list) {
    for (INT_PTR i = 0; i < names.GetSize(); ++i) list->SendMessage(LB_ADDSTRING, 0, (LPARAM)(LPCSTR)names[i]);
    return;
  }
  CTreeCtrl* tree = g_treeFinder ? g_treeFinder() : nullptr;
  if (!tree || !::IsWindow(tree->m_hWnd)) return;
  HTREEITEM root = tree->InsertItem(kIndicatorGroupSection, 0, 0, TVI_ROOT, TVI_LAST);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) tree->InsertItem(names[i], 5, 5, root, TVI_LAST);
}

void FillIndicatorGroupCombo(CComboBox* combo) {
  CStringArray names;
  // With no saved names the combo keeps its present entries, since the reset comes after this
  // check.
  if (GetIndicatorGroupNames(names) == 0 || !combo) return;
  combo->SendMessage(CB_RESETCONTENT);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) combo->SendMessage(CB_ADDSTRING, 0, (LPARAM)(LPCSTR)names[i]);
}

namespace {

// The chart page in front, when the active page frame's data view is one.
CViewCutPage* ChartPageInFront() {
  CQvChildFrame* frame = GetActivePageFrame();
  auto* view = frame ? dynamic_cast<CViewCutPage*>(frame->GetDataView()) : nullptr;
  return view && ::IsWindow(view->m_hWnd) ? view : nullptr;
}

// Called while the constructor's base arguments are evaluated, so the template is registered
// before Create needs it. The lookup keeps a second wizard from registering it again.
UINT RegisterWizardTemplate() {
  using W = CDlgIndicatorGroupWizard;
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(W::IDD))) {
    static const platform::DialogItem items[] = {
        {WC_STATIC, (int)W::IDC_PAGE_AREA, 0, 0, 373, 202, SS_WHITEFRAME, ""},
        {WC_STATIC, -1, 18, 206, 330, 1, SS_SUNKEN, ""},
        {WC_BUTTON, IDC_PAGE_BACK, 124, 211, 70, 14, BS_PUSHBUTTON | WS_TABSTOP, "上一步(&B)"},
        {WC_BUTTON, IDC_PAGE_NEXT, 196, 211, 70, 14, BS_PUSHBUTTON | WS_TABSTOP, "下一步(&N)"},
        {WC_BUTTON, IDC_PAGE_FINISH, 280, 211, 41, 14, BS_PUSHBUTTON | WS_TABSTOP, "完成(&F)"},
        {WC_BUTTON, (int)W::IDC_WIZARD_CANCEL, 323, 211, 41, 14, BS_PUSHBUTTON | WS_TABSTOP, "取消"},
    };
    static const platform::DialogTemplate templates[] = {
        {W::IDD, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CONTEXTHELP, 0, 0, 373, 229, "指标组合向导...",
         items, (int)std::size(items), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return W::IDD;
}

}  // namespace

// A null or empty name still sends the message, with an empty array. The groups are freed as soon
// as SendMessage returns, so the receiver must copy whatever it keeps.
void ApplyIndicatorGroup(LPCSTR name) {
  CViewCutPage* view = ChartPageInFront();
  if (!view) return;
  CPtrArray groups;
  if (name && *name) ReadIndicatorGroup(name, groups);
  view->SendMessage(g_nMsgCompileDragData, 0x1007, (LPARAM)&groups);
  FreeIndicatorGroups(groups);
}

// Returns a reference so that the code opening a wizard can store it here; PostNcDestroy clears it
// again.
CDlgIndicatorGroupWizard*& IndicatorGroupWizard() {
  static CDlgIndicatorGroupWizard* open = nullptr;
  return open;
}

BEGIN_MESSAGE_MAP(CDlgIndicatorGroupWizard, CTevPageDialog)
  ON_COMMAND(IDC_WIZARD_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CDlgIndicatorGroupWizard::CDlgIndicatorGroupWizard(CWnd* parent) : CTevPageDialog(RegisterWizardTemplate(), parent) {
  Create(IDD, parent);
}

// The entries are freed by whoever added them (FreeEntries); panes never shown go with the wizard.
CDlgIndicatorGroupWizard::~CDlgIndicatorGroupWizard() { FreeIndicatorGroups(m_panes); }

BOOL CDlgIndicatorGroupWizard::OnInitDialog() {
  SetPlaceholderId(IDC_PAGE_AREA);  // the page area
  CTevPageDialog::OnInitDialog();
  return TRUE;
}

// The base steps may destroy the window, and the wizard with it: only the handle is looked at after.
void CDlgIndicatorGroupWizard::OnOK() {
  const HWND own = m_hWnd;
  CTevBaseDialog::OnOK();
  if (::IsWindow(own)) ::DestroyWindow(own);
}

void CDlgIndicatorGroupWizard::OnCancel() {
  const HWND own = m_hWnd;
  CTevPageDialog::OnCancel();
  if (::IsWindow(own)) ::DestroyWindow(own);
}

// The last call for the window, where the object deletes itself; it must therefore be created with
// new. The shared pointer is cleared only if it names this wizard, so another one stays
// registered.
void CDlgIndicatorGroupWizard::PostNcDestroy() {
  if (IndicatorGroupWizard() == this) IndicatorGroupWizard() = nullptr;
  delete this;
}

void CDlgIndicatorGroupWizard::OnFinish() {
  if (!m_bReady) {
    // The last page completes the panes when asked.
    if (CTevPageDialogPage* last = GetPageByKey(IDD_LAST_PAGE)) last->SendMessage(WM_COMMAND, 10060, 0);
    // The message to the last page has been fully handled by now. If the panes are still not
    // complete, the wizard stays open.
    if (!m_bReady) return;
  }
  if (CViewCutPage* view = ChartPageInFront()) {
    view->SendMessage(g_nMsgCompileDragData, 0x1007, (LPARAM)&m_panes);
    // Freed only after the chart has received them. With no chart page in front they stay in the
    // array until the destructor frees them.
    FreeIndicatorGroups(m_panes);
  }
  const HWND own = m_hWnd;
  CTevPageDialog::OnFinish();
  // Destroying the window also deletes this object, so no member may be touched after this call.
  if (::IsWindow(own)) OnCancel();
}

CDlgIndicatorGroupWizard::Entry* CDlgIndicatorGroupWizard::FindEntry(int key) {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i)
    if (auto* entry = static_cast<Entry*>(m_entries[i]); entry && entry->key == key) return entry;
  return nullptr;
}

// Removes every entry with the key, whereas FindEntry returns only the first. The index stands
// still after a removal because the next entry moves into its place: with keys 3, 3, 5, removing 3
// deletes twice at index 0.
void CDlgIndicatorGroupWizard::RemoveEntry(int key) {
  for (INT_PTR i = 0; i < m_entries.GetSize();) {
    auto* entry = static_cast<Entry*>(m_entries[i]);
    if (entry && entry->key == key) {
      delete entry;
      m_entries.RemoveAt(i);
    } else {
      ++i;
    }
  }
}

// The destructor frees only the panes, so this must be called before the wizard goes away.
void CDlgIndicatorGroupWizard::FreeEntries() {
  for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) delete static_cast<Entry*>(m_entries[i]);
  m_entries.RemoveAll();
}
