#include "info/browse/IndicatorGroup.h"

#include <vector>

#include "info/browse/InfoText.h"
#include "foundation/IniAccess.h"
#include "foundation/TextCodec.h"
#include "formula/Expression.h"
#include "globals/Messages.h"
#include "pageframe/QvChildFrame.h"
#include "pages/ViewCutPage.h"

const char kIndicatorGroupSection[] = "我的收藏夹";

namespace {

FunctionGroupTreeFinder g_treeFinder = nullptr;


// The profile keys come back through a buffer as large as the file; a longer file than this is
// not a profile of ours.
constexpr ULONGLONG kMaxProfileSize = 64u << 20;

}  // namespace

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

void FreeIndicatorGroups(CPtrArray& groups) {
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) delete static_cast<IndicatorGroup*>(groups[i]);
  groups.RemoveAll();
}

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
  std::vector<char> buffer(size + 1, 0);
  ::GetPrivateProfileStringA(kIndicatorGroupSection, nullptr, "", buffer.data(), size, file);
  for (DWORD at = 0; at < size && buffer[at];) {
    const CString key(buffer.data() + at);
    names.Add(key);
    at += (DWORD)key.GetLength() + 1;
  }
  return (int)names.GetSize();
}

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
  if (GetIndicatorGroupNames(names) == 0 || !combo) return;
  combo->SendMessage(CB_RESETCONTENT);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) combo->SendMessage(CB_ADDSTRING, 0, (LPARAM)(LPCSTR)names[i]);
}

void ApplyIndicatorGroup(LPCSTR name) {
  CQvChildFrame* frame = GetActivePageFrame();
  if (!frame) return;
  auto* view = dynamic_cast<CViewCutPage*>(frame->GetDataView());
  if (!view || !::IsWindow(view->m_hWnd)) return;
  CPtrArray groups;
  if (name && *name) ReadIndicatorGroup(name, groups);
  view->SendMessage(g_nMsgCompileDragData, 0x1007, (LPARAM)&groups);
  FreeIndicatorGroups(groups);
}
