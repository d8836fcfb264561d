/*
 * Runs the search over stored information items and shows what it finds. The dialog checks the
 * input, fixes the words, dates and result path, and hands itself to a worker thread that walks
 * two tree files and has each named folder searched. The worker then sends a message back, on
 * which the dialog adds the result file to the tree bar and opens it in the browser. Both threads
 * share the atomic m_state: the dialog asks for a stop or a close through it, and the worker sets
 * it back to idle as its last step. A new search can start only from idle.
 */
#include "info/browse/DlgInfoSearch.h"

#include <algorithm>

#include "app/DlgToolBarInfoTree.h"
#include "app/DlgToolBars.h"
#include "foundation/FileRoutines.h"
#include "foundation/InfoItems.h"
#include "foundation/InfoPaths.h"
#include "foundation/IniAccess.h"
#include "foundation/ProgramPaths.h"
#include "foundation/TextCodec.h"
#include "globals/Messages.h"
#include "info/browse/DlgZarnetDataBrowse.h"
#include "pageframe/HostRoles.h"
#include "pageframe/QvChildFrame.h"
#include "win32/Resources.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;

constexpr DWORD kTab = WS_TABSTOP;
// Positions are in dialog units. WS_GROUP stands on the first radio button only, so the three
// radio buttons form one group. Labels that no code addresses have the id -1.
const DialogItem kSearchItems[] = {
    {WC_BUTTON, IDC_SEARCH_BY_DATE, 7, 10, 62, 10, BS_AUTORADIOBUTTON | kTab | WS_GROUP, "按时间检索："},
    {"SysDateTimePick32", IDC_SEARCH_FROM, 72, 7, 100, 14, kTab, ""},
    {WC_STATIC, -1, 176, 10, 12, 8, SS_LEFT, "到"},
    {"SysDateTimePick32", IDC_SEARCH_TO, 190, 7, 100, 14, kTab, ""},
    {WC_BUTTON, IDC_SEARCH_BY_TITLE, 7, 31, 62, 10, BS_AUTORADIOBUTTON | kTab, "按标题关键字："},
    {WC_COMBOBOX, IDC_SEARCH_KEYWORDS, 72, 28, 140, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, nullptr},
    {WC_STATIC, -1, 216, 31, 100, 8, SS_LEFT, "(多个关键字用\"+\"连接)"},
    {WC_BUTTON, IDC_SEARCH_BY_AUTHOR, 7, 52, 62, 10, BS_AUTORADIOBUTTON | kTab, "按发表人："},
    {WC_COMBOBOX, IDC_SEARCH_AUTHOR, 72, 49, 140, 100, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | kTab, nullptr},
    {WC_STATIC, -1, 216, 52, 100, 8, SS_LEFT, "(仅对券商发表的资讯有效)"},
    {WC_STATIC, IDC_SEARCH_STATUS, 7, 74, 304, 18, SS_LEFT | SS_SUNKEN, ""},
    {WC_BUTTON, IDOK, 100, 104, 60, 14, BS_DEFPUSHBUTTON | kTab, "开始检索"},
    {WC_BUTTON, IDC_SEARCH_PROVIDER, 170, 104, 60, 14, kTab, "资讯商..."},
    {WC_BUTTON, IDCANCEL, 240, 104, 60, 14, kTab, "取消"},
};

// Registers the template on the first call and returns its id, so that the constructor can call it
// while passing the id to the base class.
UINT RegisterSearchTemplate() {
  if (!platform::FindDialogTemplate(MAKEINTRESOURCE(IDD_INFO_SEARCH))) {
    static const DialogTemplate templates[] = {
        {IDD_INFO_SEARCH, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT, 0, 0, 318, 127, "资讯检索",
         kSearchItems, (int)std::size(kSearchItems), "宋体", 9},
    };
    platform::RegisterDialogTemplates(templates);
  }
  return IDD_INFO_SEARCH;
}

// The slot of the one modeless search window. The constructor fills it, and it is typed as the
// base class because the base keeps the slot's address.
CTevBaseDialog* g_pSearch = nullptr;

// Packs a date into one number that sorts by time: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 =
// 20240305. A picker without a valid date gives 0, which StartSearch refuses.
int PickerDate(CDateTimeCtrl& picker) {
  SYSTEMTIME time{};
  if (picker.GetTime(&time) != GDT_VALID) return 0;
  return time.wYear * 10000 + time.wMonth * 100 + time.wDay;
}

}  // namespace

CDlgInfoSearch* GetInfoSearch() { return static_cast<CDlgInfoSearch*>(g_pSearch); }

// Shows the open window again if there is one. Otherwise the constructor stores the new object in
// g_pSearch itself, so the result of new is not kept, and a failed creation leaves the slot null
// and returns null.
CDlgInfoSearch* OpenInfoSearch(CWnd* parent) {
  if (g_pSearch && ::IsWindow(g_pSearch->m_hWnd)) {
    g_pSearch->ShowWindow(SW_SHOW);
    return GetInfoSearch();
  }
  new CDlgInfoSearch(parent, &g_pSearch);
  if (g_pSearch) g_pSearch->ShowWindow(SW_SHOW);
  return GetInfoSearch();
}

IMPLEMENT_DYNAMIC(CDlgInfoSearch, CTevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgInfoSearch, CTevBaseDialog)
  ON_COMMAND_RANGE(IDC_SEARCH_BY_DATE, IDC_SEARCH_BY_AUTHOR, OnModeCommand)
  ON_REGISTERED_MESSAGE(g_nMsgTevCommData, OnCommData)
END_MESSAGE_MAP()

CDlgInfoSearch::CDlgInfoSearch(CWnd* parent, CTevBaseDialog** slot) : CTevBaseDialog(RegisterSearchTemplate(), parent) {
  m_ppOwnerSlot = slot;
  // Without a slot no window is made here; the caller runs the dialog itself, and CloseNow then
  // ends it through the base class.
  if (!slot) return;
  *slot = this;
  if (!Create(IDD_INFO_SEARCH, parent)) *slot = nullptr;
}

// Binds the controls before anything uses them. Returns FALSE because SetSearchMode has already
// placed the focus, which the dialog manager would otherwise move.
BOOL CDlgInfoSearch::OnInitDialog() {
  CTevBaseDialog::OnInitDialog();
  // The worker reads this copy of the handle to see whether there is still a window to report to;
  // PostNcDestroy clears it.
  m_hSelf = m_hWnd;
  m_from.SubclassDlgItem(IDC_SEARCH_FROM, this);
  m_to.SubclassDlgItem(IDC_SEARCH_TO, this);
  m_keywords.SubclassDlgItem(IDC_SEARCH_KEYWORDS, this);
  m_author.SubclassDlgItem(IDC_SEARCH_AUTHOR, this);
  m_status.SubclassDlgItem(IDC_SEARCH_STATUS, this);
  const CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  for (CDateTimeCtrl* picker : {&m_from, &m_to}) {
    picker->SetRange(&first, &last);
    picker->SetFormat("yyyy年MM月dd日 dddd");
  }
  // 259200 seconds are 3 * 86400, so the range starts three days back.
  const CTime threeDaysAgo(CTime::GetCurrentTime().GetTime() - 259200);
  m_from.SetTime(&threeDaysAgo);
  CenterWindow();
  SetSearchMode(m_nMode);
  FillKeywordBoxes(GetSearchFolder());
  return FALSE;
}

// A mode is the id of its radio button. The three ids must stay consecutive, since
// CheckRadioButton and the command range both span them. Controls are enabled before the focus is
// set, because a disabled control cannot take it.
void CDlgInfoSearch::SetSearchMode(int mode) {
  m_nMode = mode;
  m_from.EnableWindow(mode == IDC_SEARCH_BY_DATE);
  m_to.EnableWindow(mode == IDC_SEARCH_BY_DATE);
  m_keywords.EnableWindow(mode == IDC_SEARCH_BY_TITLE);
  m_author.EnableWindow(mode == IDC_SEARCH_BY_AUTHOR);
  CheckRadioButton(IDC_SEARCH_BY_DATE, IDC_SEARCH_BY_AUTHOR, mode);
  if (mode == IDC_SEARCH_BY_DATE) m_from.SetFocus();
  else if (mode == IDC_SEARCH_BY_TITLE) m_keywords.SetFocus();
  else m_author.SetFocus();
}

void CDlgInfoSearch::OnModeCommand(UINT id) { SetSearchMode((int)id); }

// Offers the names of earlier results as suggestions in both boxes. A file "a+b.fav" appears as
// "a+b", which can be searched again as it stands.
void CDlgInfoSearch::FillKeywordBoxes(const CString& folderIn) {
  CString folder = folderIn;
  folder.Replace('/', '\\');
  folder.TrimRight('\\');
  folder += '\\';
  WIN32_FIND_DATA found;
  HANDLE find = ::FindFirstFile(folder + "*.*", &found);
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    CString name = found.cFileName;
    if (name == "." || name == ".." || (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const int dot = name.ReverseFind('.');
    if (dot >= 0) name = name.Left(dot);
    // Results of date searches carry this prefix from ResultName and are no keywords, so they are
    // left out.
    if (name.Find("时间查找：从") >= 0) continue;
    m_keywords.AddString(name);
    m_author.AddString(name);
  } while (::FindNextFile(find, &found));
  ::FindClose(find);
}

// An empty word list means a date search: 20240301 and 20240305 give "时间查找：从20240301到20240305".
// The words "a/b" and "c" give "a_b+c". The same input always gives the same name, and so the same
// result file.
CString CDlgInfoSearch::ResultName(const CStringArray& words, int from, int to) {
  CString name;
  if (words.GetSize() == 0) {
    name.Format("时间查找：从%i到%i", from, to);
  } else {
    for (INT_PTR i = 0; i < words.GetSize(); ++i) name += (i ? "+" : "") + words[i];
  }
  // Typed words name a file of the search folder and nothing else.
  for (char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'})
    if (!(bad == ':' && words.GetSize() == 0)) name.Replace(bad, '_');
  name.Replace("..", "__");
  // Cut before StartSearch adds the folder and ".fav", so the extension is never lost.
  if (name.GetLength() > 120) name = name.Left(120);
  return name;
}

void CDlgInfoSearch::OnOK() { StartSearch(); }

BOOL CDlgInfoSearch::StartSearch() {
  CString button;
  GetDlgItemText(IDOK, button);
  // The button's caption tells whether a click means start or stop, so the captions set elsewhere
  // in this file must match this text exactly.
  if (button.CompareNoCase("停止检索") == 0) {
    if (AfxMessageBox("是否停止检索?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES) {
      // Only a request: the worker looks at the state between sections and between keys, and ends
      // at the next look.
      m_state = SEARCH_STOP;
      SetDlgItemText(IDOK, "开始检索");
    }
    return FALSE;
  }
  // After a stop the button already offers a new start, but the state stays off idle until the
  // worker has ended. Until then a click does nothing, which keeps the words, dates and path
  // unchanged while the worker reads them.
  if (m_state != SEARCH_IDLE) return FALSE;
  m_nFrom = m_nTo = 0;
  CString text;
  if (m_nMode == IDC_SEARCH_BY_DATE) {
    m_nFrom = PickerDate(m_from);
    m_nTo = PickerDate(m_to);
    // Catches a picker without a date (0) as well as a reversed range; the same day twice is
    // accepted.
    if (m_nTo < 1 || m_nFrom < 1 || m_nTo < m_nFrom) {
      AfxMessageBox("日期输入不合法!", MB_OK);
      return FALSE;
    }
  } else {
    CComboBox& box = m_nMode == IDC_SEARCH_BY_TITLE ? m_keywords : m_author;
    box.GetWindowText(text);
    if (text.IsEmpty()) {
      AfxMessageBox("请输入关键字!", MB_OK);
      box.SetFocus();
      return FALSE;
    }
  }
  SetDlgItemText(IDOK, "停止检索");
  // Stays empty for a date search, which is how ResultName tells the two kinds apart. "a + b"
  // becomes the words "a" and "b".
  m_words.RemoveAll();
  if (m_nMode != IDC_SEARCH_BY_DATE) {
    CStringArray parts;
    SplitStringByText(text, "+", parts);
    for (INT_PTR i = 0; i < parts.GetSize(); ++i) {
      CString word = parts[i];
      word.Trim(" ");
      m_words.Add(word);
    }
  }
  m_resultPath = GetSearchFolder() + ResultName(m_words, m_nFrom, m_nTo) + ".fav";
  // Must be set before the thread exists, since the worker moves the state from starting to
  // running. The loop below waits for that move, so on return the worker has begun.
  m_state = SEARCH_STARTING;
  HANDLE thread = ::CreateThread(nullptr, 0, SearchThread, this, 0, nullptr);
  if (!thread) {
    m_state = SEARCH_IDLE;
    SetDlgItemText(IDOK, "开始检索");
    m_status.SetWindowText("检索无法启动!");
    return FALSE;
  }
  ::CloseHandle(thread);
  while (m_state == SEARCH_STARTING) ::Sleep(20);
  return TRUE;
}

DWORD WINAPI CDlgInfoSearch::SearchThread(LPVOID parameter) {
  // The dialog object lives until this thread has ended: closing waits for it (state 4).
  auto* dialog = static_cast<CDlgInfoSearch*>(parameter);
  int starting = SEARCH_STARTING;
  dialog->m_state.compare_exchange_strong(starting, SEARCH_RUNNING);
  const CString setting = GetSpecialPath(SF_SETTING);
  // Both tree files are searched with the same words and result path, so their matches share one
  // result file.
  dialog->SearchTreeFile(setting + "infopath.ini", "infopath.ini");
  dialog->SearchTreeFile(setting + "InfoTree.ini", "InfoTree.ini");
  const HWND window = dialog->m_hSelf;
  if (::IsWindow(window)) {
    ::SetWindowText(dialog->m_status.m_hWnd, "查找完毕!");
    ::SendMessage(window, g_nMsgTevCommData, 0, 0);
  }
  // Sets idle and reads the last request in one step. Idle must come first: the posted WM_CLOSE
  // leads to OnCancel, which closes at once only when the state is idle.
  if (dialog->m_state.exchange(SEARCH_IDLE) == SEARCH_CLOSE && ::IsWindow(window)) ::PostMessage(window, WM_CLOSE, 0, 0);
  return 0;
}

// Each key of a section names a folder, section\key, below the information folder. Its value needs
// at least two parts split by ";", and the first gives the extension to look for: "x.dat;y" in
// section A, key B searches A\B with ".dat". Entries without a value, a second part or a dot are
// passed over.
void CDlgInfoSearch::SearchTreeFile(const CString& path, const CString& name) {
  CStringArray sections;
  ReadProfileSectionKeys(nullptr, sections, path);
  auto stopped = [this] { const int s = m_state.load(); return s == SEARCH_STOP || s == SEARCH_CLOSE; };
  for (INT_PTR s = sections.GetSize() - 1; s >= 0 && !stopped(); --s) {
    CStringArray keys;
    ReadProfileSectionKeys(sections[s], keys, path);
    for (INT_PTR k = 0; k < keys.GetSize() && !stopped(); ++k) {
      CString value;
      if (!ReadProfileString(sections[s], keys[k], value, path) || value.IsEmpty()) continue;
      CStringArray parts;
      if (SplitStringByText(value, ";", parts) < 2) continue;
      const int dot = parts[0].ReverseFind('.');
      if (dot < 0) continue;
      // Sections and keys name folders below the information folder only.
      if (!IsSafeRelativeName(sections[s]) || !IsSafeRelativeName(keys[k])) continue;
      volatile int state = m_state.load();
      SearchInfoFiles(GetSpecialPath(SF_INFODATA) + sections[s] + "\\" + keys[k], m_words, m_nFrom, m_nTo,
                      sections[s], keys[k], name, m_resultPath, parts[0].Mid(dot), m_status.m_hWnd, &state);
    }
  }
}

namespace {
// The information tree's kind of an entry that lists the records of a result file.
constexpr BYTE kResultFileEntry = 5;
}  // namespace

// Runs on the dialog's thread while the worker waits inside SendMessage. The presence of the
// result file decides between showing it and reporting that nothing was found; in the latter case
// the window stays open for another try.
LRESULT CDlgInfoSearch::OnCommData(WPARAM, LPARAM lParam) {
  if (lParam != 0) return 0;
  const BOOL found = ::GetFileAttributes(m_resultPath) != INVALID_FILE_ATTRIBUTES;
  if (found) {
    CString name = m_resultPath.Mid(m_resultPath.ReverseFind('\\') + 1);
    name = name.Left(name.ReverseFind('.'));
    // The result stays under 我的检索 of the information tree bar, where it opens again.
    if (auto* bar = dynamic_cast<CDlgToolBarInfoTree*>(Host<CDockBarHost>().GetBar(BAR_ID_INFO_TREE)))
      bar->AddTreeItem("我的检索", name, kResultFileEntry, m_resultPath, "");
    ShowSearchResult("资讯检索结果 - " + name, m_resultPath);
  }
  SetDlgItemText(IDOK, "开始检索");
  if (!found) {
    m_status.SetWindowText("没有找到任何数据!");
    return 0;
  }
  // The window is not destroyed here while the worker is still running. Changing running to close
  // makes the worker post WM_CLOSE once it has finished.
  int running = SEARCH_RUNNING;
  if (!m_state.compare_exchange_strong(running, SEARCH_CLOSE) && m_state != SEARCH_CLOSE) CloseNow();
  return 0;
}

void CDlgInfoSearch::OnCancel() {
  int idle = SEARCH_IDLE;
  // Exchanging idle for idle changes nothing and serves as a test. In any other state the close is
  // left to the worker, which uses this object until it ends.
  if (m_state.compare_exchange_strong(idle, SEARCH_IDLE)) CloseNow();
  else m_state = SEARCH_CLOSE;
}

// A modeless window is destroyed; one run without a slot must end through the base class.
void CDlgInfoSearch::CloseNow() {
  if (m_ppOwnerSlot) DestroyWindow();
  else CTevBaseDialog::OnCancel();
}

void CDlgInfoSearch::PostNcDestroy() {
  m_hSelf = nullptr;
  CTevBaseDialog::PostNcDestroy();
}

// The loaded array belongs to this function and is freed after the browser call, also when it
// holds no records. An unreadable or empty file opens nothing.
void ShowSearchResult(const CString& title, const CString& path) {
  int count = 0;
  InfoItemRecord* records = LoadRecordFile520(&count, path);
  if (records && count > 0) {
    InfoListSource list;
    list.windowTitle = title;
    list.sourceFile = path;
    list.records = reinterpret_cast<const InfoFileRecord*>(records);
    list.recordCount = count;
    list.mode = INFO_MODE_SHOW;
    ShowInfoBrowser(GetActivePageFrame(), list, FALSE);
  }
  delete[] records;
}
