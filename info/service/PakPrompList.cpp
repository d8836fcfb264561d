/*
 * Lists pushed records from a ring kept in an ini file and lets the user open one. Opening the
 * dialog walks the ring backwards, decodes each usable slot into a heap PushedInfoRecord and hangs
 * it on its row as item data. The rows own those records until they are refilled or the window is
 * destroyed. A double click turns the record's path into a plain name, registers it in
 * InfoTree.ini, passes it to the shared opener if one is set, and ends the dialog.
 */
#include "info/service/PakPrompList.h"

#include <cstring>

#include "foundation/ProgramPaths.h"
#include "foundation/RunLog.h"
#include "foundation/TextCodec.h"
#include "info/service/ServiceHub.h"
#include "win32/Dialogs.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

const DialogItem kItemsPromptList[] = {
    {"SysListView32", IDC_PROMPT_LIST, 0, 0, 435, 194, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, ""},
};
const DialogTemplate kTemplatesPromptList[] = {
    {IDD_PROMPT_LIST, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_CENTER, 0, 0, 435, 194, "信息列表",
     kItemsPromptList, 1, "宋体", 9},
};

void RegisterTemplatePromptList() {
  // The function-local static makes the registration run once; the constructor calls this ahead of
  // the base constructor, so the template is known before the dialog is created.
  static const bool registered = (platform::RegisterDialogTemplates(kTemplatesPromptList), true);
  (void)registered;
}

CPakPrompList::FeaturedInfoOpener g_opener = nullptr;

}  // namespace

BEGIN_MESSAGE_MAP(CPakPrompList, CTevBaseDialog)
  ON_NOTIFY(NM_DBLCLK, IDC_PROMPT_LIST, OnDblclkList)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CPakPrompList::CPakPrompList(CWnd* parent) : CTevBaseDialog((RegisterTemplatePromptList(), IDD_PROMPT_LIST), parent) {}

CPakPrompList::~CPakPrompList() = default;

void CPakPrompList::SetFeaturedInfoOpener(FeaturedInfoOpener opener) { g_opener = opener; }

BOOL CPakPrompList::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  m_list.SubclassDlgItem(IDC_PROMPT_LIST, this);
  CenterWindow();
  SetWindowText("信息列表");
  FillList();
  return TRUE;
}

void CPakPrompList::FillList() {
  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  m_list.ModifyStyle(0, LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTDESCENDING);
  // Must come before DeleteAllItems: the item data holds the last pointer to each record.
  FreeRecords();
  m_list.DeleteAllItems();
  CRect client;
  m_list.GetClientRect(&client);
  if (m_list.GetHeaderCtrl() == nullptr || m_list.GetHeaderCtrl()->GetItemCount() == 0)
    m_list.InsertColumn(0, "标题列表", LVCFMT_LEFT, client.Width() - 20);
  if (m_path.IsEmpty()) m_path = GetPromptListPath();
  if (m_path.IsEmpty()) return;
  const int count = (int)GetPrivateProfileInt("PROMP", "LISTCOUNT", 0, m_path);
  const int next = (int)GetPrivateProfileInt("PROMP", "LIST", 0, m_path);
  // A damaged file says nothing sensible about its ring: nothing is listed.
  if (count < 1 || count > 1000 || next < 0 || next >= count) return;
  // LIST is the slot where the walk ends, and it is not read itself. With LISTCOUNT 5 and LIST 2
  // the order is 1, 0, 4, 3.
  for (int slot = next - 1 < 0 ? count - 1 : next - 1; slot != next; slot = slot - 1 < 0 ? count - 1 : slot - 1) {
    CString key;
    key.Format("%d", slot);
    char value[4096] = {};
    const int length = (int)GetPrivateProfileString("PROMP", key, "", value, sizeof value, m_path);
    // A slot shorter than the record holds nothing the list can read.
    if (length < (int)sizeof(PushedInfoRecord) * 2) continue;
    // The decoder ends its bytes with a zero: one byte more than the record.
    BYTE decoded[sizeof(PushedInfoRecord) + 1];
    TextDecodeHexLetters(value, (int)sizeof(PushedInfoRecord) * 2, decoded, sizeof decoded);
    auto* record = new PushedInfoRecord;
    memcpy(record, decoded, sizeof *record);
    CString text;
    // Date and time are packed decimals: 20240305 and 93005 print as 2024年03月05日09:30:05.
    text.Format("%4d年%02d月%02d日%02d:%02d:%02d  ", record->nDate / 10000, record->nDate / 100 % 100, record->nDate % 100,
                record->nTime / 10000, record->nTime / 100 % 100, record->nTime % 100);
    text += FieldString(record->szTitle, sizeof record->szTitle);
    const int row = m_list.InsertItem(m_list.GetItemCount(), text);
    if (row < 0) {
      delete record;
      continue;
    }
    // Uses the index InsertItem returned, because the sort style may place the row somewhere other
    // than the end.
    m_list.SetItemData(row, (DWORD_PTR)record);
  }
}

CString CPakPrompList::ItemNameOfPath(const CString& path) {
  CString name = path;
  const int slash = std::max(name.ReverseFind('\\'), name.ReverseFind('/'));
  if (slash >= 0) name = name.Mid(slash + 1);
  const int dot = name.ReverseFind('.');
  // A dot in first place is not taken as an extension: report.htm gives report, while .htm keeps
  // its letters and loses the dot below.
  if (dot > 0) name = name.Left(dot);
  CString safe;
  for (int i = 0; i < name.GetLength(); ++i) {
    const unsigned char c = (unsigned char)name[i];
    // These characters have a meaning in paths, ini lines or the %s pattern written by
    // OnDblclkList. The unsigned type matters: as signed values, the bytes of Chinese text would
    // fall below 0x20 and be dropped.
    if (c < 0x20 || strchr("\\/:*?\"<>|;=[]%.", c)) continue;
    safe += (char)c;
  }
  return safe.Trim();
}

void CPakPrompList::OnDblclkList(NMHDR*, LRESULT* result) {
  if (result) *result = 0;
  const int row = m_list.GetSelectionMark();
  if (row < 0) return;
  auto* record = reinterpret_cast<PushedInfoRecord*>(m_list.GetItemData(row));
  if (!record) return;
  const CString name = ItemNameOfPath(FieldString(record->szPath, sizeof record->szPath));
  if (!name.IsEmpty()) {
    // For the name abc this writes the key abc with the value abc\abc;abc\%s.
    WritePrivateProfileString("_系统信息_", name, name + "\\" + name + ";" + name + "\\%s",
                              GetSpecialPath(SF_SETTING) + "InfoTree.ini");
    if (g_opener) g_opener("_系统信息_", name);
    else WriteRunLog("pushed item " + name + " registered; no information browser to open it in");
  } else {
    WriteRunLog("pushed item without a usable name not opened");
  }
  CurrentPushedItemNo() = record->nItemNo;
  // The record stays with its row; the rows' records go with the window.
  EndDialog(IDOK);
}

void CPakPrompList::FreeRecords() {
  if (!m_list.GetSafeHwnd()) return;
  for (int i = 0; i < m_list.GetItemCount(); ++i) {
    delete reinterpret_cast<PushedInfoRecord*>(m_list.GetItemData(i));
    // Clearing the pointer makes a second pass harmless, since FillList and OnDestroy both come
    // here.
    m_list.SetItemData(i, 0);
  }
}

void CPakPrompList::OnDestroy() {
  // The list control still exists at this point of WM_DESTROY, so its rows can still be read.
  FreeRecords();
  CTevBaseDialog::OnDestroy();
}

void ShowPromptList(CWnd* owner) {
  CPakPrompList list(owner);
  list.DoModal();
}
